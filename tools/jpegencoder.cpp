#include "jpegencoder.h"

#include <QImage>

#include <cstdio> // jpeglib.h needs FILE declared first
#include <cstdlib>
#include <jpeglib.h>

namespace {

constexpr UINT8 kDensityInDotsPerInch = 1;

void setChromaSubsampling420(jpeg_compress_struct &compressor)
{
    compressor.comp_info[0].h_samp_factor = 2; // luma at full resolution
    compressor.comp_info[0].v_samp_factor = 2;
    for (int chroma = 1; chroma <= 2; ++chroma) {
        compressor.comp_info[chroma].h_samp_factor = 1; // chroma at half resolution both ways
        compressor.comp_info[chroma].v_samp_factor = 1;
    }
}

void configure(jpeg_compress_struct &compressor, const QImage &pixels, const JpegSettings &settings)
{
    const bool grey = settings.colour == JpegSettings::Colour::Grey;
    compressor.image_width = JDIMENSION(pixels.width());
    compressor.image_height = JDIMENSION(pixels.height());
    compressor.input_components = grey ? 1 : 3;
    compressor.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&compressor);

    jpeg_set_quality(&compressor, settings.quality, TRUE);
    compressor.density_unit = kDensityInDotsPerInch;
    compressor.X_density = UINT16(settings.dotsPerInch);
    compressor.Y_density = UINT16(settings.dotsPerInch);
    if (!grey)
        setChromaSubsampling420(compressor);
}

} // namespace

QByteArray encodeJpeg(const QImage &image, const JpegSettings &settings)
{
    const QImage pixels = image.convertToFormat(settings.colour == JpegSettings::Colour::Grey
                                                        ? QImage::Format_Grayscale8
                                                        : QImage::Format_RGB888);

    jpeg_compress_struct compressor{};
    jpeg_error_mgr errors{};
    // libjpeg's standard handler prints the library's message and exits, which is all a
    // command-line tool can do with a failure inside an in-memory compression.
    compressor.err = jpeg_std_error(&errors);
    jpeg_create_compress(&compressor);

    unsigned char *buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&compressor, &buffer, &size);
    configure(compressor, pixels, settings);

    jpeg_start_compress(&compressor, TRUE);
    while (compressor.next_scanline < compressor.image_height) {
        // libjpeg only reads the rows, its interface just lacks the const.
        auto row = const_cast<JSAMPROW>(pixels.constScanLine(int(compressor.next_scanline)));
        jpeg_write_scanlines(&compressor, &row, 1);
    }
    jpeg_finish_compress(&compressor);

    QByteArray file(reinterpret_cast<const char *>(buffer), qsizetype(size));
    jpeg_destroy_compress(&compressor);
    std::free(buffer);
    return file;
}
