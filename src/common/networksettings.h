#pragma once
#include <QString>

namespace velmo {

// The network settings kept in "velmodental.conf" (never in the code):
//   [Network] CaFile          a file of CA certificates trusted besides the system's (a laboratory
//                             with its own CA or a mail server with a certificate of its own)
//   [PriceServer] Address     the web server that offers the price files ("https://…"; without a
//                             scheme "http://" is put in front)
//   [PriceServer] FilesAddress where the price files themselves lie; the address when not set
//   [PriceServer] User        the login the price server asks for (basic authentication), if any
//   [PriceServer] Password    its password, in clear (the file is readable by its owner only) or
//                             enciphered with the installation's key
struct PriceServerSettings
{
    QString address;
    QString filesAddress;
    QString user;
    QString password;

    bool configured() const { return !address.trimmed().isEmpty(); }
};

struct NetworkSettings
{
    QString caFile;
    PriceServerSettings priceServer;

    // Reads the settings file; a missing file or key gives empty values.
    static NetworkSettings read(const QString &settingsFile, const QString &cipherKey);
};

}
