#include "shell/admincommands.h"
#include "common/namevaluelist.h"
#include "common/networksettings.h"
#include "common/runvalues.h"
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
#include "reports/tfrmqreps.h"
#include "books/goldbook.h"
#include "books/openitems.h"
#include "books/statementmatching.h"
#include "data/listreports.h"

#include <optional>

#include <QDir>

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QGuiApplication>

namespace velmo {

namespace {

const QString kWrite = QStringLiteral("--write-dbconf");
const QString kShow = QStringLiteral("--show-dbconf");
const QString kCheck = QStringLiteral("--check-db");
const QString kPaths = QStringLiteral("--show-paths");
const QString kPrintPdf = QStringLiteral("--print-pdf");

// Report kinds by name for --report (the numbers work as well).
struct NamedKind {
    const char *name;
    int kind;
};
const NamedKind kReportNames[] = {
    {"angebot", 3}, {"rechnung", 4}, {"konformitaet", 5}, {"kulanz", 14}, {"materialnachweis", 17},
    {"auftrag", 20}, {"garantie", 21}, {"laufzettel", 27}, {"kostennachweis", 33}, {"differenzblatt", 34},
    {"patientenanteil", 35}, {"kurzrechnung", 40}, {"kurzangebot", 41}, {"kurzauftrag", 42}, {"kurzkulanz", 43},
    {"sammelaufstellung", 6}, {"kundenliste", 7}, {"technikerliste", 8}, {"bestandsliste", 11}, {"jumbos", 12},
    {"jumbolaufzettel", 13}, {"bebliste", 15}, {"provision", 16}, {"brief", 18}, {"materialliste", 25},
    {"preisliste", 28}, {"kassenbuch", 29}, {"bestellliste", 30}, {"journal", 31}, {"goldbuch", 39},
};

// A date of the command line: dd.MM.yyyy or yyyy-MM-dd.
QDate dateOf(const QString &text)
{
    const QDate german = QDate::fromString(text.trimmed(), QStringLiteral("dd.MM.yyyy"));
    return german.isValid() ? german : QDate::fromString(text.trimmed(), Qt::ISODate);
}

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

// A kind given by number or (reports only) by name; -1 when it is neither.
int kindOf(const QString &given, bool composite)
{
    bool isNumber = false;
    const int number = given.trimmed().toInt(&isNumber);
    if (isNumber)
        return number;
    if (!composite)
        for (const NamedKind &named : kReportNames)
            if (given.trimmed().compare(QLatin1String(named.name), Qt::CaseInsensitive) == 0)
                return named.kind;
    return -1;
}
const QString kSendXml = QStringLiteral("--send-xml");
const QString kBackup = QStringLiteral("--backup");
const QString kRestore = QStringLiteral("--restore");
const QString kEInvoice = QStringLiteral("--einvoice");
const QString kSendInvoices = QStringLiteral("--send-invoices");
const QString kImportStatement = QStringLiteral("--import-statement");
const QString kOpenItems = QStringLiteral("--open-items");
const QStringList kCommands{kWrite,   kShow,    kCheck,    kPaths,        kPrintPdf,        kSendXml,
                            kBackup,  kRestore, kEInvoice, kSendInvoices, kImportStatement, kOpenItems};

// The invoice numbers of "--documents NR[,NR…]" (blanks removed) and the other arguments, in order.
QStringList documentNumbers(const QStringList &arguments, QStringList *others)
{
    QStringList numbers;
    for (int i = 0; i < arguments.size(); ++i) {
        if (arguments.at(i) == QLatin1String("--documents") && i + 1 < arguments.size())
            numbers += arguments.at(++i).split(QLatin1Char(','), Qt::SkipEmptyParts);
        else
            *others << arguments.at(i);
    }
    for (QString &number : numbers)
        number = number.trimmed();
    numbers.removeAll(QString());
    return numbers;
}
const QStringList kKeys{QStringLiteral("dbserver"), QStringLiteral("dbport"), QStringLiteral("dbfilename"),
                        QStringLiteral("dbuser"), QStringLiteral("dbpassword")};

QString messageOf(const std::exception &e)
{
    if (auto *fbError = dynamic_cast<const fb::Error *>(&e))
        return fbError->message();
    return QString::fromUtf8(e.what());
}

}

AdminCommands::AdminCommands(const AppPaths &paths, const QString &cipherKey, QTextStream &out, QTextStream &err)
    : m_paths(paths), m_cipherKey(cipherKey), m_out(out), m_err(err)
{
}

bool AdminCommands::isAdminCommand(const QStringList &arguments)
{
    return arguments.size() >= 2 && kCommands.contains(arguments.at(1));
}

bool AdminCommands::needsCipherKey(const QStringList &arguments)
{
    return isAdminCommand(arguments) && arguments.at(1) != kPaths;
}

void AdminCommands::printError(const QString &message)
{
    // Messages use "\r" for their line breaks.
    m_err << QString(message).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'))
          << Qt::endl;
}

bool AdminCommands::needsGraphics(const QStringList &arguments)
{
    return arguments.size() >= 2 && (arguments.at(1) == kPrintPdf || arguments.at(1) == kSendInvoices);
}

std::unique_ptr<QCoreApplication> AdminCommands::createApplication(int &argc, char **argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    if (!needsGraphics(arguments))
        return std::make_unique<QCoreApplication>(argc, argv);
    // Without a display the pages are painted off screen; a platform the caller chose stays.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
        && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return std::make_unique<QGuiApplication>(argc, argv);
}

int AdminCommands::run(const QStringList &arguments)
{
    const QString command = arguments.value(1);
    if (command == kPrintPdf)
        return printPdf(arguments.mid(2));
    if (command == kWrite)
        return writeDbConf(arguments.mid(2));
    if (command == kEInvoice)
        return writeEInvoice(arguments.mid(2));
    if (command == kSendInvoices)
        return sendInvoices(arguments.mid(2));
    if (command == kImportStatement)
        return importStatement(arguments.mid(2));
    if (command == kOpenItems)
        return openItems(arguments.mid(2));
    if (command == kBackup && arguments.size() <= 3)
        return backup(arguments.value(2));
    if (command == kRestore) {
        if (arguments.size() != 3) {
            m_err << "Aufruf: velmodental --restore DATEI" << Qt::endl;
            return 2;
        }
        return restore(arguments.at(2));
    }
    if (arguments.size() != 2) {
        m_err << command << ": keine weiteren Angaben erwartet" << Qt::endl;
        return 2;
    }
    if (command == kShow)
        return showDbConf();
    if (command == kPaths)
        return showPaths();
    if (command == kSendXml)
        return sendXml();
    return checkDb();
}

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
        const int eq = assignment.indexOf(QLatin1Char('='));
        const QString key = assignment.left(eq).trimmed().toLower();
        if (eq < 0 || !kKeys.contains(key)) {
            m_err << "Unbekannte Angabe: " << assignment.left(eq < 0 ? assignment.size() : eq)
                  << " (erlaubt: " << kKeys.join(", ") << ")" << Qt::endl;
            given.wipe();
            return 2;
        }
        QString value = assignment.mid(eq + 1);
        if (key == QLatin1String("dbpassword") && value == QLatin1String("-")) {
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
            if (!ok || port < 1 || port > 65535) {
                m_err << "dbport muß eine Zahl von 1 bis 65535 sein, nicht \"" << value << "\"." << Qt::endl;
                given.wipe();
                return 2;
            }
        }
        given.setValue(key, value);
        wipeString(value);
    }

    // Keys not given keep their value from the existing file. A file that cannot be deciphered (written
    // with another key) is replaced only when every value is given: guessing the rest would lose them.
    DbConf conf;
    if (QFile::exists(m_paths.dbConfFile())) {
        try {
            conf = readDbConf(m_paths.dbConfFile(), m_cipherKey);
        } catch (const std::exception &e) {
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
        velmo::writeDbConf(m_paths.dbConfFile(), m_cipherKey, conf);
    } catch (const std::exception &e) {
        printError(messageOf(e));
        return 1;
    }
    m_out << "dbconf.ini geschrieben: " << m_paths.dbConfFile() << Qt::endl;
    return 0;
}

