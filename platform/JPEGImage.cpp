#include "JPEGImage.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>
#include <utility>

namespace {

// Bigger pictures are refused before anything is allocated for them, so that a damaged
// header cannot make the program reserve gigabytes.
constexpr int maxSide = 8192;
constexpr qint64 maxDecodedBytes = 64 * 1024 * 1024;
// Each scan of a progressive picture costs a pass over all of it, and a stream may declare
// any number of them; encoders write a dozen at most.
constexpr int maxScans = 100;
// libjpeg hands out at most one row group a call, and no row group is taller than this.
constexpr int rowsPerRead = 16;
const std::string faultPrefix = "The picture could not be read: ";

[[noreturn]] void refuse(const std::string &reason)
{
    throw EJPEGError(faultPrefix + reason);
}

// What the header says, copied out of the decompressor so that it outlives it.
struct THeaderFacts
{
    int width;
    int height;
    J_COLOR_SPACE colourSpace;
    bool progressive;
};

// Where the decoded rows go: an image of the size the header declared.
struct TPixelTarget
{
    uchar *pixels;
    qsizetype bytesPerLine;
    int width;
    int height;
    J_COLOR_SPACE colourSpace;
};

// One run of libjpeg over a stream. libjpeg leaves a fault by longjmp, which skips
// destructors, so the session holds plain data only. The error manager comes first: libjpeg
// hands its callbacks a pointer to it, which is then also a pointer to the session.
struct TSession
{
    jpeg_error_mgr errors;
    jpeg_progress_mgr progress;
    jpeg_decompress_struct info;
    std::jmp_buf resume;
    char fault[JMSG_LENGTH_MAX];
    THeaderFacts header;
    TPixelTarget target;
};

TSession &sessionOf(j_common_ptr info)
{
    return *reinterpret_cast<TSession *>(info->err);
}

[[noreturn]] void abandon(TSession &session, const char *reason)
{
    std::snprintf(session.fault, sizeof session.fault, "%s", reason);
    std::longjmp(session.resume, 1);
}

// libjpeg's own handler would end the program; this one returns to the session's start.
[[noreturn]] void leaveOnFault(j_common_ptr info)
{
    char reason[JMSG_LENGTH_MAX];
    (*info->err->format_message)(info, reason);
    abandon(sessionOf(info), reason);
}

// A warning (level -1) means corrupt or missing data that libjpeg would fill with grey;
// such a picture is wrong, so it is a fault. Trace messages (level 0 and up) are dropped.
void leaveOnWarning(j_common_ptr info, int level)
{
    if (level < 0)
        leaveOnFault(info);
}

void limitScans(j_common_ptr info)
{
    if (reinterpret_cast<j_decompress_ptr>(info)->input_scan_number <= maxScans)
        return;
    char reason[JMSG_LENGTH_MAX];
    std::snprintf(reason, sizeof reason, "it is split into more than %d scans", maxScans);
    abandon(sessionOf(info), reason);
}

// Creates a decompressor over the bytes, runs the job on it and destroys it again, whatever
// happens. Returns false, with the reason in session.fault, when libjpeg gave up. Nothing here
// may need a destructor: a fault jumps back into this frame from deep inside libjpeg.
bool runSession(TSession &session, const unsigned char *bytes, unsigned long length,
                void (*job)(TSession &))
{
    session.info.err = jpeg_std_error(&session.errors);
    session.errors.error_exit = leaveOnFault;
    session.errors.emit_message = leaveOnWarning;
    session.progress.progress_monitor = limitScans;
    if (setjmp(session.resume) != 0) {
        jpeg_destroy_decompress(&session.info);
        return false;
    }
    jpeg_create_decompress(&session.info);
    session.info.progress = &session.progress;
    jpeg_mem_src(&session.info, bytes, length);
    job(session);
    jpeg_destroy_decompress(&session.info);
    return true;
}

// Throws the fault only once libjpeg is done with and its frames are left behind.
void runJob(TSession &session, const QByteArray &stream, void (*job)(TSession &))
{
    const auto *bytes = reinterpret_cast<const unsigned char *>(stream.constData());
    if (!runSession(session, bytes, static_cast<unsigned long>(stream.size()), job))
        refuse(session.fault);
}

void readHeaderJob(TSession &session)
{
    jpeg_decompress_struct &info = session.info;
    jpeg_read_header(&info, TRUE);
    session.header = {static_cast<int>(info.image_width), static_cast<int>(info.image_height),
                      info.jpeg_color_space, info.progressive_mode != FALSE};
}

void decodeJob(TSession &session)
{
    jpeg_decompress_struct &info = session.info;
    const TPixelTarget &target = session.target;
    jpeg_read_header(&info, TRUE);
    // A stream made with QByteArray::fromRawData can be changed by its owner after the
    // header was read; rows of another size would overrun the image.
    if (static_cast<int>(info.image_width) != target.width
        || static_cast<int>(info.image_height) != target.height)
        abandon(session, "it changed size after its header was read");
    info.out_color_space = target.colourSpace;
    jpeg_start_decompress(&info);
    JSAMPROW rows[rowsPerRead];
    while (info.output_scanline < info.output_height) {
        const int first = static_cast<int>(info.output_scanline);
        const int count = std::min(rowsPerRead, target.height - first);
        for (int row = 0; row < count; ++row)
            rows[row] = target.pixels + (first + row) * target.bytesPerLine;
        jpeg_read_scanlines(&info, rows, static_cast<JDIMENSION>(count));
    }
    jpeg_finish_decompress(&info);
}

std::string sizeText(int width, int height)
{
    return std::to_string(width) + " x " + std::to_string(height);
}

// Grey pictures decode to one byte a pixel and colour ones to RGB. Four-channel colour (CMYK,
// YCCK) and unknown models are refused rather than shown in wrong colours.
void checkColourModel(J_COLOR_SPACE space)
{
    std::string stored;
    switch (space) {
    case JCS_GRAYSCALE:
    case JCS_YCbCr:
    case JCS_RGB:
        return;
    case JCS_CMYK:
        stored = "as CMYK";
        break;
    case JCS_YCCK:
        stored = "as YCCK";
        break;
    default:
        stored = "in an unknown way";
    }
    refuse("its colours are stored " + stored + ", and only grey and RGB pictures can be shown");
}

void checkSize(const THeaderFacts &header)
{
    const std::string size = sizeText(header.width, header.height);
    if (header.width < 1 || header.height < 1)
        refuse("it declares no pixels (" + size + ")");
    if (header.width > maxSide || header.height > maxSide)
        refuse("it is " + size + " pixels, and no picture may be larger than "
               + sizeText(maxSide, maxSide));
    const int bytesPerPixel = header.colourSpace == JCS_GRAYSCALE ? 1 : 3;
    if (qint64(header.width) * header.height * bytesPerPixel > maxDecodedBytes)
        refuse("its " + size + " pixels would take more than "
               + std::to_string(maxDecodedBytes / (1024 * 1024)) + " MiB of memory");
}

THeaderFacts readHeaderFacts(const QByteArray &stream)
{
    TSession session{};
    runJob(session, stream, readHeaderJob);
    checkColourModel(session.header.colourSpace);
    checkSize(session.header);
    return session.header;
}

} // namespace

