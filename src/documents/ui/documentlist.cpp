#include "documents/ui/documentlist.h"
#include "common/messages.h"
#include "data/datamodule.h"
#include "documents/ui/dialogparts.h"
#include "documents/ui/dialogresult.h"
#include "documents/ui/rowtablemodel.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QTableView>
#include <QVBoxLayout>

#include <memory>

namespace velmo {

TfrmSuchBelege::TfrmSuchBelege(QWidget *owner, const QString &caption, const QList<fb::Row> &rows)
    : QDialog(owner), m_model(new RowTableModel(this)), m_grid(new QTableView(this))
{
    setWindowTitle(caption);
    resize(640, 420);

    m_model->setRows(rows);
    const int summe = m_model->columnOf(QStringLiteral("SUMME"));
    if (summe >= 0)
        m_model->setColumnDisplay(summe, [](const QVariant &v) { return v.isNull() ? QString() : formatAmount(v.toDouble()); },
                                  Qt::AlignRight);

    m_grid->setObjectName(QStringLiteral("gridBelege"));
    m_grid->setModel(m_model);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    if (m_model->rowCount() > 0)
        m_grid->setCurrentIndex(m_model->index(0, 0));
    connect(m_grid, &QTableView::doubleClicked, this, &TfrmSuchBelege::acceptWhenRowChosen);

    auto *buttons = newOkCancelButtons(this);
    connect(buttons, &QDialogButtonBox::accepted, this, &TfrmSuchBelege::acceptWhenRowChosen);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_grid);
    layout->addWidget(buttons);
    m_grid->setFocus();
}

QString TfrmSuchBelege::chosenNumber() const
{
    const QModelIndex current = m_grid->currentIndex();
    return current.isValid() ? m_model->value(current.row(), 0).toString() : QString();
}

void TfrmSuchBelege::acceptWhenRowChosen()
{
    if (m_grid->currentIndex().isValid())
        accept();
}

TfrmSuchAngebote::TfrmSuchAngebote(QWidget *owner, const QList<fb::Row> &rows)
    : TfrmSuchBelege(owner, QStringLiteral("Angebote suchen"), rows)
{
    setObjectName(QStringLiteral("frmSuchAngebote"));
}

TfrmSuchAuftraege::TfrmSuchAuftraege(QWidget *owner, const QList<fb::Row> &rows)
    : TfrmSuchBelege(owner, QStringLiteral("Aufträge suchen"), rows)
{
    setObjectName(QStringLiteral("frmSuchAuftraege"));
}

TfrmSuchRechnungen::TfrmSuchRechnungen(QWidget *owner, const QList<fb::Row> &rows)
    : TfrmSuchBelege(owner, QStringLiteral("Rechnungen suchen"), rows)
{
    setObjectName(QStringLiteral("frmSuchRechnungen"));
}

TfrmSuchKulanzen::TfrmSuchKulanzen(QWidget *owner, const QList<fb::Row> &rows)
    : TfrmSuchBelege(owner, QStringLiteral("Kulanzen suchen"), rows)
{
    setObjectName(QStringLiteral("frmSuchKulanzen"));
}

namespace {

std::unique_ptr<TfrmSuchBelege> newDocumentList(QWidget *owner, TBelegType kind, const QList<fb::Row> &rows)
{
    switch (kind) {
    case TBelegType::btAngebot: return std::make_unique<TfrmSuchAngebote>(owner, rows);
    case TBelegType::btAuftrag: return std::make_unique<TfrmSuchAuftraege>(owner, rows);
    case TBelegType::btKulanz: return std::make_unique<TfrmSuchKulanzen>(owner, rows);
    case TBelegType::btRechnung: break;
    }
    return std::make_unique<TfrmSuchRechnungen>(owner, rows);
}

}

BelegSelection showDocumentList(QWidget *owner, TdmAllData &data, TBelegType kind,
                                const DocumentSearchCriteria &criteria)
{
    QList<fb::Row> rows;
    try {
        rows = findDocuments(data.db(), kind, criteria);
    } catch (const fb::Error &e) {
        showError(e.message());
        return {mrCancel, {}};
    }
    if (rows.isEmpty()) {
        showInformation(QStringLiteral("Es wurden keine Datensätze gefunden."));
        return {mrCancel, {}};
    }
    const auto dialog = newDocumentList(owner, kind, rows);
    if (dialog->exec() != QDialog::Accepted)
        return {mrCancel, {}};
    return {mrOk, dialog->chosenNumber()};
}

BelegSelection SelectBeleg(QWidget *editor, TdmAllData &data, TBelegType kind, const QString &numberPrefix)
{
    return showDocumentList(editor, data, kind, DocumentSearchCriteria::plain(numberPrefix));
}

}
