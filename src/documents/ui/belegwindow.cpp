/*
 * Builds the editor window for one kind of document and keeps its widgets in step with a
 * DocumentSession, which holds the header, positions and combinations and does the reading,
 * saving, printing and deleting. The window presents the session through showSession. Edits go
 * back to the session either as a header assembled from the widgets by editedHeader, or as session
 * calls for positions, and each call is followed by a refresh. The m_loading flag is set while the
 * session is being shown, so that the change handlers neither mark the document modified nor push
 * values back. Searches and questions the session needs are answered through the Chooser dialogs.
 */
#include "documents/ui/belegwindow.h"
#include "catalogue/searches.h"

#include "catalogue/ui/bebwindows.h"
#include "catalogue/ui/jumbowindows.h"
#include "catalogue/ui/kombideletequestion.h"
#include "catalogue/ui/kombiselection.h"
#include "common/messages.h"
#include "data/datamodule.h"
#include "widgets/progresswindow.h"
#include "masterdata/searches.h"
#include "masterdata/ui/masterdatawindows.h"
#include "common/paths.h"
#include "common/runvalues.h"
#include "widgets/sounds.h"
#include "widgets/windowutils.h"
#include "common/textutils.h"
#include "widgets/fieldlimits.h"
#include "documents/ui/camerawindow.h"
#include "documents/ui/documentlist.h"
#include "documents/ui/workdescriptionpanel.h"
#include "documents/ui/enhancedsearch.h"
#include "common/searchdefinitions.h"
#include "documents/ui/positiongridview.h"
#include "documents/ui/positiontablemodel.h"
#include "widgets/simplesearch.h"
#include "documents/ui/textdialogs.h"
#include "widgets/recordfields.h"
#include "common/gridsettings.h"

#include <QBuffer>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QIntValidator>
#include <QLabel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QLocale>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmo {

namespace {

QLineEdit *readOnlyField(QWidget *parent, const QString &objectName)
{
    auto *field = new QLineEdit(parent);
    field->setObjectName(objectName);
    field->setReadOnly(true);
    // Read-only and kept out of the tab order, so the keyboard focus never lands on a display-only
    // field.
    field->setFocusPolicy(Qt::NoFocus);
    return field;
}

// A date as typed: "05.03.2026", "5.3.2026" or "05.03.26" (two digits: this century); invalid when it is none.
QDate typedDate(const QString &typed)
{
    const QStringList parts = typed.trimmed().split(QLatin1Char('.'));
    // Exactly three dot-separated parts are needed, and the year must have two or four digits.
    // "5.3.26" is accepted, while "5.3" and "5.3.026" give an invalid date.
    if (parts.size() != 3 || (parts.at(2).size() != 2 && parts.at(2).size() != 4))
        return {};
    bool dayOk = false, monthOk = false, yearOk = false;
    const int day = parts.at(0).toInt(&dayOk);
    const int month = parts.at(1).toInt(&monthOk);
    int year = parts.at(2).toInt(&yearOk);
    // A non-numeric part makes the result invalid. QDate itself rejects impossible days such as
    // 31.02.2026, so callers only need to check isValid.
    if (!dayOk || !monthOk || !yearOk)
        return {};
    // A two-digit year is counted from 2000, so "99" becomes 2099.
    if (parts.at(2).size() == 2)
        year += 2000;
    return QDate(year, month, day);
}

QLineEdit *textField(QWidget *parent, const QString &objectName)
{
    auto *field = new QLineEdit(parent);
    field->setObjectName(objectName);
    return field;
}

QWidget *row(QWidget *parent, const QList<QWidget *> &widgets)
{
    auto *box = new QWidget(parent);
    auto *layout = new QHBoxLayout(box);
    // No margins, so a form row holding several fields lines up with the rows that hold a single
    // field.
    layout->setContentsMargins(0, 0, 0, 0);
    for (QWidget *w : widgets)
        layout->addWidget(w);
    return box;
}

QString shortDate(const QDate &date)
{
    // An invalid date, such as a stamp that was never set, shows as an empty field.
    return date.isValid() ? date.toString(run().shortDateFormat) : QString();
}

// The bundle list: dragging a bundle carries its number to the position grid.
class BundleList : public QListWidget
{
public:
    explicit BundleList(QWidget *parent) : QListWidget(parent)
    {
        // The list only gives: items are dragged out as copies, and nothing can be dropped onto
        // it.
        setDragEnabled(true);
        setDragDropMode(QAbstractItemView::DragOnly);
        setDefaultDropAction(Qt::CopyAction);
    }

protected:
    QMimeData *mimeData(const QList<QListWidgetItem *> &items) const override
    {
        // Only the first dragged item counts. Its number from Qt::UserRole is sent as text under
        // the position model's bundle type.
        if (items.isEmpty())
            return nullptr;
        auto *data = new QMimeData;
        data->setData(PositionTableModel::kBundleMime, QByteArray::number(items.first()->data(Qt::UserRole).toInt()));
        return data;
    }
    // Only the bundle type is offered for the drag.
    QStringList mimeTypes() const override { return {PositionTableModel::kBundleMime}; }
};

QString helpStem(TBelegType kind)
{
    // Gives the word that help page names use for each kind. A kind not listed here gives an empty
    // stem.
    switch (kind) {
    case TBelegType::btRechnung: return QStringLiteral("rechnungen");
    case TBelegType::btAngebot: return QStringLiteral("angebote");
    case TBelegType::btAuftrag: return QStringLiteral("auftraege");
    case TBelegType::btKulanz: return QStringLiteral("kulanzen");
    }
    return {};
}

}

// The catalogue search for a number that several catalogue records start with.
// The searches and choices the editing session asks for, as dialogs.
class TfrmBelege::Chooser : public DocumentChooser
{
public:
    Chooser(QWidget *owner, TdmAllData &data) : m_owner(owner), m_data(data) {}
    int chooseCatalogueRecord(const QString &prefix) override
    {
        // Returns 0 when the search is cancelled or yields no positive number, so 0 always means
        // nothing was chosen.
        const SearchResult chosen = ShowSimpleSearch(m_owner, m_data, searchdefs::catalogueAllGroups(), prefix);
        return chosen.modalResult == 1 && chosen.value > 0 ? int(chosen.value) : 0;
    }
    int chooseTechnician(const QString &prefix) override
    {
        const SearchResult chosen = ShowSimpleSearch(m_owner, m_data, searchdefs::technicians(), prefix);
        return chosen.modalResult == 1 && chosen.value > 0 ? int(chosen.value) : 0;
    }
    Combinations chooseCombinations(TKombiType kind, int bebSatzNr, const QString &bebNr,
                                    const QString &bezeichnung) override
    {
        KombiSelectionDialog dialog(m_data, kind, bebSatzNr, bebNr, bezeichnung, m_owner);
        if (dialog.exec() != QDialog::Accepted)
            return {};
        // A cancelled dialog returns the default Combinations. The amount is read from the dialog
        // only for ktKNKombi and is 0.0 for every other kind.
        return {true, dialog.Lst(), kind == TKombiType::ktKNKombi ? dialog.KombiMenge() : 0.0};
    }
    Deletion askWhatToDelete() override
    {
        TfrmDelPosUndKombi dialog(TfrmDelPosUndKombi::OnlyCombinations, m_owner);
        dialog.exec();
        // Any selection other than the three listed, including closing the dialog, counts as
        // cancelled.
        switch (dialog.Selection()) {
        case TfrmDelPosUndKombi::OnlyPosition: return Deletion::PositionOnly;
        case TfrmDelPosUndKombi::OnlyCombinations: return Deletion::CombinationsOnly;
        case TfrmDelPosUndKombi::Both: return Deletion::Both;
        default: return Deletion::Cancelled;
        }
    }

private:
    QWidget *m_owner;
    TdmAllData &m_data;
};

