/*
 * Runs the dunning dialog. For the chosen day, load() asks DunningRun for the proposed letters,
 * keeps them in m_letters and shows one checkable row per letter. chosen() maps the ticked rows
 * back to m_letters by row index. printChosen, saveChosenAsPdf and mailChosen hand those letters
 * to DunningOutput together with a fresh report engine whose margins come from the options. On
 * success each of them ends in report(), which shows one message for all outcomes and reads the
 * proposals again.
 */
#include "reports/ui/dunningwindow.h"
#include "books/ui/paymentwindows.h"
#include "common/messages.h"
#include "common/networksettings.h"
#include "common/paths.h"
#include "common/runvalues.h"
#include "reports/tfrmqreps.h"
#include "reports/ui/reportwindows.h"

#include <QApplication>
#include <QDateEdit>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace velmo {

namespace {

// Only the login and the rights of the payment context are carried over. The rights decide in
// load() whether the output buttons are enabled.
DunningContext dunningContextOfUser()
{
    const PaymentContext payments = paymentContextOfUser();
    DunningContext context;
    context.login = payments.login;
    context.rights = payments.rights;
    return context;
}

// Cells are selectable but not editable; load() adds the check box to the first column only.
QTableWidgetItem *cell(const QString &text, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter)
{
    auto *item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    item->setTextAlignment(align);
    return item;
}

}

TfrmMahnlauf::TfrmMahnlauf(TdmAllData &data, QWidget *parent) : QDialog(parent), m_data(data)
{
    setObjectName(QStringLiteral("frmMahnlauf"));
    setWindowTitle(QStringLiteral("Mahnlauf"));
    m_day = new QDateEdit(QDate::currentDate(), this);
    m_day->setObjectName(QStringLiteral("deMahnDatum"));
    m_day->setCalendarPopup(true);
    m_day->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    // Every change of the day reads the proposals again.
    connect(m_day, &QDateEdit::dateChanged, this, &TfrmMahnlauf::load);

    m_grid = new QTableWidget(this);
    m_grid->setObjectName(QStringLiteral("gridMahnungen"));
    m_grid->setColumnCount(8);
    m_grid->setHorizontalHeaderLabels({QStringLiteral("Kunde"), QStringLiteral("Name"), QStringLiteral("Schreiben"),
                                       QStringLiteral("Rechnungen"), QStringLiteral("Offen"), QStringLiteral("Zinsen"),
                                       QStringLiteral("Gebühr"), QStringLiteral("Summe")});
    m_grid->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);
    m_grid->verticalHeader()->hide();
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);

    m_print = new QPushButton(QStringLiteral("&Drucken"), this);
    m_print->setObjectName(QStringLiteral("btnDrucken"));
    connect(m_print, &QPushButton::clicked, this, &TfrmMahnlauf::printChosen);
    m_pdf = new QPushButton(QStringLiteral("Als &PDF speichern"), this);
    m_pdf->setObjectName(QStringLiteral("btnPdf"));
    connect(m_pdf, &QPushButton::clicked, this, [this] {
        const QString folder = QFileDialog::getExistingDirectory(this, QStringLiteral("Ordner für die Mahnbriefe"));
        if (!folder.isEmpty())
            saveChosenAsPdf(folder);
    });
    m_mail = new QPushButton(QStringLiteral("Per &E-Mail senden"), this);
    m_mail->setObjectName(QStringLiteral("btnEmail"));
    connect(m_mail, &QPushButton::clicked, this, &TfrmMahnlauf::mailChosen);
    auto *close = new QPushButton(QStringLiteral("Schließen"), this);
    close->setObjectName(QStringLiteral("btnSchliessen"));
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Mahnungen zum:"), this));
    top->addWidget(m_day);
    top->addStretch(1);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {m_print, m_pdf, m_mail})
        buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);
    resize(900, 480);
    load();
}

void TfrmMahnlauf::setDay(const QDate &day)
{
    // setDate with the date already shown emits no dateChanged, so the reload is called directly
    // here. Otherwise the signal connected in the constructor does it.
    if (m_day->date() == day)
        load();
    else
        m_day->setDate(day);
}

