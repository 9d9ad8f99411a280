/*
 * Runs the program's command-line modes. A static table maps the mode name, which must be the
 * second argument, to a handler, its usage text, what it needs (key file, database, complete
 * installation) and whether it paints pages. The static predicates answer those questions from the
 * raw arguments before anything is built. createApplication then picks the application class, and
 * run dispatches to the handler with the arguments that follow the mode name. Handlers parse their
 * own arguments and return 2 for wrong use (printPdf uses 1), 1 for failure, 0 for success, and
 * 128 plus the signal number when stopSignal reports a signal, mostly through WorkStopped.
 */
#include "shell/admincommands.h"
#include "common/fileutils.h"
#include "common/localsettings.h"
#include "common/namevaluelist.h"
#include "common/progress.h"
#include "common/networksettings.h"
#include "common/trace.h"
#include "data/datamodule.h"
#include "data/documentoperations.h"
#include "data/dbconf.h"
#include "data/fb/database.h"
#include "reports/ciiwriter.h"
#include "reports/einvoice.h"
#include "reports/invoicemailing.h"
#include "exchange/xmlmailing.h"
#include "maintenance/databasebackup.h"
#include "maintenance/databaserestore.h"
#include "reports/printing.h"
#include "reports/tfrmqreps.h"
#include "books/goldbook.h"
#include "books/revenuestatistics.h"
#include "books/openitems.h"
#include "books/dunning.h"
#include "reports/dunningoutput.h"
#include "books/statementmatching.h"
#include "data/listreports.h"

#include <algorithm>
#include <optional>

#include <QDir>

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QGuiApplication>

