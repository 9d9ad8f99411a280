/*
 * Technician editor built on RecordEditorWindow: three tab pages of fields tied to TECHNIKER
 * columns, read and written through m_store as a TechnicianRecord. showRecord fills every field
 * inside showQuietly. editedRecord reads the fields back on top of m_record, so values without a
 * field, the number and the stamps, keep what was loaded. The Kind handed to the base links the
 * editor to the TECHNIKER rights, the technician search and run().currentTechnikerNr. Printing
 * goes through the data module's services: the technician list, the shown technician's commission
 * for the current month, and a revenue report when that service is present.
 */
#include "masterdata/ui/technicianwindow.h"
#include "data/listreports.h"
#include "common/messages.h"
#include "common/dates.h"
#include "common/runvalues.h"
#include "common/runvalues.h"
#include "common/searchdefinitions.h"
#include "widgets/recordfields.h"
#include "widgets/windowutils.h"
#include "data/datamodule.h"
#include "masterdata/choicelists.h"
#include "masterdata/searches.h"

#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmo {

namespace {

// Builds the TECHNIKER column reference that newColumnField and newColumnMemo take for each field.
ColumnRef techniker(const char *column) { return {QStringLiteral("TECHNIKER"), QLatin1String(column)}; }

// The values follow the order of the addTab calls in the constructor; helpTopic compares the
// current tab index with them.
enum Page { HeadPage, ParameterPage, InfoPage };

// A number field with its unit text behind it.
QWidget *withUnit(QWidget *parent, QWidget *field, QLabel *unit)
{
    // The trailing stretch keeps the field and its unit together at the left instead of spreading
    // them across the row.
    auto *box = new QWidget(parent);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(field);
    row->addWidget(unit);
    row->addStretch(1);
    return box;
}

QLabel *unitLabel(QWidget *parent, const QString &objectName, const QString &text)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(objectName);
    return label;
}

}

TfrmTechniker::TfrmTechniker(TdmAllData &data, TEntryStatus mode, QWidget *parent)
    : RecordEditorWindow(data,
                         {QStringLiteral("TECHNIKER"), &searchdefs::technicians(), &run().currentTechnikerNr, false},
                         parent),
      m_store(data), m_stamps(std::make_unique<StampFields>())
{
    setObjectName(QStringLiteral("frmTechniker"));
    setWindowTitle(QStringLiteral("Techniker"));
    makePrintMenu();

    auto *pageControl = new QTabWidget(this);
    pageControl->setObjectName(QStringLiteral("pcTechniker"));
    pageControl->addTab(makeHeadPage(), QStringLiteral("Kopfdaten"));
    pageControl->addTab(makeParameterPage(), QStringLiteral("Parameter"));
    pageControl->addTab(makeInfoPage(), QStringLiteral("Info"));

    // The choice lists are set once the pages have created the choice boxes. finishSetUp comes
    // last because it shows the starting record in the fields built above.
    m_anrede->setChoices(salutationChoices(data));
    m_abteilung->setChoices(departmentChoices(data));

    applyStandardSize(this);
    finishSetUp(pageControl, mode);
}

TfrmTechniker::~TfrmTechniker() = default;

