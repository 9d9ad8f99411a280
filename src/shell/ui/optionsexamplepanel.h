#pragma once
#include <QWidget>

#include <array>

namespace velmo {

class PanelColourTable;

// The example of a module button panel on the options window's panel page: a background in two
// gradients (upper half start → end, lower half mirror start → mirror end) and six buttons
// "Beispiel", the last three disabled.
class ExamplePanel : public QWidget
{
    Q_OBJECT
public:
    explicit ExamplePanel(QWidget *parent = nullptr);

    // Shows the seven colours of one panel of the table.
    void showPanel(const PanelColourTable &table, int panel);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::array<QColor, 4> m_background;
};

}