namespace velmo {

namespace {


// The revenue statistics: computed for the period (or the year of --from) before they print.
struct RevenueName {
    // Compared case-insensitively after trimming, so " UmsatzKunden " on the command line selects
    // "umsatzkunden".
    const char *name;
    int kind;
    RevenueSubject subject;
    // Chooses the computation printPdf sets up: Period runs computePeriod, Year runs computeYear,
    // and Services sets up none, so printRevenuePdf gets an empty RevenueComputation.
    enum class Figures { Period, Year, Services } figures;
};
// jahresumsatzkunden and jahresumsatztechniker share the kind JahresUmsatz and differ only in
// their subject.
const RevenueName kRevenueNames[] = {
    {"umsatzkunden", reportkind::UmsatzKunden, RevenueSubject::Customers, RevenueName::Figures::Period},
    {"umsatztechniker", reportkind::UmsatzTechniker, RevenueSubject::Technicians, RevenueName::Figures::Period},
    {"jahresumsatzkunden", reportkind::JahresUmsatz, RevenueSubject::Customers, RevenueName::Figures::Year},
    {"jahresumsatztechniker", reportkind::JahresUmsatz, RevenueSubject::Technicians, RevenueName::Figures::Year},
    {"umsatzstatistik", reportkind::Umsatzstatistik, RevenueSubject::Customers, RevenueName::Figures::Services},
};

// Returns nullptr for any name not in the table, and printPdf then treats the name as an ordinary
// report or list.
const RevenueName *revenueNameOf(const QString &given)
{
    for (const RevenueName &named : kRevenueNames)
        if (given.trimmed().compare(QLatin1String(named.name), Qt::CaseInsensitive) == 0)
            return &named;
    return nullptr;
}

// A date of the command line: dd.MM.yyyy or yyyy-MM-dd.
QDate dateOf(const QString &text)
{
    // The dd.MM.yyyy form is tried first; text that fails it is read as ISO yyyy-MM-dd. The result
    // is an invalid QDate when neither fits, and callers check isValid.
    const QDate german = QDate::fromString(text.trimmed(), QStringLiteral("dd.MM.yyyy"));
    return german.isValid() ? german : QDate::fromString(text.trimmed(), Qt::ISODate);
}

// Splits at commas and skips empty parts, so "1,,2" gives [1, 2]. A part that is not a number
// still adds 0 and clears *ok, so "1,x" gives [1, 0] with ok false. Empty text gives an empty list
// with ok true.
QList<int> numbersOf(const QString &text, bool *ok)
{
    QList<int> numbers;
    *ok = true;
    for (const QString &part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool isNumber = false;
        numbers << part.trimmed().toInt(&isNumber);
        *ok = *ok && isNumber;
    }
    return numbers;
}

// A kind given by number or (reports only) by its name in the report form's tables; -1 when it is neither.
int kindOf(const QString &given, bool composite)
{
    bool isNumber = false;
    const int number = given.trimmed().toInt(&isNumber);
    if (isNumber)
        return number;
    return composite ? -1 : TfrmQReps::reportKindNamed(given);
}

// The invoice numbers of "--documents NR[,NR…]" (blanks removed) and the other arguments, in order.
QStringList documentNumbers(const QStringList &arguments, QStringList *others)
{
    // Repeated --documents options add up. A trailing --documents with no value is treated as an
    // ordinary argument and lands in others.
    QStringList numbers;
    for (int i = 0; i < arguments.size(); ++i) {
        if (arguments.at(i) == QLatin1String("--documents") && i + 1 < arguments.size())
            numbers += arguments.at(++i).split(QLatin1Char(','), Qt::SkipEmptyParts);
        else
            *others << arguments.at(i);
    }
    for (QString &number : numbers)
        number = number.trimmed();
    // Trimming comes first, so " 12, ,13" ends as ["12", "13"]: the blank entry becomes an empty
    // string and is removed here.
    numbers.removeAll(QString());
    return numbers;
}
// These are the only keys --write-dbconf accepts and copies into the file. Their order is the
// order of the "erlaubt" message and of the merge in writeDbConf.
const QStringList kKeys{QStringLiteral("dbserver"), QStringLiteral("dbport"), QStringLiteral("dbfilename"),
                        QStringLiteral("dbuser"), QStringLiteral("dbpassword")};

QString messageOf(const std::exception &e)
{
    // fb::Error carries its own message text; any other exception falls back to what(), decoded as
    // UTF-8.
    if (auto *fbError = dynamic_cast<const fb::Error *>(&e))
        return fbError->message();
    return QString::fromUtf8(e.what());
}

}

// Gives other parts of the program the same two date forms as the command-line parsing here.
QDate commandLineDate(const QString &text) { return dateOf(text); }

// out and err are stored as references, so both streams must outlive this object.
AdminCommands::AdminCommands(const AppPaths &paths, const QString &cipherKey, QTextStream &out, QTextStream &err)
    : m_paths(paths), m_cipherKey(cipherKey), m_out(out), m_err(err)
{
}

// The command-line modes. A new mode is one entry here and its handler.
struct AdminCommands::Command {
    // What a mode works with: the key file (enciphered settings), the database, an installation whose
    // settings are complete (a mode that makes them does not need them).
    struct Uses {
        // All three default to true, so a table entry written with Uses{}, or with no Uses at all,
        // needs the key file, the database and a complete installation.
        bool cipherKey = true;
        bool database = true;
        bool installation = true;
    };
    // Text never needs a graphical application. Pages always needs one. PagesWithPdfOption needs
    // one only when "--pdf" is among the arguments; see needsGraphics.
    enum class Output { Text, Pages, PagesWithPdfOption };
    QString name;
    QString usage; // its lines in the options list
    // Called on this object with the arguments that follow the mode name, i.e. arguments.mid(2).
    int (AdminCommands::*handler)(const QStringList &rest);
    Uses uses{};
    Output output = Output::Text;
};

// The table is built on the first call and kept in a function-local static. The Uses values below
// are copied into it only on that call. printOptions lists the modes in table order.
const std::vector<AdminCommands::Command> &AdminCommands::commands()
{
    using Uses = Command::Uses;
    using Output = Command::Output;
    // --write-dbconf creates the settings it would otherwise need, so it asks only for the key
    // file.
    const Uses settingsOnly{true, false, false};
    const Uses installedSettings{true, false, true};
    // --check-db may create a new database, so it needs a database but not a complete
    // installation.
    const Uses newOrInstalledDatabase{true, true, false};
    // --show-paths only prints folders and needs neither key nor database.
    const Uses nothing{false, false, false};
    static const std::vector<Command> table{
        {QStringLiteral("--write-dbconf"),
         QStringLiteral("--write-dbconf dbserver=... dbport=... dbfilename=... dbuser=... dbpassword=...\n"
                        "    schreibt \"dbconf.ini\" (verschlüsselt); dbpassword=- liest das Paßwort von der Standardeingabe"),
         &AdminCommands::writeDbConf, settingsOnly},
        {QStringLiteral("--show-dbconf"),
         QStringLiteral("--show-dbconf\n    zeigt die Verbindungsdaten (das Paßwort als ***)"), &AdminCommands::showDbConf,
         installedSettings},
        {QStringLiteral("--check-db"),
         QStringLiteral("--check-db\n    verbindet, ergänzt die Struktur der Datenbank und meldet \"OK <Datenbank>\""),
         &AdminCommands::checkDb, newOrInstalledDatabase},
        {QStringLiteral("--show-paths"),
         QStringLiteral("--show-paths\n    zeigt, wo Daten und Einstellungen liegen"), &AdminCommands::showPaths,
         nothing},
        {QStringLiteral("--print-pdf"),
         QStringLiteral("--print-pdf DATEI (--report ART | --composite ART) --documents NR[,NR...] [--user LOGIN]\n"
                        "--print-pdf DATEI --report LISTE [--from DATUM --to DATUM] [--price-list NR]\n"
                        "--print-pdf DATEI --report UMSATZ (--from DATUM --to DATUM | --year JAHR)\n"
                        "    schreibt einen Bericht als PDF-Datei"),
         &AdminCommands::printPdf, Uses{}, Output::Pages},
        {QStringLiteral("--send-xml"),
         QStringLiteral("--send-xml\n    versendet alle wartenden XML-Rechnungsdateien, eine Mail je Kunde"),
         &AdminCommands::sendXml},
        {QStringLiteral("--trace-batch"),
         QStringLiteral("--trace-batch CHARGE [--material NR] [--pdf DATEI]\n"
                        "    die Rückverfolgung einer Materialcharge: Belege, Patienten, Zahnärzte (CSV oder PDF)"),
         &AdminCommands::traceByBatch, Uses{}, Output::PagesWithPdfOption},
        {QStringLiteral("--trace-patient"),
         QStringLiteral("--trace-patient PATIENT [--pdf DATEI]\n    die Chargen der Arbeiten eines Patienten (CSV oder PDF)"),
         &AdminCommands::traceByPatient, Uses{}, Output::PagesWithPdfOption},
        {QStringLiteral("--import-statement"),
         QStringLiteral("--import-statement DATEI [--book-exact]\n"
                        "    liest einen Kontoauszug (camt.052/053/054 oder zip) und zeigt, was zu welcher Rechnung passt;\n"
                        "    mit --book-exact werden genau passende Zahlungen gebucht"),
         &AdminCommands::importStatement},
        {QStringLiteral("--open-items"),
         QStringLiteral("--open-items [--as-of DATUM] [--csv DATEI]\n    zeigt die offenen Posten je Kunde mit ihrem Alter"),
         &AdminCommands::openItems},
        {QStringLiteral("--dunning-run"),
         QStringLiteral("--dunning-run [--as-of DATUM] [--pdf ORDNER [--record]]\n"
                        "    zeigt die fälligen Mahnungen je Kunde; mit --pdf ein Mahnbrief je Kunde als PDF,\n"
                        "    mit --record werden die geschriebenen Mahnbriefe eingetragen"),
         &AdminCommands::dunningRun, Uses{}, Output::PagesWithPdfOption},
        {QStringLiteral("--backup"),
         QStringLiteral("--backup [DATEI]\n    sichert die Datenbank und gibt den Pfad der Sicherung aus"),
         &AdminCommands::backup},
        {QStringLiteral("--restore"),
         QStringLiteral("--restore DATEI\n    stellt eine Sicherung wieder her (abgelehnt, solange andere Arbeitsplätze arbeiten)"),
         &AdminCommands::restore},
        {QStringLiteral("--einvoice"),
         QStringLiteral("--einvoice DATEI --documents NR\n    schreibt die E-Rechnung (CII, EN 16931) einer Rechnung oder Gutschrift"),
         &AdminCommands::writeEInvoice},
        {QStringLiteral("--send-invoices"),
         QStringLiteral("--send-invoices --documents NR[,NR...]\n    versendet Rechnungen als PDF mit ihrer E-Rechnung, eine Mail je Kunde"),
         &AdminCommands::sendInvoices, Uses{}, Output::Pages},
        {QStringLiteral("--datev-export"),
         QStringLiteral("--datev-export DATEI --from DATUM --to DATUM [--customers DATEI] [--pdf ORDNER] [--again]\n"
                        "    übergibt die Buchungen des Zeitraums im DATEV-Format (Buchungsstapel, Windows-1252) an den\n"
                        "    Steuerberater; mit --customers die Debitoren, mit --pdf die Rechnungen als PDF-Dateien;\n"
                        "    ein schon exportierter Zeitraum nur mit --again"),
         &AdminCommands::datevExport, Uses{}, Output::PagesWithPdfOption},
    };
    // The table is static, so the pointers commandOf returns stay valid for the rest of the
    // program.
    return table;
}

// arguments[0] is the program name, and only the second argument is matched, exactly and
// case-sensitively. "velmodental x --check-db" is therefore no mode, and fewer than two arguments
// give nullptr.
const AdminCommands::Command *AdminCommands::commandOf(const QStringList &arguments)
{
    if (arguments.size() < 2)
        return nullptr;
    for (const Command &command : commands())
        if (command.name == arguments.at(1))
            return &command;
    return nullptr;
}

bool AdminCommands::isAdminCommand(const QStringList &arguments)
{
    return commandOf(arguments) != nullptr;
}

// An unknown mode needs no key.
bool AdminCommands::needsCipherKey(const QStringList &arguments)
{
    const Command *command = commandOf(arguments);
    return command && command->uses.cipherKey;
}

// "\r\n" is replaced before single "\r", so a Windows-style break becomes one "\n" instead of two.
void AdminCommands::printError(const QString &message)
{
    // Messages use "\r" for their line breaks.
    m_err << QString(message).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'))
          << Qt::endl;
}

// For example, "--trace-batch C" writes CSV and stays a console application, while "--trace-batch
// C --pdf out.pdf" needs a graphical one. An unknown mode needs none.
bool AdminCommands::needsGraphics(const QStringList &arguments)
{
    const Command *command = commandOf(arguments);
    if (command && command->output == Command::Output::PagesWithPdfOption)
        return arguments.contains(QStringLiteral("--pdf"));
    return command && command->output == Command::Output::Pages;
}

namespace {

// Qt's own options of a window program (given with one or two dashes).
const QStringList kQtOptions{QStringLiteral("platform"), QStringLiteral("platformpluginpath"),
                             QStringLiteral("platformtheme"), QStringLiteral("plugin"), QStringLiteral("display"),
                             QStringLiteral("geometry"), QStringLiteral("qwindowgeometry"),
                             QStringLiteral("qwindowicon"), QStringLiteral("qwindowtitle"), QStringLiteral("reverse"),
                             QStringLiteral("session"), QStringLiteral("style"), QStringLiteral("stylesheet"),
                             QStringLiteral("widgetcount"), QStringLiteral("nograb"), QStringLiteral("dograb"),
                             QStringLiteral("sync"), QStringLiteral("qmljsdebugger")};

// Both the long and the short form count, wherever they appear in the arguments.
bool isHelp(const QString &argument)
{
    return argument == QLatin1String("--help") || argument == QLatin1String("-h");
}

// The first option that is neither --help nor one of Qt's; empty when there is none.
QString firstUnknownOption(const QStringList &arguments)
{
    for (const QString &argument : arguments.mid(1)) {
        if (!argument.startsWith(QLatin1Char('-')) || isHelp(argument))
            continue;
        // One or two leading dashes are stripped, then everything from '=' on, so "--style=fusion"
        // and "-style" both check the name "style".
        QString name = argument.mid(argument.startsWith(QLatin1String("--")) ? 2 : 1);
        name = name.section(QLatin1Char('='), 0, 0);
        if (!kQtOptions.contains(name))
            return argument;
    }
    return {};
}

}

// True when help is asked for anywhere, or when any option is neither help nor one of Qt's.
bool AdminCommands::asksForOptions(const QStringList &arguments)
{
    return std::any_of(arguments.cbegin(), arguments.cend(), isHelp) || !firstUnknownOption(arguments).isEmpty();
}

// Help goes to out and exits 0. Otherwise the overview follows an "Unbekannte Option" line on err
// and the exit code is 2. run also lands here for an unknown mode such as "--foo".
int AdminCommands::printOptions(const QStringList &arguments, QTextStream &out, QTextStream &err)
{
    const bool help = std::any_of(arguments.cbegin(), arguments.cend(), isHelp);
    QTextStream &to = help ? out : err;
    if (!help)
        to << "Unbekannte Option: " << firstUnknownOption(arguments) << Qt::endl << Qt::endl;
    to << "Aufruf: velmodental [dbrestore]" << Qt::endl
       << "    startet das Programm (mit \"dbrestore\": zuerst die Wiederherstellung einer Sicherung)" << Qt::endl;
    // Continuation lines are indented from 4 to 8 spaces. Each further form of a mode, a line
    // beginning with "--", gets the program name in front, so all three --print-pdf forms read
    // "velmodental --print-pdf ...".
    for (const Command &command : commands())
        to << "velmodental " << QString(command.usage).replace(QLatin1String("\n    "), QLatin1String("\n        "))
                                      .replace(QLatin1String("\n--"), QLatin1String("\nvelmodental --"))
           << Qt::endl;
    to << "velmodental --help" << Qt::endl << "    zeigt diese Übersicht" << Qt::endl;
    return help ? 0 : 2;
}

bool AdminCommands::worksOnDatabase(const QStringList &arguments)
{
    const Command *command = commandOf(arguments);
    return command && command->uses.database;
}

bool AdminCommands::needsInstallation(const QStringList &arguments)
{
    const Command *command = commandOf(arguments);
    return command && command->uses.installation;
}

// Reports only the first problem found. A missing dbconf file gives missingDbConfText. A missing
// settings file gives the text of the exception that LocalSettings(...).cipherKey(false) throws.
// The result is empty when both files exist or that call throws nothing.
QString AdminCommands::missingInstallationFile(const AppPaths &paths)
{
    if (!QFile::exists(paths.dbConfFile()))
        return missingDbConfText(paths.dbConfFile());
    if (!QFile::exists(paths.settingsFile())) {
        try {
            LocalSettings(paths.settingsFile()).cipherKey(false);
        } catch (const std::exception &e) {
            return QString::fromUtf8(e.what());
        }
    }
    return QString();
}

// Turns a pending signal into WorkStopped. The handlers catch it and pass it to stopped, so work
// can end between steps instead of mid-write.
void AdminCommands::stopIfAsked() const
{
    if (stopSignal() != 0)
        throw WorkStopped();
}

// Prints the reason with the signal number and returns the shell convention 128 + signal, e.g. 143
// for signal 15.
int AdminCommands::stopped(const QString &what)
{
    const int signalNumber = stopSignal();
    m_err << what << " (Signal " << signalNumber << ")." << Qt::endl;
    return 128 + signalNumber;
}

namespace {

// The progress of a command: nothing shown, but a signal asks the work to stop.
class CommandProgress : public NoProgress
{
public:
    // With an empty function, stopRequested is always false.
    explicit CommandProgress(std::function<int()> stop) : m_stop(std::move(stop)) {}
    bool stopRequested() const override { return m_stop && m_stop() != 0; }

private:
    std::function<int()> m_stop;
};

}

// The arguments are decoded only to choose the application class; the application itself gets the
// original argc and argv.
std::unique_ptr<QCoreApplication> AdminCommands::createApplication(int &argc, char **argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    // Text modes get a QCoreApplication and never need a display.
    if (!needsGraphics(arguments))
        return std::make_unique<QCoreApplication>(argc, argv);
    // Without a display the pages are painted off screen; a platform the caller chose stays.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
        && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // QT_QPA_PLATFORM must be set before this constructor runs, because Qt chooses the platform
    // plugin while constructing the application.
    return std::make_unique<QGuiApplication>(argc, argv);
}

// Unknown modes print the options overview and return its exit code.
int AdminCommands::run(const QStringList &arguments)
{
    const Command *command = commandOf(arguments);
    if (!command)
        return printOptions(arguments, m_out, m_err);
    // Only the command's name: its arguments may hold a password.
    trace(QStringLiteral("Command: ") + command->name);
    // Flushed before the handler starts, so the mode name is in the trace whatever the handler
    // does next.
    traceFlush();
    return (this->*command->handler)(arguments.mid(2));
}

// False (told) when a mode that takes no further arguments got some.
bool AdminCommands::noFurtherArguments(const QString &command, const QStringList &rest)
{
    if (rest.isEmpty())
        return true;
    m_err << command << ": keine weiteren Angaben erwartet" << Qt::endl;
    return false;
}

// Each "key=value" is checked and collected in a NameValueList. Keys not given keep their old
// value from the existing file, and the merged result is written enciphered with m_cipherKey.
// Every early return wipes the collected values first, so a given password does not stay in
// memory.
int AdminCommands::writeDbConf(const QStringList &assignments)
{
    if (assignments.isEmpty()) {
        m_err << "Aufruf: velmodental --write-dbconf dbserver=... dbport=... dbfilename=... dbuser=... dbpassword=..."
              << Qt::endl
              << "        dbpassword=- liest das Paßwort von der Standardeingabe." << Qt::endl;
        return 2;
    }
    NameValueList given;
    for (const QString &assignment : assignments) {
        // Without '=', eq is -1 and left(-1) returns the whole argument. The eq < 0 test below
        // rejects it either way, and the message then shows the whole argument.
        const int eq = assignment.indexOf(QLatin1Char('='));
        // Keys are trimmed and lower-cased, so "DBPort=3050" is accepted as dbport. The value is
        // kept as typed, including surrounding blanks.
        const QString key = assignment.left(eq).trimmed().toLower();
        if (eq < 0 || !kKeys.contains(key)) {
            m_err << "Unbekannte Angabe: " << assignment.left(eq < 0 ? assignment.size() : eq)
                  << " (erlaubt: " << kKeys.join(", ") << ")" << Qt::endl;
            given.wipe();
            return 2;
        }
        QString value = assignment.mid(eq + 1);
        if (key == QLatin1String("dbpassword") && value == QLatin1String("-")) {
            // The password reader is optional. When it is unset or returns nothing, "dbpassword=-"
            // is a usage error with exit 2.
            const std::optional<QString> typed = m_readPassword ? m_readPassword() : std::nullopt;
            if (!typed) {
                m_err << "dbpassword=-: auf der Standardeingabe steht kein Paßwort." << Qt::endl;
                given.wipe();
                return 2;
            }
            value = *typed;
        }
        if (key == QLatin1String("dbport")) {
            bool ok = false;
            const int port = value.trimmed().toInt(&ok);
            // For example, "0", "70000" and "abc" are all rejected; the check only validates, and
            // the stored value is still the text as given.
            if (!ok || port < 1 || port > 65535) {
                m_err << "dbport muß eine Zahl von 1 bis 65535 sein, nicht \"" << value << "\"." << Qt::endl;
                given.wipe();
                return 2;
            }
        }
        given.setValue(key, value);
        // The value was copied into given, so this copy is overwritten at once.
        wipeString(value);
    }

    // Keys not given keep their value from the existing file. A file that cannot be deciphered (written
    // with another key) is replaced only when every value is given: guessing the rest would lose them.
    DbConf conf;
    if (QFile::exists(m_paths.dbConfFile())) {
        try {
            // A readable existing file supplies the values that were not given.
            conf = readDbConf(m_paths.dbConfFile(), m_cipherKey);
        } catch (const std::exception &e) {
            // A file that cannot be read is replaced only when all five keys were given. Otherwise
            // the handler exits 1 without touching the file.
            bool everything = true;
            for (const QString &key : kKeys)
                everything = everything && given.contains(key);
            if (!everything) {
                printError(messageOf(e));
                m_err << "Die vorhandene Datei wird nur ersetzt, wenn alle Werte angegeben sind ("
                      << kKeys.join(", ") << ")." << Qt::endl;
                given.wipe();
                return 1;
            }
            conf = DbConf();
        }
    }
    // Every text that held the password is overwritten before it is released.
    QString text = conf.toText();
    NameValueList lines(text);
    wipeString(text);
    for (const QString &key : kKeys)
        if (given.contains(key))
            lines.setValue(key, given.value(key));
    given.wipe();
    text = lines.text();
    lines.wipe();
    conf = DbConf::fromText(text);
    wipeString(text);
    try {
        // Qualified because the member function of the same name would otherwise hide the free
        // function.
        velmo::writeDbConf(m_paths.dbConfFile(), m_cipherKey, conf);
    } catch (const std::exception &e) {
        printError(messageOf(e));
        return 1;
    }
    m_out << "dbconf.ini geschrieben: " << m_paths.dbConfFile() << Qt::endl;
    return 0;
}

// The password is never printed; an unreadable file gives exit 1 with its error.
int AdminCommands::showDbConf(const QStringList &rest)
{
    if (!noFurtherArguments(QStringLiteral("--show-dbconf"), rest))
        return 2;
    try {
        DbConf conf = readDbConf(m_paths.dbConfFile(), m_cipherKey);
        m_out << "dbserver=" << conf.server << Qt::endl
              << "dbport=" << conf.port << Qt::endl
              << "dbfilename=" << conf.fileName << Qt::endl
              << "dbuser=" << conf.user << Qt::endl
              << "dbpassword=***" << Qt::endl;
        return 0;
    } catch (const std::exception &e) {
        printError(messageOf(e));
        return 1;
    }
}

// Order matters: the first-start flag is set before connect, ensureCompleteStructure then reports
// each item it added, and only after that does UpdateDBStructure run. Any exception gives exit 1
// without the "OK" line.
int AdminCommands::checkDb(const QStringList &rest)
{
    if (!noFurtherArguments(QStringLiteral("--check-db"), rest))
        return 2;
    try {
        TdmAllData data(m_paths, m_cipherKey);
        data.setFirstStart(m_firstStart);
        data.connect();
        if (data.createdNewDatabase())
            m_out << "Neue Datenbank angelegt: " << data.databasePath() << Qt::endl;
        for (const QString &made : data.ensureCompleteStructure())
            m_out << "Ergänzt: " << made << Qt::endl;
        data.UpdateDBStructure();
        m_out << "OK " << data.databasePath() << Qt::endl;
        return 0;
    } catch (const std::exception &e) {
        printError(messageOf(e));
    }
    return 1;
}

namespace {

// The line a customer with files gets.
QString outcomeLine(const XmlMailOutcome &outcome)
{
    switch (outcome.kind) {
    case XmlMailOutcome::Sent:
        return QStringLiteral("%1: %2 Dateien an %3 gesendet, %4 in [%5] archiviert")
            .arg(outcome.krz)
            .arg(outcome.files)
            .arg(outcome.email)
            .arg(outcome.archived)
            .arg(QDir::toNativeSeparators(outcome.archiveFolder));
    case XmlMailOutcome::Failed:
        return QStringLiteral("%1: Fehler beim Senden der Dateien an %2: %3").arg(outcome.krz, outcome.email, outcome.error);
    case XmlMailOutcome::NoAddress:
        return QStringLiteral("%1: Email-Adresse des Kunden fehlt").arg(outcome.krz);
    case XmlMailOutcome::NothingToSend:
        break;
    }
    return {};
}

}

// When no files are waiting, the run exits 0 before the mail settings are checked, so incomplete
// settings are an error only when there is something to send.
int AdminCommands::sendXml(const QStringList &rest)
{
    if (!noFurtherArguments(QStringLiteral("--send-xml"), rest))
        return 2;
    try {
        TdmAllData data(m_paths, m_cipherKey);
        data.connect();
        const NetworkSettings network = NetworkSettings::read(m_paths.settingsFile(), m_cipherKey);
        XmlMailing mailing(data, m_paths.xmlFolder, m_cipherKey, network.caFile);
        const QList<XmlMailCustomer> customers = mailing.customers();
        if (XmlMailing::fileCount(customers) == 0) {
            m_out << kXmlMailNoFiles << Qt::endl;
            return 0;
        }
        const XmlMailSettings settings = mailing.settings();
        if (!settings.complete()) {
            printError(kXmlMailSettingsIncomplete);
            return 1;
        }
        XmlMailRun run(settings, customers);
        // One line as soon as a customer is served: a nightly job's log shows how far it came.
        QObject::connect(&run, &XmlMailRun::customerDone, [this, &run](int done, int) {
            const QString line = outcomeLine(run.outcomes().value(done - 1));
            if (!line.isEmpty())
                m_out << QString(line).replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '))
                      << Qt::endl;
            // A signal ends the run after the customer whose mail went out (or not) as a whole.
            if (stopSignal() != 0)
                run.cancel();
        });
        run.execute();
        // A signal that arrived during the run takes precedence over the send result and gives 128
        // + signal.
        if (stopSignal() != 0)
            return stopped(QStringLiteral("Das Senden wurde abgebrochen"));
        return run.allSent() ? 0 : 1;
    } catch (const std::exception &e) {
        printError(messageOf(e));
    }
    return 1;
}

// The call must contain exactly one file and exactly one document number, so "--documents 1,2" is
// refused with exit 2.
int AdminCommands::writeEInvoice(const QStringList &arguments)
{
    QStringList others;
    const QStringList numbers = documentNumbers(arguments, &others);
    if (others.size() != 1 || others.first().startsWith(QLatin1String("--")) || numbers.size() != 1) {
        m_err << "Aufruf: velmodental --einvoice DATEI --documents NR" << Qt::endl;
        return 2;
    }
    const QString file = others.first();
    try {
        TdmAllData data(m_paths, m_cipherKey);
        data.connect();
        const QByteArray xml = ciiXml(EInvoiceReader(data).read(numbers.first()));
        QSaveFile out(file);
        // Write and flush both have to succeed before commit, and writeFailureText reports
        // whichever step failed.
        if (!out.open(QIODevice::WriteOnly) || out.write(xml) != xml.size() || !out.flush()) {
            printError(writeFailureText(out));
            return 1;
        }
        // A signal here ends the work before commit. The QSaveFile is then never committed, the
        // target file stays as it was, and the invoice is not marked.
        stopIfAsked();
        if (!out.commit()) {
            printError(writeFailureText(out));
            return 1;
        }
        // The invoice is issued now: it keeps its date, and a credit note of it gets a number of its own.
        DocumentOperations(data, 0, false).MarkMultipleBelegAsPrinted(TBelegType::btRechnung, numbers);
        m_out << "E-Rechnung geschrieben: " << file << Qt::endl;
        return 0;
    } catch (const WorkStopped &) {
        return stopped(QStringLiteral("Die E-Rechnung wurde nicht geschrieben: das Programm wird beendet"));
    } catch (const EInvoiceIncomplete &e) {
        printError(e.message());
    } catch (const std::exception &e) {
        printError(messageOf(e));
    }
    return 1;
}

// Only --documents is allowed. Every outcome line is printed, and the exit code is 1 if any mail
// was not sent.
int AdminCommands::sendInvoices(const QStringList &arguments)
{
    QStringList others;
    const QStringList numbers = documentNumbers(arguments, &others);
    if (!others.isEmpty() || numbers.isEmpty()) {
        m_err << "Aufruf: velmodental --send-invoices --documents NR[,NR...]" << Qt::endl;
        return 2;
    }
    try {
        TdmAllData data(m_paths, m_cipherKey);
        data.connect();
        const NetworkSettings network = NetworkSettings::read(m_paths.settingsFile(), m_cipherKey);
        TfrmQReps reports(data);
        reports.SetMarginsFromOptions();
        InvoiceMailing mailing(data, reports, m_cipherKey, network.caFile);
        const QList<InvoiceMailOutcome> outcomes = mailing.send(numbers);
        bool all = true;
        for (const InvoiceMailOutcome &outcome : outcomes) {
            m_out << outcome.line() << Qt::endl;
            all = all && outcome.sent;
        }
        return all ? 0 : 1;
    } catch (const std::exception &e) {
        printError(messageOf(e));
    }
    return 1;
}

int AdminCommands::showPaths(const QStringList &rest)
{
    if (!noFurtherArguments(QStringLiteral("--show-paths"), rest))
        return 2;
    m_out << "Daten: " << m_paths.dataRoot << Qt::endl << "Einstellungen: " << m_paths.configFolder << Qt::endl;
    return 0;
}

// An empty login keeps the default options. The login is matched case-insensitively. A NULL
// OPTIONEN leaves the options unchanged. An unknown login is reported, and the caller exits 1.
bool AdminCommands::takeUserOptions(TdmAllData &data, const QString &user)
{
    if (user.isEmpty())
        return true;
    const QList<fb::Row> rows =
        data.db().query(QStringLiteral("SELECT OPTIONEN FROM BENUTZER WHERE UPPER(KRZ) = UPPER(?)"), {user});
    if (rows.isEmpty()) {
        m_err << "Den Benutzer " << user << " gibt es nicht." << Qt::endl;
        return false;
    }
    if (!rows.first()[0].isNull())
        data.values().options.setText(rows.first()[0].toString());
    return true;
}

// Opens the database with the user's options, lets `write` make the PDF from the report form and says so.
int AdminCommands::writeReportPdf(const QString &file, const QString &user, const ReportPdfWork &write)
{
    try {
        TdmAllData data(m_paths, m_cipherKey);
        data.connect();
        if (!takeUserOptions(data, user))
            return 1;
        TfrmQReps reports(data);
        reports.SetMarginsFromOptions();
        write(data, reports);
        m_out << "PDF geschrieben: " << file << Qt::endl;
        return 0;
    } catch (const WorkStopped &) {
        return stopped(QStringLiteral("Die PDF-Datei wurde nicht geschrieben: das Programm wird beendet"));
    } catch (const ReportError &e) {
        printError(e.message());
    } catch (const std::exception &e) {
        printError(messageOf(e));
    }
    return 1;
}

// The lists and journals: the gold book gathers its rows first (and removes them afterwards).
int AdminCommands::printListPdf(const QString &file, int kind, const ListArguments &list, const QString &user)
{
    return writeReportPdf(file, user, [&](TdmAllData &data, TfrmQReps &reports) {
        const ReportArguments arguments = ReportArguments::forList(list);
        // Checked before the gold book gathers rows, so wrong arguments leave no rows behind.
        reports.checkArguments(false, kind, arguments);
        std::optional<GoldBook> goldBook;
        if (kind == listkind::Goldbuch) {
            // The gathered rows are tied to this session's GUID.
            goldBook.emplace(data, data.sessionGuid());
            goldBook->assemble(list.from, list.to);
        }
        // Any exception, WorkStopped included, clears the gathered rows and is rethrown to
        // writeReportPdf, which sets the exit code.
        try {
            stopIfAsked();
            // The callback lets a signal stop the writing between pages as well.
            reports.writePdf(false, kind, arguments, file, [this] { stopIfAsked(); });
        } catch (...) {
            if (goldBook)
                goldBook->clear();
            throw;
        }
        if (goldBook)
            goldBook->clear();
    });
}

// The revenue lists print the figures computed for this run, which are removed afterwards.
int AdminCommands::printRevenuePdf(const QString &file, int kind, const RevenueReportArguments &arguments,
                                   const RevenueComputation &compute, const QString &user)
{
    return writeReportPdf(file, user, [&](TdmAllData &data, TfrmQReps &reports) {
        RevenueFigures revenue(data);
        NoProgress progress;
        try {
            // Empty for umsatzstatistik (Figures::Services), which prints without computing first.
            if (compute)
                compute(revenue, progress);
            // The statistics print the figures just computed: no documents to check.
            writePdfFile(reports.makeReport(kind, ReportArguments::revenueReport(arguments)), file);
        } catch (...) {
            // The figures of this session are removed on failure as well as on success.
            revenue.clearSession();
            throw;
        }
        revenue.clearSession();
    });
}

// Has three forms: revenue reports (by name and period), lists (kind with optional filters) and
// document reports or composites (kind with document numbers). Any unrecognised argument, or an
// option that is last and has no value, ends in "Unbekannte Angabe" with exit 1.
int AdminCommands::printPdf(const QStringList &arguments)
{
    const QString usage = QStringLiteral(
        "Aufruf: velmodental --print-pdf DATEI (--report ART | --composite ART) --documents NR[,NR...] [--user LOGIN]\n"
        "        velmodental --print-pdf DATEI --report LISTE [--from DATUM --to DATUM] [--price-list NR] "
        "[--nr-from NR] [--nr-to NR] [--number NR] [--ids NR[,NR...]] [--page-break] [--user LOGIN]\n"
        "        velmodental --print-pdf DATEI --report UMSATZ (--from DATUM --to DATUM | --year JAHR) [--user LOGIN]\n"
        "        UMSATZ: umsatzkunden, umsatztechniker, jahresumsatzkunden, jahresumsatztechniker, umsatzstatistik");
    QString file, report, composite, user;
    QStringList numbers;
    ListArguments list;
    bool listValuesOk = true;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString argument = arguments.at(i);
        // An option without a following value skips its branch and falls through to the last ones,
        // where it is reported as unknown.
        const bool hasValue = i + 1 < arguments.size();
        if (argument == QLatin1String("--year") && hasValue) {
            bool ok = false;
            const int year = arguments.at(++i).trimmed().toInt(&ok);
            // Even an out-of-range year sets from and to; listValuesOk records the error for later
            // checks.
            listValuesOk = listValuesOk && ok && year >= 1900 && year <= 9999;
            list.from = QDate(year, 1, 1);
            list.to = QDate(year, 12, 31);
        } else if ((argument == QLatin1String("--from") || argument == QLatin1String("--to")) && hasValue) {
            const QDate date = dateOf(arguments.at(++i));
            listValuesOk = listValuesOk && date.isValid();
            (argument == QLatin1String("--from") ? list.from : list.to) = date;
        } else if ((argument == QLatin1String("--price-list") || argument == QLatin1String("--number")) && hasValue) {
            bool ok = false;
            list.number = arguments.at(++i).trimmed().toInt(&ok);
            listValuesOk = listValuesOk && ok;
        } else if (argument == QLatin1String("--nr-from") && hasValue)
            list.numberFrom = arguments.at(++i);
        else if (argument == QLatin1String("--nr-to") && hasValue)
            list.numberTo = arguments.at(++i);
        else if (argument == QLatin1String("--ids") && hasValue) {
            bool ok = false;
            // Repeated --ids options add up.
            list.ids += numbersOf(arguments.at(++i), &ok);
            listValuesOk = listValuesOk && ok;
        } else if (argument == QLatin1String("--page-break"))
            list.pageBreak = true;
        else if (argument == QLatin1String("--report") && hasValue)
            report = arguments.at(++i);
        else if (argument == QLatin1String("--composite") && hasValue)
            composite = arguments.at(++i);
        else if (argument == QLatin1String("--documents") && hasValue)
            numbers += arguments.at(++i).split(QLatin1Char(','), Qt::SkipEmptyParts);
        else if (argument == QLatin1String("--user") && hasValue)
            user = arguments.at(++i);
        else if (file.isEmpty() && !argument.startsWith(QLatin1String("--")))
            file = argument;
        else {
            m_err << "Unbekannte Angabe: " << argument << Qt::endl << usage << Qt::endl;
            return 1;
        }
    }
    // Trimmed, and blank entries removed, as in documentNumbers.
    for (QString &number : numbers)
        number = number.trimmed();
    numbers.removeAll(QString());
    const bool isComposite = !composite.isEmpty();
    // Revenue reports are recognised by name before kinds, and only with --report; any --documents
    // are ignored on this path.
    if (const RevenueName *revenue = isComposite ? nullptr : revenueNameOf(report)) {
        // Needs both dates, with to not before from, either from --from/--to or from --year.
        if (file.isEmpty() || !listValuesOk || !list.from.isValid() || !list.to.isValid() || list.to < list.from) {
            m_err << "Die Umsatzstatistik braucht einen Zeitraum: --from DATUM --to DATUM oder --year JAHR." << Qt::endl
                  << usage << Qt::endl;
            return 1;
        }
        RevenueReportArguments arguments;
        arguments.from = list.from;
        arguments.to = list.to;
        arguments.subject = revenue->subject;
        // The service range equals the report period.
        arguments.services.from = list.from;
        arguments.services.to = list.to;
        const RevenueRange range{QString(), QString(), list.from, list.to};
        RevenueComputation compute;
        if (revenue->figures == RevenueName::Figures::Period)
            compute = [range, revenue](RevenueFigures &figures, Progress &progress) {
                figures.computePeriod(revenue->subject, range, progress);
            };
        else if (revenue->figures == RevenueName::Figures::Year)
            compute = [range, revenue](RevenueFigures &figures, Progress &progress) {
                figures.computeYear(revenue->subject, range, progress);
            };
        return printRevenuePdf(file, revenue->kind, arguments, compute, user);
    }
    // kindOf returns -1 for a composite given by name, which isCompositeKind rejects below.
    const int kind = kindOf(isComposite ? composite : report, isComposite);
    // Lists need no document numbers; reports and composites do.
    const bool isList = !isComposite && TfrmQReps::isListKind(kind);
    // Exactly one of --report and --composite is required: both or neither make the two isEmpty()
    // values equal.
    if (file.isEmpty() || (numbers.isEmpty() && !isList) || report.isEmpty() == composite.isEmpty()) {
        m_err << usage << Qt::endl;
        return 1;
    }
    if (isComposite ? !TfrmQReps::isCompositeKind(kind) : !TfrmQReps::isReportKind(kind)) {
        m_err << (isComposite ? "Unbekannte Zusammenstellung: " : "Unbekannte Berichtsart: ")
              << (isComposite ? composite : report) << Qt::endl;
        return 1;
    }
    if (isList) {
        // Date and number errors are checked only for lists; on the document path those options
        // are parsed but not used.
        if (!listValuesOk) {
            m_err << "Ungültiges Datum oder ungültige Nummer." << Qt::endl << usage << Qt::endl;
            return 1;
        }
        return printListPdf(file, kind, list, user);
    }
    TBelegType type = TBelegType::btRechnung;
    // The document type comes from each number before the database is opened. The first number
    // sets the type and any later number of another type is refused, e.g. a credit-note number
    // after an invoice number.
    for (const QString &number : numbers) {
        TBelegType own;
        if (!belegTypeOfNumber(number, &own)) {
            m_err << "Den Beleg " << number << " gibt es nicht." << Qt::endl;
            return 1;
        }
        if (number != numbers.first() && own != type) {
            m_err << "Die Belege gehören nicht zu einer Art: " << numbers.join(QLatin1Char(',')) << Qt::endl;
            return 1;
        }
        type = own;
    }
    try {
        TdmAllData data(m_paths, m_cipherKey);
        data.connect();
        if (!takeUserOptions(data, user))
            return 1;
        TfrmQReps reports(data);
        reports.SetMarginsFromOptions();
        const ReportArguments documents = ReportArguments::documentList(type, numbers);
        // Checked before the document is made, so bad arguments surface as ReportError.
        reports.checkArguments(isComposite, kind, documents);
        const ReportDocument document = isComposite ? reports.makeComposite(kind, documents) : reports.makeReport(kind, documents);
        // A signal between making the pages and writing them ends the run before the file is
        // written.
        stopIfAsked();
        writePdfFile(document, file, [this] { stopIfAsked(); });
        m_out << "PDF geschrieben: " << file << Qt::endl;
        // A problem with the embedded e-invoice is only a hint on err: the PDF exists and the exit
        // code stays 0.
        if (!document.eInvoiceProblem.isEmpty())
            printError(QStringLiteral("Hinweis: ") + document.eInvoiceProblem);
        return 0;
    } catch (const WorkStopped &) {
        return stopped(QStringLiteral("Die PDF-Datei wurde nicht geschrieben: das Programm wird beendet"));
    } catch (const ReportError &e) {
        printError(e.message());
    } catch (const std::exception &e) {
        printError(messageOf(e));
    }
    return 1;
}

