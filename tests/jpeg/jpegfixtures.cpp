#include "jpegfixtures.h"

#include <QColor>
#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>
#include <vector>

namespace {

// One compression into memory. It keeps libjpeg's default error handler: the fixtures are
// well formed, and should one not be, the test program stops with libjpeg's message.
class TCompressor
{
public:
    TCompressor(int width, int height, J_COLOR_SPACE space, int components)
    {
        Info.err = jpeg_std_error(&m_errors);
        jpeg_create_compress(&Info);
        jpeg_mem_dest(&Info, &m_buffer, &m_length);
        Info.image_width = static_cast<JDIMENSION>(width);
        Info.image_height = static_cast<JDIMENSION>(height);
        Info.input_components = components;
        Info.in_color_space = space;
        jpeg_set_defaults(&Info);
        jpeg_set_quality(&Info, 90, TRUE);
    }
    ~TCompressor()
    {
        jpeg_destroy_compress(&Info);
        std::free(m_buffer);
    }
    TCompressor(const TCompressor &) = delete;
    TCompressor &operator=(const TCompressor &) = delete;

    void WriteRows(const QImage &pixels)
    {
        jpeg_start_compress(&Info, TRUE);
        while (Info.next_scanline < Info.image_height) {
            auto row = const_cast<JSAMPROW>(pixels.constScanLine(int(Info.next_scanline)));
            jpeg_write_scanlines(&Info, &row, 1);
        }
        jpeg_finish_compress(&Info);
    }
    QByteArray Stream() const
    {
        return QByteArray(reinterpret_cast<const char *>(m_buffer), qsizetype(m_length));
    }

    jpeg_compress_struct Info{};

private:
    jpeg_error_mgr m_errors{};
    unsigned char *m_buffer = nullptr;
    unsigned long m_length = 0;
};

struct TPixelLayout
{
    J_COLOR_SPACE Space;
    QImage::Format Format;
    int Components;
};

const TPixelLayout Grey{JCS_GRAYSCALE, QImage::Format_Grayscale8, 1};
const TPixelLayout Rgb{JCS_RGB, QImage::Format_RGB888, 3};
const TPixelLayout Cmyk{JCS_CMYK, QImage::Format_RGBA8888, 4};

QByteArray Encode(const QImage &picture, const TPixelLayout &layout,
                  void (*arrangeScans)(j_compress_ptr) = nullptr)
{
    const QImage pixels = picture.convertToFormat(layout.Format);
    TCompressor compressor(pixels.width(), pixels.height(), layout.Space, layout.Components);
    if (arrangeScans)
        arrangeScans(&compressor.Info);
    compressor.WriteRows(pixels);
    return compressor.Stream();
}

void ScanPerCoefficient(j_compress_ptr info)
{
    // libjpeg reads the script during compression, so it must outlive this call.
    static const std::vector<jpeg_scan_info> script = [] {
        std::vector<jpeg_scan_info> scans{{3, {0, 1, 2}, 0, 0, 0, 0}};
        for (int component = 0; component < 3; ++component)
            for (int coefficient = 1; coefficient < DCTSIZE2; ++coefficient)
                scans.push_back({1, {component}, coefficient, coefficient, 0, 0});
        return scans;
    }();
    info->scan_info = script.data();
    info->num_scans = int(script.size());
}

} // namespace

QImage QuadrantPicture(int width, int height)
{
    const QColor quadrants[2][2] = {{QColor(200, 40, 90), QColor(30, 150, 220)},
                                    {QColor(240, 210, 20), QColor(60, 100, 80)}};
    QImage picture(width, height, QImage::Format_RGB888);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixelColor(x, y, quadrants[2 * y / height][2 * x / width]);
    return picture;
}

QByteArray EncodeGreyProgressive(const QImage &picture)
{
    return Encode(picture, Grey, jpeg_simple_progression);
}

QByteArray EncodeColourBaseline(const QImage &picture)
{
    return Encode(picture, Rgb);
}

QByteArray EncodeCMYK(const QImage &picture)
{
    return Encode(picture, Cmyk);
}

QByteArray EncodeColourScanPerCoefficient(const QImage &picture)
{
    return Encode(picture, Rgb, ScanPerCoefficient);
}

QByteArray EncodeTablesOnly()
{
    TCompressor compressor(8, 8, Rgb.Space, Rgb.Components);
    jpeg_write_tables(&compressor.Info);
    return compressor.Stream();
}
