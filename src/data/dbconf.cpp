/*
 * Reads and writes the enciphered access file: the file text is deciphered with the key and parsed
 * as name=value lines into a DbConf, or a DbConf is turned into those lines and enciphered. Each
 * plain-text copy that holds the password, whether the deciphered text, the line list or the text
 * to encipher, is overwritten with wipeString or wipe() as soon as it has been used.
 */
#include "data/dbconf.h"
#include "common/fileutils.h"
#include "common/namevaluelist.h"
#include "common/textcipher.h"

#include <QFile>
#include <stdexcept>

namespace velmo {

DbConf DbConf::fromText(const QString &text)
{
    // Every value except the password is trimmed, so spaces that belong to a password are kept.
    NameValueList lines(text);
    DbConf conf;
    conf.server = lines.value(QStringLiteral("dbserver")).trimmed();
    bool ok = false;
    const int port = lines.value(QStringLiteral("dbport")).trimmed().toInt(&ok);
    conf.port = ok ? port : kDefaultPort;
    conf.fileName = lines.value(QStringLiteral("dbfilename")).trimmed();
    conf.user = lines.value(QStringLiteral("dbuser")).trimmed();
    conf.password = lines.value(QStringLiteral("dbpassword"));
    // The list held the password as well, so it is wiped before it goes away.
    lines.wipe();
    return conf;
}

QString DbConf::toText() const
{
    NameValueList lines;
    lines.setValue(QStringLiteral("dbserver"), server);
    lines.setValue(QStringLiteral("dbport"), QString::number(port));
    lines.setValue(QStringLiteral("dbfilename"), fileName);
    lines.setValue(QStringLiteral("dbuser"), user);
    lines.setValue(QStringLiteral("dbpassword"), password);
    const QString text = lines.text();
    lines.wipe();
    return text;
}

// The string ends up empty. DbConf::wipe passes 'x', while other callers get the default 'X'.
void wipeString(QString &text, QChar with)
{
    // detach() first so the characters overwritten are this string's own, not a shared copy's.
    text.detach();
    for (QChar &c : text)
        c = with;
    text.clear();
}

void DbConf::wipe()
{
    wipeString(server, QLatin1Char('x'));
    wipeString(user, QLatin1Char('x'));
    wipeString(password, QLatin1Char('x'));
}

DbConf readDbConf(const QString &path, const QString &cipherKey)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(QStringLiteral("Die Datei \"%1\" kann nicht gelesen werden: %2")
                                     .arg(path, file.errorString())
                                     .toStdString());
    // The stored text is read as Latin-1, the same encoding writeDbConf uses to write it.
    QString cipherText = QString::fromLatin1(file.readAll()).trimmed();
    QString plain = decipherText(cipherKey, cipherText);
    wipeString(cipherText);
    // An empty result is taken to mean that the key does not fit or the file is damaged. It is
    // reported as undecipherable rather than parsed into an empty DbConf.
    if (plain.isEmpty())
        throw std::runtime_error(QStringLiteral("Die Datei \"%1\" kann nicht entschlüsselt werden.").arg(path).toStdString());
    DbConf conf = DbConf::fromText(plain);
    // The deciphered text holds the password: overwrite it before it is released.
    wipeString(plain);
    return conf;
}

void writeDbConf(const QString &path, const QString &cipherKey, const DbConf &conf)
{
    QString plain = conf.toText();
    const QString cipherText = encipherText(cipherKey, plain);
    wipeString(plain);
    // An empty cipher text counts as a failure just like a failed write, so no empty file replaces
    // the access data unreported.
    if (cipherText.isEmpty() || !writePrivateFile(path, cipherText.toLatin1()))
        throw std::runtime_error(QStringLiteral("Die Datei \"%1\" kann nicht geschrieben werden.").arg(path).toStdString());
}

QString missingDbConfText(const QString &path)
{
    // "\r\r" separates the paragraphs of the message box. The path is the only value put into the
    // text.
    return QStringLiteral("Die Datei \"%1\" mit den Zugangsdaten der Datenbank fehlt.\r\rOhne sie weiß das Programm nicht, "
                          "welche Datenbank es öffnen soll; eine neue, leere Datenbank wird nicht angelegt. Bitte stellen "
                          "Sie die Datei aus einer Sicherung wieder her oder schreiben Sie sie neu mit \"velmodental "
                          "--write-dbconf\".")
        .arg(path);
}

}
