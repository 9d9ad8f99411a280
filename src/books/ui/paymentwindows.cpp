/*
 * Payment screens of the books: a dialog that books one payment over several chosen invoices, a
 * dialog that matches and books the entries of a bank statement file, and a window listing open
 * items by customer and age band with CSV export and printing. All three work through PaymentBook,
 * built each time from paymentContextOfUser, which carries the user's login, payment rights and
 * the two discount switches. The free functions at the end are the entry points for the main
 * window and the editor, plus two status texts shown elsewhere that stay empty without the read
 * right on payments.
 */
#include "books/ui/paymentwindows.h"
#include "books/dunning.h"
#include "common/messages.h"
#include "common/runvalues.h"
#include "common/storerefusal.h"
#include "common/textutils.h"
#include "data/datamodule.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSaveFile>
#include <QStandardItemModel>
#include <QTableView>
#include <QTextDocument>
#include <QVBoxLayout>

namespace velmo {

// Each call reads the run values again, so a changed switch takes effect at the next PaymentBook
// built from it.
PaymentContext paymentContextOfUser()
{
    PaymentContext context;
    context.login = run().userKrz;
    context.rights = run().rightsOf(QLatin1String(kPaymentsModule));
    context.discountOnService = run().readSwitch(QStringLiteral("DiscountOnService"));
    context.discountOnMaterial = run().readSwitch(QStringLiteral("DiscountOnMaterial"));
    return context;
}

namespace {

// The fixed German day format used for every date shown in these screens and lists.
QString dayText(const QDate &day) { return day.toString(QStringLiteral("dd.MM.yyyy")); }

// An amount typed as "1.234,56" or "1234.56"; -1 when it is none.
Cents typedCents(const QString &text)
{
    bool ok = false;
    // First the user's locale, after dropping spaces and the euro sign, so in a German locale
    // "1.234,56 €" gives 123456 cents.
    const double value = QLocale().toDouble(text.trimmed().remove(QLatin1Char(' ')).remove(QStringLiteral("€")), &ok);
    if (ok)
        return toCents(value);
    const double plain = text.trimmed().toDouble(&ok);
    return ok ? toCents(plain) : -1;
}

// Every grid cell is read-only; numbers are right-aligned.
QStandardItem *item(const QString &text, bool number = false)
{
    auto *cell = new QStandardItem(text);
    cell->setEditable(false);
    if (number)
        cell->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return cell;
}

}

// ----- Zahlung erfassen -----

PaymentDialog::PaymentDialog(TdmAllData &data, const QStringList &invoices, QWidget *parent)
    : QDialog(parent), m_data(data), m_date(new QDateEdit(this)), m_amount(new QLineEdit(this)),
      m_kind(new QComboBox(this)), m_note(new QLineEdit(this)),
      m_discount(new QCheckBox(QStringLiteral("Skonto abziehen"), this)),
      m_cashBook(new QCheckBox(QStringLiteral("In das Kassenbuch buchen"), this))
{
    setObjectName(QStringLiteral("dlgZahlung"));
    setWindowTitle(QStringLiteral("Zahlung erfassen"));
    PaymentBook book(m_data, paymentContextOfUser());
    // Balances of the invoices passed in; those already paid or overpaid (open ≤ 0) are dropped,
    // so only invoices with something left to pay take part.
    m_invoices = book.balances(invoices);
    m_invoices.removeIf([](const InvoiceBalance &b) { return b.open() <= 0; });
    // Oldest invoice first, by number on the same day; the request lists invoices in this order.
    std::sort(m_invoices.begin(), m_invoices.end(), [](const InvoiceBalance &a, const InvoiceBalance &b) {
        return a.datum != b.datum ? a.datum < b.datum : a.nr < b.nr;
    });
    const QDate today = run().currentDay();
    QStringList lines;
    Cents open = 0;
    // The discount box is enabled when at least one invoice still grants discount on today's date
    // under the user's switches.
    bool discountDue = false;
    for (const InvoiceBalance &b : m_invoices) {
        lines << QStringLiteral("%1 vom %2, %3: offen %4").arg(b.printedNr, dayText(b.datum), b.kundenKrz, centsText(b.open()));
        open += b.open();
        discountDue = discountDue || b.discountOn(today, paymentContextOfUser().discountOnService,
                                                  paymentContextOfUser().discountOnMaterial) > 0;
    }
    // If every chosen invoice is paid the list says so, and OK is disabled below, so nothing can
    // be booked.
    auto *invoiceList = new QLabel(lines.isEmpty() ? QStringLiteral("Die gewählten Rechnungen sind bezahlt.")
                                                   : lines.join(QLatin1Char('\n')),
                                   this);
    invoiceList->setObjectName(QStringLiteral("lblRechnungen"));
    m_date->setObjectName(QStringLiteral("efDatum"));
    m_date->setCalendarPopup(true);
    m_date->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    m_date->setDate(today);
    m_amount->setObjectName(QStringLiteral("efBetrag"));
    // Prefilled with the total still open in the user's locale with two decimals, which typedCents
    // reads back through its locale path.
    m_amount->setText(QLocale().toString(fromCents(open), 'f', 2));
    m_kind->setObjectName(QStringLiteral("cbArt"));
    // The discount kind is not offered here; discount is taken only through the "Skonto abziehen"
    // box.
    for (PaymentKind kind : allPaymentKinds())
        if (kind != PaymentKind::Discount)
            m_kind->addItem(paymentKindText(kind), paymentKindCode(kind));
    m_note->setObjectName(QStringLiteral("efNotiz"));
    m_note->setMaxLength(255);
    m_discount->setObjectName(QStringLiteral("cbSkonto"));
    m_discount->setEnabled(discountDue);
    m_cashBook->setObjectName(QStringLiteral("cbKassenbuch"));
    connect(m_kind, &QComboBox::currentIndexChanged, this, &PaymentDialog::kindChanged);
    // Run once by hand so the cash-book box matches the first kind before any signal fires.
    kindChanged();

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Rechnungen:"), invoiceList);
    form->addRow(QStringLiteral("Datum:"), m_date);
    form->addRow(QStringLiteral("Betrag:"), m_amount);
    form->addRow(QStringLiteral("Art:"), m_kind);
    form->addRow(QStringLiteral("Notiz:"), m_note);
    form->addRow(QString(), m_discount);
    form->addRow(QString(), m_cashBook);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("btnOk"));
    buttons->button(QDialogButtonBox::Ok)->setEnabled(!m_invoices.isEmpty());
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("btnCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &PaymentDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

void PaymentDialog::kindChanged()
{
    // The cash-book box applies only to cash payments; switching away also clears its tick so no
    // hidden tick reaches the request.
    const bool cash = m_kind->currentData().toString() == paymentKindCode(PaymentKind::Cash);
    m_cashBook->setEnabled(cash);
    if (!cash)
        m_cashBook->setChecked(false);
}

void PaymentDialog::accept()
{
    // Rejects 0, negative amounts and unreadable text (typedCents gives -1), leaving the dialog
    // open.
    const Cents amount = typedCents(m_amount->text());
    if (amount <= 0) {
        showError(QStringLiteral("Bitte geben Sie einen Betrag größer als 0 ein."));
        return;
    }
    PaymentRequest request;
    for (const InvoiceBalance &b : m_invoices)
        request.invoices << b.nr;
    request.datum = m_date->date();
    request.amount = amount;
    // An unknown kind code books as a transfer.
    request.kind = paymentKindFromCode(m_kind->currentData().toString()).value_or(PaymentKind::Transfer);
    request.notiz = m_note->text().trimmed();
    request.takeDiscount = m_discount->isChecked();
    request.intoCashBook = m_cashBook->isChecked();
    // The StoreRefusal handler stands before std::exception so a refusal shows its own text; on
    // any error the dialog stays open so the input can be corrected.
    try {
        PaymentBook(m_data, paymentContextOfUser()).book(request);
    } catch (const StoreRefusal &refused) {
        showError(QString::fromUtf8(refused.what()));
        return;
    } catch (const std::exception &e) {
        showError(databaseErrorText(e));
        return;
    }
    QDialog::accept();
}

// ----- Kontoauszug importieren -----

namespace {

// Column indexes of the statement grid; StatementColumns is their count and sizes the model.
enum StatementColumn { ColBook, ColDate, ColAmount, ColDebtor, ColText, ColResult, ColAllocation, StatementColumns };

}

StatementImportDialog::StatementImportDialog(TdmAllData &data, const StatementRead &read, QWidget *parent)
    : QDialog(parent), m_data(data), m_model(new QStandardItemModel(0, StatementColumns, this)),
      m_grid(new QTableView(this)), m_summary(new QLabel(this))
{
    setObjectName(QStringLiteral("dlgKontoauszug"));
    setWindowTitle(QStringLiteral("Kontoauszug importieren"));
    resize(1000, 500);
    const PaymentContext context = paymentContextOfUser();
    PaymentBook book(m_data, context);
    // Proposals for every statement entry are built once here; assigning and ticking later change
    // only m_import, and nothing is stored until "Buchen".
    m_import = prepareStatementImport(book, read, context.discountOnService, context.discountOnMaterial);
    m_model->setHorizontalHeaderLabels({QStringLiteral("Buchen"), QStringLiteral("Datum"), QStringLiteral("Betrag"),
                                        QStringLiteral("Auftraggeber"), QStringLiteral("Verwendungszweck"),
                                        QStringLiteral("Ergebnis"), QStringLiteral("Zuordnung")});
    m_grid->setObjectName(QStringLiteral("gridUmsaetze"));
    m_grid->setModel(m_model);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_summary->setObjectName(QStringLiteral("lblZusammenfassung"));
    // Read errors of the statement file are listed above the grid, hidden when there are none.
    auto *errors = new QLabel(m_import.read.errors.join(QLatin1Char('\n')), this);
    errors->setObjectName(QStringLiteral("lblFehler"));
    errors->setVisible(!m_import.read.errors.isEmpty());
    auto *assign = new QPushButton(QStringLiteral("Zuordnen …"), this);
    assign->setObjectName(QStringLiteral("btnZuordnen"));
    connect(assign, &QPushButton::clicked, this, &StatementImportDialog::assignCurrent);
    auto *buttons = new QDialogButtonBox(this);
    auto *bookButton = buttons->addButton(QStringLiteral("Buchen"), QDialogButtonBox::AcceptRole);
    bookButton->setObjectName(QStringLiteral("btnBuchen"));
    buttons->addButton(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("btnCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &StatementImportDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Only ticks in the "Buchen" column matter; fill() blocks the model's signals, so this runs
    // only for changes made by the user.
    connect(m_model, &QStandardItemModel::itemChanged, this, [this](QStandardItem *changed) {
        if (changed->column() != ColBook)
            return;
        // Row and proposal index agree because fill() appends one row per proposal in order.
        EntryProposal &p = m_import.proposals[changed->row()];
        p.book = changed->checkState() == Qt::Checked && !p.allocations.isEmpty();
        // Ticking a row without allocations is undone; setCheckState fires this handler again with
        // Unchecked, which sets book to false and stops there.
        if (!p.book && changed->checkState() == Qt::Checked)
            changed->setCheckState(Qt::Unchecked);  // nothing assigned: nothing to book
        m_summary->setText(QStringLiteral("%1 Umsätze, %2 zum Buchen gewählt.")
                               .arg(m_import.proposals.size())
                               .arg(m_import.proposedToBook()));
    });
    auto *lower = new QHBoxLayout;
    lower->addWidget(m_summary, 1);
    lower->addWidget(assign);
    lower->addWidget(buttons);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(errors);
    layout->addWidget(m_grid, 1);
    layout->addLayout(lower);
    fill();
}

void StatementImportDialog::fill()
{
    // Without the blocker each setCheckState below would run the itemChanged handler while rows
    // are still being built.
    const QSignalBlocker blocker(m_model);
    m_model->setRowCount(0);
    for (const EntryProposal &p : m_import.proposals) {
        auto *book = item(QString());
        // A row can be ticked only if it has allocations and is neither already booked nor
        // skipped; other rows get no check box at all.
        const bool bookable = !p.allocations.isEmpty() && p.kind != MatchKind::AlreadyBooked && p.kind != MatchKind::Skipped;
        book->setCheckable(bookable);
        book->setEnabled(bookable);
        if (bookable)
            book->setCheckState(p.book ? Qt::Checked : Qt::Unchecked);
        // Debit entries get a leading minus; the stored amount is shown as it is.
        m_model->appendRow({book, item(dayText(p.entry.bookingDate)),
                            item((p.entry.credit ? QString() : QStringLiteral("-")) + centsText(p.entry.amountCents), true),
                            item(p.entry.debtorName), item(p.entry.remittance), item(matchKindText(p.kind)),
                            item(p.allocationText())});
    }
    m_summary->setText(QStringLiteral("%1 Umsätze, %2 zum Buchen gewählt.").arg(m_import.proposals.size()).arg(m_import.proposedToBook()));
}

void StatementImportDialog::assignCurrent()
{
    // currentIndex gives row -1 when nothing is selected, which the range check rejects.
    const int row = m_grid->currentIndex().row();
    if (row < 0 || row >= m_import.proposals.size())
        return;
    EntryProposal &p = m_import.proposals[row];
    // Entries already booked, skipped ones and debits cannot be assigned.
    if (p.kind == MatchKind::AlreadyBooked || p.kind == MatchKind::Skipped || !p.entry.credit) {
        showInformation(QStringLiteral("Dieser Umsatz wird nicht gebucht."));
        return;
    }
    bool ok = false;
    const QString numbers = QInputDialog::getText(this, QStringLiteral("Zuordnen"),
                                                  QStringLiteral("Rechnungsnummern (leer: nicht buchen):"), QLineEdit::Normal,
                                                  p.named.join(QStringLiteral(", ")), &ok);
    if (!ok)
        return;
    try {
        // Numbers are upper-cased and split at commas, semicolons and white space, so "r1, r2;r3"
        // becomes R1, R2, R3; an empty input gives no numbers.
        const QStringList typed = numbers.toUpper().split(QRegularExpression(QStringLiteral("[,;\\s]+")), Qt::SkipEmptyParts);
        const PaymentContext context = paymentContextOfUser();
        QList<InvoiceBalance> invoices = PaymentBook(m_data, context).balancesNamed(typed);
        // Paid invoices are dropped before matching so no allocation goes to them.
        invoices.removeIf([](const InvoiceBalance &b) { return b.open() <= 0; });
        const MatchKind kind = p.kind;
        // The whole proposal is rebuilt for this entry; if it ends without allocations the old
        // match kind is put back, so the row keeps its earlier result.
        p = StatementMatcher(invoices, context.discountOnService, context.discountOnMaterial).assign(p.entry, typed);
        if (p.allocations.isEmpty())
            p.kind = kind;
    } catch (const StoreRefusal &refused) {
        showError(QString::fromUtf8(refused.what()));
    }
    // Rebuilt in every case, also after a refusal, so the grid shows the current proposals.
    fill();
}

void StatementImportDialog::accept()
{
    try {
        PaymentBook book(m_data, paymentContextOfUser());
        // bookImport returns how many entries it booked, and that count is reported; on any error
        // the dialog stays open with its proposals.
        const int booked = bookImport(book, m_import.proposals);
        showInformation(QStringLiteral("%1 Umsätze wurden gebucht.").arg(booked));
    } catch (const StoreRefusal &refused) {
        showError(QString::fromUtf8(refused.what()));
        return;
    } catch (const std::exception &e) {
        showError(databaseErrorText(e));
        return;
    }
    QDialog::accept();
}

// ----- Offene Posten -----

OpenItemsWindow::OpenItemsWindow(TdmAllData &data, QWidget *parent)
    : QDialog(parent), m_data(data), m_asOf(new QDateEdit(this)), m_model(new QStandardItemModel(this)),
      m_total(new QLabel(this))
{
    setObjectName(QStringLiteral("frmOffenePosten"));
    setWindowTitle(QStringLiteral("Offene Posten"));
    resize(1000, 600);
    m_asOf->setObjectName(QStringLiteral("efStichtag"));
    m_asOf->setCalendarPopup(true);
    m_asOf->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    m_asOf->setDate(run().currentDay());
    // Every change of the key date reloads the whole list.
    connect(m_asOf, &QDateEdit::dateChanged, this, &OpenItemsWindow::load);
    auto *grid = new QTableView(this);
    grid->setObjectName(QStringLiteral("gridOffenePosten"));
    grid->setModel(m_model);
    grid->horizontalHeader()->setStretchLastSection(true);
    m_total->setObjectName(QStringLiteral("lblGesamt"));
    auto *csv = new QPushButton(QStringLiteral("CSV speichern …"), this);
    csv->setObjectName(QStringLiteral("btnCsv"));
    connect(csv, &QPushButton::clicked, this, &OpenItemsWindow::saveCsv);
    auto *printButton = new QPushButton(QStringLiteral("Drucken"), this);
    printButton->setObjectName(QStringLiteral("btnDrucken"));
    connect(printButton, &QPushButton::clicked, this, &OpenItemsWindow::print);
    auto *close = new QPushButton(QStringLiteral("Schließen"), this);
    close->setObjectName(QStringLiteral("btnSchliessen"));
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto *upper = new QHBoxLayout;
    upper->addWidget(new QLabel(QStringLiteral("Stichtag:"), this));
    upper->addWidget(m_asOf);
    upper->addStretch(1);
    upper->addWidget(csv);
    upper->addWidget(printButton);
    upper->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(upper);
    layout->addWidget(grid, 1);
    layout->addWidget(m_total);
    // Loaded once at opening for today's date.
    load();
}

void OpenItemsWindow::load()
{
    try {
        // On a read error the previous list stays as it was and the error is shown.
        m_report = openItemsReport(PaymentBook(m_data, paymentContextOfUser()).openInvoices(m_asOf->date()), m_asOf->date());
        DunningContext dunning;
        dunning.login = run().userKrz;
        m_levels = DunningRun(m_data, dunning).levels();
    } catch (const std::exception &e) {
        showError(databaseErrorText(e));
        return;
    }
    QStringList headers{QStringLiteral("Kunde"), QStringLiteral("Rechnung"), QStringLiteral("Datum"), QStringLiteral("Fällig"),
                        QStringLiteral("Tage überfällig"), QStringLiteral("Offen")};
    // One column per age band between "Offen" and "Mahnstufe".
    for (int band = 0; band < kAgeBands; ++band)
        headers << ageBandText(AgeBand(band));
    headers << QStringLiteral("Mahnstufe");
    // clear() also drops the headers, so they are set again afterwards.
    m_model->clear();
    m_model->setHorizontalHeaderLabels(headers);
    // Zero amounts show as blank cells so only the bands holding money stand out.
    const auto bandItems = [](const BandAmounts &bands) {
        QList<QStandardItem *> items;
        for (Cents amount : bands)
            items << item(amount ? centsText(amount) : QString(), true);
        return items;
    };
    for (const CustomerOpenItems &customer : m_report.customers) {
        for (const OpenItem &open : customer.items) {
            // Each invoice line fills only its own band: an invoice in the second band with 100,00
            // open shows 100,00 there and blanks in every other band.
            BandAmounts bands{};
            bands[int(open.band)] = open.invoice.open();
            m_model->appendRow(QList<QStandardItem *>{item(customer.krz), item(open.invoice.printedNr), item(dayText(open.invoice.datum)),
                                                      item(dayText(open.invoice.dueDate())),
                                                      item(QString::number(open.daysOverdue), true),
                                                      item(centsText(open.invoice.open()), true)}
                               + bandItems(bands) + QList<QStandardItem *>{item(dunningLevelText(m_levels.value(open.invoice.nr)))});
        }
        // After a customer's invoices comes a bold sum line with the customer's total and band
        // totals.
        QList<QStandardItem *> sum{item(customer.krz), item(QStringLiteral("Summe ") + customer.name), item(QString()),
                                   item(QString()), item(QString()), item(centsText(customer.total), true)};
        sum += bandItems(customer.bands);
        for (QStandardItem *cell : sum) {
            QFont font = cell->font();
            font.setBold(true);
            cell->setFont(font);
        }
        m_model->appendRow(sum);
    }
    // The grand total and invoice count come from the report, not from the grid rows.
    m_total->setText(QStringLiteral("Gesamt: %1 in %2 Rechnungen").arg(centsText(m_report.total)).arg(m_report.invoiceCount()));
}

void OpenItemsWindow::saveCsv()
{
    const QString file = QFileDialog::getSaveFileName(this, QStringLiteral("Offene Posten speichern"),
                                                      QStringLiteral("offene-posten.csv"), QStringLiteral("CSV (*.csv)"));
    if (file.isEmpty())
        return;
    // QSaveFile writes to a temporary file and replaces the target only on commit; the checks stop
    // at the first failing step, whose errorString is shown.
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(openItemsCsv(m_report)) < 0 || !out.commit())
        showError(QStringLiteral("Die Datei \"%1\" kann nicht geschrieben werden: %2").arg(file, out.errorString()));
}

void OpenItemsWindow::print()
{
    QPrinter printer;
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The first report line becomes the heading, the rest stand in a pre block so their columns
    // keep their alignment; every line is HTML-escaped.
    QString html = QStringLiteral("<h3>%1</h3><pre>").arg(openItemsLines(m_report).value(0).toHtmlEscaped());
    for (const QString &line : openItemsLines(m_report).mid(1))
        html += line.toHtmlEscaped() + QLatin1Char('\n');
    html += QStringLiteral("</pre>");
    QTextDocument document;
    document.setHtml(html);
    document.print(&printer);
}

// ----- from the main window and the editor -----

void openPaymentEntry(QWidget *owner, TdmAllData &data, const QStringList &invoices)
{
    // Without a chosen invoice no dialog opens.
    if (invoices.isEmpty()) {
        showInformation(QStringLiteral("Bitte wählen Sie zuerst eine oder mehrere Rechnungen aus."));
        return;
    }
    PaymentDialog dialog(data, invoices, owner);
    dialog.exec();
}

void openStatementImport(QWidget *owner, TdmAllData &data)
{
    const QString file = QFileDialog::getOpenFileName(owner, QStringLiteral("Kontoauszug importieren"), QString(),
                                                      QStringLiteral("Kontoauszüge (*.xml *.zip);;Alle Dateien (*)"));
    if (file.isEmpty())
        return;
    const StatementRead read = readStatementFile(file);
    // No readable file in the selection: only the read errors are shown; otherwise the dialog
    // opens and lists any errors above its grid.
    if (read.files == 0) {
        showError(read.errors.join(QLatin1Char('\n')));
        return;
    }
    StatementImportDialog dialog(data, read, owner);
    dialog.exec();
}

void openOpenItems(QWidget *owner, TdmAllData &data)
{
    OpenItemsWindow window(data, owner);
    window.exec();
}

QString invoicePaymentStatus(TdmAllData &data, const QString &nr)
{
    // Empty without an invoice number or without the read right on payments, so callers can show
    // the text as it is.
    if (nr.isEmpty() || !run().rightsOf(QLatin1String(kPaymentsModule)).canRead())
        return {};
    PaymentBook book(data, paymentContextOfUser());
    const std::optional<InvoiceBalance> balance = book.balance(nr);
    if (!balance)
        return {};
    // The open amount is shown at no less than 0, so an overpaid invoice reads 0,00 with its
    // state.
    QString text = QStringLiteral("Offen: %1 (%2)").arg(centsText(qMax<Cents>(0, balance->open())), paymentStateText(balance->state()));
    if (balance->credited > 0)
        text += QStringLiteral(" – Gutschrift %1").arg(centsText(balance->credited));
    // Each payment is appended with day, amount and kind, then the dunning letters if there are
    // any.
    for (const Payment &p : book.payments(nr))
        text += QStringLiteral(" – %1 %2 %3").arg(dayText(p.datum), centsText(p.betrag), paymentKindText(p.kind));
    DunningContext dunning;
    dunning.login = run().userKrz;
    if (const QString letters = dunningHistoryText(DunningRun(data, dunning).recordsOf(nr)); !letters.isEmpty())
        text += QStringLiteral(" – ") + letters;
    return text;
}

QString customerOpenAmount(TdmAllData &data, int kundenNr)
{
    if (!run().rightsOf(QLatin1String(kPaymentsModule)).canRead())
        return {};
    Cents open = 0;
    int invoices = 0;
    for (const InvoiceBalance &b : PaymentBook(data, paymentContextOfUser()).openInvoicesOf(kundenNr)) {
        open += b.open();
        ++invoices;
    }
    // "keine" when the customer has no open invoice, otherwise the sum and how many invoices make
    // it up.
    return invoices == 0 ? QStringLiteral("keine") : QStringLiteral("%1 in %2 Rechnungen").arg(centsText(open)).arg(invoices);
}

}