namespace {

// The payments of the command line: booked under the name of the system's user, with the write right (whoever
// runs the command may write the database anyway) and the default options' discount.
PaymentContext commandLinePayments(const RunValues &values)
{
    PaymentContext context;
    context.login = QStringLiteral("(%1)").arg(qEnvironmentVariable("USER", QStringLiteral("velmodental"))).left(30);
    context.rights = Rights::full();
    context.discountOnService = values.readSwitch(QStringLiteral("DiscountOnService"));
    context.discountOnMaterial = values.readSwitch(QStringLiteral("DiscountOnMaterial"));
    return context;
}

QString oneLine(QString text)
{
    // Line breaks become spaces and simplified() collapses runs of blanks, so each proposal prints
    // as one line.
    return text.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' ')).simplified();
}

}

int AdminCommands::importStatement(const QStringList &arguments)
{
    QStringList files;
    bool bookExact = false;
    // Every argument other than --book-exact counts as a file, and exactly one is allowed.
    for (const QString &argument : arguments) {
        if (argument == QLatin1String("--book-exact"))
            bookExact = true;
        else
            files << argument;
    }
    if (files.size() != 1 || files.first().startsWith(QLatin1String("--"))) {
        m_err << "Aufruf: velmodental --import-statement DATEI [--book-exact]" << Qt::endl;
        return 2;
    }
    // Read before the database is opened. Read errors are printed but do not stop the import as
    // long as at least one file was read.
    const StatementRead read = readStatementFile(files.first());
    for (const QString &error : read.errors)
        printError(error);
    if (read.files == 0)
        return 1;
    try {
        TdmAllData data(m_paths, m_cipherKey);
        data.connect();
        const PaymentContext context = commandLinePayments(data.values());
        PaymentBook book(data, context);
        StatementImport import = prepareStatementImport(book, read, context.discountOnService, context.discountOnMaterial);
        int booked = 0;
        int failed = 0;
        for (EntryProposal &p : import.proposals) {
            // Booking date, a leading "-" for debits, the amount and the kind of match; then the
            // allocations, or else payer and remittance text.
            QString line = QStringLiteral("%1  %2%3  %4: ")
                               .arg(p.entry.bookingDate.toString(QStringLiteral("dd.MM.yyyy")),
                                    p.entry.credit ? QString() : QStringLiteral("-"), centsText(p.entry.amountCents),
                                    matchKindText(p.kind));
            line += p.allocations.isEmpty() ? oneLine(p.entry.debtorName + QLatin1Char(' ') + p.entry.remittance)
                                            : p.allocationText();
            // Only exact proposals are booked, one at a time, so a failing booking is reported on
            // its line and the others still go ahead.
            if (bookExact && p.isExact()) {
                try {
                    p.book = true;
                    // A result other than 1 is reported as already booked.
                    if (bookImport(book, {p}) == 1) {
                        ++booked;
                        line += QStringLiteral(" – gebucht");
                    } else {
                        line += QStringLiteral(" – schon gebucht");
                    }
                } catch (const std::exception &e) {
                    ++failed;
                    line += QStringLiteral(" – nicht gebucht: ") + oneLine(messageOf(e));
                }
            }
            m_out << line << Qt::endl;
        }
        m_out << QStringLiteral("%1 Umsätze gelesen, %2 gebucht.").arg(import.proposals.size()).arg(booked) << Qt::endl;
        // Read errors or failed bookings give exit 1 even when other entries were booked.
        return read.errors.isEmpty() && failed == 0 ? 0 : 1;
    } catch (const std::exception &e) {
        printError(messageOf(e));
    }
    return 1;
}

