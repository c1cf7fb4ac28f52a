#pragma once

// Encodes pictures as JPEG streams through libjpeg's compression interface, the same library
// the program decodes them with: drawassets codes the program's pictures with it, and the JPEG
// tests their fixtures.

#include <QByteArray>

#include <cstdio> // jpeglib.h needs FILE declared first
#include <jpeglib.h>
#include <optional>
#include <vector>

class QImage;

// What a caller states about its streams; what it leaves out stays as libjpeg sets it.
struct JpegSettings
{
    enum class Colour {
        Grey,
        ColourSubsampled420, // chroma at half resolution both ways, as most colour JPEGs are
        Cmyk, // four channels; an image's red, green, blue and alpha bytes stand for them
    };
    enum class Coding { Baseline, Progressive };

    Colour colour;
    int quality;                                   // 1 to 100, as libjpeg's quality scale
    std::optional<int> dotsPerInch = std::nullopt; // the density stated in the JFIF header
    Coding coding = Coding::Baseline;              // Progressive: in libjpeg's standard scans
    // Scans of the caller's own, each as libjpeg describes one, in place of the coding's.
    std::vector<jpeg_scan_info> scanScript = {};
};

// Encodes every image it is given with the same settings. A failure inside libjpeg prints the
// library's message and exits, which is all a command-line tool or a test program can do with
// a failed compression in memory.
class JpegEncoder
{
public:
    explicit JpegEncoder(JpegSettings settings);

    QByteArray encode(const QImage &image) const;
    // The quantisation and Huffman tables with no picture: an abbreviated stream of tables only.
    QByteArray encodeTablesOnly() const;

private:
    JpegSettings settings;
};
