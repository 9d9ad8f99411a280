/*
 * PlannerGrid shows the loaded appointments in one column per day and one row per slot, and turns
 * mouse and keys into selection changes and signals. PlannerWidget puts a strip of day captions
 * over a scroll area holding the grid. Positions come from dayX, dayWidth, yOf, dayAt and slotAt.
 * The boxes come from boxes(), worked out anew for each paint, hit test and tooltip. A drag
 * changes only the grid's copy of an item; on release itemChanged hands it to the owner to store.
 */
#include "calendar/ui/plannerwidget.h"

#include "calendar/itemlayout.h"
#include "calendar/plannerprint.h"
#include "common/colours.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QHelpEvent>
#include <QPainter>
#include <QTextOption>
#include <QToolTip>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace velmo {

namespace {

constexpr int kWorkFrom = 7 * 2;   // first slot of the working day (07:00)
constexpr int kWorkTo = 18 * 2;    // first slot after it (18:00)
constexpr int kEdge = 5;           // pixels of an item's lower edge that resize it

// Band colours are tints: the options' colours are strong, the text on them must stay readable.
QColor tint(const QColor &colour, double strength)
{
    const QColor c = colour.toRgb();
    // Moves each channel towards white by the strength: red 100 at 0.3 gives 255 - 155 × 0.3 = 208
    // after truncation.
    const auto mix = [&](int v) { return int(255 - (255 - v) * strength); };
    return QColor(mix(c.red()), mix(c.green()), mix(c.blue()));
}

}

PlannerGrid::PlannerGrid(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("DBPlanner1Grid"));
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    // The grid is at least a whole day of rows high, so the scroll area scrolls it rather than
    // squeezing it.
    setMinimumHeight(slotCount() * m_rowHeight);
}

void PlannerGrid::setDays(const QDate &first, int days)
{
    m_first = first;
    // At least one day. The selected column stays inside the new range, so day 5 of 7 becomes day
    // 2 when only 3 are shown.
    m_days = qMax(1, days);
    m_selDay = qBound(0, m_selDay, m_days - 1);
    update();
}

void PlannerGrid::setRowHeight(int pixels)
{
    m_rowHeight = qBound(12, pixels, 80);
    setMinimumHeight(slotCount() * m_rowHeight);
    updateGeometry();
    update();
}

void PlannerGrid::setColours(const PlannerColours &colours)
{
    m_colours = colours;
    update();
}

void PlannerGrid::setItems(const QList<PlannerItem> &items)
{
    m_items = items;
    // The selection survives only if its item still has a box, that is, it still starts on a shown
    // day.
    if (itemRect(m_selectedKey).isNull())
        m_selectedKey.clear();
    update();
}

QSize PlannerGrid::sizeHint() const
{
    return QSize(kTimeColumnWidth + 7 * 130, slotCount() * m_rowHeight);
}

int PlannerGrid::dayWidth() const
{
    // At least 20 pixels per day, so in a narrow widget the columns run past its right edge
    // instead of shrinking further.
    return qMax(20, (width() - kTimeColumnWidth) / m_days);
}

int PlannerGrid::dayX(int day) const
{
    return kTimeColumnWidth + day * dayWidth();
}

int PlannerGrid::yOf(const QTime &time) const
{
    return int(time.msecsSinceStartOfDay() / 60000.0 / kSlotMinutes * m_rowHeight);
}

int PlannerGrid::dayAt(int x) const
{
    // Points left of the first column give day 0, and points past the last give the last day.
    return qBound(0, (x - kTimeColumnWidth) / dayWidth(), m_days - 1);
}

int PlannerGrid::slotAt(int y) const
{
    return qBound(0, y / m_rowHeight, slotCount() - 1);
}

QDateTime PlannerGrid::timeOfSlot(int day, int slot) const
{
    // Slot n starts n slot lengths after midnight of the column's day; slotCount() gives the next
    // midnight, which selectionEnd reaches for the last row.
    return QDateTime(m_first.addDays(day), QTime(0, 0)).addSecs(qint64(slot) * kSlotMinutes * 60);
}

QDateTime PlannerGrid::selectionStart() const
{
    // Dragging upwards leaves m_selTo below m_selFrom, so the start takes the smaller slot.
    return timeOfSlot(m_selDay, qMin(m_selFrom, m_selTo));
}

