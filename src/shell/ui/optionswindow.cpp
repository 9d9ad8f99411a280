/*
 * Builds the six-page options dialog and moves option values between its controls and the
 * OptionsForm it opens from the database. Each bound control's object name is its option name:
 * showValues finds every binding's control by that name and fills it from the form, and readValues
 * copies the controls back before btnOkClick saves the form. The panel page instead edits the
 * form's panel colour table directly, through a radio group of panels, a list of parts and a
 * colour selector, and redraws the example panel after each change. m_showingValues keeps the
 * standard-printer prompt quiet while the controls are being filled.
 */
#include "shell/ui/optionswindow.h"
#include "common/colours.h"
#include "common/messages.h"
#include "common/runvalues.h"
#include "widgets/help.h"
#include "data/datamodule.h"
#include "data/fb/error.h"
#include "shell/ui/colourselector.h"
#include "shell/ui/optionsexamplepanel.h"
#include "shell/ui/optionsradiogroup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace velmo {

namespace {

// The buddy lets an & mnemonic in the caption move focus to the control it labels.
QLabel *labelFor(const QString &caption, QWidget *buddy)
{
    auto *label = new QLabel(caption);
    label->setBuddy(buddy);
    return label;
}

// A page whose content keeps to the top.
QWidget *page(QLayout *content)
{
    // The stretch after the content takes any spare height, so the controls keep to the top
    // instead of spreading out when the tab is taller than they need.
    auto *widget = new QWidget;
    auto *layout = new QVBoxLayout(widget);
    layout->addLayout(content);
    layout->addStretch();
    return widget;
}

QColor complementary(const QColor &colour)
{
    // Each RGB channel is inverted to give the text colour for a part's background, e.g. (255,
    // 200, 0) becomes (0, 55, 255); the result is always opaque.
    return QColor(255 - colour.red(), 255 - colour.green(), 255 - colour.blue());
}

}

TfrmOptionen::TfrmOptionen(TdmAllData &data, QWidget *parent, const QStringList &printers)
    : QDialog(parent), m_data(data), m_form(OptionsForm::open(data, run()))
{
    setObjectName(QStringLiteral("frmOptionen"));
    setWindowTitle(QStringLiteral("Optionen"));

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("pcOptionen"));
    // The order must match OptionsPage, because tab captions here and help topics in btnHilfeClick
    // are both looked up by casting the tab index to OptionsPage.
    const QList<QWidget *> pages = {createAllgemeinPage(), createAuftragswesenPage(), createDruckenPage(printers),
                                    createPositionsFarbenPage(), createKontaktePage(), createPanelPage()};
    for (int i = 0; i < pages.size(); ++i) {
        QString caption = optionsPageCaption(OptionsPage(i));
        // Any '&' in a caption is doubled so the tab shows it literally instead of taking the next
        // letter as a mnemonic.
        m_pages->addTab(pages.at(i), caption.replace(QLatin1Char('&'), QStringLiteral("&&")));
    }

    auto *btnOk = new QPushButton(QStringLiteral("OK"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    auto *btnCancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    auto *btnHilfe = new QPushButton(QStringLiteral("&Hilfe"), this);
    btnHilfe->setObjectName(QStringLiteral("btnHilfe"));
    connect(btnOk, &QPushButton::clicked, this, &TfrmOptionen::btnOkClick);
    // Cancel skips readValues and save, so nothing edited here reaches the database, including
    // panel colours already written into m_form.
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnHilfe, &QPushButton::clicked, this, &TfrmOptionen::btnHilfeClick);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    buttons->addWidget(btnHilfe);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_pages);
    layout->addLayout(buttons);

    // Each target is computed when the shortcut fires, so the relative keys use the tab current at
    // that moment; selectPage clamps whatever they return.
    const auto pageKey = [this](const QKeySequence &key, auto target) {
        connect(new QShortcut(key, this), &QShortcut::activated, this, [this, target] { selectPage(target()); });
    };
    pageKey(QKeySequence(Qt::Key_PageUp), [this] { return m_pages->currentIndex() - 1; });
    pageKey(QKeySequence(Qt::Key_PageDown), [this] { return m_pages->currentIndex() + 1; });
    pageKey(QKeySequence(Qt::CTRL | Qt::Key_PageUp), [] { return 0; });
    pageKey(QKeySequence(Qt::CTRL | Qt::Key_PageDown), [this] { return m_pages->count() - 1; });

    // The date-format notice is given while the dialog is still being built, once for each opening
    // in which OptionsForm reports the difference.
    if (m_form.dateFormatDiffers())
        showInformation(OptionsForm::dateFormatMessage());
    // This must come after every page has been added to m_pages: showValue finds controls with
    // findChild, which only sees widgets already parented under this dialog.
    showValues();
    // The size hint is kept where it is larger, otherwise 760×520 is used per dimension; e.g. a
    // hint of 700×600 gives 760×600.
    resize(sizeHint().expandedTo(QSize(760, 520)));
}

