/*
 * Builds the DATEV export dialog: the period, what to export, and the batch file. request turns
 * the controls into a DatevExportRequest, placing the debtor file and the PDF folder beside the
 * batch file. exportNow runs DatevExport with freshly loaded settings and reports the counts. The
 * dialog closes only when exportNow returns true, so a cancelled or failed export leaves it open
 * for another try.
 */
#include "books/ui/datevexportwindow.h"
#include "books/datevsettings.h"
#include "common/messages.h"
#include "common/runvalues.h"
#include "common/storerefusal.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmo {

namespace {

QCheckBox *checkBox(QWidget *parent, const char *name, const QString &text)
{
    auto *box = new QCheckBox(text, parent);
    box->setObjectName(QLatin1String(name));
    // Every box starts checked; the constructor unchecks the PDF box afterwards.
    box->setChecked(true);
    return box;
}

QDateEdit *dateEdit(QWidget *parent, const char *name, const QDate &date)
{
    auto *edit = new QDateEdit(date, parent);
    edit->setObjectName(QLatin1String(name));
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    return edit;
}

}

DatevExportWindow::DatevExportWindow(TdmAllData &data, DatevDocumentPdf pdf, QWidget *parent)
    : QDialog(parent), m_data(data), m_pdf(std::move(pdf))
{
    setWindowTitle(QStringLiteral("DATEV-Export"));
    const QDate today = run().currentDay();
    // The first day of the current month, moved back one month. In January this gives December of
    // the previous year.
    const QDate lastMonth = QDate(today.year(), today.month(), 1).addMonths(-1);
    m_from = dateEdit(this, "dtVon", lastMonth);
    // One month after the start, minus one day, is the last day of the previous month, whatever
    // its length.
    m_to = dateEdit(this, "dtBis", lastMonth.addMonths(1).addDays(-1));
    m_invoices = checkBox(this, "cbBuchungen", QStringLiteral("Rechnungen und Gutschriften"));
    m_payments = checkBox(this, "cbZahlungen", QStringLiteral("Zahlungen und Skonti"));
    m_cashBook = checkBox(this, "cbKassenbuch", QStringLiteral("Kassenbuch"));
    m_customers = checkBox(this, "cbDebitoren", QStringLiteral("Debitoren (Kundenstammdaten)"));
    m_documents = checkBox(this, "cbBelege", QStringLiteral("Rechnungen als PDF-Dateien (Belege)"));
    m_documents->setChecked(false);
    m_file = new QLineEdit(this);
    m_file->setObjectName(QStringLiteral("efDatei"));
    auto *choose = new QPushButton(QStringLiteral("…"), this);
    choose->setObjectName(QStringLiteral("btnDatei"));

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Von:"), m_from);
    form->addRow(QStringLiteral("Bis:"), m_to);
    auto *what = new QVBoxLayout;
    for (QCheckBox *box : {m_invoices, m_payments, m_cashBook, m_customers, m_documents})
        what->addWidget(box);
    form->addRow(QStringLiteral("Exportieren:"), what);
    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(m_file, 1);
    fileRow->addWidget(choose);
    form->addRow(QStringLiteral("Datei:"), fileRow);

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *exportButton = buttons->addButton(QStringLiteral("&Exportieren"), QDialogButtonBox::AcceptRole);
    exportButton->setObjectName(QStringLiteral("btnExportieren"));
    QPushButton *close = buttons->addButton(QStringLiteral("&Schließen"), QDialogButtonBox::RejectRole);
    close->setObjectName(QStringLiteral("btnSchliessen"));
    // Exportieren is not tied to the button box's accepted signal. The dialog is accepted only
    // when exportNow succeeds.
    connect(exportButton, &QPushButton::clicked, this, [this] {
        if (exportNow())
            QDialog::accept();
    });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(choose, &QPushButton::clicked, this, &DatevExportWindow::chooseFile);
    connect(m_from, &QDateEdit::dateChanged, this, &DatevExportWindow::periodChanged);
    connect(m_to, &QDateEdit::dateChanged, this, &DatevExportWindow::periodChanged);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);

    // m_proposedName remembers the generated name, so periodChanged can tell it from a name the
    // user typed or picked.
    m_proposedName = datevDefaultFileName(m_from->date(), m_to->date());
    m_file->setText(QDir::home().filePath(m_proposedName));
}

