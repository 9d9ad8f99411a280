#pragma once
#include "common/localsettings.h"
#include "common/paths.h"
#include "data/datamodule.h"
#include "data/fb/embeddedengine.h"

#include <QDir>
#include <QFile>
#include <memory>

namespace velmo {

// The laboratory a benchmark works on, in a folder of its own: made on the first run as a first start of the
// program makes it, brought up to the current structure on later runs (which keep its data).
inline std::unique_ptr<TdmAllData> openBenchLaboratory(const QString &folder)
{
    QDir().mkpath(folder);
    const AppPaths paths = AppPaths::resolve(folder, QString());
    paths.createMissingFolders();
    fb::prepareEmbeddedEngine(folder + "/firebird");
    auto data = std::make_unique<TdmAllData>(paths, LocalSettings(paths.settingsFile()).cipherKey());
    data->setFirstStart(!QFile::exists(paths.dbConfFile()));
    data->connect();
    data->UpdateDBStructure();
    return data;
}

}
