#pragma once
#include <QColor>
#include <QWidget>

class QGridLayout;
class QToolButton;

namespace velmo {

// One big button of a button page: its value is a page index or a command number.
struct ModuleButton
{
    int index = -1;
    int value = 0;
    QString caption;
    QString hint;
    QColor colour;
    QColor disabledColour;
    QColor textColour = Qt::black;
};

// A page of big buttons, five to a row, on a gradient background.
class ModulePanel : public QWidget
{
    Q_OBJECT
public:
    ModulePanel(const QString &objectName, int buttonCount, QWidget *parent = nullptr);

    // Buttons not given stay disabled and empty.
    void setButtons(const QList<ModuleButton> &buttons);
    void setBackground(const QColor &from, const QColor &to);
    QToolButton *button(int index) const;
    int buttonCount() const { return int(m_buttons.size()); }

signals:
    void buttonClicked(int value);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<QToolButton *> m_buttons;
    QColor m_from = QColor(0xE9, 0xF0, 0xFA);
    QColor m_to = QColor(0xC7, 0xD8, 0xED);
};

}
