/*
 * Builds the customer editor window: three tabs of fields, most bound to KUNDEN columns, a print
 * menu with revenue reports, and a photo. showRecord copies a CustomerRecord into the widgets
 * inside showQuietly and keeps it as m_record; editedRecord starts from m_record and overwrites
 * only what the widgets hold, so the number, stamps and anything without a control pass through a
 * save unchanged. storeShown saves through the CustomerStore and copies the new number back. The
 * constructor builds the pages before filling the choice boxes, because those boxes are created by
 * the page builders.
 */
#include "masterdata/ui/customerwindow.h"
#include "exchange/bankaccount.h"
#include "data/listreports.h"
#include "common/messages.h"
#include "common/runvalues.h"
#include "common/searchdefinitions.h"
#include "widgets/recordfields.h"
#include "widgets/windowutils.h"
#include "data/datamodule.h"
#include "masterdata/choicelists.h"
#include "masterdata/searches.h"

#include <QApplication>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmo {

namespace {

// Names a KUNDEN column for the column-bound fields built below.
ColumnRef kunden(const char *column) { return {QStringLiteral("KUNDEN"), QLatin1String(column)}; }

// Tab indexes in the order the constructor adds the tabs; helpTopic depends on this order.
enum Page { DataPage, ParameterPage, InfoPage };

// The photo label's fixed size; showPhoto scales pictures to fit within it.
const QSize kPhotoSize(220, 220);

// Puts two widgets side by side without margins; with the default stretch 3 the right one gets
// three quarters of the width, e.g. PLZ 1 : Ort 3.
QWidget *pair(QWidget *parent, QWidget *left, QWidget *right, int rightStretch = 3)
{
    auto *box = new QWidget(parent);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(left, 1);
    row->addWidget(right, rightStretch);
    return box;
}

}

// The base is given the table name, the customer search and the run value holding the current
// customer number.
TfrmKunden::TfrmKunden(TdmAllData &data, TEntryStatus mode, QWidget *parent)
    : RecordEditorWindow(data, {QStringLiteral("KUNDEN"), &searchdefs::customers(), &run().currentKundenNr, true},
                         parent),
      m_store(data), m_stamps(std::make_unique<StampFields>())
{
    setObjectName(QStringLiteral("frmKunden"));
    setWindowTitle(QStringLiteral("Kunden"));
    makePrintMenu();

    auto *pageControl = new QTabWidget(this);
    pageControl->setObjectName(QStringLiteral("pcKunden"));
    pageControl->addTab(makeDataPage(), QStringLiteral("Daten"));
    pageControl->addTab(makeParameterPage(), QStringLiteral("Parameter"));
    pageControl->addTab(makeInfoPage(), QStringLiteral("Info"));

    // The choice boxes exist only after the three page builders above have run.
    m_anrede->setChoices(salutationChoices(data));
    m_titel->setChoices(titleChoices(data));
    m_preisliste->setChoices(priceListChoices(data));
    // Each billing region adds its name as the shown text and its code as the value.
    for (const BillingRegion &region : billingRegions())
        m_abrbereich->addChoice(region.name, region.code);

    applyStandardSize(this);
    // Called last, once every field and choice list exists.
    finishSetUp(pageControl, mode);
}

TfrmKunden::~TfrmKunden() = default;

