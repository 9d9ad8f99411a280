/*
 * Edits the single record of laboratory settings in a tabbed dialog: address and XML interface,
 * logo, footer, texts, mail and e-invoice, plus DATEV and dunning pages that handle their own
 * data. The constructor builds the pages, limits fields to their column lengths, loads a
 * LaborDaten through m_store, shows it and snapshots all control texts. accept stores the dunning
 * page and saves editedData(), which is the loaded record overlaid with the widget values. It then
 * saves DATEV, and closes only when all three succeed.
 */
#include "shell/ui/labordatenwindow.h"
#include "books/ui/datevsettingspage.h"
#include "books/ui/dunningsettingspage.h"
#include "widgets/dialogbuttons.h"
#include "widgets/fieldlimits.h"
#include "common/messages.h"
#include "common/runvalues.h"
#include "widgets/help.h"
#include "exchange/xmlinvoicedocument.h"
#include "common/paymentterms.h"
#include "data/conformitytext.h"
#include "shell/ui/optionsradiogroup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include <limits>

namespace velmo {

namespace {

// An SSL choice's value is its index minus one: "Kein SSL" is −1.
constexpr int kSslOffset = -1;
// The enciphered password must fit into SMTPPASSWORD's 512 characters.
constexpr int kPasswordLength = 100;

// The object name is the LABORDATEN column name; the constructor later uses it to look up that
// column's length. maxLength is the first cap on input.
QLineEdit *makeEdit(const QString &column, int maxLength, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(column);
    edit->setMaxLength(maxLength);
    return edit;
}

// A radio group's value, or the stored one while none of its choices is checked (a value the group
// does not offer stays as it is).
int valueOf(const RadioGroup *group, int offset, int stored)
{
    // For example, with "SSL v2" checked the index is 1, giving 1 + (−1) = 0. With no choice
    // checked, a stored 7 stays 7.
    return group->itemIndex() < 0 ? stored : group->itemIndex() + offset;
}

// Tooltips for the two generator buttons on the texts page.
const QString kHintDays = QStringLiteral(
    "Text mit ZAHLUNGSZIEL IN TAGEN automatisch generieren\nBasierend auf \n"
    "Optionen/Auftragswesen/Skonto auf Leistungen, bzw.\n-/Skonto auf Materialien");
const QString kHintDate = QStringLiteral(
    "Text mit ZIELDATUM automatisch generieren:\nBasierend auf \n"
    "Optionen/Auftragswesen/Skonto auf Leistungen, bzw.\n-/Skonto auf Materialien");

}

TfrmLabordaten::TfrmLabordaten(TdmAllData &data, QWidget *parent)
    : QDialog(parent), m_store(data, run().cipherKey)
{
    setObjectName(QStringLiteral("frmLabordaten"));
    setWindowTitle(QStringLiteral("Labordaten"));

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("pcLabordaten"));
    // Each make…Page call sets the field pointers that showData, editedData and the length loop
    // below rely on, so the pages must exist before those run.
    m_pages->addTab(makeLaborPage(), QStringLiteral("Labordaten"));
    m_pages->addTab(makeLogoPage(), QStringLiteral("Logo"));
    m_pages->addTab(makeFooterPage(), QStringLiteral("Fußzeile"));
    m_pages->addTab(makeTextsPage(), QStringLiteral("Texte"));
    m_pages->addTab(makeMailPage(), QStringLiteral("Email"));
    m_pages->addTab(makeEInvoicePage(), QStringLiteral("E-Rechnung"));
    m_datev = new DatevSettingsPage(data, this);
    m_pages->addTab(m_datev, QStringLiteral("DATEV"));
    m_dunning = new DunningSettingsPage(data, m_pages);
    m_pages->addTab(m_dunning, QStringLiteral("Mahnwesen"));

