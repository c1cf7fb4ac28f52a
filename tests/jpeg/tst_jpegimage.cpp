#include "JPEGImage.h"
#include "jpegfixtures.h"

#include <QBuffer>
#include <QFile>
#include <QRandomGenerator>
#include <QtTest>
#include <algorithm>
#include <functional>
#include <vector>

namespace {

const QString faultPrefix = QStringLiteral("The picture could not be read: ");

// Odd sizes, so that the last block row and column are partly outside the picture and a
// colour row is not a whole number of 32-bit words.
const QImage colourOriginal = quadrantPicture(61, 45);
const QImage greyOriginal = quadrantPicture(45, 61).convertToFormat(QImage::Format_Grayscale8);

QByteArray colourStream()
{
    return encodeColourBaseline(colourOriginal);
}

QByteArray greyStream()
{
    return encodeGreyProgressive(greyOriginal);
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("Cannot read %s", qPrintable(path));
    return file.readAll();
}

QByteArray pngStream()
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    colourOriginal.save(&buffer, "PNG");
    return png;
}

QByteArray randomBytes()
{
    QRandomGenerator generator(20240611);
    QByteArray bytes(300, Qt::Uninitialized);
    for (char &byte : bytes)
        byte = char(generator.bounded(256));
    return bytes;
}

// Where the marker 0xFF <code> first occurs; the fixtures' header markers come before any
// entropy-coded data, so the first one is the real one.
qsizetype markerOffset(const QByteArray &stream, uchar code)
{
    const qsizetype offset = stream.indexOf(QByteArray("\xFF") + char(code));
    if (offset < 0)
        qFatal("The fixture has no marker 0xFF%02X", code);
    return offset;
}

// The first byte of entropy-coded data: just past the start-of-scan segment.
qsizetype scanDataOffset(const QByteArray &stream)
{
    const qsizetype marker = markerOffset(stream, 0xDA);
    return marker + 2 + (uchar(stream[marker + 2]) << 8 | uchar(stream[marker + 3]));
}

// Rewrites the frame header (baseline or progressive) to declare another size.
QByteArray withDeclaredSize(QByteArray stream, int width, int height)
{
    qsizetype frame = stream.indexOf("\xFF\xC0");
    if (frame < 0)
        frame = markerOffset(stream, 0xC2);
    stream[frame + 5] = char(height >> 8);
    stream[frame + 6] = char(height);
    stream[frame + 7] = char(width >> 8);
    stream[frame + 8] = char(width);
    return stream;
}

// Gives every code of the first Huffman table the length 1: the byte counts still add up,
// but no more than two codes can be one bit long.
QByteArray withImpossibleHuffmanCodes(QByteArray stream)
{
    const qsizetype counts = markerOffset(stream, 0xC4) + 5;
    int codes = 0;
    for (int length = 0; length < 16; ++length) {
        codes += uchar(stream[counts + length]);
        stream[counts + length] = 0;
    }
    stream[counts] = char(codes);
    return stream;
}

// Runs a call that must throw EJPEGError and gives its message.
QString faultOf(const std::function<void()> &call)
{
    try {
        call();
    } catch (const EJPEGError &fault) {
        return QString::fromUtf8(fault.what());
    }
    return {};
}

// A fault message names the picture and then says what is wrong with it.
void verifyFault(const QString &message, const QString &reason)
{
    QVERIFY2(message.startsWith(faultPrefix), qPrintable("Message: " + message));
    QVERIFY2(message.contains(reason), qPrintable("Message: " + message));
}

} // namespace

class tst_JPEGImage : public QObject
{
    Q_OBJECT

private:
    void pictures_data();

private slots:
    void headerFacts_data();
    void headerFacts();
    void decodesOnceOnFirstRequest_data();
    void decodesOnceOnFirstRequest();
    void decodedPixelsMatchOriginal_data();
    void decodedPixelsMatchOriginal();
    void faultyHeaderIsRefused_data();
    void faultyHeaderIsRefused();
    void faultyPixelDataIsRefusedOnEveryRequest_data();
    void faultyPixelDataIsRefusedOnEveryRequest();
    void failedDecodeIsNotRetried();
    void streamChangedAfterHeaderIsRefused();
};

void tst_JPEGImage::pictures_data()
{
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("grayscale");
    QTest::addColumn<bool>("progressive");

    QTest::newRow("grey progressive") << greyStream() << QSize(45, 61) << true << true;
    QTest::newRow("colour baseline 4:2:0") << colourStream() << QSize(61, 45) << false << false;
    QTest::newRow("as wide as allowed, 8192 x 8")
        << encodeGreyProgressive(quadrantPicture(8192, 8)) << QSize(8192, 8) << true << true;
    QTest::newRow("opening diagram")
        << readFile(QStringLiteral(OPENING_DIAGRAM_JPG)) << QSize(450, 596) << true << false;
    QTest::newRow("results table")
        << readFile(QStringLiteral(RESULTS_TABLE_JPG)) << QSize(647, 407) << false << false;
}