TJPEGImage::TJPEGImage(QByteArray jpegStream)
    : stream(std::move(jpegStream))
{
    const THeaderFacts header = readHeaderFacts(stream);
    width = header.width;
    height = header.height;
    grayscale = header.colourSpace == JCS_GRAYSCALE;
    progressive = header.progressive;
}

int TJPEGImage::Width() const
{
    return width;
}

int TJPEGImage::Height() const
{
    return height;
}

QSize TJPEGImage::size() const
{
    return {width, height};
}

bool TJPEGImage::Grayscale() const
{
    return grayscale;
}

bool TJPEGImage::ProgressiveEncoding() const
{
    return progressive;
}

bool TJPEGImage::isDecoded() const
{
    return !decoded.isNull();
}

const QImage &TJPEGImage::bitmap()
{
    if (!decodeFault.empty())
        throw EJPEGError(decodeFault);
    if (decoded.isNull()) {
        try {
            decoded = decode();
        } catch (const EJPEGError &fault) {
            decodeFault = fault.what();
            throw;
        }
    }
    return decoded;
}

// libjpeg writes the rows straight into the image, in the picture's own colours: a grey picture
// takes a quarter of the memory of the screen's format, and a paint converts only what it
// shows.
QImage TJPEGImage::decode() const
{
    QImage image(width, height, grayscale ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
    if (image.isNull())
        throw std::bad_alloc();
    TSession session{};
    session.target = {image.bits(), image.bytesPerLine(), width, height,
                      grayscale ? JCS_GRAYSCALE : JCS_RGB};
    runJob(session, stream, decodeJob);
    return image;
}