    QDialogButtonBox *buttons = newOkCancelButtons(this);
    QPushButton *help = buttons->addButton(QStringLiteral("&Hilfe"), QDialogButtonBox::HelpRole);
    help->setObjectName(QStringLiteral("btnHelp"));
    connect(buttons, &QDialogButtonBox::accepted, this, &TfrmLabordaten::accept);
    connect(help, &QPushButton::clicked, this,
            [] { showHelpTopic(QStringLiteral("velmodental.chm::/html/system_drucken.html")); });

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_pages);
    layout->addWidget(buttons);
    resize(720, 520);

    // Fields stored as typed in a column of LABORDATEN (named after it) take no more than it holds.
    const ColumnLengths lengths = ColumnLengths::of(data);
    // findChildren reaches every line edit on all pages, including those inside the DATEV and
    // dunning pages. Only edits whose object name is a LABORDATEN column get that column's limit.
    // The SMTP password is skipped because its field holds the plain text while the column holds
    // the enciphered form, so kPasswordLength limits it instead.
    for (QLineEdit *field : findChildren<QLineEdit *>()) {
        if (field != m_smtpPassword && lengths.has({QStringLiteral("LABORDATEN"), field->objectName()}))
            limitToColumn(field, lengths, {QStringLiteral("LABORDATEN"), field->objectName()});
    }
    // The two memos have no length limit of their own, and they are limited here without the has()
    // check.
    for (QPlainTextEdit *memo : {m_konfSatz, m_zahlungsbedingungen})
        limitToColumn(memo, lengths, {QStringLiteral("LABORDATEN"), memo->objectName()});

    // Loading must come before showData and the snapshot. m_loaded is kept as the base that
    // editedData copies.
    m_loaded = m_store.load();
    showData(m_loaded);
    // In accept, this snapshot is compared with the texts at save time to find the changed
    // controls handed to storeOrAskOnUpdateError.
    m_shownTexts = controlTexts(this);
}

TfrmLabordaten::~TfrmLabordaten() = default;

QWidget *TfrmLabordaten::makeLaborPage()
{
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("tsLabordaten"));
    m_laborId = makeEdit(QStringLiteral("LABORID"), 20, page);
    m_name = makeEdit(QStringLiteral("NAME"), 100, page);
    m_strasse = makeEdit(QStringLiteral("STRASSE"), 50, page);
    m_plz = makeEdit(QStringLiteral("PLZ"), 10, page);
    m_ort = makeEdit(QStringLiteral("ORT"), 50, page);
    m_herstellerOrt = makeEdit(QStringLiteral("HERSTELLERORT"), 20, page);
    m_xmlVersion = new QComboBox(page);
    m_xmlVersion->setObjectName(QStringLiteral("XMLVERSION"));
    // Each item's data is the stored form of its interface version. showData selects the item by
    // this data, and editedData writes it back.
    m_xmlVersion->addItem(QStringLiteral("Standard (KZBV-VDZI)"),
                          storedXmlInterfaceVersion(XmlInterfaceVersion::Standard));
    m_xmlVersion->addItem(QStringLiteral("Version 4.5 (KZBV-VDZI-VDDS)"),
                          storedXmlInterfaceVersion(XmlInterfaceVersion::V45));

    // Kept for the billing area of older versions; not in use.
    auto *abrBereich = new QComboBox(page);
    abrBereich->setObjectName(QStringLiteral("ABRBEREICH"));
    abrBereich->addItems({"BE", "BBG", "BW", "BY", "HB", "HH", "HS", "MVO", "NR", "NS", "RP", "SAA", "SA", "SAN",
                          "SH", "TH", "WL"});
    abrBereich->setEnabled(false);
    auto *abrLabel = new QLabel(QStringLiteral("Abr.-Bereich:"), page);

    auto *plzOrt = new QHBoxLayout;
    // PLZ and Ort share one row with a stretch ratio of 1 to 4.
    plzOrt->addWidget(m_plz, 1);
    plzOrt->addWidget(m_ort, 4);
    auto *form = new QFormLayout(page);
    form->addRow(QStringLiteral("ID:"), m_laborId);
    form->addRow(QStringLiteral("Name:"), m_name);
    form->addRow(QStringLiteral("Straße:"), m_strasse);
    form->addRow(QStringLiteral("PLZ/Ort:"), plzOrt);
    form->addRow(QStringLiteral("Herst.-Ort:"), m_herstellerOrt);
    form->addRow(QStringLiteral("XML-Schnittstelle:"), m_xmlVersion);
    form->addRow(abrLabel, abrBereich);
    // Hidden together with its label. showData still selects the stored area, but editedData never
    // reads the combo, so the loaded value is saved unchanged.
    abrLabel->hide();
    abrBereich->hide();
    return page;
}

