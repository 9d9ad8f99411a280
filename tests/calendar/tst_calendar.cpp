/*
 * Tests the calendar parts that work without windows: the week and month a reminder list covers,
 * the search for birthdays and appointments in a period, loading and saving planner rows in the
 * layout the older program used, the literal text search, the upgrade of numeric flag columns to
 * BOOLEAN, the side-by-side layout of overlapping items, the alarm schedule and the printed
 * planner. Each test that touches the database builds a fresh installation of its own and connects
 * to it. initTestCase prepares the embedded engine and fixes today at 29 January 2024. The planner
 * print is checked through the text of the PDF it writes.
 */
#include "calendar/alarms.h"
#include "calendar/itemlayout.h"
#include "calendar/plannerprint.h"
#include "calendar/plannerstore.h"
#include "calendar/reminderperiods.h"
#include "calendar/remindersearch.h"
#include "common/colours.h"
#include "common/runvalues.h"
#include "data/datamodule.h"
#include "data/fb/database.h"
#include "reports/printing.h"
#include "reports/reportfixture.h"
#include "support/fixtures.h"
#include "support/testdatabase.h"
#include "support/testsupport.h"

#include <QGuiApplication>
#include <QPalette>
#include <QtTest>

using namespace velmo;

// Registered so DayPeriod can serve as a QTest data column and be compared with QCOMPARE.
Q_DECLARE_METATYPE(DayPeriod)

namespace {

// Parses dd.MM.yyyy dates for the test data; text that does not match gives an invalid date.
QDate d(const char *text) { return QDate::fromString(QLatin1String(text), QStringLiteral("dd.MM.yyyy")); }
QDateTime dt(const char *text) { return QDateTime::fromString(QLatin1String(text), QStringLiteral("dd.MM.yyyy HH:mm")); }

// Inserts a customer or a technician with number nr and then sets the birthday by a separate
// UPDATE; any table other than KUNDEN goes to the technicians.
void addBirthday(fb::Database &db, const char *table, int nr, const QString &name, const QDate &born)
{
    if (QLatin1String(table) == QLatin1String("KUNDEN"))
        test::insertCustomer(db, {nr, QStringLiteral("K%1").arg(nr), name});
    else
        test::insertTechnician(db, {nr, QStringLiteral("T%1").arg(nr), name});
    db.execute(QStringLiteral("UPDATE %1 SET GEBURTSTAG = ? WHERE NR = ?").arg(QLatin1String(table)), {born, nr});
}

// Stores a new planner item of the given length, 60 minutes unless told otherwise, with the
// subject set.
void addAppointment(TdmAllData &data, const QDateTime &start, const QString &subject, int minutes = 60)
{
    PlannerItem item = newPlannerItem(start, start.addSecs(minutes * 60));
    item.subject = subject;
    PlannerStore(data).insert(item);
}

// Turns every stored field into text, so one QCOMPARE covers the whole item and a failure shows
// the field that differs.
QStringList fieldsOf(const PlannerItem &i)
{
    return {i.key, i.start.toString(Qt::ISODate), i.end.toString(Qt::ISODate), i.subject, i.notes, i.image.toString(), i.url,
            QString::number(i.shape), QString::number(i.flashing), QString::number(i.baseColor), QString::number(i.trackColor),
            QString::number(i.selColor), QString::number(i.selFontColor), QString::number(i.reminder),
            QString::number(i.remindBeforeMinutes), i.remindMessage, i.remindAddress};
}

// One line per entry, its sort date and its description, in the order the search returned them.
QStringList describe(const QList<ReminderEntry> &entries)
{
    QStringList result;
    for (const ReminderEntry &e : entries)
        result << e.sortDate() + QLatin1Char(' ') + e.beschreibung;
    return result;
}

}