int AdminCommands::openItems(const QStringList &arguments)
{
    // Defaults to today when --as-of is not given.
    QDate asOf = QDate::currentDate();
    QString csv;
    for (int i = 0; i < arguments.size(); ++i) {
        const bool hasValue = i + 1 < arguments.size();
        // --as-of with an unreadable date falls to the usage error instead of being ignored.
        if (arguments.at(i) == QLatin1String("--as-of") && hasValue && dateOf(arguments.at(i + 1)).isValid()) {
            asOf = dateOf(arguments.at(++i));
        } else if (arguments.at(i) == QLatin1String("--csv") && hasValue) {
            csv = arguments.at(++i);
        } else {
            m_err << "Aufruf: velmodental --open-items [--as-of DATUM] [--csv DATEI]" << Qt::endl;
            return 2;
        }
    }
    try {
        TdmAllData data(m_paths, m_cipherKey);
        data.connect();
        PaymentBook book(data, commandLinePayments(data.values()));
        const OpenItemsReport report = openItemsReport(book.openInvoices(asOf), asOf);
        // The lines are printed before the CSV is written, so they appear even when the file
        // cannot be written.
        for (const QString &line : openItemsLines(report))
            m_out << line << Qt::endl;
        if (!csv.isEmpty()) {
            QSaveFile file(csv);
            // QSaveFile replaces the target only on commit, so a failed write leaves an existing
            // CSV unchanged.
            if (!file.open(QIODevice::WriteOnly) || file.write(openItemsCsv(report)) < 0 || !file.commit()) {
                printError(QStringLiteral("Die Datei \"%1\" kann nicht geschrieben werden: %2").arg(csv, file.errorString()));
                return 1;
            }
        }
        return 0;
    } catch (const std::exception &e) {
        printError(messageOf(e));
    }
    return 1;
}


