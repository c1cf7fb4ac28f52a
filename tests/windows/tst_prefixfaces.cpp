// The faces the tests' Wine prefix gives the windows, as the system draws them: each character
// keeps the vertical strokes of its outline, so that "0.25" never reads as "J.25" nor "in" as
// "ir".
#include "Fonts.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QTest>
#include <algorithm>

namespace {

constexpr int margin = 4;

// The vertical strokes of a character drawn in an image: runs of columns in each of which at
// least five pixels in a row are inked, 40 % dark or more.
int verticalStrokes(const QImage &image)
{
    int strokes = 0;
    bool inStroke = false;
    for (int x = 0; x < image.width(); ++x) {
        int run = 0;
        int longest = 0;
        for (int y = 0; y < image.height(); ++y) {
            const QRgb pixel = image.pixel(x, y);
            // Smoothed for the screen's subpixels, a stroke darkens one colour at least.
            run = std::min({qRed(pixel), qGreen(pixel), qBlue(pixel)}) <= 153 ? run + 1 : 0;
            longest = std::max(longest, run);
        }
        if (longest >= 5 && !inStroke)
            ++strokes;
        inStroke = longest >= 5;
    }
    return strokes;
}

QImage blankFor(const QFont &font, const QString &character)
{
    const QFontMetrics metrics(font);
    QImage image(metrics.horizontalAdvance(character) + 2 * margin, metrics.height() + 2 * margin,
                 QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

// The character drawn by the system's font engine, as a window draws its texts.
QImage drawn(const QFont &font, const QString &character)
{
    QImage image = blankFor(font, character);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(margin, margin + QFontMetrics(font).ascent(), character);
    return image;
}

// The character's outline, filled by Qt's own rasteriser rather than drawn by the system.
QImage outlined(const QFont &font, const QString &character)
{
    QImage image = blankFor(font, character);
    QPainterPath outline;
    outline.addText(margin, margin + QFontMetrics(font).ascent(), font, character);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(outline, Qt::black);
    return image;
}

} // namespace

class tst_PrefixFaces : public QObject
{
    Q_OBJECT
private slots:
    void verticalStrokesAreDrawn_data();
    void verticalStrokesAreDrawn();
};

void tst_PrefixFaces::verticalStrokesAreDrawn_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("pixels");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<QString>("text");
    // The entries', labels' and button's face and size, and the windows' own, in characters
    // whose strokes are straight enough to be drawn as in their outlines.
    QTest::newRow("Tahoma 16: the entries' digits") << "Tahoma" << 16 << false << "014";
    QTest::newRow("Tahoma 16: the labels' letters") << "Tahoma" << 16 << false << "CHbdhilmnpqu";
    QTest::newRow("Tahoma 16 bold: the button's letters") << "Tahoma" << 16 << true << "Cclut";
    QTest::newRow("Tahoma 11: the windows' own font") << "Tahoma" << 11 << false << "01479";
    QTest::newRow("Calibri 16: the note") << "Calibri" << 16 << false << "1hmnu";
}

// Drawn, a character has as many vertical strokes as its outline: none is lost.
void tst_PrefixFaces::verticalStrokesAreDrawn()
{
    QFETCH(QString, family);
    QFETCH(int, pixels);
    QFETCH(bool, bold);
    QFETCH(QString, text);
    const QFont font =
        toQFont({.Name = family, .Height = -pixels, .Style = bold ? fsBold : TFontStyles()});
    QStringList differing;
    for (const QChar character : text) {
        const int outlineStrokes = verticalStrokes(outlined(font, character));
        const int drawnStrokes = verticalStrokes(drawn(font, character));
        if (drawnStrokes != outlineStrokes) {
            differing << QString("'%1' is drawn with %2 vertical strokes, its outline has %3")
                             .arg(character)
                             .arg(drawnStrokes)
                             .arg(outlineStrokes);
        }
    }
    QVERIFY2(differing.isEmpty(), qPrintable(differing.join("; ")));
}

QTEST_MAIN(tst_PrefixFaces)
#include "tst_prefixfaces.moc"
