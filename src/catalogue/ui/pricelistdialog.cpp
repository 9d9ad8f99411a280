/*
 * Edits the settings of one price list: a name and three sections (BEL II, Privat, Material), each
 * pairing a source combo with a percentage. The constructor builds the sections, presets them from
 * the given TPreislisteData and adjusts the BEL section to the mode. Only after that does it
 * connect the change tracking, so settings() marks as changed only what the user touched.
 * askPriceListSettings loads the stored lists by name, runs the dialog modally and returns its
 * result code with the settings.
 */
#include "catalogue/ui/pricelistdialog.h"
#include "widgets/dialogbuttons.h"
#include "widgets/fieldlimits.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmo {

TfrmPreislisteneingabe::TfrmPreislisteneingabe(const TPreislisteData &settings, const QList<StoredPriceList> &lists,
                                               const ColumnLengths &lengths, QWidget *parent)
    : QDialog(parent), m_mode(settings.Modus)
{
    setObjectName(QStringLiteral("frmPreislisteneingabe"));
    setWindowTitle(QStringLiteral("Preisliste"));

    m_name = new QLineEdit(settings.Bez, this);
    m_name->setObjectName(QStringLiteral("Bezeichnung"));
    limitToColumn(m_name, lengths, {QStringLiteral("PREISLST"), QStringLiteral("BEZEICHNUNG")});
    auto *nameRow = new QFormLayout;
    nameRow->addRow(QStringLiteral("Bezeichnung:"), m_name);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(nameRow);
    layout->addWidget(makeSection(m_bel, QStringLiteral("BEL II"), QStringLiteral("cbBEL2"), QStringLiteral("seBEL2"),
                                  {{QStringLiteral("Herunterladen"), kSourceDownload},
                                   {QStringLiteral("Aus der Tabelle Leistungen übernehmen"), kSourceBasePrices}},
                                  lists));
    layout->addWidget(makeSection(m_privat, QStringLiteral("Privat"), QStringLiteral("cbPrivat"),
                                  QStringLiteral("sePrivat"),
                                  {{QStringLiteral("Aus privaten Leistungen übernehmen"), kSourceBasePrices}}, lists));
    layout->addWidget(makeSection(m_material, QStringLiteral("Material"), QStringLiteral("cbMaterial"),
                                  QStringLiteral("seMaterial"),
                                  {{QStringLiteral("Aus Material-Tabelle übernehmen"), kSourceBasePrices}}, lists));
    QDialogButtonBox *buttons = newOkCancelButtons(this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    // Looked up by the object name given by newOkCancelButtons; used only to hide Cancel in
    // download mode.
    m_cancel = buttons->findChild<QPushButton *>(QStringLiteral("btnCancel"));
    layout->addWidget(buttons);

    // Presets run before the change connections below, so they count as no change.
    preset(m_bel, settings.iBELPLNr, settings.dBELFaktor);
    preset(m_privat, settings.iPrivatPLNr, settings.dPrivatFaktor);
    preset(m_material, settings.iMaterialPLNr, settings.dMaterialFaktor);
    if (m_mode == TEntryStatus::estDownload) {
        // kSourceDownload is an item only in the BEL combo; download mode selects it and locks the
        // box.
        m_bel.source->setCurrentIndex(m_bel.source->findData(kSourceDownload));
        m_bel.box->setEnabled(false);
        m_cancel->hide();
    } else if (sourceOf(m_bel) == kSourceDownload) {
        m_bel.box->setEnabled(false);
    } else {
        // Otherwise the download item is removed so it cannot be chosen; this also happens before
        // tracking starts.
        m_bel.source->removeItem(m_bel.source->findData(kSourceDownload));
    }

    // Only what the user does from here on counts as a change.
    connect(m_name, &QLineEdit::textChanged, this, [this] { m_fieldChanged = true; });
    for (Section *section : {&m_bel, &m_privat, &m_material})
        followChanges(*section);
    setMinimumWidth(460);
}

QGroupBox *TfrmPreislisteneingabe::makeSection(Section &section, const QString &title, const QString &comboName,
                                               const QString &spinName,
                                               const QList<std::pair<QString, int>> &fixedSources,
                                               const QList<StoredPriceList> &lists)
{
    section.box = new QGroupBox(title, this);
    section.source = new QComboBox(section.box);
    section.source->setObjectName(comboName);
    // Each item's data is its source id; the fixed sources come before the stored lists.
    for (const auto &[caption, source] : fixedSources)
        section.source->addItem(caption, source);
    for (const StoredPriceList &list : lists)
        section.source->addItem(list.bezeichnung, list.nr);
    section.percent = new QDoubleSpinBox(section.box);
    section.percent->setObjectName(spinName);
    section.percent->setDecimals(1);
    section.percent->setSingleStep(0.1);  // Page Up / Page Down step ten times as far: 1.0
    // One decimal from -100 to 100; a preset outside that range is clamped by setValue, so 150
    // shows as 100.
    section.percent->setRange(-100.0, 100.0);
    auto *form = new QFormLayout(section.box);
    form->addRow(QStringLiteral("Übernehmen von"), section.source);
    form->addRow(QStringLiteral("Faktor (%)"), section.percent);
    return section.box;
}

void TfrmPreislisteneingabe::preset(Section &section, int source, double percent)
{
    section.source->setCurrentIndex(section.source->findData(source));  // -1, no choice, when unknown
    // The value is clamped to the range and rounded to one decimal.
    section.percent->setValue(percent);
}

void TfrmPreislisteneingabe::followChanges(Section &section)
{
    // Captures the section by reference; the sections are members of this dialog, which also owns
    // the connections.
    auto changed = [this, &section] {
        m_fieldChanged = true;
        section.changed = true;
    };
    // A change in either the combo or the percentage sets both flags; nothing resets them.
    connect(section.source, &QComboBox::currentIndexChanged, this, changed);
    connect(section.percent, &QDoubleSpinBox::valueChanged, this, changed);
}

int TfrmPreislisteneingabe::sourceOf(const Section &section)
{
    const QVariant source = section.source->currentData();
    // With no choice (index -1) the data is invalid, so it reads as kSourceBasePrices.
    return source.isValid() ? source.toInt() : kSourceBasePrices;
}

TPreislisteData TfrmPreislisteneingabe::settings() const
{
    TPreislisteData data;
    data.Bez = m_name->text();
    data.iBELPLNr = sourceOf(m_bel);
    data.iPrivatPLNr = sourceOf(m_privat);
    data.iMaterialPLNr = sourceOf(m_material);
    data.dBELFaktor = m_bel.percent->value();
    data.dPrivatFaktor = m_privat.percent->value();
    data.dMaterialFaktor = m_material.percent->value();
    data.bFieldChanged = m_fieldChanged;
    data.bBELChanged = m_bel.changed;
    data.bPrivatChanged = m_privat.changed;
    data.bMaterialChanged = m_material.changed;
    data.Modus = m_mode;
    return data;
}

PriceListInput askPriceListSettings(QWidget *owner, TdmAllData &data, const TPreislisteData &settings)
{
    const QList<StoredPriceList> lists = PriceListStore(data).lists(PriceListStore::Order::ByName);
    TfrmPreislisteneingabe dialog(settings, lists, ColumnLengths::of(data), owner);
    PriceListInput input;
    // 1 for OK and 2 otherwise; the settings are read in both cases, and the caller decides
    // whether to use them.
    input.modalResult = dialog.exec() == QDialog::Accepted ? 1 : 2;
    input.settings = dialog.settings();
    return input;
}

}