TfrmBelege::TfrmBelege(TdmAllData &data, TBelegType kind, QWidget *parent)
    : EditorWindow(parent), m_data(data), m_kind(belegAttributes(kind)),
      m_chooser(std::make_unique<Chooser>(this, data)),
      m_session(std::make_unique<DocumentSession>(data, kind, *m_chooser))
{
    setObjectName(QStringLiteral("frmBelege"));
    setWindowTitle(m_kind.Caption);
    // The print menu depends on m_kind, which is already set here.
    makePrintMenu();
    const QIcon none;
    m_convertButton = addToolButton(QStringLiteral("tbtnConvert"), QStringLiteral("Gutschrift"), none);
    m_convertButton->setToolTip(QStringLiteral("In Gutschrift konvertieren"));
    connect(m_convertButton, &QToolButton::clicked, this, [this] {
        playSound(Sound::Click);
        convertToCreditNote();
    });
    // Each toolbar button plays the click sound and then runs its opener. `none` is captured by
    // reference and used only while the constructor runs.
    const auto windowButton = [this, &none](const char *name, const QString &caption, auto open) {
        QToolButton *button = addToolButton(QLatin1String(name), caption, none);
        connect(button, &QToolButton::clicked, this, [open] {
            playSound(Sound::Click);
            open();
        });
        return button;
    };
    m_customersButton = windowButton("tbtnKunden", QStringLiteral("Kunden"), [this] { openCustomers(); });
    m_catalogueButton = windowButton("tbtnBEBTab", QStringLiteral("Leistungen"), [this] { openCatalogue(this, m_data); });
    m_materialButton = windowButton("tbtnMaterial", QStringLiteral("Material"), [this] {
        // The material window is an optional service. When none is registered, the click does
        // nothing.
        if (const auto &open = m_data.services().materialWindow)
            open(this, m_data);
    });
    m_bundlesButton = windowButton("tbtnJumbos", QStringLiteral("Jumbos"), [this] {
        openJumbos(this, m_data);
        // The group list is rebuilt after the bundle editor closes, so new or renamed groups
        // appear while the current ticks are kept.
        showBundleGroups();
    });

    auto *deleteMenu = new QMenu(this);
    deleteMenu->setObjectName(QStringLiteral("popDelete"));
    deleteMenu->addAction(QStringLiteral("&Löschen"), this, [this] { runCommand(Delete); });
    m_deleteAllAction = deleteMenu->addAction(QStringLiteral("&Alles löschen"), this, [this] {
        playSound(Sound::Click);
        // The enabled state is checked again inside the handler. updateToolbar enables this action
        // only on the positions page of a writable document.
        if (m_deleteAllAction->isEnabled())
            positionsChanged(m_session->deleteAllPositions());
    });
    // The plain Delete click still runs the Delete command. The drop-down adds "delete all".
    commandButton(Delete)->setMenu(deleteMenu);
    commandButton(Delete)->setPopupMode(QToolButton::MenuButtonPopup);

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("pcBeleg"));
    // The order of these tabs must match the Page constants that currentIndex is compared against
    // throughout the window, for example in updateToolbar and helpTopic.
    m_pages->addTab(makeHeaderPage(), QStringLiteral("Kopfdaten"));
    m_pages->addTab(makePositionsPage(), QStringLiteral("Positionen"));
    m_pages->addTab(makeInfoPage(), QStringLiteral("Info"));
    m_pages->addTab(makePicturePage(), QStringLiteral("Bild"));
    m_pages->addTab(makeShortTextPage(), QStringLiteral("Kurztext"));
    setPages(m_pages);

    m_statusBar = new QStatusBar(this);
    m_statusBar->setObjectName(QStringLiteral("sbBeleg"));
    m_statusBar->setSizeGripEnabled(false);
    // Panel 0 shows the session's state text and panels 1 to 3 show the totals. Each panel gets
    // equal stretch.
    for (QLabel *&panel : m_panels) {
        panel = new QLabel(m_statusBar);
        m_statusBar->addWidget(panel, 1);
    }
    m_payments = new QLabel(m_statusBar);
    m_payments->setObjectName(QStringLiteral("lblZahlungen"));
    m_statusBar->addPermanentWidget(m_payments);

    auto *content = new QWidget(this);
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pages, 1);
    layout->addWidget(m_statusBar);
    setContent(content);

    // The lists are filled before connectChanges, so filling the choice boxes fires no change
    // handlers. startNew runs last, once every widget exists.
    fillLists();
    connectChanges();
    loadColumnWidths();
    applyStandardSize(this);
    startNew();
}

TfrmBelege::~TfrmBelege() = default;

void TfrmBelege::loadColumnWidths()
{
    // Only when grid settings are in use. The text column becomes resizable by the user, replacing
    // the stretch set in makePositionsPage, so that a saved width can hold.
    if (!GridSettings::inUse(run().optionReader()))
        return;
    m_gridPos->horizontalHeader()->setSectionResizeMode(PositionTableModel::Bezeichnung, QHeaderView::Interactive);
    const QList<int> widths =
        GridSettings(paths().gridSettingsFile()).columnWidths(GridSettings::kDocumentEditorSection);
    // Saved widths are applied to the columns before BEBSatzNr. Extra saved widths, or missing
    // ones, are ignored.
    for (int column = 0; column < widths.size() && column < PositionTableModel::BEBSatzNr; ++column)
        m_gridPos->setColumnWidth(column, widths.at(column));
    // Pos is set to 40 after the saved widths, whatever width was saved for it.
    m_gridPos->setColumnWidth(PositionTableModel::Pos, 40);
}

void TfrmBelege::done(int result)
{
    // Saves the widths of the same column range that loadColumnWidths reads back, each time the
    // window closes.
    if (GridSettings::inUse(run().optionReader())) {
        QList<int> widths;
        for (int column = 0; column < PositionTableModel::BEBSatzNr; ++column)
            widths << m_gridPos->columnWidth(column);
        GridSettings(paths().gridSettingsFile()).setColumnWidths(GridSettings::kDocumentEditorSection, widths);
    }
    EditorWindow::done(result);
}