QCheckBox *TfrmOptionen::checkBox(const QString &option, const QString &caption)
{
    // The option name becomes the object name, which is the key showValue and readValue use to
    // find this box again.
    auto *box = new QCheckBox(caption);
    box->setObjectName(option);
    return box;
}

QSpinBox *TfrmOptionen::spinEdit(const QString &option, int minimum, int maximum)
{
    // The range set here also bounds what can be saved, because QSpinBox clamps any value shown
    // into it.
    auto *spin = new QSpinBox;
    spin->setObjectName(option);
    spin->setRange(minimum, maximum);
    return spin;
}

// Items keep the order of printers, so a box's index is the printer number stored in its option.
QComboBox *TfrmOptionen::printerBox(const QString &option, const QStringList &printers)
{
    auto *box = new QComboBox;
    box->setObjectName(option);
    box->addItems(printers);
    // Keeps the box about twenty characters wide even when the printer list is empty or the names
    // are short.
    box->setMinimumContentsLength(20);
    return box;
}

ColourSelector *TfrmOptionen::colourSelector(const QString &option, const QString &caption)
{
    auto *selector = new ColourSelector(caption);
    selector->setObjectName(option);
    // Only captioned selectors are held to their hinted height; uncaptioned ones, placed in grid
    // rows, keep ColourSelector's own size policy.
    if (!caption.isEmpty())
        selector->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    return selector;
}

QWidget *TfrmOptionen::createAllgemeinPage()
{
    auto *switches = new QVBoxLayout;
    switches->addWidget(checkBox(QStringLiteral("CloseOnSave"), QStringLiteral("Fenster schließen nach &Speichern")));
    switches->addWidget(checkBox(QStringLiteral("StartMitRechnung"), QStringLiteral("Mit neuer &Rechnung anfangen")));
    switches->addWidget(
        checkBox(QStringLiteral("ShowButtonCaptions"), QStringLiteral("&Beschriftungen für Schalter anzeigen")));
    switches->addWidget(checkBox(QStringLiteral("BackupOnStart"), QStringLiteral("&Vor jedem Start Daten sichern")));
    switches->addWidget(
        checkBox(QStringLiteral("FourDigitYear"), QStringLiteral("4 Stellige &Jahresanzeige in Datumsfeldern")));
    switches->addWidget(checkBox(QStringLiteral("LoadPluginsOnStartUp"), QStringLiteral("Plug-Ins beim Start laden")));
    switches->addWidget(
        checkBox(QStringLiteral("MaximizeOnStart"), QStringLiteral("Kommandozentrale beim Start  maximieren")));

    auto *vat = new QGroupBox(QStringLiteral("Mehrwertsteuer (%)"));
    auto *vatLayout = new QHBoxLayout(vat);
    // The VAT rate is limited to whole percentages from 0 to 100.
    vatLayout->addWidget(spinEdit(QStringLiteral("MwSt"), 0, 100));
    vatLayout->addStretch();

    auto *backups = new QGroupBox(QStringLiteral("Sicherungsdateien löschen"));
    auto *backupLayout = new QHBoxLayout(backups);
    backupLayout->addWidget(new QLabel(QStringLiteral("Alle älter als")));
    backupLayout->addWidget(spinEdit(QStringLiteral("MaxAgeOfBackupFiles"), 0, 9999));
    backupLayout->addWidget(new QLabel(QStringLiteral("Tage")));
    backupLayout->addStretch();

    auto *groups = new QHBoxLayout;
    groups->addWidget(vat);
    groups->addWidget(backups);
    groups->addStretch();

    auto *content = new QVBoxLayout;
    content->addLayout(switches);
    content->addSpacing(12);
    content->addLayout(groups);
    return page(content);
}

