/*
 * Helps with update items: it finds which product is installed in the program folder, decides how
 * an item's file is compared, and turns an item into the text rows the lists show. detectProduct
 * takes the version from the version marker of the product's program file, and itemRows formats
 * both dates through shortDate.
 */
#include "updater/updateitem.h"
#include "updater/versionmarker.h"

#include <QDir>
#include <QFileInfo>

namespace velmo::updater {

namespace {

const QStringList &programFiles()
{
    static const QStringList names{QStringLiteral("velmodental"), QStringLiteral("velmowu"), QStringLiteral("tovra")};
    return names;
}

}

InstalledProduct detectProduct(const QString &programFolder)
{
    InstalledProduct product;
    const QDir folder(programFolder);
    const QString dental = folder.filePath(QStringLiteral("velmodental"));
    const QString tovra = folder.filePath(QStringLiteral("tovra"));
    if (QFileInfo(dental).isFile()) {
        product.ProjectName = QStringLiteral("DENTAL");
        product.ProjectVersion = readVersionMarker(dental);
    }
    // This is tested after the DENTAL file, so when both files exist the TOVRA name and version
    // win. With neither file present, both fields stay empty.
    if (QFileInfo(tovra).isFile()) {
        product.ProjectName = QStringLiteral("TOVRA");
        product.ProjectVersion = readVersionMarker(tovra);
    }
    return product;
}

bool comparesByVersion(const QString &fileName)
{
    const QString lower = fileName.toLower();
    // Extensions are compared after lowering the name, but the program file names must match
    // exactly, letter case included.
    return lower.endsWith(QLatin1String(".exe")) || lower.endsWith(QLatin1String(".dll"))
           || programFiles().contains(fileName);
}

QString shortDate(const QDateTime &date)
{
    // Only the date part is shown, and the time of day is dropped. An invalid date, such as
    // OldDate for an item with no installed file, gives the fixed text.
    return date.isValid() ? date.date().toString(QStringLiteral("dd.MM.yyyy")) : QStringLiteral("30.12.1899");
}

QList<QPair<QString, QString>> itemRows(const TUpdateItem &item, bool withStatus)
{
    QList<QPair<QString, QString>> rows{
        {QStringLiteral("Neue Version"), item.Version},
        {QStringLiteral("Neues Datum"), shortDate(item.Date)},
        {QStringLiteral("Akt. Version"), item.OldVersion},
        {QStringLiteral("Akt. Datum"), shortDate(item.OldDate)},
        {QStringLiteral("Beschreibung"), item.Description},
    };
    // The Status row always comes last, after the five fixed rows.
    if (withStatus)
        rows.append({QStringLiteral("Status"), item.ProcessOk ? QStringLiteral("OK") : QStringLiteral("Fehler")});
    return rows;
}

}