QWidget *TfrmBelege::makeHeaderPage()
{
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("tsKopfdaten"));
    m_headerGroup = new QGroupBox(page);
    m_headerGroup->setObjectName(QStringLiteral("gbHeader"));
    m_belegNr = readOnlyField(m_headerGroup, QStringLiteral("BelegNr"));
    m_vonBeleg = readOnlyField(m_headerGroup, QStringLiteral("VonBeleg"));
    m_angelegtAm = readOnlyField(m_headerGroup, QStringLiteral("AngelegtAm"));
    m_angelegtVon = readOnlyField(m_headerGroup, QStringLiteral("AngelegtVon"));
    m_geaendertAm = readOnlyField(m_headerGroup, QStringLiteral("GeaendertAm"));
    m_geaendertVon = readOnlyField(m_headerGroup, QStringLiteral("GeaendertVon"));
    m_gedrucktAm = readOnlyField(m_headerGroup, QStringLiteral("GedrucktAm"));
    m_gedrucktVon = readOnlyField(m_headerGroup, QStringLiteral("GedrucktVon"));
    m_konvertiertAm = readOnlyField(m_headerGroup, QStringLiteral("KonvertiertAm"));
    m_konvertiertVon = readOnlyField(m_headerGroup, QStringLiteral("KonvertiertVon"));
    m_sammelrechnung = readOnlyField(m_headerGroup, QStringLiteral("SammelrechnungAmUm"));
    m_scheinNr = readOnlyField(m_headerGroup, QStringLiteral("ScheinNr"));
    m_scheinButton = new QPushButton(QStringLiteral("..."), m_headerGroup);
    m_scheinButton->setObjectName(QStringLiteral("btnScheindatum"));
    m_lieferDatum = textField(m_headerGroup, QStringLiteral("Lieferdatum"));
    m_lieferDatum->setPlaceholderText(QStringLiteral("wie Rechnungsdatum"));
    m_lieferDatum->setMaxLength(10);
    m_lieferDatum->setToolTip(QStringLiteral("Datum der Lieferung (TT.MM.JJJJ); leer: das Rechnungsdatum"));
    auto *headerForm = new QFormLayout(m_headerGroup);
    headerForm->addRow(m_kind.label, m_belegNr);
    headerForm->addRow(QStringLiteral("Übernommen von:"), m_vonBeleg);
    headerForm->addRow(QStringLiteral("Angelegt:"), row(m_headerGroup, {m_angelegtAm, m_angelegtVon}));
    headerForm->addRow(QStringLiteral("Geändert:"), row(m_headerGroup, {m_geaendertAm, m_geaendertVon}));
    headerForm->addRow(QStringLiteral("Gedruckt:"), row(m_headerGroup, {m_gedrucktAm, m_gedrucktVon}));
    headerForm->addRow(QStringLiteral("Konvertiert:"), row(m_headerGroup, {m_konvertiertAm, m_konvertiertVon}));
    headerForm->addRow(QStringLiteral("Sammelrechnung:"), m_sammelrechnung);
    headerForm->addRow(QStringLiteral("Scheinnummer:"), row(m_headerGroup, {m_scheinNr, m_scheinButton}));
    headerForm->addRow(QStringLiteral("Lieferdatum:"), m_lieferDatum);
    // The delivery date, collective invoice and voucher number rows appear only for invoices.
    if (m_kind.BelegType != TBelegType::btRechnung) {
        headerForm->setRowVisible(m_lieferDatum, false);
        for (QWidget *w : {static_cast<QWidget *>(m_sammelrechnung), static_cast<QWidget *>(m_scheinNr)})
            headerForm->setRowVisible(w->parentWidget() == m_headerGroup ? w : w->parentWidget(), false);
        m_scheinButton->hide();
    }

    auto *customer = new QGroupBox(QStringLiteral("Kunde"), page);
    customer->setObjectName(QStringLiteral("gbKunde"));
    m_kunde = new ChoiceBox(customer, QStringLiteral("KundenKrz"));
    const QStringList customerFields = {QStringLiteral("KundenAnredeTitel"), QStringLiteral("KundenName"),
                                        QStringLiteral("KundenStrasse"), QStringLiteral("KundenPLZ"),
                                        QStringLiteral("KundenOrt"), QStringLiteral("KundenKZVNr"),
                                        QStringLiteral("KundenZANr")};
    // The fields follow the order of customerFields. showCustomer fills them in the same order,
    // and indices 5 and 6 (the KZV and ZA numbers) feed the XML label.
    for (int i = 0; i < 7; ++i)
        m_kundeFields[i] = readOnlyField(customer, customerFields.at(i));
    auto *customerForm = new QFormLayout(customer);
    customerForm->addRow(QStringLiteral("Kürzel:"), m_kunde);
    customerForm->addRow(QStringLiteral("Anrede/Titel:"), m_kundeFields[0]);
    customerForm->addRow(QStringLiteral("Name:"), m_kundeFields[1]);
    customerForm->addRow(QStringLiteral("Straße:"), m_kundeFields[2]);
    customerForm->addRow(QStringLiteral("PLZ / Ort:"), row(customer, {m_kundeFields[3], m_kundeFields[4]}));
    customerForm->addRow(QStringLiteral("KZV-Nr / ZA-Nr:"), row(customer, {m_kundeFields[5], m_kundeFields[6]}));

    auto *priceList = new QGroupBox(QStringLiteral("Preisliste"), page);
    priceList->setObjectName(QStringLiteral("gbPreisliste"));
    m_preisliste = new ChoiceBox(priceList, QStringLiteral("Preisliste"));
    (new QVBoxLayout(priceList))->addWidget(m_preisliste);

    auto *patient = new QGroupBox(QStringLiteral("Patient"), page);
    patient->setObjectName(QStringLiteral("gbPatient"));
    m_patientenName = new QComboBox(patient);
    m_patientenName->setObjectName(QStringLiteral("PatientenName"));
    m_patientenName->setEditable(true);
    m_patientenNr = textField(patient, QStringLiteral("PatientenNr"));
    m_abrBereich = new QComboBox(patient);
    m_abrBereich->setObjectName(QStringLiteral("AbrBereich"));
    m_abrBereich->addItems({QString(), QStringLiteral("ZE"), QStringLiteral("Kfo"), QStringLiteral("PAR")});
    m_planNr = textField(patient, QStringLiteral("PlanNr"));
    m_lfdNr = textField(patient, QStringLiteral("LfdNr"));
    m_lfdNr->setMaxLength(9);
    // Nine digits keep the largest value, 999999999, below the 32-bit integer limit.
    m_lfdNr->setValidator(new QIntValidator(0, 999999999, m_lfdNr));  // XMLLFDNR is a whole number
    m_kasse = new ChoiceBox(patient, QStringLiteral("PatientenKasse"));
    for (int i = 0; i < 3; ++i)
        m_zahnfarbe[i] = new ChoiceBox(patient, QStringLiteral("PatientenZahnfarbe%1").arg(i + 1));
    m_artikulatorNr = textField(patient, QStringLiteral("PatientenArtikulatorNr"));
    // Every text field takes no more than its column holds.
    const ColumnLengths lengths = ColumnLengths::of(m_data);
    // Lengths are looked up in the document kind's table, so each kind uses the limits of its own
    // columns.
    const auto column = [this](const char *name) { return ColumnRef{m_kind.TableName, QLatin1String(name)}; };
    limitToColumn(m_patientenName->lineEdit(), lengths, column("PATIENTENNAME"));
    limitToColumn(m_patientenNr, lengths, column("PATIENTENNR"));
    limitToColumn(m_planNr, lengths, column("PLANNR"));
    limitToColumn(m_artikulatorNr, lengths, column("PATIENTENARTIKULATORNR"));
    m_arbeitsart = new ChoiceBox(patient, QStringLiteral("PatientenArbeitsart"));
    m_patientenAnteil = new QDoubleSpinBox(patient);
    m_patientenAnteil->setObjectName(QStringLiteral("PatientenAnteil"));
    // A wide range that admits negative values, so any stored share is shown without being
    // clipped.
    m_patientenAnteil->setRange(-1e9, 1e9);
    m_privat = new QCheckBox(QStringLiteral("Privat versichert"), patient);
    m_privat->setObjectName(QStringLiteral("IstPatientPrivat"));
    m_skonto = new QDoubleSpinBox(patient);
    m_skonto->setObjectName(QStringLiteral("Skonto"));
    m_skonto->setRange(0, 1e9);
    auto *skontoArt = new QGroupBox(QStringLiteral("Skonto in"), patient);
    skontoArt->setObjectName(QStringLiteral("IstSkontoProzent"));
    m_skontoArt = new QButtonGroup(skontoArt);
    auto *percent = new QRadioButton(QStringLiteral("Prozent (%)"), skontoArt);
    auto *absolute = new QRadioButton(QStringLiteral("Betrag (") + QLocale().currencySymbol() + QStringLiteral(")"),
                                      skontoArt);
    // Id 0 means percent and id 1 means an amount. showHeader and editedHeader rely on these ids.
    m_skontoArt->addButton(percent, 0);
    m_skontoArt->addButton(absolute, 1);
    auto *skontoLayout = new QHBoxLayout(skontoArt);
    skontoLayout->addWidget(percent);
    skontoLayout->addWidget(absolute);
    m_xmlLabel = new QLabel(patient);
    m_xmlLabel->setObjectName(QStringLiteral("lblXmlAuftragsNr"));
    m_xmlLabel->setVisible(m_kind.BelegType == TBelegType::btRechnung);

    auto *patientForm = new QFormLayout(patient);
    patientForm->addRow(QStringLiteral("Patientenname:"), m_patientenName);
    patientForm->addRow(QStringLiteral("Patienten-Nr:"), m_patientenNr);
    // Only invoices show the billing area and the running number. Other kinds hide these widgets,
    // but editedHeader still reads them.
    if (m_kind.BelegType == TBelegType::btRechnung) {
        patientForm->addRow(QStringLiteral("Abr.Ber./ Plan-Nr./ Lfd-Nr:"), row(patient, {m_abrBereich, m_planNr, m_lfdNr}));
        patientForm->addRow(QString(), m_xmlLabel);
    } else {
        m_abrBereich->hide();
        m_lfdNr->hide();
        patientForm->addRow(QStringLiteral("Plan-Nr:"), m_planNr);
    }
    patientForm->addRow(QStringLiteral("Kasse:"), m_kasse);
    patientForm->addRow(QStringLiteral("Zahnfarbe 1:"), m_zahnfarbe[0]);
    patientForm->addRow(QStringLiteral("Zahnfarbe 2:"), m_zahnfarbe[1]);
    patientForm->addRow(QStringLiteral("Zahnfarbe 3:"), m_zahnfarbe[2]);
    patientForm->addRow(QStringLiteral("Artikulator.-Nr:"), m_artikulatorNr);
    patientForm->addRow(QStringLiteral("Arbeitsart:"), m_arbeitsart);
    patientForm->addRow(QStringLiteral("Patientenanteil:"), m_patientenAnteil);
    patientForm->addRow(QString(), m_privat);
    patientForm->addRow(QStringLiteral("Skonto:"), row(patient, {m_skonto, skontoArt}));

    auto *left = new QVBoxLayout;
    left->addWidget(m_headerGroup);
    left->addWidget(customer);
    left->addWidget(priceList);
    left->addStretch(1);
    auto *layout = new QHBoxLayout(page);
    layout->addLayout(left, 1);
    layout->addWidget(patient, 1, Qt::AlignTop);
    connect(m_scheinButton, &QPushButton::clicked, this, &TfrmBelege::chooseVoucherNumber);
    return page;
}

