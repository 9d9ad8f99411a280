#include "maintenance/compressedfile.h"

#include "common/fileutils.h"

#include <QDir>
#include <QFileInfo>

#include <zlib.h>

namespace velmo {

namespace {

constexpr qsizetype kChunk = 256 * 1024;

QString problemText(BackupFileError::Problem problem, const QString &file)
{
    const QString name = QDir::toNativeSeparators(file);
    QString text;
    switch (problem) {
    case BackupFileError::Missing: text = QStringLiteral("Die Sicherungsdatei \"%1\" gibt es nicht."); break;
    case BackupFileError::Unreadable: text = QStringLiteral("Die Sicherungsdatei \"%1\" kann nicht gelesen werden."); break;
    case BackupFileError::Empty: text = QStringLiteral("Die Sicherungsdatei \"%1\" ist leer."); break;
    case BackupFileError::Foreign: text = QStringLiteral("Die Datei \"%1\" ist keine Datensicherung von Velmo Dental."); break;
    case BackupFileError::Truncated:
        text = QStringLiteral("Die Sicherungsdatei \"%1\" ist unvollständig: sie endet, bevor die Sicherung zu Ende ist.");
        break;
    case BackupFileError::Damaged: text = QStringLiteral("Die Sicherungsdatei \"%1\" ist beschädigt."); break;
    case BackupFileError::OlderDatabaseFormat:
        text = QStringLiteral("Die Sicherungsdatei \"%1\" enthält eine Datenbank in einem älteren Format, das diese "
                              "Version nicht öffnen kann. Daten älterer Versionen übernimmt der Datenimport.");
        break;
    }
    return text.arg(name) + QStringLiteral("\r\rDie Datenbank wurde nicht verändert.");
}

// The two bytes a zlib stream begins with: compression method 8 (deflate) and a header checksum.
bool isZlibHeader(const char *bytes)
{
    const auto cmf = static_cast<unsigned char>(bytes[0]);
    const auto flg = static_cast<unsigned char>(bytes[1]);
    return (cmf & 0x0f) == 8 && (cmf >> 4) <= 7 && ((cmf << 8) | flg) % 31 == 0;
}

}

BackupFileError::BackupFileError(Problem problem, const QString &file)
    : std::runtime_error(problemText(problem, file).toStdString()), m_problem(problem)
{
}

// ----- writing -----

struct CompressedFileWriter::Stream
{
    z_stream z{};
};

CompressedFileWriter::CompressedFileWriter(const QString &path, QFileDevice::Permissions permissions)
    : m_stream(std::make_unique<Stream>()), m_file(path)
{
    if (deflateInit(&m_stream->z, kCompressionLevel) != Z_OK)
        throw std::runtime_error("zlib: deflateInit failed");
    // Level 6 looks at 128 earlier matches at most; 192 (the others as at level 6) makes the file as small
    // as gzip -6 makes it (zlib's level 6 alone is about 0.1 % larger) for a sixth more time, which the
    // compression thread has while the engine streams.
    deflateTune(&m_stream->z, 8, 16, 128, 192);
    if (!m_file.open(QIODevice::WriteOnly)) {
        deflateEnd(&m_stream->z);
        throw std::runtime_error(writeFailureText(m_file).toStdString());
    }
    if (permissions)
        m_file.setPermissions(permissions);
    m_buffer.resize(size_t(kChunk));
}

CompressedFileWriter::~CompressedFileWriter()
{
    deflateEnd(&m_stream->z);
    // Without commit the temporary file is removed by QSaveFile.
}

void CompressedFileWriter::deflateInto(int flush)
{
    z_stream &z = m_stream->z;
    int result = Z_OK;
    do {
        z.next_out = reinterpret_cast<Bytef *>(m_buffer.data());
        z.avail_out = uInt(m_buffer.size());
        result = deflate(&z, flush);
        if (result == Z_STREAM_ERROR)
            throw std::runtime_error("zlib: deflate failed");
        const qsizetype produced = qsizetype(m_buffer.size()) - qsizetype(z.avail_out);
        if (produced > 0 && m_file.write(m_buffer.data(), produced) != produced)
            throw std::runtime_error(writeFailureText(m_file).toStdString());
        m_bytesOut += produced;
    } while (z.avail_out == 0 || (flush == Z_FINISH && result != Z_STREAM_END));
}

void CompressedFileWriter::write(const char *data, qsizetype size)
{
    z_stream &z = m_stream->z;
    while (size > 0) {
        const uInt piece = uInt(std::min<qsizetype>(size, qsizetype(1) << 30));
        z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data));
        z.avail_in = piece;
        deflateInto(Z_NO_FLUSH);
        data += piece;
        size -= piece;
        m_bytesIn += piece;
    }
}