QWidget *TfrmLabordaten::makeLogoPage()
{
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("tsLogo"));
    m_logoPicture = new QLabel(page);
    m_logoPicture->setObjectName(QStringLiteral("LOGO"));
    // The fixed size matches the "680 x 120 Pixel" hint shown below it.
    m_logoPicture->setFixedSize(680, 120);
    m_logoPicture->setFrameShape(QFrame::Box);
    m_logoPicture->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto *size = new QLabel(QStringLiteral("680 x 120 Pixel"), page);
    m_logoStretch = new QCheckBox(QStringLiteral("Anpassen"), page);
    m_logoStretch->setObjectName(QStringLiteral("LOGOSTRECH"));
    // Toggling "Anpassen" scales the picture to the frame at once. The flag itself is read back
    // from the checkbox in editedData.
    connect(m_logoStretch, &QCheckBox::toggled, m_logoPicture, &QLabel::setScaledContents);
    auto *load = new QPushButton(QStringLiteral("Laden..."), page);
    load->setObjectName(QStringLiteral("btnLogoLaden"));
    connect(load, &QPushButton::clicked, this, &TfrmLabordaten::loadLogo);
    auto *clear = new QPushButton(QStringLiteral("Entfernen"), page);
    clear->setObjectName(QStringLiteral("btnLogoEntfernen"));
    connect(clear, &QPushButton::clicked, this, [this] {
        // Removing only clears the bytes held by the dialog; the empty logo is saved only when OK
        // is pressed.
        m_logo.clear();
        showLogo();
    });

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_logoStretch);
    buttons->addStretch();
    buttons->addWidget(load);
    buttons->addWidget(clear);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(m_logoPicture);
    layout->addWidget(size);
    layout->addLayout(buttons);
    layout->addStretch();
    return page;
}

QWidget *TfrmLabordaten::makeFooterPage()
{
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("tsFusszeile"));
    auto *grid = new QGridLayout(page);
    // Four columns of three lines, as they stand at the foot of every page; a column heads its three fields.
    static const char *const kRows[] = {"oben", "Mitte", "unten"};
    // Index i goes to column i / 3 + 1 and line i % 3. For example, i = 4 is column 2, "Mitte", at
    // grid row 2 and grid column 2. The list may not be longer than m_footers, and the headings
    // assume four columns.
    const QStringList columns = LaborDaten::footerColumns();
    for (int column = 0; column < 4; ++column) {
        auto *heading = new QLabel(QStringLiteral("Spalte %1").arg(column + 1), page);
        heading->setStyleSheet(QStringLiteral("font-weight: bold"));
        grid->addWidget(heading, 0, column + 1);
    }
    for (int row = 0; row < 3; ++row)
        grid->addWidget(new QLabel(QString::fromUtf8(kRows[row]) + QLatin1Char(':'), page), row + 1, 0);
    for (int i = 0; i < columns.size(); ++i) {
        m_footers[i] = makeEdit(columns.at(i), 50, page);
        m_footers[i]->setAccessibleName(QStringLiteral("Fußzeile Spalte %1 %2").arg(i / 3 + 1).arg(QString::fromUtf8(kRows[i % 3])));
        m_footers[i]->setToolTip(QStringLiteral("Spalte %1, %2; zu lange Texte werden im Druck abgeschnitten")
                                     .arg(i / 3 + 1).arg(QString::fromUtf8(kRows[i % 3])));
        grid->addWidget(m_footers[i], i % 3 + 1, i / 3 + 1);
    }
    // The stretch below the three field rows keeps them at the top of the page.
    grid->setRowStretch(4, 1);
    return page;
}

