/*
 * Builds the fixed table that ties each option name to its control kind and its page of the
 * options window, plus the per-report copies and printer options of the print page. buildBindings
 * fills the table once; optionBindings keeps it in a function-local static, so findOptionBinding
 * can hand out pointers into it that stay valid for the rest of the process. The order of entries
 * matters: the options text writes its lines in this order. optionsPageCaption and
 * optionsPageHelpTopic map each page to its tab caption and its help file.
 */
#include "shell/optionsbindings.h"

namespace velmo {

namespace {

QList<OptionBinding> buildBindings()
{
    using C = OptionControl;
    using P = OptionsPage;
    QList<OptionBinding> b;
    // Each add call appends one entry, so the order of the calls below is the order of the stored
    // lines.
    auto add = [&b](const char *name, C control, P page) { b.append({QLatin1String(name), control, page}); };

    add("CloseOnSave", C::CheckBox, P::Allgemein);
    add("StartMitRechnung", C::CheckBox, P::Allgemein);
    add("ShowButtonCaptions", C::CheckBox, P::Allgemein);
    add("MwSt", C::SpinEdit, P::Allgemein);
    add("BackupOnStart", C::CheckBox, P::Allgemein);
    add("FourDigitYear", C::CheckBox, P::Allgemein);
    add("MaxAgeOfBackupFiles", C::SpinEdit, P::Allgemein);
    add("LoadPluginsOnStartUp", C::CheckBox, P::Allgemein);
    add("MaximizeOnStart", C::CheckBox, P::Allgemein);

    add("DiscountOnMaterial", C::CheckBox, P::Auftragswesen);
    add("DiscountOnService", C::CheckBox, P::Auftragswesen);
    add("ConfirmPosDelete", C::CheckBox, P::Auftragswesen);
    add("JumpLookUpFields", C::CheckBox, P::Auftragswesen);
    add("NewAfterSave", C::CheckBox, P::Auftragswesen);
    add("AutoFillTechnician", C::CheckBox, P::Auftragswesen);
    add("R2GDuplicateRechnung", C::CheckBox, P::Auftragswesen);
    add("HideSRRechnungen", C::CheckBox, P::Auftragswesen);
    add("UseMaxPosMenge", C::CheckBox, P::Auftragswesen);
    add("AARKMainGridColored", C::CheckBox, P::Auftragswesen);
    add("AAKTage", C::SpinEdit, P::Auftragswesen);
    add("Spalte4Fusszeile", C::CheckBox, P::Auftragswesen);
    add("SaveColumnSize", C::CheckBox, P::Auftragswesen);
    add("Kostennachweistitel", C::Edit, P::Auftragswesen);
    add("SRDatePageNrRightAlign", C::CheckBox, P::Auftragswesen);
    add("PrintMadeInGermany", C::CheckBox, P::Auftragswesen);
    add("PrivPosPreiseNichtDrucken", C::CheckBox, P::Auftragswesen);
    add("KonformitaetAufRechnung", C::CheckBox, P::Auftragswesen);
    add("KonformitaetAufRechnungBorder", C::CheckBox, P::Auftragswesen);

    // Each report adds two entries, copies before printer, so the ten reports give twenty lines in
    // the order of reportPrinterOptions().
    for (const ReportPrinterOption &report : reportPrinterOptions()) {
        b.append({report.copiesOption, C::SpinEdit, P::Drucken});
        b.append({report.printerOption, C::ComboBox, P::Drucken});
    }
    add("DruckerStandard", C::ComboBox, P::Drucken);
    add("PrintPreview", C::CheckBox, P::Drucken);
    add("VordruckVerwenden", C::CheckBox, P::Drucken);
    add("EigeneAdrDrucken", C::CheckBox, P::Drucken);
    add("ReportTopMargin", C::SpinEdit, P::Drucken);
    add("ReportBottomMargin", C::SpinEdit, P::Drucken);
    add("ReportLeftMargin", C::SpinEdit, P::Drucken);

    // Five pairs, e.g. i = 1 gives "Separator1" (an edit) followed by "AARKSeparatorColor1" (a
    // colour), ten entries in all.
    for (int i = 1; i <= 5; ++i) {
        b.append({QStringLiteral("Separator%1").arg(i), C::Edit, P::PositionsFarben});
        b.append({QStringLiteral("AARKSeparatorColor%1").arg(i), C::ColourSelector, P::PositionsFarben});
    }
    add("AARKPrivatColor", C::ColourSelector, P::PositionsFarben);

    add("PlannerBand1Color", C::ColourSelector, P::KontakteTermine);
    add("PlannerBand2Color", C::ColourSelector, P::KontakteTermine);
    add("PlannerBandInactive1Color", C::ColourSelector, P::KontakteTermine);
    add("PlannerBandInactive2Color", C::ColourSelector, P::KontakteTermine);
    add("PlannerCaptionColor", C::ColourSelector, P::KontakteTermine);
    add("PlannerCaptionColorTo", C::ColourSelector, P::KontakteTermine);
    add("PlannerVisibleDays", C::SpinEdit, P::KontakteTermine);
    add("PlannerVisibleMonths", C::SpinEdit, P::KontakteTermine);
    add("PlannerRowHeight", C::TrackBar, P::KontakteTermine);
    add("CalenderGradientStart", C::ColourSelector, P::KontakteTermine);
    add("CalenderGradientEnd", C::ColourSelector, P::KontakteTermine);

    // These two names are the objectNames of the panel page's controls, used like any other option
    // name.
    b.append({kPanelSelectionOption, C::RadioGroup, P::PanelKonfiguration});
    b.append({kPanelColourSelectorOption, C::ColourSelector, P::PanelKonfiguration});
    return b;
}

}

const QList<ReportPrinterOption> &reportPrinterOptions()
{
    // A function-local static is built on first use; its order is the order of the rows on the
    // print page and of their bindings.
    static const QList<ReportPrinterOption> reports = {
        {QStringLiteral("&Angebote:"), QStringLiteral("PrintCountAngebote"), QStringLiteral("DruckerAngebote")},
        {QStringLiteral("A&ufträge:"), QStringLiteral("PrintCountAuftraege"), QStringLiteral("DruckerAuftraege")},
        {QStringLiteral("&Kulanzen:"), QStringLiteral("PrintCountKulanzen"), QStringLiteral("DruckerKulanzen")},
        {QStringLiteral("&Rechnungen:"), QStringLiteral("PrintCountRechnungen"), QStringLiteral("DruckerRechnungen")},
        {QStringLiteral("K&onformitätserklärung:"), QStringLiteral("PrintCountKonformitaet"),
         QStringLiteral("DruckerKonformitaet")},
        {QStringLiteral("&Sammelrechnungen:"), QStringLiteral("PrintCountSammelrechnung"),
         QStringLiteral("DruckerSammelrechnung")},
        {QStringLiteral("&Materialnachweis:"), QStringLiteral("PrintCountMatNachweis"),
         QStringLiteral("DruckerMatNachweis")},
        {QStringLiteral("&Gutschrift:"), QStringLiteral("PrintCountGutschrift"), QStringLiteral("DruckerGutschrift")},
        {QStringLiteral("&Laufzettel:"), QStringLiteral("PrintCountLaufzettel"), QStringLiteral("DruckerLaufzettel")},
        {QStringLiteral("&Kostennachweis:"), QStringLiteral("PrintCountKostennachweis"),
         QStringLiteral("DruckerKostennachweis")},
    };
    return reports;
}

const QList<OptionBinding> &optionBindings()
{
    // Built on the first call only; later calls return the same list, so entries never move and
    // pointers into it stay valid.
    static const QList<OptionBinding> bindings = buildBindings();
    return bindings;
}

const OptionBinding *findOptionBinding(const QString &name)
{
    // A linear search that ignores case and returns the first match. Callers should use
    // binding->name, the table's own spelling, rather than the name they passed in.
    for (const OptionBinding &binding : optionBindings())
        if (binding.name.compare(name, Qt::CaseInsensitive) == 0)
            return &binding;
    return nullptr;
}

QString optionsPageCaption(OptionsPage page)
{
    switch (page) {
    case OptionsPage::Allgemein: return QStringLiteral("Allgemein");
    case OptionsPage::Auftragswesen: return QStringLiteral("Auftragswesen");
    case OptionsPage::Drucken: return QStringLiteral("Drucken");
    case OptionsPage::PositionsFarben: return QStringLiteral("Posistions-Farben");
    case OptionsPage::KontakteTermine: return QStringLiteral("Kontakte & Termine");
    case OptionsPage::PanelKonfiguration: return QStringLiteral("Panel-Konfiguration");
    }
    // Reached only for a value outside the enum; the caption is then empty.
    return QString();
}

QString optionsPageHelpTopic(OptionsPage page)
{
    // A page outside the enum leaves this empty, and the result is then just the folder prefix
    // with no file name.
    const char *topic = "";
    switch (page) {
    case OptionsPage::Allgemein: topic = "system_opt_algemein.html"; break;
    case OptionsPage::Auftragswesen: topic = "system_opt_auftragswesen.html"; break;
    case OptionsPage::Drucken: topic = "system_opt_drucken.html"; break;
    case OptionsPage::PositionsFarben: topic = "system_opt_farben.html"; break;
    case OptionsPage::KontakteTermine: topic = "system_opt_kontakte.html"; break;
    case OptionsPage::PanelKonfiguration: topic = "system_opt_outbar.html"; break;
    }
    return QStringLiteral("velmodental.chm::/html/") + QLatin1String(topic);
}

}