QWidget *TfrmTechniker::makeHeadPage()
{
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("tsKopfdaten"));

    auto *person = new QGroupBox(QStringLiteral("Techniker"), page);
    // The number is display only: it is read-only, skipped by Tab, and blank while the record is
    // new.
    m_nr = newTextField(person, QStringLiteral("Nr"), 12);
    m_nr->setReadOnly(true);
    m_nr->setFocusPolicy(Qt::NoFocus);
    m_krz = newColumnField(person, QStringLiteral("Krz"), data(), techniker("KRZ"));
    m_anrede = new ChoiceBox(person, QStringLiteral("Anrede"));
    m_name = newColumnField(person, QStringLiteral("Name"), data(), techniker("NAME"));
    m_vorname = newColumnField(person, QStringLiteral("Vorname"), data(), techniker("VORNAME"));
    auto *names = new QWidget(person);
    auto *namesRow = new QHBoxLayout(names);
    namesRow->setContentsMargins(0, 0, 0, 0);
    namesRow->addWidget(m_name);
    namesRow->addWidget(m_vorname);
    auto *personForm = new QFormLayout(person);
    personForm->addRow(QStringLiteral("Nr.:"), m_nr);
    personForm->addRow(QStringLiteral("Kürzel:"), m_krz);
    personForm->addRow(QStringLiteral("Anrede:"), m_anrede);
    personForm->addRow(QStringLiteral("Name, Vorname:"), names);

    auto *address = new QGroupBox(QStringLiteral("Adresse"), page);
    m_strasse = newColumnField(address, QStringLiteral("Strasse"), data(), techniker("STRASSE"));
    m_plz = newColumnField(address, QStringLiteral("PLZ"), data(), techniker("PLZ"));
    m_ort = newColumnField(address, QStringLiteral("Ort"), data(), techniker("ORT"));
    auto *town = new QWidget(address);
    auto *townRow = new QHBoxLayout(town);
    townRow->setContentsMargins(0, 0, 0, 0);
    // Stretch factors 1:3 give the postcode a quarter of the row and the town three quarters.
    townRow->addWidget(m_plz, 1);
    townRow->addWidget(m_ort, 3);
    auto *addressForm = new QFormLayout(address);
    addressForm->addRow(QStringLiteral("Straße:"), m_strasse);
    addressForm->addRow(QStringLiteral("PLZ / Ort:"), town);

    auto *phones = new QGroupBox(QStringLiteral("Telefone"), page);
    m_tel1 = newColumnField(phones, QStringLiteral("Tel1"), data(), techniker("TEL1"));
    m_tel2 = newColumnField(phones, QStringLiteral("Tel2"), data(), techniker("TEL2"));
    m_fax = newColumnField(phones, QStringLiteral("Fax"), data(), techniker("FAX"));
    auto *phoneForm = new QFormLayout(phones);
    phoneForm->addRow(QStringLiteral("Telefon 1:"), m_tel1);
    phoneForm->addRow(QStringLiteral("Telefon 2:"), m_tel2);
    phoneForm->addRow(QStringLiteral("Fax:"), m_fax);

    auto *grid = new QGridLayout(page);
    grid->addWidget(person, 0, 0);
    grid->addWidget(phones, 0, 1);
    grid->addWidget(address, 1, 0);
    grid->addWidget(m_stamps->makeGroup(page), 1, 1);
    // The empty row below the groups takes up extra height, so the groups keep their own height.
    grid->setRowStretch(2, 1);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    return page;
}

QWidget *TfrmTechniker::makeParameterPage()
{
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("tsParameter"));

    auto *work = new QGroupBox(QStringLiteral("Arbeit"), page);
    m_abteilung = new ChoiceBox(work, QStringLiteral("Abteilung"));
    m_sollUmsatz = new QDoubleSpinBox(work);
    m_sollUmsatz->setObjectName(QStringLiteral("SollUmsatzProMonat"));
    // Ranges: the target revenue goes up to 99,999,999.99 in steps of 100. The target time goes up
    // to 1440 minutes, that is 24 × 60, one day. Holidays go up to 366.
    m_sollUmsatz->setRange(0, 99999999.99);
    m_sollUmsatz->setDecimals(2);
    m_sollUmsatz->setSingleStep(100);
    m_provisionsfaktor = new QDoubleSpinBox(work);
    m_provisionsfaktor->setObjectName(QStringLiteral("Provisionsfaktor"));
    m_provisionsfaktor->setRange(0, 1000);
    m_provisionsfaktor->setDecimals(2);
    m_sollzeit = new QSpinBox(work);
    m_sollzeit->setObjectName(QStringLiteral("SollzeitMinProTag"));
    m_sollzeit->setRange(0, 1440);
    m_urlaubstage = new QSpinBox(work);
    m_urlaubstage->setObjectName(QStringLiteral("Urlaubstage"));
    m_urlaubstage->setRange(0, 366);
    m_fehlstunden = new QSpinBox(work);
    m_fehlstunden->setObjectName(QStringLiteral("Fehlstunden"));
    m_fehlstunden->setRange(0, 32767);
    m_eintritt = new DateField(work, QStringLiteral("Eintrittsdatum"));
    m_austritt = new DateField(work, QStringLiteral("Austrittsdatum"));
    // Only the number fields are kept compact; the choice box and the date fields keep their own
    // width.
    for (QWidget *number : std::initializer_list<QWidget *>{m_sollUmsatz, m_provisionsfaktor, m_sollzeit, m_urlaubstage, m_fehlstunden})
        keepCompact(number);
    auto *workForm = new QFormLayout(work);
    workForm->addRow(QStringLiteral("Abteilung:"), m_abteilung);
    workForm->addRow(QStringLiteral("Sollumsatz:"),
                     withUnit(work, m_sollUmsatz,
                              unitLabel(work, QStringLiteral("lblSollUmsatzEinheit"),
                                        QLocale().currencySymbol() + QStringLiteral("/Monat"))));
    workForm->addRow(QStringLiteral("Provisionsfaktor:"),
                     withUnit(work, m_provisionsfaktor, unitLabel(work, QStringLiteral("lblProvisionEinheit"),
                                                                  QStringLiteral("%"))));
    workForm->addRow(QStringLiteral("Sollzeit:"),
                     withUnit(work, m_sollzeit, unitLabel(work, QStringLiteral("lblSollzeitEinheit"),
                                                          QStringLiteral("Min/Tag"))));
    workForm->addRow(QStringLiteral("Urlaubstage:"), m_urlaubstage);
    workForm->addRow(QStringLiteral("Fehlstunden:"), m_fehlstunden);
    workForm->addRow(QStringLiteral("Eintritt:"), m_eintritt);
    workForm->addRow(QStringLiteral("Austritt:"), m_austritt);

    auto *bank = new QGroupBox(QStringLiteral("Bankverbindung"), page);
    m_bankname = newColumnField(bank, QStringLiteral("BANKNAME"), data(), techniker("BANKNAME"));
    m_blz = newColumnField(bank, QStringLiteral("BLZ"), data(), techniker("BLZ"));
    m_bankkontonr = newColumnField(bank, QStringLiteral("BANKKONTONR"), data(), techniker("BANKKONTONR"));
    auto *bankForm = new QFormLayout(bank);
    bankForm->addRow(QStringLiteral("Bank:"), m_bankname);
    bankForm->addRow(QStringLiteral("BLZ:"), m_blz);
    bankForm->addRow(QStringLiteral("Konto-Nr.:"), m_bankkontonr);

    auto *grid = new QGridLayout(page);
    grid->addWidget(work, 0, 0);
    // AlignTop keeps the bank group at its own height next to the taller work group.
    grid->addWidget(bank, 0, 1, Qt::AlignTop);
    grid->setRowStretch(1, 1);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    return page;
}

