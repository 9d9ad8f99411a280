/*
 * Previews one panel's colours from a PanelColourTable: six sample buttons, the first three
 * enabled and the last three disabled, so both button states are shown. showPanel stores the four
 * background colours and gives all buttons one style sheet, then repaints. paintEvent draws the
 * upper half as one gradient and the lower half as a second.
 */
#include "shell/ui/optionsexamplepanel.h"
#include "common/colours.h"
#include "shell/optionspanelcolours.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmo {

ExamplePanel::ExamplePanel(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    for (int i = 0; i < 6; ++i) {
        auto *button = new QPushButton(QStringLiteral("Beispiel"), this);
        button->setEnabled(i < 3);
        layout->addWidget(button);
    }
    layout->addStretch();
    setMinimumWidth(200);
}

void ExamplePanel::showPanel(const PanelColourTable &table, int panel)
{
    using T = PanelColourTable;
    // Copies each part index from GradientStart through MirrorEnd, so paintEvent finds all four
    // background colours.
    for (int part = T::GradientStart; part <= T::MirrorEnd; ++part)
        m_background[part] = colourFromWindows(table.colour(panel, part));
    const QString button = colourFromWindows(table.colour(panel, T::Button)).name();
    const QString disabled = colourFromWindows(table.colour(panel, T::ButtonDisabled)).name();
    const QString frame = colourFromWindows(table.colour(panel, T::ButtonFrame)).name();
    // The arguments fill %1 button, %2 disabled and %3 frame colour, matching their order in
    // arg().
    const QString style = QStringLiteral("QPushButton { background-color: %1; border: 1px solid %3; "
                                         "border-radius: 3px; padding: 4px; }"
                                         "QPushButton:disabled { background-color: %2; }")
                              .arg(button, disabled, frame);
    for (QPushButton *b : findChildren<QPushButton *>())
        b->setStyleSheet(style);
    update();
}

void ExamplePanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect upper(0, 0, width(), height() / 2);
    // The lower half takes the remainder, so a height of 101 gives 50 upper and 51 lower rows with
    // no gap.
    const QRect lower(0, upper.bottom() + 1, width(), height() - upper.height());
    QLinearGradient top(upper.topLeft(), upper.bottomLeft());
    top.setColorAt(0, m_background[PanelColourTable::GradientStart]);
    top.setColorAt(1, m_background[PanelColourTable::GradientEnd]);
    painter.fillRect(upper, top);
    QLinearGradient bottom(lower.topLeft(), lower.bottomLeft());
    bottom.setColorAt(0, m_background[PanelColourTable::MirrorStart]);
    bottom.setColorAt(1, m_background[PanelColourTable::MirrorEnd]);
    painter.fillRect(lower, bottom);
}

}