QDateTime PlannerGrid::selectionEnd() const
{
    // The end is the end of the larger slot, hence the + 1.
    return timeOfSlot(m_selDay, qMax(m_selFrom, m_selTo) + 1);
}

void PlannerGrid::selectTime(const QDate &day, int firstSlot, int lastSlot)
{
    // A day outside the shown range falls onto the first or last column; the item selection is
    // dropped.
    m_selDay = qBound(0, int(m_first.daysTo(day)), m_days - 1);
    m_selFrom = qBound(0, firstSlot, slotCount() - 1);
    m_selTo = qBound(0, lastSlot, slotCount() - 1);
    m_selectedKey.clear();
    update();
}

void PlannerGrid::selectItem(const QString &key)
{
    m_selectedKey = key;
    update();
    emit itemSelected(key);
}

// For each shown day, the items starting on it go to layOutItems, which gives each a lane and the
// day's lane count. An item starting before the first day gets no box; one ending on a later day
// reaches the grid's bottom. With 2 lanes and a day width of 130, lanes are 61 pixels wide. Each
// box is at least half a row high.
QList<PlannerGrid::Box> PlannerGrid::boxes() const
{
    QList<Box> result;
    for (int d = 0; d < m_days; ++d) {
        const QDate day = m_first.addDays(d);
        QList<int> indexes;
        QList<TimeSpan> spans;
        for (int i = 0; i < m_items.size(); ++i)
            if (m_items[i].start.date() == day) {
                indexes << i;
                spans << TimeSpan{m_items[i].start, m_items[i].end};
            }
        const QList<ItemPlace> places = layOutItems(spans);
        for (int k = 0; k < indexes.size(); ++k) {
            const PlannerItem &item = m_items[indexes[k]];
            const int top = yOf(item.start.time());
            const int bottom = item.end.date() > day ? slotCount() * m_rowHeight : yOf(item.end.time());
            const int laneWidth = (dayWidth() - 8) / places[k].lanes;
            result << Box{indexes[k], QRect(dayX(d) + 6 + places[k].lane * laneWidth, top + 1, laneWidth - 2,
                                            qMax(m_rowHeight / 2, bottom - top - 2))};
        }
    }
    return result;
}

// A null rect for an empty key, or for an item with no box on the shown days.
QRect PlannerGrid::itemRect(const QString &key) const
{
    if (key.isEmpty())
        return {};
    for (const Box &box : boxes())
        if (m_items[box.index].key == key)
            return box.rect;
    return {};
}

int PlannerGrid::itemAt(const QPoint &point, QRect *rect) const
{
    const QList<Box> all = boxes();
    // Searched from the last box backwards, so where boxes overlap, the one painted last (on top)
    // is hit.
    for (auto it = all.crbegin(); it != all.crend(); ++it)
        if (it->rect.contains(point)) {
            if (rect)
                *rect = it->rect;
            return it->index;
        }
    return -1;
}

