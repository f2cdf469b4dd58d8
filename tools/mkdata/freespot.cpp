/*
 * Draws a 150 x 150 picture of a gold five-pointed star on white, with the dark red block letters
 * F, R, E, E across it, and returns it as a 24-bit BMP file. freespotBmp shades each pixel by how
 * many of its 16 sample points fall inside the star polygon. It then paints letter pixels and a
 * white one-pixel rim over that. The top-down RGB buffer goes to bmp24, which writes the headers
 * and stores the rows bottom up.
 */
#include "freespot.h"

#include <cmath>
#include <cstdint>

namespace mkdata {

namespace {

void put16(QByteArray& b, std::uint32_t v)
{
    // Little-endian byte order, as BMP headers use.
    b.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF));
}

void put32(QByteArray& b, std::uint32_t v)
{
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}

struct Pt {
    double x, y;
};

bool inside(const Pt* poly, int n, double x, double y)
{
    bool in = false;
    // Even-odd test: each edge crossed by a ray running right from (x, y) flips the result. The
    // strict comparisons skip horizontal edges, so the division never divides by zero.
    for (int i = 0, j = n - 1; i < n; j = i++) {
        if ((poly[i].y > y) != (poly[j].y > y)) {
            const double xc = poly[j].x + (y - poly[j].y) * (poly[i].x - poly[j].x) / (poly[i].y - poly[j].y);
            if (x < xc)
                in = !in;
        }
    }
    return in;
}

// 5 x 7 block letters, one string per row, '#' set.
const char* const kF[7] = {"#####", "#....", "#....", "####.", "#....", "#....", "#...."};
const char* const kR[7] = {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"};
const char* const kE[7] = {"#####", "#....", "#....", "####.", "#....", "#....", "#####"};

} // namespace

QByteArray bmp24(int width, int height, const QByteArray& rgb)
{
    // Rows are padded to a multiple of four bytes. Width 150 gives 450 bytes, rounded up to 452,
    // so imageSize is 67800 and the file is 67854 bytes.
    const int rowBytes = (width * 3 + 3) / 4 * 4;
    const std::uint32_t imageSize = std::uint32_t(rowBytes) * std::uint32_t(height);
    QByteArray b;
    b.reserve(54 + int(imageSize));
    // A 14-byte file header and a 40-byte info header make the 54-byte pixel offset. rgb must hold
    // width x height x 3 bytes, top row first.
    b.append("BM", 2);
    put32(b, 54 + imageSize);
    put32(b, 0);
    put32(b, 54);
    put32(b, 40);
    put32(b, std::uint32_t(width));
    put32(b, std::uint32_t(height));   // positive: rows stored from the bottom
    put16(b, 1);
    put16(b, 24);
    put32(b, 0);                        // BI_RGB
    put32(b, imageSize);
    put32(b, 2835);                     // 72 dpi
    put32(b, 2835);
    put32(b, 0);
    put32(b, 0);
    for (int y = height - 1; y >= 0; --y) {
        for (int x = 0; x < width; ++x) {
            const int i = (y * width + x) * 3;
            b.append(rgb[i + 2]).append(rgb[i + 1]).append(rgb[i]);   // stored as blue, green, red
        }
        for (int p = width * 3; p < rowBytes; ++p)
            b.append('\0');
    }
    return b;
}

QByteArray freespotBmp()
{
    constexpr int kSize = 150;
    constexpr int kSub = 4;             // 4 x 4 samples per pixel smooth the star's edges
    const double cx = 75.0, cy = 75.0, outer = 72.0, inner = outer * 0.381966;

    // Cosine and sine of -90 + 36k degrees (first point straight up, rows
    // counted downwards), written out so that no maths library can change a
    // pixel of the picture.
    static const double dir[10][2] = {
        {0.0, -1.0}, {0.5877852522924731, -0.8090169943749475}, {0.9510565162951535, -0.3090169943749474},
        {0.9510565162951535, 0.3090169943749474}, {0.5877852522924731, 0.8090169943749475}, {0.0, 1.0},
        {-0.5877852522924731, 0.8090169943749475}, {-0.9510565162951535, 0.3090169943749474},
        {-0.9510565162951535, -0.3090169943749474}, {-0.5877852522924731, -0.8090169943749475},
    };
    Pt star[10];
    for (int k = 0; k < 10; ++k) {
        // Even k are tips at the outer radius and odd k the inner corners; the centre is lowered 2
        // pixels.
        const double r = (k % 2 == 0) ? outer : inner;
        star[k] = {cx + r * dir[k][0], cy + 2.0 + r * dir[k][1]};
    }

    // Letters: 4 pixels a block, 20 x 28 each, 4 pixels apart, centred.
    const char* const* word[4] = {kF, kR, kE, kE};
    constexpr int kBlock = 4, kGap = 4;
    const int wordW = 4 * 5 * kBlock + 3 * kGap, wordH = 7 * kBlock;
    // wordW is 4 x 20 + 3 x 4 = 92 and wordH is 28, so left = 29 and top = 61 + 6 = 67.
    const int left = (kSize - wordW) / 2, top = (kSize - wordH) / 2 + 6;
    auto letterAt = [&](int x, int y) {
        if (y < top || y >= top + wordH || x < left || x >= left + wordW)
            return false;
        const int dx = x - left;
        // Each letter plus its gap spans 24 pixels; lx from 20 to 23 falls in the gap.
        const int li = dx / (5 * kBlock + kGap);
        const int lx = dx % (5 * kBlock + kGap);
        if (li > 3 || lx >= 5 * kBlock)
            return false;
        return word[li][(y - top) / kBlock][lx / kBlock] == '#';
    };
    // A one-pixel white rim around the letters keeps them readable on the star.
    auto rimAt = [&](int x, int y) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (letterAt(x + dx, y + dy))
                    return true;
        return false;
    };

    QByteArray rgb(kSize * kSize * 3, '\0');
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            int hits = 0;
            for (int sy = 0; sy < kSub; ++sy)
                for (int sx = 0; sx < kSub; ++sx)
                    if (inside(star, 10, x + (sx + 0.5) / kSub, y + (sy + 0.5) / kSub))
                        ++hits;
            // t is the covered share of the 16 samples. Half coverage gives green 226 and blue 128
            // (127.5 rounded away from zero).
            const double t = double(hits) / (kSub * kSub);
            // gold (255, 196, 0) over white
            int r = 255, g = int(std::lround(255 - t * (255 - 196))), b = int(std::lround(255 - t * 255));
            // Letters are tested before the rim so they win. The rim takes pixels within one step
            // of a letter, diagonals included.
            if (letterAt(x, y)) {
                r = 176; g = 0; b = 0;
            } else if (rimAt(x, y)) {
                r = g = b = 255;
            }
            const int i = (y * kSize + x) * 3;
            rgb[i] = char(r);
            rgb[i + 1] = char(g);
            rgb[i + 2] = char(b);
        }
    }
    return bmp24(kSize, kSize, rgb);
}

} // namespace mkdata
