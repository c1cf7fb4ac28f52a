// Times how long a TJPEGImage takes to decode each picture (construct and Bitmap()) against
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

constexpr int WarmUpRounds = 20;
constexpr int Rounds = 300;
constexpr double Target = 1.2;

// The bare loop. It keeps libjpeg's default error handler: the pictures timed are sound.
class TBareDecoder
{
public:
    explicit TBareDecoder(const QByteArray &stream)
        : m_stream(stream)
    {
        m_info.err = jpeg_std_error(&m_errors);
        Start();
        const std::size_t rowBytes = std::size_t(m_info.output_width) * m_info.output_components;
        m_pixels.resize(rowBytes * m_info.output_height);
        for (JDIMENSION row = 0; row < m_info.output_height; ++row)
            m_rows.push_back(m_pixels.data() + row * rowBytes);
        jpeg_destroy_decompress(&m_info);
    }

    void Decode()
    {
        Start();
        while (m_info.output_scanline < m_info.output_height)
            jpeg_read_scanlines(&m_info, m_rows.data() + m_info.output_scanline,
                                m_info.output_height - m_info.output_scanline);
        jpeg_finish_decompress(&m_info);
        jpeg_destroy_decompress(&m_info);
    }

private:
    void Start()
    {
        jpeg_create_decompress(&m_info);
        jpeg_mem_src(&m_info, reinterpret_cast<const unsigned char *>(m_stream.constData()),
                     static_cast<unsigned long>(m_stream.size()));
        jpeg_read_header(&m_info, TRUE);
        // The screen's 32-bit pixels, as TJPEGImage decodes them.
        m_info.out_color_space = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? JCS_EXT_BGRX : JCS_EXT_XRGB;
        jpeg_start_decompress(&m_info);
    }

    QByteArray m_stream;
    jpeg_decompress_struct m_info{};
    jpeg_error_mgr m_errors{};
    std::vector<JSAMPLE> m_pixels;
    std::vector<JSAMPROW> m_rows;
};

template<typename Work>
double Milliseconds(Work work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

struct TTiming
{
    std::vector<double> Floor;
    std::vector<double> Picture;
};

// The two decoders take turns, and swap who goes first each round, so that neither gains
// from a warm cache or a clock step the other paid for.
TTiming TimeDecoding(const QByteArray &stream)
{
    TBareDecoder bare(stream);
    const auto decodeBare = [&] { bare.Decode(); };
    const auto decodePicture = [&] { TJPEGImage(stream).Bitmap(); };
    for (int round = 0; round < WarmUpRounds; ++round) {
        decodeBare();
        decodePicture();
    }
    std::vector<double> floor;
    std::vector<double> picture;
    for (int round = 0; round < Rounds; ++round) {
        if (round % 2 == 0)
            floor.push_back(Milliseconds(decodeBare));
        picture.push_back(Milliseconds(decodePicture));
        if (round % 2 == 1)
            floor.push_back(Milliseconds(decodeBare));
    }
    return {floor, picture};
}

QStringList PicturePaths(int argc, char **argv)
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
                "runs each in turn.\n", Rounds);
    for (const QString &path : PicturePaths(argc, argv)) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "Cannot read %s\n", qPrintable(path));
            return 1;
        }
        const QByteArray stream = file.readAll();
        const char *coding = TJPEGImage(stream).ProgressiveEncoding() ? "progressive" : "baseline";
        const TTiming timing = TimeDecoding(stream);
        std::printf("decoding %s, ms (%s)\t%s\t-\t%s\t%.4f\t%.2f\n",
                    qPrintable(QFileInfo(path).fileName()), coding,
                    medianIntervalText(timing.Floor, 3).c_str(),
                    medianIntervalText(timing.Picture, 3).c_str(),
                    medianInterval(timing.Picture).median / medianInterval(timing.Floor).median,
                    Target);
    }
    return 0;
}
