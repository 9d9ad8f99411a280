#pragma once
#include "books/goldbook.h"

#include <QDialog>

class QCalendarWidget;
class QCheckBox;
class QPushButton;
class QTableWidget;

namespace velmo {

class TdmAllData;

// The gold book "Goldbuch": the period ("&von" `DatumVon`, "&bis" `DatumBis`, the current month at
// start) and "Daten zusammenstellen" (`btnZusammenstellen`), the alloys found (`gridMaterial`, a tick
// per alloy, "Alle" and "Keine"), "Seitenumbruch bei jeder Legierung" (`cbSeitenumbruch`), "&Drucken"
// (enabled once data were assembled) and "&Schließen". The rows gathered are removed when the window
// closes, however it is closed.
class TfrmGoldbuch : public QDialog
{
    Q_OBJECT

public:
    TfrmGoldbuch(TdmAllData &data, qint64 sessionGuid, QWidget *parent = nullptr);
    ~TfrmGoldbuch() override;

    void assemble();
    void tickAll(bool ticked);
    void print();
    QList<int> tickedAlloys() const;

    void done(int result) override;

private:
    TdmAllData &m_data;
    GoldBook m_book;
    QList<GoldBookAlloy> m_alloys;
    QCalendarWidget *m_from;
    QCalendarWidget *m_to;
    QTableWidget *m_grid;
    QCheckBox *m_pageBreak;
    QPushButton *m_print;
    bool m_cleared = false;
};

}
