// Times the backup and the restore of a big laboratory's database beside Firebird's own gbak on the same
// database, and compares the file sizes.
//
//   bench_backup [folder]
//
// The folder is the one bench_lists fills (its default as well); run bench_lists first. The two sides run
// alternately, three times each; the figures are medians. Ours: the backup of the embedded engine through a
// named pipe into one zlib stream at level 6 (compressed on a thread of its own while the engine writes), and the
// restore of that file (checked to its end first) into a new database. Beside it the way a server's backup
// comes: the same backup streamed through the service, and that stream alone, read and dropped. gbak: "gbak -b" into an uncompressed file, and "gbak -c" of
// that file into a new database. The size of our file is compared with "gbak -b | gzip -6".
//
// Goals: backup <= 1.1 x gbak -b; file no larger than gbak -b | gzip -6.
#include "common/localsettings.h"
#include "common/paths.h"
#include "data/datamodule.h"
#include "data/fb/embeddedengine.h"
#include "data/fb/services.h"
#include "maintenance/databasebackup.h"
#include "maintenance/databaserestore.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <algorithm>
#include <sys/resource.h>
#include <cstdio>

using namespace velmo;

namespace {

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

double cpuSeconds(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

bool gbak(const QStringList &arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(QStringLiteral("gbak"), arguments + QStringList{"-user", "SYSDBA"});
    return process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// The size "gbak -b | gzip -6" gives: gzip of gbak's file, counted, not kept.
qint64 gzip6Size(const QString &file)
{
    QProcess gzip;
    gzip.start(QStringLiteral("gzip"), {"-6", "-c", file});
    qint64 size = 0;
    while (gzip.waitForReadyRead(-1))
        size += gzip.readAllStandardOutput().size();
    gzip.waitForFinished(-1);
    size += gzip.readAllStandardOutput().size();
    return gzip.exitStatus() == QProcess::NormalExit && gzip.exitCode() == 0 ? size : 0;
}

}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QString folder = app.arguments().value(1, QDir::tempPath() + "/velmo-bench");
    const AppPaths paths = AppPaths::resolve(folder, QString());
    const QString database = paths.databaseFolder + "velmodental6.fdb";
    if (!QFile::exists(database) || !QFile::exists(paths.dbConfFile())) {
        std::printf("No database in %s: run bench_lists first.\n", qPrintable(folder));
        return 1;
    }
    fb::prepareEmbeddedEngine(folder + "/firebird");
    const DatabaseLocation location = DatabaseLocation::configured(paths, LocalSettings(paths.settingsFile()).cipherKey());
    const QString work = folder + "/backup-bench/";
    QDir(work).removeRecursively();
    QDir().mkpath(work);
    std::printf("Database %s: %.1f MB\n\n", qPrintable(database), QFileInfo(database).size() / 1e6);

    QList<double> ourBackup, ourRestore, gbakBackup, gbakRestore, streamOnly, streamedBackup;
    QList<double> ourCpu, gbakCpu, streamCpu, streamedCpu;  // CPU seconds: this process (the engine runs in it), gbak's
    const QString ourFile = work + "ours.fdb.zip";
    const QString gbakFile = work + "gbak.fbk";
    DatabaseLocation restored = location;
    restored.settings.path = work + "ours-restored.fdb";
    restored.backupFolder = work;
    restored.workFolder = work;
    for (int run = 0; run < 3; ++run) {
        NoProgress progress;
        QElapsedTimer t;
        t.start();
        double cpu = cpuSeconds(RUSAGE_SELF);
        DatabaseBackup(location).run(progress, ourFile);
        ourBackup << t.elapsed() / 1000.0;
        ourCpu << cpuSeconds(RUSAGE_SELF) - cpu;

        QFile::remove(restored.settings.path);
        t.restart();
        DatabaseRestore(restored).run(ourFile, progress);
        ourRestore << t.elapsed() / 1000.0;

        QFile::remove(gbakFile);
        t.restart();
        cpu = cpuSeconds(RUSAGE_CHILDREN);
        if (!gbak({"-b", "-g", database, gbakFile}))
            return 1;
        gbakBackup << t.elapsed() / 1000.0;
        gbakCpu << cpuSeconds(RUSAGE_CHILDREN) - cpu;
        // The engine's backup stream through the services alone, read and dropped: what ours adds to it.
        t.restart();
        cpu = cpuSeconds(RUSAGE_SELF);
        qint64 streamed = 0;
        fb::Services(location.settings).backup(database, [&](const char *, qsizetype size) { streamed += size; });
        streamOnly << t.elapsed() / 1000.0;
        streamCpu << cpuSeconds(RUSAGE_SELF) - cpu;
        // Our backup as a server's comes: through the service's stream.
        t.restart();
        cpu = cpuSeconds(RUSAGE_SELF);
        DatabaseBackup streamedWay(location);
        streamedWay.setPipesAllowed(false);
        streamedWay.run(progress, ourFile);
        streamedBackup << t.elapsed() / 1000.0;
        streamedCpu << cpuSeconds(RUSAGE_SELF) - cpu;
        // Our backup once more after gbak, so neither side always runs on a cache the other warmed.
        t.restart();
        cpu = cpuSeconds(RUSAGE_SELF);
        DatabaseBackup(location).run(progress, ourFile);
        ourBackup << t.elapsed() / 1000.0;
        ourCpu << cpuSeconds(RUSAGE_SELF) - cpu;

        QFile::remove(work + "gbak-restored.fdb");
        t.restart();
        if (!gbak({"-c", gbakFile, work + "gbak-restored.fdb"}))
            return 1;
        gbakRestore << t.elapsed() / 1000.0;
        std::printf("  run %d done\n", run + 1);
        std::fflush(stdout);
    }
    // The reference size: gbak's file compressed by gzip at level 6.
    const qint64 gzipped = gzip6Size(gbakFile);
    const qint64 ours = QFileInfo(ourFile).size();
    std::printf("\n%-16s %12s %12s %14s %14s\n", "", "backup s", "restore s", "file MB", "backup cpu s");
    std::printf("%-16s %12.2f %12.2f %14.2f %14.2f\n", "ours", median(ourBackup), median(ourRestore), ours / 1e6,
                median(ourCpu));
    std::printf("%-16s %12.2f %12.2f %14.2f %14.2f\n", "gbak", median(gbakBackup), median(gbakRestore),
                QFileInfo(gbakFile).size() / 1e6, median(gbakCpu));
    std::printf("%-16s %12s %12s %14.2f\n", "gbak | gzip -6", "", "", gzipped / 1e6);
    std::printf("%-16s %12.2f %12s %14s %14.2f   (ours through the service's stream, as from a server)\n",
                "ours, streamed", median(streamedBackup), "", "", median(streamedCpu));
    std::printf("%-16s %12.2f %12s %14s %14.2f   (the services' stream, read and dropped)\n", "stream alone",
                median(streamOnly), "", "", median(streamCpu));
    std::printf("%-16s %12.2f %12.2f %14.3f   (goals: backup <= 1.10, file <= 1.000 of gzip -6)\n", "ratio",
                median(ourBackup) / std::max(0.001, median(gbakBackup)),
                median(ourRestore) / std::max(0.001, median(gbakRestore)), gzipped > 0 ? double(ours) / gzipped : 0.0);
    QDir(work).removeRecursively();
    return 0;
}
