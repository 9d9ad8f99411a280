/*
 * Builds the text of an EPC credit-transfer QR code from a GiroCodeTransfer and draws any byte
 * payload as a QR image with libqrencode. Both giroCodeAmountFits and giroCodePayload pass the
 * amount through roundCents, so a caller can test an amount first and then write the same value it
 * tested. qrCodeImage works on the bytes alone and knows nothing of their content.
 */
#include "reports/girocode.h"
#include "common/textutils.h"

#include <qrencode.h>

#include <QPainter>

namespace velmo {

bool giroCodeAmountFits(double amount)
{
    const double cents = roundCents(amount);
    return cents >= 0.01 && cents <= 999999999.99;
}

QByteArray giroCodePayload(const GiroCodeTransfer &transfer)
{
    QString iban;
    // Every whitespace character is dropped, not only blanks, and letters are upper-cased: "ab12
    // 34" becomes "AB1234".
    for (QChar c : transfer.iban)
        if (!c.isSpace())
            iban += c.toUpper();
    const QStringList lines{QStringLiteral("BCD"),
                            QStringLiteral("002"),
                            QStringLiteral("1"),
                            QStringLiteral("SCT"),
                            transfer.bic.trimmed().toUpper(),
                            transfer.name.simplified().left(70),
                            iban,
                            QStringLiteral("EUR") + QString::number(roundCents(transfer.amount), 'f', 2),
                            QString(),
                            QString(),
                            transfer.remittance.simplified().left(140)};
    return lines.join(QLatin1Char('\n')).toUtf8();
}

QImage qrCodeImage(const QByteArray &payload, int moduleSize)
{
    // Version 0 lets libqrencode choose the smallest symbol that holds the bytes. It returns null
    // when no symbol does, and the caller then gets a null QImage.
    QRcode *code = QRcode_encodeData(int(payload.size()), reinterpret_cast<const unsigned char *>(payload.constData()), 0,
                                     QR_ECLEVEL_M);
    if (!code)
        return QImage();
    constexpr int kQuiet = 4;
    // Four light modules are added on each side: a 25-module symbol with moduleSize 8 becomes (25
    // + 8) * 8 = 264 pixels square.
    const int modules = code->width + 2 * kQuiet;
    QImage image(modules * moduleSize, modules * moduleSize, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    for (int y = 0; y < code->width; ++y)
        for (int x = 0; x < code->width; ++x)
            if (code->data[y * code->width + x] & 1)
                painter.fillRect((x + kQuiet) * moduleSize, (y + kQuiet) * moduleSize, moduleSize, moduleSize, Qt::black);
    painter.end();
    QRcode_free(code);
    return image;
}

}
