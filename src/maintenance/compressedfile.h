#pragma once

#include <QFile>
#include <QSaveFile>
#include <QString>

#include <memory>
#include <stdexcept>
#include <vector>

namespace velmo {

// What is wrong with a file that should hold a backup. The message names the file and says that the
// database was left as it was.
class BackupFileError : public std::runtime_error
{
public:
    enum Problem { Missing, Unreadable, Empty, Foreign, Truncated, Damaged, OlderDatabaseFormat };

    BackupFileError(Problem problem, const QString &file);
    Problem problem() const { return m_problem; }
    QString message() const { return QString::fromUtf8(what()); }

private:
    Problem m_problem;
};

// Writes one zlib stream (RFC 1950), compressed by libdeflate at level 6 in pieces of 8 MiB: a file as
// small as gzip -6 makes it, in half the time zlib takes. The file appears under its name only when
// commit() finished it; until then (and when the writer goes without commit) it is a temporary file
// beside it, so an interrupted backup never leaves a file that looks complete.
class CompressedFileWriter
{
public:
    // The file gets the permissions given (the umask's default without). Throws std::runtime_error; on a
    // full disk its message begins "Kein Speicherplatz".
    explicit CompressedFileWriter(const QString &path, QFileDevice::Permissions permissions = {});
    ~CompressedFileWriter();
    CompressedFileWriter(const CompressedFileWriter &) = delete;
    CompressedFileWriter &operator=(const CompressedFileWriter &) = delete;

    void write(const char *data, qsizetype size);
    void commit();

    qint64 bytesWritten() const { return m_bytesIn; }   // uncompressed
    // The default level: higher ones take much longer for a backup file a few percent smaller, and would make
    // the backup wait for the compression instead of the engine.
    static constexpr int kCompressionLevel = 6;
    qint64 compressedSize() const { return m_bytesOut; }

private:
    void compressPiece(bool last);
    void writeOut(const char *data, qsizetype size);

    struct Stream;
    std::unique_ptr<Stream> m_stream;
    QSaveFile m_file;
    qint64 m_bytesIn = 0;
    qint64 m_bytesOut = 0;
};

// Reads one zlib stream from a file. Reading past the stream's end, a damaged stream, a file that ends
// before its stream does and data after the stream are BackupFileErrors.
class CompressedFileReader
{
public:
    explicit CompressedFileReader(const QString &path);  // throws BackupFileError (missing, unreadable, empty)
    ~CompressedFileReader();
    CompressedFileReader(const CompressedFileReader &) = delete;
    CompressedFileReader &operator=(const CompressedFileReader &) = delete;

    // Up to `maximum` bytes of the uncompressed content; 0 after its last byte (the stream checked whole).
    qsizetype read(char *buffer, qsizetype maximum);

    qint64 compressedPosition() const { return m_file.pos(); }
    qint64 compressedSize() const { return m_size; }
    const QString &path() const { return m_path; }

private:
    struct Stream;
    std::unique_ptr<Stream> m_stream;
    QString m_path;
    QFile m_file;
    qint64 m_size = 0;
    std::vector<char> m_input;
    bool m_finished = false;
};

}
