/*
 * Shows one owner's combination partners for picking, in two variants chosen by TKombiType; the
 * cost-statement kind adds a quantity and has its own title and object name. reload fills the grid
 * from combinationPartners, both at start and after the rule editor opened by "Kombipflege" has
 * closed. accept turns the marked rows, or the current row when none is marked, into m_chosen
 * before closing.
 */
#include "catalogue/ui/kombiselection.h"
#include "catalogue/ui/kombipartnermodel.h"
#include "catalogue/ui/kombiwindows.h"
#include "widgets/dialogbuttons.h"

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace velmo {

KombiSelectionDialog::KombiSelectionDialog(TdmAllData &data, TKombiType kind, int bebSatzNr, const QString &bebNr,
                                           const QString &bebBez, QWidget *parent)
    : QDialog(parent), m_data(data), m_kind(kind), m_owner(bebSatzNr), m_partners(new KombiPartnerModel(this))
{
    // Only ktKNKombi is the cost-statement kind; every other kind gets no quantity field.
    const bool costStatement = kind == TKombiType::ktKNKombi;
    setObjectName(costStatement ? QStringLiteral("frmSelKNKombi") : QStringLiteral("frmBEBKombiSelection"));
    setWindowTitle(costStatement ? QStringLiteral("KN-Kombi-Auswahl") : QStringLiteral("Material-Kombi-Auswahl"));
    resize(560, 360);

    auto *owner = new QLabel(QStringLiteral("Für %1 / %2").arg(bebNr, bebBez), this);
    owner->setObjectName(QStringLiteral("lblBEB"));
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("gridKombis"));
    m_grid->setModel(m_partners);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Extended selection lets the user mark several partners with Ctrl or Shift.
    m_grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setStretchLastSection(true);
    // The filter catches Enter in the grid before the table view uses it.
    m_grid->installEventFilter(this);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(owner);
    layout->addWidget(m_grid, 1);
    if (costStatement) {
        // Created only for the cost-statement kind; otherwise m_menge stays null, which KombiMenge
        // checks.
        m_menge = new QDoubleSpinBox(this);
        m_menge->setObjectName(QStringLiteral("efMenge"));
        m_menge->setDecimals(2);
        // Two decimals from 0 to 99999, starting at 1.
        m_menge->setRange(0, 99999);
        m_menge->setValue(1);
        auto *form = new QFormLayout;
        form->addRow(QStringLiteral("Menge:"), m_menge);
        layout->addLayout(form);
    }
    auto *maintain = new QPushButton(QStringLiteral("Kombipflege"), this);
    maintain->setObjectName(QStringLiteral("btnKombipflege"));
    maintain->setAutoDefault(false);
    QDialogButtonBox *buttons = newOkCancelButtons(this);
    auto *row = new QHBoxLayout;
    row->addWidget(maintain);
    row->addStretch();
    row->addWidget(buttons);
    layout->addLayout(row);

    connect(buttons, &QDialogButtonBox::accepted, this, &KombiSelectionDialog::accept);
    connect(m_grid, &QTableView::doubleClicked, this, &KombiSelectionDialog::accept);
    connect(maintain, &QPushButton::clicked, this, [this] {
        // The editor runs modally; reload then shows the partners added or removed there, and
        // earlier marks are lost.
        openCombinationRules(this, m_data, m_kind, m_owner);
        reload();
    });
    reload();
}

double KombiSelectionDialog::KombiMenge() const
{
    // 0 for the material kind, which has no quantity field.
    return m_menge ? m_menge->value() : 0;
}

void KombiSelectionDialog::reload()
{
    m_partners->setPartners(combinationPartners(m_data, m_kind, m_owner));
    // In a row-selecting grid, setting the current index also marks that row.
    if (m_partners->rowCount() > 0)
        m_grid->setCurrentIndex(m_partners->index(0, 0));
    // The mark is dropped but the cursor stays, so OK with nothing marked returns the first
    // partner.
    m_grid->clearSelection();
}

void KombiSelectionDialog::accept()
{
    // Cleared on each accept, so only the last OK's choice is kept.
    m_chosen.clear();
    QList<int> rows;
    for (const QModelIndex &index : m_grid->selectionModel()->selectedRows())
        rows << index.row();
    // No marked row: the row under the cursor is taken, if there is one.
    if (rows.isEmpty() && m_grid->currentIndex().isValid())
        rows << m_grid->currentIndex().row();
    // Sorted so the result follows the grid order and not the order of marking; marking row 4 and
    // then row 1 gives rows 1 and 4.
    std::sort(rows.begin(), rows.end());
    for (int row : rows)
        m_chosen << m_partners->partner(row).satzNr;
    QDialog::accept();
}

bool KombiSelectionDialog::eventFilter(QObject *watched, QEvent *event)
{
    // Only the material kind accepts on Enter; for the other kind the key press goes on to the
    // normal handling.
    if (watched == m_grid && event->type() == QEvent::KeyPress && m_kind == TKombiType::ktMatKombi) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            accept();
            // Returning true keeps the grid from handling the key as well.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

}
