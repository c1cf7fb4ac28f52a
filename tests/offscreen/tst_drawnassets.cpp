// What drawassets makes: the pictures drawn at twice the size for screens of twice the
// density, measured against the 1x pictures, and assets/ as drawassets draws it now.
#include "imagecomparison.h"

#include <QDirIterator>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QResource>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// Bounds from what the pictures measure, with a margin either way. A 2x picture reduced to 1x
// differs from the 1x one by a mean of about 1.7 levels, mostly where its text, hinted at the
// doubled size, falls a little differently; shifted by two pixels it differs by 5.4 or more.
constexpr double maxReducedDifference = 3.0;
// It differs from the 1x picture enlarged by about 2 levels (pixel-doubled) and 4 to 6
// (smoothly); such an enlargement coded as JPEG stays within 0.3 of itself.
constexpr double minDifferenceFromEnlargement = 1.0;
// A step of this many grey levels between neighbours is an edge drawn sharp.
constexpr int sharpStep = 128;
// Of its sharp steps, 15 to 20 % lie between the two pixels of a 2x2 block, where text and
// slanted edges fall at twice the resolution. An enlargement has none there: pixel doubling
// fills each block with one value, and smooth enlarging spreads each 1x edge over two pixels.
constexpr double minShareOfStepsInsideBlocks = 0.05;

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString assetPath(const QString &name)
{
    return QStringLiteral(MORVALEN_ASSETS_DIR "/") + name;
}

// A committed picture at 1x and at 2x, decoded.
struct Variants
{
    QImage single;
    QImage twice;
};

Variants committedVariants(const QString &stem)
{
    return {decodedPicture(assetPath(stem + u".jpg"_s)),
            decodedPicture(assetPath(stem + u"@2x.jpg"_s))};
}

// The columns of a comparison: a picture offered as the 2x rendering, the 1x picture, and
// whether the check is to pass. The committed 2x pictures come first, and pass.
std::pair<Variants, Variants> addCommittedPictureRows(const char *verdict)
{
    QTest::addColumn<QImage>("candidate");
    QTest::addColumn<QImage>("single");
    QTest::addColumn<bool>(verdict);
    const Variants diagram = committedVariants(u"opening-diagram"_s);
    const Variants table = committedVariants(u"results-table"_s);
    QTest::newRow("opening diagram") << diagram.twice << diagram.single << true;
    QTest::newRow("results table") << table.twice << table.single << true;
    return {diagram, table};
}

// The frame header: which coding it starts (0xC0 for baseline), the size, and each
// component's sampling factors as 0xHV. The frame comes before any scan, so walking the
// segments from the start of the stream reaches it.
struct Frame
{
    int marker = 0;
    QSize size;
    QList<int> sampling;
};

Frame frameOf(const QByteArray &stream)
{
    const auto byteAt = [&](qsizetype at) { return int(uchar(stream.at(at))); };
    const auto wordAt = [&](qsizetype at) { return byteAt(at) << 8 | byteAt(at + 1); };
    qsizetype at = 2; // past the start-of-image marker
    while (at + 10 <= stream.size() && byteAt(at) == 0xFF) {
        const int marker = byteAt(at + 1);
        // 0xC0 to 0xCF start a frame, except 0xC4 (Huffman tables), 0xC8 (reserved) and 0xCC
        // (arithmetic coding conditions).
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8
            && marker != 0xCC) {
            Frame frame{marker, QSize(wordAt(at + 7), wordAt(at + 5)), {}};
            const int components = byteAt(at + 9);
            for (int component = 0;
                 component < components && at + 12 + 3 * component <= stream.size(); ++component)
                frame.sampling.append(byteAt(at + 11 + 3 * component));
            return frame;
        }
        at += 2 + wordAt(at + 2);
    }
    return {};
}

