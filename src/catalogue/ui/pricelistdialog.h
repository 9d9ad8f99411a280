#pragma once
#include "data/columnlengths.h"
#include "catalogue/priceliststore.h"

#include <QDialog>

class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

namespace velmo {

// The input dialog "Preisliste": the name of a list and, in the boxes "BEL II", "Privat" and "Material",
// where each section takes its prices from ("Übernehmen von") and the percentage added ("Faktor (%)").
// Each source combo offers its fixed sources first, then every list by name.
//
// Modes: estNew and estOpen offer "Herunterladen" for BEL only when the settings say so, and then keep
// the box disabled; estDownload fixes BEL to the download and cannot be cancelled.
class TfrmPreislisteneingabe : public QDialog
{
    Q_OBJECT

public:
    // `lists` in the order the combos show them; the name takes no more than PREISLST.BEZEICHNUNG holds.
    TfrmPreislisteneingabe(const TPreislisteData &settings, const QList<StoredPriceList> &lists,
                           const ColumnLengths &lengths, QWidget *parent = nullptr);

    // The settings as the user left them, with what was changed. A combo without a choice reads as
    // kSourceBasePrices.
    TPreislisteData settings() const;

private:
    struct Section
    {
        QGroupBox *box = nullptr;
        QComboBox *source = nullptr;
        QDoubleSpinBox *percent = nullptr;
        bool changed = false;
    };

    QGroupBox *makeSection(Section &section, const QString &title, const QString &comboName,
                           const QString &spinName, const QList<std::pair<QString, int>> &fixedSources,
                           const QList<StoredPriceList> &lists);
    void preset(Section &section, int source, double percent);
    void followChanges(Section &section);
    static int sourceOf(const Section &section);

    TEntryStatus m_mode;
    QLineEdit *m_name = nullptr;
    Section m_bel;
    Section m_privat;
    Section m_material;
    QPushButton *m_cancel = nullptr;
    bool m_fieldChanged = false;
};

// Shows the dialog modally with every list by name. Returns 1 (OK) or 2 (cancelled) and the settings.
struct PriceListInput
{
    int modalResult = 2;
    TPreislisteData settings;
};
PriceListInput askPriceListSettings(QWidget *owner, TdmAllData &data, const TPreislisteData &settings);

}