QWidget *TfrmLabordaten::makeTextsPage()
{
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("tsTexte"));
    m_konfSatz = new QPlainTextEdit(page);
    m_konfSatz->setObjectName(QStringLiteral("KONFSATZ"));
    m_skontoSatz = makeEdit(QStringLiteral("SKONTOSATZ"), 255, page);
    m_zahlungsbedingungen = new QPlainTextEdit(page);
    m_zahlungsbedingungen->setObjectName(QStringLiteral("ZAHLUNGSBEDINGUNGEN"));
    m_registrierNr = makeEdit(QStringLiteral("REGISTRIERNR"), 40, page);
    m_registrierNr->setToolTip(QStringLiteral("Die Registriernummer des Herstellers (SRN); sie steht auf der "
                                              "Konformitätserklärung, wenn sie eingetragen ist"));
    m_verantwortlicher = makeEdit(QStringLiteral("VERANTWORTLICHER"), 100, page);
    m_verantwortlichFunktion = makeEdit(QStringLiteral("VERANTWORTLICHFUNKTION"), 100, page);

    auto *byDays = new QPushButton(QStringLiteral("Zahlungsziel in Tagen"), page);
    byDays->setObjectName(QStringLiteral("btnZahlungszielTage"));
    auto *byDate = new QPushButton(QStringLiteral("Zieldatum"), page);
    byDate->setObjectName(QStringLiteral("btnZieldatum"));
    // With autoDefault off, the generator buttons never become the dialog's default button when
    // they get the focus.
    for (QPushButton *button : {byDays, byDate}) {
        button->setAccessibleName(QStringLiteral("Automatisch generieren"));
        button->setAutoDefault(false);
    }
    byDays->setToolTip(kHintDays);
    byDate->setToolTip(kHintDate);
    connect(byDays, &QPushButton::clicked, this, [this] { generatePaymentTerms(false); });
    connect(byDate, &QPushButton::clicked, this, [this] { generatePaymentTerms(true); });

    auto *generators = new QHBoxLayout;
    generators->addWidget(new QLabel(QStringLiteral("Automatisch generieren:"), page));
    generators->addWidget(byDays);
    generators->addWidget(byDate);
    generators->addStretch();
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(new QLabel(QStringLiteral("Konformitätssatz"), page));
    layout->addWidget(m_konfSatz);
    // The standard sentence is only a placeholder, so an untouched field stays empty in the saved
    // data.
    m_konfSatz->setPlaceholderText(standardConformitySentence());
    auto *declaration = new QGridLayout;
    declaration->addWidget(new QLabel(QStringLiteral("Registriernummer (Hersteller)"), page), 0, 0);
    declaration->addWidget(m_registrierNr, 0, 1);
    declaration->addWidget(new QLabel(QStringLiteral("Verantwortliche Person"), page), 1, 0);
    declaration->addWidget(m_verantwortlicher, 1, 1);
    declaration->addWidget(new QLabel(QStringLiteral("Funktion"), page), 2, 0);
    declaration->addWidget(m_verantwortlichFunktion, 2, 1);
    layout->addLayout(declaration);
    layout->addWidget(new QLabel(QStringLiteral("Skontosatz"), page));
    layout->addWidget(m_skontoSatz);
    layout->addWidget(new QLabel(QStringLiteral("Zahlungsbedingungen"), page));
    layout->addWidget(m_zahlungsbedingungen);
    layout->addLayout(generators);
    return page;
}

