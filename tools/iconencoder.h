#pragma once

// Encodes the application icon: each size as a 32-bit RGBA PNG or as raw RGBA pixels, and all
// sizes together as a Windows .ico file, which Qt has no writer for.

#include <QByteArray>
#include <QList>

class QImage;

QByteArray encodePng(const QImage &image);

// Rows top to bottom, four bytes a pixel in the order red, green, blue, alpha, the alpha not
// multiplied in: the layout of QImage::Format_RGBA8888, with no header.
QByteArray encodeRawRgba(const QImage &image);

// Images of 256 pixels go in as PNG, smaller ones as 32-bit DIBs with an AND mask, the
// encodings Windows reads at every size.
QByteArray encodeIco(const QList<QImage> &images);
