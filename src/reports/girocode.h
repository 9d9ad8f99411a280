#pragma once
#include <QImage>
#include <QString>

namespace velmo {

// A SEPA credit transfer as a bank's app reads it from an EPC QR code ("GiroCode", EPC069-12).
struct GiroCodeTransfer {
    QString bic;        // optional in version 002
    QString name;       // the beneficiary; cut to 70 characters
    QString iban;       // blanks removed
    double amount = 0;  // euros; 0.01 to 999999999.99
    QString remittance; // unstructured remittance text (the invoice number); cut to 140 characters
};

// Whether the amount can go into a GiroCode (0.01 € to 999 999 999.99 €).
bool giroCodeAmountFits(double amount);

// The payload: "BCD", "002", "1" (UTF-8), "SCT", BIC, name, IBAN, "EUR12.34", purpose (empty), structured
// reference (empty), remittance text, one per line (LF).
QByteArray giroCodePayload(const GiroCodeTransfer &transfer);

// The QR code of a payload (libqrencode, error correction level M) as a black-and-white image with the
// quiet zone of four modules, `moduleSize` pixels per module. A null image when it cannot be encoded.
QImage qrCodeImage(const QByteArray &payload, int moduleSize = 8);

}
