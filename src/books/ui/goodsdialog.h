#pragma once
#include "books/goodsmovements.h"
#include "common/entrystatus.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QDateTimeEdit;
class QDoubleSpinBox;
class QLineEdit;

namespace velmo {

class TdmAllData;

// The goods dialog "Material-Ein-/Ausgang": "&Material:" (`cbMaterial`, number and name of every
// material), "M&enge:" (`Menge`), "&Datum:" (`Datum`, date and time), "&Text:" (`Text`), OK and
// Abbrechen; "C&harge:" (`Charge`, the supplier's batch number) and "&Verfallsdatum:" (`cbVerfall` switches
// the date `Verfallsdatum` on) record the batch. The material `bebNr` is preselected (none when empty or unknown); estNew starts with
// quantity 0, now and no text, estOpen shows the quantity, date and text of the given movement. OK with quantity 0 says "Die Menge darf nicht 0.0
// sein." and the dialog stays; otherwise the dialog closes and movement() holds the entries, with the
// SATZNR of the chosen number (0 without a material).
class TfrmWarenEinAus : public QDialog
{
    Q_OBJECT

public:
    TfrmWarenEinAus(TdmAllData &data, TEntryStatus mode, const QString &bebNr, const GoodsMovement &shown = {},
                    QWidget *parent = nullptr);

    // The chosen material's number; empty without a choice.
    QString bebNr() const;
    GoodsMovement movement() const { return m_movement; }

    void accept() override;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    GoodsMovements m_movements;
    GoodsMovement m_movement;
    QComboBox *m_material;
    QDoubleSpinBox *m_menge;
    QDateTimeEdit *m_datum;
    QLineEdit *m_text;
    QLineEdit *m_charge;
    QCheckBox *m_hasExpiry;
    QDateEdit *m_expiry;
};

}