QWidget *TfrmKunden::makeDataPage()
{
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("tsDaten"));

    auto *person = new QGroupBox(QStringLiteral("Kunde"), page);
    m_nr = newTextField(person, QStringLiteral("Nr"), 12);
    // The number comes only from the stored record: it is shown but can be neither typed into nor
    // focused.
    m_nr->setReadOnly(true);
    m_nr->setFocusPolicy(Qt::NoFocus);
    m_krz = newColumnField(person, QStringLiteral("Krz"), data(), kunden("KRZ"));
    m_anrede = new ChoiceBox(person, QStringLiteral("Anrede"));
    m_titel = new ChoiceBox(person, QStringLiteral("Titel"));
    m_name = newColumnField(person, QStringLiteral("Name"), data(), kunden("NAME"));
    auto *personForm = new QFormLayout(person);
    personForm->addRow(QStringLiteral("Nr.:"), m_nr);
    personForm->addRow(QStringLiteral("Kürzel:"), m_krz);
    personForm->addRow(QStringLiteral("Anrede:"), m_anrede);
    personForm->addRow(QStringLiteral("Titel:"), m_titel);
    personForm->addRow(QStringLiteral("Name:"), m_name);

    auto *address = new QGroupBox(QStringLiteral("Adresse"), page);
    m_strasse = newColumnField(address, QStringLiteral("Strasse"), data(), kunden("STRASSE"));
    m_plz = newColumnField(address, QStringLiteral("PLZ"), data(), kunden("PLZ"));
    m_ort = newColumnField(address, QStringLiteral("Ort"), data(), kunden("ORT"));
    m_land = newColumnField(address, QStringLiteral("Land"), data(), kunden("LAND"));
    auto *addressForm = new QFormLayout(address);
    addressForm->addRow(QStringLiteral("Straße:"), m_strasse);
    addressForm->addRow(QStringLiteral("PLZ / Ort:"), pair(address, m_plz, m_ort));
    addressForm->addRow(QStringLiteral("Land:"), m_land);

    auto *phones = new QGroupBox(QStringLiteral("Telefon"), page);
    m_tel1 = newColumnField(phones, QStringLiteral("Tel1"), data(), kunden("TEL1"));
    m_tel2 = newColumnField(phones, QStringLiteral("Tel2"), data(), kunden("TEL2"));
    m_tel3 = newColumnField(phones, QStringLiteral("Tel3"), data(), kunden("TEL3"));
    m_tel4 = newColumnField(phones, QStringLiteral("Tel4"), data(), kunden("TEL4"));
    m_fax = newColumnField(phones, QStringLiteral("Fax"), data(), kunden("FAX"));
    m_email = newColumnField(phones, QStringLiteral("Email"), data(), kunden("EMAIL"));
    auto *phoneForm = new QFormLayout(phones);
    phoneForm->addRow(QStringLiteral("Dienstlich:"), m_tel1);
    phoneForm->addRow(QStringLiteral("Mobil:"), m_tel2);
    phoneForm->addRow(QStringLiteral("Privat:"), m_tel3);
    phoneForm->addRow(QStringLiteral("Sonst.:"), m_tel4);
    phoneForm->addRow(QStringLiteral("Fax:"), m_fax);
    phoneForm->addRow(QStringLiteral("E-Mail:"), m_email);

    auto *numbers = new QGroupBox(QStringLiteral("Abrechnung"), page);
    m_kzvnr = newColumnField(numbers, QStringLiteral("KZVNR"), data(), kunden("KZVNR"));
    m_zanr = newColumnField(numbers, QStringLiteral("ZANR"), data(), kunden("ZANR"));
    auto *numberForm = new QFormLayout(numbers);
    numberForm->addRow(QStringLiteral("KZV-Nr.:"), m_kzvnr);
    numberForm->addRow(QStringLiteral("ZA-Nr:"), m_zanr);
    // The billing region is kept with the record but not shown.
    m_abrbereich = new ChoiceBox(numbers, QStringLiteral("ABRBEREICH"));
    // The hidden box still holds the region, so showRecord and editedRecord carry it through a
    // save.
    m_abrbereich->hide();
    auto *regionLabel = new QLabel(QStringLiteral("Abr.-Bereich:"), numbers);
    regionLabel->setObjectName(QStringLiteral("lblABRBEREICH"));
    // The label is hidden together with its box.
    regionLabel->hide();

    // Phones span rows 0 and 1 on the right beside customer and address; the stamps sit under the
    // address and the billing numbers under the phones; the empty row 3 takes the spare height.
    auto *grid = new QGridLayout(page);
    grid->addWidget(person, 0, 0);
    grid->addWidget(phones, 0, 1, 2, 1);
    grid->addWidget(address, 1, 0);
    grid->addWidget(numbers, 2, 1);
    grid->addWidget(m_stamps->makeGroup(page), 2, 0);
    grid->setRowStretch(3, 1);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    return page;
}

