/*
 * These tests check three things: turning scan frames into pictures, finding and running scanners
 * through SANE's test backend, and saving pictures in the format named by the file. initTestCase
 * points SANE at a private configuration folder before any other test runs. Each scanner test then
 * rewrites dll.conf and test.conf through configureTestScanner and calls scan, which runs one
 * ScannerCapture in a local event loop until exactly one of its three end signals arrives. The
 * data-driven tests pair raw frames or backend settings with the size and colours the resulting
 * picture must have.
 */
#include "documents/picturesources.h"
#include "documents/scanimage.h"
#include "documents/scannercapture.h"
#include "support/testsupport.h"

#include <QFile>
#include <QImageReader>
#include <QSignalSpy>
#include <QtTest>

using namespace velmo;

namespace {

// A frame of `lines` lines from one line's bytes.
ScanFrame frame(ScanFrame::Format format, int pixels, int bytesPerLine, int depth, const QByteArray &line, int lines)
{
    // The one line's bytes are repeated `lines` times, so a count of 0 gives an empty frame.
    ScanFrame f;
    f.format = format;
    f.pixelsPerLine = pixels;
    f.bytesPerLine = bytesPerLine;
    f.depth = depth;
    f.data = line.repeated(lines);
    return f;
}

// Each value is cut to one byte, so the values are meant to lie in 0 to 255.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray b;
    for (int v : values)
        b.append(char(v));
    return b;
}

// The samples are written in the machine's byte order, so the frame tests assume that is the order
// 16-bit scan data arrives in.
QByteArray samples16(std::initializer_list<int> values)
{
    QByteArray b;
    for (int v : values) {
        const quint16 sample = quint16(v);
        b.append(reinterpret_cast<const char *>(&sample), 2);  // the machine's byte order
    }
    return b;
}

// Only row 0 is read, and the alpha channel is masked off. Each pixel becomes six lowercase
// zero-padded hex digits, so qRgb(10, 10, 10) gives "0a0a0a".
QString colours(const QImage &image)
{
    QStringList pixels;
    for (int x = 0; x < image.width(); ++x)
        pixels << QStringLiteral("%1").arg(image.pixel(x, 0) & 0xffffff, 6, 16, QLatin1Char('0'));
    return pixels.join(QLatin1Char(' '));
}

}

class TestPictureSources : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void framesMakeAPicture_data();
    void framesMakeAPicture();
    void theTestScannerIsFound();
    void aScanArrivesInTheDevicesSize_data();
    void aScanArrivesInTheDevicesSize();
    void threeBandsMakeTheSamePictureAsOneColourFrame();
    void aScanCanBeCancelled();
    void anUnknownDeviceFails();
    void noBackendNoScanner();
    void aPictureIsSavedInTheFormatOfItsName_data();
    void aPictureIsSavedInTheFormatOfItsName();

private:
    // The test backend's settings; resolution 20 dpi over 127 × 100 mm: 100 × 78 pixels.
    void configureTestScanner(const QString &settings, const QString &backends = QStringLiteral("test"));
    // Runs one scan to its end and returns the signal that ended it with its argument.
    QPair<QString, QVariant> scan(const QString &device, bool cancelAtOnce = false);

    // This folder is set once in initTestCase and rewritten by every configureTestScanner call.
    QString m_saneFolder;
};

void TestPictureSources::initTestCase()
{
    // SANE reads its configuration from this test's own folder only (no trailing ":" for the defaults).
    m_saneFolder = test::freshWorkFolder(QStringLiteral("documents-picturesources-sane"));
    // Setting the variable here places it before the first findScanners or ScannerCapture call in
    // any test.
    qputenv("SANE_CONFIG_DIR", m_saneFolder.toLocal8Bit());
}

