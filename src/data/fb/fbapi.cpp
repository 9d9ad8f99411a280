/*
 * Wraps the pieces of Firebird's OO API that the other classes share. The master interface is
 * fetched once, and the utility interface is reached through it. Status gives each call a status
 * object that is disposed of with the wrapper, and checkException turns a reported error into a
 * thrown Error built by errorFromStatus. errorFromStatus formats the engine's message and collects
 * the error codes, the first operating system error and the arguments of an I/O error. For a full
 * disk it puts a disk-full text before the engine's message. newXpb creates parameter buffer
 * builders whose failures throw the same way.
 */
#include "data/fb/fbapi.h"

#include "common/fileutils.h"
#include "data/fb/databasetext.h"

#include <QString>
#include <QStringList>

#include <cerrno>
#include <vector>

namespace velmo::fb::detail {

Firebird::IMaster *master()
{
    // A function-local static, so the master interface is fetched on the first call only, and C++
    // makes that first initialization thread-safe.
    static Firebird::IMaster *const instance = Firebird::fb_get_master_interface();
    return instance;
}

Firebird::IUtil *util()
{
    return master()->getUtilInterface();
}

Status::Status() : BaseStatusWrapper(master()->getStatus())
{
}

Status::~Status()
{
    status->dispose();
}

void Status::checkException(Status *wrapper)
{
    // Throws only when the status holds errors; a status that carries nothing but warnings lets
    // the call return normally.
    if (wrapper->dirty && (wrapper->getState() & Firebird::IStatus::STATE_ERRORS))
        throw errorFromStatus(wrapper->status);
}

// Status texts carry names and values in the connection's character set (Windows-1252 bytes), and the
// engine's own texts are ASCII; text that is valid UTF-8 (some operating system messages) is read as such.
static QString statusText(const char *text)
{
    // Bytes that are not valid UTF-8 decode with replacement characters; in that case the whole
    // text is read again as database text.
    const QByteArray bytes(text);
    QString utf8 = QString::fromUtf8(bytes);
    if (!utf8.contains(QChar::ReplacementCharacter))
        return utf8;
    return fromDatabaseText(bytes);
}

Error errorFromStatus(Firebird::IStatus *status)
{
    // The formatted message is limited to this buffer; formatStatus is told its size.
    std::vector<char> buffer(8192);
    util()->formatStatus(buffer.data(), unsigned(buffer.size()), status);

    const intptr_t *vector = status->getErrors();
    QList<int> codes;
    int systemError = 0;
    QStringList ioArguments;  // of an I/O error: the operation and the file
    bool afterIoError = false;
    // The status vector is a run of kind/value entries ended by isc_arg_end. An isc_arg_cstring
    // carries a length and a pointer, so two values follow its kind; every other kind has one.
    for (const intptr_t *item = vector; *item != isc_arg_end;) {
        const intptr_t kind = *item++;
        if (kind == isc_arg_gds) {
            codes.append(int(*item));
            // Only string arguments after an isc_io_error code, up to the next code, are collected
            // as that error's operation and file.
            afterIoError = *item == isc_io_error;
        } else if (kind == isc_arg_unix && systemError == 0) {
            // Keeps the first operating system error number only.
            systemError = int(*item);
        } else if (kind == isc_arg_string && afterIoError) {
            ioArguments << statusText(reinterpret_cast<const char *>(*item));
        }
        item += (kind == isc_arg_cstring) ? 2 : 1;
    }
    QString message = statusText(buffer.data()).trimmed();
    // ioArguments.value(1) is the file of the failed operation, or an empty string when the status
    // gave fewer than two strings.
    if (systemError == ENOSPC)
        message = diskFullText(ioArguments.value(1)) + QStringLiteral("\n\nMeldung von Firebird: ") + message;
    // isc_sqlcode derives the SQL code from the whole vector.
    Error error(message, codes, int(isc_sqlcode(vector)));
    error.setSystemError(systemError);
    return error;
}

Xpb newXpb(unsigned kind)
{
    Status status;
    // The Status throws if the builder cannot be created; otherwise the returned Xpb owns it and
    // disposes of it.
    return Xpb(util()->getXpbBuilder(&status, kind, nullptr, 0));
}

}