QWidget *TfrmKunden::makeParameterPage()
{
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("tsParameter"));

    auto *bank = new QGroupBox(QStringLiteral("Bankverbindung"), page);
    m_blz = newColumnField(bank, QStringLiteral("BLZ"), data(), kunden("BLZ"));
    m_kontonr = newColumnField(bank, QStringLiteral("KONTONR"), data(), kunden("KONTONR"));
    m_bank = newColumnField(bank, QStringLiteral("BANK"), data(), kunden("BANK"));
    m_iban = newColumnField(bank, QStringLiteral("IBAN"), data(), kunden("IBAN"));
    m_bic = newColumnField(bank, QStringLiteral("BIC"), data(), kunden("BIC"));
    // The fields are created BLZ first, but the form rows alone decide the display order, IBAN
    // first.
    auto *bankForm = new QFormLayout(bank);
    bankForm->addRow(QStringLiteral("IBAN:"), m_iban);
    bankForm->addRow(QStringLiteral("BIC:"), m_bic);
    bankForm->addRow(QStringLiteral("BLZ:"), m_blz);
    bankForm->addRow(QStringLiteral("Konto-Nr.:"), m_kontonr);
    bankForm->addRow(QStringLiteral("Bank:"), m_bank);

    auto *priceList = new QGroupBox(QStringLiteral("Diese Preisliste als Voreingabe benutzen"), page);
    m_preisliste = new ChoiceBox(priceList, QStringLiteral("PreisLstGesetzlich"));
    auto *priceListLayout = new QVBoxLayout(priceList);
    priceListLayout->addWidget(m_preisliste);

    auto *payment = new QGroupBox(QStringLiteral("Zahlungsoptionen"), page);
    m_skonto = new QDoubleSpinBox(payment);
    m_skonto->setObjectName(QStringLiteral("Skonto"));
    // Discount in percent, from 0 to 100 with two decimals.
    m_skonto->setRange(0, 100);
    m_skonto->setSingleStep(1);
    m_skonto->setDecimals(2);
    m_zahlungsziel = new QSpinBox(payment);
    m_zahlungsziel->setObjectName(QStringLiteral("ZAHLUNGSZIEL"));
    // Payment term in days, from 0 to 9999.
    m_zahlungsziel->setRange(0, 9999);
    keepCompact(m_skonto);
    keepCompact(m_zahlungsziel);
    // The DATEV debtor account; 0 shows "automatisch": the base of the DATEV settings + the customer's number.
    m_debitorKonto = new QSpinBox(payment);
    m_debitorKonto->setObjectName(QStringLiteral("DEBITORKONTO"));
    m_debitorKonto->setRange(0, 999999999);
    // The special text replaces the minimum 0 in the display; editedRecord turns 0 back into no
    // account.
    m_debitorKonto->setSpecialValueText(QStringLiteral("automatisch"));
    m_debitorKonto->setButtonSymbols(QAbstractSpinBox::NoButtons);
    auto *paymentForm = new QFormLayout(payment);
    paymentForm->addRow(QStringLiteral("Skonto (%):"), m_skonto);
    paymentForm->addRow(QStringLiteral("Zahlungsziel (Tage):"), m_zahlungsziel);
    paymentForm->addRow(QStringLiteral("Debitorenkonto (DATEV):"), m_debitorKonto);
    m_keineMahnungen = new QCheckBox(QStringLiteral("Keine Mahnungen"), payment);
    m_keineMahnungen->setObjectName(QStringLiteral("cbKeineMahnungen"));
    // The check box is not a column field, so, like loadPhoto, it reports its change itself
    // through markModified.
    connect(m_keineMahnungen, &QCheckBox::toggled, this, [this] { markModified(); });
    paymentForm->addRow(QString(), m_keineMahnungen);
    // Filled by showRecord from the open-amount service; the user cannot edit it.
    m_openAmount = new QLabel(payment);
    m_openAmount->setObjectName(QStringLiteral("lblOffen"));
    paymentForm->addRow(QStringLiteral("Offene Posten:"), m_openAmount);

    auto *grid = new QGridLayout(page);
    grid->addWidget(bank, 0, 0, 2, 1);
    grid->addWidget(priceList, 0, 1);
    grid->addWidget(payment, 1, 1);
    grid->setRowStretch(2, 1);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    return page;
}

QWidget *TfrmKunden::makeInfoPage()
{
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("tsInfo"));

    m_geburtstag = new DateField(page, QStringLiteral("Geburtstag"));
    m_infotext = newColumnMemo(page, QStringLiteral("Infotext"), data(), kunden("INFOTEXT"));
    m_photoView = new QLabel(page);
    m_photoView->setObjectName(QStringLiteral("Photo"));
    // The label keeps its size whatever picture is loaded.
    m_photoView->setFixedSize(kPhotoSize);
    m_photoView->setFrameShape(QFrame::StyledPanel);
    m_photoView->setAlignment(Qt::AlignCenter);
    auto *pictureButton = new QPushButton(QStringLiteral("&Bild"), page);
    pictureButton->setObjectName(QStringLiteral("btnBild"));
    // The button opens a file dialog; a chosen file replaces the photo only if it holds a readable
    // image.
    connect(pictureButton, &QPushButton::clicked, this, &TfrmKunden::choosePhotoFile);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Geburtstag:"), m_geburtstag);
    form->addRow(QStringLiteral("Info:"), m_infotext);
    auto *pictureColumn = new QVBoxLayout;
    pictureColumn->addWidget(m_photoView);
    pictureColumn->addWidget(pictureButton, 0, Qt::AlignLeft);
    pictureColumn->addStretch(1);

    auto *layout = new QHBoxLayout(page);
    layout->addLayout(form, 1);
    layout->addLayout(pictureColumn);
    return page;
}