QWidget *TfrmBelege::makePositionsPage()
{
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("tsPositionen"));
    // Both models read the same session. The grid is given the position model and uses the same
    // column lengths as the header fields.
    m_positionModel = new PositionTableModel(*m_session, this);
    m_gridPos = new PositionGridView(ColumnLengths::of(m_data), page);
    m_gridPos->setObjectName(QStringLiteral("gridPos"));
    m_gridPos->setModel(m_positionModel);
    m_gridPos->verticalHeader()->hide();
    // The columns from BEBSatzNr up to, but not including, Charge are hidden. Charge stays
    // visible.
    for (int column = PositionTableModel::BEBSatzNr; column < PositionTableModel::Charge; ++column)
        m_gridPos->setColumnHidden(column, true);
    // Narrow columns for numbers, the rest for the item's text.
    const QList<std::pair<int, int>> widths{{PositionTableModel::Pos, 40},    {PositionTableModel::Nr, 90},
                                            {PositionTableModel::Techniker, 80}, {PositionTableModel::Menge, 70},
                                            {PositionTableModel::Einzelpreis, 95}, {PositionTableModel::Preis, 95},
                                            {PositionTableModel::Charge, 100}};
    for (const auto &[column, width] : widths)
        m_gridPos->setColumnWidth(column, width);
    m_gridPos->horizontalHeader()->setSectionResizeMode(PositionTableModel::Bezeichnung, QHeaderView::Stretch);
    // An edit in the grid also resyncs the combination list, because both lists come from the
    // session's positions. It also marks the document modified and refreshes the totals.
    connect(m_positionModel, &PositionTableModel::positionsEdited, this, [this] {
        m_kombiModel->sync();
        markModified();
        showTotals();
    });

    m_kombiModel = new KombiTableModel(*m_session, this);
    m_gridKombis = new QTableView(page);
    m_gridKombis->setObjectName(QStringLiteral("gridKombisNeu"));
    m_gridKombis->setModel(m_kombiModel);
    m_gridKombis->verticalHeader()->hide();
    m_gridKombis->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_gridKombis->setSelectionBehavior(QAbstractItemView::SelectRows);
    for (int column : {3, 4, 6})
        m_gridKombis->setColumnHidden(column, true);
    m_gridKombis->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    auto *kombis = new QGroupBox(QStringLiteral("&Kombis"), page);
    (new QVBoxLayout(kombis))->addWidget(m_gridKombis);

    auto *buttons = new QWidget(page);
    buttons->setObjectName(QStringLiteral("pnlGridButtons"));
    auto *buttonLayout = new QVBoxLayout(buttons);
    // Each button is collected in m_gridButtons, so applyReadOnly can disable them all together.
    const auto addButton = [&](const char *name, const QString &caption, auto slot) {
        auto *button = new QPushButton(caption, buttons);
        button->setObjectName(QLatin1String(name));
        buttonLayout->addWidget(button);
        connect(button, &QPushButton::clicked, this, slot);
        m_gridButtons << button;
        return button;
    };
    addButton("btnPosUp", QStringLiteral("Nach oben verschieben"), [this] { movePosition(-1); });
    addButton("btnPosDown", QStringLiteral("Nach unten verschieben"), [this] { movePosition(1); });
    addButton("btnCompress", QStringLiteral("Zusammenfassen"), [this] { positionsChanged(m_session->compressPositions()); });
    addButton("btnRechnung2Jumbo", QStringLiteral("Rechnung als Jumbo übernehmen"), [this] { documentToBundle(); });
    buttonLayout->addStretch(1);
    addButton("btnDeleteKombi", QStringLiteral("Kombimaterial löschen"),
              [this] { positionsChanged(m_session->deleteKombi(m_gridKombis->currentIndex().row())); });

    connect(m_gridPos, &PositionGridView::deleteRequested, this, [this](int row) {
        // The bounds check leaves out the grid's extra entry row, which has no position. The
        // session then asks what to delete for that position's combination record.
        if (row >= 0 && row < m_session->positions().positions().size())
            positionsChanged(m_session->deleteAskingWhat(m_session->positions().positions().at(row).kombiSatzNr));
    });
    connect(m_positionModel, &PositionTableModel::bundleDropped, this, &TfrmBelege::insertBundle);
    // The Delete key on the combination grid is handled in eventFilter.
    m_gridKombis->installEventFilter(this);

    auto *grids = new QVBoxLayout;
    grids->addWidget(m_gridPos, 3);
    grids->addWidget(kombis, 1);
    auto *layout = new QHBoxLayout(page);
    layout->addWidget(makeBundlePanel(page));
    layout->addLayout(grids, 1);
    layout->addWidget(buttons);
    return page;
}

// The bundles of the ticked groups; a double click inserts one at the end, dragging it into the grid
// inserts it where it is dropped.
QWidget *TfrmBelege::makeBundlePanel(QWidget *parent)
{
    auto *panel = new QWidget(parent);
    panel->setObjectName(QStringLiteral("pnlJumbos"));
    panel->setMaximumWidth(220);
    m_bundleGroups = new QListWidget(panel);
    m_bundleGroups->setObjectName(QStringLiteral("gridJumbogruppen"));
    m_bundles = new BundleList(panel);
    m_bundles->setObjectName(QStringLiteral("gridJumbos"));
    m_bundles->setToolTip(QStringLiteral("Verschieben Sie Jumbos in die gewünschte Position, \roder doppelklicken, um "
                                         "sie ans Ende hinzuzufügen").replace(QStringLiteral("\r"), QStringLiteral("\n")));
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(QStringLiteral("Jumbogruppen"), panel));
    layout->addWidget(m_bundleGroups, 1);
    layout->addWidget(new QLabel(QStringLiteral("Jumbos"), panel));
    layout->addWidget(m_bundles, 2);
    // Ticking or unticking a group rebuilds the bundle list.
    connect(m_bundleGroups, &QListWidget::itemChanged, this, [this] { showBundles(); });
    connect(m_bundles, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *item) {
        // A double click appends the bundle: the row passed is the number of positions, one past
        // the last.
        insertBundle(item->data(Qt::UserRole).toInt(), int(m_session->positions().positions().size()));
    });
    return panel;
}

void TfrmBelege::showBundleGroups()
{
    QList<int> ticked;
    // The numbers of the ticked groups are collected so they can be ticked again after the
    // rebuild. Groups that no longer exist drop out, and new groups start unticked.
    for (int i = 0; i < m_bundleGroups->count(); ++i)
        if (m_bundleGroups->item(i)->checkState() == Qt::Checked)
            ticked << m_bundleGroups->item(i)->data(Qt::UserRole).toInt();
    // Signals are blocked so the rebuild fires no itemChanged for each item. showBundles runs once
    // at the end instead.
    const QSignalBlocker blocker(m_bundleGroups);
    m_bundleGroups->clear();
    for (const JumboGroup &group : m_session->bundleGroups()) {
        auto *item = new QListWidgetItem(group.bezeichnung, m_bundleGroups);
        item->setData(Qt::UserRole, group.nr);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(ticked.contains(group.nr) ? Qt::Checked : Qt::Unchecked);
    }
    showBundles();
}

