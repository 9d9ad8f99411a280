/*
 * Builds the collective-invoice window around two customer lists. loadCustomers fills the left
 * list from the period and the Kürzel range. The arrow buttons move items between the lists. view
 * and print collect the right list and the period through chosenRun, then hand them to the
 * injected print callback and mark or unmark the invoices through m_invoices. Each database error
 * is shown in a message and leaves the window open.
 */
#include "books/ui/collectiveinvoicewindow.h"
#include "common/messages.h"
#include "common/runvalues.h"
#include "widgets/dialogparts.h"
#include "widgets/help.h"
#include "widgets/sounds.h"
#include "widgets/windowutils.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace velmo {

namespace {

QTreeWidget *newCustomerList(QWidget *parent, const QString &name)
{
    auto *list = new QTreeWidget(parent);
    list->setObjectName(name);
    list->setHeaderLabels({QStringLiteral("Nr"), QStringLiteral("Kürzel"), QStringLiteral("Name"), QStringLiteral("Ort")});
    list->setRootIsDecorated(false);
    // Extended selection lets ">" and "<" move several customers at once.
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->header()->setStretchLastSection(true);
    return list;
}

QPushButton *newMoveButton(QWidget *parent, const QString &name, const QString &text)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setFixedWidth(40);
    return button;
}

}

TfrmSammelrechnung::TfrmSammelrechnung(TdmAllData &data, CollectiveStatementPrint print, QWidget *parent)
    : QDialog(parent), m_invoices(data), m_print(std::move(print))
{
    setObjectName(QStringLiteral("frmSammelrechnung"));
    setWindowTitle(QStringLiteral("Sammelrechnung"));
    applyStandardSize(this);

    auto *toolBar = new QToolBar(this);
    // The run-time switch ShowButtonCaptions decides whether the toolbar shows captions under its
    // icons.
    toolBar->setToolButtonStyle(run().readSwitch(QStringLiteral("ShowButtonCaptions")) ? Qt::ToolButtonTextUnderIcon
                                                                                      : Qt::ToolButtonIconOnly);
    const auto action = [&](const QString &name, const QString &text, QStyle::StandardPixmap icon) {
        QAction *a = toolBar->addAction(style()->standardIcon(icon), text);
        a->setObjectName(name);
        return a;
    };
    connect(action(QStringLiteral("actAnsehen"), QStringLiteral("&Ansehen"), QStyle::SP_FileDialogContentsView),
            &QAction::triggered, this, &TfrmSammelrechnung::view);
    connect(action(QStringLiteral("actDrucken"), QStringLiteral("&Drucken"), QStyle::SP_DialogSaveButton),
            &QAction::triggered, this, &TfrmSammelrechnung::print);
    connect(action(QStringLiteral("actHilfe"), QStringLiteral("Hilfe"), QStyle::SP_DialogHelpButton), &QAction::triggered,
            this, [] { showHelpTopic(QStringLiteral("velmodental.chm::/html/dlg_sammelrechnung.html")); });
    connect(action(QStringLiteral("actSchliessen"), QStringLiteral("Schließen"), QStyle::SP_DialogCloseButton),
            &QAction::triggered, this, &QDialog::accept);

    // The period starts as the calendar month of run().today.
    const CollectivePeriod month = CollectivePeriod::monthOf(run().today);
    m_from = newDateEdit(this, QStringLiteral("DatumVon"), month.from);
    m_to = newDateEdit(this, QStringLiteral("DatumBis"), month.to);
    m_krzFrom = new QLineEdit(this);
    m_krzFrom->setObjectName(QStringLiteral("KundeVon"));
    m_krzTo = new QLineEdit(this);
    m_krzTo->setObjectName(QStringLiteral("KundeBis"));
    auto *refresh = new QPushButton(QStringLiteral("Daten &aktualisieren"), this);
    refresh->setObjectName(QStringLiteral("btnAktualisieren"));
    connect(refresh, &QPushButton::clicked, this, &TfrmSammelrechnung::loadCustomers);

    auto *bounds = new QGridLayout;
    bounds->addWidget(new QLabel(QStringLiteral("Datum:"), this), 0, 0);
    bounds->addWidget(new QLabel(QStringLiteral("von"), this), 0, 1);
    bounds->addWidget(m_from, 0, 2);
    bounds->addWidget(new QLabel(QStringLiteral("bis"), this), 0, 3);
    bounds->addWidget(m_to, 0, 4);
    bounds->addWidget(new QLabel(QStringLiteral("Kunden:"), this), 1, 0);
    bounds->addWidget(m_krzFrom, 1, 2);
    bounds->addWidget(m_krzTo, 1, 4);
    bounds->addWidget(refresh, 1, 5);
    bounds->setColumnStretch(6, 1);

    m_available = newCustomerList(this, QStringLiteral("lsvKunden"));
    m_chosen = newCustomerList(this, QStringLiteral("lsvKundenZuDrucken"));
    auto *moves = new QVBoxLayout;
    moves->addStretch();
    // Each tuple holds the object name, the caption, the direction (true moves from available to
    // chosen) and whether every item moves or only the selected ones.
    const QList<std::tuple<QString, QString, bool, bool>> buttons{{QStringLiteral("btnRechts"), QStringLiteral(">"), true, false},
                                                                   {QStringLiteral("btnAlleRechts"), QStringLiteral(">>"), true, true},
                                                                   {QStringLiteral("btnLinks"), QStringLiteral("<"), false, false},
                                                                   {QStringLiteral("btnAlleLinks"), QStringLiteral("<<"), false, true}};
    for (const auto &[name, text, right, all] : buttons) {
        QPushButton *button = newMoveButton(this, name, text);
        // The init-captures copy each tuple's flags into its own lambda, so every button keeps its
        // own direction and mode after the loop has ended.
        connect(button, &QPushButton::clicked, this, [this, right = right, all = all] {
            right ? move(m_available, m_chosen, all) : move(m_chosen, m_available, all);
        });
        moves->addWidget(button);
    }
    moves->addStretch();
    auto *lists = new QHBoxLayout;
    lists->addWidget(m_available, 1);
    lists->addLayout(moves);
    lists->addWidget(m_chosen, 1);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(toolBar);
    layout->addLayout(bounds);
    layout->addLayout(lists, 1);

    // Fills the left list once at opening, with the preset month and empty Kürzel bounds.
    loadCustomers();
}

