#pragma once
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>

namespace velmo::updater {

// One section of the update list: a file, an SQL statement or an SQL script for one product and version.
struct TUpdateItem
{
    QString Project;       // "DENTAL" or "TOVRA"
    QString ApplicableOn;  // prefix of the installed version; empty: every version
    QString UpdateType;    // "FILE", "SQL", "SQLSCRIPT" (exactly)
    QString FileName;
    QString ZipFile;
    QString Destination;
    QString Version;
    QDateTime Date;        // the day of the update (no time of day)
    QString Description;
    QString SQL;
    QString CheckSQL;
    QString Sha256;        // SHA-256 of the file on the server, hexadecimal; a signed list names it for
                           // every FILE and SQLSCRIPT item
    QString Size;          // optional, FILE items: the bytes of the file after inflating (as written)
    QString OldVersion;    // installed state
    QDateTime OldDate;     // invalid: no installed file
    bool Relevant = false;
    bool ProcessOk = true;
};

// The installed product the updater found in the program folder.
struct InstalledProduct
{
    QString ProjectName;     // "DENTAL", "TOVRA" or empty
    QString ProjectVersion;  // the version marker of its program file
};

// The program files of the products, and how their version is learnt.
InstalledProduct detectProduct(const QString &programFolder);

// Whether an item's file is compared by version (".exe", ".dll" and the products' program files) rather
// than by date.
bool comparesByVersion(const QString &fileName);

// A date of the list as it is shown ("dd.MM.yyyy"); the zero date for no date.
QString shortDate(const QDateTime &date);

// The property rows of an item in the lists: "Neue Version", "Neues Datum", "Akt. Version",
// "Akt. Datum", "Beschreibung", and with `withStatus` "Status" ("OK" or "Fehler").
QList<QPair<QString, QString>> itemRows(const TUpdateItem &item, bool withStatus);

}
