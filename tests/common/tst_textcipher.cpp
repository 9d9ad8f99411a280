/*
 * Checks the text cipher and the Windows-1252 mapping it is built on. The Windows-1252 tests tie
 * single bytes to code points, turn characters without a byte into '?', and round-trip all 256
 * bytes. The cipher tests encipher with each of three key sizes, check that the result is
 * upper-case hex with four digits per layout byte, and decipher it back. Known answers come from a
 * JSON fixture and pass a fixed salt. The rejection rows change one part of a valid text and
 * expect an empty result from decipherText.
 */
#include "common/textcipher.h"
#include "common/win1252.h"
#include "support/testsupport.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QtTest>

using namespace velmo;

namespace {

const QString kKey16 = QStringLiteral("Zahnlabor-Kasse1");
const QString kKey40 = QStringLiteral("Vierzig-Zeichen-Schluessel-0123456789abc");
const QString kKey66 = QStringLiteral("Labor-Abrechnung/Schluessel:7f3Q9z!Kx2#mP8vW4rT6yN1bH5jL0cD3gF9sA2");

// A text longer than this many Windows-1252 bytes spans more than one chunk, as twoChunkText and
// the last rejected row need.
constexpr qsizetype kChunk = 262144;

// Every Windows-1252 character once, the five undefined bytes and NUL included.
QString allWindows1252Characters()
{
    // Bytes 0 to 255 in order, so the result has 256 characters, and the undefined bytes come back
    // as the C1 code points of the same value, as windows1252Bytes pins.
    QByteArray bytes;
    for (int byte = 0; byte < 256; ++byte)
        bytes.append(char(byte));
    return fromWindows1252(bytes);
}

// A text of more than one chunk whose length is not a multiple of the AES block.
QString twoChunkText()
{
    const QString line = QStringLiteral("Modellguss OK 12,50 € äöüß\n");
    // The line has 27 characters, each one Windows-1252 byte: 262144 / 27 + 10 = 9718 lines make
    // 262386 characters, and chopping 3 leaves 262383, which is 239 past one chunk and 15 past a
    // multiple of 16.
    QString text = line.repeated(kChunk / line.size() + 10);
    text.chop(3);
    return text;
}

// The hexadecimal text with the layout byte at `index` (negative: from the end) changed in its lowest bit.
QString withFlippedByte(const QString &hex, qsizetype index)
{
    // Each layout byte is four hex digits, so a negative index counts back from hex.size() / 4; -1
    // is the last byte.
    if (index < 0)
        index += hex.size() / 4;
    // The four digits are read as a code point, turned into its Windows-1252 byte, flipped and
    // turned back; e.g. 20AC is byte 0x80, flipped to 0x81, written as 0081. The group must hold a
    // code point that has a Windows-1252 byte.
    const QChar character(char16_t(hex.mid(index * 4, 4).toUShort(nullptr, 16)));
    const char flipped = char(toWindows1252(QString(character)).at(0) ^ 0x01);
    const QChar flippedCharacter = fromWindows1252(QByteArray(1, flipped)).at(0);
    // Written back as four upper-case digits, so the result keeps the form of an enciphered text
    // and only the one layout byte differs.
    return hex.left(index * 4) + QStringLiteral("%1").arg(flippedCharacter.unicode(), 4, 16, QLatin1Char('0')).toUpper()
           + hex.mid(index * 4 + 4);
}

}

class TestTextCipher : public QObject
{
    Q_OBJECT

private slots:
    void windows1252Bytes_data();
    void windows1252Bytes();
    void windows1252CharacterWithoutByte_data();
    void windows1252CharacterWithoutByte();
    void windows1252EveryByteRoundTrips();

    void roundTrip_data();
    void roundTrip();

    void knownAnswers_data();
    void knownAnswers();

    void rejected_data();
    void rejected();
};

void TestTextCipher::windows1252Bytes_data()
{
    QTest::addColumn<int>("byte");
    QTest::addColumn<int>("codePoint");
    QTest::newRow("NUL") << 0x00 << 0x0000;
    QTest::newRow("A") << 0x41 << 0x0041;
    QTest::newRow("DEL") << 0x7F << 0x007F;
    QTest::newRow("euro") << 0x80 << 0x20AC;
    // Undefined bytes map to the C1 control of the same value, which is what lets every byte
    // round-trip.
    QTest::newRow("undefined 81") << 0x81 << 0x0081;
    QTest::newRow("low quote") << 0x84 << 0x201E;
    QTest::newRow("S caron") << 0x8A << 0x0160;
    QTest::newRow("undefined 8D") << 0x8D << 0x008D;
    QTest::newRow("undefined 8F") << 0x8F << 0x008F;
    QTest::newRow("undefined 90") << 0x90 << 0x0090;
    QTest::newRow("en dash") << 0x96 << 0x2013;
    QTest::newRow("trade mark") << 0x99 << 0x2122;
    QTest::newRow("undefined 9D") << 0x9D << 0x009D;
    QTest::newRow("Y diaeresis") << 0x9F << 0x0178;
    QTest::newRow("no-break space") << 0xA0 << 0x00A0;
    QTest::newRow("sharp s") << 0xDF << 0x00DF;
    QTest::newRow("y diaeresis") << 0xFF << 0x00FF;
}

