/*
 * Edits one material, a BEB record, in a RecordEditorWindow with three tabs: head data, extra data
 * with the cost-statement combination partners, and the material's batches. showRecord fills every
 * widget inside showQuietly, then refreshes stock, batches and partners, which are read from the
 * database only for a stored material (satzNr > 0). editedRecord reads the widgets back over
 * m_record; saveRecord stores through MaterialStore and reloads the record, and m_currentNr,
 * shared with the base class by pointer, follows the shown record. The toolbar adds stock booking,
 * the goods journal and VAT rate changes, each refreshing what it may alter; closing recounts the
 * combinations.
 */
#include "books/ui/materialwindow.h"
#include "books/ui/goodsjournalwindow.h"
#include "data/listreports.h"
#include "books/goodsmovements.h"
#include "books/ui/goodsdialog.h"
#include "books/ui/numberfield.h"
#include "catalogue/bebcatalogue.h"
#include "catalogue/materialbatches.h"
#include "catalogue/materialstock.h"
#include "data/datamodule.h"
#include "catalogue/searches.h"
#include "catalogue/ui/bebitemdeletion.h"
#include "catalogue/ui/kombiwindows.h"
#include "catalogue/ui/vatchangedialog.h"
#include "common/messages.h"
#include "common/runvalues.h"
#include "widgets/fieldlimits.h"
#include "widgets/recordfields.h"
#include "widgets/sounds.h"
#include "widgets/windowutils.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QLocale>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmo {

namespace {

// Column reference into the BEB table, used to limit each text field to its column.
ColumnRef beb(const char *column) { return {QStringLiteral("BEB"), QLatin1String(column)}; }

// Tab indexes compared in helpTopic; the Chargen tab, index 2, is outside this enum and gets the
// head-data topic.
enum Page { HeadPage, ExtraPage };

// Captions of the Typ buttons; each button's id is its index here and is stored as matTyp, so the
// order must stay as it is.
const char *const kTypes[] = {"Legierung", "Zahn", "Lot", "Sonstiges", "NEM-Legierung"};

// Builds one radio button per caption in a vertical group box; each button's id is its caption
// index and its object name is objectName plus that index, e.g. rgTyp0 to rgTyp4.
QButtonGroup *radioGroup(QGroupBox *box, const QString &objectName, const QStringList &captions)
{
    box->setObjectName(objectName);
    auto *group = new QButtonGroup(box);
    auto *layout = new QVBoxLayout(box);
    for (int i = 0; i < captions.size(); ++i) {
        auto *button = new QRadioButton(captions.at(i), box);
        button->setObjectName(objectName + QString::number(i));
        group->addButton(button, i);
        layout->addWidget(button);
    }
    layout->addStretch(1);
    return group;
}

// Checks the button with the given id; an id without a button, such as -1 for a missing value,
// unchecks all of them.
void check(QButtonGroup *group, int id)
{
    if (QAbstractButton *button = group->button(id)) {
        button->setChecked(true);
        return;
    }
    // A value no button stands for: none is checked.
    group->setExclusive(false);
    // Exclusivity is off during the loop because an exclusive group does not let its checked
    // button be unchecked.
    for (QAbstractButton *button : group->buttons())
        button->setChecked(false);
    group->setExclusive(true);
}

}

// The base class gets the MATERIAL table, the material search and a pointer to m_currentNr, which
// this class sets after saving and deleting.
TfrmMaterial::TfrmMaterial(TdmAllData &data, QWidget *parent)
    : RecordEditorWindow(data, {QStringLiteral("MATERIAL"), &searchdefs::material(), &m_currentNr, false}, parent),
      m_store(data)
{
    setObjectName(QStringLiteral("frmMaterial"));
    setWindowTitle(QStringLiteral("Material"));
    makeToolBar();

    auto *pageControl = new QTabWidget(this);
    pageControl->setObjectName(QStringLiteral("pcMaterial"));
    pageControl->addTab(makeHeadPage(), QStringLiteral("Kopfdaten"));
    pageControl->addTab(makeExtraPage(), QStringLiteral("Zusatzdaten"));
    pageControl->addTab(makeBatchPage(), QStringLiteral("Chargen"));
    // unitKrz looks the record's unit up among these items, so without them the stock and batch
    // texts have no unit.
    m_unit->setChoices(m_store.units());
    connect(m_implantierbar, &QCheckBox::toggled, this, [this] { markModified(); });
    // Only the checked side of a toggle marks the record, so switching from one button to another
    // counts once, not twice.
    for (QButtonGroup *group : {m_typ, m_art})
        connect(group, &QButtonGroup::idToggled, this, [this](int, bool checked) {
            if (checked)
                markModified();  // while a record is filled in, showQuietly() takes this back
        });

    applyStandardSize(this);
    finishSetUp(pageControl, TEntryStatus::estNew);
    // Read-only also disables the four extra buttons and each tab page.
    if (isReadOnly()) {
        m_goodsButton->setEnabled(false);
        m_journalButton->setEnabled(false);
        m_partnersButton->setEnabled(false);
        m_vatButton->setEnabled(false);
        for (int page = 0; page < pageControl->count(); ++page)
            pageControl->widget(page)->setEnabled(false);
    }
}

