// The delivered free-space picture, drawn here pixel by pixel: a gold star on
// white with the word FREE across it, 150 x 150 pixels, written as an
// uncompressed 24-bit BMP file.
#pragma once

#include <QByteArray>

namespace mkdata {

QByteArray freespotBmp();

// An uncompressed 24-bit BMP of width x height pixels; rgb holds 3 bytes per
// pixel (red, green, blue), rows from the top.
QByteArray bmp24(int width, int height, const QByteArray& rgb);

} // namespace mkdata