int AdminCommands::dunningRun(const QStringList &arguments)
{
    QDate asOf = QDate::currentDate();
    QString folder;
    bool record = false;
    bool wrongUse = false;
    // The loop stops at the first argument that does not fit.
    for (int i = 0; i < arguments.size() && !wrongUse; ++i) {
        const bool hasValue = i + 1 < arguments.size();
        if (arguments.at(i) == QLatin1String("--as-of") && hasValue && dateOf(arguments.at(i + 1)).isValid())
            asOf = dateOf(arguments.at(++i));
        else if (arguments.at(i) == QLatin1String("--pdf") && hasValue)
            folder = arguments.at(++i);
        else if (arguments.at(i) == QLatin1String("--record"))
            record = true;
        else
            wrongUse = true;
    }
    // A letter is recorded only once it was written: --record goes with --pdf.
    if (wrongUse || (record && folder.isEmpty())) {
        m_err << "Aufruf: velmodental --dunning-run [--as-of DATUM] [--pdf ORDNER [--record]]" << Qt::endl;
        return 2;
    }
    try {
        TdmAllData data(m_paths, m_cipherKey);
        data.connect();
        DunningContext context;
        // Same login as for payments, with full rights.
        context.login = commandLinePayments(data.values()).login;
        context.rights = Rights::full();
        DunningRun run(data, context);
        const QList<DunningLetter> letters = run.proposals(asOf);
        for (const QString &line : dunningLines(letters))
            m_out << line << Qt::endl;
        // Without --pdf only the proposals are listed.
        if (folder.isEmpty())
            return 0;
        // mkpath also creates missing parent folders and succeeds when the folder already exists.
        if (!QDir().mkpath(folder)) {
            printError(QStringLiteral("Der Ordner \"%1\" kann nicht angelegt werden.").arg(folder));
            return 1;
        }
        TfrmQReps reports(data);
        reports.SetMarginsFromOptions();
        int failed = 0;
        // With --record each letter is recorded before its finished file takes its name: no file without its
        // record.
        for (const DunningOutcome &outcome : DunningOutput(data, reports, run).writePdfs(letters, folder, record)) {
            if (outcome.done) {
                m_out << "PDF geschrieben: " << outcome.file << (record ? " – eingetragen" : "") << Qt::endl;
            } else {
                ++failed;
                printError(QStringLiteral("%1: %2").arg(outcome.letter.name, outcome.error));
            }
        }
        return failed == 0 ? 0 : 1;
    } catch (const WorkStopped &) {
        return stopped(QStringLiteral("Der Mahnlauf wurde abgebrochen"));
    } catch (const std::exception &e) {
        printError(messageOf(e));
    }
    return 1;
}