TfrmMaterial::~TfrmMaterial() = default;

void TfrmMaterial::makeToolBar()
{
    // "Drucken" and "Liste" print the material list, the others the stock and the order list.
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("popDrucken"));
    const QList<QPair<const char *, int>> lists{{"Liste", listkind::MaterialListe},
                                                 {"Bestandsliste", listkind::Bestandsliste},
                                                 {"Bestellliste", listkind::Bestellliste}};
    for (const auto &[entry, kind] : lists)
        menu->addAction(QString::fromUtf8(entry), this, [this, kind] {
            playSound(Sound::Click);
            data().services().printList(kind);
        });
    // MenuButtonPopup keeps the button's own click for printRecord and opens the list menu from
    // its arrow.
    QToolButton *print = commandButton(Print);
    print->setMenu(menu);
    print->setPopupMode(QToolButton::MenuButtonPopup);

    QStyle *s = style();
    m_goodsButton = addToolButton(QStringLiteral("tbtnBestand"), QStringLiteral("Bestand"),
                                  s->standardIcon(QStyle::SP_ArrowUp));
    m_goodsButton->setToolTip(QStringLiteral("Bestand +/-"));
    connect(m_goodsButton, &QToolButton::clicked, this, [this] {
        playSound(Sound::Click);
        bookGoods();
    });
    m_journalButton = addToolButton(QStringLiteral("tbtnJournal"), QStringLiteral("Journal"),
                                    s->standardIcon(QStyle::SP_FileDialogDetailedView));
    m_journalButton->setToolTip(QStringLiteral("Bestandjournal"));
    connect(m_journalButton, &QToolButton::clicked, this, [this] {
        playSound(Sound::Click);
        // The journal runs modally; afterwards the stock is shown again because movements may have
        // been deleted or changed there.
        TfrmWarenEinAusjournal journal(data(), this);
        journal.exec();
        showStock();
    });
    m_vatButton = addToolButton(QStringLiteral("tbtnUSt"), QStringLiteral("USt"),
                                s->standardIcon(QStyle::SP_FileDialogListView));
    m_vatButton->setToolTip(QStringLiteral("USt-Sätze"));
    connect(m_vatButton, &QToolButton::clicked, this, &TfrmMaterial::changeVatRates);
}

