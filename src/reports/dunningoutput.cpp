/*
 * Turns each dunning letter of a run into a one-letter report and sends it out as a PDF file, a
 * print job or a mail. It records the letter in the run only after that way succeeded. Every
 * letter yields one DunningOutcome; a failure of one letter is caught and stored as its error so
 * the rest still go out. Only mail refuses to start at all, when the mail settings are incomplete.
 */
#include "reports/dunningoutput.h"
#include "common/mailsender.h"
#include "data/datamodule.h"
#include "exchange/xmlmailing.h"
#include "reports/printing.h"
#include "reports/tfrmqreps.h"

#include <QDir>
#include <QTemporaryDir>

namespace velmo {

namespace {

// Prefers the message of a ReportError or fb::Error, which carry their own text; any other
// exception falls back to what() read as UTF-8.
QString errorText(const std::exception &e)
{
    if (const auto *report = dynamic_cast<const ReportError *>(&e))
        return report->message();
    if (const auto *database = dynamic_cast<const fb::Error *>(&e))
        return database->message();
    return QString::fromUtf8(e.what());
}

}

QString DunningOutcome::line() const
{
    // A blank or all-space short name falls back to the customer's name.
    const QString who = letter.krz.trimmed().isEmpty() ? letter.name : letter.krz.trimmed();
    if (done)
        return QStringLiteral("%1: %2 erstellt und eingetragen").arg(who, letter.title);
    return QStringLiteral("%1: %2 nicht erstellt: %3").arg(who, letter.title, error);
}

DunningOutput::DunningOutput(TdmAllData &data, TfrmQReps &reports, DunningRun &run)
    : m_data(data), m_reports(reports), m_run(run)
{
}

QList<DunningOutcome> DunningOutput::writePdfs(const QList<DunningLetter> &letters, const QString &folder, bool record)
{
    QList<DunningOutcome> outcomes;
    for (const DunningLetter &letter : letters) {
        DunningOutcome outcome;
        outcome.letter = letter;
        outcome.file = QDir(folder).filePath(dunningFileName(letter));
        try {
            // Left empty when record is false; otherwise it is handed to writePdfFile to call
            // m_run.record. Any exception out of writePdfFile lands in the catch below like a
            // write failure.
            std::function<void()> recordIt;
            if (record)
                recordIt = [&] { m_run.record(letter); };
            writePdfFile(m_reports.dunningLettersReport({letter}), outcome.file, recordIt);
            outcome.done = true;
        } catch (const std::exception &e) {
            outcome.error = errorText(e);
        }
        outcomes << outcome;
    }
    return outcomes;
}

QList<DunningOutcome> DunningOutput::print(const QList<DunningLetter> &letters, PrintTargets &targets)
{
    QList<DunningOutcome> outcomes;
    for (const DunningLetter &letter : letters) {
        DunningOutcome outcome;
        outcome.letter = letter;
        try {
            // The document must stay alive until targets.print returns, since the job holds only
            // its address.
            const ReportDocument document = m_reports.dunningLettersReport({letter});
            PrintJob job;
            job.title = letter.title;
            job.document = &document;
            // A false result is a refusal, not an exception, so it gets its own error text and the
            // letter stays unrecorded.
            if (targets.print(job)) {
                m_run.record(letter);
                outcome.done = true;
            } else {
                outcome.error = QStringLiteral("nicht gedruckt");
            }
        } catch (const std::exception &e) {
            outcome.error = errorText(e);
        }
        outcomes << outcome;
    }
    return outcomes;
}

QList<DunningOutcome> DunningOutput::mail(const QList<DunningLetter> &letters, const QString &cipherKey, const QString &caFile)
{
    const XmlMailSettings settings = XmlMailing(m_data, QString(), cipherKey, caFile).settings();
    // Checked before the loop, so incomplete settings abort the whole call with nothing sent or
    // recorded.
    if (!settings.complete())
        throw std::runtime_error(kXmlMailSettingsIncomplete.toStdString());
    // Read once for all letters; it appears in the subject and signs the body.
    const QString laboratory = m_data.db().scalar(QStringLiteral("SELECT FIRST 1 NAME FROM LABORDATEN")).toString().trimmed();
    QList<DunningOutcome> outcomes;
    for (const DunningLetter &letter : letters) {
        DunningOutcome outcome;
        outcome.letter = letter;
        const QStringList addresses = mailAddressList(
            m_data.db().scalar(QStringLiteral("SELECT EMAIL FROM KUNDEN WHERE NR = ?"), {letter.kundenNr}).toString());
        // A customer without a usable address gets an error outcome without a file, and the loop
        // goes on with the next letter.
        if (addresses.isEmpty()) {
            outcome.error = QStringLiteral("Email-Adresse des Kunden fehlt");
            outcomes << outcome;
            continue;
        }
        // A fresh temporary folder per letter holds the PDF for attaching.
        QTemporaryDir folder;
        outcome.file = QDir(folder.path()).filePath(dunningFileName(letter));
        try {
            writePdfFile(m_reports.dunningLettersReport({letter}), outcome.file);
            MailMessage message;
            message.from = settings.sender;
            message.to = addresses;
            message.subject = QStringLiteral("%1 – %2").arg(letter.title, laboratory);
            message.body = QStringLiteral("Sehr geehrte Damen und Herren,\n\nanbei erhalten Sie unser Schreiben \"%1\" "
                                          "über %2.\n\nMit freundlichen Grüßen\n%3\n")
                               .arg(letter.title, centsText(letter.total()), laboratory);
            message.attachments = {outcome.file};
            const MailResult result = sendMail(settings.smtp, message);
            if (result.sent()) {
                m_run.record(letter);
                outcome.done = true;
            } else {
                outcome.error = result.error;
            }
        } catch (const std::exception &e) {
            outcome.error = errorText(e);
        }
        outcomes << outcome;
    }
    return outcomes;
}

}
