/*
 * Builds the text of a new user's option and rights settings as name=value lines joined by CR LF,
 * with no break after the last line. The options come in three blocks: kBeforePanels, then the 21
 * panel colour options generated from kPanels times kPanelParts with values from kPanelDefaults,
 * then kAfterPanels. panelColourOptionNames walks panels and parts in the same nesting as that
 * middle block, so its names match those lines one for one.
 */
#include "common/defaults.h"

#include <array>

namespace velmo {

namespace {

// Both fields point to string literals, which lets the tables below be constexpr.
struct Default {
    const char *name;
    const char *value;
};

// Entries are written out in array order, so this order is the order of the stored option text.
constexpr std::array kBeforePanels = {
    Default{"CloseOnSave", "1"}, Default{"StartMitRechnung", "0"}, Default{"ShowButtonCaptions", "1"},
    Default{"MaximizeOnStart", "0"}, Default{"MwSt", "7"}, Default{"MaxAgeOfBackupFiles", "30"},
    Default{"BackupOnStart", "0"}, Default{"FourDigitYear", "1"}, Default{"DiscountOnMaterial", "0"},
    Default{"DiscountOnService", "1"}, Default{"ConfirmPosDelete", "1"}, Default{"JumpLookUpFields", "1"},
    Default{"NewAfterSave", "0"}, Default{"AutoFillTechnician", "0"}, Default{"RechnungDuplizieren", "1"},
    Default{"HideSRRechnungen", "0"}, Default{"UseMaxPosMenge", "0"}, Default{"KonformitaetAufRechnung", "1"},
    Default{"KonformitaetAufRechnungBorder", "1"}, Default{"AARKMainGridColored", "1"}, Default{"AAKTage", "60"},
    Default{"Spalte4Fusszeile", "1"}, Default{"Kostennachweistitel", "Kostenaufstellung"},
    Default{"SRDatePageNrRightAlign", "1"}, Default{"KonformitaetPosition", "0"}, Default{"MwStLeistung", "16"},
    Default{"MwStLegierung", "16"}, Default{"MwStZahn", "16"}, Default{"MwStLot", "16"},
    Default{"MwStNEMLegierung", "16"}, Default{"MwStSonstiges", "16"}, Default{"PrintCountRechnungen", "4"},
    Default{"PrintCountAngebote", "1"}, Default{"PrintCountAuftraege", "1"}, Default{"PrintCountKulanzen", "1"},
    Default{"PrintCountKonformitaet", "2"}, Default{"PrintCountKostennachweis", "3"},
    Default{"PrintCountSammelrechnung", "3"}, Default{"PrintCountMatNachweis", "3"},
    // second column
    Default{"PrintCountGutschrift", "2"}, Default{"PrintCountLaufzettel", "1"}, Default{"DruckerAngebote", "0"},
    Default{"DruckerAuftraege", "0"}, Default{"DruckerKulanzen", "0"}, Default{"DruckerRechnungen", "0"},
    Default{"DruckerKonformitaet", "0"}, Default{"DruckerSammelrechnung", "0"}, Default{"DruckerMatNachweis", "0"},
    Default{"DruckerKostennachweis", "0"}, Default{"DruckerGutschrift", "0"}, Default{"DruckerLaufzettel", "0"},
    Default{"DruckerStandard", "0"}, Default{"PrintPreview", "1"}, Default{"VordruckVerwenden", "0"},
    Default{"ReportTopMargin", "10"}, Default{"ReportBottomMargin", "10"}, Default{"ReportLeftMargin", "20"},
    Default{"PrintMadeInGermany", "0"}, Default{"PrivPosPreiseNichtDrucken", "0"},
    Default{"AARKSeparatorColor1", "12615808"}, Default{"AARKSeparatorColor2", "8445824"},
    Default{"AARKSeparatorColor3", "8429760"}, Default{"AARKSeparatorColor4", "10518720"},
    Default{"AARKSeparatorColor5", "16777215"}, Default{"AARKPrivatColor", "6348736"},
    Default{"AARKSeparator1", "Mehrkosten"}, Default{"AARKSeparator2", "Privat"},
    Default{"AARKSeparator3", "..."}, Default{"AARKSeparator4", "..."}, Default{"AARKSeparator5", "..."},
};

constexpr std::array kAfterPanels = {
    Default{"PlannerCaptionColor", "16769152"}, Default{"PlannerCaptionColorTo", "16769152"},
    Default{"PlannerBand1Color", "16769152"}, Default{"PlannerBand2Color", "12615680"},
    Default{"PlannerBandInactive1Color", "16777216"}, Default{"PlannerBandInactive2Color", "12632256"},
    Default{"PlannerVisibleDays", "7"}, Default{"PlannerVisibleMonths", "3"}, Default{"PlannerRowHeight", "24"},
    Default{"CalenderGradientStart", "16769152"}, Default{"CalenderGradientEnd", "12615680"},
    Default{"LoadPluginsOnStartUp", "1"},
};

// The outer loop of both panel walks, and the prefix of each generated name.
constexpr std::array<const char *, 3> kPanels{"PanelMain", "PanelStammdaten", "PanelSystem"};
constexpr std::array<const char *, 7> kPanelParts{
    "Hintergrund.Farbverlauf1", "Hintergrund.Farbverlauf2", "Hintergrund.Farbverlauf3", "Hintergrund.Farbverlauf4",
    "Button.aktiviert", "Button.deaktiviert", "Button.Rahmen"};
// Per part: main, master data, system. A name is the panel prefix directly followed by the part.
constexpr std::array<std::array<const char *, 3>, 7> kPanelDefaults{{
    {"16445929", "16445929", "16445929"}, {"15587527", "15587527", "15587527"},
    {"15587527", "15587527", "15587527"}, {"16773863", "16773863", "16773863"},
    {"12632256", "9498256", "8421616"}, {"8421504", "8421504", "8421504"}, {"0", "0", "0"}}};

// Each of the 14 modules gets exactly one rights line, in this order.
constexpr std::array<const char *, 14> kModules{"ANGEBOTE", "AUFTRAEGE", "BENUTZER", "JUMBOS", "KASSENBUCH",
                                                "KULANZEN", "KUNDEN", "LEISTUNGEN", "MATERIAL", "PREISLISTEN",
                                                "RECHNUNGEN", "STAMMDATEN", "TECHNIKER", "ZAHLUNGEN"};

// For "10" this gives "ANGEBOTE=10\r\nAUFTRAEGE=10…" up to "ZAHLUNGEN=10": every module gets the
// same value, and no line break follows the last line.
QString rightsText(const char *value)
{
    QStringList lines;
    for (const char *module : kModules)
        lines << QLatin1String(module) + QLatin1Char('=') + QLatin1String(value);
    return lines.join(QStringLiteral("\r\n"));
}

}

QStringList panelColourOptionNames()
{
    QStringList names;
    // Panel outer, part inner, so the first seven names belong to PanelMain, from
    // "PanelMainHintergrund.Farbverlauf1" to "PanelMainButton.Rahmen".
    for (const char *panel : kPanels)
        for (const char *part : kPanelParts)
            names << QLatin1String(panel) + QLatin1String(part);
    return names;
}

QString defaultOptionsText()
{
    QStringList lines;
    for (const Default &d : kBeforePanels)
        lines << QLatin1String(d.name) + QLatin1Char('=') + QLatin1String(d.value);
    // Same nesting as panelColourOptionNames, so these 21 lines follow the order of its names.
    for (std::size_t p = 0; p < kPanels.size(); ++p)
        for (std::size_t part = 0; part < kPanelParts.size(); ++part)
            lines << QLatin1String(kPanels[p]) + QLatin1String(kPanelParts[part]) + QLatin1Char('=')
                         + QLatin1String(kPanelDefaults[part][p]);
    // Appended after the panel block, which places these options last in the text.
    for (const Default &d : kAfterPanels)
        lines << QLatin1String(d.name) + QLatin1Char('=') + QLatin1String(d.value);
    return lines.join(QStringLiteral("\r\n"));
}

// Both rights texts share rightsText and differ only in the value given to every module.
QString defaultRightsText() { return rightsText("10"); }
QString fullRightsText() { return rightsText("11"); }

}