void TfrmSammelrechnung::loadCustomers()
{
    const CollectivePeriod period{m_from->date(), m_to->date()};
    // An invalid period returns before the lists are cleared, so the previous choice survives the
    // message.
    if (!period.isValid()) {
        showInformation(CollectiveInvoices::periodError());
        m_from->setFocus();
        return;
    }
    // A refresh empties both lists, so customers chosen earlier must be moved again.
    m_available->clear();
    m_chosen->clear();
    try {
        // The Kürzel bounds are trimmed before the query, so stray spaces in the edits do not
        // narrow the range.
        for (const CollectiveCustomer &c : m_invoices.customers(period, m_krzFrom->text().trimmed(), m_krzTo->text().trimmed()))
            m_available->addTopLevelItem(new QTreeWidgetItem({QString::number(c.nr), c.krz, c.name, c.ort}));
    } catch (const std::exception &e) {
        showDatabaseError(e);
    }
}

void TfrmSammelrechnung::move(QTreeWidget *from, QTreeWidget *to, bool all)
{
    // The items are gathered first and moved afterwards. Taking items out while walking by index
    // would shift the later indices and skip every item that follows a taken one.
    QList<QTreeWidgetItem *> items;
    for (int i = 0; i < from->topLevelItemCount(); ++i)
        if (all || from->topLevelItem(i)->isSelected())
            items << from->topLevelItem(i);
    for (QTreeWidgetItem *item : items) {
        // takeTopLevelItem detaches the item without deleting it, so the same object is reattached
        // to the target list.
        from->takeTopLevelItem(from->indexOfTopLevelItem(item));
        // Deselected so that the moved item does not arrive already selected and get moved back by
        // the next "<" or ">".
        item->setSelected(false);
        to->addTopLevelItem(item);
    }
}

bool TfrmSammelrechnung::chosenRun(CollectiveRun &collective)
{
    // The customers are checked before the period, so with nothing chosen only that message
    // appears.
    if (m_chosen->topLevelItemCount() == 0) {
        showInformation(CollectiveInvoices::noCustomersChosen());
        return false;
    }
    collective.period = {m_from->date(), m_to->date()};
    if (!collective.period.isValid()) {
        showInformation(CollectiveInvoices::periodError());
        return false;
    }
    for (int i = 0; i < m_chosen->topLevelItemCount(); ++i)
        collective.customers << m_chosen->topLevelItem(i)->text(0).toInt();
    return true;
}

void TfrmSammelrechnung::view()
{
    playSound(Sound::Click);
    CollectiveRun collective;
    // Without a print callback, view and print do nothing beyond the click sound.
    if (!chosenRun(collective) || !m_print)
        return;
    // The second argument true asks for a preview.
    m_print(collective, true);
    // The question comes after the preview. Yes marks the chosen customers' invoices; No unmarks
    // them, so an earlier mark can be undone from here.
    const bool markThem = showMessage(MessageKind::Information, CollectiveInvoices::markQuestion(), BtnYes | BtnNo) == Answer::Yes;
    try {
        markThem ? m_invoices.mark(collective) : m_invoices.unmark(collective);
    } catch (const std::exception &e) {
        showDatabaseError(e);
    }
}

void TfrmSammelrechnung::print()
{
    playSound(Sound::Click);
    CollectiveRun collective;
    if (!chosenRun(collective) || !m_print)
        return;
    // Marked only when the statement really went to the printer.
    if (!m_print(collective, false))
        return;
    try {
        // The invoices are marked only after print returned true. A failed or cancelled print
        // leaves the marks as they were.
        m_invoices.mark(collective);
    } catch (const std::exception &e) {
        showDatabaseError(e);
    }
}

void openCollectiveInvoice(QWidget *owner, TdmAllData &data, CollectiveStatementPrint print)
{
    // The window lives on the stack and exec blocks, so the print callback is only used while this
    // call runs.
    TfrmSammelrechnung window(data, std::move(print), owner);
    window.exec();
}

}