class TestCalendar : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        test::prepareEmbeddedEngineForTests();
        run().reset(QDate(2024, 1, 29));
    }

    void reminderPeriods_data();
    void reminderPeriods();
    void theReminderListsBirthdaysAndAppointmentsOfItsPeriod_data();
    void theReminderListsBirthdaysAndAppointmentsOfItsPeriod();
    void olderRowsKeepTheirColoursAndLeadTimes();
    void editedItemsAreWrittenWhole();
    void theSearchTakesItsTextLiterally_data();
    void theSearchTakesItsTextLiterally();
    void numberFlagColumnsBecomeBoolean();
    void overlappingItemsStandSideBySide_data();
    void overlappingItemsStandSideBySide();
    void alarmsGoOffOncePerRun();
    void thePlannerPrintCarriesHeaderAndFooterOnEveryPage_data();
    void thePlannerPrintCarriesHeaderAndFooterOnEveryPage();
};

void TestCalendar::reminderPeriods_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<DayPeriod>("week");
    QTest::addColumn<DayPeriod>("month");
    const DayPeriod thisWeek{d("29.01.2024"), d("04.02.2024")};
    const DayPeriod nextWeek{d("05.02.2024"), d("11.02.2024")};
    const DayPeriod january{d("01.01.2024"), d("31.01.2024")};
    const DayPeriod february{d("01.02.2024"), d("29.02.2024")};
    // Monday to Thursday look at the current week, from Monday to Sunday; from Friday on, the
    // coming week is shown. The month is always the calendar month of today, so Thursday 1
    // February gets February while keeping the week that began in January.
    QTest::newRow("Monday") << d("29.01.2024") << thisWeek << january;
    QTest::newRow("Tuesday") << d("30.01.2024") << thisWeek << january;
    QTest::newRow("Wednesday") << d("31.01.2024") << thisWeek << january;
    QTest::newRow("Thursday") << d("01.02.2024") << thisWeek << february;
    QTest::newRow("Friday looks at the coming week") << d("02.02.2024") << nextWeek << february;
    QTest::newRow("Saturday") << d("03.02.2024") << nextWeek << february;
    QTest::newRow("Sunday") << d("04.02.2024") << nextWeek << february;
    // Monday 29 December 2025 keeps its own week, which runs into 2026, while the month stays
    // December.
    QTest::newRow("over the turn of the year") << d("29.12.2025") << DayPeriod{d("29.12.2025"), d("04.01.2026")}
                                               << DayPeriod{d("01.12.2025"), d("31.12.2025")};
    // Thursday 13 February 2025 takes the week from Monday 10 to Sunday 16, and the month ends on
    // 28 February in a common year.
    QTest::newRow("February of a common year") << d("13.02.2025") << DayPeriod{d("10.02.2025"), d("16.02.2025")}
                                               << DayPeriod{d("01.02.2025"), d("28.02.2025")};
}

void TestCalendar::reminderPeriods()
{
    QFETCH(QDate, today);
    QFETCH(DayPeriod, week);
    QFETCH(DayPeriod, month);
    QCOMPARE(reminderWeek(today), week);
    QCOMPARE(reminderMonth(today), month);
}

void TestCalendar::theReminderListsBirthdaysAndAppointmentsOfItsPeriod_data()
{
    QTest::addColumn<DayPeriod>("period");
    QTest::addColumn<QStringList>("expected");
    // 1 February 2024 is a Thursday, so the week is 29 January to 4 February: the birthdays of 30
    // January and 2 February and the appointment at 18:00 on the Sunday. "Zu früh" at 28 January
    // 23:59 and "Zu spät" at 5 February 00:00 both fall outside.
    QTest::newRow("week of 29 January 2024")
        << reminderWeek(d("01.02.2024"))
        << QStringList{"0130 Geburtstag: Dr. Januar", "0202 Geburtstag: Dr. Februar", "0204 Abendtermin"};
    // One day earlier, the period takes in the birthday and the 23:59 appointment of 28 January
    // and drops the Sunday evening; on a shared day the birthday is listed before the appointment.
    QTest::newRow("28 January to 3 February")
        << DayPeriod{d("28.01.2024"), d("03.02.2024")}
        << QStringList{"0128 Geburtstag: Vorher", "0128 Zu früh", "0130 Geburtstag: Dr. Januar", "0202 Geburtstag: Dr. Februar"};
    // The week from 29 December 2025 to 4 January 2026 lists 31 December before 2 January,
    // although "0102" sorts below "1231" as text.
    QTest::newRow("turn of the year")
        << reminderWeek(d("29.12.2025"))
        << QStringList{"1231 Geburtstag: Silvester", "1231 Jahresabschluss", "0102 Geburtstag: Neujahr"};
    // A 29 February birthday shows on that day in a leap year, on 28 February in a common year,
    // and never on 1 March.
    QTest::newRow("29 February in a leap year")
        << DayPeriod{d("29.02.2024"), d("29.02.2024")} << QStringList{"0229 Geburtstag: Schalttag"};
    QTest::newRow("29 February kept on 28 February")
        << DayPeriod{d("24.02.2025"), d("28.02.2025")} << QStringList{"0228 Geburtstag: Schalttag"};
    QTest::newRow("not on 1 March") << DayPeriod{d("01.03.2025"), d("07.03.2025")} << QStringList{};
    // A week with neither birthdays nor appointments gives an empty list.
    QTest::newRow("an empty week") << DayPeriod{d("14.10.2024"), d("20.10.2024")} << QStringList{};
}