void TfrmMahnlauf::load()
{
    try {
        m_letters = DunningRun(m_data, dunningContextOfUser()).proposals(m_day->date());
    } catch (const std::exception &e) {
        m_letters.clear();
        showError(QString::fromUtf8(e.what()));
    }
    m_grid->setRowCount(int(m_letters.size()));
    for (int row = 0; row < m_letters.size(); ++row) {
        const DunningLetter &letter = m_letters.at(row);
        // Every proposal starts ticked; chosen() later reads these check states.
        QTableWidgetItem *customer = cell(letter.krz);
        customer->setFlags(customer->flags() | Qt::ItemIsUserCheckable);
        customer->setCheckState(Qt::Checked);
        m_grid->setItem(row, 0, customer);
        m_grid->setItem(row, 1, cell(letter.name));
        m_grid->setItem(row, 2, cell(letter.title));
        QStringList invoices;
        // Each invoice appears as its printed number followed by its level's text in parentheses,
        // and the invoices are separated by commas.
        for (const DunningItem &item : letter.items)
            invoices << QStringLiteral("%1 (%2)").arg(item.invoice.printedNr, dunningLevelText(item.level));
        m_grid->setItem(row, 3, cell(invoices.join(QStringLiteral(", "))));
        const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
        m_grid->setItem(row, 4, cell(centsText(letter.openTotal()), right));
        m_grid->setItem(row, 5, cell(centsText(letter.interestTotal()), right));
        m_grid->setItem(row, 6, cell(centsText(letter.fee), right));
        m_grid->setItem(row, 7, cell(centsText(letter.total()), right));
    }
    m_grid->resizeColumnsToContents();
    // Without write rights nothing can be printed, saved or mailed. With no proposals there is
    // nothing to do.
    const bool mayWrite = dunningContextOfUser().rights.canWrite();
    for (QPushButton *b : {m_print, m_pdf, m_mail})
        b->setEnabled(mayWrite && !m_letters.isEmpty());
}

QList<DunningLetter> TfrmMahnlauf::chosen() const
{
    QList<DunningLetter> letters;
    // Row indexes match m_letters because load() builds row i from letter i. The item check skips
    // a row that has no first cell.
    for (int row = 0; row < m_letters.size(); ++row)
        if (m_grid->item(row, 0) && m_grid->item(row, 0)->checkState() == Qt::Checked)
            letters << m_letters.at(row);
    return letters;
}

void TfrmMahnlauf::report(const QList<DunningOutcome> &outcomes)
{
    QStringList lines;
    bool allDone = true;
    // allDone turns false as soon as one outcome is not done, which makes the whole message a
    // warning.
    for (const DunningOutcome &outcome : outcomes) {
        lines << outcome.line();
        allDone = allDone && outcome.done;
    }
    // No outcomes means no message. The reload happens in any case and shows the proposals as they
    // now stand.
    if (!lines.isEmpty())
        showMessage(allDone ? MessageKind::Information : MessageKind::Warning, lines.join(QLatin1Char('\r')));
    load();
}

void TfrmMahnlauf::printChosen()
{
    const QList<DunningLetter> letters = chosen();
    if (letters.isEmpty())
        return;
    try {
        TfrmQReps reports(m_data);
        // Printing needs the system printers and the preview window installed. The PDF and mail
        // paths below do not install them.
        installReportWindows(reports);
        reports.SetMarginsFromOptions();
        DunningRun run(m_data, dunningContextOfUser());
        report(DunningOutput(m_data, reports, run).print(letters, reports.printTargets()));
    } catch (const std::exception &e) {
        showError(QString::fromUtf8(e.what()));
    }
}

void TfrmMahnlauf::saveChosenAsPdf(const QString &folder)
{
    const QList<DunningLetter> letters = chosen();
    if (letters.isEmpty())
        return;
    try {
        TfrmQReps reports(m_data);
        reports.SetMarginsFromOptions();
        DunningRun run(m_data, dunningContextOfUser());
        report(DunningOutput(m_data, reports, run).writePdfs(letters, folder));
    } catch (const std::exception &e) {
        showError(QString::fromUtf8(e.what()));
    }
}

void TfrmMahnlauf::mailChosen()
{
    const QList<DunningLetter> letters = chosen();
    if (letters.isEmpty())
        return;
    try {
        // The wait cursor spans the whole mailing. It is restored before any message, in the
        // normal path and in the error path, because report() and showError() open dialogs.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        TfrmQReps reports(m_data);
        reports.SetMarginsFromOptions();
        DunningRun run(m_data, dunningContextOfUser());
        // velmo::run() is named in full because the local DunningRun called run hides the
        // function. The CA file is read from the network settings file with the run's cipher key.
        const QString caFile = NetworkSettings::read(paths().settingsFile(), velmo::run().cipherKey).caFile;
        const QList<DunningOutcome> outcomes = DunningOutput(m_data, reports, run).mail(letters, velmo::run().cipherKey, caFile);
        QApplication::restoreOverrideCursor();
        report(outcomes);
    } catch (const std::exception &e) {
        QApplication::restoreOverrideCursor();
        showError(QString::fromUtf8(e.what()));
    }
}

void openDunningRun(QWidget *owner, TdmAllData &data)
{
    // Modal: the dialog and its proposals live only until exec() returns.
    TfrmMahnlauf window(data, owner);
    window.exec();
}

}