void TfrmBelege::showBundles()
{
    // Only the bundles of the ticked groups are listed, each carrying its number in Qt::UserRole
    // for the drag and the double click.
    QList<int> ticked;
    for (int i = 0; i < m_bundleGroups->count(); ++i)
        if (m_bundleGroups->item(i)->checkState() == Qt::Checked)
            ticked << m_bundleGroups->item(i)->data(Qt::UserRole).toInt();
    m_bundles->clear();
    for (const BundleEntry &bundle : m_session->bundlesOf(ticked)) {
        auto *item = new QListWidgetItem(bundle.bezeichnung, m_bundles);
        item->setData(Qt::UserRole, bundle.nr);
    }
}

void TfrmBelege::insertBundle(int jumboNr, int row)
{
    // Drops and double clicks are ignored while the document is read-only.
    if (m_session->isReadOnly())
        return;
    playSound(Sound::Drop);
    bool inserted = false;
    // The copy runs under a progress window. The grid is refreshed and the document marked
    // modified only when the session reports an insert.
    runWithProgress(this, QStringLiteral("Kopiere Jumbo..."),
                    [&](Progress &progress) { inserted = m_session->insertBundle(jumboNr, row, progress); });
    positionsChanged(inserted);
    m_gridPos->setFocus();
}

void TfrmBelege::documentToBundle()
{
    // Creating a bundle from the document needs write rights on bundles.
    if (!run().rightsOf(QStringLiteral("JUMBOS")).canWrite()) {
        showWarning(noWriteAccessMessage());
        return;
    }
    // The bundle is built from the stored document, so unsaved or changed data is saved first. A
    // refused save stops here.
    if ((isModified() || !isStored()) && !saveRecord())
        return;
    setModified(false);
    Beleg2Jumbo(this, m_data, m_session->header().nr);
    // A new bundle may belong to a new group, so the groups are reloaded.
    showBundleGroups();
    m_gridPos->setFocus();
}

void TfrmBelege::openCustomers()
{
    // Opens the customer editor at the program's current customer, or on a new record when there
    // is none.
    const int nr = run().currentKundenNr;
    openCustomerEditor(this, m_data, nr != 0 ? TEntryStatus::estOpen : TEntryStatus::estNew, nr);
    const QVariant shown = m_kunde->value();
    // Signals stay blocked, so customerChanged does not run. The customer block is refreshed
    // through showCustomer only.
    const QSignalBlocker blocker(m_kunde);
    m_kunde->setChoices(m_session->headerChoices().customers);
    // If the editor leaves a current customer, that customer is selected. Otherwise the value
    // shown before is restored.
    m_kunde->setValue(run().currentKundenNr != 0 ? QVariant(run().currentKundenNr) : shown);
    showCustomer(m_kunde->value().toInt());
}

bool TfrmBelege::eventFilter(QObject *watched, QEvent *event)
{
    // Delete asks what to remove for the current combination's record. The key is consumed even
    // when no row is current, so it never reaches the grid.
    if (watched == m_gridKombis && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
        const int row = m_gridKombis->currentIndex().row();
        if (row >= 0 && row < m_session->positions().kombis().size())
            positionsChanged(m_session->deleteAskingWhat(m_session->positions().kombis().at(row).kombiSatzNr));
        return true;
    }
    return EditorWindow::eventFilter(watched, event);
}

QWidget *TfrmBelege::makeInfoPage()
{
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("tsInfo"));
    m_hinweis = new QPlainTextEdit(page);
    m_hinweis->setObjectName(QStringLiteral("Hinweis"));
    // The note takes no more text than the HINWEIS column of the kind's table holds.
    limitToColumn(m_hinweis, m_data, {m_kind.TableName, QStringLiteral("HINWEIS")});
    auto *layout = new QFormLayout(page);
    layout->addRow(QStringLiteral("Hinweis:"), m_hinweis);
    return page;
}

QWidget *TfrmBelege::makePicturePage()
{
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("tsBild"));
    m_bild = new QLabel(page);
    m_bild->setObjectName(QStringLiteral("Bild"));
    m_bild->setAlignment(Qt::AlignCenter);
    auto *open = new QPushButton(QStringLiteral("Bild &öffnen"), page);
    open->setObjectName(QStringLiteral("btnBildOeffnen"));
    auto *clear = new QPushButton(QStringLiteral("Bild &löschen"), page);
    clear->setObjectName(QStringLiteral("btnBildLoeschen"));
    auto *camera = new QPushButton(QStringLiteral("&Kamera"), page);
    camera->setObjectName(QStringLiteral("btnKamera"));
    connect(camera, &QPushButton::clicked, this, [this] {
        if (const std::optional<QImage> picture = takePicture(this))
            setPicture(*picture);
    });
    connect(open, &QPushButton::clicked, this, [this] {
        const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("Bild öffnen"), QString(),
                                                          QStringLiteral("Bilder (*.bmp *.png *.jpg *.jpeg)"));
        // A cancelled file dialog leaves the picture unchanged. A file that cannot be read gives a
        // null image, which clears the picture.
        if (!file.isEmpty())
            setPicture(QImage(file));
    });
    connect(clear, &QPushButton::clicked, this, [this] { setPicture(QImage()); });
    auto *buttons = new QHBoxLayout;
    for (QPushButton *button : {open, clear, camera})
        buttons->addWidget(button);
    buttons->addStretch(1);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(m_bild, 1);
    layout->addLayout(buttons);
    return page;
}

void TfrmBelege::setPicture(const QImage &image)
{
    // The picture is kept as BMP bytes whatever its source format. A null image leaves the bytes
    // empty, which removes the picture.
    m_pictureData.clear();
    if (!image.isNull()) {
        QBuffer buffer(&m_pictureData);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "BMP");
    }
    showPicture();
    // Every picture change counts as a header change.
    headerChanged();
}

void TfrmBelege::showPicture()
{
    // Empty bytes, or bytes that are not an image, show as no picture.
    const QImage image = QImage::fromData(m_pictureData);
    m_bild->setPixmap(image.isNull() ? QPixmap() : QPixmap::fromImage(image));
}

QWidget *TfrmBelege::makeShortTextPage()
{
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("tsKurztext"));
    m_kurzText = new QPlainTextEdit(page);
    m_kurzText->setObjectName(QStringLiteral("KurzText"));
    limitToColumn(m_kurzText, m_data, {m_kind.TableName, QStringLiteral("KURZTEXT")});
    auto *text = new QGroupBox(QStringLiteral("Text"), page);
    (new QVBoxLayout(text))->addWidget(m_kurzText);
    // The work descriptions offer their texts for the short text.
    auto *descriptions = new WorkDescriptionPanel(m_data, page);
    connect(descriptions, &WorkDescriptionPanel::textChosen, this, [this](const QString &chosen, ShortTextInsertion how) {
        // insertShortText decides from `how` where the chosen text goes. The memo's textChanged
        // then marks the change through connectChanges.
        m_kurzText->setPlainText(insertShortText(m_kurzText->toPlainText(), chosen, how));
    });
    auto *layout = new QHBoxLayout(page);
    layout->addWidget(descriptions, 1);
    layout->addWidget(text, 1);
    return page;
}

void TfrmBelege::fillLists()
{
    // All choice boxes are filled from one headerChoices call. The bundle groups are filled
    // afterwards.
    const HeaderChoices choices = m_session->headerChoices();
    m_kunde->setChoices(choices.customers);
    m_preisliste->setChoices(choices.priceLists);
    for (ChoiceBox *shade : m_zahnfarbe)
        shade->setChoices(choices.toothShades);
    m_kasse->setChoices(choices.funds);
    m_arbeitsart->setChoices(choices.kindsOfWork);
    showBundleGroups();
}

