#pragma once
#include "books/dunning.h"

#include <QWidget>
#include <array>

class QCheckBox;
class QDateEdit;
class QDoubleSpinBox;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;

namespace velmo {

class TdmAllData;

// The page "Mahnwesen" of the laboratory data: the three levels ("Zahlungserinnerung", "1. Mahnung",
// "2. Mahnung") with their days, fee and text, and the interest (on/off, base rate with the day it is valid
// from, points above it). Controls: edMahnstufe1Bezeichnung, spMahnstufe1Tage, spMahnstufe1Gebuehr,
// memMahnstufe1Text … 3, cbMahnZinsen, spBasiszinssatz, deBasiszinsAb, spZinsaufschlag.
class DunningSettingsPage : public QWidget
{
    Q_OBJECT

public:
    DunningSettingsPage(TdmAllData &data, QWidget *parent = nullptr);

    DunningSettings editedSettings() const;
    // Stores what the page shows; throws StoreRefusal (a level without days …) or the database's error.
    void store();

private:
    void show(const DunningSettings &settings);

    struct LevelControls {
        QLineEdit *name = nullptr;
        QSpinBox *days = nullptr;
        QDoubleSpinBox *fee = nullptr;
        QPlainTextEdit *text = nullptr;
    };

    TdmAllData &m_data;
    DunningSettings m_loaded;
    std::array<LevelControls, kDunningLevels> m_levels{};
    QCheckBox *m_interest = nullptr;
    QDoubleSpinBox *m_baseRate = nullptr;
    QDateEdit *m_baseRateFrom = nullptr;
    QDoubleSpinBox *m_surcharge = nullptr;
};

}
