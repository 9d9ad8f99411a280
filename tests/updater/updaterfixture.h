#pragma once
// A program folder with an installed program and an update server on 127.0.0.1 serving an update list,
// shared by the updater's logic and window tests.
#include "support/localservers.h"
#include "support/testdatabase.h"
#include "updater/updaterstart.h"
#include "updater/versionmarker.h"
#include "updater/webupdate.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QtTest>
#include <zlib.h>

namespace velmo::test {

inline QByteArray zlibStream(const QByteArray &bytes)
{
    uLongf size = compressBound(uLong(bytes.size()));
    QByteArray out(qsizetype(size), Qt::Uninitialized);
    compress2(reinterpret_cast<Bytef *>(out.data()), &size, reinterpret_cast<const Bytef *>(bytes.constData()),
              uLong(bytes.size()), 9);
    out.resize(qsizetype(size));
    return out;
}

inline bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

inline QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A program file as the build makes it: some bytes with the version marker.
inline QByteArray programFile(const QByteArray &version, const QByteArray &body)
{
    return QByteArray("\x7f" "ELF ") + body + QByteArray(updater::kVersionMarkerPrefix) + version + '\0' + "tail";
}

struct UpdaterFixture
{
    TestInstallation inst;
    QString serverRoot;
    LocalServer server;

    // An installation of version 6.0.12.3 ("velmodental", mode 0755, last changed 01.03.2024).
    explicit UpdaterFixture(const QString &name)
        : inst(freshInstallation(name)), serverRoot(freshWorkFolder(name + QStringLiteral("-server")))
    {
        const QString program = inst.paths.programFolder + QStringLiteral("velmodental");
        writeBytes(program, programFile("6.0.12.3", "alt"));
        QFile::setPermissions(program, QFileDevice::Permissions(0x7755));
        setDate(program, QDate(2024, 3, 1));
    }

    static void setDate(const QString &path, const QDate &day)
    {
        QFile file(path);
        file.open(QIODevice::ReadWrite);
        file.setFileTime(QDateTime(day, QTime(10, 0)), QFileDevice::FileModificationTime);
    }

    // Files below the server's "/update/".
    void serve(const QString &name, const QByteArray &bytes) const
    {
        QVERIFY(writeBytes(serverRoot + QStringLiteral("/update/") + name, bytes));
    }
    void serveList(const QByteArray &ini) const { serve(QStringLiteral("vlwu.ini"), ini); }

    bool startServer(const QStringList &extra = {})
    {
        return server.start(QStringLiteral("httpserver.py"), QStringList{QStringLiteral("--root"), serverRoot} + extra);
    }
    QString address() const { return QStringLiteral("http://127.0.0.1:%1").arg(server.port()); }

    updater::UpdaterStart start() const { return updater::UpdaterStart::prepare(inst.paths, false); }

    std::unique_ptr<updater::TWebUpdate> makeUpdate() const
    {
        const updater::UpdaterStart s = start();
        auto update = std::make_unique<updater::TWebUpdate>(s.places, s.product);
        update->setServer(address());
        return update;
    }
};

}
