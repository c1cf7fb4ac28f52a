// The scalable icon in assets/: drawn by drawassets from the design of the PNG icons, and
// showing it as a desktop renders SVG.
#include "imagecomparison.h"

#include <QFile>
#include <QPainter>
#include <QSvgRenderer>
#include <QTest>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The squares of the icon's rounded corners, at 256 pixels.
constexpr int cornerSpan = 20;

QByteArray assetBytes(const QString &name)
{
    QFile file(QStringLiteral(MORVALEN_ASSETS_DIR "/icons/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QImage rendered(const QByteArray &svg, int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QSvgRenderer renderer(svg);
    if (!renderer.isValid())
        return {};
    QPainter painter(&image);
    renderer.render(&painter);
    return image;
}

// The committed SVG with its first line that holds `found` left out.
QByteArray withoutLine(const QByteArray &svg, const QByteArray &found)
{
    QList<QByteArray> lines = svg.split('\n');
    const auto line =
        std::ranges::find_if(lines, [&](const QByteArray &l) { return l.contains(found); });
    if (line != lines.end())
        lines.erase(line);
    return lines.join('\n');
}

} // namespace

class tst_ScalableIcon : public QObject
{
    Q_OBJECT
private slots:
    void showsTheDesignOfThePngIcon_data();
    void showsTheDesignOfThePngIcon();
};

void tst_ScalableIcon::showsTheDesignOfThePngIcon_data()
{
    QTest::addColumn<QByteArray>("svg");
    QTest::addColumn<bool>("matches");

    const QByteArray committed = assetBytes(u"morvalen.svg"_s);
    QTest::newRow("the committed icon") << committed << true;
    // What the comparison must tell apart.
    QTest::newRow("mullion left out") << withoutLine(committed, R"(x="176")") << false;
    QTest::newRow("knob's crossbar left out")
        << withoutLine(committed, R"(width="21" height="7")") << false;
    QTest::newRow("door a pixel narrower")
        << QByteArray(committed).replace(R"(width="95")", R"(width="94")") << false;
    QTest::newRow("square corners") << QByteArray(committed).replace(R"( rx="20")", "") << false;
    QTest::newRow("another slate") << QByteArray(committed).replace("#4a5460", "#4a5464") << false;
}

// At 256 pixels, the size it is designed at, the PNG icon has no edge moved to fit the pixels.
// Its rounded corners are curves that Qt's painter and its SVG renderer each approximate in
// their own way, up to two fifths of a pixel's coverage apart: there only the corner's shape is
// compared.
void tst_ScalableIcon::showsTheDesignOfThePngIcon()
{
    QFETCH(QByteArray, svg);
    QFETCH(bool, matches);

    const QImage png = QImage::fromData(assetBytes(u"morvalen-256.png"_s))
                           .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QVERIFY(!png.isNull());
    const QImage fromSvg = rendered(svg, png.width());
    QVERIFY2(!fromSvg.isNull(), "the SVG cannot be read");
    const auto withoutCorners = [](QImage image) {
        QPainter painter(&image);
        painter.setCompositionMode(QPainter::CompositionMode_Clear);
        for (const QPoint corner : {QPoint(0, 0), QPoint(1, 0), QPoint(0, 1), QPoint(1, 1)})
            painter.fillRect(
                QRect(corner * (image.width() - cornerSpan), QSize(cornerSpan, cornerSpan)),
                Qt::transparent);
        return image;
    };
    QString difference = firstDifference(withoutCorners(fromSvg), withoutCorners(png), 2);
    if (difference.isEmpty())
        difference = firstDifference(fromSvg, png, 128);
    QVERIFY2(difference.isEmpty() == matches, qPrintable(difference));
}

QTEST_MAIN(tst_ScalableIcon)
#include "tst_scalableicon.moc"