void PlannerGrid::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // Paint order: bands, today's tint, the slot selection, then lines and labels, and the
    // appointments last so they lie over everything.
    const int w = dayWidth();
    // Rows: the working day in the two band colours by the hour, the rest in the inactive ones.
    for (int s = 0; s < slotCount(); ++s) {
        const bool work = s >= kWorkFrom && s < kWorkTo;
        // Slots whose hour (s / 2) is odd take the second colour: slots 14 and 15 are 07:00 and
        // 07:30, hour 7, so band2.
        const bool odd = (s / 2) % 2 == 1;
        const QColor fill = work ? tint(odd ? m_colours.band2 : m_colours.band1, odd ? 0.22 : 0.3)
                                 : tint(odd ? m_colours.inactive2 : m_colours.inactive1, 0.12);
        p.fillRect(QRect(kTimeColumnWidth, s * m_rowHeight, w * m_days, m_rowHeight), fill);
    }
    // Today's column and the selection.
    const int today = int(m_first.daysTo(QDate::currentDate()));
    // Today comes from the system date; its column gets a translucent yellow over the bands.
    if (today >= 0 && today < m_days)
        p.fillRect(QRect(dayX(today), 0, w, slotCount() * m_rowHeight), QColor(255, 240, 180, 70));
    // The slot selection is painted only while no appointment is selected.
    if (m_selectedKey.isEmpty()) {
        const int from = qMin(m_selFrom, m_selTo), to = qMax(m_selFrom, m_selTo);
        p.fillRect(QRect(dayX(m_selDay), from * m_rowHeight, w, (to - from + 1) * m_rowHeight), palette().color(QPalette::Highlight).lighter(150));
    }
    // Lines and the time column.
    p.fillRect(QRect(0, 0, kTimeColumnWidth, height()), tint(m_colours.caption, 0.45));
    for (int s = 0; s <= slotCount(); ++s) {
        const int y = s * m_rowHeight;
        // Even slots start an hour: their line is darker and runs through the time column, while
        // the half-hour line starts 10 pixels before the days.
        p.setPen(s % 2 == 0 ? QColor(0x90, 0x90, 0x90) : QColor(0xC8, 0xC8, 0xC8));
        p.drawLine(s % 2 == 0 ? 0 : kTimeColumnWidth - 10, y, kTimeColumnWidth + w * m_days, y);
        if (s % 2 == 0 && s < slotCount()) {
            QFont big = font();
            big.setPointSizeF(font().pointSizeF() * 1.3);
            big.setBold(true);
            p.setFont(big);
            p.setPen(Qt::black);
            // The hour in two digits, 7 as "07", with a smaller "00" to its right.
            p.drawText(QRect(2, y + 1, kTimeColumnWidth - 22, m_rowHeight), Qt::AlignRight | Qt::AlignTop,
                       QString::number(s / 2).rightJustified(2, QLatin1Char('0')));
            p.setFont(font());
            p.drawText(QRect(kTimeColumnWidth - 20, y + 1, 18, m_rowHeight), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("00"));
        }
    }
    p.setPen(QColor(0x80, 0x80, 0x80));
    for (int d = 0; d <= m_days; ++d)
        p.drawLine(dayX(d), 0, dayX(d), slotCount() * m_rowHeight);

    // The appointments.
    for (const Box &box : boxes()) {
        const PlannerItem &item = m_items[box.index];
        const bool selected = item.key == m_selectedKey;
        const QRect r = box.rect;
        const QColor base = colourFromWindows(item.baseColor);
        QLinearGradient gradient(r.topLeft(), r.bottomLeft());
        gradient.setColorAt(0, base.lighter(115));
        gradient.setColorAt(1, base);
        p.setPen(Qt::NoPen);
        p.setBrush(gradient);
        p.drawRoundedRect(r, 3, 3);
        p.fillRect(QRect(r.left(), r.top(), 5, r.height()), colourFromWindows(item.trackColor));
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(selected ? palette().color(QPalette::Highlight) : QColor(Qt::blue), selected ? 2 : 1));
        p.drawRoundedRect(r, 3, 3);
        // The times in the caption line, then the caption text and the item's text, wrapped.
        QFont small = font();
        small.setPointSizeF(font().pointSizeF() * 0.85);
        const int captionHeight = QFontMetrics(small).height() + 2;
        const QRect captionRect(r.left() + 6, r.top() + 1, r.width() - 7, captionHeight);
        p.fillRect(captionRect.adjusted(0, 0, -1, 0),
                   selected ? colourFromWindows(item.selColor).lighter(170) : base.darker(112));
        p.setFont(small);
        p.setPen(QColor(0x30, 0x30, 0x30));
        QString times = item.start.toString(QStringLiteral("HH:mm")) + QLatin1Char('-') + item.end.toString(QStringLiteral("HH:mm"));
        const QRect textRect(r.left() + 8, captionRect.bottom() + 1, r.width() - 10, r.bottom() - captionRect.bottom() - 2);
        // Text goes below the caption only if one line of the normal font fits there.
        const bool roomForText = textRect.height() >= fontMetrics().height();
        if (!roomForText)  // a short appointment: its caption text beside the start (the tooltip has it whole)
            times = item.start.toString(QStringLiteral("HH:mm")) + QLatin1Char(' ') + item.subject;
        p.drawText(captionRect.adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetrics(small).elidedText(times, Qt::ElideRight, captionRect.width() - 4));
        if (roomForText) {
            QFont bold = font();
            bold.setBold(true);
            p.setFont(bold);
            p.setPen(Qt::black);
            // Words wrap; a word longer than a narrow box breaks rather than being cut off.
            QTextOption wrap(Qt::AlignLeft | Qt::AlignTop);
            wrap.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
            // Measured first so the notes start right below the wrapped subject.
            const QRectF used = p.boundingRect(QRectF(textRect), item.subject, wrap);
            // Saved and restored around the clip, so the clip ends with this item.
            p.save();
            p.setClipRect(textRect);
            p.drawText(QRectF(textRect), item.subject, wrap);
            p.setFont(font());
            const QRectF notesRect(textRect.left(), used.bottom() + 1, textRect.width(), textRect.bottom() - used.bottom() - 1);
            if (!item.notes.isEmpty() && notesRect.height() > 4)
                p.drawText(notesRect, item.notes, wrap);
            p.restore();
        }
        if (item.reminder) {
            p.setPen(QColor(0xA0, 0x00, 0x00));
            p.drawText(QRect(r.right() - 14, r.top() + 1, 12, fontMetrics().height()), Qt::AlignCenter, QStringLiteral("⏰"));
        }
    }
}