QWidget *TfrmLabordaten::makeMailPage()
{
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("tsEmail"));
    m_smtpServer = makeEdit(QStringLiteral("SMTPSERVER"), 50, page);
    m_smtpUser = makeEdit(QStringLiteral("SMTPUSER"), 50, page);
    m_smtpPassword = makeEdit(QStringLiteral("SMTPPASSWORD"), kPasswordLength, page);
    m_smtpPassword->setEchoMode(QLineEdit::Password);
    m_smtpPassword->setStyleSheet(QStringLiteral("lineedit-password-character: 42")); // "*"
    m_smtpPasswordNote = new QLabel(QStringLiteral("Das gespeicherte Paßwort kann an diesem Arbeitsplatz nicht gelesen "
                                                   "werden (es wurde mit einem anderen Schlüssel verschlüsselt). Es "
                                                   "bleibt erhalten, solange Sie kein neues eingeben."),
                                    page);
    m_smtpPasswordNote->setObjectName(QStringLiteral("lblSMTPPasswortUnlesbar"));
    m_smtpPasswordNote->setWordWrap(true);
    m_smtpPasswordNote->setStyleSheet(QStringLiteral("color: #a00000;"));
    // Hidden here; showData shows it when the loaded record marks the password as unreadable.
    m_smtpPasswordNote->hide();
    m_smtpPort = new QSpinBox(page);
    m_smtpPort->setObjectName(QStringLiteral("SMTPPORT"));
    // setValue clamps to these ranges, so a stored port or timeout outside them is shown, and then
    // saved, as the nearest bound.
    m_smtpPort->setRange(0, 65535);
    m_smtpTimeout = new QSpinBox(page);
    m_smtpTimeout->setObjectName(QStringLiteral("SMTPTIMEOUT"));
    m_smtpTimeout->setRange(0, std::numeric_limits<int>::max());
    m_smtpTimeout->setSuffix(QStringLiteral(" ms"));
    m_email = makeEdit(QStringLiteral("EMAIL"), 50, page);

    // The shown index is the stored value minus kSslOffset: a stored −1 shows "Kein SSL" (index
    // 0), and a stored 3 shows "TLS v1" (index 4). The TLS and authentication groups use the value
    // itself as the index.
    m_smtpSsl = new RadioGroup(QStringLiteral("SSL"), {"Kein SSL", "SSL v2", "SSL v2.3", "SSL v3", "TLS v1"}, page);
    m_smtpSsl->setObjectName(QStringLiteral("SMTPSSL"));
    m_smtpTls = new RadioGroup(QStringLiteral("TLS"),
                               {"Kein TLS", "TLS ab Verbindungsbeginn (implizit)", "STARTTLS verlangen", "STARTTLS (explizit)"}, page);
    m_smtpTls->setObjectName(QStringLiteral("SMTPTLS"));
    m_smtpAuth = new RadioGroup(QStringLiteral("Authentifizierungsmethode"), {"Keine", "Standard", "SASL"}, page);
    m_smtpAuth->setObjectName(QStringLiteral("SMTPAUTH"));

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("SMTP-Server"), m_smtpServer);
    form->addRow(QStringLiteral("Benutzername"), m_smtpUser);
    form->addRow(QStringLiteral("Paßwort"), m_smtpPassword);
    form->addRow(QString(), m_smtpPasswordNote);
    form->addRow(QStringLiteral("Port"), m_smtpPort);
    form->addRow(QStringLiteral("Zeitlimit der Verbindung"), m_smtpTimeout);
    form->addRow(QStringLiteral("Email-Adresse"), m_email);
    auto *groups = new QHBoxLayout;
    groups->addWidget(m_smtpSsl);
    groups->addWidget(m_smtpTls);
    groups->addWidget(m_smtpAuth);
    auto *layout = new QVBoxLayout(page);
    layout->addLayout(form);
    layout->addLayout(groups);
    layout->addStretch();
    return page;
}

QWidget *TfrmLabordaten::makeEInvoicePage()
{
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("tsERechnung"));
    m_ustIdNr = makeEdit(QStringLiteral("USTIDNR"), 20, page);
    m_steuerNr = makeEdit(QStringLiteral("STEUERNR"), 20, page);
    m_iban = makeEdit(QStringLiteral("IBAN"), 34, page);  // a German IBAN fits with its blanks (27)
    m_bic = makeEdit(QStringLiteral("BIC"), 11, page);
    m_bank = makeEdit(QStringLiteral("BANK"), 50, page);
    m_eRechnungEinbetten = new QCheckBox(QStringLiteral("E-Rechnung (ZUGFeRD) in PDF einbetten"), page);
    m_eRechnungEinbetten->setObjectName(QStringLiteral("ERECHNUNGEINBETTEN"));
    m_giroCode = new QCheckBox(QStringLiteral("GiroCode auf Rechnungen"), page);
    m_giroCode->setObjectName(QStringLiteral("GIROCODEAUFRECHNUNG"));
    auto *note = new QLabel(QStringLiteral("Für E-Rechnungen wird die USt-IdNr. oder die Steuernummer benötigt, "
                                           "für die Zahlung per Überweisung und den GiroCode die IBAN."),
                            page);
    note->setWordWrap(true);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("USt-IdNr.:"), m_ustIdNr);
    form->addRow(QStringLiteral("Steuernummer:"), m_steuerNr);
    form->addRow(QStringLiteral("IBAN:"), m_iban);
    form->addRow(QStringLiteral("BIC:"), m_bic);
    form->addRow(QStringLiteral("Bank:"), m_bank);
    auto *layout = new QVBoxLayout(page);
    layout->addLayout(form);
    layout->addWidget(m_eRechnungEinbetten);
    layout->addWidget(m_giroCode);
    layout->addWidget(note);
    layout->addStretch();
    return page;
}

