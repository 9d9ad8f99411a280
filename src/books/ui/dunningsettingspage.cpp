/*
 * Builds the "Mahnwesen" page: one group box per dunning level (name, days, fee, text) side by
 * side, then an interest group, and finally loads the stored settings and shows them. The loaded
 * settings are kept in m_loaded. editedSettings() starts from a copy of it and overwrites only
 * what the page edits, so fields the page has no control for keep their stored values. store()
 * saves the edited settings and only then makes them the new baseline, so the controls must exist
 * before show() and load must come before editedSettings().
 */
#include "books/ui/dunningsettingspage.h"
#include "widgets/fieldlimits.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QVBoxLayout>

namespace velmo {

DunningSettingsPage::DunningSettingsPage(TdmAllData &data, QWidget *parent) : QWidget(parent), m_data(data)
{
    setObjectName(QStringLiteral("tsMahnwesen"));
    auto *layout = new QVBoxLayout(this);
    auto *levels = new QHBoxLayout;
    for (int i = 0; i < kDunningLevels; ++i) {
        // Levels are numbered from 1 in titles and object names, so index 0 becomes "Stufe 1" and
        // edMahnstufe1Bezeichnung.
        const QString n = QString::number(i + 1);
        auto *box = new QGroupBox(QStringLiteral("Stufe %1").arg(n), this);
        LevelControls &c = m_levels[i];
        c.name = new QLineEdit(box);
        c.name->setObjectName(QStringLiteral("edMahnstufe%1Bezeichnung").arg(n));
        c.days = new QSpinBox(box);
        c.days->setObjectName(QStringLiteral("spMahnstufe%1Tage").arg(n));
        // Days start at 1; a stored value below the range is shown clamped to 1 by QSpinBox and is
        // saved that way.
        c.days->setRange(1, 365);
        c.fee = new QDoubleSpinBox(box);
        c.fee->setObjectName(QStringLiteral("spMahnstufe%1Gebuehr").arg(n));
        c.fee->setRange(0, 9999.99);
        c.fee->setDecimals(2);
        c.fee->setSuffix(QStringLiteral(" €"));
        c.text = new QPlainTextEdit(box);
        c.text->setObjectName(QStringLiteral("memMahnstufe%1Text").arg(n));
        auto *form = new QFormLayout(box);
        form->addRow(QStringLiteral("Bezeichnung:"), c.name);
        // Only the label differs: the first level counts from the due date, later levels from the
        // previous level.
        form->addRow(i == 0 ? QStringLiteral("Tage nach Fälligkeit:") : QStringLiteral("Tage nach letzter Stufe:"), c.days);
        form->addRow(QStringLiteral("Gebühr:"), c.fee);
        form->addRow(QStringLiteral("Text:"), c.text);
        levels->addWidget(box);
        limitToColumn(c.name, data, {QStringLiteral("MAHNSTUFE"), QStringLiteral("BEZEICHNUNG")});
        limitToColumn(c.text, data, {QStringLiteral("MAHNSTUFE"), QStringLiteral("TEXT")});
    }
    layout->addLayout(levels, 1);

    auto *interest = new QGroupBox(QStringLiteral("Verzugszinsen"), this);
    m_interest = new QCheckBox(QStringLiteral("Verzugszinsen berechnen"), interest);
    m_interest->setObjectName(QStringLiteral("cbMahnZinsen"));
    m_baseRate = new QDoubleSpinBox(interest);
    m_baseRate->setObjectName(QStringLiteral("spBasiszinssatz"));
    // The base rate may be negative, down to -10 %.
    m_baseRate->setRange(-10, 20);
    m_baseRate->setDecimals(2);
    m_baseRate->setSuffix(QStringLiteral(" %"));
    m_baseRateFrom = new QDateEdit(interest);
    m_baseRateFrom->setObjectName(QStringLiteral("deBasiszinsAb"));
    m_baseRateFrom->setCalendarPopup(true);
    m_baseRateFrom->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    m_surcharge = new QDoubleSpinBox(interest);
    m_surcharge->setObjectName(QStringLiteral("spZinsaufschlag"));
    m_surcharge->setRange(0, 20);
    m_surcharge->setDecimals(2);
    m_surcharge->setSuffix(QStringLiteral(" Prozentpunkte"));
    auto *form = new QFormLayout(interest);
    form->addRow(QString(), m_interest);
    form->addRow(QStringLiteral("Basiszinssatz:"), m_baseRate);
    form->addRow(QStringLiteral("gültig ab:"), m_baseRateFrom);
    form->addRow(QStringLiteral("Aufschlag:"), m_surcharge);
    // The hint is static text; nothing here sets the surcharge from it.
    form->addRow(QString(), new QLabel(QStringLiteral("Unter Unternehmern: Basiszinssatz + 9 Prozentpunkte (§ 288 Abs. 2 BGB)."),
                                       interest));
    layout->addWidget(interest);

    // m_loaded must be filled before editedSettings() can be used, because it is the base that
    // edits are applied to.
    m_loaded = loadDunningSettings(m_data);
    show(m_loaded);
}

void DunningSettingsPage::show(const DunningSettings &settings)
{
    for (int i = 0; i < kDunningLevels; ++i) {
        // at() expects settings.levels to hold at least kDunningLevels entries.
        const DunningLevel &level = settings.levels.at(i);
        m_levels[i].name->setText(level.bezeichnung);
        m_levels[i].days->setValue(level.tage);
        // The stored fee goes through fromCents into the euro spin box and comes back through
        // toCents in editedSettings().
        m_levels[i].fee->setValue(fromCents(level.gebuehr));
        m_levels[i].text->setPlainText(level.text);
    }
    m_interest->setChecked(settings.interest);
    m_baseRate->setValue(settings.baseRate);
    m_baseRateFrom->setDate(settings.baseRateFrom);
    m_surcharge->setValue(settings.surcharge);
}

DunningSettings DunningSettingsPage::editedSettings() const
{
    DunningSettings s = m_loaded;
    for (int i = 0; i < kDunningLevels; ++i) {
        DunningLevel &level = s.levels[i];
        // The name is trimmed but the text is kept exactly as typed.
        level.bezeichnung = m_levels[i].name->text().trimmed();
        level.tage = m_levels[i].days->value();
        level.gebuehr = toCents(m_levels[i].fee->value());
        level.text = m_levels[i].text->toPlainText();
    }
    s.interest = m_interest->isChecked();
    s.baseRate = m_baseRate->value();
    s.baseRateFrom = m_baseRateFrom->date();
    s.surcharge = m_surcharge->value();
    return s;
}

void DunningSettingsPage::store()
{
    // If saveDunningSettings throws, the exception reaches the caller and m_loaded keeps the old
    // values; it is replaced only after a successful save.
    const DunningSettings edited = editedSettings();
    saveDunningSettings(m_data, edited);
    m_loaded = edited;
}

}
