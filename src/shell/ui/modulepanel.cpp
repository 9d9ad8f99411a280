/*
 * Builds a fixed grid of tool buttons that start disabled and hidden-value 0, and each click emits
 * buttonClicked with the button's current "value" property. setButtons first clears every button,
 * then fills in, styles, enables and shows only those named by a valid index. The background is a
 * vertical gradient from m_from to m_to, repainted after setBackground.
 */
#include "shell/ui/modulepanel.h"

#include <QGridLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QToolButton>

namespace velmo {

ModulePanel::ModulePanel(const QString &objectName, int buttonCount, QWidget *parent) : QWidget(parent)
{
    setObjectName(objectName);
    auto *grid = new QGridLayout(this);
    grid->setSpacing(16);
    grid->setContentsMargins(32, 32, 32, 32);
    for (int i = 0; i < buttonCount; ++i) {
        auto *b = new QToolButton(this);
        // For objectName "start" the eighth button is named "start_7", so each button can be found
        // by name.
        b->setObjectName(QStringLiteral("%1_%2").arg(objectName).arg(i));
        b->setMinimumSize(160, 72);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        b->setEnabled(false);
        b->setProperty("value", 0);
        // The value is read at click time, so setButtons changes what a button emits without
        // reconnecting.
        connect(b, &QToolButton::clicked, this, [this, b] { emit buttonClicked(b->property("value").toInt()); });
        // Row i / 5, column i % 5: button 7 lands in row 1, column 2.
        grid->addWidget(b, i / 5, i % 5);
        m_buttons << b;
    }
}

QToolButton *ModulePanel::button(int index) const
{
    // An index outside the list gives null, which setButtons uses to skip entries.
    return index >= 0 && index < m_buttons.size() ? m_buttons.at(index) : nullptr;
}

void ModulePanel::setButtons(const QList<ModuleButton> &buttons)
{
    // Every button is reset first, so one left out of a later call keeps no caption, value or
    // colour of an earlier call.
    for (QToolButton *b : m_buttons) {
        b->setEnabled(false);
        b->setText(QString());
        b->setToolTip(QString());
        b->setProperty("value", 0);
        b->setStyleSheet(QString());
        b->setVisible(false);
    }
    for (const ModuleButton &m : buttons) {
        QToolButton *b = button(m.index);
        if (!b)
            continue;
        b->setText(m.caption);
        b->setToolTip(m.hint);
        b->setProperty("value", m.value);
        // The three arguments fill %1 background, %2 text and %3 disabled background, in that
        // order.
        b->setStyleSheet(QStringLiteral("QToolButton { background: %1; color: %2; border: 1px solid #7a8a9a; border-radius: 6px;"
                                        " font-size: 13pt; font-weight: bold; padding: 6px; }"
                                        "QToolButton:hover { border: 2px solid #1f5f99; }"
                                        "QToolButton:disabled { background: %3; color: #d0d0d0; }")
                             .arg(m.colour.name(), m.textColour.name(), m.disabledColour.name()));
        b->setEnabled(true);
        b->setVisible(true);
    }
}

void ModulePanel::setBackground(const QColor &from, const QColor &to)
{
    m_from = from;
    m_to = to;
    update();
}

void ModulePanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QLinearGradient gradient(rect().topLeft(), rect().bottomLeft());
    gradient.setColorAt(0, m_from);
    gradient.setColorAt(1, m_to);
    painter.fillRect(rect(), gradient);
}

}