QWidget *TfrmOptionen::createAuftragswesenPage()
{
    auto *left = new QVBoxLayout;
    left->addWidget(checkBox(QStringLiteral("DiscountOnMaterial"), QStringLiteral("Kundenskonto auf &Materialien")));
    left->addWidget(checkBox(QStringLiteral("DiscountOnService"), QStringLiteral("Kundenskonto auf &Leistungen")));
    left->addWidget(
        checkBox(QStringLiteral("ConfirmPosDelete"), QStringLiteral("Bestätigung beim Löschen von &Positionen")));
    left->addWidget(
        checkBox(QStringLiteral("JumpLookUpFields"), QStringLiteral("&Nachschlagefelder in Gittern überspringen")));
    left->addWidget(checkBox(QStringLiteral("NewAfterSave"), QStringLiteral("Nach &Speichern neuer Eintrag")));
    left->addWidget(
        checkBox(QStringLiteral("AutoFillTechnician"), QStringLiteral("&Techniker von voriger Position übernehmen")));
    left->addWidget(checkBox(QStringLiteral("R2GDuplicateRechnung"),
                             QStringLiteral("&Rechnung -> Gutschrift: Rechnung duplizieren")));
    left->addWidget(checkBox(QStringLiteral("HideSRRechnungen"),
                             QStringLiteral("&In Sammelrechnung gedruckten Rechnungen nicht anzeigen")));
    left->addWidget(
        checkBox(QStringLiteral("UseMaxPosMenge"), QStringLiteral("M&ax. Menge bei Leistungen überwachen")));
    left->addWidget(checkBox(QStringLiteral("AARKMainGridColored"),
                             QStringLiteral("&Farbige Darstellung der Datensätze in der Kommandozentrale")));
    auto *age = new QHBoxLayout;
    age->addWidget(new QLabel(QStringLiteral("Belege älter als")));
    age->addWidget(spinEdit(QStringLiteral("AAKTage"), 0, 9999));
    age->addWidget(new QLabel(QStringLiteral("Tage nicht anzeigen")));
    age->addStretch();
    // The age limit row sits under the switches in the same left column.
    left->addLayout(age);

    auto *right = new QVBoxLayout;
    right->addWidget(checkBox(QStringLiteral("Spalte4Fusszeile"),
                              QStringLiteral("4. Spalte (Bankverbindung) in der Fußzeile auf Rechnungen drucken")));
    right->addWidget(
        checkBox(QStringLiteral("SaveColumnSize"), QStringLiteral("Spaltenbreiten im Gitter Positionen speichern")));
    auto *title = new QLineEdit;
    title->setObjectName(QStringLiteral("Kostennachweistitel"));
    auto *titleRow = new QHBoxLayout;
    titleRow->addWidget(labelFor(QStringLiteral("Kostennachweis-Titel:"), title));
    titleRow->addWidget(title);
    right->addLayout(titleRow);
    right->addWidget(checkBox(QStringLiteral("SRDatePageNrRightAlign"),
                              QStringLiteral("Sammelrechnung: \nDatum und Seitennummer rechtsbündig drucken")));
    right->addWidget(checkBox(QStringLiteral("PrintMadeInGermany"), QStringLiteral("\"Made in Germany\"-Logo drucken")));
    right->addWidget(
        checkBox(QStringLiteral("PrivPosPreiseNichtDrucken"), QStringLiteral("Private Pos-Preise nicht drucken")));

    // The two check boxes occupy column 0 and the position radio buttons occupy column 1 of the
    // same two rows.
    auto *konformitaet = new QGroupBox(QStringLiteral("Konformitätserklärung auf Rechnung "));
    auto *konformitaetLayout = new QGridLayout(konformitaet);
    konformitaetLayout->addWidget(checkBox(QStringLiteral("KonformitaetAufRechnung"), QStringLiteral("Drucken")), 0, 0);
    konformitaetLayout->addWidget(checkBox(QStringLiteral("KonformitaetAufRechnungBorder"), QStringLiteral("Umrahmen")),
                                  1, 0);
    // Both radio buttons get the group box as parent through its layout, so Qt's auto-exclusivity
    // pairs them; they are set and read through the form's konformitaetAfterTotal in showValues
    // and readValues, not through a binding.
    m_konformitaetBeforeTotal = new QRadioButton(QStringLiteral("Vor der Rechnunssumme"));
    m_konformitaetBeforeTotal->setObjectName(QStringLiteral("rbKonformitaetVorSumme"));
    m_konformitaetAfterTotal = new QRadioButton(QStringLiteral("Nach der Rechnungssumme"));
    m_konformitaetAfterTotal->setObjectName(QStringLiteral("rbKonformitaetNachSumme"));
    konformitaetLayout->addWidget(m_konformitaetBeforeTotal, 0, 1);
    konformitaetLayout->addWidget(m_konformitaetAfterTotal, 1, 1);
    right->addWidget(konformitaet);
    right->addStretch();

    auto *content = new QHBoxLayout;
    content->addLayout(left);
    content->addSpacing(16);
    content->addLayout(right);
    return page(content);
}

