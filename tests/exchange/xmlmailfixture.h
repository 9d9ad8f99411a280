#pragma once
// Customers with XML files waiting in their folders, the laboratory's mail settings and an SMTP server on
// 127.0.0.1 for the tests of mailing the XML files.
#include "common/storedsecret.h"
#include "data/datamodule.h"
#include "support/localservers.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFile>

namespace velmo::test {

inline void writeXmlFile(const QString &path, const QByteArray &content = "<Laborabrechnung/>\n")
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(content);
}

// ALPHA (two addresses) with R1, R2, R3.xml, a note and a folder named like an XML file beside them and
// an older file already sent; BETA (no address) with one file; GAMMA (an address) without files;
// DELTA (one address) with one file.
struct XmlMailFixture
{
    QString xmlFolder;

    static constexpr const char *kAlphaMail = "praxis@alpha.de, abrechnung@alpha.de";

    void insert(TdmAllData &data, const QString &root)
    {
        xmlFolder = root + QStringLiteral("/xml/");
        auto &db = data.db();
        const QVariantList customers[] = {{1, "ALPHA", "Dr. Alpha", kAlphaMail},
                                          {2, "BETA", "Dr. Beta", QVariant()},
                                          {3, "GAMMA", "Dr. Gamma", "gamma@praxis.de"},
                                          {4, "DELTA", "Dr. Delta", "delta@praxis.de"}};
        for (const QVariantList &c : customers)
            db.execute(QStringLiteral("INSERT INTO KUNDEN (NR, KRZ, NAME, EMAIL) VALUES (?, ?, ?, ?)"), c);
        data.CommitChanges();

        for (const char *name : {"R1.xml", "R2.xml", "R3.xml"})
            writeXmlFile(xmlFolder + "ALPHA/" + name, QByteArray("<Laborabrechnung nr=\"") + name + "\"/>\n");
        writeXmlFile(xmlFolder + "ALPHA/notiz.txt");
        QDir().mkpath(xmlFolder + "ALPHA/ordner.xml");
        writeXmlFile(xmlFolder + "ALPHA/gesendet/R0.xml");
        writeXmlFile(xmlFolder + "BETA/B1.xml");
        QDir().mkpath(xmlFolder + "GAMMA");
        writeXmlFile(xmlFolder + "DELTA/D1.xml");
    }

    // The laboratory's mail settings for a server on 127.0.0.1 (plain SMTP with a login).
    static void setMailSettings(TdmAllData &data, const QString &cipherKey, int port,
                                const QString &password = QStringLiteral("geheim"))
    {
        data.db().execute(QStringLiteral("UPDATE LABORDATEN SET EMAIL = ?, SMTPSERVER = ?, SMTPPORT = ?, SMTPUSER = ?, "
                                         "SMTPPASSWORD = ?, SMTPTIMEOUT = ?, SMTPSSL = ?, SMTPTLS = ?, SMTPAUTH = ?"),
                          {QStringLiteral("labor@dentallabor.de"), QStringLiteral("127.0.0.1"), port,
                           QStringLiteral("labor"), plainSecretToStored(cipherKey, password), 10000, -1, 0, 1});
        data.CommitChanges();
    }

    // An SMTP server that takes the laboratory's login; its mails land in root/received.
    static bool startServer(LocalServer &server, const QString &root)
    {
        return server.start(QStringLiteral("smtpserver.py"),
                            {QStringLiteral("--folder"), root + QStringLiteral("/received"), QStringLiteral("--user"),
                             QStringLiteral("labor"), QStringLiteral("--password"), QStringLiteral("geheim")});
    }

    QStringList filesIn(const QString &folder) const
    {
        return QDir(xmlFolder + folder).entryList(QDir::Files, QDir::Name);
    }
};

}