void TestTextCipher::windows1252Bytes()
{
    QFETCH(int, byte);
    QFETCH(int, codePoint);
    const QByteArray bytes(1, char(byte));
    const QString text{QChar(char16_t(codePoint))};
    QCOMPARE(fromWindows1252(bytes), text);
    QCOMPARE(toWindows1252(text), bytes);
}

void TestTextCipher::windows1252CharacterWithoutByte_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("expected");
    // U+0080 has no byte of its own because 0x80 is the euro sign, so it becomes '?'.
    QTest::newRow("C1 control whose byte is the euro sign") << QStringLiteral("a\u0080b") << QByteArray("a?b");
    QTest::newRow("C1 control whose byte is Y diaeresis") << QStringLiteral("\u009F") << QByteArray("?");
    QTest::newRow("A macron") << QStringLiteral("\u0100") << QByteArray("?");
    // Ł and ź have no byte and become '?', while ó becomes 0xF3.
    QTest::newRow("Polish") << QStringLiteral("Łódź") << QByteArray("?\xF3" "d?");
    // The surrogate pair of U+1F600 gives one '?', not two.
    QTest::newRow("emoji is one character") << QStringLiteral("x\U0001F600y") << QByteArray("x?y");
}

void TestTextCipher::windows1252CharacterWithoutByte()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, expected);
    QCOMPARE(toWindows1252(text), expected);
}

void TestTextCipher::windows1252EveryByteRoundTrips()
{
    QByteArray bytes;
    for (int byte = 0; byte < 256; ++byte)
        bytes.append(char(byte));
    QCOMPARE(toWindows1252(fromWindows1252(bytes)), bytes);
}

void TestTextCipher::roundTrip_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("saltLength");
    QTest::addColumn<QString>("plain");
    QTest::addColumn<QString>("expected");

    // The salt length grows with the key: 8, 12 and 16 layout bytes for keys of 16, 40 and 66
    // characters.
    const struct { const char *name; QString key; int saltLength; } keys[] = {
        {"AES-128", kKey16, 8}, {"AES-192", kKey40, 12}, {"AES-256", kKey66, 16}};
    // expected is what deciphering gives back, so characters without a Windows-1252 byte come back
    // as '?'.
    const struct { const char *name; QString plain; QString expected; } texts[] = {
        {"empty", QString(), QString()},
        {"ASCII", QStringLiteral("Passwort123"), QStringLiteral("Passwort123")},
        {"umlauts and euro", QStringLiteral("äöüß€"), QStringLiteral("äöüß€")},
        {"every Windows-1252 character", allWindows1252Characters(), allWindows1252Characters()},
        {"character outside Windows-1252", QStringLiteral("Łódź"), QStringLiteral("?ód?")},
        {"two chunks", twoChunkText(), twoChunkText()},
    };
    // Every key crossed with every text: 3 × 6 = 18 rows.
    for (const auto &k : keys) {
        for (const auto &t : texts)
            QTest::addRow("%s, %s", k.name, t.name) << k.key << k.saltLength << t.plain << t.expected;
    }
}

void TestTextCipher::roundTrip()
{
    QFETCH(QString, key);
    QFETCH(int, saltLength);
    QFETCH(QString, plain);
    QFETCH(QString, expected);

    const QString first = encipherText(key, plain);
    const QString second = encipherText(key, plain);
    // Layout: salt, two bytes, the plain text's Windows-1252 bytes, then ten bytes. E.g. AES-128
    // with "Passwort123" gives 8 + 2 + 11 + 10 = 31 bytes, which is 124 hex digits.
    const qsizetype layoutLength = saltLength + 2 + toWindows1252(plain).size() + 10;
    QCOMPARE(first.size(), layoutLength * 4);
    static const QRegularExpression upperHex(QStringLiteral("^[0-9A-F]*$"));
    QVERIFY(upperHex.match(first).hasMatch());
    // Enciphering the same text twice must not give the same hex; a fixed result is only had
    // through detail::encipherTextWithSalt.
    QVERIFY(first != second);
    QCOMPARE(decipherText(key, first), expected);
    QCOMPARE(decipherText(key, second), expected);
}