void TestCalendar::theReminderListsBirthdaysAndAppointmentsOfItsPeriod()
{
    QFETCH(DayPeriod, period);
    QFETCH(QStringList, expected);
    // Each data row builds its own fresh installation, so the rows share no planner or birthday
    // data.
    auto data = test::freshInstallation("reminder").connect();
    fb::Database &db = data->db();
    addBirthday(db, "KUNDEN", 1, QStringLiteral("Dr. Januar"), d("30.01.1960"));
    addBirthday(db, "KUNDEN", 2, QStringLiteral("Dr. Februar"), d("02.02.1975"));
    addBirthday(db, "KUNDEN", 3, QStringLiteral("Vorher"), d("28.01.1980"));
    addBirthday(db, "KUNDEN", 4, QStringLiteral("Danach"), d("05.02.1980"));
    addBirthday(db, "KUNDEN", 5, QStringLiteral("Neujahr"), d("02.01.1990"));
    // A customer without a birthday must not appear in any period.
    addBirthday(db, "KUNDEN", 6, QStringLiteral("Ohne Datum"), QDate());
    addBirthday(db, "TECHNIKER", 1, QStringLiteral("Silvester"), d("31.12.1985"));
    addBirthday(db, "TECHNIKER", 2, QStringLiteral("Schalttag"), d("29.02.1980"));
    addAppointment(*data, dt("04.02.2024 18:00"), QStringLiteral("Abendtermin"));
    addAppointment(*data, dt("05.02.2024 00:00"), QStringLiteral("Zu spät"));
    addAppointment(*data, dt("28.01.2024 23:59"), QStringLiteral("Zu früh"));
    addAppointment(*data, dt("31.12.2025 10:00"), QStringLiteral("Jahresabschluss"));
    data->CommitChanges();

    // The search is given the date format in which it writes the dates of its entries.
    const QList<ReminderEntry> entries = ReminderSearch(db, QStringLiteral("dd.MM.yyyy")).search(period);
    QCOMPARE(describe(entries), expected);
    // Appointments show their start with the time; birthdays show the real birth date, which here
    // always lies before 2000, not a date in the period.
    for (const ReminderEntry &e : entries)
        if (e.kind == ReminderEntry::Appointment)
            QCOMPARE(e.datum, e.when.toString(QStringLiteral("dd.MM.yyyy HH:mm")));
        else
            QVERIFY2(QDate::fromString(e.datum, QStringLiteral("dd.MM.yyyy")).year() < 2000, qPrintable(e.datum));
}