void TfrmKunden::makePrintMenu()
{
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("popDrucken"));
    // Prints the list of all customers, not just the one shown.
    menu->addAction(QStringLiteral("Liste aller Kunden"), this, [this] { printRecord(); });
    // An entry is enabled only when the revenue report service is set at the time the menu is
    // built; a click looks it up again through data() and passes this window as owner.
    const auto revenueEntry = [this](QMenu *into, const QString &text, RevenueReportCommand command) {
        const auto &revenueReports = data().services().revenueReports;
        into->addAction(text, this, [this, command] { data().services().revenueReports(this, command); })
            ->setEnabled(static_cast<bool>(revenueReports));
    };
    QMenu *revenue = menu->addMenu(QStringLiteral("Kundenumsätze"));
    revenueEntry(revenue, QStringLiteral("Diagramm"), RevenueReportCommand::CustomerChart);
    revenueEntry(revenue, QStringLiteral("Bericht"), RevenueReportCommand::CustomerPeriodList);
    // The yearly list sits directly in the print menu, the chart and the period report in the
    // Kundenumsätze submenu.
    revenueEntry(menu, QStringLiteral("Kundenjahresumsätze"), RevenueReportCommand::CustomerYearList);
    QToolButton *print = commandButton(Print);
    print->setMenu(menu);
    // With MenuButtonPopup the button's own click keeps its default action and only its arrow
    // opens this menu.
    print->setPopupMode(QToolButton::MenuButtonPopup);
}

QString TfrmKunden::helpTopic() const
{
    // Chooses the help page by the current tab; the data page and any other index get the
    // head-data page.
    switch (pages()->currentIndex()) {
    case ParameterPage: return QStringLiteral("velmodental.chm::/html/ew_kundenparameter.html");
    case InfoPage: return QStringLiteral("velmodental.chm::/html/ew_kundeninfo.html");
    default: return QStringLiteral("velmodental.chm::/html/ew_kundenkopfdaten.html");
    }
}

// The short name gets the first focus because the number field takes none.
QWidget *TfrmKunden::firstField() const { return m_krz; }

void TfrmKunden::showRecord(const CustomerRecord &r)
{
    QString open;
    const auto &openAmountOf = data().services().customerOpenAmount;
    // Asked only for a stored customer (nr above 0) and only when the service exists; a new record
    // shows an empty amount.
    if (r.nr > 0 && openAmountOf) {
        try {
            open = openAmountOf(r.nr);
        } catch (const std::exception &e) {
            open = QString::fromUtf8(e.what());
        }
    }
    m_openAmount->setText(open);
    showQuietly([&] {
        // m_record is set before the widgets, so editedRecord later starts from exactly this
        // record.
        m_record = r;
        m_nr->setText(r.nr > 0 ? QString::number(r.nr) : QString());
        m_krz->setText(r.krz);
        m_anrede->setValue(nullIfNone(r.anrede));
        m_titel->setValue(nullIfNone(r.titel));
        m_name->setText(r.name);
        m_strasse->setText(r.strasse);
        m_plz->setText(r.plz);
        m_ort->setText(r.ort);
        m_land->setText(r.land);
        m_tel1->setText(r.tel1);
        m_tel2->setText(r.tel2);
        m_tel3->setText(r.tel3);
        m_tel4->setText(r.tel4);
        m_fax->setText(r.fax);
        m_email->setText(r.email);
        m_kzvnr->setText(r.kzvnr);
        m_zanr->setText(r.zanr);
        m_abrbereich->setValue(nullIfEmpty(r.abrbereich));
        m_blz->setText(r.blz);
        m_kontonr->setText(r.kontonr);
        // The IBAN is shown formatted, and editedRecord reads back the text as it is displayed.
        m_iban->setText(formattedIban(r.iban));
        m_bic->setText(r.bic);
        m_bank->setText(r.bank);
        m_preisliste->setValue(nullIfNone(r.plGesetzlich));
        m_skonto->setValue(r.skonto);
        m_zahlungsziel->setValue(r.zahlungsziel);
        // No account shows as 0, which the box displays as "automatisch".
        m_debitorKonto->setValue(r.debitorKonto.value_or(0));
        m_keineMahnungen->setChecked(r.keineMahnungen);
        m_geburtstag->setNullableDate(r.geburtstag);
        m_infotext->setPlainText(r.infotext);
        // The photo bytes live in m_photo, not in a widget, and editedRecord puts them back into
        // the record.
        m_photo = r.photo;
        showPhoto();
        m_stamps->show(r.stamps);
    });
}

