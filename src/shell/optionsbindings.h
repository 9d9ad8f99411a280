#pragma once
#include <QList>
#include <QString>

namespace velmo {

// The pages of the options window, in their order.
enum class OptionsPage { Allgemein, Auftragswesen, Drucken, PositionsFarben, KontakteTermine, PanelKonfiguration };
constexpr int kOptionsPageCount = 6;

// The kinds of control an option is bound to; each decides how the value is read and written.
enum class OptionControl { CheckBox, ComboBox, SpinEdit, Edit, TrackBar, RadioGroup, ColourSelector };

// One option shown by a control of the options window. The control's objectName is the option name.
struct OptionBinding {
    QString name;
    OptionControl control;
    OptionsPage page;
};

// Every bound option in the order its line is written to the options text: page by page, top to
// bottom as the window shows them. The panel colours and `KonformitaetPosition` are not in this table;
// they are written before these lines.
const QList<OptionBinding> &optionBindings();
const OptionBinding *findOptionBinding(const QString &name);

// The names of the bound controls that choose the panel and its colour on the panel page.
inline const QString kPanelSelectionOption = QStringLiteral("rgPanelSelection");
inline const QString kPanelColourSelectorOption = QStringLiteral("PanelColorSelector");

// The ten reports with their own number of copies and printer (page "Drucken"), in the window's order.
struct ReportPrinterOption {
    QString label;          // caption of the row, with its mnemonic
    QString copiesOption;   // spin edit 1 to 99
    QString printerOption;  // combo box of the printer list
};
const QList<ReportPrinterOption> &reportPrinterOptions();
inline const QString kStandardPrinterOption = QStringLiteral("DruckerStandard");

QString optionsPageCaption(OptionsPage page);
// The help topic of a page.
QString optionsPageHelpTopic(OptionsPage page);

}