QWidget *TfrmMaterial::makeHeadPage()
{
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("tsKopfdaten"));

    m_nr = newColumnField(page, QStringLiteral("NR"), data(), beb("NR"));
    m_bezeichnung = newColumnField(page, QStringLiteral("BEZEICHNUNG"), data(), beb("BEZEICHNUNG"));
    m_inhaltsstoffe = newColumnField(page, QStringLiteral("INHALTSSTOFFE"), data(), beb("INHALTSSTOFFE"));
    m_mindestbestand = new NumberField(page, QStringLiteral("MINDESTBESTAND"), 2, 2);
    m_chargenNr = newColumnField(page, QStringLiteral("CHARGENNR"), data(), beb("CHARGENNR"));
    m_lieferant = newColumnField(page, QStringLiteral("LIEFERANT"), data(), beb("LIEFERANT"));
    m_ekPreis = new NumberField(page, QStringLiteral("EKPREIS"));
    m_preis = new NumberField(page, QStringLiteral("PREIS"));
    m_bestand = new QLabel(page);
    m_bestand->setObjectName(QStringLiteral("Bestand"));
    m_bestand->setFrameShape(QFrame::StyledPanel);
    m_bestand->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_bestand->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("0")) * 16);
    m_warning = new QLabel(page);
    m_warning->setObjectName(QStringLiteral("imgBestandWarnung"));
    m_warning->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(22, 22));
    m_warning->setToolTip(QStringLiteral("Der Bestand ist negativ."));
    // Hidden until showStock finds a warning in the stock text.
    m_warning->hide();
    m_unit = new ChoiceBox(page, QStringLiteral("MENR"));
    m_hersteller = newColumnField(page, QStringLiteral("HERSTELLER"), data(), beb("HERSTELLER"));
    m_herstellerArtNr = newColumnField(page, QStringLiteral("HERSTELLERARTNR"), data(), beb("HERSTELLERARTNR"));
    m_empfVkPreis = new NumberField(page, QStringLiteral("EMPFVKPREIS"));
    m_ceKennzeichen = newColumnField(page, QStringLiteral("CEKENNZEICHEN"), data(), beb("CEKENNZEICHEN"));
    m_kassenzuschuss = new NumberField(page, QStringLiteral("KASSENZUSCHUSS"));
    m_mwstSatz = new NumberField(page, QStringLiteral("MWSTSATZ"), 0, 2);
    // The code-like fields are kept compact rather than stretched to the form width.
    for (QWidget *code : std::initializer_list<QWidget *>{m_nr, m_chargenNr, m_ceKennzeichen, m_unit})
        keepCompact(code);

    auto *stock = new QWidget(page);
    auto *stockRow = new QHBoxLayout(stock);
    stockRow->setContentsMargins(0, 0, 0, 0);
    stockRow->addWidget(m_bestand);
    stockRow->addWidget(m_warning);
    stockRow->addStretch(1);

    auto *left = new QFormLayout;
    left->addRow(QStringLiteral("Nr.:"), m_nr);
    left->addRow(QStringLiteral("Bezeichnung:"), m_bezeichnung);
    left->addRow(QStringLiteral("Inhaltsstoffe:"), m_inhaltsstoffe);
    left->addRow(QStringLiteral("Mindestbestand:"), m_mindestbestand);
    left->addRow(QStringLiteral("Chargen.-Nr:"), m_chargenNr);
    left->addRow(QStringLiteral("Lieferant:"), m_lieferant);
    left->addRow(QStringLiteral("EK-Preis:"), m_ekPreis);
    left->addRow(QStringLiteral("VK-Preis:"), m_preis);
    left->addRow(QStringLiteral("Bestand:"), stock);
    left->addRow(QStringLiteral("pro"), m_unit);

    auto *right = new QFormLayout;
    right->addRow(QStringLiteral("Hersteller:"), m_hersteller);
    right->addRow(QStringLiteral("Art-Nr des Herstellers:"), m_herstellerArtNr);
    right->addRow(QStringLiteral("Empfohlener VK-Preis:"), m_empfVkPreis);
    right->addRow(QStringLiteral("CE-Kennzeichen:"), m_ceKennzeichen);
    right->addRow(QStringLiteral("Kassenzuschuss:"), m_kassenzuschuss);
    right->addRow(QStringLiteral("MwSt-Satz (%):"), m_mwstSatz);
    m_implantierbar = new QCheckBox(QStringLiteral("Implantierbar (Aufbewahrung 15 Jahre)"), page);
    m_implantierbar->setObjectName(QStringLiteral("IMPLANTIERBAR"));
    right->addRow(QString(), m_implantierbar);

    QStringList types;
    for (const char *type : kTypes)
        types << QString::fromUtf8(type);
    auto *typBox = new QGroupBox(QStringLiteral("Typ"), page);
    m_typ = radioGroup(typBox, QStringLiteral("rgTyp"), types);
    auto *artBox = new QGroupBox(QStringLiteral("Art"), page);
    m_art = radioGroup(artBox, QStringLiteral("rgArt"), {QStringLiteral("Kasse"), QStringLiteral("Privat")});
    auto *groups = new QHBoxLayout;
    groups->addWidget(typBox);
    groups->addWidget(artBox, 0, Qt::AlignTop);
    groups->addStretch(1);

    auto *grid = new QGridLayout(page);
    grid->addLayout(left, 0, 0);
    grid->addLayout(right, 0, 1, Qt::AlignTop);
    grid->addLayout(groups, 1, 1);
    grid->setRowStretch(2, 1);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    return page;
}

