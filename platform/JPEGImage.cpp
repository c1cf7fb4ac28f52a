#include "JPEGImage.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>
#include <utility>

namespace {

// Bigger pictures are refused before anything is allocated for them, so that a damaged
// header cannot make the program reserve gigabytes.
constexpr int MaxSide = 8192;
constexpr qint64 MaxDecodedBytes = 64 * 1024 * 1024;
// Each scan of a progressive picture costs a pass over all of it, and a stream may declare
// any number of them; encoders write a dozen at most.
constexpr int MaxScans = 100;
// libjpeg hands out at most one row group a call, and no row group is taller than this.
constexpr int RowsPerRead = 16;
// QImage::Format_RGB32 as libjpeg-turbo writes it: one 32-bit word a pixel, 0xffRRGGBB; the
// unused byte is written as 0xff.
constexpr J_COLOR_SPACE ScreenPixelLayout = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? JCS_EXT_BGRX
                                                                            : JCS_EXT_XRGB;

const std::string FaultPrefix = "The picture could not be read: ";

[[noreturn]] void Refuse(const std::string &reason)
{
    throw EJPEGError(FaultPrefix + reason);
}

// What the header says, copied out of the decompressor so that it outlives it.
struct THeaderFacts
{
    int Width;
    int Height;
    J_COLOR_SPACE ColourSpace;
    bool Progressive;
};

// Where the decoded rows go: an image of the size the header declared.
struct TPixelTarget
{
    uchar *Pixels;
    qsizetype BytesPerLine;
    int Width;
    int Height;
    J_COLOR_SPACE ColourSpace;
};

// One run of libjpeg over a stream. libjpeg leaves a fault by longjmp, which skips
// destructors, so the session holds plain data only. The error manager comes first: libjpeg
// hands its callbacks a pointer to it, which is then also a pointer to the session.
struct TSession
{
    jpeg_error_mgr Errors;
    jpeg_progress_mgr Progress;
    jpeg_decompress_struct Info;
    std::jmp_buf Resume;
    char Fault[JMSG_LENGTH_MAX];
    THeaderFacts Header;
    TPixelTarget Target;
};

TSession &SessionOf(j_common_ptr info)
{
    return *reinterpret_cast<TSession *>(info->err);
}

[[noreturn]] void Abandon(TSession &session, const char *reason)
{
    std::snprintf(session.Fault, sizeof session.Fault, "%s", reason);
    std::longjmp(session.Resume, 1);
}

// libjpeg's own handler would end the program; this one returns to the session's start.
[[noreturn]] void LeaveOnFault(j_common_ptr info)
{
    char reason[JMSG_LENGTH_MAX];
    (*info->err->format_message)(info, reason);
    Abandon(SessionOf(info), reason);
}

// A warning (level -1) means corrupt or missing data that libjpeg would fill with grey;
// such a picture is wrong, so it is a fault. Trace messages (level 0 and up) are dropped.
void LeaveOnWarning(j_common_ptr info, int level)
{
    if (level < 0)
        LeaveOnFault(info);
}

void LimitScans(j_common_ptr info)
{
    if (reinterpret_cast<j_decompress_ptr>(info)->input_scan_number <= MaxScans)
        return;
    char reason[JMSG_LENGTH_MAX];
    std::snprintf(reason, sizeof reason, "it is split into more than %d scans", MaxScans);
    Abandon(SessionOf(info), reason);
}

// Creates a decompressor over the bytes, runs the job on it and destroys it again, whatever
// happens. Returns false, with the reason in session.Fault, when libjpeg gave up. Nothing here
// may need a destructor: a fault jumps back into this frame from deep inside libjpeg.
bool RunSession(TSession &session, const unsigned char *bytes, unsigned long length,
                void (*job)(TSession &))
{
    session.Info.err = jpeg_std_error(&session.Errors);
    session.Errors.error_exit = LeaveOnFault;
    session.Errors.emit_message = LeaveOnWarning;
    session.Progress.progress_monitor = LimitScans;
    if (setjmp(session.Resume) != 0) {
        jpeg_destroy_decompress(&session.Info);
        return false;
    }
    jpeg_create_decompress(&session.Info);
    session.Info.progress = &session.Progress;
    jpeg_mem_src(&session.Info, bytes, length);
    job(session);
    jpeg_destroy_decompress(&session.Info);
    return true;
}

// Throws the fault only once libjpeg is done with and its frames are left behind.
void Run(TSession &session, const QByteArray &stream, void (*job)(TSession &))
{
    const auto *bytes = reinterpret_cast<const unsigned char *>(stream.constData());
    if (!RunSession(session, bytes, static_cast<unsigned long>(stream.size()), job))
        Refuse(session.Fault);
}

void ReadHeaderJob(TSession &session)
{
    jpeg_decompress_struct &info = session.Info;
    jpeg_read_header(&info, TRUE);
    session.Header = {static_cast<int>(info.image_width), static_cast<int>(info.image_height),
                      info.jpeg_color_space, info.progressive_mode != FALSE};
}

void DecodeJob(TSession &session)
{
    jpeg_decompress_struct &info = session.Info;
    const TPixelTarget &target = session.Target;
    jpeg_read_header(&info, TRUE);
    // A stream made with QByteArray::fromRawData can be changed by its owner after the
    // header was read; rows of another size would overrun the image.
    if (static_cast<int>(info.image_width) != target.Width
        || static_cast<int>(info.image_height) != target.Height)
        Abandon(session, "it changed size after its header was read");
    info.out_color_space = target.ColourSpace;
    jpeg_start_decompress(&info);
    JSAMPROW rows[RowsPerRead];
    while (info.output_scanline < info.output_height) {
        const int first = static_cast<int>(info.output_scanline);
        const int count = std::min(RowsPerRead, target.Height - first);
        for (int row = 0; row < count; ++row)
            rows[row] = target.Pixels + (first + row) * target.BytesPerLine;
        jpeg_read_scanlines(&info, rows, static_cast<JDIMENSION>(count));
    }
    jpeg_finish_decompress(&info);
}

std::string SizeText(int width, int height)
{
    return std::to_string(width) + " x " + std::to_string(height);
}

// Grey and colour pictures decode alike, to the screen's format. Four-channel colour (CMYK,
// YCCK) and unknown models are refused rather than shown in wrong colours.
void CheckColourModel(J_COLOR_SPACE space)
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
    Refuse("its colours are stored " + stored + ", and only grey and RGB pictures can be shown");
}