// At most one argument, the target file, made absolute. An empty target is passed on when none is
// given, and the path actually written is printed with native separators.
int AdminCommands::backup(const QStringList &rest)
{
    if (rest.size() > 1) {
        m_err << "Aufruf: velmodental --backup [DATEI]" << Qt::endl;
        return 2;
    }
    const QString file = rest.value(0);
    try {
        CommandProgress progress(m_stop);
        const QString target = file.isEmpty() ? QString() : QFileInfo(file).absoluteFilePath();
        const QString written = DatabaseBackup(DatabaseLocation::configured(m_paths, m_cipherKey)).run(progress, target);
        m_out << QDir::toNativeSeparators(written) << Qt::endl;
        return 0;
    } catch (const WorkStopped &) {
        return stopped(QStringLiteral("Die Sicherung wurde abgebrochen, es wurde keine Datei angelegt"));
    } catch (const std::exception &e) {
        printError(messageOf(e));
        return 1;
    }
}

// Exactly one backup file, made absolute before the restore runs.
int AdminCommands::restore(const QStringList &rest)
{
    if (rest.size() != 1) {
        m_err << "Aufruf: velmodental --restore DATEI" << Qt::endl;
        return 2;
    }
    const QString &file = rest.at(0);
    try {
        CommandProgress progress(m_stop);
        // Asks nothing: other workstations on the database refuse the restore.
        DatabaseRestore restore(DatabaseLocation::configured(m_paths, m_cipherKey));
        // previousDatabase and safetyBackup are printed only when non-empty.
        const DatabaseRestore::Result result = restore.run(QFileInfo(file).absoluteFilePath(), progress);
        m_out << "Die Datenbank wurde aus \"" << QDir::toNativeSeparators(file) << "\" wiederhergestellt." << Qt::endl;
        if (!result.previousDatabase.isEmpty())
            m_out << "Die bisherige Datenbank liegt in \"" << QDir::toNativeSeparators(result.previousDatabase) << "\"." << Qt::endl;
        if (!result.safetyBackup.isEmpty())
            m_out << "Die bisherige Datenbank ist in \"" << QDir::toNativeSeparators(result.safetyBackup) << "\" gesichert." << Qt::endl;
        return 0;
    } catch (const WorkStopped &) {
        return stopped(QStringLiteral("Die Wiederherstellung wurde abgebrochen, die Datenbank wurde nicht verändert"));
    } catch (const std::exception &e) {
        printError(messageOf(e));
        return 1;
    }
}

}
