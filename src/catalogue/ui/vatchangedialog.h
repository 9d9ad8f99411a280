#pragma once
#include "catalogue/vatchange.h"

#include <QDialog>

class QComboBox;
class QDoubleSpinBox;
class QLabel;

namespace velmo {

class TdmAllData;

// "USt-Änderung": the new VAT rate for a class of catalogue items. "Setzen" applies it and says so in the
// status line (or shows why the database refused it); closing commits.
class TfrmMwStAenderung : public QDialog
{
    Q_OBJECT
public:
    TfrmMwStAenderung(TdmAllData &data, VatItemClass preset, QWidget *parent = nullptr);

    void apply();
    QString status() const;

    void done(int result) override;

private:
    VatRateChange m_change;
    QComboBox *m_matTyp = nullptr;
    QDoubleSpinBox *m_prozentsatz = nullptr;
    QLabel *m_status = nullptr;
};

// Opens the dialog modally; the caller shows the new rates afterwards.
void openVatChange(QWidget *owner, TdmAllData &data, VatItemClass preset);

}
