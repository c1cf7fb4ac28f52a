// Pictures and their JPEG streams, made with the encoder that codes the program's own pictures,
// so that the tests and the fuzz corpus carry their own streams and need no picture files.
#pragma once

#include <QByteArray>
#include <QImage>

// Four flat quadrants in colours whose red, green and blue all differ, so that a swapped
// channel or a misplaced row shows in any quadrant.
QImage quadrantPicture(int width, int height);

QByteArray encodeGreyProgressive(const QImage &picture);
// Chroma subsampled 4:2:0, as most colour JPEGs are.
QByteArray encodeColourBaseline(const QImage &picture);
// Four channels, CMYK; the picture's red, green, blue and alpha bytes stand for them.
QByteArray encodeCmyk(const QImage &picture);
// Progressive colour with one scan for each coefficient of each component: 190 scans.
QByteArray encodeColourScanPerCoefficient(const QImage &picture);
// Quantisation and Huffman tables with no picture: an abbreviated stream of tables only.
QByteArray encodeTablesOnly();
