// drawassets: draws the program's pictures and application icon into an assets folder.
//
//     drawassets OUTPUT_ASSETS_DIR
//
// Writes opening-diagram.jpg and results-table.jpg, each also at twice the size as NAME@2x.jpg,
// and icons/morvalen-SIZE.png, icons/morvalen-SIZE.rgba, icons/morvalen.ico and the scalable
// icons/morvalen.svg. The build target `assets` runs it on the project's assets/ folder.

#include "appicon.h"
#include "iconencoder.h"
#include "jpegencoder.h"
#include "lettering.h"
#include "openingdiagram.h"
#include "resultstable.h"

#include <QDir>
#include <QGuiApplication>
#include <QSaveFile>

#include <cstdio>
#include <stdexcept>

namespace {

const FontFile labelFontFile{"/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf",
                             "fonts-urw-base35"};
const FontFile tableFontFile{"/usr/share/fonts/opentype/urw-base35/URWGothic-Book.otf",
                             "fonts-urw-base35"};
constexpr qreal labelCapHeight = 8;
constexpr qreal tableCapHeight = 13;

// Baseline coding decodes in one pass, about four times faster than progressive, and the
// diagram is decoded for the main window's first paint.
const JpegSettings diagramJpeg{
    .colour = JpegSettings::Colour::Grey, .quality = 92, .dotsPerInch = 150};
// A high quality keeps the table's 1-pixel lines clean.
const JpegSettings tableJpeg{
    .colour = JpegSettings::Colour::ColourSubsampled420, .quality = 94, .dotsPerInch = 96};

// Each picture as the windows show it at 100 %, and again for screens of twice the density,
// where Qt looks for it under the name with "@2x". That one is drawn anew through a painter
// scaled by 2, not enlarged, so that its lines and fills cover whole device pixels as at 1x
// and its text is hinted at twice the size.
constexpr int pictureScales[] = {1, 2};

// The program gives its windows every size as raw pixels too, so that it sets its icon
// without an image decoder.
constexpr int iconSizes[] = {256, 128, 64, 48, 32, 16};

void writeFile(const QString &path, const QByteArray &contents)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(contents) != contents.size()
        || !file.commit())
        throw std::runtime_error(
            QStringLiteral("cannot write %1: %2").arg(path, file.errorString()).toStdString());
}

QString pictureFileName(const QString &stem, int scale)
{
    return scale == 1 ? stem + ".jpg" : QStringLiteral("%1@%2x.jpg").arg(stem).arg(scale);
}

// A picture drawn at a scale states a density as many times higher.
JpegSettings atScale(JpegSettings settings, int scale)
{
    settings.dotsPerInch = settings.dotsPerInch.value() * scale;
    return settings;
}

void writePictures(const QDir &assets)
{
    const QFont labelFont = fontWithCapHeight(loadFontFamily(labelFontFile), labelCapHeight);
    const QFont tableFont = fontWithCapHeight(loadFontFamily(tableFontFile), tableCapHeight);
    for (const int scale : pictureScales) {
        writeFile(
            assets.filePath(pictureFileName("opening-diagram", scale)),
            JpegEncoder(atScale(diagramJpeg, scale)).encode(drawOpeningDiagram(labelFont, scale)));
        writeFile(
            assets.filePath(pictureFileName("results-table", scale)),
            JpegEncoder(atScale(tableJpeg, scale)).encode(drawResultsTable(tableFont, scale)));
    }
}

void writeIcons(const QDir &icons)
{
    QList<QImage> images;
    for (const int size : iconSizes) {
        images.append(drawAppIcon(size));
        writeFile(icons.filePath(QStringLiteral("morvalen-%1.png").arg(size)),
                  encodePng(images.last()));
        writeFile(icons.filePath(QStringLiteral("morvalen-%1.rgba").arg(size)),
                  encodeRawRgba(images.last()));
    }
    writeFile(icons.filePath("morvalen.ico"), encodeIco(images));
    writeFile(icons.filePath("morvalen.svg"), appIconSvg());
}

void writeAssets(const QString &path)
{
    const QDir assets(path);
    if (!assets.mkpath("icons"))
        throw std::runtime_error(
            QStringLiteral("cannot create %1").arg(assets.filePath("icons")).toStdString());
    writePictures(assets);
    writeIcons(QDir(assets.filePath("icons")));
}

} // namespace

int main(int argc, char *argv[])
{
    // Drawing needs fonts but no screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const QGuiApplication application(argc, argv);

    const QStringList arguments = QGuiApplication::arguments();
    if (arguments.size() != 2) {
        std::fputs("usage: drawassets OUTPUT_ASSETS_DIR\n", stderr);
        return 2;
    }
    try {
        writeAssets(arguments.at(1));
    } catch (const std::exception &error) {
        std::fprintf(stderr, "drawassets: %s\n", error.what());
        return 1;
    }
    return 0;
}