bool TfrmKunden::showStored(int nr)
{
    // Returns false when no customer has this number, leaving the shown record unchanged.
    const std::optional<CustomerRecord> record = m_store.load(nr);
    if (record)
        showRecord(*record);
    return record.has_value();
}

// A default record has nr 0, so the number field stays empty and no open amount is asked for.
void TfrmKunden::showEmpty() { showRecord(CustomerRecord{}); }

CustomerRecord TfrmKunden::editedRecord() const
{
    // Copying m_record keeps nr, stamps and every value that has no control here.
    CustomerRecord r = m_record;
    r.krz = m_krz->text();
    r.anrede = optionalNumber(m_anrede->value());
    r.titel = optionalNumber(m_titel->value());
    r.name = m_name->text();
    r.strasse = m_strasse->text();
    r.plz = m_plz->text();
    r.ort = m_ort->text();
    r.land = m_land->text();
    r.tel1 = m_tel1->text();
    r.tel2 = m_tel2->text();
    r.tel3 = m_tel3->text();
    r.tel4 = m_tel4->text();
    r.fax = m_fax->text();
    r.email = m_email->text();
    r.kzvnr = m_kzvnr->text();
    r.zanr = m_zanr->text();
    // An unset region reads back as an empty string.
    r.abrbereich = m_abrbereich->value().toString();
    r.blz = m_blz->text();
    r.kontonr = m_kontonr->text();
    r.iban = m_iban->text();
    r.bic = m_bic->text();
    r.bank = m_bank->text();
    r.plGesetzlich = optionalNumber(m_preisliste->value());
    r.skonto = m_skonto->value();
    r.zahlungsziel = m_zahlungsziel->value();
    // 0 ("automatisch") becomes no account; e.g. 0 gives std::nullopt, 12345 gives 12345.
    r.debitorKonto = m_debitorKonto->value() > 0 ? std::optional<int>(m_debitorKonto->value()) : std::nullopt;
    r.keineMahnungen = m_keineMahnungen->isChecked();
    r.geburtstag = m_geburtstag->nullableDate();
    r.infotext = m_infotext->toPlainText();
    r.photo = m_photo;
    return r;
}

// Checks the values as edited on screen, not the stored record.
std::optional<MissingField> TfrmKunden::missingField() const { return firstMissingCustomerField(editedRecord()); }

void TfrmKunden::storeShown()
{
    CustomerRecord record = editedRecord();
    m_store.save(record);
    // Copying the number back makes the next store from this window an update rather than a second
    // insert.
    m_record.nr = record.nr;
}

void TfrmKunden::showPhoto()
{
    QPixmap picture;
    // Empty or unreadable bytes leave a null pixmap, and an empty pixmap then clears the label.
    if (!m_photo.isEmpty())
        picture.loadFromData(m_photo);
    m_photoView->setPixmap(picture.isNull() ? QPixmap()
                                            : picture.scaled(kPhotoSize, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

bool TfrmKunden::loadPhoto(const QString &fileName)
{
    QFile file(fileName);
    // A file that cannot be opened yields no bytes, which fail the image check and give the same
    // message.
    const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    if (QImage::fromData(bytes).isNull()) {
        showError(QStringLiteral("Die Datei \"%1\" enthält kein lesbares Bild.").arg(fileName));
        return false;
    }
    // The file's bytes are kept exactly as read; only the view shows a scaled copy.
    m_photo = bytes;
    showPhoto();
    markModified();
    return true;
}

void TfrmKunden::choosePhotoFile()
{
    const QString file = QFileDialog::getOpenFileName(
        this, QStringLiteral("Bild laden"), QString(),
        QStringLiteral("Bilder (*.png *.jpg *.jpeg *.bmp *.gif);;Alle Dateien (*)"));
    // Cancelling the dialog returns an empty name and changes nothing.
    if (!file.isEmpty())
        loadPhoto(file);
}

bool TfrmKunden::eventFilter(QObject *watched, QEvent *event)
{
    // Ctrl+Q does not close the window while the e-mail address is typed.
    if (event->type() == QEvent::KeyPress && QApplication::focusWidget() == m_email) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // The keypad flag is masked out so only Ctrl alone with Q matches; returning false skips
        // the base filter and leaves the key to the e-mail field.
        if (key->key() == Qt::Key_Q && (key->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier)
            return false;
    }
    return RecordEditorWindow::eventFilter(watched, event);
}

void TfrmKunden::printRecord()
{
    // Prints the full customer list through the print service, whatever record is shown.
    data().services().printList(listkind::Kundenliste);
}

}