int AdminCommands::showDbConf()
{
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

int AdminCommands::checkDb()
{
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

int AdminCommands::sendXml()
{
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
        });
        run.execute();
        return run.allSent() ? 0 : 1;
    } catch (const std::exception &e) {
        printError(messageOf(e));
    }
    return 1;
}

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
        if (!out.open(QIODevice::WriteOnly) || out.write(xml) != xml.size() || !out.commit()) {
            printError(QStringLiteral("Die Datei \"%1\" kann nicht geschrieben werden: %2").arg(file, out.errorString()));
            return 1;
        }
        // The invoice is issued now: it keeps its date, and a credit note of it gets a number of its own.
        DocumentOperations(data, 0, false).MarkMultipleBelegAsPrinted(TBelegType::btRechnung, numbers);
        m_out << "E-Rechnung geschrieben: " << file << Qt::endl;
        return 0;
    } catch (const EInvoiceIncomplete &e) {
        printError(e.message());
    } catch (const std::exception &e) {
        printError(messageOf(e));
    }
    return 1;
}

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
        if (velmo::run().today.isNull())
            velmo::run().today = QDate::currentDate();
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

int AdminCommands::showPaths()
{
    m_out << "Daten: " << m_paths.dataRoot << Qt::endl << "Einstellungen: " << m_paths.configFolder << Qt::endl;
    return 0;
}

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
        velmo::run().options.setText(rows.first()[0].toString());
    return true;
}

