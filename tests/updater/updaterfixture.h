#pragma once
// A program folder with an installed program and an update server on 127.0.0.1 serving an update list,
// shared by the updater's logic and window tests. The fixture is the update publisher too: it has a key
// pair of its own (made by "velmowu --make-key"), the installation trusts its public key, and the lists
// it serves are signed with it (unless served unsigned on purpose).
#include "support/localservers.h"
#include "support/testdatabase.h"
#include "updater/listsignature.h"
#include "updater/updaterstart.h"
#include "updater/versionmarker.h"
#include "updater/webupdate.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSettings>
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

inline QString sha256Of(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// A new key pair below `folder`: the private key's file; `publicKey` gets the text for "PublicKey=".
inline QString makeTestKey(const QString &folder, const QString &name, QString *publicKey)
{
    const QString file = folder + QLatin1Char('/') + name;
    const QString error = updater::makeKeyPair(file, publicKey);
    if (!error.isEmpty())
        qFatal("%s", qPrintable(error));
    return file;
}

struct UpdaterFixture
{
    TestInstallation inst;
    QString serverRoot;
    QString keyFolder;
    QString keyFile;    // the publisher's private key
    QString publicKey;  // its public half, trusted by the installation
    LocalServer server;

    // An installation of version 6.0.12.3 ("velmodental", mode 0755, last changed 01.03.2024) that
    // trusts the fixture's key.
    explicit UpdaterFixture(const QString &name)
        : inst(freshInstallation(name)), serverRoot(freshWorkFolder(name + QStringLiteral("-server"))),
          keyFolder(freshWorkFolder(name + QStringLiteral("-keys")))
    {
        const QString program = inst.paths.programFolder + QStringLiteral("velmodental");
        writeBytes(program, programFile("6.0.12.3", "alt"));
        QFile::setPermissions(program, QFileDevice::Permissions(0x7755));
        setDate(program, QDate(2024, 3, 1));
        keyFile = makeTestKey(keyFolder, QStringLiteral("publisher.key"), &publicKey);
        writeUpdateSettings("PublicKey=" + publicKey.toLatin1() + "\n");
    }

    // The section [UpdateServer] of "velmodental.conf", replaced by these lines as a person writes them.
    void writeUpdateSettings(const QByteArray &lines) const
    {
        {
            QSettings settings(inst.paths.settingsFile(), QSettings::IniFormat);
            if (settings.childGroups().contains(QStringLiteral("UpdateServer")))
                settings.remove(QStringLiteral("UpdateServer"));
        }
        QFile::setPermissions(inst.paths.settingsFile(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QFile file(inst.paths.settingsFile());
        QVERIFY(file.open(QIODevice::Append));
        file.write("\n[UpdateServer]\n" + lines);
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
    QString servedList() const { return serverRoot + QStringLiteral("/update/vlwu.ini"); }
    // The list signed with the fixture's key ("vlwu.ini.sig" beside it).
    void serveList(const QByteArray &ini) const
    {
        serveUnsignedList(ini);
        signList(keyFile);
    }
    void serveUnsignedList(const QByteArray &ini) const
    {
        serve(QStringLiteral("vlwu.ini"), ini);
        QFile::remove(servedList() + QStringLiteral(".sig"));
    }
    // Signs the list on the server with a private key, as "velmowu --sign-list" does.
    void signList(const QString &privateKeyFile) const
    {
        const QString error = updater::signListFile(servedList(), privateKeyFile);
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }

    bool startServer(const QStringList &extra = {})
    {
        return server.start(QStringLiteral("httpserver.py"), QStringList{QStringLiteral("--root"), serverRoot} + extra);
    }
    // The server speaking https with a self-signed certificate (its CA file: tlsCaFile()).
    bool startTlsServer(const QStringList &extra = {})
    {
        return startServer(QStringList{QStringLiteral("--tls-cert-folder"), keyFolder} + extra);
    }
    QString tlsCaFile() const { return keyFolder + QStringLiteral("/cert.pem"); }
    QString address() const { return QStringLiteral("http://127.0.0.1:%1").arg(server.port()); }

    updater::UpdaterStart start() const { return updater::UpdaterStart::prepare(inst.paths, false); }

    // The update as velmowu makes it from the installation's settings, against the fixture's server.
    std::unique_ptr<updater::TWebUpdate> makeUpdate() const
    {
        auto update = start().makeUpdate();
        update->setServer(address());
        return update;
    }
};

}
