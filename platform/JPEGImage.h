// The JPEG pictures that the windows show: the header is read when a window is created, the
// pixels are decoded with libjpeg the first time the picture is painted and then kept.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <stdexcept>
#include <string>

// A fault in a JPEG stream: what went wrong, in words a user can read.
class EJPEGError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// A JPEG picture held in memory. Constructing it reads only the header; the pixels are
// decoded the first time they are asked for and then kept.
class TJPEGImage
{
public:
    explicit TJPEGImage(
        QByteArray jpegStream); // reads the header; throws EJPEGError on a faulty header
    int Width() const;
    int Height() const;
    QSize size() const;
    bool Grayscale() const;
    bool ProgressiveEncoding() const;
    bool isDecoded() const;
    // The pixels, grey (QImage::Format_Grayscale8) or RGB (QImage::Format_RGB888), decoded on
    // the first call and kept. A fault throws EJPEGError, then and on every later call without decoding
    // again; memory running out throws std::bad_alloc.
    const QImage &bitmap();

private:
    QImage decode() const;

    // Kept for the whole life of the picture: the pixels are decoded from it later, and a
    // stream made with QByteArray::fromRawData is read in place, never copied.
    QByteArray stream;
    int width = 0;
    int height = 0;
    bool grayscale = false;
    bool progressive = false;
    QImage decoded;
    std::string decodeFault; // a decode fails once for good; later calls repeat its message
};