QWidget *TfrmOptionen::createDruckenPage(const QStringList &printers)
{
    auto *reports = new QGroupBox(QStringLiteral("&Drucken (Auftragswesen)"));
    auto *reportGrid = new QGridLayout(reports);
    int row = 0;
    // One row per report: a labelled copies box (1 to 99) and a printer box;
    // standardPrinterChanged walks the same reportPrinterOptions list, so it reaches every one of
    // these boxes.
    for (const ReportPrinterOption &report : reportPrinterOptions()) {
        QSpinBox *copies = spinEdit(report.copiesOption, 1, 99);
        reportGrid->addWidget(labelFor(report.label, copies), row, 0);
        reportGrid->addWidget(copies, row, 1);
        reportGrid->addWidget(printerBox(report.printerOption, printers), row, 2);
        ++row;
    }
    // Only the printer column takes extra width.
    reportGrid->setColumnStretch(2, 1);

    auto *standard = new QGroupBox(QStringLiteral("Standarddrucker"));
    auto *standardLayout = new QVBoxLayout(standard);
    QComboBox *standardPrinter = printerBox(kStandardPrinterOption, printers);
    // This connection exists before showValues runs, so filling the boxes fires it too;
    // m_showingValues is what stops the prompt then.
    connect(standardPrinter, &QComboBox::currentIndexChanged, this, &TfrmOptionen::standardPrinterChanged);
    standardLayout->addWidget(standardPrinter);
    standardLayout->addWidget(checkBox(QStringLiteral("PrintPreview"), QStringLiteral("Mit &Vorschau")));
    standardLayout->addWidget(checkBox(QStringLiteral("VordruckVerwenden"), QStringLiteral("Vordruck verwenden")));
    standardLayout->addWidget(checkBox(QStringLiteral("EigeneAdrDrucken"), QStringLiteral("Eigene Adresse drucken")));
    auto *margins = new QFormLayout;
    margins->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    // Margins are whole millimetres from 1 to 30.
    margins->addRow(QStringLiteral("Rand oben (mm):"), spinEdit(QStringLiteral("ReportTopMargin"), 1, 30));
    margins->addRow(QStringLiteral("Rand unten (mm):"), spinEdit(QStringLiteral("ReportBottomMargin"), 1, 30));
    margins->addRow(QStringLiteral("Rand links (mm):"), spinEdit(QStringLiteral("ReportLeftMargin"), 1, 30));
    standardLayout->addLayout(margins);
    standardLayout->addStretch();

    auto *content = new QHBoxLayout;
    // The report box gets three fifths of the spare width and the standard printer box two fifths.
    content->addWidget(reports, 3);
    content->addWidget(standard, 2);
    return page(content);
}

QWidget *TfrmOptionen::createPositionsFarbenPage()
{
    auto *grid = new QGridLayout;
    // Rows 0 to 4 hold separators 1 to 5, each with a text field and a colour selector whose names
    // carry the separator number, e.g. row 2 holds Separator3 and AARKSeparatorColor3.
    for (int i = 1; i <= 5; ++i) {
        auto *text = new QLineEdit;
        text->setObjectName(QStringLiteral("Separator%1").arg(i));
        grid->addWidget(labelFor(QStringLiteral("Separator %1:").arg(i), text), i - 1, 0);
        grid->addWidget(text, i - 1, 1);
        grid->addWidget(colourSelector(QStringLiteral("AARKSeparatorColor%1").arg(i)), i - 1, 2);
    }
    // Row 5 carries only the private colour, leaving its text column empty.
    grid->addWidget(new QLabel(QStringLiteral("Privat:")), 5, 0);
    grid->addWidget(colourSelector(QStringLiteral("AARKPrivatColor")), 5, 2);
    grid->setColumnMinimumWidth(1, 260);

    auto *content = new QHBoxLayout;
    content->addLayout(grid);
    content->addStretch();
    return page(content);
}