void CheckSize(const THeaderFacts &header)
{
    const std::string size = SizeText(header.Width, header.Height);
    if (header.Width < 1 || header.Height < 1)
        Refuse("it declares no pixels (" + size + ")");
    if (header.Width > MaxSide || header.Height > MaxSide)
        Refuse("it is " + size + " pixels, and no picture may be larger than "
               + SizeText(MaxSide, MaxSide));
    constexpr int BytesPerPixel = 4;
    if (qint64(header.Width) * header.Height * BytesPerPixel > MaxDecodedBytes)
        Refuse("its " + size + " pixels would take more than "
               + std::to_string(MaxDecodedBytes / (1024 * 1024)) + " MiB of memory");
}

THeaderFacts ReadHeaderFacts(const QByteArray &stream)
{
    TSession session{};
    Run(session, stream, ReadHeaderJob);
    CheckColourModel(session.Header.ColourSpace);
    CheckSize(session.Header);
    return session.Header;
}

} // namespace

TJPEGImage::TJPEGImage(QByteArray stream)
    : m_stream(std::move(stream))
{
    const THeaderFacts header = ReadHeaderFacts(m_stream);
    m_width = header.Width;
    m_height = header.Height;
    m_grayscale = header.ColourSpace == JCS_GRAYSCALE;
    m_progressive = header.Progressive;
}

int TJPEGImage::Width() const
{
    return m_width;
}

int TJPEGImage::Height() const
{
    return m_height;
}

QSize TJPEGImage::Size() const
{
    return {m_width, m_height};
}

bool TJPEGImage::Grayscale() const
{
    return m_grayscale;
}

bool TJPEGImage::ProgressiveEncoding() const
{
    return m_progressive;
}

bool TJPEGImage::IsDecoded() const
{
    return !m_bitmap.isNull();
}

const QImage &TJPEGImage::Bitmap()
{
    if (!m_decodeFault.empty())
        throw EJPEGError(m_decodeFault);
    if (m_bitmap.isNull()) {
        try {
            m_bitmap = Decode();
        } catch (const EJPEGError &fault) {
            m_decodeFault = fault.what();
            throw;
        }
    }
    return m_bitmap;
}

// libjpeg writes the rows straight into the image, in the screen's own 32-bit format, so that
// every paint copies the picture as it is, with no conversion.
QImage TJPEGImage::Decode() const
{
    QImage image(m_width, m_height, QImage::Format_RGB32);
    if (image.isNull())
        throw std::bad_alloc();
    TSession session{};
    session.Target = {image.bits(), image.bytesPerLine(), m_width, m_height, ScreenPixelLayout};
    Run(session, m_stream, DecodeJob);
    return image;
}