void TfrmBelege::connectChanges()
{
    const auto changed = [this] { headerChanged(); };
    // textEdited fires only when the user types, not on setText from showHeader. The other signals
    // connected here also fire while loading, and rely on headerChanged checking m_loading.
    for (QLineEdit *edit : {m_patientenNr, m_planNr, m_lfdNr, m_artikulatorNr, m_lieferDatum})
        connect(edit, &QLineEdit::textEdited, this, changed);
    connect(m_patientenName, &QComboBox::editTextChanged, this, changed);
    connect(m_abrBereich, &QComboBox::currentIndexChanged, this, changed);
    for (ChoiceBox *box : {m_kasse, m_zahnfarbe[0], m_zahnfarbe[1], m_zahnfarbe[2], m_arbeitsart})
        connect(box, &QComboBox::currentIndexChanged, this, changed);
    for (QDoubleSpinBox *spin : {m_patientenAnteil, m_skonto})
        connect(spin, &QDoubleSpinBox::valueChanged, this, changed);
    connect(m_privat, &QCheckBox::toggled, this, changed);
    // This handler does not check m_loading, so the setChecked in showHeader also reaches the
    // session.
    connect(m_privat, &QCheckBox::toggled, this, [this](bool privately) { m_session->changePatientInsurance(privately); });
    connect(m_skontoArt, &QButtonGroup::idClicked, this, changed);
    for (QPlainTextEdit *memo : {m_hinweis, m_kurzText})
        connect(memo, &QPlainTextEdit::textChanged, this, changed);
    // Customer and price list changes go through their own handlers, which update the session
    // before the header is marked changed.
    connect(m_kunde, &QComboBox::currentIndexChanged, this, [this] { customerChanged(); });
    connect(m_preisliste, &QComboBox::currentIndexChanged, this, [this] { priceListChanged(); });
    // `last` remembers the page being left. Leaving the header page is refused while the customer
    // or the price list is missing, except while loading. The tab is switched back with signals
    // blocked, so `last` stays on the header page.
    connect(m_pages, &QTabWidget::currentChanged, this, [this, last = int(PageKopfdaten)](int page) mutable {
        if (last == PageKopfdaten && page != PageKopfdaten && !m_loading && !mayLeaveHeaderPage()) {
            const QSignalBlocker blocker(m_pages);
            m_pages->setCurrentIndex(PageKopfdaten);
            return;
        }
        last = page;
        if (page == PagePositionen) {
            // The cursor waits in a field to type into, at first the number of the entry row.
            const QModelIndex current = m_gridPos->currentIndex();
            // If there is no current cell, or the current column is not an editable field, the
            // cursor goes to the Nr column of the model's last row.
            if (!current.isValid() || !PositionTableModel::fieldOf(current.column()))
                m_gridPos->setCurrentIndex(m_positionModel->index(m_positionModel->rowCount() - 1, PositionTableModel::Nr));
            m_gridPos->setFocus();
        }
        updateToolbar();
    });
}

bool TfrmBelege::mayLeaveHeaderPage()
{
    // The required values are read from the widgets, not from the session header. The focus goes
    // to the first one missing.
    switch (m_session->checkHeader(m_kunde->value().toInt(), m_preisliste->value().toInt())) {
    case DocumentSession::MissingHeader::None: return true;
    case DocumentSession::MissingHeader::Customer: m_kunde->setFocus(); return false;
    case DocumentSession::MissingHeader::PriceList: m_preisliste->setFocus(); return false;
    }
    return true;
}

void TfrmBelege::headerChanged()
{
    // While loading, the values are coming from the session and must not mark the document
    // modified.
    if (m_loading)
        return;
    markModified();
    showXmlLabel();
    showTotals();
}

void TfrmBelege::customerChanged()
{
    if (m_loading)
        return;
    const int kundenNr = m_kunde->value().toInt();
    // The chosen customer also becomes the program's current customer, which openCustomers opens
    // next time.
    run().currentKundenNr = kundenNr;
    m_session->changeCustomer(kundenNr);
    showCustomer(kundenNr);
    // showCustomer sets the customer's default price list with signals blocked, so the price list
    // change has to be run here explicitly.
    priceListChanged();
}

void TfrmBelege::priceListChanged()
{
    if (m_loading)
        return;
    // The positions are shown again only when the session reports that the change took effect.
    if (m_session->changePriceList(m_preisliste->value().toInt()))
        showPositions();
    headerChanged();
}

void TfrmBelege::showCustomer(int kundenNr)
{
    const CustomerBlock block = m_session->customerBlock(kundenNr);
    const QString texts[7] = {block.anredeTitel, block.name, block.strasse, block.plz, block.ort, block.kzvNr, block.zaNr};
    for (int i = 0; i < 7; ++i)
        m_kundeFields[i]->setText(texts[i]);
    // While loading, the stored price list is kept. Otherwise a non-zero default of the customer
    // replaces it, with signals blocked so that no second change runs.
    if (!m_loading && block.defaultPriceList != 0) {
        const QSignalBlocker blocker(m_preisliste);
        m_preisliste->setValue(block.defaultPriceList);
    }
    // The list of patient names is replaced with this customer's names, but the text already typed
    // is kept.
    const QString current = m_patientenName->currentText();
    const QSignalBlocker blocker(m_patientenName);
    m_patientenName->clear();
    m_patientenName->addItems(block.patientNames);
    m_patientenName->setEditText(current);
}

void TfrmBelege::showXmlLabel()
{
    if (m_kind.BelegType != TBelegType::btRechnung)
        return;
    // The label is built from the customer's KZV and ZA numbers and the patient fields. It is
    // black when xmlOrderLabel reports every part present and red otherwise.
    const XmlOrderLabel label = xmlOrderLabel({m_kundeFields[5]->text(), m_kundeFields[6]->text(), m_patientenNr->text(),
                                               m_abrBereich->currentText(), m_planNr->text(), m_lfdNr->text()});
    m_xmlLabel->setText(label.text);
    m_xmlLabel->setStyleSheet(label.complete ? QStringLiteral("color: black") : QStringLiteral("color: red"));
}

void TfrmBelege::showStamps()
{
    const TBelegHeader &h = m_session->header();
    m_belegNr->setText(h.nr);
    m_scheinNr->setText(h.scheinNr);
    // The placeholder set by chooseVoucherNumber stays only while a voucher date is chosen and no
    // number has been assigned yet.
    if (!h.scheinNr.isEmpty() || !m_scheinDatum.isValid())
        m_scheinNr->setPlaceholderText(QString());
    m_angelegtAm->setText(shortDate(h.angelegtAm));
    m_angelegtVon->setText(m_session->userShortName(h.angelegtVon));
    m_geaendertAm->setText(shortDate(h.geaendertAm));
    m_geaendertVon->setText(m_session->userShortName(h.geaendertVon));
    m_gedrucktAm->setText(shortDate(h.gedrucktAm));
    m_gedrucktVon->setText(m_session->userShortName(h.gedrucktVon));
    m_konvertiertAm->setText(shortDate(h.convertiertAm));
    m_konvertiertVon->setText(m_session->userShortName(h.convertiertVon));
    m_sammelrechnung->setText(h.srGedrucktAmUm.isValid()
                                  ? h.srGedrucktAmUm.toString(run().shortDateFormat + QStringLiteral(" hh:mm")) : QString());
}

