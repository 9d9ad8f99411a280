/*
 * Sizes and centres top-level windows by screen width, and finds the global point just under a
 * control.
 */
#include "widgets/windowutils.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace velmo {

QRect standardWindowGeometry(const QRect &screen)
{
    QSize size(800, 550);
    if (screen.width() >= 1024)
        size = QSize(1024, 700);
    else if (screen.width() < 800)
        size = QSize(640, 480);
    // On a 1280 × 1024 screen at the origin the window is 1024 × 700 at (128, 162).
    const QPoint topLeft(screen.x() + (screen.width() - size.width()) / 2,
                         screen.y() + (screen.height() - size.height()) / 2);
    return QRect(topLeft, size);
}

void applyStandardSize(QWidget *window)
{
    // Falls back to the primary screen; without any screen the geometry is left unchanged.
    const QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (screen)
        window->setGeometry(standardWindowGeometry(screen->geometry()));
}

QPoint pointBelow(const QWidget *control)
{
    return control->mapToGlobal(QPoint(0, control->height()));
}

}
