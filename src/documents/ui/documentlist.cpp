/*
 * Shows the documents of one kind that match a search and returns the number of the one chosen.
 * showDocumentList turns the criteria into a list query, creates the dialog class for the kind,
 * and reports an empty result with a message before any dialog appears. Otherwise the modal
 * dialog's result and the key of its current row become the BelegSelection. TfrmSuchBelege joins a
 * ListModel fed by the query with a ListGrid showing it, and accepts only while a row is current.
 * SelectBeleg is the plain variant, which searches by number prefix alone.
 */
#include "documents/ui/documentlist.h"
#include "common/messages.h"
#include "data/datamodule.h"
#include "widgets/dialogparts.h"
#include "widgets/dialogresult.h"
#include "widgets/listgrid.h"
#include "data/listmodel.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QTableView>
#include <QVBoxLayout>

#include <memory>

namespace velmo {

TfrmSuchBelege::TfrmSuchBelege(QWidget *owner, const QString &caption, TdmAllData &data, const ListQuery &query)
    : QDialog(owner), m_model(new ListModel(data, this)), m_grid(new ListGrid(this))
{
    setWindowTitle(caption);
    resize(640, 420);
    // The query is set before the grid gets the model, so the row count checked below already
    // reflects it.
    m_model->setQuery(query);

    m_grid->setObjectName(QStringLiteral("gridBelege"));
    m_grid->setListModel(m_model);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // Making the first row current lets OK choose it straight away, without a click.
    if (m_model->rowCount() > 0)
        m_grid->setCurrentIndex(m_model->index(0, 0));
    // A double click goes through the same check as OK.
    connect(m_grid, &QTableView::doubleClicked, this, &TfrmSuchBelege::acceptWhenRowChosen);

    auto *buttons = newOkCancelButtons(this);
    connect(buttons, &QDialogButtonBox::accepted, this, &TfrmSuchBelege::acceptWhenRowChosen);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_grid);
    layout->addWidget(buttons);
    m_grid->setFocus();
}

bool TfrmSuchBelege::isEmpty() const
{
    // Reads the model's row count for the query set in the constructor; showDocumentList checks
    // this before exec.
    return m_model->rowCount() == 0;
}

QString TfrmSuchBelege::chosenNumber() const
{
    const QModelIndex current = m_grid->currentIndex();
    // The model's key for the row is the document number; with no current row the result is empty.
    return current.isValid() ? m_model->key(current.row()).toString() : QString();
}

void TfrmSuchBelege::acceptWhenRowChosen()
{
    // OK with no current row does nothing, and the dialog stays open.
    if (m_grid->currentIndex().isValid())
        accept();
}

TfrmSuchAngebote::TfrmSuchAngebote(QWidget *owner, TdmAllData &data, const ListQuery &query)
    : TfrmSuchBelege(owner, QStringLiteral("Angebote suchen"), data, query)
{
    setObjectName(QStringLiteral("frmSuchAngebote"));
}

TfrmSuchAuftraege::TfrmSuchAuftraege(QWidget *owner, TdmAllData &data, const ListQuery &query)
    : TfrmSuchBelege(owner, QStringLiteral("Aufträge suchen"), data, query)
{
    setObjectName(QStringLiteral("frmSuchAuftraege"));
}

TfrmSuchRechnungen::TfrmSuchRechnungen(QWidget *owner, TdmAllData &data, const ListQuery &query)
    : TfrmSuchBelege(owner, QStringLiteral("Rechnungen suchen"), data, query)
{
    setObjectName(QStringLiteral("frmSuchRechnungen"));
}

TfrmSuchKulanzen::TfrmSuchKulanzen(QWidget *owner, TdmAllData &data, const ListQuery &query)
    : TfrmSuchBelege(owner, QStringLiteral("Kulanzen suchen"), data, query)
{
    setObjectName(QStringLiteral("frmSuchKulanzen"));
}

namespace {

std::unique_ptr<TfrmSuchBelege> newDocumentList(QWidget *owner, TBelegType kind, TdmAllData &data, const ListQuery &query)
{
    switch (kind) {
    case TBelegType::btAngebot: return std::make_unique<TfrmSuchAngebote>(owner, data, query);
    case TBelegType::btAuftrag: return std::make_unique<TfrmSuchAuftraege>(owner, data, query);
    case TBelegType::btKulanz: return std::make_unique<TfrmSuchKulanzen>(owner, data, query);
    case TBelegType::btRechnung: break;
    }
    // btRechnung, and any value the switch does not name, gets the invoice list.
    return std::make_unique<TfrmSuchRechnungen>(owner, data, query);
}

}

BelegSelection showDocumentList(QWidget *owner, TdmAllData &data, TBelegType kind,
                                const DocumentSearchCriteria &criteria)
{
    const auto dialog = newDocumentList(owner, kind, data, documentListQuery(kind, criteria));
    // Checked before exec, so an empty list is never shown.
    if (dialog->isEmpty()) {
        showInformation(QStringLiteral("Es wurden keine Datensätze gefunden."));
        // Both ways out give mrCancel with an empty number.
        return {mrCancel, {}};
    }
    if (dialog->exec() != QDialog::Accepted)
        return {mrCancel, {}};
    // Accepting requires a current row, so the number comes from an actual row.
    return {mrOk, dialog->chosenNumber()};
}

BelegSelection SelectBeleg(QWidget *editor, TdmAllData &data, TBelegType kind, const QString &numberPrefix)
{
    return showDocumentList(editor, data, kind, DocumentSearchCriteria::plain(numberPrefix));
}

}
