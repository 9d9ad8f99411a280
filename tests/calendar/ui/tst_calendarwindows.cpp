/*
 * Qt Test cases that drive the calendar windows as a user would: the reminder list
 * TfrmTermineSimple, the CalendarPage with its planner grid, the appointment editor, the print
 * options dialog, search and alarms. Each test first builds a fresh database, then seeds customers
 * with birthdays and appointments through PlannerStore. It works the widgets by triggering named
 * actions, sending mouse events, or answering dialogs and prompts through test::AnswerWhenShown
 * and ScopedScriptedPrompter. It then checks both what the grid shows and what PlannerStore reads
 * back. PdfPrints sends calendar printouts to PDF files, whose page text is compared, and kToday
 * fixes the date behind every expected week and month.
 */
#include "calendar/plannerstore.h"
#include "calendar/ui/calendarpage.h"
#include "data/datamodule.h"
#include "calendar/ui/itemeditor.h"
#include "calendar/ui/plannerwidget.h"
#include "calendar/ui/printoptions.h"
#include "calendar/ui/termine.h"
#include "common/messages.h"
#include "common/runvalues.h"
#include "widgets/stringinput.h"
#include "data/datamodule.h"
#include "data/fb/database.h"
#include "reports/printing.h"
#include "reports/reportfixture.h"
#include "shell/commands.h"
#include "shell/ui/mainwindow.h"
#include "support/dialoganswer.h"
#include "support/fixtures.h"
#include "support/testdatabase.h"
#include "support/testsupport.h"
#include "support/widgets.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTableView>
#include <QtTest>

using namespace velmo;

namespace {

// Fixed reference date: laboratory passes it to run().reset and the tests pass it to the windows,
// so every expected row set below is derived from this week and this month.
const QDate kToday(2024, 2, 1);  // a Thursday: the week is 29.01. – 04.02.2024

// Accepts only the "dd.MM.yyyy HH:mm" form, e.g. dt("05.02.2024 09:00") is 5 February 2024, 09:00;
// text in any other form yields an invalid QDateTime.
QDateTime dt(const char *text) { return QDateTime::fromString(QLatin1String(text), QStringLiteral("dd.MM.yyyy HH:mm")); }

// Connects to a new installation under the given name, then resets the run values to kToday and
// sets the appointment rights. Each test starts from the same date whatever earlier tests left in
// run().
std::unique_ptr<TdmAllData> laboratory(const QString &name)
{
    auto data = test::freshInstallation(name).connect();
    run().reset(kToday);
    run().rights.setValue(QLatin1String(kLettersAndAppointmentsModule), QStringLiteral("11"));  // appointments change
    return data;
}

// Inserts customer nr with code "K<nr>" and the given name, and writes GEBURTSTAG directly by SQL.
// The commit comes last, so the birthday is stored before any window queries it.
void addBirthday(TdmAllData &data, int nr, const QString &name, const QDate &born)
{
    test::insertCustomer(data.db(), {nr, QStringLiteral("K%1").arg(nr), name});
    data.db().execute(QStringLiteral("UPDATE KUNDEN SET GEBURTSTAG = ? WHERE NR = ?"), {born, nr});
    data.CommitChanges();
}

// The end is start plus minutes times 60 seconds, e.g. 09:00 with 60 gives 10:00. Notes are
// emptied before the insert, so stored items carry no preset text. The returned copy supplies the
// key that tests use to find the item in the grid and the store.
PlannerItem addAppointment(TdmAllData &data, const QDateTime &start, int minutes, const QString &subject)
{
    PlannerItem item = newPlannerItem(start, start.addSecs(minutes * 60));
    item.subject = subject;
    item.notes = QString();
    PlannerStore(data).insert(item);
    return item;
}

QStringList gridRows(QTableView *grid)
{
    QStringList rows;
    for (int r = 0; r < grid->model()->rowCount(); ++r)
        rows << grid->model()->index(r, 2).data().toString() + QLatin1Char(' ') + grid->model()->index(r, 0).data().toString()
                    + QLatin1Char(' ') + grid->model()->index(r, 1).data().toString();
    return rows;
}

// The event names LeftButton as its button and takes the held-button state from the caller. The
// global position comes from mapToGlobal. sendEvent delivers it synchronously, so the widget has
// handled it before this returns.
void mouse(QWidget *widget, QEvent::Type type, const QPoint &at, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, QPointF(at), widget->mapToGlobal(QPointF(at)), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// Press, a move to the midpoint, a move to the target, then a release whose button state is
// NoButton because nothing is held after it. The midpoint step gives the grid an intermediate
// position, as a real drag would.
void drag(QWidget *widget, const QPoint &from, const QPoint &to)
{
    mouse(widget, QEvent::MouseButtonPress, from, Qt::LeftButton);
    mouse(widget, QEvent::MouseMove, (from + to) / 2, Qt::LeftButton);
    mouse(widget, QEvent::MouseMove, to, Qt::LeftButton);
    mouse(widget, QEvent::MouseButtonRelease, to, Qt::NoButton);
}

// Prints of the calendar go into PDF files of a work folder while the object lives.
struct PdfPrints
{
    QString folder;
    QStringList files;
    TdmAllData &data;
    // The installed output names each document folder/druckN.pdf, with N one past the current
    // count, so the first print is druck1.pdf. The output returns true to report success. The
    // lambda captures this, so the object must stay where it was built for as long as it lives.
    PdfPrints(TdmAllData &data, const QString &name) : folder(test::freshWorkFolder(name)), data(data)
    {
        data.services().calendarOutput = [this](const ReportDocument &document) {
            // The name is computed from files.size() before it is appended, so files.last() is the
            // file just named.
            files << folder + QStringLiteral("/druck%1.pdf").arg(files.size() + 1);
            writePdfFile(document, files.last());
            return true;
        };
    }
    // Clears the output, because the lambda it installed points at this object.
    ~PdfPrints() { data.services().calendarOutput = nullptr; }
};

}

// Qt Test runs the private slots below in declaration order, calling each _data slot before its
// test once per row.
class TestCalendarWindows : public QObject
{
    Q_OBJECT

private slots:
    // Runs once, before any test slot.
    void initTestCase() { test::prepareEmbeddedEngineForTests(); }

