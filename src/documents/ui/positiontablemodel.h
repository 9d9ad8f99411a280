#pragma once
#include "documents/position.h"

#include <QAbstractTableModel>
#include <optional>

namespace velmo {

class DocumentSession;

// A table model over a list the editing session changes. syncRows() brings the rows a view knows in line
// with the list: rows that differ are announced as changed in place, rows past the end of the shorter
// list as inserted or removed. The model is never reset, so the view keeps its cursor, its selection and
// an open editor.
class RowSyncedModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

protected:
    template <class Row>
    void syncRows(QList<Row> &shown, const QList<Row> &now)
    {
        const int common = int(std::min(shown.size(), now.size()));
        int first = -1;
        int last = -1;
        for (int row = 0; row < common; ++row) {
            if (shown.at(row) == now.at(row))
                continue;
            first = first < 0 ? row : first;
            last = row;
        }
        if (now.size() > shown.size()) {
            beginInsertRows({}, int(shown.size()), int(now.size()) - 1);
            shown = now;
            endInsertRows();
        } else if (now.size() < shown.size()) {
            beginRemoveRows({}, int(now.size()), int(shown.size()) - 1);
            shown = now;
            endRemoveRows();
        } else {
            shown = now;
        }
        if (first >= 0)
            emit dataChanged(index(first, 0), index(last, columnCount() - 1));
    }
};

// The rows of the position grid `gridPos`: one row per position and a last empty row to type the next
// catalogue number into (not while read-only). Columns as the stored rows: 0 "Pos" … 15 "MwStSatz";
// 7 to 15 hidden; 16 "Charge", the batch of a material position (its choices: kBatchChoicesRole). Edits go to the editing session; afterwards sync() tells the view exactly which rows
// changed, so an open editor, the cursor and the selection survive every edit.
class PositionTableModel : public RowSyncedModel
{
    Q_OBJECT
public:
    enum Column { Pos, Nr, Bezeichnung, Techniker, Menge, Einzelpreis, Preis, BEBSatzNr, TechnikerNr, Status,
                  IstPrivat, BEBKombi, KombiSatzNr, IstReklamiert, BEBGrpNr, MwStSatz, Charge, ColumnCount };
    // The open batches a material position may take (QStringList), on the column Charge.
    static constexpr int kBatchChoicesRole = Qt::UserRole + 1;

    explicit PositionTableModel(DocumentSession &session, QObject *parent = nullptr);

    void setReadOnly(bool readOnly);
    // Brings the rows in line with the session's positions, announcing only what changed.
    void sync();

    static std::optional<PositionField> fieldOf(int column);
    static int columnOf(PositionField field);

    // The "…" of a number or technician cell: the search's choice goes into the row. False when nothing
    // was chosen.
    bool chooseFor(const QModelIndex &index, const QString &prefix);

    // Positions are moved by dragging them; a bundle dragged from the bundle list is inserted where it is
    // dropped (the window inserts it: bundleDropped).
    static inline const QString kPositionMime = QStringLiteral("application/x-velmo-position");
    static inline const QString kBundleMime = QStringLiteral("application/x-velmo-jumbo");
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    Qt::DropActions supportedDropActions() const override { return Qt::MoveAction | Qt::CopyAction; }
    bool dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                      const QModelIndex &parent) override;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;

signals:
    void positionsEdited();
    void bundleDropped(int jumboNr, int row);

private:
    QList<TPosition> rowsNow() const;
    bool isEntryRow(int row) const;

    DocumentSession &m_session;
    bool m_readOnly = false;
    QList<TPosition> m_rows;  // the rows as the view knows them, the entry row last
};

// The combination rows of `gridKombisNeu`, read-only.
class KombiTableModel : public RowSyncedModel
{
    Q_OBJECT
public:
    explicit KombiTableModel(DocumentSession &session, QObject *parent = nullptr);
    void sync();

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    DocumentSession &m_session;
    QList<TKombiPosition> m_shown;
};

}
