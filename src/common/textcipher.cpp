/*
 * Enciphers and deciphers short texts. The key text picks the AES key length; DerivedKeys runs
 * PBKDF2 over key and salt to get the AES key, the HMAC key and a two-byte check;
 * CounterModeStream turns the Windows-1252 bytes of the text into cipher text while feeding an
 * HMAC. encipherText lays out salt, check, cipher text and the first ten bytes of the HMAC, and
 * writes them as hexadecimal text. decipherText splits that layout again, rejecting a wrong check
 * value before deciphering and a wrong code after it. A CounterModeStream must see all data
 * through process before authenticationCode is called, because the code covers everything
 * processed so far.
 */
#include "common/textcipher.h"

#include "common/win1252.h"

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/params.h>
#include <openssl/rand.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace velmo {

namespace {

constexpr qsizetype kMaxKeyCharacters = 128;
constexpr int kIterations = 1000;
constexpr int kCheckLength = 2;
constexpr int kMacLength = 10;
constexpr int kMaxAesKeyLength = 32;
constexpr int kBlockLength = 16;
// The counter carries on across chunks, so a chunk that ended inside a block would start the next
// chunk on a fresh counter block and shift the key stream; 262144 bytes are exactly 16384 blocks.
constexpr qsizetype kChunkLength = 262144;
static_assert(kChunkLength % kBlockLength == 0, "only the last chunk may end inside a counter block");

QByteArray keyBytes(const QString &key)
{
    // toWindows1252 gives one byte per character (a surrogate pair becomes one '?'), so the cut
    // keeps at most 128 characters of the key.
    return toWindows1252(key).left(kMaxKeyCharacters);
}

// AES key length in bytes chosen by the key text; the salt is half as long.
int aesKeyLengthFor(const QByteArray &keyBytes)
{
    // Example: a key of 40 characters fails the first test and passes the second, which gives
    // AES-192 with a 12-byte salt.
    if (keyBytes.size() < 32)
        return 16;
    if (keyBytes.size() < 48)
        return 24;
    return 32;
}

const EVP_CIPHER *aesEcbFor(int aesKeyLength)
{
    switch (aesKeyLength) {
    case 16: return EVP_aes_128_ecb();
    case 24: return EVP_aes_192_ecb();
    default: return EVP_aes_256_ecb();
    }
}

const unsigned char *bytesOf(const QByteArray &bytes)
{
    return reinterpret_cast<const unsigned char *>(bytes.constData());
}

// AES key, HMAC key and check value derived from key text and salt; wiped when no longer needed.
class DerivedKeys
{
public:
    // PBKDF2 yields 2 × aesKeyLength + 2 bytes, laid out as the AES key, an HMAC key of the same
    // length, then the check; for AES-128 that is 34 of the 66 bytes the array holds. A failing
    // call leaves the object invalid, and every caller tests isValid before use.
    DerivedKeys(const QByteArray &password, const QByteArray &salt, int aesKeyLength)
        : m_aesKeyLength(aesKeyLength)
    {
        m_valid = PKCS5_PBKDF2_HMAC_SHA1(password.constData(), int(password.size()), bytesOf(salt),
                                         int(salt.size()), kIterations, 2 * aesKeyLength + kCheckLength,
                                         m_bytes.data()) == 1;
    }
    // The keys live only in m_bytes, which is wiped on destruction; copying is deleted so that no
    // second copy escapes the wipe.
    ~DerivedKeys() { OPENSSL_cleanse(m_bytes.data(), m_bytes.size()); }
    DerivedKeys(const DerivedKeys &) = delete;
    DerivedKeys &operator=(const DerivedKeys &) = delete;

    bool isValid() const { return m_valid; }
    int aesKeyLength() const { return m_aesKeyLength; }
    const unsigned char *aesKey() const { return m_bytes.data(); }
    const unsigned char *macKey() const { return m_bytes.data() + m_aesKeyLength; }
    QByteArray check() const
    {
        return QByteArray(reinterpret_cast<const char *>(m_bytes.data()) + 2 * m_aesKeyLength, kCheckLength);
    }

private:
    std::array<unsigned char, 2 * kMaxAesKeyLength + kCheckLength> m_bytes{};
    int m_aesKeyLength;
    bool m_valid = false;
};

struct CipherContextFree { void operator()(EVP_CIPHER_CTX *c) const { EVP_CIPHER_CTX_free(c); } };
struct MacContextFree { void operator()(EVP_MAC_CTX *c) const { EVP_MAC_CTX_free(c); } };

// AES in counter mode and the HMAC-SHA1 over the cipher text, fed chunk by chunk.
// The counter block starts at zero; its first eight bytes are a little-endian number that is
// incremented before each block (OpenSSL's own counter mode counts big-endian, so the key stream
// is made here with AES-ECB on the counter blocks).
class CounterModeStream
{
public:
    enum class Direction { Encipher, Decipher };