QWidget *TfrmMaterial::makeExtraPage()
{
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("tsZusatzdaten"));
    m_zusatztext = newColumnMemo(page, QStringLiteral("ZUSATZTEXT"), data(), beb("ZUSATZTEXT"));

    auto *partnersBox = new QGroupBox(QStringLiteral("Kostennachweis-Kombis"), page);
    m_partners = new QTableWidget(0, 2, partnersBox);
    m_partners->setObjectName(QStringLiteral("lbKNKombis"));
    m_partners->setHorizontalHeaderLabels({QStringLiteral("Nr"), QStringLiteral("Bezeichnung")});
    m_partners->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_partners->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_partners->verticalHeader()->hide();
    m_partners->horizontalHeader()->setStretchLastSection(true);
    m_partnersButton = new QPushButton(QStringLiteral("&Kombis bearbeiten..."), partnersBox);
    m_partnersButton->setObjectName(QStringLiteral("btnKNKombis"));
    connect(m_partnersButton, &QPushButton::clicked, this, [this] {
        playSound(Sound::Click);
        editCostStatementPartners();
    });
    auto *partnersLayout = new QVBoxLayout(partnersBox);
    partnersLayout->addWidget(m_partners, 1);
    partnersLayout->addWidget(m_partnersButton, 0, Qt::AlignRight);

    auto *layout = new QVBoxLayout(page);
    layout->addWidget(new QLabel(QStringLiteral("Zusatztext:"), page));
    layout->addWidget(m_zusatztext, 2);
    layout->addWidget(partnersBox, 1);
    return page;
}

QWidget *TfrmMaterial::makeBatchPage()
{
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("tsChargen"));
    m_batches = new QTableWidget(0, 5, page);
    m_batches->setObjectName(QStringLiteral("gridChargen"));
    m_batches->setHorizontalHeaderLabels({QStringLiteral("Charge"), QStringLiteral("Eingang"),
                                          QStringLiteral("Verfallsdatum"), QStringLiteral("Eingegangen"),
                                          QStringLiteral("Restmenge")});
    m_batches->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_batches->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_batches->verticalHeader()->hide();
    m_batches->horizontalHeader()->setStretchLastSection(true);
    m_allBatches = new QCheckBox(QStringLiteral("Auch verbrauchte Chargen zeigen"), page);
    m_allBatches->setObjectName(QStringLiteral("cbAlleChargen"));
    connect(m_allBatches, &QCheckBox::toggled, this, [this] { showBatches(); });
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(m_batches, 1);
    layout->addWidget(m_allBatches);
    return page;
}

void TfrmMaterial::showBatches()
{
    // A new material (satzNr <= 0) shows no batches; otherwise the check box chooses between all
    // batches and only the open ones.
    MaterialBatches batches(data().db());
    const QList<MaterialBatch> shown =
        m_record.satzNr <= 0 ? QList<MaterialBatch>()
                             : (m_allBatches->isChecked() ? batches.of(m_record.satzNr) : batches.open(m_record.satzNr));
    // The unit caption is looked up once for all rows.
    const QString unit = unitKrz();
    m_batches->setRowCount(int(shown.size()));
    for (int row = 0; row < shown.size(); ++row) {
        const MaterialBatch &b = shown.at(row);
        // Columns: batch, receipt date, expiry date (empty when invalid), quantity received and
        // remainder, the last two with the unit caption; columns 3 and 4 are right-aligned.
        const QStringList cells{b.charge, QLocale().toString(b.eingang.date(), run().shortDateFormat),
                                b.verfallsDatum.isValid() ? QLocale().toString(b.verfallsDatum, run().shortDateFormat)
                                                          : QString(),
                                materialStockText(b.eingegangen, unit), materialStockText(b.rest(), unit)};
        for (int column = 0; column < cells.size(); ++column) {
            auto *item = new QTableWidgetItem(cells.at(column));
            if (column >= 3)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_batches->setItem(row, column, item);
        }
    }
    m_batches->resizeColumnsToContents();
}

QString TfrmMaterial::helpTopic() const
{
    // Only the Zusatzdaten tab has its own topic; the head and batch tabs share the head-data
    // topic.
    return pages()->currentIndex() == ExtraPage ? QStringLiteral("velmodental.chm::/html/stamm_materialzusatzdaten.html")
                                                : QStringLiteral("velmodental.chm::/html/stamm_materialkopfdaten.html");
}

QWidget *TfrmMaterial::firstField() const { return m_nr; }

