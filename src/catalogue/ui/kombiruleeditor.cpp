/*
 * Runs the modal editor of one owner's combination rules on top of a KombiRuleEdit. The
 * constructor starts the edit, fills the right grid with the candidates and the left grid with the
 * current rules. Each add or remove goes to m_edit at once and then reloads the left grid. OK
 * saves through accept(), and done() then discards when not accepted and finishes, at most once
 * per dialog. Errors from m_edit arrive as exceptions and are shown as messages, so a failed add,
 * remove or save leaves the dialog open.
 */
#include "catalogue/ui/kombiruleeditor.h"
#include "catalogue/ui/kombipartnermodel.h"
#include "common/messages.h"
#include "widgets/dialogbuttons.h"
#include "widgets/help.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

namespace velmo {

namespace {

// Shown by addCandidate whenever addPartner returns false or throws.
const QString kAlreadyInList = QStringLiteral("Dieses Material ist schon in der Kombiliste vorhanden.");

// Both grids are read-only and mark at most one whole row, so removeSelectedRule has at most one
// partner to act on. The number column is set to 90 pixels and the last column takes the remaining
// width.
QTableView *newPartnerGrid(const QString &objectName, KombiPartnerModel *model, QWidget *parent)
{
    auto *grid = new QTableView(parent);
    grid->setObjectName(objectName);
    grid->setModel(model);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->setColumnWidth(KombiPartnerModel::ColNr, 90);
    return grid;
}

}

// Both models are parented to the dialog in the initialiser list. Every widget is built first;
// m_edit is started only at the end, and then its caption, candidates and rules are read in that
// order.
TfrmBEBKombi::TfrmBEBKombi(TdmAllData &data, TKombiType kind, int bebSatzNr, QWidget *parent)
    : QDialog(parent), m_edit(data, kind, bebSatzNr), m_rules(new KombiPartnerModel(this)),
      m_candidates(new KombiPartnerModel(this))
{
    setObjectName(QStringLiteral("frmBEBKombi"));
    resize(900, 520);

    auto *rulesPanel = new QWidget;
    auto *title = new QLabel(QStringLiteral("Kombis"));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    auto *removeButton = new QPushButton(QStringLiteral("Kombi löschen"));
    removeButton->setObjectName(QStringLiteral("btnKombiLoeschen"));
    // Not auto-default, so Enter in the dialog is not taken by this button when it has focus.
    removeButton->setAutoDefault(false);
    auto *titleRow = new QHBoxLayout;  // the button stays at the panel's top right whatever its width
    titleRow->addWidget(title);
    titleRow->addStretch();
    titleRow->addWidget(removeButton);
    m_rulesGrid = newPartnerGrid(QStringLiteral("gridBEBKombis"), m_rules, rulesPanel);
    auto *rulesLayout = new QVBoxLayout(rulesPanel);
    rulesLayout->setContentsMargins(0, 0, 0, 0);
    rulesLayout->addLayout(titleRow);
    rulesLayout->addWidget(m_rulesGrid);

    auto *candidatesPanel = new QWidget;
    auto *hint = new QLabel(QStringLiteral("Doppelclicken Sie hier, um Kombis hinzuzufügen ..."));
    hint->setObjectName(QStringLiteral("lblHint"));
    m_candidatesGrid = newPartnerGrid(QStringLiteral("gridMaterials"), m_candidates, candidatesPanel);
    auto *candidatesLayout = new QVBoxLayout(candidatesPanel);
    candidatesLayout->setContentsMargins(0, 0, 0, 0);
    candidatesLayout->addWidget(hint);
    candidatesLayout->addWidget(m_candidatesGrid);

    auto *splitter = new QSplitter(Qt::Horizontal);
    splitter->addWidget(rulesPanel);
    splitter->addWidget(candidatesPanel);
    // Neither panel can be dragged down to zero width.
    splitter->setChildrenCollapsible(false);

    m_status = new QLabel;
    m_status->setObjectName(QStringLiteral("lblStatus"));
    auto *helpButton = new QPushButton(QStringLiteral("Hilfe"));
    helpButton->setObjectName(QStringLiteral("btnHelp"));
    helpButton->setAutoDefault(false);
    QDialogButtonBox *buttons = newOkCancelButtons(this);
    auto *buttonRow = new QHBoxLayout;
    // Stretch 1 gives the status label the spare width and pushes Help and OK/Cancel to the right.
    buttonRow->addWidget(m_status, 1);
    buttonRow->addWidget(helpButton);
    buttonRow->addWidget(buttons);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(splitter, 1);
    layout->addLayout(buttonRow);

    // OK goes to the overridden accept, which saves before closing.
    connect(buttons, &QDialogButtonBox::accepted, this, &TfrmBEBKombi::accept);
    connect(removeButton, &QPushButton::clicked, this, &TfrmBEBKombi::removeSelectedRule);
    connect(helpButton, &QPushButton::clicked, this,
            [] { showHelpTopic(QStringLiteral("velmodental.chm::/html/stamm_kombi.html")); });
    // Only the row is passed on; addCandidate checks its range, since an invalid index gives row
    // -1.
    connect(m_candidatesGrid, &QTableView::doubleClicked, this,
            [this](const QModelIndex &index) { addCandidate(index.row()); });

    m_edit.begin();
    setWindowTitle(m_edit.caption());
    m_candidates->setPartners(m_edit.candidates());
    reloadRules();
}

void TfrmBEBKombi::addCandidate(int row)
{
    if (row < 0 || row >= m_candidates->rowCount())
        return;
    bool added = false;
    try {
        // m_candidates is not reloaded here, so the same row still names the added partner when it
        // is looked up again below.
        added = m_edit.addPartner(m_candidates->partner(row));
    } catch (const std::exception &) {
        added = false;  // any failure of the insert counts as a partner already in the list
    }
    if (!added) {
        showError(kAlreadyInList);
        return;
    }
    reloadRules();
    // The new partner is found by its SATZNR in the reloaded rules rather than by its position in
    // the candidate grid.
    m_rulesGrid->selectRow(m_rules->rowOf(m_candidates->partner(row).satzNr));
}

void TfrmBEBKombi::removeSelectedRule()
{
    const QModelIndexList selected = m_rulesGrid->selectionModel()->selectedRows();
    if (selected.isEmpty())
        return;
    try {
        // With single selection, the first selected row is the only one.
        m_edit.removePartner(m_rules->partner(selected.first().row()).satzNr);
    } catch (const std::exception &e) {
        showError(QString::fromUtf8(e.what()));
    }
    // Reloaded even after an error, so the grid shows whatever m_edit now holds.
    reloadRules();
}

void TfrmBEBKombi::accept()
{
    try {
        m_edit.save();
    } catch (const std::exception &e) {
        showError(QString::fromUtf8(e.what()));  // the rules stay as they were; the list stays on screen
        return;
    }
    // QDialog::accept goes on to done(Accepted), which finishes the edit without discarding.
    QDialog::accept();
}

void TfrmBEBKombi::done(int result)
{
    // done can be reached more than once; the flag lets discard and finish run only the first
    // time.
    if (!m_finished) {
        m_finished = true;
        m_status->setText(QStringLiteral("Aktualisiere Kombis..."));
        // Lets the status text paint before finish runs, while clicks and keys stay held back.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        try {
            // Discard runs for every result but Accepted, for example Cancel, Escape or closing
            // the window.
            if (result != Accepted)
                m_edit.discard();
            m_edit.finish();
        } catch (const std::exception &e) {
            // The message is shown, but the dialog still closes below.
            showError(QString::fromUtf8(e.what()));
        }
    }
    QDialog::done(result);
}

void TfrmBEBKombi::reloadRules()
{
    // Replaces every row of the left model with the rules m_edit holds now.
    m_rules->setPartners(m_edit.rules());
}

}