QString PlannerGrid::toolTipAt(const QPoint &point) const
{
    const int index = itemAt(point);
    if (index < 0)
        return {};
    const PlannerItem &item = m_items.at(index);
    QString tip = item.start.toString(QStringLiteral("HH:mm")) + QLatin1Char('-') + item.end.toString(QStringLiteral("HH:mm"))
                  + QLatin1Char(' ') + item.subject;
    if (!item.notes.isEmpty())
        tip += QLatin1Char('\n') + item.notes;
    return tip;
}

bool PlannerGrid::event(QEvent *event)
{
    // Tooltip events are answered here from toolTipAt. An empty tip hides any shown one, and the
    // event counts as handled either way.
    if (event->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(event);
        const QString tip = toolTipAt(help->pos());
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), tip, this);
        return true;
    }
    return QWidget::event(event);
}

void PlannerGrid::mousePressEvent(QMouseEvent *event)
{
    // Focus first, so Delete and Insert reach keyPressEvent after any click.
    setFocus();
    if (event->button() != Qt::LeftButton)
        return;
    m_pressPoint = event->position().toPoint();
    QRect rect;
    const int index = itemAt(m_pressPoint, &rect);
    if (index >= 0) {
        m_dragIndex = index;
        m_dragOriginal = m_items[index];
        // The lower kEdge pixels of a box resize it, and the rest moves it; m_dragOriginal keeps
        // the times the drag is measured from.
        m_drag = m_pressPoint.y() >= rect.bottom() - kEdge ? Drag::Resize : Drag::Move;
        selectItem(m_items[index].key);
        return;
    }
    if (m_pressPoint.x() < kTimeColumnWidth)
        return;
    // A press on free day area starts a slot selection and emits an empty key to say no item is
    // selected.
    m_selectedKey.clear();
    m_selDay = dayAt(m_pressPoint.x());
    m_selFrom = m_selTo = slotAt(m_pressPoint.y());
    m_drag = Drag::Select;
    update();
    emit itemSelected(QString());
}

void PlannerGrid::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    // Without a drag, the mouse only sets the cursor: a vertical-resize one over a box's lower
    // edge. Mouse tracking makes these moves arrive without a button.
    if (m_drag == Drag::None) {
        QRect rect;
        const int index = itemAt(pos, &rect);
        setCursor(index >= 0 && pos.y() >= rect.bottom() - kEdge ? Qt::SizeVerCursor : Qt::ArrowCursor);
        return;
    }
    if (m_drag == Drag::Select) {
        m_selTo = slotAt(pos.y());
        update();
        return;
    }
    // Moving and resizing go in whole slots.
    PlannerItem &item = m_items[m_dragIndex];
    // Whole slots, truncated towards zero: with 20-pixel rows, 35 pixels down is one slot and 35
    // up is minus one.
    const int slotDelta = (pos.y() - m_pressPoint.y()) / m_rowHeight;
    const qint64 seconds = qint64(slotDelta) * kSlotMinutes * 60;
    if (m_drag == Drag::Move) {
        // Day and slot offsets both count from the press and apply to the original times, so the
        // length stays as it was.
        const int dayDelta = dayAt(pos.x()) - dayAt(m_pressPoint.x());
        const qint64 length = m_dragOriginal.start.secsTo(m_dragOriginal.end);
        item.start = m_dragOriginal.start.addDays(dayDelta).addSecs(seconds);
        item.end = item.start.addSecs(length);
    } else {
        // The end moves by the slot offset but never comes closer than one slot to the start.
        item.end = qMax(m_dragOriginal.end.addSecs(seconds), m_dragOriginal.start.addSecs(kSlotMinutes * 60));
    }
    update();
}

