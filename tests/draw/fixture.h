// Small helpers shared by the drawing tests: pixel probes, PCX encoding.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QRect>
#include <QtEndian>

#include <vector>

namespace drawtest {

// Bounding box of pixels darker than the threshold (any channel sum).
inline QRect DarkBox(const QImage& img, int threshold = 384)
{
    QRect box;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb c = img.pixel(x, y);
            if (qRed(c) + qGreen(c) + qBlue(c) < threshold)
                box = box.united(QRect(x, y, 1, 1));
        }
    return box;
}

inline bool Near(QRgb a, QRgb b, int tol)
{
    return std::abs(qRed(a) - qRed(b)) <= tol && std::abs(qGreen(a) - qGreen(b)) <= tol &&
           std::abs(qBlue(a) - qBlue(b)) <= tol;
}

// PCX file from raw scan-line bytes (planes interleaved per line), RLE-encoded.
struct PcxSpec {
    int bpp = 8;
    int planes = 1;
    int width = 0;
    int height = 0;
    int bytesPerLine = 0;     // 0: computed, even
    QList<QRgb> egaPalette;   // up to 16 colours in the header
    QList<QRgb> vgaPalette;   // 256 colours at the end (8-bit, 1 plane)
    bool encodeRuns = true;
};

inline QByteArray PcxHeader(const PcxSpec& s, int bpl)
{
    QByteArray h(128, '\0');
    uchar* p = reinterpret_cast<uchar*>(h.data());
    p[0] = 0x0A;
    p[1] = 5;
    p[2] = 1;
    p[3] = uchar(s.bpp);
    qToLittleEndian<quint16>(0, p + 4);
    qToLittleEndian<quint16>(0, p + 6);
    qToLittleEndian<quint16>(quint16(s.width - 1), p + 8);
    qToLittleEndian<quint16>(quint16(s.height - 1), p + 10);
    qToLittleEndian<quint16>(72, p + 12);
    qToLittleEndian<quint16>(72, p + 14);
    for (int i = 0; i < s.egaPalette.size() && i < 16; ++i) {
        p[16 + 3 * i] = uchar(qRed(s.egaPalette[i]));
        p[17 + 3 * i] = uchar(qGreen(s.egaPalette[i]));
        p[18 + 3 * i] = uchar(qBlue(s.egaPalette[i]));
    }
    p[65] = uchar(s.planes);
    qToLittleEndian<quint16>(quint16(bpl), p + 66);
    qToLittleEndian<quint16>(1, p + 68);
    return h;
}

// lines: one QByteArray per scan line, planes * bytesPerLine bytes each.
inline QByteArray EncodePcx(const PcxSpec& s, const std::vector<QByteArray>& lines)
{
    int bpl = s.bytesPerLine;
    if (bpl == 0) {
        bpl = (s.width * s.bpp + 7) / 8;
        bpl += bpl & 1;
    }
    QByteArray out = PcxHeader(s, bpl);
    for (const QByteArray& line : lines) {
        int i = 0;
        while (i < line.size()) {
            const uchar v = uchar(line[i]);
            int run = 1;
            while (s.encodeRuns && i + run < line.size() && uchar(line[i + run]) == v && run < 63)
                ++run;
            if (run > 1 || (v & 0xC0) == 0xC0) {
                out.append(char(0xC0 | run));
                out.append(char(v));
            } else {
                out.append(char(v));
            }
            i += run;
        }
    }
    if (!s.vgaPalette.isEmpty()) {
        out.append(char(0x0C));
        for (int i = 0; i < 256; ++i) {
            const QRgb c = i < s.vgaPalette.size() ? s.vgaPalette[i] : 0;
            out.append(char(qRed(c)));
            out.append(char(qGreen(c)));
            out.append(char(qBlue(c)));
        }
    }
    return out;
}

}  // namespace drawtest