    // Sets up AES-ECB without padding, since only whole counter blocks are ever enciphered, and an
    // HMAC-SHA1 keyed with the HMAC part of the derived keys. Any failing step leaves m_valid
    // false, so process and authenticationCode fail instead of using a half-built context.
    explicit CounterModeStream(const DerivedKeys &keys)
    {
        m_aes.reset(EVP_CIPHER_CTX_new());
        m_valid = m_aes
                  && EVP_EncryptInit_ex(m_aes.get(), aesEcbFor(keys.aesKeyLength()), nullptr, keys.aesKey(),
                                        nullptr) == 1
                  && EVP_CIPHER_CTX_set_padding(m_aes.get(), 0) == 1;

        EVP_MAC *hmac = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
        m_hmac.reset(hmac ? EVP_MAC_CTX_new(hmac) : nullptr);
        EVP_MAC_free(hmac);  // the context keeps its own reference
        char digest[] = "SHA1";
        const OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest, 0),
                                     OSSL_PARAM_construct_end()};
        m_valid = m_valid && m_hmac
                  && EVP_MAC_init(m_hmac.get(), keys.macKey(), size_t(keys.aesKeyLength()), params) == 1;
    }

    ~CounterModeStream() { OPENSSL_cleanse(m_keyStream.data(), m_keyStream.size()); }

    // Enciphers or deciphers the data in place.
    bool process(QByteArray &data, Direction direction)
    {
        if (!m_valid)
            return false;
        // For empty data the loop never runs, so an empty plain text still gets a valid code over
        // nothing.
        for (qsizetype offset = 0; offset < data.size(); offset += kChunkLength) {
            const qsizetype length = std::min(kChunkLength, data.size() - offset);
            auto *chunk = reinterpret_cast<unsigned char *>(data.data()) + offset;
            // The code covers the cipher text. When deciphering, each chunk is fed before the key
            // stream is applied; when enciphering, after it. Both directions therefore hash the
            // same bytes.
            if (direction == Direction::Decipher && EVP_MAC_update(m_hmac.get(), chunk, size_t(length)) != 1)
                return false;
            if (!applyKeyStream(chunk, length))
                return false;
            if (direction == Direction::Encipher && EVP_MAC_update(m_hmac.get(), chunk, size_t(length)) != 1)
                return false;
        }
        return true;
    }

    // The authentication code of everything processed; empty on failure.
    QByteArray authenticationCode()
    {
        std::array<unsigned char, EVP_MAX_MD_SIZE> mac{};
        size_t length = 0;
        // HMAC-SHA1 gives 20 bytes, of which only the first ten are kept. EVP_MAC_final ends the
        // MAC, so this is called once, after all process calls.
        if (!m_valid || EVP_MAC_final(m_hmac.get(), mac.data(), &length, mac.size()) != 1
            || length < size_t(kMacLength))
            return {};
        return QByteArray(reinterpret_cast<const char *>(mac.data()), kMacLength);
    }

private:
    void incrementCounter()
    {
        // A little-endian carry runs over the first eight bytes only: FF 00 … becomes 00 01 …,
        // while bytes 8 to 15 stay zero.
        for (int i = 0; i < 8; ++i) {
            if (++m_counter[i] != 0)
                break;
        }
    }

    bool applyKeyStream(unsigned char *chunk, qsizetype length)
    {
        // The length is rounded up to whole blocks. A 20-byte chunk needs 32 bytes of key stream,
        // that is two counter blocks, so the counter advances by two and the last 12 key-stream
        // bytes go unused.
        const qsizetype streamLength = (length + kBlockLength - 1) / kBlockLength * kBlockLength;
        m_counterBlocks.resize(size_t(streamLength));
        m_keyStream.resize(size_t(streamLength));
        for (qsizetype block = 0; block < streamLength; block += kBlockLength) {
            incrementCounter();
            std::memcpy(m_counterBlocks.data() + block, m_counter.data(), kBlockLength);
        }
        int written = 0;
        // ECB over the counter blocks turns each block into its key-stream block; without padding,
        // the output must be exactly as long as the input.
        if (EVP_EncryptUpdate(m_aes.get(), m_keyStream.data(), &written, m_counterBlocks.data(),
                              int(streamLength)) != 1
            || written != streamLength)
            return false;
        // Because the key stream is XORed in, enciphering and deciphering are the same operation.
        for (qsizetype i = 0; i < length; ++i)
            chunk[i] ^= m_keyStream[size_t(i)];
        return true;
    }

    std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree> m_aes;
    std::unique_ptr<EVP_MAC_CTX, MacContextFree> m_hmac;
    std::array<unsigned char, kBlockLength> m_counter{};
    std::vector<unsigned char> m_counterBlocks;
    std::vector<unsigned char> m_keyStream;
    bool m_valid = false;
};

