/*
 * Checks picture decoding and handling in several groups. DecodePcx is tested on hand-built PCX
 * bytes and on bytes from EncodePcx, including a parameterised set of malformed files made by
 * cutting or patching one valid file. PICTURE::Load is tested on BMP, JPEG, PNG, TIFF and PCX
 * files written to a temporary folder, including damaged, cut or oversized ones that must give a
 * null picture and an error message. Further groups cover PICTURE rotation, key-colour
 * transparency, and PACKEDDIB round trips, colour-table sizes and malformed headers. Only the last
 * test changes global state, the message handler, and it puts the earlier handler back.
 */
#include "platform/draw/draw.h"
#include "draw/fixture.h"
#include "support/pictures.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QtEndian>

using drawtest::EncodePcx;
using drawtest::PcxSpec;

namespace {

// Each int is cut to its low byte by the char cast, so Line({0xA0, 0x40}) is the two bytes A0 40
// of a scan line as EncodePcx expects it.
QByteArray Line(std::initializer_list<int> bytes)
{
    QByteArray b;
    for (int v : bytes)
        b.append(char(v));
    return b;
}

// Reusing a name overwrites the earlier file, so loops can reuse one name per format. QFile closes
// when f leaves scope, so the bytes are on disk before the caller loads the returned path.
QString Write(const QTemporaryDir& dir, const QString& name, const QByteArray& data)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(data);
    return path;
}

}  // namespace

// --- PCX ---------------------------------------------------------------------

TEST(Pcx, EightBitWithPaletteAndRunsAcrossLines)
{
    // The header is written with 4 bytes per line and 2 lines, so the decoder expects 8 pixel
    // bytes: row 0 is 1,1,1,1 and row 1 is 1,1,3,2.
    PcxSpec s;
    s.bpp = 8;
    s.width = 4;
    s.height = 2;
    s.vgaPalette = {qRgb(0, 0, 0), qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0xC5, 0xC6, 0xC7)};
    // bytes per line 4: one run of 8 "1"s would span both lines; write it by hand.
    QByteArray data = drawtest::PcxHeader(s, 4);
    // Six 1s fill all of row 0 and the first two bytes of row 1, so the decoder must carry a run
    // over the line boundary.
    data.append(char(0xC0 | 6));
    data.append(char(1));
    data.append(char(0xC1));   // a literal byte >= 0xC0 must be a run of one
    // With the 0xC1 count before it, this yields one 3 at (2,1). The 2 after it is a bare literal
    // for (3,1).
    data.append(char(3));
    data.append(char(2));
    // The 0x0C marker is followed by 256 RGB triplets. Entries past the four given are zero, the
    // same as EncodePcx writes for a short vgaPalette.
    data.append(char(0x0C));
    for (int i = 0; i < 256; ++i)
        for (int c = 0; c < 3; ++c)
            data.append(char(i < s.vgaPalette.size() ? (c == 0 ? qRed(s.vgaPalette[i]) : c == 1 ? qGreen(s.vgaPalette[i]) : qBlue(s.vgaPalette[i])) : 0));
    QString err;
    QImage img = DecodePcx(data, &err);
    ASSERT_FALSE(img.isNull()) << err.toStdString();
    EXPECT_EQ(img.size(), QSize(4, 2));
    EXPECT_EQ(img.pixel(3, 0), qRgb(255, 0, 0));
    EXPECT_EQ(img.pixel(1, 1), qRgb(255, 0, 0));
    EXPECT_EQ(img.pixel(2, 1), qRgb(0xC5, 0xC6, 0xC7));
    EXPECT_EQ(img.pixel(3, 1), qRgb(0, 255, 0));
}

// With no vgaPalette, EncodePcx writes no palette trailer, and the test expects each 8-bit value
// to come out as an equal grey.
TEST(Pcx, EightBitWithoutPaletteIsGrey)
{
    PcxSpec s;
    s.width = 2;
    s.height = 1;
    // Bytes per line come out as (2 * 8 + 7) / 8 = 2, already even, so the line needs no padding
    // byte.
    QImage img = DecodePcx(EncodePcx(s, {Line({10, 200})}));
    ASSERT_FALSE(img.isNull());
    EXPECT_EQ(img.pixel(0, 0), qRgb(10, 10, 10));
    EXPECT_EQ(img.pixel(1, 0), qRgb(200, 200, 200));
}

