/*
 * Builds the main window's title from the version and the first laboratory name, which stays empty
 * when not connected or when the query throws.
 */
#include "shell/mainwindowtitle.h"

#include "data/datamodule.h"
#include "version.h"

namespace velmo {

QString mainWindowTitle(TdmAllData &data)
{
    QString laboratory;
    try {
        if (data.isConnected())
            laboratory = data.db().scalar(QStringLiteral("SELECT FIRST 1 NAME FROM LABORDATEN")).toString().trimmed();
    } catch (const std::exception &) {
    }
    return QStringLiteral("Velmo Dental %1 - Kommandozentrale %2").arg(QLatin1String(kVersion), laboratory);
}

}
