#pragma once
#include <QString>
#include <QStringList>

namespace velmo {

// The document kinds, in their fixed order.
enum class TBelegType { btRechnung, btAngebot, btAuftrag, btKulanz };

struct TBelegAttributes
{
    TBelegType BelegType;
    QString UserRights;  // key of the rights list
    QString Caption;     // title of the document editor
    QString TableName;
    QChar prefix;        // first letter of the document number
    QString label;       // "Rechnung-Nr: " …
};

const TBelegAttributes &belegAttributes(TBelegType type);
// The kind a document number belongs to, by its first letter; false for anything else.
bool belegTypeOfNumber(const QString &nr, TBelegType *type);

// The event the database posts when rows of a listed table change, once the change is committed
// ("VELMO_RECHNUNG"): documents, customers, technicians, cash book and letters. Empty for other tables.
QString changeEventOf(const QString &table);
// All of them, in the order above.
const QStringList &changeEvents();

// Names the code puts into SQL text (tables, columns, generators) must be one of ours.
bool isKnownTable(const QString &name);
bool isKnownGenerator(const QString &name);
bool isSqlIdentifier(const QString &name);
// Throws std::invalid_argument when the name is not one of ours.
const QString &checkedTable(const QString &name);
const QString &checkedGenerator(const QString &name);
const QString &checkedColumn(const QString &name);

// The number and date printed on a document: SCHEINNR and SCHEINDATUM win over NR and the print date.
QString documentLabel(const QString &nr, const QString &scheinNr, bool isCreditNote);
QString documentNumberToPrint(const QString &nr, const QString &scheinNr);
QDate documentDateToPrint(const QString &scheinNr, const QDate &gedrucktAm, const QDate &scheinDatum, const QDate &today);

// Closed ranges of document numbers: one day ("R20110307001" … "R20110307999") and one month
// ("R20110301001" … "R20110331999"). Numbers past 999 a day sort inside the day range too.
struct NumberRange {
    QString from;
    QString to;
};
NumberRange dayNumberRange(QChar prefix, const QDate &day);
NumberRange monthNumberRange(QChar prefix, const QDate &anyDayOfMonth);

}