void PlannerGrid::mouseReleaseEvent(QMouseEvent *)
{
    const Drag drag = m_drag;
    m_drag = Drag::None;
    // Only a move or resize that changed a time emits itemChanged; a plain click on a box emits
    // nothing.
    if ((drag == Drag::Move || drag == Drag::Resize) && m_dragIndex >= 0 && m_dragIndex < m_items.size()) {
        const PlannerItem item = m_items[m_dragIndex];
        m_dragIndex = -1;
        if (item.start != m_dragOriginal.start || item.end != m_dragOriginal.end)
            emit itemChanged(item);
    }
    update();
}

void PlannerGrid::mouseDoubleClickEvent(QMouseEvent *event)
{
    // A double-click on a box opens it; on free day area it asks for a new appointment over the
    // selection the press just made.
    const int index = itemAt(event->position().toPoint());
    if (index >= 0)
        emit itemActivated(m_items[index].key);
    else if (event->position().x() >= kTimeColumnWidth)
        emit insertRequested();
}

void PlannerGrid::keyPressEvent(QKeyEvent *event)
{
    // Delete needs a selected item, Insert always asks for a new appointment, and other keys go to
    // the base class.
    if (event->key() == Qt::Key_Delete && !m_selectedKey.isEmpty()) {
        emit deleteRequested(m_selectedKey);
        return;
    }
    if (event->key() == Qt::Key_Insert) {
        emit insertRequested();
        return;
    }
    QWidget::keyPressEvent(event);
}

// ----- captions and the scrolling planner -----

class PlannerWidget::Captions : public QWidget
{
public:
    // Draws the day captions above the grid, outside the scroll area, at a fixed height of 28
    // pixels.
    Captions(PlannerGrid *grid, QWidget *parent) : QWidget(parent), m_grid(grid) { setFixedHeight(28); }
    PlannerColours colours;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        QLinearGradient gradient(0, 0, 0, height());
        gradient.setColorAt(0, colours.caption.lighter(110));
        gradient.setColorAt(1, colours.captionTo);
        p.fillRect(rect(), gradient);
        QFont bold = font();
        bold.setBold(true);
        p.setFont(bold);
        // The grid's x inside the scroll area is added so the captions line up with its day
        // columns.
        const int offset = m_grid->x();
        for (int d = 0; d < m_grid->days(); ++d) {
            const QDate day = m_grid->firstDay().addDays(d);
            const QRect r(offset + m_grid->dayX(d), 0, m_grid->dayWidth(), height());
            if (day == QDate::currentDate())
                p.fillRect(r, QColor(255, 240, 180));
            p.setPen(QColor(0x60, 0x60, 0x60));
            p.drawLine(r.topLeft(), r.bottomLeft());
            // Saturdays and Sundays (dayOfWeek 6 and 7) are drawn in dark red.
            p.setPen(day.dayOfWeek() >= 6 ? QColor(0x90, 0x10, 0x10) : QColor(Qt::black));
            p.drawText(r, Qt::AlignCenter, plannerDayCaption(day));
        }
        p.setPen(QColor(0x60, 0x60, 0x60));
        p.drawLine(0, height() - 1, width(), height() - 1);
    }

private:
    PlannerGrid *m_grid;
};

PlannerWidget::PlannerWidget(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("DBPlanner1"));
    m_grid = new PlannerGrid(this);
    m_captions = new Captions(m_grid, this);
    m_scroll = new QScrollArea(this);
    m_scroll->setWidget(m_grid);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto *captionRow = new QHBoxLayout;
    captionRow->setContentsMargins(0, 0, 0, 0);
    captionRow->addWidget(m_captions);
    // The caption row leaves out the scroll bar's width, which stays constant because the bar is
    // always on, so captions and columns share one width.
    captionRow->addSpacing(m_scroll->verticalScrollBar()->sizeHint().width());
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(captionRow);
    layout->addWidget(m_scroll, 1);
}

void PlannerWidget::setDays(const QDate &first, int days)
{
    m_grid->setDays(first, days);
    m_captions->update();
}

void PlannerWidget::setColours(const PlannerColours &colours)
{
    m_captions->colours = colours;
    m_grid->setColours(colours);
    m_captions->update();
}

void PlannerWidget::scrollToTime(const QTime &time)
{
    m_scroll->verticalScrollBar()->setValue(m_grid->yOf(time));
}

}