void TestPictureSources::configureTestScanner(const QString &settings, const QString &backends)
{
    // dll.conf names the backends, one per line. An empty string writes only a newline, which
    // leaves SANE with no backend.
    QFile dll(m_saneFolder + QStringLiteral("/dll.conf"));
    QVERIFY(dll.open(QIODevice::WriteOnly | QIODevice::Truncate));
    dll.write(backends.toLatin1() + '\n');
    QFile test(m_saneFolder + QStringLiteral("/test.conf"));
    QVERIFY(test.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The fixed base settings come first and the test's own settings are appended.
    // number_of_devices 2 is what makes both test:0 and test:1 exist.
    test.write("number_of_devices 2\nresolution 20\nbr_x 127\nbr_y 100\n" + settings.toLatin1());
}

QPair<QString, QVariant> TestPictureSources::scan(const QString &device, bool cancelAtOnce)
{
    // The spies and quit connections are made before start, so signals emitted inside start or
    // cancel themselves are still recorded.
    ScannerCapture capture(device);
    QSignalSpy finished(&capture, &PictureCapture::finished);
    QSignalSpy cancelled(&capture, &PictureCapture::cancelled);
    QSignalSpy failed(&capture, &PictureCapture::failed);
    QEventLoop wait;
    connect(&capture, &PictureCapture::cancelled, &wait, &QEventLoop::quit);
    connect(&capture, &PictureCapture::finished, &wait, &QEventLoop::quit);
    connect(&capture, &PictureCapture::failed, &wait, &QEventLoop::quit);
    capture.start();
    if (cancelAtOnce)
        capture.cancel();
    // The loop is entered only if no end signal has arrived yet. A quit that happened before exec
    // would not stop the loop, and it would wait forever.
    if (finished.isEmpty() && cancelled.isEmpty() && failed.isEmpty())
        wait.exec();
    // Anything but exactly one end signal is reported through the counts, for example "signals: 1
    // 0 1". That string then shows up in the caller's QCOMPARE.
    if (finished.size() + cancelled.size() + failed.size() != 1)
        return {QStringLiteral("signals: %1 %2 %3").arg(finished.size()).arg(cancelled.size()).arg(failed.size()), {}};
    if (!finished.isEmpty())
        return {QStringLiteral("finished"), finished.first().first()};
    if (!cancelled.isEmpty())
        return {QStringLiteral("cancelled"), {}};
    return {QStringLiteral("failed"), failed.first().first()};
}

void TestPictureSources::framesMakeAPicture_data()
{
    QTest::addColumn<QList<ScanFrame>>("frames");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("firstLine");  // the colours of the first line, "rrggbb" each
    using F = ScanFrame;
    QTest::newRow("grey, 8 bits") << QList<F>{frame(F::Gray, 3, 3, 8, bytes({0, 128, 255}), 2)} << QSize(3, 2)
                                  << "000000 808080 ffffff";
    // With 1 as black, 0b10100000 gives black, white, black, then five whites, and 0b01000000 adds
    // white, black for pixels 9 and 10.
    QTest::newRow("grey, 1 bit: 1 is black") << QList<F>{frame(F::Gray, 10, 2, 1, bytes({0b10100000, 0b01000000}), 4)}
                                             << QSize(10, 4)
                                             << "000000 ffffff 000000 ffffff ffffff ffffff ffffff ffffff ffffff 000000";
    // The upper byte of each 16-bit sample is kept: 0x1234 gives 12 and 0xff00 gives ff.
    QTest::newRow("grey, 16 bits") << QList<F>{frame(F::Gray, 2, 4, 16, samples16({0x1234, 0xff00}), 1)} << QSize(2, 1)
                                   << "121212 ffffff";
    // bytesPerLine 5 with 2 pixels leaves 3 padding bytes per line, which must be skipped rather
    // than read as pixels.
    QTest::newRow("bytes beyond the pixels of a line")
        << QList<F>{frame(F::Gray, 2, 5, 8, bytes({10, 20, 99, 99, 99}), 3)} << QSize(2, 3) << "0a0a0a 141414";
    QTest::newRow("colour, 8 bits") << QList<F>{frame(F::Rgb, 2, 6, 8, bytes({255, 0, 0, 1, 2, 3}), 2)} << QSize(2, 2)
                                    << "ff0000 010203";
    QTest::newRow("colour, 16 bits") << QList<F>{frame(F::Rgb, 1, 6, 16, samples16({0xff00, 0x8000, 0x0100}), 1)}
                                     << QSize(1, 1) << "ff8001";
    // Bands are placed by their format, not by arrival order: red 1 and 10, green 2 and 20, blue 3
    // and 30.
    QTest::newRow("three bands in any order")
        << QList<F>{frame(F::Green, 2, 2, 8, bytes({2, 20}), 1), frame(F::Blue, 2, 2, 8, bytes({3, 30}), 1),
                    frame(F::Red, 2, 2, 8, bytes({1, 10}), 1)}
        << QSize(2, 1) << "010203 0a141e";
    QTest::newRow("a band missing") << QList<F>{frame(F::Red, 2, 2, 8, bytes({1, 10}), 1),
                                                frame(F::Green, 2, 2, 8, bytes({2, 20}), 1)}
                                    << QSize() << "";
    QTest::newRow("bands of different sizes") << QList<F>{frame(F::Red, 2, 2, 8, bytes({1, 10}), 1),
                                                          frame(F::Green, 2, 2, 8, bytes({2, 20}), 2),
                                                          frame(F::Blue, 2, 2, 8, bytes({3, 30}), 1)}
                                              << QSize() << "";
    QTest::newRow("no lines") << QList<F>{frame(F::Gray, 3, 3, 8, bytes({0, 1, 2}), 0)} << QSize() << "";
    // Three colour pixels need 9 bytes per line, but only 6 are given, so no picture may come out.
    QTest::newRow("lines shorter than their pixels") << QList<F>{frame(F::Rgb, 3, 6, 8, bytes({1, 2, 3, 4, 5, 6}), 2)}
                                                     << QSize() << "";
}

void TestPictureSources::framesMakeAPicture()
{
    QFETCH(QList<ScanFrame>, frames);
    QFETCH(QSize, size);
    QFETCH(QString, firstLine);
    const QImage image = imageFromScanFrames(frames);
    // A null picture is expected exactly when the row gives the invalid default QSize.
    QCOMPARE(image.isNull(), !size.isValid());
    if (image.isNull())
        return;
    QCOMPARE(image.size(), size);
    QCOMPARE(colours(image), firstLine);
    // Every line is the same here.
    QCOMPARE(colours(image.copy(0, size.height() - 1, size.width(), 1)), firstLine);
}

void TestPictureSources::theTestScannerIsFound()
{
    configureTestScanner({});
    const QList<PictureSource> scanners = findScanners();
    // Both devices declared in test.conf are listed.
    QCOMPARE(scanners.size(), 2);
    QCOMPARE(scanners.first().kind, PictureSource::Scanner);
    QCOMPARE(scanners.first().id, QStringLiteral("test:0"));
    // The displayed name must end with the device id in parentheses.
    QVERIFY2(scanners.first().name.endsWith(QStringLiteral("(test:0)")), qPrintable(scanners.first().name));
}

void TestPictureSources::aScanArrivesInTheDevicesSize_data()
{
    QTest::addColumn<QString>("settings");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRgb>("colour");
    const QRgb white = qRgb(255, 255, 255);
    const QRgb black = qRgb(0, 0, 0);
    QTest::newRow("grey") << "mode Gray\ndepth 8\ntest-picture \"Solid white\"\n" << QSize(100, 78) << white;
    QTest::newRow("line art") << "mode Gray\ndepth 1\ntest-picture \"Solid white\"\n" << QSize(100, 78) << white;
    QTest::newRow("line art, black") << "mode Gray\ndepth 1\ntest-picture \"Solid black\"\n" << QSize(100, 78) << black;
    QTest::newRow("grey, 16 bits") << "mode Gray\ndepth 16\ntest-picture \"Solid white\"\n" << QSize(100, 78) << white;
    QTest::newRow("colour") << "mode Color\ndepth 8\ntest-picture \"Solid black\"\n" << QSize(100, 78) << black;
    QTest::newRow("colour, 16 bits") << "mode Color\ndepth 16\ntest-picture \"Solid white\"\n" << QSize(100, 78) << white;
    QTest::newRow("colour in three passes") << "mode Color\nthree-pass true\ntest-picture \"Solid white\"\n"
                                            << QSize(100, 78) << white;
    // Losing 7 pixels per line narrows the 100-pixel width to 93.
    QTest::newRow("pixels lost at the line ends") << "mode Gray\nppl-loss 7\ntest-picture \"Solid white\"\n"
                                                  << QSize(93, 78) << white;
    // A hand scanner knows its height only at the end.
    QTest::newRow("hand scanner") << "mode Gray\nhand-scanner true\ntest-picture \"Solid white\"\n" << QSize(86, 133)
                                  << white;
}

void TestPictureSources::aScanArrivesInTheDevicesSize()
{
    QFETCH(QString, settings);
    QFETCH(QSize, size);
    QFETCH(QRgb, colour);
    configureTestScanner(settings);
    const QPair<QString, QVariant> result = scan(QStringLiteral("test:0"));
    QCOMPARE(result.first, QStringLiteral("finished"));
    const QImage picture = result.second.value<QImage>();
    QCOMPARE(picture.size(), size);
    // Only the first and last pixels are compared, which is enough for the solid test pictures.
    QCOMPARE(picture.pixel(0, 0), colour);
    QCOMPARE(picture.pixel(size.width() - 1, size.height() - 1), colour);
}

void TestPictureSources::threeBandsMakeTheSamePictureAsOneColourFrame()
{
    configureTestScanner(QStringLiteral("mode Color\ntest-picture \"Color pattern\"\n"));
    const QImage onePass = scan(QStringLiteral("test:0")).second.value<QImage>();
    // The GBR order makes the bands arrive as green, blue, red, so the picture must be assembled
    // by band and not by position.
    configureTestScanner(QStringLiteral("mode Color\nthree-pass true\nthree-pass-order GBR\ntest-picture \"Color pattern\"\n"));
    const QImage threePasses = scan(QStringLiteral("test:0")).second.value<QImage>();
    QVERIFY(!onePass.isNull());
    QCOMPARE(threePasses.size(), onePass.size());
    QSet<QRgb> seen;  // a pattern of colours, not one colour
    for (int y = 0; y < threePasses.height(); ++y)
        for (int x = 0; x < threePasses.width(); ++x)
            seen.insert(threePasses.pixel(x, y));
    // At least three distinct colours are required, so the equality below is not met trivially by
    // two solid pictures.
    QVERIFY2(seen.size() >= 3, qPrintable(QString::number(seen.size())));
    QCOMPARE(threePasses, onePass);
}

void TestPictureSources::aScanCanBeCancelled()
{
    // A slow scanner: a few bytes at a time, each after a pause.
    configureTestScanner(QStringLiteral("mode Color\nread-limit true\nread-limit-size 16\nread-delay true\n"
                                        "read-delay-duration 200000\n"));
    // The read limit and delay keep the scan slow, so cancelling right after start comes before
    // the scan can finish.
    QCOMPARE(scan(QStringLiteral("test:0"), true).first, QStringLiteral("cancelled"));
    // SANE is free again afterwards.
    configureTestScanner(QStringLiteral("mode Gray\n"));
    // A second scan on the other device must finish normally after the cancellation.
    QCOMPARE(scan(QStringLiteral("test:1")).first, QStringLiteral("finished"));
}

void TestPictureSources::anUnknownDeviceFails()
{
    configureTestScanner({});
    // Only test:0 and test:1 exist. The failure message must name the requested device.
    const QPair<QString, QVariant> result = scan(QStringLiteral("test:7"));
    QCOMPARE(result.first, QStringLiteral("failed"));
    QVERIFY2(result.second.toString().contains(QStringLiteral("test:7")), qPrintable(result.second.toString()));
}

void TestPictureSources::noBackendNoScanner()
{
    // An empty backend list leaves SANE with no backend to ask.
    configureTestScanner({}, QString());
    QVERIFY(findScanners().isEmpty());
}

void TestPictureSources::aPictureIsSavedInTheFormatOfItsName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("written");  // the file that is written; empty: none
    QTest::addColumn<QByteArray>("format");
    QTest::newRow("png") << "bild.png" << "bild.png" << QByteArray("png");
    QTest::newRow("jpeg") << "bild.jpg" << "bild.jpg" << QByteArray("jpeg");
    // A name without an extension is saved as a bitmap with ".bmp" added.
    QTest::newRow("no extension: bitmap") << "bild" << "bild.bmp" << QByteArray("bmp");
    // The missing folder is not created, so the save returns false and no file is written.
    QTest::newRow("a folder that is not there") << "fehlt/bild.bmp" << "" << QByteArray();
}

void TestPictureSources::aPictureIsSavedInTheFormatOfItsName()
{
    QFETCH(QString, name);
    QFETCH(QString, written);
    QFETCH(QByteArray, format);
    const QString folder = test::freshWorkFolder(QStringLiteral("documents-picturesources-save"));
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::red);
    // The result must be true exactly when the row expects a file.
    QCOMPARE(savePicture(picture, folder + QLatin1Char('/') + name), !written.isEmpty());
    if (written.isEmpty())
        return;
    QImageReader reader(folder + QLatin1Char('/') + written);
    // The format is the one QImageReader recognises in the written file, so a PNG stored under a
    // .jpg name would fail here.
    QCOMPARE(reader.format(), format);
    QCOMPARE(reader.read().size(), picture.size());
}

QTEST_MAIN(TestPictureSources)
#include "tst_picturesources.moc"