void TestCalendar::olderRowsKeepTheirColoursAndLeadTimes()
{
    auto data = test::freshInstallation("olderrows").connect();
    // As the older program wrote it: colours as Windows integers (a system colour as a negative number),
    // the lead time as a time on 30 December 1899.
    data->db().execute(QStringLiteral(
        "INSERT INTO PLANNER (KEYFIELD, STARTTIME, ENDTIME, SUBJECT, NOTES, FLASHING, BASECOLOR, TRACKCOLOR, SELCOLOR, "
        "SELFONTCOLOR, REMINDER, REMINDBEFORE, REMINDMSG) VALUES ('ALT1', '2024-02-01 09:00:00', '2024-02-01 10:30:00', "
        "'Abdruck', 'Praxis Berg', TRUE, -2147483624, 255, 65280, 16711680, TRUE, '1899-12-31 02:15:00', 'Los!')"));
    // The second row sets only key and start, to see which values the loader fills in.
    data->db().execute(QStringLiteral("INSERT INTO PLANNER (KEYFIELD, STARTTIME) VALUES ('ALT2', '2024-02-01 11:00:00')"));
    data->CommitChanges();

    const std::optional<PlannerItem> item = PlannerStore(*data).load(QStringLiteral("ALT1"));
    QVERIFY(item);
    QCOMPARE(item->start, dt("01.02.2024 09:00"));
    QCOMPARE(item->end, dt("01.02.2024 10:30"));
    QVERIFY(item->flashing);
    QVERIFY(item->reminder);
    // The lead time is the distance from 30 December 1899: 31 December 02:15 is one day and 2 h 15
    // min, so 1440 + 135 = 1575 minutes.
    QCOMPARE(item->remindBeforeMinutes, 24 * 60 + 135);
    // The alarm is the start less the lead time: 1 February 09:00 less 26 h 15 min is 31 January
    // 06:45.
    QCOMPARE(alarmTime(*item), dt("31.01.2024 06:45"));
    // The negative value becomes a colour of the current palette, while 255, 65280 and 16711680
    // come back as red, green and blue, so the lowest byte holds red.
    QCOMPARE(colourFromWindows(item->baseColor), QGuiApplication::palette().color(QPalette::ToolTipBase));
    QCOMPARE(colourFromWindows(item->trackColor), QColor(255, 0, 0));
    QCOMPARE(colourFromWindows(item->selColor), QColor(0, 255, 0));
    QCOMPARE(colourFromWindows(item->selFontColor), QColor(0, 0, 255));

    // A row with nothing but its times: the colours of a new item, no alarm, half an hour long.
    const std::optional<PlannerItem> bare = PlannerStore(*data).load(QStringLiteral("ALT2"));
    QVERIFY(bare);
    QCOMPARE(bare->baseColor, wincolour::InfoBackground);
    QVERIFY(!bare->reminder);
    QCOMPARE(bare->remindBeforeMinutes, 0);
    // Without ENDTIME the end is the start plus 30 minutes.
    QCOMPARE(bare->end, dt("01.02.2024 11:30"));

    // Both rows start on 1 February, but only ALT1 has an alarm.
    QCOMPARE(PlannerStore(*data).startingBetween(d("01.02.2024"), d("01.02.2024")).size(), 2);
    QCOMPARE(PlannerStore(*data).withAlarmStartingBetween(dt("01.02.2024 00:00"), dt("02.02.2024 00:00")).size(), 1);
}

void TestCalendar::editedItemsAreWrittenWhole()
{
    auto data = test::freshInstallation("written").connect();
    PlannerStore store(*data);
    PlannerItem item = newPlannerItem(dt("05.02.2024 08:00"), dt("05.02.2024 09:00"));
    // A new item comes with the subject "Neu" and the notes "Neuer Eintrag".
    QCOMPARE(item.subject, QStringLiteral("Neu"));
    QCOMPARE(item.notes, QStringLiteral("Neuer Eintrag"));
    store.insert(item);
    item.subject = QStringLiteral("Einprobe");
    item.notes = QStringLiteral("Zeile 1\nZeile 2");
    item.start = dt("06.02.2024 14:00");
    item.end = dt("06.02.2024 15:15");
    item.reminder = true;
    item.remindBeforeMinutes = 30;
    item.remindMessage = QStringLiteral("Einprobe gleich");
    item.flashing = true;
    item.shape = 2;
    item.url = QStringLiteral("https://example.org");
    item.image = 3;
    // update reports true while the row exists; after remove it reports false.
    QVERIFY(store.update(item));
    // Every field, the line break in the notes included, must survive writing and reloading.
    QCOMPARE(fieldsOf(*store.load(item.key)), fieldsOf(item));
    // The columns hold what the older program reads: a system colour as its negative integer, the lead
    // time on 30 December 1899.
    const QList<fb::Row> rows = data->db().query(
        QStringLiteral("SELECT BASECOLOR, REMINDBEFORE, FLASHING, REMINDER FROM PLANNER WHERE KEYFIELD = ?"), {item.key});
    // The default base colour of a new item is written as the negative 32-bit value of 0x80000018,
    // and the 30-minute lead time as 00:30 on 30 December 1899.
    QCOMPARE(rows.first().value(0).toLongLong(), qint64(qint32(0x80000018)));
    QCOMPARE(rows.first().value(1).toDateTime(), QDateTime(QDate(1899, 12, 30), QTime(0, 30)));
    QCOMPARE(rows.first().value(2).toBool(), true);
    QCOMPARE(rows.first().value(3).toBool(), true);

    store.remove(item.key);
    // remove deletes the only row, and an update of the removed key then changes nothing and
    // reports false.
    QCOMPARE(store.count(), 0);
    QVERIFY(!store.update(item));
}