// Each 2x2 block averaged into one pixel.
QImage reducedByHalf(const QImage &picture)
{
    QImage reduced(picture.size() / 2, QImage::Format_RGB32);
    for (int y = 0; y < reduced.height(); ++y) {
        const auto *upper = reinterpret_cast<const QRgb *>(picture.constScanLine(2 * y));
        const auto *lower = reinterpret_cast<const QRgb *>(picture.constScanLine(2 * y + 1));
        auto *out = reinterpret_cast<QRgb *>(reduced.scanLine(y));
        for (int x = 0; x < reduced.width(); ++x) {
            const QRgb block[] = {upper[2 * x], upper[2 * x + 1], lower[2 * x], lower[2 * x + 1]};
            const auto average = [&](int (*channel)(QRgb)) {
                int sum = 0;
                for (const QRgb pixel : block)
                    sum += channel(pixel);
                return (sum + 2) / 4;
            };
            out[x] = qRgb(average(qRed), average(qGreen), average(qBlue));
        }
    }
    return reduced;
}

QImage enlarged(const QImage &picture, Qt::TransformationMode mode)
{
    return picture.scaled(picture.size() * 2, Qt::IgnoreAspectRatio, mode)
        .convertToFormat(QImage::Format_RGB32);
}

QImage shifted(const QImage &picture, QPoint by)
{
    QImage moved(picture.size(), QImage::Format_RGB32);
    moved.fill(Qt::white);
    QPainter(&moved).drawImage(by, picture);
    return moved;
}

// Of the sharp steps between neighbouring pixels, across and down, the share that lies
// inside a 2x2 block rather than between two blocks.
double shareOfStepsInsideBlocks(const QImage &picture)
{
    const QImage grey = picture.convertToFormat(QImage::Format_Grayscale8);
    qint64 inside = 0;
    qint64 all = 0;
    const auto count = [&](int a, int b, bool insideBlock) {
        if (std::abs(a - b) > sharpStep) {
            ++all;
            inside += insideBlock ? 1 : 0;
        }
    };
    for (int y = 0; y < grey.height(); ++y) {
        const uchar *row = grey.constScanLine(y);
        const uchar *below = y + 1 < grey.height() ? grey.constScanLine(y + 1) : nullptr;
        for (int x = 0; x < grey.width(); ++x) {
            if (x + 1 < grey.width())
                count(row[x], row[x + 1], x % 2 == 0);
            if (below)
                count(row[x], below[x], y % 2 == 0);
        }
    }
    return all == 0 ? 0 : double(inside) / double(all);
}

// The files below a folder, by their paths inside it.
QSet<QString> filesBelow(const QString &folder)
{
    QSet<QString> files;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.insert(QDir(folder).relativeFilePath(it.next()));
    return files;
}

} // namespace

class tst_DrawnAssets : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();

    void committedAssetIsWhatDrawassetsDrawsNow_data();
    void committedAssetIsWhatDrawassetsDrawsNow();
    void doublePictureIsCodedAsTheProgramReadsIt_data();
    void doublePictureIsCodedAsTheProgramReadsIt();
    void doublePictureReducesToTheSingleOne_data();
    void doublePictureReducesToTheSingleOne();
    void doublePictureHoldsDetailBeyondTheSingleOne_data();
    void doublePictureHoldsDetailBeyondTheSingleOne();

private:
    QTemporaryDir drawn;
};

void tst_DrawnAssets::initTestCase()
{
    QVERIFY(drawn.isValid());
    QProcess drawassets;
    drawassets.start(QStringLiteral(MORVALEN_DRAWASSETS), {drawn.path()});
    QVERIFY2(drawassets.waitForFinished(60000), qPrintable(drawassets.errorString()));
    QVERIFY2(drawassets.exitStatus() == QProcess::NormalExit && drawassets.exitCode() == 0,
             drawassets.readAllStandardError().constData());
}

void tst_DrawnAssets::committedAssetIsWhatDrawassetsDrawsNow_data()
{
    QTest::addColumn<QString>("name");
    QList<QString> names = (filesBelow(MORVALEN_ASSETS_DIR) | filesBelow(drawn.path())).values();
    std::ranges::sort(names);
    for (const QString &name : names)
        QTest::newRow(qPrintable(name)) << name;
}

// A drawing changed without the assets target run, or a drawing that comes out differently
// from run to run, shows here.
void tst_DrawnAssets::committedAssetIsWhatDrawassetsDrawsNow()
{
    QFETCH(QString, name);
    const QByteArray committed = fileBytes(assetPath(name));
    const QByteArray drawnNow = fileBytes(drawn.filePath(name));
    QVERIFY2(!committed.isEmpty(), "drawassets draws it, but it is not in assets/");
    QVERIFY2(!drawnNow.isEmpty(), "it is in assets/, but drawassets no longer draws it");
    QVERIFY2(committed == drawnNow, "drawassets draws it otherwise now; run the assets target");
}

