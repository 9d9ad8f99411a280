#pragma once
#include <QPoint>
#include <QRect>

class QWidget;

namespace velmo {

// The size a window takes for a screen: 1024 × 700 from a width of 1024, 640 × 480 below 800,
// otherwise 800 × 550; centred on the screen.
QRect standardWindowGeometry(const QRect &screen);
void applyStandardSize(QWidget *window);

// Screen position of the lower left corner of a control, to place a small dialog under it.
QPoint pointBelow(const QWidget *control);

}
