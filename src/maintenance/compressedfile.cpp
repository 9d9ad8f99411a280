#include "maintenance/compressedfile.h"

#include "common/fileutils.h"

#include <QDir>
#include <QFileInfo>

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>

namespace velmo {

namespace {

constexpr qsizetype kChunk = 256 * 1024;  // read at a time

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

namespace {

// The input is compressed in pieces of this size, each on its own (a piece's matches reach back into that
// piece only): the larger, the smaller the file; this keeps it below gzip -6.
constexpr qsizetype kPiece = 8 * 1024 * 1024;

// The deflate data of a piece as libdeflate makes it ends with a block marked as the last one. For the next
// piece to follow in the same stream, that mark is taken away, and an empty stored block after it brings the
// data to a whole byte (as zlib's Z_SYNC_FLUSH does). Where that last block begins (and where the data ends
// within its last byte) is found by inflating the piece block by block; it also checks the piece.
// Returns the new length of `data`, which has room for 5 bytes more.
qsizetype continuable(unsigned char *data, qsizetype size, qsizetype uncompressedSize)
{
    z_stream z{};
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
        throw std::runtime_error("zlib: inflateInit failed");
    std::vector<unsigned char> discarded(256 * 1024);
    z.next_in = data;
    z.avail_in = uInt(size);
    unsigned char *lastHeader = data;  // the byte and bit of the current block's "last" mark
    unsigned lastHeaderBit = 1;
    qsizetype produced = 0;
    int unusedBits = -1;
    while (unusedBits < 0) {
        z.next_out = discarded.data();
        z.avail_out = uInt(discarded.size());
        const int result = inflate(&z, Z_BLOCK);
        produced += qsizetype(discarded.size() - z.avail_out);
        if (result != Z_OK) {
            inflateEnd(&z);
            throw std::runtime_error("deflate: a piece of the backup could not be checked");
        }
        if ((z.data_type & 128) == 0)
            continue;  // not at the end of a block
        const unsigned unused = unsigned(z.data_type & 7);  // the high bits of the last byte read
        if (z.data_type & 64) {
            unusedBits = int(unused);  // the last block has ended
        } else if (unused > 0) {
            lastHeader = z.next_in - 1;
            lastHeaderBit = 0x100u >> unused;
        } else {
            lastHeader = z.next_in;
            lastHeaderBit = 1;
        }
    }
    const qsizetype end = qsizetype(z.next_in - data);
    inflateEnd(&z);
    if (produced != uncompressedSize || end != size)
        throw std::runtime_error("deflate: a piece of the backup does not give its data back");

    *lastHeader &= static_cast<unsigned char>(~lastHeaderBit);
    qsizetype length = end;
    // A stored block: three bits 0 (not the last, no compression), up to the next byte, LEN 0 and NLEN.
    if (unusedBits > 0)
        data[length - 1] &= static_cast<unsigned char>(0xff >> unusedBits);
    if (unusedBits < 3)
        data[length++] = 0;
    for (unsigned char byte : {0x00, 0x00, 0xff, 0xff})
        data[length++] = byte;
    return length;
}

}

struct CompressedFileWriter::Stream
{
    libdeflate_compressor *compressor = nullptr;
    std::vector<char> piece;            // input gathered for the next piece
    std::vector<unsigned char> output;  // a piece's deflate data
    quint32 adler = 1;                  // Adler-32 of the whole input
};

CompressedFileWriter::CompressedFileWriter(const QString &path, QFileDevice::Permissions permissions)
    : m_stream(std::make_unique<Stream>()), m_file(path)
{
    m_stream->compressor = libdeflate_alloc_compressor(kCompressionLevel);
    if (!m_stream->compressor)
        throw std::bad_alloc();
    m_stream->piece.reserve(size_t(kPiece));
    m_stream->output.resize(libdeflate_deflate_compress_bound(m_stream->compressor, size_t(kPiece)) + 8);
    if (!m_file.open(QIODevice::WriteOnly))
        throw std::runtime_error(writeFailureText(m_file).toStdString());
    if (permissions)
        m_file.setPermissions(permissions);
    // The zlib header: deflate with a window of 32 KiB, the default level.
    writeOut("\x78\x9c", 2);
}

CompressedFileWriter::~CompressedFileWriter()
{
    libdeflate_free_compressor(m_stream->compressor);
    // Without commit the temporary file is removed by QSaveFile.
}

void CompressedFileWriter::writeOut(const char *data, qsizetype size)
{
    if (m_file.write(data, size) != size)
        throw std::runtime_error(writeFailureText(m_file).toStdString());
    m_bytesOut += size;
}

void CompressedFileWriter::compressPiece(bool last)
{
    Stream &s = *m_stream;
    const size_t size = libdeflate_deflate_compress(s.compressor, s.piece.data(), s.piece.size(), s.output.data(),
                                                    s.output.size() - 8);
    if (size == 0)
        throw std::runtime_error("deflate: no room for a piece of the backup");
    s.adler = quint32(libdeflate_adler32(s.adler, s.piece.data(), s.piece.size()));
    const qsizetype length = last ? qsizetype(size) : continuable(s.output.data(), qsizetype(size), qsizetype(s.piece.size()));
    writeOut(reinterpret_cast<const char *>(s.output.data()), length);
    s.piece.clear();
}

void CompressedFileWriter::write(const char *data, qsizetype size)
{
    std::vector<char> &piece = m_stream->piece;
    while (size > 0) {
        const qsizetype taken = std::min<qsizetype>(size, kPiece - qsizetype(piece.size()));
        piece.insert(piece.end(), data, data + taken);
        data += taken;
        size -= taken;
        m_bytesIn += taken;
        if (qsizetype(piece.size()) == kPiece)
            compressPiece(false);
    }
}

void CompressedFileWriter::commit()
{
    compressPiece(true);
    const quint32 adler = m_stream->adler;
    const char trailer[4] = {char(adler >> 24), char(adler >> 16), char(adler >> 8), char(adler)};
    writeOut(trailer, 4);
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