QWidget *TfrmOptionen::createKontaktePage()
{
    auto *planner = new QGroupBox(QStringLiteral("Terminplanerfarben"));
    auto *plannerGrid = new QGridLayout(planner);
    plannerGrid->addWidget(colourSelector(QStringLiteral("PlannerBand1Color"), QStringLiteral("Band 1")), 0, 0);
    plannerGrid->addWidget(colourSelector(QStringLiteral("PlannerBand2Color"), QStringLiteral("Band 2")), 0, 1);
    plannerGrid->addWidget(
        colourSelector(QStringLiteral("PlannerBandInactive1Color"), QStringLiteral("Inaktives Band 1")), 1, 0);
    plannerGrid->addWidget(
        colourSelector(QStringLiteral("PlannerBandInactive2Color"), QStringLiteral("Inaktives Band 2")), 1, 1);
    plannerGrid->addWidget(
        colourSelector(QStringLiteral("PlannerCaptionColor"), QStringLiteral("Titel: Anfangsfarbe")), 2, 0);
    plannerGrid->addWidget(
        colourSelector(QStringLiteral("PlannerCaptionColorTo"), QStringLiteral("Titel: Endfarbe")), 2, 1);

    auto *display = new QGroupBox(QStringLiteral("Anzeige"));
    auto *displayLayout = new QFormLayout(display);
    displayLayout->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    displayLayout->addRow(QStringLiteral("Sichtbare Tage:"), spinEdit(QStringLiteral("PlannerVisibleDays"), 1, 31));
    displayLayout->addRow(QStringLiteral("Sichtbare Monate:"), spinEdit(QStringLiteral("PlannerVisibleMonths"), 1, 12));
    auto *rowHeight = new QSlider(Qt::Horizontal);
    rowHeight->setObjectName(QStringLiteral("PlannerRowHeight"));
    // Row heights run from 10 to 80.
    rowHeight->setRange(10, 80);
    rowHeight->setMinimumWidth(160);
    auto *rowHeightValue = new QLabel;
    rowHeightValue->setMinimumWidth(24);
    // The label shows the slider's number, updated through valueChanged whenever the slider's
    // value changes.
    connect(rowHeight, &QSlider::valueChanged, rowHeightValue,
            [rowHeightValue](int value) { rowHeightValue->setNum(value); });
    auto *rowHeightRow = new QHBoxLayout;
    rowHeightRow->addWidget(rowHeight);
    rowHeightRow->addWidget(rowHeightValue);
    displayLayout->addRow(QStringLiteral("Zeilenhöhe:"), rowHeightRow);

    auto *calendar = new QGroupBox(QStringLiteral("Kalenderfarben"));
    auto *calendarLayout = new QHBoxLayout(calendar);
    calendarLayout->addWidget(colourSelector(QStringLiteral("CalenderGradientStart"), QStringLiteral("Anfangsfarbe")));
    calendarLayout->addWidget(colourSelector(QStringLiteral("CalenderGradientEnd"), QStringLiteral("Endfarbe")));
    calendarLayout->addStretch();

    auto *right = new QVBoxLayout;
    right->addWidget(display);
    right->addWidget(calendar);
    right->addStretch();
    auto *content = new QHBoxLayout;
    // The planner group stays at the top instead of stretching to the right column's height.
    content->addWidget(planner, 0, Qt::AlignTop);
    content->addLayout(right);
    return page(content);
}