void TfrmMaterial::showRecord(const BebRecord &r)
{
    // The widgets are filled inside showQuietly so their change signals do not count as edits;
    // stock, batches and partners follow afterwards because they read m_record set here.
    showQuietly([&] {
        m_record = r;
        m_nr->setText(r.nr);
        m_bezeichnung->setText(r.bezeichnung);
        m_inhaltsstoffe->setText(r.inhaltsstoffe);
        m_mindestbestand->setValue(r.mindestbestand);
        m_chargenNr->setText(r.chargenNr);
        m_lieferant->setText(r.lieferant);
        m_ekPreis->setValue(r.ekPreis);
        m_preis->setValue(r.preis);
        m_unit->setValue(nullIfNone(r.meNr));
        m_hersteller->setText(r.hersteller);
        m_herstellerArtNr->setText(r.herstellerArtNr);
        m_empfVkPreis->setValue(r.empfVkPreis);
        m_ceKennzeichen->setText(r.ceKennzeichen);
        m_kassenzuschuss->setValue(r.kassenzuschuss);
        m_mwstSatz->setValue(r.mwstSatz);
        // A missing matTyp becomes -1, which unchecks every Typ button.
        check(m_typ, r.matTyp.value_or(-1));
        // istPrivat "T" checks Privat (id 1), "F" checks Kasse (id 0), any other value checks
        // neither.
        check(m_art, r.istPrivat == QLatin1String("T") ? 1 : r.istPrivat == QLatin1String("F") ? 0 : -1);
        m_zusatztext->setPlainText(r.zusatztext);
        m_implantierbar->setChecked(r.implantierbar);
    });
    showStock();
    showBatches();
    showPartners();
}

bool TfrmMaterial::showStored(int nr)
{
    // When no record with that number loads, the screen stays as it was and false is returned.
    const std::optional<BebRecord> record = m_store.load(nr);
    if (record)
        showRecord(*record);
    return record.has_value();
}

// The empty form is MaterialStore::newMaterial shown through showRecord, so stock, batches and
// partners refresh as well.
void TfrmMaterial::showEmpty() { showRecord(MaterialStore::newMaterial()); }

// Returns the caption of the choice whose item data equals the record's meNr, empty when the
// record has no unit or the unit is not among the choices. It reads m_record, so an unsaved unit
// change is not reflected.
QString TfrmMaterial::unitKrz() const
{
    for (int i = 0; i < m_unit->count(); ++i)
        if (m_record.meNr && m_unit->itemData(i).toInt() == *m_record.meNr)
            return m_unit->itemText(i);
    return {};
}

void TfrmMaterial::showStock()
{
    // A new material shows stock 0; isStockWarning decides from the formatted text whether the
    // warning icon appears.
    const double stock = m_record.satzNr > 0 ? MaterialStock(data()).GetBestandFor(m_record.satzNr) : 0.0;
    const QString text = materialStockText(stock, unitKrz());
    m_bestand->setText(text);
    m_warning->setVisible(isStockWarning(text));
}

void TfrmMaterial::showPartners()
{
    // Partners are read only for a stored material; a new one gets an empty table.
    const QList<KombiPartner> partners =
        m_record.satzNr > 0 ? m_store.costStatementPartners(m_record.satzNr) : QList<KombiPartner>();
    m_partners->setRowCount(int(partners.size()));
    for (int row = 0; row < partners.size(); ++row) {
        m_partners->setItem(row, 0, new QTableWidgetItem(partners.at(row).nr));
        m_partners->setItem(row, 1, new QTableWidgetItem(partners.at(row).bezeichnung));
    }
    m_partners->resizeColumnToContents(0);
}

BebRecord TfrmMaterial::editedRecord() const
{
    // Starting from m_record carries over values without a widget, such as satzNr.
    BebRecord r = m_record;
    r.nr = m_nr->text();
    r.bezeichnung = m_bezeichnung->text();
    r.inhaltsstoffe = m_inhaltsstoffe->text();
    r.mindestbestand = m_mindestbestand->value();
    r.chargenNr = m_chargenNr->text();
    r.lieferant = m_lieferant->text();
    r.ekPreis = m_ekPreis->value();
    r.preis = m_preis->value();
    r.meNr = optionalNumber(m_unit->value());
    r.hersteller = m_hersteller->text();
    r.herstellerArtNr = m_herstellerArtNr->text();
    r.empfVkPreis = m_empfVkPreis->value();
    r.ceKennzeichen = m_ceKennzeichen->text();
    r.kassenzuschuss = m_kassenzuschuss->value();
    r.mwstSatz = m_mwstSatz->value();
    // A group with nothing checked leaves matTyp or istPrivat as it was in m_record.
    if (m_typ->checkedId() >= 0)
        r.matTyp = m_typ->checkedId();
    if (m_art->checkedId() >= 0)
        r.istPrivat = m_art->checkedId() == 1 ? QStringLiteral("T") : QStringLiteral("F");
    r.zusatztext = m_zusatztext->toPlainText();
    r.implantierbar = m_implantierbar->isChecked();
    return r;
}