// The lists and journals: the gold book gathers its rows first (and removes them afterwards).
int AdminCommands::printListPdf(const QString &file, int kind, const ListArguments &list, const QString &user)
{
    try {
        TdmAllData data(m_paths, m_cipherKey);
        data.connect();
        if (!takeUserOptions(data, user))
            return 1;
        if (velmo::run().today.isNull())
            velmo::run().today = QDate::currentDate();
        TfrmQReps reports(data);
        reports.SetMarginsFromOptions();
        const ReportArguments arguments = ReportArguments::forList(list);
        reports.checkArguments(false, kind, arguments);
        std::optional<GoldBook> goldBook;
        if (kind == listkind::Goldbuch) {
            goldBook.emplace(data, data.sessionGuid());
            goldBook->assemble(list.from, list.to);
        }
        try {
            reports.writePdf(false, kind, arguments, file);
        } catch (...) {
            if (goldBook)
                goldBook->clear();
            throw;
        }
        if (goldBook)
            goldBook->clear();
        m_out << "PDF geschrieben: " << file << Qt::endl;
        return 0;
    } catch (const ReportError &e) {
        printError(e.message());
    } catch (const std::exception &e) {
        printError(messageOf(e));
    }
    return 1;
}

int AdminCommands::printPdf(const QStringList &arguments)
{
    const QString usage = QStringLiteral(
        "Aufruf: velmodental --print-pdf DATEI (--report ART | --composite ART) --documents NR[,NR...] [--user LOGIN]\n"
        "        velmodental --print-pdf DATEI --report LISTE [--from DATUM --to DATUM] [--price-list NR] "
        "[--nr-from NR] [--nr-to NR] [--number NR] [--ids NR[,NR...]] [--page-break] [--user LOGIN]");
    QString file, report, composite, user;
    QStringList numbers;
    ListArguments list;
    bool listValuesOk = true;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString argument = arguments.at(i);
        const bool hasValue = i + 1 < arguments.size();
        if ((argument == QLatin1String("--from") || argument == QLatin1String("--to")) && hasValue) {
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
    for (QString &number : numbers)
        number = number.trimmed();
    numbers.removeAll(QString());
    const bool isComposite = !composite.isEmpty();
    const int kind = kindOf(isComposite ? composite : report, isComposite);
    const bool isList = !isComposite && TfrmQReps::isListKind(kind);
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
        if (!listValuesOk) {
            m_err << "Ungültiges Datum oder ungültige Nummer." << Qt::endl << usage << Qt::endl;
            return 1;
        }
        return printListPdf(file, kind, list, user);
    }
    TBelegType type = TBelegType::btRechnung;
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
        reports.checkArguments(isComposite, kind, documents);
        const ReportDocument document = isComposite ? reports.makeComposite(kind, documents) : reports.makeReport(kind, documents);
        writePdfFile(document, file);
        m_out << "PDF geschrieben: " << file << Qt::endl;
        if (!document.eInvoiceProblem.isEmpty())
            printError(QStringLiteral("Hinweis: ") + document.eInvoiceProblem);
        return 0;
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
PaymentContext commandLinePayments()
{
    PaymentContext context;
    context.login = QStringLiteral("(%1)").arg(qEnvironmentVariable("USER", QStringLiteral("velmodental"))).left(30);
    context.rights = Rights::full();
    context.discountOnService = run().readSwitch(QStringLiteral("DiscountOnService"));
    context.discountOnMaterial = run().readSwitch(QStringLiteral("DiscountOnMaterial"));
    return context;
}

QString oneLine(QString text)
{
    return text.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' ')).simplified();
}

}