QWidget *TfrmOptionen::createPanelPage()
{
    // Captions and part names come from PanelColourTable, so radio ids are panel numbers and list
    // rows are part numbers, the two arguments of PanelColourTable::colour.
    m_panelSelection = new RadioGroup(QStringLiteral("Panel"), PanelColourTable::panelCaptions());
    m_panelSelection->setObjectName(kPanelSelectionOption);
    m_panelParts = new QListWidget;
    m_panelParts->setObjectName(QStringLiteral("lbPanelParts"));
    m_panelParts->addItems(PanelColourTable::partNames());
    m_panelParts->setFixedWidth(220);
    m_panelColour = colourSelector(kPanelColourSelectorOption, QStringLiteral("Farbe ..."));
    m_examplePanel = new ExamplePanel;
    m_examplePanel->setObjectName(QStringLiteral("pnlExample"));

    // The first panel and part are selected before the signals are connected, so these calls
    // redraw nothing; showValues draws the page later.
    m_panelSelection->setItemIndex(0);
    m_panelParts->setCurrentRow(0);
    connect(m_panelSelection, &RadioGroup::itemIndexChanged, this, &TfrmOptionen::showSelectedPanel);
    connect(m_panelParts, &QListWidget::currentRowChanged, this, &TfrmOptionen::showSelectedPart);
    // A colour picked in the selector is written into the form's table for the selected panel and
    // part.
    connect(m_panelColour, &ColourSelector::colourChosen, this, &TfrmOptionen::panelColourChosen);

    auto *chooser = new QVBoxLayout;
    chooser->addWidget(m_panelSelection);
    chooser->addWidget(m_panelParts);
    chooser->addWidget(m_panelColour);
    chooser->addStretch();
    auto *content = new QHBoxLayout;
    content->addLayout(chooser);
    content->addWidget(m_examplePanel);
    content->addStretch();
    return page(content);
}

void TfrmOptionen::showValues()
{
    // The flag stays set while controls are filled, so the index changes this causes in the
    // standard printer box do not ask the user anything.
    m_showingValues = true;
    // One button of the pair ends up checked and the other unchecked, matching the form's value.
    m_konformitaetAfterTotal->setChecked(m_form.konformitaetAfterTotal());
    m_konformitaetBeforeTotal->setChecked(!m_form.konformitaetAfterTotal());
    // Every binding's control is filled from the form in the order of optionBindings.
    for (const OptionBinding &binding : optionBindings())
        showValue(binding, m_form.value(binding.name));
    // The panel page is redrawn for whichever panel is now selected, also when the selection did
    // not change and so emitted no signal.
    showSelectedPanel();
    m_showingValues = false;
}

void TfrmOptionen::showValue(const OptionBinding &binding, const QVariant &value)
{
    // findChild searches all descendants by object name and returns the first match, so option
    // names must be unique across all six pages.
    QWidget *control = findChild<QWidget *>(binding.name);
    // A binding with no matching control stops debug builds, naming the option.
    Q_ASSERT_X(control, "TfrmOptionen::showValue", qPrintable(binding.name));
    switch (binding.control) {
    case OptionControl::CheckBox:
        // Each cast relies on binding.control naming the widget type the page builders created
        // under that object name.
        static_cast<QCheckBox *>(control)->setChecked(value.toBool());
        break;
    case OptionControl::ComboBox:
        // A number past the printer list leaves the box with no current item, e.g. 3 on a
        // workstation with two printers gives currentIndex -1.
        static_cast<QComboBox *>(control)->setCurrentIndex(value.toInt());
        break;
    case OptionControl::SpinEdit:
        // QSpinBox clamps to its range, so a stored value outside it is shown, and later saved, as
        // the nearest bound.
        static_cast<QSpinBox *>(control)->setValue(value.toInt());
        break;
    case OptionControl::Edit:
        static_cast<QLineEdit *>(control)->setText(value.toString());
        break;
    case OptionControl::TrackBar:
        static_cast<QSlider *>(control)->setValue(value.toInt());
        break;
    case OptionControl::RadioGroup:
        // A number outside the items leaves every radio button unchecked, and itemIndex then reads
        // -1.
        static_cast<RadioGroup *>(control)->setItemIndex(value.toInt());
        break;
    case OptionControl::ColourSelector:
        // Colours are stored as integer Windows colour values and passed to the selector in that
        // form.
        static_cast<ColourSelector *>(control)->setWindowsColour(value.toLongLong());
        break;
    }
}

void TfrmOptionen::readValues()
{
    // The Konformität pair is read separately from the bindings, mirroring showValues.
    m_form.setKonformitaetAfterTotal(m_konformitaetAfterTotal->isChecked());
    for (const OptionBinding &binding : optionBindings())
        readValue(binding);
}

