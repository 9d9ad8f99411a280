/*
 * Turns the values of a user row of the old versions into the rights text and options text of an
 * imported user. importedUserRights reads the old rights string as fixed two-character slots, in
 * the order of kRightAreas, and writes one "AREA=xx" line per named area. importedUserOptions asks
 * the `column` callback for each old column named in kOptionColumns, writes one "KEY=value" line
 * per entry in table order, and then appends the fixed kNewOptions lines. Both use CR LF line
 * ends, and the tables are read-only, so neither call depends on the other or on call order.
 */
#include "maintenance/importmapping.h"

#include "common/defaults.h"

#include <QStringList>

namespace velmo {

namespace {

// The separator of every line built here. importedUserRights also treats a carriage return in the
// old value as the sign that it is already a list.
const QString kLineEnd = QStringLiteral("\r\n");

// The areas of the old rights string, two characters each, in their order; an empty name is a place
// the old versions kept free.
const char *const kRightAreas[] = {"KUNDEN",   "TECHNIKER", "",       "ANGEBOTE", "AUFTRAEGE", "RECHNUNGEN",
                                   "KULANZEN", "LEISTUNGEN", "PREISLISTEN", "JUMBOS", "MATERIAL", "BENUTZER"};

// Switch columns hold "T" for on and are written as "1" or "0"; Text columns are copied as they
// are.
enum class Kind { Text, Switch };
// `key` is the name written into the options list and `column` is the old column read for it. They
// differ in some rows: AARKSEPARATOR2 is read from AARKSEPARATORBEZ2, and SPALTE4FUSSZEILE from
// SPALTE4DRUCKEN.
struct OptionColumn
{
    const char *key;
    const char *column;
    Kind kind;
};

// The order of this table is the order of the written lines. The first Text entry whose column is
// missing stops the walk, and the defaults are used instead.
const OptionColumn kOptionColumns[] = {
    {"ANIMATIONSPEED", "ANIMSPEED", Kind::Text},
    {"MITANIMATION", "MITANIMATION", Kind::Switch},
    {"MITSOUND", "MITSOUND", Kind::Switch},
    {"CLOSEONSAVE", "CLOSEONSAVE", Kind::Switch},
    {"DISCOUNTONSERVICE", "DISCOUNTONSERVICE", Kind::Switch},
    {"DISCOUNTONMATERIAL", "DISCOUNTONMATERIAL", Kind::Switch},
    {"CONFIRMPOSDELETE", "CONFIRMPOSDELETE", Kind::Switch},
    {"STARTMITRECHNUNG", "STARTMITRECHNUNG", Kind::Switch},
    {"STDKUNDENPREISLST", "STDKUNDENPREISLST", Kind::Text},
    {"JUMPLOOKUPFIELDS", "JUMPLOOKUPFIELDS", Kind::Switch},
    {"NEWAFTERSAVE", "NEWAFTERSAVE", Kind::Switch},
    {"SHOWBUTTONCAPTIONS", "SHOWBUTTONCAPTIONS", Kind::Switch},
    {"AUTOFILLTECHNICIAN", "AUTOFILLTECHNICIAN", Kind::Switch},
    {"PRTCOUNTANGEBOTE", "PRTCOUNTANGEBOTE", Kind::Text},
    {"PRTCOUNTAUFTRAEGE", "PRTCOUNTAUFTRAEGE", Kind::Text},
    {"PRTCOUNTKULANZEN", "PRTCOUNTKULANZEN", Kind::Text},
    {"PRTCOUNTRECHNUNGEN", "PRTCOUNTRECHNUNGEN", Kind::Text},
    {"PRTCOUNTKONFORMITAET", "PRTCOUNTKONFORMITAET", Kind::Text},
    {"PRTCOUNTSAMMELRECHNUNG", "PRTCOUNTSAMMELRECHNUNG", Kind::Text},
    {"PRTCOUNTMATNACHWEIS", "PRTCOUNTMATNACHWEIS", Kind::Text},
    {"PRTCOUNTGUTSCHRIFT", "PRTCOUNTGUTSCHRIFT", Kind::Text},
    {"PRINTPREVIEW", "PRINTPREVIEW", Kind::Switch},
    {"R2GDUPLICATERECHNUNG", "R2GDUPLICATERECHNUNG", Kind::Switch},
    {"HIDESRRECHNUNGEN", "HIDESRRECHNUNGEN", Kind::Switch},
    {"USEMAXPOSMENGE", "USEMAXPOSMENGE", Kind::Switch},
    {"DRUCKERSTANDARD", "DRUCKERSTANDARD", Kind::Text},
    {"DRUCKERANGEBOTE", "DRUCKERANGEBOTE", Kind::Text},
    {"DRUCKERAUFTRAEGE", "DRUCKERAUFTRAEGE", Kind::Text},
    {"DRUCKERKULANZEN", "DRUCKERKULANZEN", Kind::Text},
    {"DRUCKERRECHNUNGEN", "DRUCKERRECHNUNGEN", Kind::Text},
    {"DRUCKERKONFORMITAET", "DRUCKERKONFORMITAET", Kind::Text},
    {"DRUCKERSAMMELRECHNUNG", "DRUCKERSAMMELRECHNUNG", Kind::Text},
    {"DRUCKERMATNACHWEIS", "DRUCKERMATNACHWEIS", Kind::Text},
    {"DRUCKERGUTSCHRIFT", "DRUCKERGUTSCHRIFT", Kind::Text},
    {"VORDRUCKVERWENDEN", "VORDRUCKVERWENDEN", Kind::Switch},
    {"BACKUPONSTART", "BACKUPONSTART", Kind::Switch},
    {"FOURDIGITYEAR", "FOURDIGITYEAR", Kind::Switch},
    {"KONFORMITAETAUFRECHNUNG", "KONFORMITAETAUFRECHNUNG", Kind::Switch},
    {"AARKMAINGRIDCOLORED", "AARKMAINGRIDCOLORED", Kind::Switch},
    {"PRTCOUNTLAUFZETTEL", "PRTCOUNTLAUFZETTEL", Kind::Text},
    {"DRUCKERLAUFZETTEL", "DRUCKERLAUFZETTEL", Kind::Text},
    {"AARKSEPARATORBEZ1", "AARKSEPARATORBEZ1", Kind::Text},
    {"AARKSEPARATOR2", "AARKSEPARATORBEZ2", Kind::Text},
    {"AARKSEPARATOR3", "AARKSEPARATORBEZ3", Kind::Text},
    {"AARKSEPARATOR4", "AARKSEPARATORBEZ4", Kind::Text},
    {"AARKSEPARATOR5", "AARKSEPARATORBEZ5", Kind::Text},
    {"AARKSEPARATORCOLOR1", "AARKSEPARATORCOLOR1", Kind::Text},
    {"AARKSEPARATORCOLOR2", "AARKSEPARATORCOLOR2", Kind::Text},
    {"AARKSEPARATORCOLOR3", "AARKSEPARATORCOLOR3", Kind::Text},
    {"AARKSEPARATORCOLOR4", "AARKSEPARATORCOLOR4", Kind::Text},
    {"AARKSEPARATORCOLOR5", "AARKSEPARATORCOLOR5", Kind::Text},
    {"AARKPRIVATCOLOR", "AARKPRIVATCOLOR", Kind::Text},
    {"AAKTAGE", "AAKTAGE", Kind::Text},
    {"SPALTE4FUSSZEILE", "SPALTE4DRUCKEN", Kind::Switch},
};

// The planner's and calendar's settings, which the old versions did not have.
const char *const kNewOptions[] = {
    "PlannerBand1Color=16764057", "PlannerBand2Color=-16777213", "PlannerBandInactive1Color=-16777216",
    "PlannerBandInactive2Color=12632256", "PlannerVisibleDays=7", "PlannerVisibleMonths=3", "PlannerRowHeight=24",
    "CalenderGradientStart=16764057", "CalenderGradientEnd=16737843", "LoadPluginsOnStartUp=1",
};

}

QString importedUserRights(const std::optional<QString> &oldRights)
{
    // Without an old value, all thirteen areas, including KASSENBUCH and STAMMDATEN, get "10",
    // listed alphabetically.
    if (!oldRights)
        return QStringLiteral("ANGEBOTE=10\r\nAUFTRAEGE=10\r\nBENUTZER=10\r\nJUMBOS=10\r\nKASSENBUCH=10\r\nKULANZEN=10\r\n"
                              "KUNDEN=10\r\nLEISTUNGEN=10\r\nMATERIAL=10\r\nPREISLISTEN=10\r\nRECHNUNGEN=10\r\n"
                              "STAMMDATEN=10\r\nTECHNIKER=10");
    // The value is already a list, so it is returned untouched and KASSENBUCH and STAMMDATEN are
    // not appended.
    if (oldRights->contains(QLatin1Char('\r')))
        return *oldRights;
    // Twelve slots of two characters make 24. A short value is padded with '1', so the areas it
    // lacks get "11". Example: "1011" gives KUNDEN=10 and TECHNIKER=11, and every later area gets
    // 11. Characters beyond 24 are never read.
    const QString padded = oldRights->leftJustified(24, QLatin1Char('1'));
    QStringList lines;
    int position = 0;
    for (const char *area : kRightAreas) {
        // An empty name skips its slot, but the position still moves on by 2, so the later areas
        // stay aligned. For example, ANGEBOTE reads characters 6 and 7.
        if (*area)
            lines << QLatin1String(area) + QLatin1Char('=') + padded.mid(position, 2);
        position += 2;
    }
    // The two areas the old string never had are given "11".
    lines << QStringLiteral("KASSENBUCH=11") << QStringLiteral("STAMMDATEN=11");
    return lines.join(kLineEnd);
}

QString importedUserOptions(const OldColumn &column)
{
    QString text;
    for (const OptionColumn &option : kOptionColumns) {
        // Gives nothing when the old table has no such column.
        const std::optional<QString> value = column(QLatin1String(option.column));
        QString written;
        // A missing switch column counts as on. Otherwise only a trimmed "T" gives "1", and
        // anything else, including "t" or empty text, gives "0". A missing text column throws away
        // the lines built so far and returns defaultOptionsText(), so the result is never a mix of
        // old values and defaults.
        if (option.kind == Kind::Switch)
            written = !value ? QStringLiteral("1") : value->trimmed() == QLatin1String("T") ? QStringLiteral("1") : QStringLiteral("0");
        else if (!value)
            return defaultOptionsText();
        else
            written = *value;
        // Every line ends in CR LF, the last one too; the rights list has no trailing line end.
        text += QLatin1String(option.key) + QLatin1Char('=') + written + kLineEnd;
    }
    // The settings the old versions lacked are appended with fixed values, after all the
    // taken-over lines.
    for (const char *line : kNewOptions)
        text += QLatin1String(line) + kLineEnd;
    return text;
}

}