void TestCalendar::theSearchTakesItsTextLiterally_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("found");
    // % and _ are no wildcards: "100%" does not find "1000 fertig", "a_b" does not find "Teil
    // axb", and the backslash in "c:\\" is matched as itself.
    QTest::newRow("percent sign") << "100%" << QStringList{"100% fertig"};
    QTest::newRow("underscore") << "a_b" << QStringList{"Teil a_b"};
    QTest::newRow("backslash") << "c:\\" << QStringList{"Pfad c:\\daten"};
    // Matching ignores case, and the hits come in order of start time: the 09:00 item before the
    // 10:00 one.
    QTest::newRow("case ignored, in order") << "FERTIG" << QStringList{"100% fertig", "1000 fertig"};
    // The notes are searched as well as the subject.
    QTest::newRow("the text of an item") << "im Text" << QStringList{"Mit Notiz"};
    QTest::newRow("nothing") << "Urlaub" << QStringList{};
}

void TestCalendar::theSearchTakesItsTextLiterally()
{
    QFETCH(QString, text);
    QFETCH(QStringList, found);
    auto data = test::freshInstallation("search").connect();
    QDateTime start = dt("05.02.2024 08:00");
    for (const char *subject : {"100% fertig", "1000 fertig", "Teil a_b", "Teil axb", "Pfad c:\\daten", "Pfad cx"})
        addAppointment(*data, start = start.addSecs(3600), QString::fromUtf8(subject));
    PlannerItem withNotes = newPlannerItem(start.addSecs(3600), start.addSecs(7200));
    withNotes.subject = QStringLiteral("Mit Notiz");
    withNotes.notes = QStringLiteral("steht im Text");
    PlannerStore(*data).insert(withNotes);

    QStringList result;
    // The first call searches from the beginning; each further call passes the start and key of
    // the last hit and gets the next match, until none is left.
    std::optional<PlannerItem> hit = PlannerStore(*data).findNext(text);
    while (hit) {
        result << hit->subject;
        hit = PlannerStore(*data).findNext(text, hit->start, hit->key);
    }
    QCOMPARE(result, found);
}

