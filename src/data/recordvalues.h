#pragma once
#include <QByteArray>
#include <QDate>
#include <QString>
#include <QVariant>
#include <optional>

namespace velmo::fb {
class Row;
}

namespace velmo {

// How the master-data stores turn edited values into bound values and back. An empty text, an empty
// picture, an invalid date and a missing choice are stored as NULL, as the data-aware controls did.
QVariant nullIfEmpty(const QString &text);
QVariant nullIfEmpty(const QByteArray &bytes);
QVariant nullIfInvalid(const QDate &date);
QVariant nullIfNone(std::optional<int> number);
std::optional<int> optionalNumber(const QVariant &value);

// The user number for the creation and change stamps; NULL for the service account (no BENUTZER row).
QVariant stampingUser(int userNr);

// Who created and last changed a record, as the editors show it (read only).
struct RecordStamps
{
    QDate createdOn;    // ANGELEGTAM
    QString createdBy;  // KRZ of the user ANGELEGTVON
    QDate changedOn;    // GEAENDERTAM
    QString changedBy;  // KRZ of the user GEAENDERTVON
};

// Reads the columns ANGELEGTAM, BENANGELEGT, GEAENDERTAM, BENGEAENDERT of a row.
RecordStamps stampsOf(const fb::Row &row);

}