QString toHexText(const QByteArray &layout)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    const QString characters = fromWindows1252(layout);
    QString hex;
    hex.reserve(characters.size() * 4);
    // Each byte is read as a Windows-1252 character and its UTF-16 code point is written as four
    // digits, high nibble first: byte 0x7A becomes 'z', code point 0x007A, text "007A".
    for (const QChar c : characters) {
        const char16_t codePoint = c.unicode();
        for (int shift = 12; shift >= 0; shift -= 4)
            hex.append(QLatin1Char(kDigits[(codePoint >> shift) & 0xF]));
    }
    return hex;
}

int hexDigitValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    return -1;
}

// The layout bytes of a hexadecimal text; nothing when the text is malformed.
std::optional<QByteArray> fromHexText(const QString &hex)
{
    // Every byte takes four digits, so a text whose length is not a multiple of four cannot be a
    // layout.
    if (hex.size() % 4 != 0)
        return std::nullopt;
    QString characters;
    characters.reserve(hex.size() / 4);
    for (qsizetype i = 0; i < hex.size(); i += 4) {
        char16_t codePoint = 0;
        for (qsizetype j = i; j < i + 4; ++j) {
            const int digit = hexDigitValue(hex.at(j));
            if (digit < 0)
                return std::nullopt;
            codePoint = char16_t(codePoint * 16 + digit);
        }
        characters.append(QChar(codePoint));
    }
    QByteArray bytes = toWindows1252(characters);
    // The round trip rejects a digit group naming a code point that no byte maps to; toWindows1252
    // would have turned that character into '?' and so into a different byte.
    if (fromWindows1252(bytes) != characters)  // a code point without a Windows-1252 byte
        return std::nullopt;
    return bytes;
}

}

QString encipherText(const QString &key, const QString &plain)
{
    // The salt is half the AES key length: 8, 12 or 16 bytes.
    QByteArray salt(aesKeyLengthFor(keyBytes(key)) / 2, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char *>(salt.data()), int(salt.size())) != 1)
        return {};
    return detail::encipherTextWithSalt(key, plain, salt);
}

QString decipherText(const QString &key, const QString &hex)
{
    const std::optional<QByteArray> layout = fromHexText(hex);
    const QByteArray password = keyBytes(key);
    const int aesKeyLength = aesKeyLengthFor(password);
    const qsizetype saltLength = aesKeyLength / 2;
    // The salt length follows from the key given now, so a key of another length class reads a
    // salt of the wrong length and fails the check. The shortest layout is salt, check and code
    // with no cipher text: 20 bytes, or 80 digits, for AES-128.
    if (!layout || layout->size() < saltLength + kCheckLength + kMacLength)
        return {};

    const DerivedKeys keys(password, layout->left(saltLength), aesKeyLength);
    // The two-byte check turns away most wrong keys before any deciphering; a wrong key that
    // passes it by chance still fails the code.
    if (!keys.isValid() || keys.check() != layout->mid(saltLength, kCheckLength))
        return {};

    const qsizetype dataOffset = saltLength + kCheckLength;
    QByteArray data = layout->mid(dataOffset, layout->size() - dataOffset - kMacLength);
    CounterModeStream stream(keys);
    if (!stream.process(data, CounterModeStream::Direction::Decipher))
        return {};
    const QByteArray mac = stream.authenticationCode();
    // CRYPTO_memcmp takes the same time wherever the bytes differ; any mismatch gives the empty
    // result.
    if (mac.size() != kMacLength || CRYPTO_memcmp(mac.constData(), layout->constData() + layout->size() - kMacLength,
                                                  kMacLength) != 0)
        return {};
    return fromWindows1252(data);
}

namespace detail {

QString encipherTextWithSalt(const QString &key, const QString &plain, const QByteArray &salt)
{
    const QByteArray password = keyBytes(key);
    const int aesKeyLength = aesKeyLengthFor(password);
    // A salt of another length would give a layout that decipherText splits at other offsets, so
    // it is refused.
    if (salt.size() != aesKeyLength / 2)
        return {};

    const DerivedKeys keys(password, salt, aesKeyLength);
    if (!keys.isValid())
        return {};
    QByteArray data = toWindows1252(plain);
    CounterModeStream stream(keys);
    if (!stream.process(data, CounterModeStream::Direction::Encipher))
        return {};
    const QByteArray mac = stream.authenticationCode();
    if (mac.isEmpty())
        return {};
    // The layout is salt, check, cipher text (as long as the Windows-1252 plain text) and the
    // ten-byte code. An empty plain text with a short key gives 20 bytes, or 80 digits.
    return toHexText(salt + keys.check() + data + mac);
}

}

}