void TfrmOptionen::readValue(const OptionBinding &binding)
{
    // The same names were already looked up by showValue when the dialog opened.
    QWidget *control = findChild<QWidget *>(binding.name);
    switch (binding.control) {
    case OptionControl::CheckBox:
        m_form.setValue(binding.name, static_cast<QCheckBox *>(control)->isChecked());
        break;
    case OptionControl::ComboBox:
        // A printer number this workstation cannot show (it has fewer printers) is kept as stored.
        if (const int index = static_cast<QComboBox *>(control)->currentIndex(); index >= 0)
            m_form.setValue(binding.name, index);
        break;
    case OptionControl::SpinEdit:
        m_form.setValue(binding.name, static_cast<QSpinBox *>(control)->value());
        break;
    case OptionControl::Edit:
        m_form.setValue(binding.name, static_cast<QLineEdit *>(control)->text());
        break;
    case OptionControl::TrackBar:
        m_form.setValue(binding.name, static_cast<QSlider *>(control)->value());
        break;
    case OptionControl::RadioGroup:
        // With no button checked this stores -1.
        m_form.setValue(binding.name, static_cast<RadioGroup *>(control)->itemIndex());
        break;
    case OptionControl::ColourSelector:
        m_form.setValue(binding.name, static_cast<ColourSelector *>(control)->windowsColour());
        break;
    }
}

int TfrmOptionen::selectedPanel() const
{
    // A group with nothing checked reads -1; falling back to 0 keeps the colour table lookups on
    // the first panel.
    return qMax(0, m_panelSelection->itemIndex());
}

int TfrmOptionen::selectedPart() const
{
    // currentRow is -1 when the list has no current item; 0 is used instead.
    return qMax(0, m_panelParts->currentRow());
}

void TfrmOptionen::showSelectedPanel()
{
    // Every part row is coloured with its colour for the selected panel, with inverted text for
    // contrast; then the example and the colour selector are updated.
    const PanelColourTable &table = m_form.panelColours();
    const int panel = selectedPanel();
    // The list must hold kPartCount rows, filled from partNames in createPanelPage, because
    // item(part) is used without a null check.
    for (int part = 0; part < PanelColourTable::kPartCount; ++part) {
        const QColor colour = colourFromWindows(table.colour(panel, part));
        QListWidgetItem *item = m_panelParts->item(part);
        item->setBackground(colour);
        item->setForeground(complementary(colour));
    }
    m_examplePanel->showPanel(table, panel);
    // Keeps the colour selector in step with the newly shown panel.
    showSelectedPart();
}

void TfrmOptionen::showSelectedPart()
{
    // The selector shows the stored colour of the selected part of the selected panel.
    m_panelColour->setWindowsColour(m_form.panelColours().colour(selectedPanel(), selectedPart()));
}

void TfrmOptionen::panelColourChosen(qint64 colour)
{
    // The colour goes straight into the form's table, so OK saves it with the other options and
    // Cancel discards it; the redraw recolours the list row and the example panel.
    m_form.panelColours().setColour(selectedPanel(), selectedPart(), colour);
    showSelectedPanel();
}

void TfrmOptionen::standardPrinterChanged(int index)
{
    // Ignored while showValues fills the boxes and when the box has no current item (-1).
    if (m_showingValues || index < 0)
        return;
    auto *standard = findChild<QComboBox *>(kStandardPrinterOption);
    const QString question =
        QStringLiteral("Soll ") + standard->itemText(index) + QStringLiteral(" für alle Berichte übernommen werden?");
    // Only a Yes answer copies the printer; the form itself gets the new numbers when OK reads the
    // controls.
    if (showMessage(MessageKind::Information, question, BtnYes | BtnNo) != Answer::Yes)
        return;
    // Only the standard box is connected to this slot, so setting the report boxes does not call
    // it again.
    for (const ReportPrinterOption &report : reportPrinterOptions())
        findChild<QComboBox *>(report.printerOption)->setCurrentIndex(index);
}

void TfrmOptionen::selectPage(int index)
{
    // qBound keeps the page keys within the tabs, e.g. PageDown on the last of six tabs asks for
    // index 6 and stays on 5.
    m_pages->setCurrentIndex(qBound(0, index, m_pages->count() - 1));
}

void TfrmOptionen::btnOkClick()
{
    // The controls are read into the form first, so save writes the values shown on screen.
    readValues();
    try {
        m_form.save(m_data, run());
    } catch (const fb::Error &error) {
        showError(error.message());
        reject();
        return;
    }
    accept();
}

void TfrmOptionen::btnHilfeClick()
{
    // The help topic follows the current tab, cast to OptionsPage in the same order used for the
    // captions.
    showHelpTopic(optionsPageHelpTopic(OptionsPage(m_pages->currentIndex())));
}

}