void TfrmBelege::showHeader(const TBelegHeader &h)
{
    m_vonBeleg->setText(h.vonBeleg);
    m_scheinNr->setText(h.scheinNr);
    m_scheinDatum = h.scheinDatum;
    m_lieferDatum->setText(h.lieferDatum.isValid() ? h.lieferDatum.toString(QStringLiteral("dd.MM.yyyy")) : QString());
    // A new document with no customer keeps the value the box already shows, so the customer
    // handed to startNew remains. A stored document without a customer clears the box.
    if (h.kundenNr != 0 || !h.nr.isEmpty())
        m_kunde->setValue(h.kundenNr != 0 ? QVariant(h.kundenNr) : QVariant());
    showCustomer(m_kunde->value().toInt());
    // The same rule applies to the price list: a stored document without one clears the box.
    if (h.preislistenNr != 0 || !h.nr.isEmpty())
        m_preisliste->setValue(h.preislistenNr != 0 ? QVariant(h.preislistenNr) : QVariant());
    m_patientenName->setEditText(h.patientenName);
    m_patientenNr->setText(h.patientenNr);
    // An unknown billing area falls back to index 0, the empty entry.
    m_abrBereich->setCurrentIndex(std::max(0, m_abrBereich->findText(h.abrBereich)));
    m_planNr->setText(h.planNr);
    m_lfdNr->setText(h.xmlLfdNr);
    m_kasse->setValue(h.patientenKasse != 0 ? QVariant(h.patientenKasse) : QVariant());
    for (int i = 0; i < 3; ++i)
        m_zahnfarbe[i]->setValue(h.zahnfarbe[i] != 0 ? QVariant(h.zahnfarbe[i]) : QVariant());
    m_artikulatorNr->setText(h.patientenArtikulatorNr);
    m_arbeitsart->setValue(h.arbeitsart != 0 ? QVariant(h.arbeitsart) : QVariant());
    m_patientenAnteil->setValue(h.patientenAnteil);
    m_privat->setChecked(h.istPatientPrivat);
    m_skonto->setValue(h.skonto);
    // An exclusive group will not let its checked button be unchecked, so exclusivity is switched
    // off while every button is cleared.
    m_skontoArt->setExclusive(false);
    for (QAbstractButton *button : m_skontoArt->buttons())
        button->setChecked(false);
    m_skontoArt->setExclusive(true);
    // A new document with no stored choice leaves both buttons unchecked. A stored one without a
    // choice shows the amount option.
    if (h.istSkontoProzent || !h.nr.isEmpty())
        m_skontoArt->button(h.istSkontoProzent.value_or(false) ? 0 : 1)->setChecked(true);
    m_hinweis->setPlainText(h.hinweis);
    m_kurzText->setPlainText(h.kurzText);
    m_pictureData = h.bild;
    showPicture();
    showStamps();
    showXmlLabel();
}

TBelegHeader TfrmBelege::editedHeader() const
{
    // Fields that have no widget, such as the number and the stamps, pass through unchanged from
    // the session header.
    TBelegHeader h = m_session->header();
    h.kundenNr = m_kunde->value().toInt();
    h.preislistenNr = m_preisliste->value().toInt();
    h.patientenName = m_patientenName->currentText().trimmed();
    h.patientenNr = m_patientenNr->text().trimmed();
    h.abrBereich = m_abrBereich->currentText();
    h.planNr = m_planNr->text().trimmed();
    h.xmlLfdNr = m_lfdNr->text().trimmed();
    h.patientenKasse = m_kasse->value().toInt();
    for (int i = 0; i < 3; ++i)
        h.zahnfarbe[i] = m_zahnfarbe[i]->value().toInt();
    h.patientenArtikulatorNr = m_artikulatorNr->text().trimmed();
    h.arbeitsart = m_arbeitsart->value().toInt();
    h.patientenAnteil = m_patientenAnteil->value();
    h.istPatientPrivat = m_privat->isChecked();
    h.skonto = m_skonto->value();
    const int skontoArt = m_skontoArt->checkedId();
    // No checked button gives nullopt, which keeps "not set" apart from percent and amount.
    h.istSkontoProzent = skontoArt < 0 ? std::nullopt : std::optional<bool>(skontoArt == 0);
    h.scheinNr = m_scheinNr->text();
    h.scheinDatum = m_scheinDatum;
    // Empty text gives an invalid QDate. saveRecord refuses non-empty text that is not a date
    // before this header is stored.
    h.lieferDatum = typedDate(m_lieferDatum->text());
    h.hinweis = m_hinweis->toPlainText();
    h.kurzText = m_kurzText->toPlainText();
    h.bild = m_pictureData;
    return h;
}

void TfrmBelege::applyReadOnly()
{
    const bool readOnly = m_session->isReadOnly();
    m_panels[0]->setText(m_session->stateText());
    // The positions page stays enabled so the grid can still be read. Instead, its model and side
    // buttons are locked.
    for (int page : {PageKopfdaten, PageInfo, PageBild, PageKurztext})
        m_pages->widget(page)->setEnabled(!readOnly);
    m_positionModel->setReadOnly(readOnly);
    for (QWidget *button : m_gridButtons)
        button->setEnabled(!readOnly);
    m_headerGroup->setBackgroundRole(readOnly ? QPalette::Dark : QPalette::Button);
    m_headerGroup->setAutoFillBackground(readOnly);
    updateToolbar();
}

void TfrmBelege::updateToolbar()
{
    const bool writable = !m_session->isReadOnly();
    for (Command command : {New, Save, Delete, Help})
        setCommandEnabled(command, writable);
    // The conversion and customer buttons work only away from the positions page. Catalogue,
    // bundles and material work only on it, and each of those also needs read rights for its area.
    const bool onPositions = m_pages->currentIndex() == PagePositionen;
    m_convertButton->setEnabled(writable && m_kind.BelegType == TBelegType::btRechnung && !onPositions);
    m_deleteAllAction->setEnabled(writable && onPositions);
    m_customersButton->setEnabled(writable && !onPositions);
    m_catalogueButton->setEnabled(writable && onPositions && run().rightsOf(QStringLiteral("LEISTUNGEN")).canRead());
    m_bundlesButton->setEnabled(writable && onPositions && run().rightsOf(QStringLiteral("JUMBOS")).canRead());
    // The material button also needs the optional material window service.
    m_materialButton->setEnabled(writable && onPositions && static_cast<bool>(m_data.services().materialWindow)
                                 && run().rightsOf(QStringLiteral("MATERIAL")).canRead());
}

void TfrmBelege::showPositions()
{
    m_positionModel->sync();
    m_kombiModel->sync();
    showTotals();
}

void TfrmBelege::positionsChanged(bool changed)
{
    // Nothing is refreshed or marked when the session reports no change.
    if (!changed)
        return;
    showPositions();
    markModified();
}

void TfrmBelege::showTotals()
{
    // The totals come from the session, so they reflect the positions and the header values the
    // session holds.
    const PositionTotals totals = m_session->totals();
    m_panels[1]->setText(QStringLiteral("Leistungen: ") + currencyText(totals.leistungen));
    m_panels[2]->setText(QStringLiteral("Material: ") + currencyText(totals.material));
    m_panels[3]->setText(QStringLiteral("Gesamt(Brutto): ") + currencyText(totals.brutto));
}

void TfrmBelege::showSession()
{
    // m_loading covers the whole refresh, so the change signals fired here neither mark the
    // document modified nor reach the session.
    m_loading = true;
    showHeader(m_session->header());
    QString payments;
    const auto &paymentStatus = m_data.services().invoicePaymentStatus;
    // Payment status is requested only for stored invoices, and only when the service exists. An
    // error's text is shown in place of the status.
    if (m_kind.BelegType == TBelegType::btRechnung && paymentStatus && !m_session->header().nr.isEmpty()) {
        try {
            payments = paymentStatus(m_session->header().nr);
        } catch (const std::exception &e) {
            payments = QString::fromUtf8(e.what());
        }
    }
    m_payments->setText(payments);
    applyReadOnly();
    showPositions();
    // Switching to the header page passes the page guard because m_loading is still set.
    m_pages->setCurrentIndex(PageKopfdaten);
    m_loading = false;
    // Cleared after m_loading drops, so the freshly shown document starts out unmodified.
    setModified(false);
    // A new document as a stored one: the cursor in "Kürzel" (never on a button that Enter would press).
    if (!m_session->isReadOnly())
        m_kunde->setFocus();
}

void TfrmBelege::startNew()
{
    // The customer and the price list shown now are handed over as defaults for the new document.
    m_session->startNew(m_kunde->value().toInt(), m_preisliste->value().toInt());
    showSession();
}

bool TfrmBelege::openDocument(const QString &nr)
{
    if (!m_session->open(nr))
        return false;
    showSession();
    return true;
}

int TfrmBelege::currentPositionRow() const
{
    const int row = m_gridPos->currentIndex().row();
    // Returns -1 when no cell is current, or when the cursor is on the entry row below the
    // positions.
    return row >= 0 && row < m_session->positions().positions().size() ? row : -1;
}