void TestCalendar::numberFlagColumnsBecomeBoolean()
{
    test::TestInstallation inst = test::freshInstallation("booleans");
    // Lists the PLANNER columns as "name:field type" in their stored order, so both the type and
    // the place of each column can be compared.
    const auto columns = [](fb::Database &db) {
        QStringList result;
        for (const fb::Row &row : db.query(QStringLiteral(
                 "SELECT TRIM(RF.RDB$FIELD_NAME), F.RDB$FIELD_TYPE FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F "
                 "ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE WHERE RF.RDB$RELATION_NAME = 'PLANNER' ORDER BY RF.RDB$FIELD_POSITION")))
            result << QStringLiteral("%1:%2").arg(row.value(0).toString()).arg(row.value(1).toInt());
        return result;
    };
    QStringList expectedColumns;
    {
        auto data = inst.connect();
        fb::Database &db = data->db();
        expectedColumns = columns(db);
        // A fresh schema gives FLASHING the type code 23; after the column is added again as
        // SMALLINT, the code reads 7.
        QVERIFY(expectedColumns.contains(QStringLiteral("FLASHING:23")));
        // An older database: both flags SMALLINT in their places, with values.
        for (const char *column : {"FLASHING", "REMINDER"}) {
            db.execute(QStringLiteral("ALTER TABLE PLANNER DROP %1").arg(QLatin1String(column)));
            db.commit();
            db.execute(QStringLiteral("ALTER TABLE PLANNER ADD %1 SMALLINT").arg(QLatin1String(column)));
            db.commit();
        }
        db.execute(QStringLiteral("ALTER TABLE PLANNER ALTER COLUMN FLASHING POSITION 9"));
        db.execute(QStringLiteral("ALTER TABLE PLANNER ALTER COLUMN REMINDER POSITION 14"));
        db.commit();
        // The rows hold 1, 0, a non-zero value other than 1 and NULL.
        db.execute(QStringLiteral("INSERT INTO PLANNER (KEYFIELD, FLASHING, REMINDER) VALUES ('A', 1, 0)"));
        db.execute(QStringLiteral("INSERT INTO PLANNER (KEYFIELD, FLASHING, REMINDER) VALUES ('B', 0, NULL)"));
        db.execute(QStringLiteral("INSERT INTO PLANNER (KEYFIELD, FLASHING, REMINDER) VALUES ('C', 2, 1)"));
        db.commit();
        QVERIFY(columns(db).contains(QStringLiteral("FLASHING:7")));
        QCOMPARE(PlannerStore(*data).load(QStringLiteral("A"))->flashing, true);
        // A conversion broken off after the old column was dropped: the new one waits under its own name.
        db.execute(QStringLiteral("ALTER TABLE PLANNER ADD REMINDER__BOOL BOOLEAN"));
        db.commit();
        // The values are copied and the old REMINDER is dropped, so REMINDER__BOOL is the only
        // reminder column left.
        db.execute(QStringLiteral("UPDATE PLANNER SET REMINDER__BOOL = (REMINDER <> 0)"));
        db.commit();
        db.execute(QStringLiteral("ALTER TABLE PLANNER DROP REMINDER"));
        db.commit();
    }
    // The upgrade runs twice, to show that running it on a database already converted leaves
    // columns and values as they are.
    for (int run = 0; run < 2; ++run) {
        // UpdateDBStructure runs on a new data module, built from the installation's paths and
        // key, before connect.
        TdmAllData data(inst.paths, inst.cipherKey);
        data.UpdateDBStructure();
        data.connect();
        QStringList got = columns(data.db());
        if (!got.contains(QStringLiteral("REMINDER:23")))
            QFAIL(qPrintable(got.join(QLatin1Char(' '))));
        // The interrupted column comes back at the end; everything else stands where it stood.
        QVERIFY2(got.size() == expectedColumns.size(), qPrintable(got.join(QLatin1Char(' '))));
        got.removeAll(QStringLiteral("REMINDER:23"));
        QStringList others = expectedColumns;
        others.removeAll(QStringLiteral("REMINDER:23"));
        QCOMPARE(got, others);
        QStringList values;
        for (const fb::Row &row : data.db().query(QStringLiteral("SELECT KEYFIELD, FLASHING, REMINDER FROM PLANNER ORDER BY KEYFIELD")))
            values << QStringLiteral("%1 %2 %3").arg(row.value(0).toString(),
                                                     row.value(1).isNull() ? QStringLiteral("null") : row.value(1).toBool() ? QStringLiteral("T") : QStringLiteral("F"),
                                                     row.value(2).isNull() ? QStringLiteral("null") : row.value(2).toBool() ? QStringLiteral("T") : QStringLiteral("F"));
        // Any non-zero value becomes true, as C's 2 shows; B's NULL reminder stays NULL rather
        // than becoming false, and A's reminder came through REMINDER__BOOL.
        QCOMPARE(values, (QStringList{"A T F", "B F null", "C T T"}));
    }
}

