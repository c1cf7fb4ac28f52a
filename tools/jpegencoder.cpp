/*
 * Turns a picture into JPEG bytes in memory. The settings' colour picks a pixel layout, the image
 * is converted to it, and a Compression made for that one stream holds the libjpeg state. Its
 * calls have a fixed order: configure, then writeRows or writeTables, and stream last, because
 * libjpeg hands over the final buffer and length only when it finishes a stream.
 */
#include "jpegencoder.h"

#include <QImage>

#include <cstdlib>
#include <utility>

namespace {

constexpr UINT8 densityInDotsPerInch = 1;

// How an image's pixels are handed to libjpeg in each colour.
struct PixelLayout
{
    QImage::Format format;
    J_COLOR_SPACE space;
    int components;
};

// Format and colour space must agree on channels and byte order, since libjpeg reads the rows as
// raw bytes.
PixelLayout layoutOf(JpegSettings::Colour colour)
{
    switch (colour) {
    case JpegSettings::Colour::Grey:
        return {QImage::Format_Grayscale8, JCS_GRAYSCALE, 1};
    case JpegSettings::Colour::ColourSubsampled420:
        return {QImage::Format_RGB888, JCS_RGB, 3};
    case JpegSettings::Colour::Cmyk:
        return {QImage::Format_RGBA8888, JCS_CMYK, 4};
    }
    Q_UNREACHABLE();
}

// Factors count relative to the largest: a 16x16 pixel area becomes four luma blocks and one block
// for each chroma channel.
void setChromaSubsampling420(jpeg_compress_struct &compressor)
{
    compressor.comp_info[0].h_samp_factor = 2; // luma at full resolution
    compressor.comp_info[0].v_samp_factor = 2;
    for (int chroma = 1; chroma <= 2; ++chroma) {
        compressor.comp_info[chroma].h_samp_factor = 1; // chroma at half resolution both ways
        compressor.comp_info[chroma].v_samp_factor = 1;
    }
}

// One compression into memory, with libjpeg's standard error handler.
class Compression
{
public:
    Compression()
    {
        // Has to be in place before jpeg_create_compress, which may already report errors through
        // it.
        compressor.err = jpeg_std_error(&errors);
        jpeg_create_compress(&compressor);
        // Given a null buffer, libjpeg allocates one with malloc and replaces it as the stream
        // grows; freeing it is left to the destructor.
        jpeg_mem_dest(&compressor, &buffer, &length);
    }
    ~Compression()
    {
        jpeg_destroy_compress(&compressor);
        std::free(buffer);
    }
    // compressor points at errors, buffer and length, so a copy would still use the original's
    // members and free the same buffer twice.
    Compression(const Compression &) = delete;
    Compression &operator=(const Compression &) = delete;

    // The settings' scan script is read while the rows are written, so the settings must
    // outlive this compression.
    void configure(const JpegSettings &settings, const PixelLayout &layout, QSize size)
    {
        compressor.image_width = JDIMENSION(size.width());
        compressor.image_height = JDIMENSION(size.height());
        compressor.input_components = layout.components;
        compressor.in_color_space = layout.space;
        // Reads the input colour space set above and resets quality, density, sampling and scans,
        // so the caller's settings must follow it.
        jpeg_set_defaults(&compressor);

        jpeg_set_quality(&compressor, settings.quality, TRUE);
        if (settings.dotsPerInch) {
            compressor.density_unit = densityInDotsPerInch;
            compressor.X_density = UINT16(*settings.dotsPerInch);
            compressor.Y_density = UINT16(*settings.dotsPerInch);
        }
        if (settings.colour == JpegSettings::Colour::ColourSubsampled420)
            setChromaSubsampling420(compressor);
        if (!settings.scanScript.empty()) {
            compressor.scan_info = settings.scanScript.data();
            compressor.num_scans = int(settings.scanScript.size());
        } else if (settings.coding == JpegSettings::Coding::Progressive) {
            jpeg_simple_progression(&compressor);
        }
    }

    void writeRows(const QImage &pixels)
    {
        jpeg_start_compress(&compressor, TRUE);
        while (compressor.next_scanline < compressor.image_height) {
            // libjpeg only reads the rows, its interface just lacks the const.
            auto row = const_cast<JSAMPROW>(pixels.constScanLine(int(compressor.next_scanline)));
            // Advances next_scanline, which ends the loop. Taking each row's own address skips
            // QImage's padding: three RGB888 pixels fill 9 bytes of a 12-byte row.
            jpeg_write_scanlines(&compressor, &row, 1);
        }
        jpeg_finish_compress(&compressor);
    }

    void writeTables() { jpeg_write_tables(&compressor); }

    QByteArray stream() const
    {
        // Copies the bytes, so the result outlives the buffer that the destructor frees.
        return QByteArray(reinterpret_cast<const char *>(buffer), qsizetype(length));
    }

private:
    jpeg_compress_struct compressor{};
    jpeg_error_mgr errors{};
    unsigned char *buffer = nullptr;
    unsigned long length = 0;
};

} // namespace

JpegEncoder::JpegEncoder(JpegSettings settings)
    : settings(std::move(settings))
{
}

QByteArray JpegEncoder::encode(const QImage &image) const
{
    const PixelLayout layout = layoutOf(settings.colour);
    const QImage pixels = image.convertToFormat(layout.format);
    Compression compression;
    compression.configure(settings, layout, pixels.size());
    compression.writeRows(pixels);
    return compression.stream();
}

QByteArray JpegEncoder::encodeTablesOnly() const
{
    // The tables follow from the colour and the quality alone, whatever the picture's size.
    Compression compression;
    compression.configure(settings, layoutOf(settings.colour), QSize(8, 8));
    compression.writeTables();
    return compression.stream();
}