void DatevExportWindow::periodChanged()
{
    // A name the window proposed follows the period; one the user chose stays.
    const QFileInfo current(m_file->text());
    // Only the file names are compared. A proposed name in another folder still follows the
    // period.
    if (current.fileName() != m_proposedName)
        return;
    m_proposedName = datevDefaultFileName(m_from->date(), m_to->date());
    // The folder of the current path is kept and only the name is replaced.
    m_file->setText(current.dir().filePath(m_proposedName));
}

void DatevExportWindow::chooseFile()
{
    const QString file = QFileDialog::getSaveFileName(this, QStringLiteral("DATEV-Datei speichern"), m_file->text(),
                                                      QStringLiteral("DATEV-Format (*.csv)"));
    if (!file.isEmpty())
        m_file->setText(file);
}

DatevExportRequest DatevExportWindow::request() const
{
    DatevExportRequest r;
    r.from = m_from->date();
    r.to = m_to->date();
    r.invoices = m_invoices->isChecked();
    r.payments = m_payments->isChecked();
    r.cashBook = m_cashBook->isChecked();
    r.bookingFile = m_file->text().trimmed();
    // The debtor file and the PDF folder go into the batch file's folder.
    const QDir folder = QFileInfo(r.bookingFile).dir();
    // Both ends of the period, in DATEV date form, name the extra outputs, so the exports of
    // different periods do not overwrite each other.
    const QString period = QStringLiteral("%1_%2").arg(datevDate(r.from), datevDate(r.to));
    if (m_customers->isChecked())
        r.customerFile = folder.filePath(QStringLiteral("EXTF_Debitoren_%1.csv").arg(period));
    if (m_documents->isChecked())
        r.pdfFolder = folder.filePath(QStringLiteral("Belege_%1").arg(period));
    r.user = run().userKrz;
    r.now = QDateTime::currentDateTime();
    return r;
}

bool DatevExportWindow::exportNow()
{
    const DatevExportRequest r = request();
    try {
        // The DATEV settings are loaded anew for each export, so changes saved on the settings
        // page apply without reopening the dialog.
        DatevExport exporter(m_data, DatevSettingsStore(m_data).load());
        // DatevOverlap::Ask lets the exporter ask about a period that was exported before.
        // Declining comes back as cancelled.
        const DatevExportResult result = exporter.run(r, DatevOverlap::Ask, m_pdf);
        if (result.cancelled)
            return false;
        // The counts are joined into one message, with "\r" between the extra lines. The debtor
        // and PDF lines appear only when those outputs were requested.
        QString text = QStringLiteral("Der Buchungsstapel wurde geschrieben: %1 Buchungen (%2 Rechnungen und Gutschriften, "
                                      "%3 Zahlungen, %4 Kassenbuchungen).")
                           .arg(result.bookings)
                           .arg(result.documents)
                           .arg(result.payments)
                           .arg(result.cashEntries);
        if (!r.customerFile.isEmpty())
            text += QStringLiteral("\r%1 Debitoren.").arg(result.customers);
        if (!r.pdfFolder.isEmpty())
            text += QStringLiteral("\r%1 PDF-Dateien im Ordner \"%2\".").arg(result.pdfs).arg(QDir::toNativeSeparators(r.pdfFolder));
        for (const QString &note : result.notes)
            text += QStringLiteral("\rHinweis: ") + note;
        showInformation(text);
        return true;
    } catch (const StoreRefusal &e) {
        showError(QString::fromUtf8(e.what()));
    } catch (const std::exception &e) {
        showDatabaseError(e);
    }
    return false;
}

void openDatevExport(QWidget *owner, TdmAllData &data, const DatevDocumentPdf &pdf)
{
    DatevExportWindow window(data, pdf, owner);
    window.exec();
}

}
