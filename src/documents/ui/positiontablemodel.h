#pragma once
#include "documents/position.h"

#include <QAbstractTableModel>
#include <optional>

namespace velmo {

class DocumentSession;

// The rows of the position grid `gridPos`: one row per position and a last empty row to type the next
// catalogue number into (not while read-only). Columns as the stored rows: 0 "Pos" … 15 "MwStSatz";
// 7 to 15 hidden. Edits go to the editing session; afterwards sync() tells the view exactly which rows
// changed, so an open editor, the cursor and the selection survive every edit.
class PositionTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { Pos, Nr, Bezeichnung, Techniker, Menge, Einzelpreis, Preis, BEBSatzNr, TechnikerNr, Status,
                  IstPrivat, BEBKombi, KombiSatzNr, IstReklamiert, BEBGrpNr, MwStSatz, ColumnCount };

    explicit PositionTableModel(DocumentSession &session, QObject *parent = nullptr);

    void setReadOnly(bool readOnly);
    // Brings the rows in line with the session's positions, announcing only what changed.
    void sync();

    static std::optional<PositionField> fieldOf(int column);
    static int columnOf(PositionField field);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;

signals:
    void positionsEdited();

private:
    QList<TPosition> rowsNow() const;
    bool isEntryRow(int row) const;

    DocumentSession &m_session;
    bool m_readOnly = false;
    QList<TPosition> m_rows;  // the rows as the view knows them, the entry row last
};

// The combination rows of `gridKombisNeu`, read-only.
class KombiTableModel : public QAbstractTableModel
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