int AdminCommands::importStatement(const QStringList &arguments)
{
    QStringList files;
    bool bookExact = false;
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
    const StatementRead read = readStatementFile(files.first());
    for (const QString &error : read.errors)
        printError(error);
    if (read.files == 0)
        return 1;
    try {
        TdmAllData data(m_paths, m_cipherKey);
        data.connect();
        const PaymentContext context = commandLinePayments();
        PaymentBook book(data, context);
        StatementImport import = prepareStatementImport(book, read, context.discountOnService, context.discountOnMaterial);
        int booked = 0;
        int failed = 0;
        for (EntryProposal &p : import.proposals) {
            QString line = QStringLiteral("%1  %2%3  %4: ")
                               .arg(p.entry.bookingDate.toString(QStringLiteral("dd.MM.yyyy")),
                                    p.entry.credit ? QString() : QStringLiteral("-"), centsText(p.entry.amountCents),
                                    matchKindText(p.kind));
            line += p.allocations.isEmpty() ? oneLine(p.entry.debtorName + QLatin1Char(' ') + p.entry.remittance)
                                            : p.allocationText();
            if (bookExact && p.isExact()) {
                try {
                    p.book = true;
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
        return read.errors.isEmpty() && failed == 0 ? 0 : 1;
    } catch (const std::exception &e) {
        printError(messageOf(e));
    }
    return 1;
}

int AdminCommands::openItems(const QStringList &arguments)
{
    QDate asOf = QDate::currentDate();
    QString csv;
    for (int i = 0; i < arguments.size(); ++i) {
        const bool hasValue = i + 1 < arguments.size();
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
        PaymentBook book(data, commandLinePayments());
        const OpenItemsReport report = openItemsReport(book.openInvoices(asOf), asOf);
        for (const QString &line : openItemsLines(report))
            m_out << line << Qt::endl;
        if (!csv.isEmpty()) {
            QSaveFile file(csv);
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

int AdminCommands::backup(const QString &file)
{
    try {
        NoProgress progress;
        const QString target = file.isEmpty() ? QString() : QFileInfo(file).absoluteFilePath();
        const QString written = DatabaseBackup(DatabaseLocation::configured(m_paths, m_cipherKey)).run(progress, target);
        m_out << QDir::toNativeSeparators(written) << Qt::endl;
        return 0;
    } catch (const std::exception &e) {
        printError(messageOf(e));
        return 1;
    }
}

int AdminCommands::restore(const QString &file)
{
    try {
        NoProgress progress;
        // Asks nothing: other workstations on the database refuse the restore.
        DatabaseRestore restore(DatabaseLocation::configured(m_paths, m_cipherKey));
        const DatabaseRestore::Result result = restore.run(QFileInfo(file).absoluteFilePath(), progress);
        m_out << "Die Datenbank wurde aus \"" << QDir::toNativeSeparators(file) << "\" wiederhergestellt." << Qt::endl;
        if (!result.previousDatabase.isEmpty())
            m_out << "Die bisherige Datenbank liegt in \"" << QDir::toNativeSeparators(result.previousDatabase) << "\"." << Qt::endl;
        if (!result.safetyBackup.isEmpty())
            m_out << "Die bisherige Datenbank ist in \"" << QDir::toNativeSeparators(result.safetyBackup) << "\" gesichert." << Qt::endl;
        return 0;
    } catch (const std::exception &e) {
        printError(messageOf(e));
        return 1;
    }
}

}