void TfrmLabordaten::showData(const LaborDaten &data)
{
    m_laborId->setText(data.laborId);
    m_name->setText(data.name);
    m_strasse->setText(data.strasse);
    m_plz->setText(data.plz);
    m_ort->setText(data.ort);
    m_herstellerOrt->setText(data.herstellerOrt);
    // findData gives −1 for a value that is not offered; qMax turns that into the first item,
    // whose data editedData then saves.
    m_xmlVersion->setCurrentIndex(qMax(0, m_xmlVersion->findData(storedXmlInterfaceVersion(xmlInterfaceVersion(data.xmlVersion)))));
    if (auto *abrBereich = findChild<QComboBox *>(QStringLiteral("ABRBEREICH")))
        abrBereich->setCurrentIndex(abrBereich->findText(data.abrBereich));
    m_logo = data.logo;
    m_logoStretch->setChecked(data.logoStretch);
    // This is set directly as well as through the checkbox, because setChecked emits toggled only
    // when the state changes.
    m_logoPicture->setScaledContents(data.logoStretch);
    showLogo();
    // data.footers must have at least as many entries as m_footers; the same holds in editedData.
    for (std::size_t i = 0; i < m_footers.size(); ++i)
        m_footers[i]->setText(data.footers[i]);
    m_konfSatz->setPlainText(data.konfSatz);
    m_registrierNr->setText(data.registrierNr);
    m_verantwortlicher->setText(data.verantwortlicher);
    m_verantwortlichFunktion->setText(data.verantwortlichFunktion);
    m_skontoSatz->setText(data.skontoSatz);
    m_zahlungsbedingungen->setPlainText(data.zahlungsbedingungen);
    m_smtpServer->setText(data.smtpServer);
    m_smtpUser->setText(data.smtpUser);
    m_smtpPassword->setText(data.smtpPassword);
    m_smtpPasswordNote->setVisible(data.smtpPasswordUnreadable);
    m_smtpPort->setValue(data.smtpPort);
    m_smtpTimeout->setValue(data.smtpTimeout);
    m_email->setText(data.email);
    // A stored −1 becomes index 0.
    m_smtpSsl->setItemIndex(data.smtpSsl - kSslOffset);
    m_smtpTls->setItemIndex(data.smtpTls);
    m_smtpAuth->setItemIndex(data.smtpAuth);
    m_ustIdNr->setText(data.ustIdNr);
    m_steuerNr->setText(data.steuerNr);
    m_iban->setText(data.iban);
    m_bic->setText(data.bic);
    m_bank->setText(data.bank);
    m_eRechnungEinbetten->setChecked(data.eRechnungEinbetten);
    m_giroCode->setChecked(data.giroCodeAufRechnung);
}