void TestCalendar::overlappingItemsStandSideBySide_data()
{
    QTest::addColumn<QStringList>("spans");   // "09:00-10:00"
    QTest::addColumn<QStringList>("places");  // "lane/lanes"
    // An item alone takes lane 0 of 1.
    QTest::newRow("alone") << QStringList{"09:00-10:00"} << QStringList{"0/1"};
    QTest::newRow("two at once") << QStringList{"09:00-10:00", "09:30-11:00"} << QStringList{"0/2", "1/2"};
    // An end equal to the next start is no overlap, so each item gets a lane to itself.
    QTest::newRow("touching is no overlap") << QStringList{"09:00-10:00", "10:00-11:00"} << QStringList{"0/1", "0/1"};
    // The third item starts at 10:00, when the first ends, so it takes lane 0 again; it still
    // counts two lanes because it overlaps the second, which holds lane 1.
    QTest::newRow("a free lane is taken again")
        << QStringList{"09:00-10:00", "09:30-10:30", "10:00-11:00"} << QStringList{"0/2", "1/2", "0/2"};
    // 08:00–12:00 overlaps both of the others, giving three lanes; 13:00 starts after that group
    // and gets one lane.
    QTest::newRow("three at once, a later group alone")
        << QStringList{"08:00-12:00", "09:00-10:00", "09:30-09:45", "13:00-14:00"}
        << QStringList{"0/3", "1/3", "2/3", "0/1"};
    // Places come back in input order, but lanes go by start time: the 09:00 item takes lane 0.
    QTest::newRow("given out of order") << QStringList{"10:00-11:00", "09:00-10:30"} << QStringList{"1/2", "0/2"};
    // An item of no length inside another one still overlaps it.
    QTest::newRow("without length") << QStringList{"09:00-09:00", "08:00-10:00"} << QStringList{"1/2", "0/2"};
}

void TestCalendar::overlappingItemsStandSideBySide()
{
    QFETCH(QStringList, spans);
    QFETCH(QStringList, places);
    QList<TimeSpan> input;
    for (const QString &span : spans) {
        const QStringList times = span.split(QLatin1Char('-'));
        // All spans are put on 5 February.
        input << TimeSpan{QDateTime(d("05.02.2024"), QTime::fromString(times[0], QStringLiteral("HH:mm"))),
                          QDateTime(d("05.02.2024"), QTime::fromString(times[1], QStringLiteral("HH:mm")))};
    }
    QStringList got;
    for (const ItemPlace &place : layOutItems(input))
        got << QStringLiteral("%1/%2").arg(place.lane).arg(place.lanes);
    QCOMPARE(got, places);
}

void TestCalendar::alarmsGoOffOncePerRun()
{
    PlannerItem meeting = newPlannerItem(dt("05.02.2024 10:00"), dt("05.02.2024 11:00"));
    meeting.subject = QStringLiteral("Besprechung");
    meeting.reminder = true;
    meeting.remindBeforeMinutes = 15;
    PlannerItem quiet = newPlannerItem(dt("05.02.2024 10:00"), dt("05.02.2024 11:00"));
    PlannerItem past = meeting;
    past.key = newPlannerKey();
    past.start = dt("05.02.2024 07:00");
    past.end = dt("05.02.2024 08:00");
    const QList<PlannerItem> items{meeting, quiet, past};

    AlarmSchedule alarms;
    // Collects the keys that takeDue reports for the candidates at the given time.
    const auto keysDue = [&](const QList<PlannerItem> &candidates, const char *now) {
        QStringList keys;
        for (const PlannerItem &item : alarms.takeDue(candidates, dt(now)))
            keys << item.key;
        return keys;
    };
    // The meeting reminds 15 minutes before 10:00: not at 09:44, at 09:45, and then not again at
    // 09:50 or 10:30. The item without a reminder is never reported, and neither is the one whose
    // start of 07:00 has passed, in any of these calls.
    QCOMPARE(keysDue(items, "05.02.2024 09:44"), QStringList());
    QCOMPARE(keysDue(items, "05.02.2024 09:45"), QStringList{meeting.key});
    QCOMPARE(keysDue(items, "05.02.2024 09:50"), QStringList());
    QCOMPARE(keysDue(items, "05.02.2024 10:30"), QStringList());
    // Moved to the afternoon, the appointment reminds again.
    PlannerItem moved = meeting;
    moved.start = dt("05.02.2024 15:00");
    moved.end = dt("05.02.2024 16:00");
    // With the same key but a new start of 15:00, the alarm due at 14:45 goes off at 14:50, and
    // only once.
    QCOMPARE(keysDue({moved}, "05.02.2024 14:50"), QStringList{meeting.key});
    QCOMPARE(keysDue({moved}, "05.02.2024 14:55"), QStringList());

    // Without its own message the alarm text is "Termin:" with the subject, a carriage return, and
    // the start in the given date format plus the time; a remind message replaces it entirely.
    QCOMPARE(AlarmSchedule::message(meeting, QStringLiteral("dd.MM.yyyy")), QStringLiteral("Termin: Besprechung\r05.02.2024 10:00"));
    meeting.remindMessage = QStringLiteral("Gleich geht es los");
    QCOMPARE(AlarmSchedule::message(meeting, QStringLiteral("dd.MM.yyyy")), QStringLiteral("Gleich geht es los"));
}