void tst_DrawnAssets::doublePictureIsCodedAsTheProgramReadsIt_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QList<int>>("sampling");

    QTest::newRow("opening diagram: greyscale")
        << u"opening-diagram@2x.jpg"_s << QSize(900, 1192) << QList<int>{0x11};
    QTest::newRow("results table: colour, chroma at half resolution both ways")
        << u"results-table@2x.jpg"_s << QSize(1294, 814) << QList<int>{0x22, 0x11, 0x11};
}

void tst_DrawnAssets::doublePictureIsCodedAsTheProgramReadsIt()
{
    QFETCH(QString, name);
    QFETCH(QSize, size);
    QFETCH(QList<int>, sampling);

    const QByteArray stream = fileBytes(assetPath(name));
    const Frame frame = frameOf(stream);
    QCOMPARE(frame.marker, 0xC0); // baseline, decoded in one pass
    QCOMPARE(frame.size, size);
    QCOMPARE(frame.sampling, sampling);

    // Built into the program as it is, to be read in place.
    const QResource builtIn(u":/pictures/"_s + name);
    QVERIFY(builtIn.isValid());
    QCOMPARE(builtIn.compressionAlgorithm(), QResource::NoCompression);
    QVERIFY(builtIn.uncompressedData() == stream);
}

void tst_DrawnAssets::doublePictureReducesToTheSingleOne_data()
{
    const auto [diagram, table] = addCommittedPictureRows("matches");
    // What the bound must tell apart.
    QTest::newRow("opening diagram shifted two pixels right")
        << shifted(diagram.twice, QPoint(2, 0)) << diagram.single << false;
    QTest::newRow("results table shifted two pixels down")
        << shifted(table.twice, QPoint(0, 2)) << table.single << false;
    QTest::newRow("results table for the opening diagram")
        << table.twice << diagram.single << false;
}

void tst_DrawnAssets::doublePictureReducesToTheSingleOne()
{
    QFETCH(QImage, candidate);
    QFETCH(QImage, single);
    QFETCH(bool, matches);

    const double difference = meanDifference(reducedByHalf(candidate), single);
    QVERIFY2((difference <= maxReducedDifference) == matches,
             qPrintable(u"reduced to 1x it differs by a mean of %1 levels"_s.arg(difference)));
}

void tst_DrawnAssets::doublePictureHoldsDetailBeyondTheSingleOne_data()
{
    const auto [diagram, table] = addCommittedPictureRows("holdsDetail");
    // What the measures must tell apart: mere enlargements.
    for (const auto &[name, picture] :
         {std::pair("opening diagram", diagram), std::pair("results table", table)}) {
        QTest::addRow("%s pixel-doubled", name)
            << enlarged(picture.single, Qt::FastTransformation) << picture.single << false;
        QTest::addRow("%s enlarged smoothly", name)
            << enlarged(picture.single, Qt::SmoothTransformation) << picture.single << false;
    }
}

void tst_DrawnAssets::doublePictureHoldsDetailBeyondTheSingleOne()
{
    QFETCH(QImage, candidate);
    QFETCH(QImage, single);
    QFETCH(bool, holdsDetail);

    const double fromDoubled = meanDifference(candidate, enlarged(single, Qt::FastTransformation));
    const double fromSmooth = meanDifference(candidate, enlarged(single, Qt::SmoothTransformation));
    const double insideBlocks = shareOfStepsInsideBlocks(candidate);
    const bool showsDetail = fromDoubled >= minDifferenceFromEnlargement
        && fromSmooth >= minDifferenceFromEnlargement
        && insideBlocks >= minShareOfStepsInsideBlocks;
    QVERIFY2(showsDetail == holdsDetail,
             qPrintable(u"it differs from the 1x picture pixel-doubled by a mean of %1 levels and "
                        "enlarged smoothly by %2; %3 % of its sharp steps lie inside 2x2 blocks"_s
                            .arg(fromDoubled)
                            .arg(fromSmooth)
                            .arg(100 * insideBlocks)));
}

QTEST_MAIN(tst_DrawnAssets)
#include "tst_drawnassets.moc"