TEST(Pcx, TwentyFourBitThreePlanes)
{
    PcxSpec s;
    s.bpp = 8;
    s.planes = 3;
    s.width = 3;
    s.height = 1;
    // Three pixels need 3 bytes per plane, so 4 leaves one pad byte per plane and the line is 3 *
    // 4 = 12 bytes. Pixel 2 reads byte 2 of each plane: 7, 8, 9.
    s.bytesPerLine = 4;
    // red plane, green plane, blue plane, each padded to 4 bytes
    QImage img = DecodePcx(EncodePcx(s, {Line({255, 0, 7, 0, 0, 255, 8, 0, 0, 0, 9, 0})}));
    ASSERT_FALSE(img.isNull());
    EXPECT_EQ(img.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(img.pixel(1, 0), qRgb(0, 255, 0));
    EXPECT_EQ(img.pixel(2, 0), qRgb(7, 8, 9));
}

TEST(Pcx, OneBitMonochromeAndSixteenColourPlanes)
{
    PcxSpec mono;
    // For width 10, (10 + 7) / 8 = 2 bytes per line. 0xA0 sets bits for pixels 0 and 2, and 0x40
    // sets pixel 9. The test expects set bits as white and clear bits as black.
    mono.bpp = 1;
    mono.width = 10;
    mono.height = 1;
    QImage m = DecodePcx(EncodePcx(mono, {Line({0xA0, 0x40})}));
    ASSERT_FALSE(m.isNull());
    EXPECT_EQ(m.pixel(0, 0), qRgb(255, 255, 255));
    EXPECT_EQ(m.pixel(1, 0), qRgb(0, 0, 0));
    EXPECT_EQ(m.pixel(2, 0), qRgb(255, 255, 255));
    EXPECT_EQ(m.pixel(9, 0), qRgb(255, 255, 255));

    PcxSpec ega;
    // Bytes per line are (8 + 7) / 8 = 1, rounded up to 2, so each of the four planes takes two
    // bytes of the line, the second as padding.
    ega.bpp = 1;
    ega.planes = 4;
    ega.width = 8;
    ega.height = 1;
    // Each index gets a distinct colour, so a wrongly assembled index fails the comparison.
    for (int i = 0; i < 16; ++i)
        ega.egaPalette.append(qRgb(i * 16, 255 - i * 16, i));
    // pixel 0: planes 0 and 2 set -> index 5; pixel 1: plane 3 -> index 8
    QImage e = DecodePcx(EncodePcx(ega, {Line({0x80, 0, 0x00, 0, 0x80, 0, 0x40, 0})}));
    ASSERT_FALSE(e.isNull());
    EXPECT_EQ(e.pixel(0, 0), ega.egaPalette[5]);
    EXPECT_EQ(e.pixel(1, 0), ega.egaPalette[8]);
    EXPECT_EQ(e.pixel(2, 0), ega.egaPalette[0]);

    PcxSpec four;
    // Two pixels share a byte, high nibble first: 0x3F gives indices 3 and 15, and 0x70 gives 7,
    // with its low nibble as padding. Width 3 needs (12 + 7) / 8 = 2 bytes.
    four.bpp = 4;
    four.width = 3;
    four.height = 1;
    four.egaPalette = ega.egaPalette;
    QImage f = DecodePcx(EncodePcx(four, {Line({0x3F, 0x70})}));
    ASSERT_FALSE(f.isNull());
    EXPECT_EQ(f.pixel(0, 0), ega.egaPalette[3]);
    EXPECT_EQ(f.pixel(1, 0), ega.egaPalette[15]);
    EXPECT_EQ(f.pixel(2, 0), ega.egaPalette[7]);
}

// name becomes the test-name suffix through the lambda at the end of INSTANTIATE_TEST_SUITE_P.
// make builds fresh bytes on each call, since the test calls it twice.
struct BadPcx {
    const char* name;
    std::function<QByteArray()> make;
};

class PcxMalformed : public ::testing::TestWithParam<BadPcx> {};

TEST_P(PcxMalformed, GivesAnErrorAndNoPicture)
{
    QString err;
    // Both the decoded picture and the error text are checked, so a decoder that returned null
    // silently would still fail.
    QImage img = DecodePcx(GetParam().make(), &err);
    EXPECT_TRUE(img.isNull());
    EXPECT_FALSE(err.isEmpty());
    // The generic entry point refuses it too.
    EXPECT_TRUE(DecodePictureData(GetParam().make()).isNull());
}

namespace {
QByteArray Good()
{
    PcxSpec s;
    s.width = 4;
    s.height = 4;
    return EncodePcx(s, {Line({1, 2, 3, 4}), Line({1, 2, 3, 4}), Line({1, 2, 3, 4}), Line({1, 2, 3, 4})});
}
// Overwrites bytes of Good's output from offset on. The offsets follow PcxHeader's layout: 2
// encoding, 3 bits per pixel, 4 xmin, 8 xmax and ymax, 65 planes, 66 bytes per line.
QByteArray Patched(int offset, std::initializer_list<int> bytes)
{
    QByteArray d = Good();
    int i = offset;
    for (int b : bytes)
        d[i++] = char(b);
    return d;
}
}  // namespace

// Cases in order: 60 bytes stop inside the 128-byte header. 137 bytes keep 9 of the 16 pixel
// bytes. Xmin becomes 9 while xmax stays 3. Xmax and ymax become 65535, a 65536 x 65536 picture.
// One byte per line is fewer than the width of 4. A zero line length is set. Five planes, 3 bits
// per pixel, and encoding 7 follow.
INSTANTIATE_TEST_SUITE_P(
    Cases, PcxMalformed,
    ::testing::Values(
        BadPcx{"header_only_part", [] { return Good().left(60); }},
        BadPcx{"truncated_pixels", [] { return Good().left(128 + 9); }},
        BadPcx{"truncated_inside_run", [] {
                   // A run-count byte ends the file with no value byte after it.
                   QByteArray d = Good().left(128);
                   d.append(char(0xC5));
                   return d;
               }},
        BadPcx{"xmax_before_xmin", [] { return Patched(4, {9, 0}); }},
        BadPcx{"huge_picture", [] { return Patched(8, {0xFF, 0xFF, 0xFF, 0xFF}); }},
        BadPcx{"line_too_short", [] { return Patched(66, {1, 0}); }},
        BadPcx{"zero_line_length", [] { return Patched(66, {0, 0}); }},
        BadPcx{"five_planes", [] { return Patched(65, {5}); }},
        BadPcx{"three_bit_pixels", [] { return Patched(3, {3}); }},
        BadPcx{"unknown_encoding", [] { return Patched(2, {7}); }}),
    [](const auto& info) { return std::string(info.param.name); });

// --- files of every format ----------------------------------------------------

TEST(PictureFiles, LoadsBmpJpgPngTifAndPcx)
{
    QTemporaryDir dir;
    QImage src(12, 8, QImage::Format_RGB32);
    src.fill(qRgb(200, 30, 40));
    for (const char* fmt : {"bmp", "jpg", "png", "tif"}) {
        const QString path = dir.filePath(QString("p.") + fmt);
        ASSERT_TRUE(src.save(path, fmt)) << fmt;
        QString err;
        PICTURE p = PICTURE::Load(path, &err);
        ASSERT_FALSE(p.IsNull()) << fmt << err.toStdString();
        EXPECT_EQ(p.Width(), 12);
        EXPECT_EQ(p.Height(), 8);
        // JPEG is lossy, so colours are compared with a tolerance of 8 per channel after
        // conversion to 32 bits.
        EXPECT_TRUE(drawtest::Near(p.To32().Image().pixel(5, 5), qRgb(200, 30, 40), 8)) << fmt;
    }
    PcxSpec s;
    s.width = 2;
    s.height = 1;
    // A 2 x 1 grey PCX with no palette. Only its width is checked, which shows the .pcx file went
    // through the PCX path.
    const QString pcx = Write(dir, "p.pcx", EncodePcx(s, {Line({0, 255})}));
    EXPECT_EQ(PICTURE::Load(pcx).Width(), 2);
}

TEST(PictureFiles, MissingEmptyAndGarbageFilesGiveNoPicture)
{
    QTemporaryDir dir;
    QString err;
    EXPECT_TRUE(PICTURE::Load(dir.filePath("none.bmp"), &err).IsNull());
    // A missing file must also explain itself, while the later cases check only for a null
    // picture.
    EXPECT_FALSE(err.isEmpty());
    EXPECT_TRUE(PICTURE::Load(Write(dir, "empty.bmp", QByteArray())).IsNull());
    EXPECT_TRUE(PICTURE::Load(Write(dir, "junk.jpg", QByteArray(500, 'x'))).IsNull());
    EXPECT_TRUE(PICTURE::Load(dir.path()).IsNull());   // a folder
    // A BMP that claims an enormous size.
    QByteArray bmp(54, '\0');
    // A 54-byte header with 'BM', pixel offset 54, a 40-byte info header, 1 plane and 24 bits,
    // claiming 100000 x 100000. That is about 3 * 10^10 pixel bytes, and no pixel bytes follow.
    uchar* p = reinterpret_cast<uchar*>(bmp.data());
    p[0] = 'B';
    p[1] = 'M';
    qToLittleEndian<quint32>(54, p + 10);
    qToLittleEndian<quint32>(40, p + 14);
    qToLittleEndian<qint32>(100000, p + 18);
    qToLittleEndian<qint32>(100000, p + 22);
    qToLittleEndian<quint16>(1, p + 26);
    qToLittleEndian<quint16>(24, p + 28);
    EXPECT_TRUE(PICTURE::Load(Write(dir, "huge.bmp", bmp)).IsNull());
}

TEST(PictureOps, QuarterTurnsAreCounterClockwiseAndExact)
{
    QImage src(2, 1, QImage::Format_RGB32);
    src.setPixel(0, 0, qRgb(255, 0, 0));
    src.setPixel(1, 0, qRgb(0, 0, 255));
    // Red on the left and blue on the right. After 90 degrees the picture is 1 x 2 with blue on
    // top, which is what makes the turn counter-clockwise.
    PICTURE p(src);
    PICTURE r90 = p.Rotated(90);
    ASSERT_EQ(r90.Image().size(), QSize(1, 2));
    EXPECT_EQ(r90.Image().pixel(0, 0), qRgb(0, 0, 255));   // the right end comes to the top
    // -270 must give the same pixels as 90, so angles are taken modulo a full turn.
    EXPECT_EQ(p.Rotated(-270).Image(), r90.Image());
    PICTURE r180 = p.Rotated(180);
    EXPECT_EQ(r180.Image().pixel(0, 0), qRgb(0, 0, 255));
    EXPECT_EQ(p.Rotated(360).Handle(), p.Handle());   // no copy for a full turn
    // For an angle that is not a quarter turn, only a non-null result at least as wide as the
    // source is required.
    PICTURE r45 = p.Rotated(45);
    EXPECT_FALSE(r45.IsNull());
    EXPECT_GE(r45.Width(), 2);
}

TEST(PictureOps, KeyColourBecomesTransparentOnlyWhenExact)
{
    QImage src(3, 1, QImage::Format_RGB32);
    // Pixel 0 is expected to match the key exactly, and pixel 1 differs from it only by one in
    // blue, so it must stay fully opaque.
    src.setPixel(0, 0, qRgb(220, 196, 223));
    src.setPixel(1, 0, qRgb(220, 196, 222));
    src.setPixel(2, 0, qRgb(1, 2, 3));
    PICTURE p(src);
    const QImage& k = p.KeyedImage();
    EXPECT_EQ(qAlpha(k.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(k.pixel(1, 0)), 255);
    EXPECT_EQ(k.pixel(2, 0), qRgb(1, 2, 3));
    // A second call must return the same object, so the keyed image is cached rather than rebuilt.
    EXPECT_EQ(&p.KeyedImage(), &k);   // made once per handle
}

// --- packed DIB ------------------------------------------------------------------

TEST(PackedDib, RoundTripsTwentyFourEightAndOneBit)
{
    QImage rgb(5, 3, QImage::Format_RGB32);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            rgb.setPixel(x, y, qRgb(x * 40, y * 80, 7));
    // A 5-pixel row is 15 bytes, padded to 16, and 3 rows give 48 pixel bytes. With no colour
    // table, the total is 40 + 48 = 88.
    PACKEDDIB d24 = PACKEDDIB::FromImage(rgb);
    EXPECT_EQ(d24.HeaderSize(), 40);
    EXPECT_EQ(d24.BitCount(), 24);
    EXPECT_EQ(d24.ColourTableSize(), 0);
    EXPECT_EQ(d24.PixelBytes(), 16 * 3);   // rows padded to 4 bytes
    EXPECT_EQ(d24.BYTES.size(), 40 + 48);
    EXPECT_EQ(d24.ToImage().convertToFormat(QImage::Format_RGB32), rgb);

    QImage grey(3, 2, QImage::Format_Grayscale8);
    grey.fill(77);
    // An 8-bit DIB carries 256 four-byte entries, 256 * 4 = 1024.
    PACKEDDIB d8 = PACKEDDIB::FromImage(grey);
    EXPECT_EQ(d8.BitCount(), 8);
    EXPECT_EQ(d8.ColourTableSize(), 1024);
    EXPECT_EQ(d8.ToImage().pixel(2, 1), qRgb(77, 77, 77));

    QImage mono(9, 2, QImage::Format_Mono);
    mono.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    mono.fill(1);
    // The last pixel of row 1 sits in the second byte of its row, so this checks that bits past
    // the first byte are kept. Two entries of 4 bytes give the table size 8.
    mono.setPixel(8, 1, 0);
    PACKEDDIB d1 = PACKEDDIB::FromImage(mono);
    EXPECT_EQ(d1.BitCount(), 1);
    EXPECT_EQ(d1.ColourTableSize(), 8);
    QImage back = d1.ToImage();
    EXPECT_EQ(back.pixel(8, 1), qRgb(0, 0, 0));
    EXPECT_EQ(back.pixel(7, 1), qRgb(255, 255, 255));
}

TEST(PackedDib, ColourTableSizeFollowsHeaderAndMasks)
{
    // A 12-byte core header keeps a 16-bit bit count at offset 10. A 40-byte header keeps it at
    // 14, with compression at 16 and colours used at 32.
    auto header = [](int size, int bits, int comp, int used) {
        QByteArray b(size, '\0');
        uchar* p = reinterpret_cast<uchar*>(b.data());
        qToLittleEndian<quint32>(quint32(size), p);
        if (size == 12) {
            qToLittleEndian<quint16>(quint16(bits), p + 10);
        } else {
            qToLittleEndian<quint16>(quint16(bits), p + 14);
            qToLittleEndian<quint32>(quint32(comp), p + 16);
            qToLittleEndian<quint32>(quint32(used), p + 32);
        }
        return PACKEDDIB(b);
    };
    // Worked sizes: 8 bits with 0 used gives 256 * 4 = 1024, and 16 used gives 64. 4 bits gives 16
    // * 4 = 64, and BI_BITFIELDS gives three 4-byte masks, 12. Core headers use 3-byte entries:
    // 256 * 3 = 768 and 2 * 3 = 6.
    EXPECT_EQ(header(40, 24, BI_RGB, 0).ColourTableSize(), 0);
    EXPECT_EQ(header(40, 8, BI_RGB, 0).ColourTableSize(), 1024);
    EXPECT_EQ(header(40, 8, BI_RGB, 16).ColourTableSize(), 64);
    EXPECT_EQ(header(40, 4, BI_RGB, 0).ColourTableSize(), 64);
    EXPECT_EQ(header(40, 32, BI_BITFIELDS, 0).ColourTableSize(), 12);
    EXPECT_EQ(header(12, 8, 0, 0).ColourTableSize(), 768);
    EXPECT_EQ(header(12, 1, 0, 0).ColourTableSize(), 6);
}

TEST(PackedDib, BitFieldBitmapDecodesWithItsMasks)
{
    // 2 x 1, 32 bits, masks red 0x00FF0000, green 0x0000FF00, blue 0x000000FF
    const QByteArray b = BitFieldDib(2, 1, 0x00FF0000, 0x0000FF00, 0x000000FF, {0x00102030, 0x00FFFFFF});
    QString err;
    QImage img = PACKEDDIB(b).ToImage(&err);
    ASSERT_FALSE(img.isNull()) << err.toStdString();
    // Alpha is masked off, so only the RGB recovered through the masks is compared.
    EXPECT_EQ(img.pixel(0, 0) & 0xFFFFFF, 0x102030u);
    EXPECT_EQ(img.pixel(1, 0) & 0xFFFFFF, 0xFFFFFFu);
}

TEST(PackedDib, MalformedBytesGiveNoPicture)
{
    QImage rgb(4, 4, QImage::Format_RGB32);
    rgb.fill(Qt::red);
    // A 4 x 4 picture at 24 bits gives 12-byte rows, needing no padding: 40 header bytes plus 48
    // pixel bytes.
    const QByteArray good = PACKEDDIB::FromImage(rgb).BYTES;
    // Writes a 32-bit little-endian value at off. At offset 14 it also zeroes the two bytes after
    // the 16-bit bit count, which already hold the zero BI_RGB compression.
    auto patched = [&](int off, quint32 v) {
        QByteArray b = good;
        qToLittleEndian<quint32>(v, reinterpret_cast<uchar*>(b.data()) + off);
        return PACKEDDIB(b);
    };
    // The test expects every case to fail with a message. For example, width 0x7FFFFFFF at 24 bits
    // would need far more than the 48 pixel bytes present.
    const PACKEDDIB cases[] = {
        PACKEDDIB(),
        PACKEDDIB(good.left(3)),
        PACKEDDIB(good.left(good.size() - 1)),   // truncated pixels
        patched(0, 41),                           // unknown header
        patched(0, 0xFFFFFFF0),                   // header past the end
        patched(4, 0x7FFFFFFF),                   // width
        patched(8, 0x80000000),                   // height
        patched(4, 0),                            // zero width
        patched(14, 7),                           // bit count
        patched(16, BI_BITFIELDS),                // bit fields at 24 bits
        patched(16, 9),                           // compression
    };
    for (const PACKEDDIB& d : cases) {
        QString err;
        EXPECT_TRUE(d.ToImage(&err).isNull());
        EXPECT_FALSE(err.isEmpty());
    }
}

namespace {

// A little-endian TIFF whose only directory claims width x height 8-bit grey.
QByteArray TiffClaiming(quint32 width, quint32 height)
{
    // Type 3 values are written as 16 bits plus two zero bytes to fill the 4-byte value field, and
    // other types as 32 bits.
    struct Entry {
        quint16 tag, type;
        quint32 count, value;
    } entries[] = {{256, 4, 1, width}, {257, 4, 1, height}, {258, 3, 1, 8},   {259, 3, 1, 1},
                   {262, 3, 1, 1},     {273, 4, 1, 200},    {277, 3, 1, 1},   {278, 4, 1, height},
                   {279, 4, 1, 16}};
    // "II" marks little-endian byte order. The directory offset 8 written next points just past
    // this 8-byte header.
    QByteArray t("II*\0", 4);
    auto u16 = [&](quint16 v) { t.append(char(v & 0xFF)).append(char(v >> 8)); };
    auto u32 = [&](quint32 v) { u16(quint16(v & 0xFFFF)); u16(quint16(v >> 16)); };
    u32(8);
    u16(quint16(std::size(entries)));
    for (const Entry& e : entries) {
        u16(e.tag);
        u16(e.type);
        u32(e.count);
        if (e.type == 3) {
            u16(quint16(e.value));
            u16(0);
        } else {
            u32(e.value);
        }
    }
    // A zero offset to the next directory ends the chain after this one.
    u32(0);
    // The directory ends at 8 + 2 + 9 * 12 + 4 = 122, and this filler runs to byte 378, so entry
    // values such as 200 point inside the file.
    t.append(QByteArray(256, '\x7f'));
    return t;
}

}  // namespace

TEST(PictureFiles, DamagedFilesOfEveryFormatNeverCrash)
{
    QTemporaryDir dir;
    QImage src(40, 30, QImage::Format_RGB32);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            src.setPixel(x, y, qRgb(x * 6, y * 8, 99));
    for (const char* fmt : {"bmp", "jpg", "png", "tif"}) {
        const QString good = dir.filePath(QString("good.") + fmt);
        ASSERT_TRUE(src.save(good, fmt));
        QFile f(good);
        f.open(QIODevice::ReadOnly);
        const QByteArray bytes = f.readAll();
        QByteArray flipped = bytes;
        // Every seventh byte from 20 on is XORed with 0x5A. Headers before byte 20 stay intact, so
        // the damage lands mostly in the pixel data.
        for (int i = 20; i < flipped.size(); i += 7)
            flipped[i] = char(flipped[i] ^ 0x5A);
        // Three damaged forms per format: half the file, only 16 bytes, and the flipped copy. All
        // are written over the same bad file name.
        for (const QByteArray& bad : {bytes.left(bytes.size() / 2), bytes.left(16), flipped}) {
            const PICTURE p = PICTURE::Load(Write(dir, QString("bad.") + fmt, bad));
            // Either nothing, or a picture of the size the file declares.
            if (!p.IsNull()) {
                EXPECT_EQ(p.Image().size(), src.size()) << fmt;
            }
        }
    }
    // A TIFF that claims far more pixels than any picture may have.
    QString err;
    // 100000 x 100000 is 10^10 pixels, and the error must say "too large" rather than merely
    // failing.
    EXPECT_TRUE(PICTURE::Load(Write(dir, "huge.tif", TiffClaiming(100000, 100000)), &err).IsNull());
    EXPECT_TRUE(err.contains("too large")) << err.toStdString();
}

TEST(PictureFiles, AScanSizedPictureLoads)
{
    // A 600 dpi letter page: larger than Qt's default reading limit.
    QTemporaryDir dir;
    // At 32 bits this is 5100 * 6600 * 4 = 134,640,000 bytes, just over 128 MiB.
    QImage page(5100, 6600, QImage::Format_RGB32);
    page.fill(qRgb(200, 200, 200));
    const QString path = dir.filePath("scan.png");
    ASSERT_TRUE(page.save(path, "PNG"));
    const PICTURE p = PICTURE::Load(path);
    ASSERT_FALSE(p.IsNull());
    EXPECT_EQ(p.Width(), 5100);
    EXPECT_EQ(p.To32().Image().pixel(100, 100), qRgb(200, 200, 200));
}

TEST(PictureFiles, AFileCutShortIsRefusedAsDamagedNotShownInPart)
{
    // Qt's readers decode what is there of a BMP or JPEG cut short and fill
    // the rest with black or grey; the decoder refuses such a file and says
    // why. A picture large enough that each cut leaves whole lines and a
    // readable JPEG header.
    QTemporaryDir dir;
    QImage src(200, 150, QImage::Format_RGB32);
    // The mixed pattern keeps the compressed files large, so a cut fraction leaves whole lines
    // and, for JPEG, a readable header.
    for (int y = 0; y < src.height(); ++y)
        for (int x = 0; x < src.width(); ++x)
            src.setPixel(x, y, qRgb((x * 37 + y * 11) & 255, (y * 8 ^ x) & 255, (x * y) & 255));
    const struct {
        const char* format;
        QImage::Format pixels;
        double kept;
        const char* why;
    } cases[] = {
        {"bmp", QImage::Format_RGB32, 0.5, "cut short"},
        {"bmp", QImage::Format_RGB32, 0.99, "cut short"},
        {"bmp", QImage::Format_Indexed8, 0.6, "cut short"},
        {"bmp", QImage::Format_Mono, 0.8, "cut short"},
        {"jpg", QImage::Format_RGB32, 0.5, "cut short"},
        {"jpg", QImage::Format_RGB32, 0.97, "cut short"},
        {"png", QImage::Format_RGB32, 0.5, ""},
        {"png", QImage::Format_RGB32, 0.97, ""},
    };
    for (const auto& c : cases) {
        const QString label = QStringLiteral("%1 %2 %3").arg(c.format).arg(int(c.pixels)).arg(c.kept);
        // Indexed8 and Mono cases convert the source first, so BMPs with a colour table and 1-bit
        // rows are also cut.
        QImage picture = c.pixels == QImage::Format_RGB32 ? src : src.convertToFormat(c.pixels);
        const QString whole = dir.filePath(QStringLiteral("whole.") + c.format);
        ASSERT_TRUE(picture.save(whole, c.format)) << label.toStdString();
        QFile f(whole);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        // The whole file must load first, so a refusal of the cut copy can only come from the cut.
        ASSERT_FALSE(PICTURE::Load(whole).IsNull()) << label.toStdString();
        const QString cut = Write(dir, QStringLiteral("cut.") + c.format, bytes.left(int(bytes.size() * c.kept)));
        QString err;
        EXPECT_TRUE(PICTURE::Load(cut, &err).IsNull()) << label.toStdString();
        // The error must begin with the file's path. For PNG the expected reason is empty, so any
        // message passes that check.
        EXPECT_TRUE(err.startsWith(cut)) << label.toStdString() << ": " << err.toStdString();
        EXPECT_TRUE(err.contains(QLatin1String(c.why))) << label.toStdString() << ": " << err.toStdString();
    }
    // A PCX cut short was refused before; it still is.
    PcxSpec s;
    s.width = 64;
    s.height = 64;
    std::vector<QByteArray> lines;
    for (int y = 0; y < 64; ++y) {
        QByteArray l;
        for (int x = 0; x < 64; ++x)
            l.append(char((x * 7 + y * 3) & 0x3F));
        lines.push_back(l);
    }
    const QByteArray pcx = EncodePcx(s, lines);
    QString err;
    EXPECT_TRUE(PICTURE::Load(Write(dir, "cut.pcx", pcx.left(pcx.size() * 2 / 3)), &err).IsNull());
    EXPECT_TRUE(err.contains("truncated")) << err.toStdString();
}

// A bare 54-byte BMP header whose width, height and bit count give a pixel
// data size beyond any 64-bit count (fuzzing found the first): the file is
// told as damaged, with what its header claims; nothing overflows.
TEST(PictureFiles, ABmpHeaderClaimingMorePixelsThanAnyFileHoldsIsDamaged)
{
    QTemporaryDir dir;
    const struct {
        qint32 width, height;
        quint16 bits;
    } cases[] = {
        {1361236687, 1701077359, 32},
        {0x7FFFFFFF, 0x7FFFFFFF, 32},
        {0x7FFFFFFF, -0x7FFFFFFF, 24},
    };
    // In the first case, 1361236687 * 4 bytes per row * 1701077359 rows is about 9.26 * 10^18,
    // above the signed 64-bit maximum of about 9.22 * 10^18. A negative height marks a top-down
    // picture.
    for (const auto& c : cases) {
        QByteArray bmp(54, '\0');
        uchar* p = reinterpret_cast<uchar*>(bmp.data());
        p[0] = 'B';
        p[1] = 'M';
        qToLittleEndian<quint32>(54, p + 2);
        qToLittleEndian<quint32>(54, p + 10);
        qToLittleEndian<quint32>(40, p + 14);
        qToLittleEndian<qint32>(c.width, p + 18);
        qToLittleEndian<qint32>(c.height, p + 22);
        qToLittleEndian<quint16>(1, p + 26);
        qToLittleEndian<quint16>(c.bits, p + 28);
        const std::string label = std::to_string(c.width) + " x " + std::to_string(c.height);
        QString err;
        EXPECT_TRUE(PICTURE::Load(Write(dir, "claims.bmp", bmp), &err).IsNull()) << label;
        EXPECT_TRUE(err.contains("damaged")) << label << ": " << err.toStdString();
        // The message must give the width and the absolute height, as the header claims them.
        EXPECT_TRUE(err.contains(QStringLiteral("%1 x %2").arg(c.width).arg(qAbs(qint64(c.height))))) << label << ": "
                                                                                                    << err.toStdString();
        err.clear();
        // The same bytes passed straight to DecodePictureData must also be refused as damaged.
        EXPECT_TRUE(DecodePictureData(bmp, &err).isNull()) << label;
        EXPECT_TRUE(err.contains("damaged")) << label << ": " << err.toStdString();
    }
}

TEST(PictureFiles, MessagesOutsideDecodingStillReachTheHandlerBefore)
{
    // The decoders listen to the readers' warnings only while they decode:
    // afterwards, and for other messages, the handler that was there hears
    // them.
    static QStringList heard;
    heard.clear();
    const QtMessageHandler before = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& text) { heard << text; });
    QTemporaryDir dir;
    QImage src(64, 64, QImage::Format_RGB32);
    src.fill(qRgb(10, 200, 30));
    const QString whole = dir.filePath("p.jpg");
    ASSERT_TRUE(src.save(whole, "jpg"));
    QFile f(whole);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // The JPEG is cut at nine tenths, which makes the reader warn. The loop at the end expects
    // none of those warnings to reach this handler.
    EXPECT_TRUE(PICTURE::Load(Write(dir, "cut.jpg", bytes.left(bytes.size() * 9 / 10))).IsNull());
    qWarning("after the picture");
    // The earlier handler is restored before the checks, so a failing check leaves no test's
    // handler installed.
    qInstallMessageHandler(before);
    EXPECT_TRUE(heard.contains("after the picture")) << heard.join('|').toStdString();
    for (const QString& h : heard)
        EXPECT_FALSE(h.contains("JPEG")) << h.toStdString();
}
