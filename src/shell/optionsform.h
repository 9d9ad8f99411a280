#pragma once
#include "common/namevaluelist.h"
#include "shell/optionsbindings.h"
#include "shell/optionspanelcolours.h"

#include <QHash>
#include <QVariant>

namespace velmo {

class TdmAllData;
struct RunValues;
namespace fb {
class Database;
}

// What the options window shows and stores, apart from its controls. It starts from the text stored
// in BENUTZER.OPTIONEN (never from the options in memory), holds one value per bound option, the
// panel colour table and the position of the declaration of conformity, and builds the new text.
class OptionsForm
{
public:
    // storedText: the user's OPTIONEN (empty when null); localeDateFormat: the locale's short date
    // format, the base of the user's short date format while none is stored.
    OptionsForm(const QString &storedText, const NameValueList &defaults, const QString &localeDateFormat);

    // Reads the current user's stored text.
    static OptionsForm open(TdmAllData &data, const RunValues &run);
    // The stored OPTIONEN of a user; empty when it is null or the user has no row (service account).
    static QString readStoredText(fb::Database &db, int userNr);

    // The value of a bound option by its kind of control: bool for a check box; int for a combo box,
    // spin edit, track bar or radio group (index or number); QString for an edit; qint64 for a colour.
    QVariant value(const QString &name) const;
    void setValue(const QString &name, const QVariant &value);

    PanelColourTable &panelColours() { return m_panelColours; }
    const PanelColourTable &panelColours() const { return m_panelColours; }

    // `KonformitaetPosition`: the declaration of conformity is printed after the invoice total.
    bool konformitaetAfterTotal() const { return m_konformitaetAfterTotal; }
    void setKonformitaetAfterTotal(bool after) { m_konformitaetAfterTotal = after; }

    // The user's short date format shows four-digit years although `FourDigitYear` is not stored "1".
    // The window says so (dateFormatMessage); the switch then reads on, whatever was stored.
    bool dateFormatDiffers() const { return m_dateFormatDiffers; }
    static QString dateFormatMessage();

    // The short date format as it will be stored: the current one with the year `FourDigitYear` asks for.
    QString shortDateFormat() const;

    // The text to store: the 21 panel colours, `KonformitaetPosition`, one line per bound option in
    // the order of optionBindings(), `ShortDateFormat`, then every stored line that none of these
    // wrote (options without a control such as `AARKSeparator1`, `RechnungDuplizieren`, `MwStLeistung`,
    // and names this program does not know), in their stored order.
    QString optionsText() const;

    // Stores the text for run.userNr (a user without a row changes nothing in the database), commits,
    // and makes it the options list of the run. A database error is thrown; the options list then stays.
    void save(TdmAllData &data, RunValues &run) const;

private:
    QStringList keptLines(const QStringList &written) const;

    NameValueList m_stored;
    QHash<QString, QVariant> m_values;  // by binding name
    PanelColourTable m_panelColours;
    bool m_konformitaetAfterTotal = false;
    QString m_dateFormat;
    bool m_dateFormatDiffers = false;
};

}