void TestCalendar::thePlannerPrintCarriesHeaderAndFooterOnEveryPage_data()
{
    QTest::addColumn<bool>("landscape");
    QTest::addColumn<bool>("fitToPage");
    QTest::addColumn<int>("pages");
    QTest::addColumn<int>("printedPages");
    // pages asks for the plan on that many pages; with fitToPage the rows are shrunk to fit, and
    // without it the 60-pixel rows run over onto further pages.
    QTest::newRow("two pages, fitted") << false << true << 2 << 2;
    QTest::newRow("two pages, landscape") << true << true << 2 << 2;
    // Rows of 60 pixels do not fit 48 to two pages: the rest follows on further pages.
    QTest::newRow("row height kept") << false << false << 2 << 4;
}

void TestCalendar::thePlannerPrintCarriesHeaderAndFooterOnEveryPage()
{
    QFETCH(bool, landscape);
    QFETCH(bool, fitToPage);
    QFETCH(int, pages);
    QFETCH(int, printedPages);
    PlannerItem early = newPlannerItem(dt("05.02.2024 08:00"), dt("05.02.2024 09:30"));
    early.subject = QStringLiteral("Frühtermin");
    PlannerItem late = newPlannerItem(dt("06.02.2024 16:00"), dt("06.02.2024 17:00"));
    late.subject = QStringLiteral("Spättermin");
    PlannerView view;
    view.firstDay = d("05.02.2024");
    view.days = 7;
    view.rowHeightPixels = 60;
    PlannerPrintOptions options;
    options.pages = pages;
    options.header = QStringLiteral("Labor Kopfzeile\nzweite Zeile");
    options.footer = QStringLiteral("Fußzeile des Plans");
    options.landscape = landscape;
    options.fitToPage = fitToPage;

    const ReportDocument document = plannerReport({early, late}, view, options);
    // The document title is fixed and does not come from the header.
    QCOMPARE(document.title, QStringLiteral("Velmo Dental - Kontakte & Termine"));
    QCOMPARE(document.pageCount(), printedPages);
    QCOMPARE(document.landscape(), landscape);
    const QString file = test::freshWorkFolder(QStringLiteral("plannerprint")) + QStringLiteral("/plan.pdf");
    writePdfFile(document, file);
    // The PDF is read back as one text per page, so the printed content is checked rather than the
    // document model.
    const QStringList text = test::pdfPages(file);
    QCOMPARE(text.size(), printedPages);
    for (const QString &page : text) {
        QVERIFY2(page.startsWith(QStringLiteral("Labor Kopfzeile\nzweite Zeile")), qPrintable(page));
        QVERIFY2(page.endsWith(QStringLiteral("Fußzeile des Plans")), qPrintable(page));
        // Each page starts with both header lines, ends with the footer, and shows the whole week
        // from Monday 5 to Sunday 11 February.
        QVERIFY2(page.contains(QStringLiteral("Mo, 05.02.2024")) && page.contains(QStringLiteral("So, 11.02.2024")), qPrintable(page));
    }
    // The day runs from midnight on the first page; the morning comes before the afternoon.
    const auto pageOf = [&](const QString &what) {
        for (int p = 0; p < text.size(); ++p)
            if (text[p].contains(what))
                return p;
        return -1;
    };
    QCOMPARE(pageOf(QStringLiteral("00:00")), 0);
    // The early appointment must be printed at all; otherwise the next comparison would be made
    // against -1.
    QVERIFY(pageOf(QStringLiteral("Frühtermin")) >= 0);
    QVERIFY(pageOf(QStringLiteral("Spättermin")) > pageOf(QStringLiteral("Frühtermin")));
}

QTEST_MAIN(TestCalendar)
#include "tst_calendar.moc"