void CompressedFileWriter::commit()
{
    m_stream->z.next_in = nullptr;
    m_stream->z.avail_in = 0;
    deflateInto(Z_FINISH);
    // Written out first: a disk that is full shows here, with its reason, and the file never appears.
    if (!m_file.flush())
        throw std::runtime_error(writeFailureText(m_file).toStdString());
    if (!m_file.commit())
        throw std::runtime_error(writeFailureText(m_file).toStdString());
}

// ----- reading -----

struct CompressedFileReader::Stream
{
    z_stream z{};
};

CompressedFileReader::CompressedFileReader(const QString &path)
    : m_stream(std::make_unique<Stream>()), m_path(path), m_file(path)
{
    const QFileInfo info(path);
    if (!info.exists())
        throw BackupFileError(BackupFileError::Missing, path);
    if (!info.isFile() || !m_file.open(QIODevice::ReadOnly))
        throw BackupFileError(BackupFileError::Unreadable, path);
    m_size = m_file.size();
    if (m_size == 0)
        throw BackupFileError(BackupFileError::Empty, path);
    char header[2];
    if (m_file.peek(header, 2) != 2 || !isZlibHeader(header))
        throw BackupFileError(BackupFileError::Foreign, path);
    if (inflateInit(&m_stream->z) != Z_OK)
        throw std::runtime_error("zlib: inflateInit failed");
    m_input.resize(size_t(kChunk));
}

CompressedFileReader::~CompressedFileReader()
{
    inflateEnd(&m_stream->z);
}

qsizetype CompressedFileReader::read(char *buffer, qsizetype maximum)
{
    if (m_finished || maximum <= 0)
        return 0;
    z_stream &z = m_stream->z;
    z.next_out = reinterpret_cast<Bytef *>(buffer);
    z.avail_out = uInt(std::min<qsizetype>(maximum, qsizetype(1) << 30));
    const uInt wanted = z.avail_out;
    while (z.avail_out > 0) {
        if (z.avail_in == 0) {
            const qint64 got = m_file.read(m_input.data(), qint64(m_input.size()));
            if (got < 0)
                throw BackupFileError(BackupFileError::Unreadable, m_path);
            if (got == 0)
                throw BackupFileError(BackupFileError::Truncated, m_path);
            z.next_in = reinterpret_cast<Bytef *>(m_input.data());
            z.avail_in = uInt(got);
        }
        const int result = inflate(&z, Z_NO_FLUSH);
        if (result == Z_STREAM_END) {
            // The stream's checksum matched; nothing may follow it.
            if (z.avail_in > 0 || !m_file.atEnd())
                throw BackupFileError(BackupFileError::Damaged, m_path);
            m_finished = true;
            break;
        }
        if (result == Z_NEED_DICT || result == Z_DATA_ERROR || result == Z_STREAM_ERROR)
            throw BackupFileError(BackupFileError::Damaged, m_path);
        if (result == Z_MEM_ERROR)
            throw std::bad_alloc();
        // Z_BUF_ERROR: no progress possible with this input; more is read above.
    }
    return qsizetype(wanted - z.avail_out);
}

}