LaborDaten TfrmLabordaten::editedData() const
{
    LaborDaten data = m_loaded; // ABRBEREICH is not editable and stays as stored
    data.laborId = m_laborId->text();
    data.name = m_name->text();
    data.strasse = m_strasse->text();
    data.plz = m_plz->text();
    data.ort = m_ort->text();
    data.herstellerOrt = m_herstellerOrt->text();
    // The combo's data is stored, not its caption.
    data.xmlVersion = m_xmlVersion->currentData().toString();
    data.logo = m_logo;
    data.logoStretch = m_logoStretch->isChecked();
    for (std::size_t i = 0; i < m_footers.size(); ++i)
        data.footers[i] = m_footers[i]->text();
    data.konfSatz = m_konfSatz->toPlainText();
    data.registrierNr = m_registrierNr->text();
    data.verantwortlicher = m_verantwortlicher->text();
    data.verantwortlichFunktion = m_verantwortlichFunktion->text();
    data.skontoSatz = m_skontoSatz->text();
    data.zahlungsbedingungen = m_zahlungsbedingungen->toPlainText();
    data.smtpServer = m_smtpServer->text();
    data.smtpUser = m_smtpUser->text();
    data.smtpPassword = m_smtpPassword->text();
    data.smtpPort = m_smtpPort->value();
    data.smtpTimeout = m_smtpTimeout->value();
    data.email = m_email->text();
    // "Kein SSL" checked gives 0 + (−1) = −1. With no choice checked, the loaded value is kept.
    data.smtpSsl = valueOf(m_smtpSsl, kSslOffset, m_loaded.smtpSsl);
    data.smtpTls = valueOf(m_smtpTls, 0, m_loaded.smtpTls);
    data.smtpAuth = valueOf(m_smtpAuth, 0, m_loaded.smtpAuth);
    data.ustIdNr = m_ustIdNr->text();
    data.steuerNr = m_steuerNr->text();
    data.iban = m_iban->text();
    data.bic = m_bic->text();
    data.bank = m_bank->text();
    data.eRechnungEinbetten = m_eRechnungEinbetten->isChecked();
    data.giroCodeAufRechnung = m_giroCode->isChecked();
    return data;
}

void TfrmLabordaten::showLogo()
{
    QPixmap picture;
    // Empty bytes leave a null pixmap, which clears the label. Bytes that cannot be decoded also
    // end as a null pixmap.
    if (!m_logo.isEmpty())
        picture.loadFromData(m_logo);
    m_logoPicture->setPixmap(picture);
}

void TfrmLabordaten::loadLogo()
{
    const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("Logo laden"), QString(),
                                                      QStringLiteral("Bilder (*.png *.jpg *.jpeg *.bmp *.gif);;"
                                                                     "Alle Dateien (*)"));
    if (file.isEmpty())
        return;
    QFile picture(file);
    // A file that cannot be opened reads as empty bytes, which fail the image check below with the
    // same message.
    const QByteArray bytes = picture.open(QIODevice::ReadOnly) ? picture.readAll() : QByteArray();
    // The bytes are checked as an image before being taken, so this path only puts decodable data
    // into m_logo.
    if (QImage::fromData(bytes).isNull()) {
        showError(QStringLiteral("Die Datei \"%1\" enthält kein lesbares Bild.").arg(file));
        return;
    }
    // The raw file bytes are kept, not a converted image, so the saved logo is the file exactly as
    // it was read.
    m_logo = bytes;
    showLogo();
}

void TfrmLabordaten::generatePaymentTerms(bool withTargetDate)
{
    // Builds the text from the run's two discount switches, with a target date when withTargetDate
    // is true and a number of days otherwise. It replaces whatever text the field held.
    m_zahlungsbedingungen->setPlainText(paymentTermsText(run().readSwitch(QStringLiteral("DiscountOnService")),
                                                         run().readSwitch(QStringLiteral("DiscountOnMaterial")),
                                                         withTargetDate));
}

void TfrmLabordaten::accept()
{
    // A row the database refuses goes through the update-error window (a wrong IBAN is a check, shown as an
    // error); Cancel keeps the window open with the input.
    try {
        // The dunning page is stored before the main record. An exception from either one is shown
        // as an error, and the window stays open.
        m_dunning->store();
        // The changed controls are passed as a lambda over the snapshot taken in the constructor.
        // A false result returns without closing.
        if (!storeOrAskOnUpdateError(TUpdateKind::ukModify, [this] { m_store.save(editedData()); },
                                     [this] { return changedControls(controlTexts(this), m_shownTexts); }))
            return;
    } catch (const std::exception &e) {
        showError(QString::fromUtf8(e.what()));
        return;
    }
    try {
        // DATEV is saved only after the dunning and main saves have returned. Its failure is shown
        // as a database error and leaves the window open.
        m_datev->save();
    } catch (const std::exception &e) {
        showDatabaseError(e);
        return;
    }
    // Reached only when all three saves went through.
    QDialog::accept();
}

}
