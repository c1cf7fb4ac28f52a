// libFuzzer entry point for the JPEG picture class: any byte string must give either a
// picture of the size its header declared or an EJPEGError, never a crash, a hang or a leak.
#include "JPEGImage.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    try {
        TJPEGImage picture(QByteArray::fromRawData(reinterpret_cast<const char *>(data),
                                                   static_cast<qsizetype>(size)));
        const QImage &bitmap = picture.bitmap();
        const QImage::Format format =
            picture.Grayscale() ? QImage::Format_Grayscale8 : QImage::Format_RGB888;
        if (bitmap.size() != picture.size() || bitmap.format() != format)
            std::abort();
    } catch (const EJPEGError &) {
    }
    return 0;
}
