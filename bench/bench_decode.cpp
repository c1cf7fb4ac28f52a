// Times how long a TJPEGImage takes to decode each picture (construct and bitmap()) against
// the floor: the bare libjpeg loop over the same bytes, into a buffer allocated beforehand,
// with the same output colours and DCT method. The aim is to stay within 1.2x of the floor.
// Usage: bench_decode [PICTURE.jpg...]; with no argument it times the program's two pictures.
// Prints a note, starting with "#", and one line per picture, fields apart by tabs as
// startup_driver's: what; the floor, "-" and TJPEGImage, each a median with its 95 % confidence
// interval; the ratio of the medians; the aim for it.
#include "JPEGImage.h"
#include "median_interval.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <chrono>
#include <cstdio>
#include <jpeglib.h>
#include <vector>

namespace {

constexpr int warmUpRounds = 20;
constexpr int rounds = 300;
constexpr double target = 1.2;

// The bare loop. It keeps libjpeg's default error handler: the pictures timed are sound.
class BareDecoder
{
public:
    explicit BareDecoder(const QByteArray &jpeg)
        : stream(jpeg)
    {
        decompressor.err = jpeg_std_error(&errors);
        start();
        const std::size_t rowBytes =
            std::size_t(decompressor.output_width) * decompressor.output_components;
        pixels.resize(rowBytes * decompressor.output_height);
        for (JDIMENSION row = 0; row < decompressor.output_height; ++row)
            rows.push_back(pixels.data() + row * rowBytes);
        jpeg_destroy_decompress(&decompressor);
    }

    void decode()
    {
        start();
        while (decompressor.output_scanline < decompressor.output_height)
            jpeg_read_scanlines(&decompressor, rows.data() + decompressor.output_scanline,
                                decompressor.output_height - decompressor.output_scanline);
        jpeg_finish_decompress(&decompressor);
        jpeg_destroy_decompress(&decompressor);
    }

private:
    void start()
    {
        jpeg_create_decompress(&decompressor);
        jpeg_mem_src(&decompressor, reinterpret_cast<const unsigned char *>(stream.constData()),
                     static_cast<unsigned long>(stream.size()));
        jpeg_read_header(&decompressor, TRUE);
        // Grey or RGB, as TJPEGImage decodes them.
        decompressor.out_color_space =
            decompressor.jpeg_color_space == JCS_GRAYSCALE ? JCS_GRAYSCALE : JCS_RGB;
        jpeg_start_decompress(&decompressor);
    }

    QByteArray stream;
    jpeg_decompress_struct decompressor{};
    jpeg_error_mgr errors{};
    std::vector<JSAMPLE> pixels;
    std::vector<JSAMPROW> rows;
};

template <typename Work>
double milliseconds(Work work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

// Milliseconds per run: the bare libjpeg loop, the floor, and the picture class.
struct Timing
{
    std::vector<double> bare;
    std::vector<double> picture;
};

// The two decoders take turns, and swap who goes first each round, so that neither gains
// from a warm cache or a clock step the other paid for.
Timing timeDecoding(const QByteArray &stream)
{
    BareDecoder bare(stream);
    const auto decodeBare = [&] { bare.decode(); };
    const auto decodePicture = [&] { TJPEGImage(stream).bitmap(); };
    for (int round = 0; round < warmUpRounds; ++round) {
        decodeBare();
        decodePicture();
    }
    Timing timing;
    for (int round = 0; round < rounds; ++round) {
        if (round % 2 == 0)
            timing.bare.push_back(milliseconds(decodeBare));
        timing.picture.push_back(milliseconds(decodePicture));
        if (round % 2 == 1)
            timing.bare.push_back(milliseconds(decodeBare));
    }
    return timing;
}

QStringList picturePaths(int argc, char **argv)
{
    QStringList paths;
    for (int argument = 1; argument < argc; ++argument)
        paths << QString::fromLocal8Bit(argv[argument]);
    if (paths.isEmpty())
        paths << QStringLiteral(MORVALEN_ASSETS_DIR "/opening-diagram.jpg")
              << QStringLiteral(MORVALEN_ASSETS_DIR "/results-table.jpg");
    return paths;
}

} // namespace

int main(int argc, char **argv)
{
    std::printf("# Decoding: TJPEGImage over the bare libjpeg loop as the floor, medians of %d "
                "runs each in turn.\n",
                rounds);
    for (const QString &path : picturePaths(argc, argv)) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "Cannot read %s\n", qPrintable(path));
            return 1;
        }
        const QByteArray stream = file.readAll();
        const char *coding = TJPEGImage(stream).ProgressiveEncoding() ? "progressive" : "baseline";
        const Timing timing = timeDecoding(stream);
        std::printf(
            "decoding %s, ms (%s)\t%s\t-\t%s\t%.4f\t%.2f\n", qPrintable(QFileInfo(path).fileName()),
            coding, medianIntervalText(timing.bare, 3).c_str(),
            medianIntervalText(timing.picture, 3).c_str(),
            medianInterval(timing.picture).median / medianInterval(timing.bare).median, target);
    }
    return 0;
}