QWidget *TfrmTechniker::makeInfoPage()
{
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("tsInfo"));
    m_geburtstag = new DateField(page, QStringLiteral("Geburtstag"));
    m_infotext = newColumnMemo(page, QStringLiteral("Infotext"), data(), techniker("INFOTEXT"));
    auto *form = new QFormLayout(page);
    form->addRow(QStringLiteral("Geburtstag:"), m_geburtstag);
    form->addRow(QStringLiteral("Info:"), m_infotext);
    return page;
}

void TfrmTechniker::makePrintMenu()
{
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("popDrucken"));
    // "Technikerliste" does the same as the button itself. With MenuButtonPopup, a click on the
    // button prints the list and its arrow opens this menu.
    menu->addAction(QStringLiteral("Technikerliste"), this, [this] { printRecord(); });
    menu->addAction(QStringLiteral("Technikerprovision"), this, [this] { printCommission(); });
    menu->addAction(QStringLiteral("Technikerumsatz"), this, [this] {
            data().services().revenueReports(this, RevenueReportCommand::TechnicianYearList);
        })->setEnabled(static_cast<bool>(data().services().revenueReports));
    QToolButton *print = commandButton(Print);
    print->setMenu(menu);
    print->setPopupMode(QToolButton::MenuButtonPopup);
}

QString TfrmTechniker::helpTopic() const
{
    // The help topic follows the tab shown; the "Kopfdaten" topic also covers any other index.
    switch (pages()->currentIndex()) {
    case ParameterPage: return QStringLiteral("velmodental.chm::/html/ew_technikerparameter.html");
    case InfoPage: return QStringLiteral("velmodental.chm::/html/ew_technikerinfo.html");
    default: return QStringLiteral("velmodental.chm::/html/ew_technikerkopfdaten.html");
    }
}

// The focus starts on the short name because the number field cannot take focus.
QWidget *TfrmTechniker::firstField() const { return m_krz; }