void TestTextCipher::knownAnswers_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("plain");
    QTest::addColumn<QByteArray>("salt");
    QTest::addColumn<QString>("cipher");
    QTest::addColumn<QByteArray>("cipherSha256");
    QTest::addColumn<QString>("problem");

    // Written by make_vectors.py beside the fixture, an implementation of its own.
    QFile file(test::fixturePath(QStringLiteral("cipher/vectors.json")));
    // A file that can't be opened and a document that is not an array both give an empty array.
    const QJsonArray vectors = file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).array()
                                                              : QJsonArray();
    if (vectors.isEmpty()) {
        // A failure here would leave the test without rows; report it from the test instead.
        QTest::newRow("fixture") << QString() << QString() << QByteArray() << QString() << QByteArray()
                                 << QStringLiteral("no vectors in \"%1\"").arg(file.fileName());
        return;
    }
    for (const QJsonValue &value : vectors) {
        const QJsonObject vector = value.toObject();
        // plainRepeat lets a long plain text be stored once and repeated; when it is absent, it is
        // 1.
        const int repeat = vector.value(QStringLiteral("plainRepeat")).toInt(1);
        QTest::newRow(qPrintable(vector.value(QStringLiteral("name")).toString()))
            << vector.value(QStringLiteral("key")).toString()
            << vector.value(QStringLiteral("plain")).toString().repeated(repeat)
            << QByteArray::fromHex(vector.value(QStringLiteral("salt")).toString().toLatin1())
            << vector.value(QStringLiteral("cipher")).toString()
            << vector.value(QStringLiteral("cipherSha256")).toString().toLatin1() << QString();
    }
}

void TestTextCipher::knownAnswers()
{
    QFETCH(QString, key);
    QFETCH(QString, plain);
    QFETCH(QByteArray, salt);
    QFETCH(QString, cipher);
    QFETCH(QByteArray, cipherSha256);
    QFETCH(QString, problem);
    if (!problem.isEmpty())
        QFAIL(qPrintable(problem));

    const QString enciphered = detail::encipherTextWithSalt(key, plain, salt);
    // With no hash, the full cipher text is compared, and deciphering must accept it in lower-case
    // hex too.
    if (cipherSha256.isEmpty()) {
        QCOMPARE(enciphered, cipher);
        QCOMPARE(decipherText(key, cipher), plain);
        QCOMPARE(decipherText(key, cipher.toLower()), plain);
    } else {
        // The hash is taken over the Latin-1 bytes of the hex text, and toHex gives lower-case
        // digits, so the fixture's hash must be lower-case as well.
        QCOMPARE(QCryptographicHash::hash(enciphered.toLatin1(), QCryptographicHash::Sha256).toHex(), cipherSha256);
        QCOMPARE(decipherText(key, enciphered), plain);
    }
}

void TestTextCipher::rejected_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("hex");

    const QString valid = encipherText(kKey66, QStringLiteral("Geheimnis"));
    // A non-empty plain text keeps a rejection, which returns an empty string, apart from a sound
    // result.
    QVERIFY(!decipherText(kKey66, valid).isEmpty());
    // The salt length for the 66-character key, as in roundTrip_data; the two bytes after the salt
    // are at 16 and 17.
    const qsizetype saltLength = 16;

    // Same length as the right key, with only the last character changed.
    QTest::newRow("wrong key") << kKey66.chopped(1) + 'X' << valid;
    QTest::newRow("key of another size") << kKey40 << valid;
    QTest::newRow("flipped salt byte") << kKey66 << withFlippedByte(valid, 0);
    QTest::newRow("flipped check byte") << kKey66 << withFlippedByte(valid, saltLength + 1);
    QTest::newRow("flipped cipher text byte") << kKey66 << withFlippedByte(valid, saltLength + 2);
    QTest::newRow("flipped MAC byte") << kKey66 << withFlippedByte(valid, -1);
    QTest::newRow("last byte missing") << kKey66 << valid.chopped(4);
    QTest::newRow("length not a multiple of four") << kKey66 << valid.chopped(1);
    // Hex position 8 is the first digit of the third layout byte, inside the salt; the next three
    // rows replace that same group.
    QTest::newRow("non-hex digit") << kKey66 << valid.left(8) + 'G' + valid.mid(9);
    // A group with a leading sign must be rejected, not read as a number.
    QTest::newRow("sign in a group") << kKey66 << valid.left(8) + "+041" + valid.mid(12);
    QTest::newRow("code point without Windows-1252 byte") << kKey66 << valid.left(8) + "0100" + valid.mid(12);
    QTest::newRow("C1 control whose byte is the euro sign") << kKey66 << valid.left(8) + "0080" + valid.mid(12);
    // One layout byte short of the least a valid text has: (16 + 2 + 10 - 1) * 4 = 108 digits.
    QTest::newRow("shorter than salt, check and MAC") << kKey66 << valid.left((saltLength + 2 + 10 - 1) * 4);
    QTest::newRow("empty") << kKey66 << QString();
    QTest::newRow("plain text") << kKey66 << QStringLiteral("Geheimnis ist kein Hex");

    const QString twoChunks = encipherText(kKey16, twoChunkText());
    // Past the 8 salt bytes of the 16-character key and the two bytes after them, index 110 is the
    // 101st cipher text byte, which lies in the first chunk.
    QTest::newRow("flipped byte in the first of two chunks") << kKey16 << withFlippedByte(twoChunks, 8 + 2 + 100);
}

void TestTextCipher::rejected()
{
    QFETCH(QString, key);
    QFETCH(QString, hex);
    // Every kind of rejection gives an empty string, not an error.
    QCOMPARE(decipherText(key, hex), QString());
}

QTEST_GUILESS_MAIN(TestTextCipher)
#include "tst_textcipher.moc"
