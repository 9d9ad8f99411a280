#pragma once
#include <QString>

namespace velmo {

// Database access as kept in "dbconf.ini": one enciphered text of name=value lines
// (dbserver, dbport, dbfilename, dbuser, dbpassword).
struct DbConf
{
    QString server;         // empty: embedded database on this machine
    int port = 3050;
    QString fileName;       // relative to the database folder, or an absolute path
    QString user;
    QString password;

    static constexpr int kDefaultPort = 3050;

    // The deciphered lines; a missing or non-numeric port gives 3050.
    static DbConf fromText(const QString &text);
    QString toText() const;

    // Overwrites the secrets in memory before the object goes away.
    void wipe();
    ~DbConf() { wipe(); }
    DbConf() = default;
    DbConf(const DbConf &) = default;
    DbConf &operator=(const DbConf &) = default;
};

// Reads and deciphers the file. Throws std::runtime_error with a German message when the file is
// missing, unreadable or cannot be deciphered with the key.
DbConf readDbConf(const QString &path, const QString &cipherKey);
// The message that "dbconf.ini" is missing outside a first start (nothing is made anew then).
QString missingDbConfText(const QString &path);
// Enciphers and writes the file, readable by its owner only.
void writeDbConf(const QString &path, const QString &cipherKey, const DbConf &conf);

// Overwrites a string's characters in place (the deciphered text of the access file).
void wipeString(QString &text, QChar with = QLatin1Char('X'));

}
