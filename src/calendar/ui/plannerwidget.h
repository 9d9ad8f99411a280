#pragma once
#include "calendar/planneritem.h"

#include <QColor>
#include <QDate>
#include <QWidget>

class QScrollArea;

namespace velmo {

// The colours of the planner (the options' Windows colour integers, converted by the page).
struct PlannerColours
{
    QColor caption{0x80, 0xE0, 0xFF};
    QColor captionTo{0x80, 0xE0, 0xFF};
    QColor band1{0x80, 0xE0, 0xFF};
    QColor band2{0x00, 0x80, 0xC0};
    QColor inactive1{0xF0, 0xF0, 0xF0};
    QColor inactive2{0xC0, 0xC0, 0xC0};
};

// The day × time grid of the planner: one column per day, one row per half hour, the appointments as
// boxes (overlapping ones side by side). A click selects a time (drag for a longer one) or an item;
// dragging an item moves it to another time or day, dragging its lower edge changes its end; a double
// click opens an item or asks for a new one at the selection; Delete asks to delete the selected item.
class PlannerGrid : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kSlotMinutes = 30;
    static constexpr int kTimeColumnWidth = 52;

    explicit PlannerGrid(QWidget *parent = nullptr);

    void setDays(const QDate &first, int days);
    void setRowHeight(int pixels);
    void setColours(const PlannerColours &colours);
    void setItems(const QList<PlannerItem> &items);

    QDate firstDay() const { return m_first; }
    int days() const { return m_days; }
    int rowHeight() const { return m_rowHeight; }
    const QList<PlannerItem> &items() const { return m_items; }

    // The selected time span (a whole slot when only one cell is selected).
    QDateTime selectionStart() const;
    QDateTime selectionEnd() const;
    void selectTime(const QDate &day, int firstSlot, int lastSlot);
    QString selectedKey() const { return m_selectedKey; }
    void selectItem(const QString &key);
    // The item's box on the grid (empty when it is not shown).
    QRect itemRect(const QString &key) const;
    // The top of a time of the day in grid coordinates.
    int yOf(const QTime &time) const;
    int dayX(int day) const;
    int dayWidth() const;

    QSize sizeHint() const override;
    // What the tooltip shows over an appointment: its times, its whole caption text and its notes (a short
    // appointment's box has room for part of them only); empty beside the appointments.
    QString toolTipAt(const QPoint &point) const;

signals:
    void itemSelected(const QString &key);
    void itemActivated(const QString &key);
    void insertRequested();
    void itemChanged(const PlannerItem &item);  // moved or resized with the mouse
    void deleteRequested(const QString &key);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    struct Box { int index; QRect rect; };
    enum class Drag { None, Select, Move, Resize };

    QList<Box> boxes() const;
    int itemAt(const QPoint &point, QRect *rect = nullptr) const;
    int dayAt(int x) const;
    int slotAt(int y) const;
    int slotCount() const { return 24 * 60 / kSlotMinutes; }
    QDateTime timeOfSlot(int day, int slot) const;

    QDate m_first = QDate::currentDate();
    int m_days = 7;
    int m_rowHeight = 24;
    PlannerColours m_colours;
    QList<PlannerItem> m_items;
    QString m_selectedKey;
    int m_selDay = 0;
    int m_selFrom = 16;
    int m_selTo = 16;

    Drag m_drag = Drag::None;
    QPoint m_pressPoint;
    int m_dragIndex = -1;
    PlannerItem m_dragOriginal;
};

// The planner: the day captions ("ddd, dd.mm.yyyy") over the scrolling grid.
class PlannerWidget : public QWidget
{
    Q_OBJECT
public:
    explicit PlannerWidget(QWidget *parent = nullptr);

    PlannerGrid *grid() const { return m_grid; }
    void setDays(const QDate &first, int days);
    void setColours(const PlannerColours &colours);
    // Scrolls so that the time shows near the top.
    void scrollToTime(const QTime &time);

private:
    class Captions;
    Captions *m_captions;
    QScrollArea *m_scroll;
    PlannerGrid *m_grid;
};

}