    void theReminderOpensQuietlyOnlyWithSomethingToShow_data();
    void theReminderOpensQuietlyOnlyWithSomethingToShow();
    void theReminderShowsWeekOrMonthAndPrints();
    void theMainWindowOpensTheReminder();
    void newAppointmentsAreWrittenOnlyOnOk_data();
    void newAppointmentsAreWrittenOnlyOnOk();
    void appointmentsAreEditedAndDeletedWithTheQuestion_data();
    void appointmentsAreEditedAndDeletedWithTheQuestion();
    void theMouseMovesAndResizesAppointments();
    void thePageReadsItsDaysAgainWhenItComesToTheFront();
    void theSearchMovesToEachHit();
    void thePlannerPrintsWithItsOptions();
    void alarmsAreShownOncePerRun();
    void aWeekOfOverlappingAppointments();
};

// Rows: quiet means the start-up call and shown is how often the window should appear. An empty
// week is shown only when not quiet; with a birthday in the week it is shown even quietly.
void TestCalendarWindows::theReminderOpensQuietlyOnlyWithSomethingToShow_data()
{
    QTest::addColumn<bool>("withRows");
    QTest::addColumn<bool>("quiet");
    QTest::addColumn<int>("shown");
    QTest::newRow("empty, at the start") << false << true << 0;
    QTest::newRow("empty, from the toolbar") << false << false << 1;
    QTest::newRow("a birthday, at the start") << true << true << 1;
}

void TestCalendarWindows::theReminderOpensQuietlyOnlyWithSomethingToShow()
{
    QFETCH(bool, withRows);
    QFETCH(bool, quiet);
    QFETCH(int, shown);
    auto data = laboratory(QStringLiteral("quiet"));
    if (withRows)
        addBirthday(*data, 1, QStringLiteral("Dr. Januar"), QDate(1960, 1, 30));
    QStringList rows;
    // The handler must be registered before openTermine. It records the rows and accepts, so the
    // dialog closes and openTermine can return; shown() counts how often the window appeared.
    auto answer = test::AnswerWhenShown::of<TfrmTermineSimple>([&](TfrmTermineSimple *window) {
        QCOMPARE(window->windowTitle(), QStringLiteral("Termine"));
        rows = gridRows(window->grid());
        window->accept();
    });
    QCOMPARE(openTermine(nullptr, *data, quiet, kToday), shown == 1);
    QCOMPARE(answer->shown(), shown);
    // 30.01.1960 lies in the week 29.01–04.02 of kToday, so it is the only row.
    QCOMPARE(rows, withRows ? QStringList{"0130 30.01.1960 Geburtstag: Dr. Januar"} : QStringList{});
}

// The week rows hold 30.01 and 02.02 plus the appointment on 04.02, but not 20.02. The month view
// drops 30.01 and adds 20.02. In both views the rows come in ascending order of the hidden
// column's text.
void TestCalendarWindows::theReminderShowsWeekOrMonthAndPrints()
{
    auto data = laboratory(QStringLiteral("weekmonth"));
    addBirthday(*data, 1, QStringLiteral("Dr. Januar"), QDate(1960, 1, 30));
    addBirthday(*data, 2, QStringLiteral("Dr. Februar"), QDate(1975, 2, 2));
    addBirthday(*data, 3, QStringLiteral("Dr. Ende"), QDate(1970, 2, 20));
    addAppointment(*data, dt("04.02.2024 18:00"), 60, QStringLiteral("Abendtermin"));
    TfrmTermineSimple window(*data, kToday);
    QCOMPARE(gridRows(window.grid()), (QStringList{"0130 30.01.1960 Geburtstag: Dr. Januar", "0202 02.02.1975 Geburtstag: Dr. Februar",
                                                   "0204 04.02.2024 18:00 Abendtermin"}));
    QVERIFY(window.grid()->isColumnHidden(2));
    test::control<QAction>(window, "tbtnMonatsansicht")->trigger();
    // The month runs to 29 February because 2024 is a leap year.
    QCOMPARE(window.period(), (DayPeriod{QDate(2024, 2, 1), QDate(2024, 2, 29)}));
    QCOMPARE(gridRows(window.grid()), (QStringList{"0202 02.02.1975 Geburtstag: Dr. Februar", "0204 04.02.2024 18:00 Abendtermin",
                                                   "0220 20.02.1970 Geburtstag: Dr. Ende"}));
    // Installed only for the print step, and removed again when the test returns.
    PdfPrints prints(*data, QStringLiteral("termineprint"));
    test::control<QAction>(window, "tbtnDrucken")->trigger();
    QCOMPARE(prints.files.size(), 1);
    const QString page = test::pdfPages(prints.files.first()).join(QLatin1Char('\n'));
    // The printed header writes the period as dd/MM/yyyy, unlike the dd.MM.yyyy of the grid rows.
    QVERIFY2(page.contains(QStringLiteral("Termine 01/02/2024 - 29/02/2024")), qPrintable(page));
    QVERIFY2(page.contains(QStringLiteral("20.02.1970 Geburtstag: Dr. Ende")), qPrintable(page));
    test::control<QAction>(window, "tbtnWochenansicht")->trigger();
    // Switching back to the week view gives the three week rows again.
    QCOMPARE(gridRows(window.grid()).size(), 3);
}

// 1005 and 2009 always show the reminder; the start shows it only with something in the week.
void TestCalendarWindows::theMainWindowOpensTheReminder()
{
    // This fixture does not go through laboratory, so only the date is set here rather than the
    // full reset.
    auto data = test::laboratoryWithLists(QStringLiteral("mainreminder"));
    run().today = kToday;
    TfrmMain main(*data, QString());
    main.openLists();
    int shown = 0;
    auto answer = test::AnswerWhenShown::of<TfrmTermineSimple>([&](TfrmTermineSimple *window) {
        ++shown;
        window->accept();
    });
    ScopedScriptedPrompter prompter;
    main.DoDailyStartUpEvents();
    // The quiet start-up found nothing in the week of kToday, so no window appeared.
    QCOMPARE(shown, 0);
    for (int command : {command::CustomerBirthdays, command::TechnicianBirthdays}) {
        // Index 1 is used for customer birthdays and 2 for technician birthdays; each command is
        // checked as enabled on the current page before it runs.
        main.findChild<QStackedWidget *>("pcModules")->setCurrentIndex(command == command::CustomerBirthdays ? 1 : 2);
        QVERIFY(main.isEnabled(command, main.currentPage()));
        main.runCommand(command);
    }
    QCOMPARE(shown, 2);
    // 02.02.2024 lies in the week of kToday, so the next quiet start-up does show the window,
    // making three.
    addAppointment(*data, dt("02.02.2024 09:00"), 30, QStringLiteral("Abholung"));
    main.DoDailyStartUpEvents();
    QCOMPARE(shown, 3);
}

void TestCalendarWindows::newAppointmentsAreWrittenOnlyOnOk_data()
{
    QTest::addColumn<bool>("ok");
    QTest::newRow("OK") << true;
    QTest::newRow("Abbrechen") << false;
}

void TestCalendarWindows::newAppointmentsAreWrittenOnlyOnOk()
{
    QFETCH(bool, ok);
    auto data = test::laboratoryWithLists(QStringLiteral("newappointment"));
    TfrmMain main(*data, QString());
    main.openLists();
    main.findChild<QStackedWidget *>("pcModules")->setCurrentIndex(TfrmMain::PageKalender);
    auto *page = main.findChild<CalendarPage *>();
    QVERIFY(page);
    QCOMPARE(page->objectName(), QStringLiteral("tabKalender"));
    page->selectDay(QDate(2024, 2, 5));
    // One grid row is half an hour (the drags in theMouseMovesAndResizesAppointments move one row
    // for 30 minutes). Slots 20 to 21 on 6 February therefore cover 10:00 to 11:00, although 5
    // February is the selected day.
    page->planner()->grid()->selectTime(QDate(2024, 2, 6), 20, 21);  // 10:00 – 11:00
    QStringList presets;
    auto answer = test::AnswerWhenShown::of<TfrmPlannerItemEditor>([&](TfrmPlannerItemEditor *editor) {
        // Captured before the edits, so presets holds what the editor was prefilled with from the
        // grid selection.
        presets << editor->item().subject << editor->item().notes << editor->item().start.toString("dd.MM.yyyy HH:mm")
                << editor->item().end.toString("HH:mm");
        test::control<QLineEdit>(*editor, "edtSubject")->setText(QStringLiteral("Einprobe Berg"));
        test::control<QCheckBox>(*editor, "cbReminder")->setChecked(true);
        ok ? editor->accept() : editor->reject();
    });
    QVERIFY(main.isEnabled(command::New, TfrmMain::PageKalender));
    main.runCommand(command::New);
    QCOMPARE(answer->shown(), 1);
    QCOMPARE(presets, (QStringList{"Neu", "Neuer Eintrag", "06.02.2024 10:00", "11:00"}));
    PlannerStore store(*data);
    // Nothing is written before accept: cancelling leaves the store empty.
    QCOMPARE(store.count(), ok ? 1 : 0);
    if (ok) {
        const PlannerItem stored = store.startingBetween(QDate(2024, 2, 6), QDate(2024, 2, 6)).value(0);
        QCOMPARE(stored.subject, QStringLiteral("Einprobe Berg"));
        // The notes keep the editor's preset text, because the handler changes only the subject
        // and the reminder box.
        QCOMPARE(stored.notes, QStringLiteral("Neuer Eintrag"));
        QCOMPARE(stored.start, dt("06.02.2024 10:00"));
        QVERIFY(stored.reminder);
        // After storing, the grid shows the new item and has it selected.
        QCOMPARE(page->planner()->grid()->selectedKey(), stored.key);
        QCOMPARE(page->planner()->grid()->items().size(), 1);
    }
}

void TestCalendarWindows::appointmentsAreEditedAndDeletedWithTheQuestion_data()
{
    // The Answer value is kept as int, a type Qt Test columns accept without extra registration,
    // and turned back into Answer when scripted.
    QTest::addColumn<int>("answer");
    QTest::newRow("Ja") << int(Answer::Yes);
    QTest::newRow("Nein") << int(Answer::No);
}

void TestCalendarWindows::appointmentsAreEditedAndDeletedWithTheQuestion()
{
    QFETCH(int, answer);
    auto data = laboratory(QStringLiteral("editdelete"));
    const PlannerItem item = addAppointment(*data, dt("05.02.2024 09:00"), 60, QStringLiteral("Abdruck"));
    CalendarPage page(*data);
    page.selectDay(QDate(2024, 2, 5));
    // The selected item is the one that openAppointment and deleteAppointment act on.
    page.planner()->grid()->selectItem(item.key);
    auto edit = test::AnswerWhenShown::of<TfrmPlannerItemEditor>([](TfrmPlannerItemEditor *editor) {
        test::control<QPlainTextEdit>(*editor, "memNotes")->setPlainText(QStringLiteral("Praxis anrufen"));
        editor->accept();
    });
    page.openAppointment();
    QCOMPARE(PlannerStore(*data).load(item.key)->notes, QStringLiteral("Praxis anrufen"));

    ScopedScriptedPrompter prompter;
    // Queued before deleteAppointment, so the confirmation question consumes it.
    prompter->answerNext(Answer(answer));
    page.deleteAppointment();
    QCOMPARE(prompter->texts(), QStringList{"Sind Sie sicher, daß Sie diesen Datensatz löschen wollen?"});
    // Yes removes the item from both store and grid; No leaves both unchanged.
    QCOMPARE(PlannerStore(*data).count(), answer == int(Answer::Yes) ? 0 : 1);
    QCOMPARE(page.planner()->grid()->items().size(), answer == int(Answer::Yes) ? 0 : 1);
}

void TestCalendarWindows::theMouseMovesAndResizesAppointments()
{
    auto data = laboratory(QStringLiteral("mouse"));
    const PlannerItem item = addAppointment(*data, dt("05.02.2024 09:00"), 60, QStringLiteral("Abdruck"));
    CalendarPage page(*data);
    // The calendar group shows the previous month first and keeps its months for a day among them.
    const auto shownMonths = [&] {
        QStringList months;
        for (QCalendarWidget *calendar : page.findChildren<QCalendarWidget *>())
            months << QStringLiteral("%1/%2").arg(calendar->monthShown()).arg(calendar->yearShown());
        return months;
    };
    // kToday falls in February, so January to March are shown.
    QCOMPARE(shownMonths(), (QStringList{"1/2024", "2/2024", "3/2024"}));
    page.selectDay(QDate(2024, 3, 20));
    // 20 March is already among the shown months, so they stay.
    QCOMPARE(shownMonths(), (QStringList{"1/2024", "2/2024", "3/2024"}));
    page.selectDay(QDate(2024, 6, 3));
    // June is not shown, so the group moves to May, June and July.
    QCOMPARE(shownMonths(), (QStringList{"5/2024", "6/2024", "7/2024"}));
    // Shown at a fixed size so that itemRect, dayWidth and yOf return real geometry for the mouse
    // positions.
    page.resize(1100, 800);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    page.selectDay(QDate(2024, 2, 5));
    PlannerGrid *grid = page.planner()->grid();
    const int row = grid->rowHeight();

    // One day to the right and an hour later.
    QRect box = grid->itemRect(item.key);
    QVERIFY(!box.isEmpty());
    // One dayWidth right and two half-hour rows down: 05.02 09:00–10:00 becomes 06.02 10:00–11:00,
    // keeping the duration.
    drag(grid, box.center(), box.center() + QPoint(grid->dayWidth(), 2 * row));
    std::optional<PlannerItem> stored = PlannerStore(*data).load(item.key);
    QCOMPARE(stored->start, dt("06.02.2024 10:00"));
    QCOMPARE(stored->end, dt("06.02.2024 11:00"));

    // The lower edge half an hour further down.
    box = grid->itemRect(item.key);
    // Pressing 2 pixels above the lower edge grabs the edge rather than the body. One row down
    // extends the end from 11:00 to 11:30 and leaves the start.
    drag(grid, QPoint(box.center().x(), box.bottom() - 2), QPoint(box.center().x(), box.bottom() - 2 + row));
    stored = PlannerStore(*data).load(item.key);
    QCOMPARE(stored->start, dt("06.02.2024 10:00"));
    QCOMPARE(stored->end, dt("06.02.2024 11:30"));

    // A click without moving changes nothing; a double click on a free time asks for a new appointment.
    const QPoint centre = grid->itemRect(item.key).center();
    mouse(grid, QEvent::MouseButtonPress, centre, Qt::LeftButton);
    mouse(grid, QEvent::MouseButtonRelease, centre, Qt::NoButton);
    QCOMPARE(PlannerStore(*data).load(item.key)->start, dt("06.02.2024 10:00"));
    // Rejecting keeps the double click from storing anything, so the count below stays 1.
    auto editor = test::AnswerWhenShown::of<TfrmPlannerItemEditor>([](TfrmPlannerItemEditor *e) { e->reject(); });
    // The week shown starts Monday 05.02, so dayX(3) is 08.02. 14:10 lies inside the 14:00–14:30
    // row, and the selection snaps to 14:00.
    const QPoint free(grid->dayX(3) + 10, grid->yOf(QTime(14, 10)));
    mouse(grid, QEvent::MouseButtonPress, free, Qt::LeftButton);
    mouse(grid, QEvent::MouseButtonRelease, free, Qt::NoButton);
    // The press and release come first, as a real double click delivers them before the
    // double-click event.
    mouse(grid, QEvent::MouseButtonDblClick, free, Qt::LeftButton);
    QCOMPARE(editor->shown(), 1);
    QCOMPARE(grid->selectionStart(), dt("08.02.2024 14:00"));
    QCOMPARE(PlannerStore(*data).count(), 1);

    // A short appointment's box has room for part of its text: the tooltip shows it whole.
    const PlannerItem shortOne = addAppointment(*data, dt("07.02.2024 08:00"), 30,
                                                QStringLiteral("Anprobe Oberkiefer Brücke Patient Meier-Schulz"));
    // The page reads its items only when reloaded or brought to the front, so reload makes it see
    // the item stored after it was built.
    page.reload();
    QVERIFY(!grid->itemRect(shortOne.key).isEmpty());
    // The tooltip is "HH:mm-HH:mm" followed by the full subject.
    QCOMPARE(grid->toolTipAt(grid->itemRect(shortOne.key).center()),
             QStringLiteral("08:00-08:30 Anprobe Oberkiefer Brücke Patient Meier-Schulz"));
    // Over a free time there is no item, and the tooltip is empty.
    QCOMPARE(grid->toolTipAt(free), QString());
}

void TestCalendarWindows::thePageReadsItsDaysAgainWhenItComesToTheFront()
{
    auto data = laboratory(QStringLiteral("frontagain"));
    CalendarPage page(*data);
    page.selectDay(QDate(2024, 2, 5));
    page.show();
    QCOMPARE(page.planner()->grid()->items().size(), 0);
    // Stored meanwhile, as by another workstation.
    addAppointment(*data, dt("06.02.2024 09:00"), 60, QStringLiteral("Abholung"));
    // Items stored while the page is shown do not appear until it is hidden and shown again.
    QCOMPARE(page.planner()->grid()->items().size(), 0);
    page.hide();
    page.show();
    QCOMPARE(page.planner()->grid()->items().size(), 1);
}

void TestCalendarWindows::theSearchMovesToEachHit()
{
    auto data = laboratory(QStringLiteral("find"));
    // Searching "50%" hits the first and third subjects but not "Einprobe 500", so % is matched
    // literally. The hits arrive in date order.
    const PlannerItem first = addAppointment(*data, dt("05.02.2024 09:00"), 60, QStringLiteral("Einprobe 50%"));
    addAppointment(*data, dt("05.02.2024 11:00"), 60, QStringLiteral("Einprobe 500"));
    const PlannerItem later = addAppointment(*data, dt("20.03.2024 08:00"), 60, QStringLiteral("einprobe 50% Rest"));
    CalendarPage page(*data);
    auto input = test::AnswerWhenShown::of<TfrmStringInput>([](TfrmStringInput *dialog) {
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Suche nach..."));
        dialog->findChild<QLineEdit *>()->setText(QStringLiteral("50%"));
        dialog->accept();
    });
    ScopedScriptedPrompter prompter;
    prompter->answerNext(Answer::Yes);
    prompter->answerNext(Answer::Yes);
    QStringList seen;
    // Empty keys come from cleared selections and are not counted as hits.
    connect(page.planner()->grid(), &PlannerGrid::itemSelected, this, [&](const QString &key) {
        if (!key.isEmpty())
            seen << key;
    });
    page.findAppointment();
    QCOMPARE(seen, (QStringList{first.key, later.key}));
    // Each hit asks "Weiter ?" and both are answered Yes; after the second there is no further
    // hit, so the final notice follows.
    QCOMPARE(prompter->texts(), (QStringList{"Weiter ?", "Weiter ?", "Keine weiteren Einträge gefunden!"}));
    // The search moves the page to the day of the last hit, 20 March.
    QCOMPARE(page.selectedDay(), QDate(2024, 3, 20));
    QCOMPARE(page.planner()->grid()->selectedKey(), later.key);
}

void TestCalendarWindows::thePlannerPrintsWithItsOptions()
{
    auto data = laboratory(QStringLiteral("print"));
    addAppointment(*data, dt("05.02.2024 08:00"), 90, QStringLiteral("Frühtermin"));
    addAppointment(*data, dt("07.02.2024 15:00"), 60, QStringLiteral("Spättermin"));
    CalendarPage page(*data);
    page.selectDay(QDate(2024, 2, 5));
    PdfPrints prints(*data, QStringLiteral("plannerpage"));
    bool accept = false;
    auto options = test::AnswerWhenShown::of<TfrmPlannerPrtOptions>([&](TfrmPlannerPrtOptions *dialog) {
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Druckoptionen"));
        // The dialog opens with one page, fit to page and portrait.
        QCOMPARE(dialog->options().pages, 1);
        QVERIFY(dialog->options().fitToPage);
        QVERIFY(!dialog->options().landscape);
        test::control<QSpinBox>(*dialog, "sePages")->setValue(2);
        test::control<QPlainTextEdit>(*dialog, "memHeader")->setPlainText(QStringLiteral("Dentallabor Muster – Terminplan"));
        test::control<QPlainTextEdit>(*dialog, "memFooter")->setPlainText(QStringLiteral("Stand: Februar"));
        // accept is captured by reference, so this same handler rejects on the first print and
        // accepts on the second.
        accept ? dialog->accept() : dialog->reject();
    });
    page.printPlanner();
    // A rejected options dialog prints nothing.
    QCOMPARE(prints.files.size(), 0);
    accept = true;
    page.printPlanner();
    QCOMPARE(prints.files.size(), 1);
    const QStringList pages = test::pdfPages(prints.files.first());
    // With two pages set, 05.02 falls on the first page and 07.02 on the second, and each page
    // starts with the header and ends with the footer.
    QCOMPARE(pages.size(), 2);
    for (const QString &text : pages) {
        QVERIFY2(text.startsWith(QStringLiteral("Dentallabor Muster – Terminplan")), qPrintable(text));
        QVERIFY2(text.endsWith(QStringLiteral("Stand: Februar")), qPrintable(text));
    }
    QVERIFY(pages[0].contains(QStringLiteral("Frühtermin")));
    QVERIFY(pages[1].contains(QStringLiteral("Spättermin")));
}

void TestCalendarWindows::alarmsAreShownOncePerRun()
{
    auto data = laboratory(QStringLiteral("alarms"));
    // Starts at 10:00 with the reminder 15 minutes before, so the alarm is due at 09:45.
    PlannerItem item = newPlannerItem(dt("05.02.2024 10:00"), dt("05.02.2024 11:00"));
    item.subject = QStringLiteral("Besprechung");
    item.reminder = true;
    item.remindBeforeMinutes = 15;
    item.remindMessage = QStringLiteral("Besprechung mit Dr. Berg");
    PlannerStore(*data).insert(item);
    addAppointment(*data, dt("05.02.2024 09:50"), 60, QStringLiteral("Ohne Erinnerung"));
    CalendarPage page(*data);
    ScopedScriptedPrompter prompter;
    // 09:40 is before 09:45, so no prompt yet.
    page.checkAlarms(dt("05.02.2024 09:40"));
    QCOMPARE(prompter->texts(), QStringList());
    page.checkAlarms(dt("05.02.2024 09:46"));
    // At 09:46 the alarm fires and shows remindMessage, not the subject; at 09:47 it does not fire
    // again. The appointment from addAppointment adds no text.
    page.checkAlarms(dt("05.02.2024 09:47"));
    QCOMPARE(prompter->texts(), QStringList{"Besprechung mit Dr. Berg"});
}

void TestCalendarWindows::aWeekOfOverlappingAppointments()
{
    auto data = laboratory(QStringLiteral("week"));
    addBirthday(*data, 1, QStringLiteral("Dr. Januar"), QDate(1960, 1, 30));
    addBirthday(*data, 2, QStringLiteral("Dr. Februar"), QDate(1975, 2, 2));
    // a (08:00–10:00), b (09:00–10:30) and c (09:30–10:30) all overlap between 09:30 and 10:00.
    const PlannerItem a = addAppointment(*data, dt("29.01.2024 08:00"), 120, QStringLiteral("Abdruck Praxis Abel"));
    const PlannerItem b = addAppointment(*data, dt("29.01.2024 09:00"), 90, QStringLiteral("Einprobe Berg"));
    const PlannerItem c = addAppointment(*data, dt("29.01.2024 09:30"), 60, QStringLiteral("Farbnahme"));
    addAppointment(*data, dt("30.01.2024 10:00"), 60, QStringLiteral("Lieferung Gold"));
    addAppointment(*data, dt("31.01.2024 13:00"), 120, QStringLiteral("Teamsitzung"));
    addAppointment(*data, dt("31.01.2024 14:00"), 60, QStringLiteral("Kurier"));
    addAppointment(*data, dt("01.02.2024 08:30"), 45, QStringLiteral("Reparatur Prothese"));
    addAppointment(*data, dt("02.02.2024 11:00"), 30, QStringLiteral("Abholung"));
    addAppointment(*data, dt("04.02.2024 18:00"), 60, QStringLiteral("Abendtermin"));
    CalendarPage page(*data);
    page.resize(1280, 860);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    page.selectDay(QDate(2024, 1, 29));
    page.planner()->scrollToTime(QTime(7, 30));
    PlannerGrid *grid = page.planner()->grid();
    // Three appointments at once share their day's column in three lanes, each in its own.
    const QRect ra = grid->itemRect(a.key), rb = grid->itemRect(b.key), rc = grid->itemRect(c.key);
    QVERIFY(ra.right() < rb.left() && rb.right() < rc.left());
    // All three lanes stay within the column of Monday 29.01, between dayX(0) and dayX(1).
    QVERIFY(ra.left() >= grid->dayX(0) && rc.right() <= grid->dayX(1));
    // The box of a starts one pixel below the 08:00 line.
    QCOMPARE(ra.top(), grid->yOf(QTime(8, 0)) + 1);
    const QString folder = test::freshWorkFolder(QStringLiteral("calendar-pictures"));
    QVERIFY(page.grab().save(folder + QStringLiteral("/kalender.png")));

    TfrmTermineSimple termine(*data, QDate(2024, 2, 1));
    termine.show();
    QVERIFY(QTest::qWaitForWindowExposed(&termine));
    // The week of 01.02 is 29.01–04.02: two birthdays plus nine appointments give 11 rows.
    QCOMPARE(termine.grid()->model()->rowCount(), 11);
    QVERIFY(termine.grab().save(folder + QStringLiteral("/termine.png")));
}

// QTEST_MAIN builds the QApplication that the widgets need and runs the slots of
// TestCalendarWindows.
QTEST_MAIN(TestCalendarWindows)
#include "tst_calendarwindows.moc"