void TfrmTechniker::showRecord(const TechnicianRecord &r)
{
    showQuietly([&] {
        // The loaded record is kept in m_record so that editedRecord can build on it.
        m_record = r;
        // Number 0 stands for a new record and shows an empty field.
        m_nr->setText(r.nr > 0 ? QString::number(r.nr) : QString());
        m_krz->setText(r.krz);
        m_name->setText(r.name);
        m_vorname->setText(r.vorname);
        // nullIfNone shows a missing salutation or department as no choice; optionalNumber in
        // editedRecord turns it back.
        m_anrede->setValue(nullIfNone(r.anredeNr));
        m_strasse->setText(r.strasse);
        m_plz->setText(r.plz);
        m_ort->setText(r.ort);
        m_tel1->setText(r.tel1);
        m_tel2->setText(r.tel2);
        m_fax->setText(r.fax);
        m_abteilung->setValue(nullIfNone(r.abteilungsNr));
        m_sollUmsatz->setValue(r.sollUmsatzProMonat);
        m_provisionsfaktor->setValue(r.provisionsfaktor);
        m_sollzeit->setValue(r.sollzeitMinProTag);
        m_urlaubstage->setValue(r.urlaubstage);
        m_fehlstunden->setValue(r.fehlstunden);
        m_eintritt->setNullableDate(r.eintritt);
        m_austritt->setNullableDate(r.austritt);
        m_bankname->setText(r.bankname);
        m_blz->setText(r.blz);
        m_bankkontonr->setText(r.bankkontonr);
        m_geburtstag->setNullableDate(r.geburtstag);
        m_infotext->setPlainText(r.infotext);
        m_stamps->show(r.stamps);
    });
}

bool TfrmTechniker::showStored(int nr)
{
    // An empty optional means there is no technician with this number. The fields then keep what
    // they showed, and false tells the base to fall back.
    const std::optional<TechnicianRecord> record = m_store.load(nr);
    if (record)
        showRecord(*record);
    return record.has_value();
}

// A default-built record has number 0, which the base treats as new.
void TfrmTechniker::showEmpty() { showRecord(TechnicianRecord{}); }

TechnicianRecord TfrmTechniker::editedRecord() const
{
    // Only the fields are read back. Number and stamps come from m_record unchanged.
    TechnicianRecord r = m_record;
    r.krz = m_krz->text();
    r.name = m_name->text();
    r.vorname = m_vorname->text();
    r.anredeNr = optionalNumber(m_anrede->value());
    r.strasse = m_strasse->text();
    r.plz = m_plz->text();
    r.ort = m_ort->text();
    r.tel1 = m_tel1->text();
    r.tel2 = m_tel2->text();
    r.fax = m_fax->text();
    r.abteilungsNr = optionalNumber(m_abteilung->value());
    r.sollUmsatzProMonat = m_sollUmsatz->value();
    r.provisionsfaktor = m_provisionsfaktor->value();
    r.sollzeitMinProTag = m_sollzeit->value();
    r.urlaubstage = m_urlaubstage->value();
    r.fehlstunden = m_fehlstunden->value();
    r.eintritt = m_eintritt->nullableDate();
    r.austritt = m_austritt->nullableDate();
    r.bankname = m_bankname->text();
    r.blz = m_blz->text();
    r.bankkontonr = m_bankkontonr->text();
    r.geburtstag = m_geburtstag->nullableDate();
    r.infotext = m_infotext->toPlainText();
    return r;
}

std::optional<MissingField> TfrmTechniker::missingField() const
{
    // Returns the first required field that is empty in the record as edited, together with the
    // message and the control name the base uses for focusControl.
    return firstMissingTechnicianField(editedRecord());
}

void TfrmTechniker::storeShown()
{
    TechnicianRecord record = editedRecord();
    // save writes the number into the local copy, the new one after an insert. Only that number
    // goes back into m_record; saveRecord then reloads the whole record through showStored.
    m_store.save(record);
    m_record.nr = record.nr;
}

void TfrmTechniker::printRecord()
{
    // Prints the whole technician list, not only the technician shown.
    data().services().printList(listkind::Technikerliste);
}

// The commission of the technician on screen for the current month.
void TfrmTechniker::printCommission()
{
    // Uses the stored number: a new record that has not been saved yet gets the message instead.
    if (m_record.nr <= 0) {
        showInformation(QStringLiteral("Bitte wählen Sie zuerst einen Techniker."));
        return;
    }
    const MonthBounds month = monthBounds(run().currentDay());
    ListArguments arguments;
    arguments.number = m_record.nr;
    arguments.from = month.firstOfMonth;
    // For a current day in some month, the range runs from its first day to the day before the
    // next month's first, so the month's length never has to be known.
    arguments.to = month.firstOfNextMonth.addDays(-1);
    data().services().printList(listkind::TechnikerProvision, arguments);
}

}