void tst_JPEGImage::headerFacts_data()
{
    pictures_data();
}

void tst_JPEGImage::headerFacts()
{
    QFETCH(QByteArray, stream);
    QFETCH(QSize, size);
    QFETCH(bool, grayscale);
    QFETCH(bool, progressive);

    const TJPEGImage picture(stream);

    QCOMPARE(picture.size(), size);
    QCOMPARE(picture.Width(), size.width());
    QCOMPARE(picture.Height(), size.height());
    QCOMPARE(picture.Grayscale(), grayscale);
    QCOMPARE(picture.ProgressiveEncoding(), progressive);
    QVERIFY(!picture.isDecoded());
}

void tst_JPEGImage::decodesOnceOnFirstRequest_data()
{
    pictures_data();
}

// The picture reads its caller's bytes in place; scribbling over them after the first
// decode shows that later requests are served from the kept image.
void tst_JPEGImage::decodesOnceOnFirstRequest()
{
    QFETCH(QByteArray, stream);
    QFETCH(QSize, size);
    QFETCH(bool, grayscale);

    std::vector<char> bytes(stream.cbegin(), stream.cend());
    TJPEGImage picture(QByteArray::fromRawData(bytes.data(), qsizetype(bytes.size())));
    QVERIFY(!picture.isDecoded());

    const QImage &first = picture.bitmap();
    QVERIFY(picture.isDecoded());
    QCOMPARE(first.size(), size);
    QCOMPARE(first.format(), grayscale ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
    // Read now: the reference follows the kept image, whatever it holds later.
    const qint64 firstKey = first.cacheKey();
    const uchar *const firstPixels = first.constBits();
    const QImage firstCopy = first.copy();

    std::fill(bytes.begin(), bytes.end(), '\0');
    const QImage &second = picture.bitmap();
    QCOMPARE(second.cacheKey(), firstKey);
    QCOMPARE(second.constBits(), firstPixels);
    QCOMPARE(second, firstCopy);
}

void tst_JPEGImage::decodedPixelsMatchOriginal_data()
{
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<QImage>("original");
    QTest::addColumn<QPoint>("probe");

    const QByteArray grey = greyStream();
    const QByteArray colour = colourStream();
    QTest::newRow("grey, top left") << grey << greyOriginal << QPoint(5, 5);
    QTest::newRow("grey, top right") << grey << greyOriginal << QPoint(40, 8);
    QTest::newRow("grey, bottom left") << grey << greyOriginal << QPoint(6, 50);
    QTest::newRow("grey, last pixel") << grey << greyOriginal << QPoint(44, 60);
    QTest::newRow("colour, top left") << colour << colourOriginal << QPoint(5, 5);
    QTest::newRow("colour, top right") << colour << colourOriginal << QPoint(55, 7);
    QTest::newRow("colour, bottom left") << colour << colourOriginal << QPoint(8, 38);
    QTest::newRow("colour, last pixel") << colour << colourOriginal << QPoint(60, 44);
}

// Flat areas survive JPEG coding within a few levels; a swapped channel, a wrong row
// stride or a shifted row is off by far more.
void tst_JPEGImage::decodedPixelsMatchOriginal()
{
    QFETCH(QByteArray, stream);
    QFETCH(QImage, original);
    QFETCH(QPoint, probe);
    const int tolerance = 6;

    TJPEGImage picture(stream);
    const QColor decoded = picture.bitmap().pixelColor(probe);
    const QColor expected = original.pixelColor(probe);

    const QString difference =
        QStringLiteral("decoded %1, original %2").arg(decoded.name(), expected.name());
    QVERIFY2(qAbs(decoded.red() - expected.red()) <= tolerance, qPrintable(difference));
    QVERIFY2(qAbs(decoded.green() - expected.green()) <= tolerance, qPrintable(difference));
    QVERIFY2(qAbs(decoded.blue() - expected.blue()) <= tolerance, qPrintable(difference));
}

void tst_JPEGImage::faultyHeaderIsRefused_data()
{
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<QString>("reason");

    const QByteArray colour = colourStream();
    QTest::newRow("empty stream") << QByteArray() << "Empty input file";
    QTest::newRow("random bytes") << randomBytes() << "Not a JPEG file";
    QTest::newRow("a PNG picture") << pngStream() << "Not a JPEG file: starts with 0x89 0x50";
    QTest::newRow("start-of-image marker only") << colour.left(2) << "Premature end of JPEG file";
    QTest::newRow("cut inside the quantisation table")
        << colour.left(markerOffset(colour, 0xDB) + 30) << "Premature end of JPEG file";
    QTest::newRow("tables only, no picture") << encodeTablesOnly() << "contains no image";
    QTest::newRow("declares 65000 x 65000")
        << withDeclaredSize(colour, 65000, 65000) << "65000 x 65000";
    QTest::newRow("declares a width over 8192")
        << withDeclaredSize(greyStream(), 8193, 16)
        << "8193 x 16 pixels, and no picture may be larger than 8192 x 8192";
    QTest::newRow("colour declares 5000 x 5000, over 64 MiB")
        << withDeclaredSize(colour, 5000, 5000) << "more than 64 MiB";
    QTest::newRow("declares a width of 0") << withDeclaredSize(colour, 0, 45) << "Empty JPEG image";
    QTest::newRow("CMYK colours") << encodeCmyk(colourOriginal) << "CMYK";
}

void tst_JPEGImage::faultyHeaderIsRefused()
{
    QFETCH(QByteArray, stream);
    QFETCH(QString, reason);

    verifyFault(faultOf([&] { TJPEGImage picture(stream); }), reason);
}

void tst_JPEGImage::faultyPixelDataIsRefusedOnEveryRequest_data()
{
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<QString>("reason");

    const QByteArray colour = colourStream();
    const QByteArray grey = greyStream();
    QTest::newRow("cut right after the scan header")
        << colour.left(scanDataOffset(colour)) << "Premature end of JPEG file";
    QTest::newRow("colour cut in the middle of the scan")
        << colour.left((scanDataOffset(colour) + colour.size()) / 2)
        << "Premature end of JPEG file";
    QTest::newRow("progressive cut in a later scan")
        << grey.left(grey.size() - 40) << "Premature end of JPEG file";
    QTest::newRow("end marker missing") << colour.chopped(2) << "Premature end of JPEG file";
    QTest::newRow("Huffman table with impossible code lengths")
        << withImpossibleHuffmanCodes(colour) << "Bogus Huffman table definition";
    QTest::newRow("190 progressive scans")
        << encodeColourScanPerCoefficient(colourOriginal) << "more than 100 scans";
}

void tst_JPEGImage::faultyPixelDataIsRefusedOnEveryRequest()
{
    QFETCH(QByteArray, stream);
    QFETCH(QString, reason);

    TJPEGImage picture(stream);
    const QString first = faultOf([&] { picture.bitmap(); });
    verifyFault(first, reason);
    QVERIFY(!picture.isDecoded());
    QCOMPARE(faultOf([&] { picture.bitmap(); }), first);
    QVERIFY(!picture.isDecoded());
}

// The header is sound and the scan is broken only while the first decode runs; repairing
// the bytes in place afterwards must not bring the picture back.
void tst_JPEGImage::failedDecodeIsNotRetried()
{
    const QByteArray stream = colourStream();
    std::vector<char> bytes(stream.cbegin(), stream.cend());
    const qsizetype middle = (scanDataOffset(stream) + stream.size()) / 2;
    bytes[middle] = char(0xFF); // an end-of-image marker in the middle of the scan
    bytes[middle + 1] = char(0xD9);
    TJPEGImage picture(QByteArray::fromRawData(bytes.data(), qsizetype(bytes.size())));

    const QString first = faultOf([&] { picture.bitmap(); });
    verifyFault(first, QStringLiteral("Corrupt JPEG data"));

    std::copy(stream.cbegin(), stream.cend(), bytes.begin());
    QCOMPARE(faultOf([&] { picture.bitmap(); }), first);
    QVERIFY(!picture.isDecoded());
}

// A picture over bytes that its owner rewrites between the header and the first paint must
// not write rows of the new size into an image of the old one.
void tst_JPEGImage::streamChangedAfterHeaderIsRefused()
{
    const QByteArray narrow = encodeColourBaseline(quadrantPicture(16, 45));
    const QByteArray wide = colourStream();
    std::vector<char> bytes(std::max(narrow.size(), wide.size()), '\0');
    std::copy(narrow.cbegin(), narrow.cend(), bytes.begin());
    TJPEGImage picture(QByteArray::fromRawData(bytes.data(), qsizetype(bytes.size())));
    QCOMPARE(picture.Width(), 16);

    std::copy(wide.cbegin(), wide.cend(), bytes.begin());
    verifyFault(faultOf([&] { picture.bitmap(); }), QStringLiteral("changed size"));
}

QTEST_GUILESS_MAIN(tst_JPEGImage)
#include "tst_jpegimage.moc"