void TfrmBelege::movePosition(int delta)
{
    const int row = currentPositionRow();
    if (row < 0 || !m_session->movePosition(row, delta))
        return;
    positionsChanged(true);
    // The cursor follows the moved position: from row 2 with delta -1 it lands on row 1.
    m_gridPos->setCurrentIndex(m_positionModel->index(row + delta, PositionTableModel::Nr));
}

void TfrmBelege::chooseVoucherNumber()
{
    const ScheinNrResult chosen = AskScheinNr(this, pointBelow(m_scheinNr));
    if (chosen.modalResult != 1)
        return;
    // The number itself is taken when the invoice is stored: an invoice never stored uses up none.
    m_scheinNr->clear();
    m_scheinNr->setPlaceholderText(QStringLiteral("für %1, beim Speichern").arg(chosen.datum.toString(QStringLiteral("dd.MM.yyyy"))));
    m_scheinDatum = chosen.datum;
    headerChanged();
}

void TfrmBelege::makePrintMenu()
{
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("popPrint"));
    for (const PrintMenuEntry &entry : printMenuEntries(m_kind.BelegType, PrintPlace::Editor)) {
        // The report is looked up when the entry is clicked. The short-form entry also asks
        // printDocument to start a new document afterwards.
        QAction *action = menu->addAction(entry.text, this, [this, item = entry.item] {
            playSound(Sound::Click);
            if (const auto report = reportFor(m_kind.BelegType, item, PrintPlace::Editor))
                printDocument(*report, item == PrintItem::OnlyShortForm);
        });
        action->setEnabled(entry.enabled);
    }
    // The mail entry appears only for invoices, and only when a mailer service is registered.
    if (m_kind.BelegType == TBelegType::btRechnung && m_data.services().invoiceMailer) {
        menu->addSeparator();
        menu->addAction(QStringLiteral("Per E-Mail senden"), this, &TfrmBelege::mailDocument)
            ->setObjectName(QStringLiteral("actPerEmailSenden"));
    }
    commandButton(Print)->setMenu(menu);
    commandButton(Print)->setPopupMode(QToolButton::MenuButtonPopup);
}

// The print button prints the kind's default report, and a new document may follow it.
void TfrmBelege::printRecord() { printDocument(printButtonReport(m_kind.BelegType, PrintPlace::Editor), true); }

void TfrmBelege::printDocument(const ReportChoice &report, bool newAfterwards)
{
    // A writable document that was changed or never stored is saved first. A refused save cancels
    // the print.
    if (!m_session->isReadOnly() && (isModified() || !m_session->isStored())) {
        if (!saveRecord())
            return;
        setModified(false);
    }
    const bool printed = m_session->print(report, editedHeader(), false);
    // The stamps are refreshed whether or not the print succeeded.
    showStamps();
    // A new document follows only a successful print, when newAfterwards is set and the
    // NewAfterSave switch is on.
    if (printed && newAfterwards && run().readSwitch(QStringLiteral("NewAfterSave")))
        startNew();
}

void TfrmBelege::mailDocument()
{
    playSound(Sound::Click);
    if (!m_session->isReadOnly() && (isModified() || !m_session->isStored())) {
        if (!saveRecord())
            return;
        setModified(false);
    }
    // Only a stored invoice is mailed. The session then takes over the issued mark, and the stamps
    // show it.
    if (m_session->isStored()) {
        m_data.services().invoiceMailer({m_session->header().nr}, this);
        m_session->takeOverIssuedMark();
        showStamps();
    }
}

void TfrmBelege::convertToCreditNote()
{
    // The session gets the edited header and the modified flag. The window is refreshed only if
    // the conversion happens.
    if (m_session->convertToCreditNote(editedHeader(), isModified()))
        showSession();
}

bool TfrmBelege::saveRecord()
{
    // A read-only document, or a header missing its customer or price list, is never saved.
    if (m_session->isReadOnly() || !mayLeaveHeaderPage())
        return false;
    const QString delivery = m_lieferDatum->text().trimmed();
    // Non-empty text that typedDate cannot read stops the save and takes the cursor to the field.
    // An empty field stays allowed.
    if (!delivery.isEmpty() && !typedDate(delivery).isValid()) {
        showError(QStringLiteral("Das Lieferdatum \"%1\" ist kein gültiges Datum (TT.MM.JJJJ).").arg(delivery));
        m_pages->setCurrentIndex(PageKopfdaten);
        m_lieferDatum->setFocus();
        return false;
    }
    switch (m_session->save(editedHeader())) {
    case DocumentSession::SaveResult::Saved:
        break;
    case DocumentSession::SaveResult::Reloaded:
        // Returns false, so callers such as printing and mailing do not go on as if this window's
        // edits had been stored.
        showSession();  // the state another workstation stored
        return false;
    case DocumentSession::SaveResult::Failed:
        return false;
    }
    // After a save the stamps, the XML label and the positions are shown again from the session.
    showStamps();
    showXmlLabel();
    showPositions();
    return true;
}

void TfrmBelege::afterSave()
{
    // Starts a new document after a save when the NewAfterSave switch is on.
    if (run().readSwitch(QStringLiteral("NewAfterSave")))
        startNew();
}

bool TfrmBelege::changeCheck(bool forNew)
{
    // The session decides whether leaving needs a question. While closeWithoutAsking runs, pending
    // changes are dropped without asking.
    switch (m_session->prepareToLeave(isModified(), forNew)) {
    case DocumentSession::Leaving::Free:
        return true;
    case DocumentSession::Leaving::AskToSave:
        if (m_closeWithoutAsking) {
            setModified(false);
            return true;
        }
        return askToSavePendingChanges();
    }
    return true;
}

void TfrmBelege::newRecord()
{
    if (changeCheck(true))
        startNew();
}

void TfrmBelege::openRecord()
{
    // The choice dialogs run only after pending changes are settled. An empty number means nothing
    // was chosen.
    openChosenDocument([this] { return SelectBeleg(this, m_data, m_kind.BelegType); });
}

void TfrmBelege::findRecord()
{
    openChosenDocument([this] { return SelectBelegEnhanced(this, m_data, m_kind.BelegType); });
}

void TfrmBelege::openChosenDocument(const std::function<BelegSelection()> &choose)
{
    if (!changeCheck(false))
        return;
    const BelegSelection chosen = choose();
    if (!chosen.nr.isEmpty())
        openDocument(chosen.nr);
}

void TfrmBelege::deleteRecord()
{
    // On the positions page only the current position is deleted. currentPositionRow gives -1 when
    // there is none.
    if (m_pages->currentIndex() == PagePositionen) {
        positionsChanged(m_session->deletePosition(currentPositionRow()));
        return;
    }
    playSound(Sound::Siren);
    switch (m_session->deleteDocument()) {
    case DocumentSession::Deletion::Cancelled:
        return;
    case DocumentSession::Deletion::Failed:
        showSession();
        return;
    case DocumentSession::Deletion::Deleted:
        showSession();
        // After a document is deleted the window closes, unless the NewAfterSave switch keeps it
        // open on the fresh state.
        if (!run().readSwitch(QStringLiteral("NewAfterSave")))
            QDialog::reject();
        return;
    }
}

void TfrmBelege::reject()
{
    // Closing is allowed only once pending changes are settled.
    if (changeCheck(true))
        QDialog::reject();
}

void TfrmBelege::closeWithoutAsking()
{
    // The flag is set only for this one reject call.
    m_closeWithoutAsking = true;
    reject();
    m_closeWithoutAsking = false;
}

QString TfrmBelege::helpTopic() const
{
    // Builds a help path from the kind's stem and a page word. For an invoice on the positions
    // page this gives ...ew_rechnungenpositionen.html. The short-text page, index 4, has no word
    // here, so it gives an empty topic.
    static const QStringList pageWords = {QStringLiteral("kopfdaten"), QStringLiteral("positionen"),
                                          QStringLiteral("info"), QStringLiteral("bild")};
    const int page = m_pages->currentIndex();
    if (page < 0 || page >= pageWords.size())
        return {};
    return QStringLiteral("velmodental.chm::/html/ew_") + helpStem(m_kind.BelegType) + pageWords.at(page)
           + QStringLiteral(".html");
}

}
