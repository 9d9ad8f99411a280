/*
 * Implements a tool button that holds a Windows colour integer and shows it as a framed swatch
 * icon. Its menu is filled on first opening with a grid of the named palette and a button that
 * opens QColorDialog. Both paths end in chooseColour, which stores the colour, redraws it and
 * emits colourChosen; setWindowsColour only stores and redraws.
 */
#include "shell/ui/colourselector.h"
#include "common/colours.h"
#include "shell/colourpalette.h"

#include <QColorDialog>
#include <QGridLayout>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidgetAction>

namespace velmo {

namespace {

// Swatch i goes to grid row i / 12 and column i % 12, so the 14th swatch (i = 13) sits in row 1,
// column 1.
constexpr int kPaletteColumns = 12;
const QSize kSwatchSize(16, 16);

// Linear search of the palette. A colour not in it, such as a system colour, yields an empty
// string and so an empty tooltip.
QString paletteName(qint64 colour)
{
    for (const NamedColour &named : namedColourPalette())
        if (named.windowsColour == colour)
            return named.name;
    return QString();
}

}

QIcon colourSwatch(const QColor &colour, const QSize &size)
{
    QPixmap pixmap(size);
    pixmap.fill(colour);
    QPainter painter(&pixmap);
    painter.setPen(QColor(Qt::darkGray));
    // The frame is drawn one pixel inside the edges so the right and bottom lines stay within the
    // pixmap.
    painter.drawRect(0, 0, size.width() - 1, size.height() - 1);
    return QIcon(pixmap);
}

ColourSelector::ColourSelector(const QString &caption, QWidget *parent)
    : QToolButton(parent), m_popup(new QMenu(this))
{
    setText(caption);
    setToolButtonStyle(caption.isEmpty() ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
    setIconSize(QSize(32, 16));
    setPopupMode(QToolButton::InstantPopup);
    setMenu(m_popup);
    connect(m_popup, &QMenu::aboutToShow, this, &ColourSelector::fillPopup);
    // Draws the initial value 0 so the button has an icon before any colour is set.
    showColour();
}

void ColourSelector::setWindowsColour(qint64 colour)
{
    m_colour = colour;
    showColour();
}

void ColourSelector::chooseColour(qint64 colour)
{
    setWindowsColour(colour);
    emit colourChosen(colour);
}

void ColourSelector::showColour()
{
    setIcon(colourSwatch(colourFromWindows(m_colour), iconSize()));
    setToolTip(paletteName(m_colour));
}

// Built when first opened: most selectors of a window are never opened.
void ColourSelector::fillPopup()
{
    // The single QWidgetAction added at the end marks the menu as already built, so later openings
    // reuse it.
    if (!m_popup->actions().isEmpty())
        return;
    auto *panel = new QWidget(m_popup);
    auto *layout = new QVBoxLayout(panel);
    auto *grid = new QGridLayout;
    grid->setSpacing(2);
    const QList<NamedColour> &palette = namedColourPalette();
    for (int i = 0; i < palette.size(); ++i) {
        const NamedColour named = palette.at(i);
        auto *swatch = new QToolButton(panel);
        swatch->setObjectName(named.name);
        swatch->setIcon(colourSwatch(colourFromWindows(named.windowsColour), kSwatchSize));
        swatch->setIconSize(kSwatchSize);
        swatch->setToolTip(named.name);
        swatch->setAutoRaise(true);
        connect(swatch, &QToolButton::clicked, this, [this, named] {
            m_popup->close();
            chooseColour(named.windowsColour);
        });
        grid->addWidget(swatch, i / kPaletteColumns, i % kPaletteColumns);
    }
    layout->addLayout(grid);
    auto *other = new QPushButton(QStringLiteral("Weitere Farben..."), panel);
    connect(other, &QPushButton::clicked, this, &ColourSelector::chooseOtherColour);
    layout->addWidget(other);
    auto *action = new QWidgetAction(m_popup);
    action->setDefaultWidget(panel);
    m_popup->addAction(action);
}

void ColourSelector::chooseOtherColour()
{
    m_popup->close();
    const QColor colour = QColorDialog::getColor(colourFromWindows(m_colour), this);
    // An invalid colour means the dialog was cancelled: the old colour stays and nothing is
    // emitted.
    if (colour.isValid())
        chooseColour(colourToWindows(colour));
}

}