bool TfrmMaterial::saveRecord()
{
    // A read-only window never stores.
    if (isReadOnly())
        return false;
    BebRecord record = editedRecord();
    // For a modify the record as last shown goes to the store with the edited one; an insert
    // passes null instead.
    const BebRecord before = m_record;
    const bool stored = record.satzNr > 0;
    // A material the database refuses goes through the update-error window; Cancel keeps it on screen.
    MaterialStore::Saved saved = MaterialStore::Saved::Stored;
    try {
        // The store call runs inside storeOrAskOnUpdateError, which gets changedFields for the
        // error window; false means the user cancelled and the edits stay on screen.
        if (!storeOrAskOnUpdateError(stored ? TUpdateKind::ukModify : TUpdateKind::ukInsert,
                                     [&] { saved = m_store.save(record, stored ? &before : nullptr); },
                                     [this] { return changedFields(); }))
            return false;
        // A dropped save counts as success but reloads nothing, so the form and m_currentNr stay
        // as they were.
        if (saved == MaterialStore::Saved::Dropped)
            return true;
    } catch (const BebRefusal &refusal) {
        showError(refusal.message());
        focusControl(refusal.column());
        return false;
    }
    // m_currentNr takes the record's number after the store call, and the record is reloaded so
    // the form shows what was stored.
    m_currentNr = record.satzNr;
    showStored(record.satzNr);
    return true;
}

void TfrmMaterial::deleteRecord()
{
    if (m_record.satzNr <= 0) {  // a material never stored: nothing to delete
        showEmpty();
        focusControl(QStringLiteral("NR"));
        return;
    }
    // Only when deleteCatalogueItem reports success are the current number cleared and an empty
    // form shown; otherwise the material stays on screen.
    if (deleteCatalogueItem(this, data(), m_record.satzNr, QStringLiteral("Material wird gelöscht..."))) {
        m_currentNr = 0;
        showEmpty();
        focusControl(QStringLiteral("NR"));
    }
}

void TfrmMaterial::changeVatRates()
{
    playSound(Sound::Click);
    openVatChange(this, data(), VatItemClass::Legierung);
    // The shown material takes its new rate unless it is being edited.
    if (m_currentNr > 0 && !isModified())
        showStored(m_currentNr);
}

// The plain Drucken command prints the material list, the same as the menu's Liste entry.
void TfrmMaterial::printRecord()
{
    data().services().printList(listkind::MaterialListe);
}

void TfrmMaterial::bookGoods()
{
    // A stored material presets its number in the goods dialog; a new one passes an empty number.
    TfrmWarenEinAus dialog(data(), TEntryStatus::estNew, m_record.satzNr > 0 ? m_record.nr : QString(), {}, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    try {
        // false from bookMovement means nothing was booked. Once the dialog is accepted, stock and
        // batches refresh in every case, even after an error.
        if (!GoodsMovements(data()).bookMovement(dialog.movement()))
            showWarning(QStringLiteral("Es wurde nichts gebucht: Wählen Sie ein Material und eine Menge ungleich 0."));
    } catch (const std::exception &e) {
        showError(QString::fromUtf8(e.what()));
    }
    showStock();
    showBatches();
}

void TfrmMaterial::editCostStatementPartners()
{
    // Only Privat (id 1) allows cost-statement combinations; with Kasse or nothing checked the
    // warning is shown instead.
    if (m_art->checkedId() != 1) {
        showWarning(QStringLiteral(
            "Kostennachweiskombis können nur für private Leistungen oder Materialien angelegt werden."));
        return;
    }
    // The rules belong to a stored material: a new or changed one is stored first.
    if ((m_record.satzNr <= 0 || isModified()) && !saveRecord())
        return;
    // Reached only when no save was needed or the save succeeded.
    setModified(false);
    // A save that the store dropped leaves the material unstored, so there is no record to attach
    // rules to.
    if (m_record.satzNr <= 0)
        return;
    openCombinationRules(this, data(), TKombiType::ktKNKombi, m_record.satzNr);
    // The partner table reloads after the rules window closes.
    showPartners();
}

void TfrmMaterial::done(int result)
{
    // Combinations are recounted on every close, accepted or not; an exception there is shown as
    // an error.
    RecordEditorWindow::done(result);
    try {
        m_store.recountCombinations();
    } catch (const std::exception &e) {
        showError(QString::fromUtf8(e.what()));
    }
}

}
