// Pictures put together from the frames a device sends: every kind and
// depth, three passes, an unknown height, and frames that cannot be taken.
#include <gtest/gtest.h>

#include "platform/scan/frames_p.h"

#include <QByteArray>
#include <QImage>

#include <cstring>
#include <vector>

using namespace cvd::scan;

namespace {

FrameFormat Format(FrameKind kind, int depth, int bpl, int ppl, int lines)
{
    FrameFormat f;
    f.kind = kind;
    f.depth = depth;
    f.bytesPerLine = bpl;
    f.pixelsPerLine = ppl;
    f.lines = lines;
    return f;
}

// One frame fed in pieces of `piece` bytes.
FrameFault Feed(PictureBuilder& b, const FrameFormat& f, const QByteArray& bytes, int piece = 3)
{
    // begin runs first, and a fault there returns before any byte is added, so refused formats
    // never reach add or end.
    FrameFault fault = b.begin(f);
    if (fault != FrameFault::None)
        return fault;
    // With the default piece of 3, pieces cross the boundaries of lines and samples. For example,
    // a 16-bit frame splits its second word over two calls, since bytes 0–2 and 3–5 go in separate
    // pieces.
    for (int i = 0; i < bytes.size(); i += piece) {
        // The last piece is shorter. For example, seven bytes go in as 3, 3 and 1.
        fault = b.add(bytes.constData() + i, std::min<int>(piece, int(bytes.size()) - i));
        if (fault != FrameFault::None)
            return fault;
    }
    // end is reached only once every piece was taken, and its fault is the result.
    return b.end();
}

QByteArray Bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

QByteArray Words16(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values) {
        const quint16 w = quint16(v);
        // The cases below expect the high byte of each word: 0x8000 gives grey 128, and 0x1200
        // gives red 0x12.
        out.append(reinterpret_cast<const char*>(&w), 2);   // the machine's byte order
    }
    return out;
}

}  // namespace

TEST(ScanFrames, EachKindAndDepthGivesThePixelsItSent)
{
    struct Case {
        const char* what;
        FrameFormat format;
        QByteArray bytes;
        QImage::Format imageFormat;
        std::vector<QRgb> pixels;   // row by row
    };
    // Worked bits for the two-level case: 0xA0 is 1010 0000, so its three pixels are black, white,
    // black; 0x40 gives white, black, white. For colour at 1 bit, 0xB0 is 1011 0000: the first
    // pixel takes bits 1,0,1 (magenta), the second 1,0,0 (red). In the grey 8-bit case the 9s are
    // the padding bytes.
    const Case cases[] = {
        // Two pixels a line, two lines; one byte of padding at each line's end.
        {"grey, 8 bits", Format(FrameKind::Gray, 8, 3, 2, 2), Bytes({0, 255, 9, 128, 64, 9}),
         QImage::Format_Grayscale8, {qRgb(0, 0, 0), qRgb(255, 255, 255), qRgb(128, 128, 128), qRgb(64, 64, 64)}},
        {"grey, 16 bits", Format(FrameKind::Gray, 16, 4, 2, 1), Words16({0xFFFF, 0x8000}),
         QImage::Format_Grayscale8, {qRgb(255, 255, 255), qRgb(128, 128, 128)}},
        // A set bit is black.
        {"two-level", Format(FrameKind::Gray, 1, 1, 3, 2), Bytes({0xA0, 0x40}), QImage::Format_Mono,
         {qRgb(0, 0, 0), qRgb(255, 255, 255), qRgb(0, 0, 0), qRgb(255, 255, 255), qRgb(0, 0, 0), qRgb(255, 255, 255)}},
        {"colour, 8 bits", Format(FrameKind::Rgb, 8, 6, 2, 1), Bytes({255, 0, 0, 1, 2, 3}), QImage::Format_RGB888,
         {qRgb(255, 0, 0), qRgb(1, 2, 3)}},
        {"colour, 16 bits", Format(FrameKind::Rgb, 16, 6, 1, 1), Words16({0x1200, 0x3400, 0xFF00}),
         QImage::Format_RGB888, {qRgb(0x12, 0x34, 0xFF)}},
        // A set bit of a colour sample is full intensity.
        {"colour, 1 bit", Format(FrameKind::Rgb, 1, 1, 2, 1), Bytes({0xB0}), QImage::Format_RGB888,
         {qRgb(255, 0, 255), qRgb(255, 0, 0)}},
    };
    for (const Case& c : cases) {
        PictureBuilder b;
        ASSERT_EQ(Feed(b, c.format, c.bytes), FrameFault::None) << c.what;
        const QImage img = b.picture();
        ASSERT_FALSE(img.isNull()) << c.what;
        EXPECT_EQ(img.format(), c.imageFormat) << c.what;
        // The size is checked before the loop so that indexing the expected pixels stays in range.
        ASSERT_EQ(size_t(img.width() * img.height()), c.pixels.size()) << c.what;
        // Expected pixels are laid out row by row, at index y times width plus x.
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                EXPECT_EQ(img.pixel(x, y), c.pixels[size_t(y * img.width() + x)]) << c.what << " at " << x << "," << y;
    }
}

TEST(ScanFrames, ThreePassesMakeOneColourPictureInAnyOrder)
{
    PictureBuilder b;
    // Passes come blue, red, green; their values 30, 10, 20 must land as red 10, green 20, blue
    // 30.
    const FrameKind order[] = {FrameKind::Blue, FrameKind::Red, FrameKind::Green};
    const int values[] = {30, 10, 20};
    for (int i = 0; i < 3; ++i) {
        // The check is skipped before the first pass. Before the second and third passes the
        // picture must still be null, since a colour picture exists only once all three passes are
        // in.
        EXPECT_TRUE(i == 0 || b.picture().isNull()) << "picture before the last pass";
        ASSERT_EQ(Feed(b, Format(order[i], 8, 2, 2, 1), Bytes({values[i], values[i]})), FrameFault::None);
    }
    const QImage img = b.picture();
    ASSERT_FALSE(img.isNull());
    EXPECT_EQ(img.pixel(1, 0), qRgb(10, 20, 30));

    // A pass sent twice, or a pass of another size, is refused.
    PictureBuilder twice;
    ASSERT_EQ(Feed(twice, Format(FrameKind::Red, 8, 2, 2, 1), Bytes({1, 1})), FrameFault::None);
    // After one red pass, a second red pass is refused.
    EXPECT_EQ(twice.begin(Format(FrameKind::Red, 8, 2, 2, 1)), FrameFault::Damaged);
    // A green pass of three pixels a line, against the red pass's two, is refused too.
    EXPECT_EQ(twice.begin(Format(FrameKind::Green, 8, 3, 3, 1)), FrameFault::Damaged);
}

TEST(ScanFrames, AnUnknownHeightTakesTheWholeLinesThatCame)
{
    PictureBuilder b;
    // Seven bytes of two-byte lines: three lines, the odd byte dropped.
    ASSERT_EQ(Feed(b, Format(FrameKind::Gray, 8, 2, 2, -1), Bytes({1, 2, 3, 4, 5, 6, 7})), FrameFault::None);
    EXPECT_EQ(b.picture().size(), QSize(2, 3));
    // expected() stays -1 when the height is not known.
    EXPECT_EQ(b.expected(), -1);
}

TEST(ScanFrames, FramesThatCannotBeTakenAreRefused)
{
    struct Case {
        const char* what;
        FrameFormat format;
        QByteArray bytes;
        FrameFault fault;
    };
    // In order: an RGB line of two 8-bit pixels needs 6 bytes, not 5; three lines of 2 bytes need
    // 6, but only 4 are sent; 30000 by 30000 is 900 million pixels.
    const Case cases[] = {
        {"depth 4", Format(FrameKind::Gray, 4, 1, 2, 1), Bytes({0}), FrameFault::Unsupported},
        {"lines shorter than their pixels", Format(FrameKind::Rgb, 8, 5, 2, 1), Bytes({0, 0, 0, 0, 0}),
         FrameFault::Damaged},
        {"no pixels", Format(FrameKind::Gray, 8, 1, 0, 1), Bytes({0}), FrameFault::Damaged},
        {"a frame cut short", Format(FrameKind::Gray, 8, 2, 2, 3), Bytes({1, 2, 3, 4}), FrameFault::Damaged},
        {"nothing at all of an unknown height", Format(FrameKind::Gray, 8, 2, 2, -1), QByteArray(),
         FrameFault::Damaged},
        {"too wide", Format(FrameKind::Gray, 8, 40000, 40000, 1), QByteArray(), FrameFault::TooLarge},
        {"too many pixels", Format(FrameKind::Gray, 8, 30000, 30000, 30000), QByteArray(), FrameFault::TooLarge},
    };
    for (const Case& c : cases) {
        PictureBuilder b;
        EXPECT_EQ(Feed(b, c.format, c.bytes), c.fault) << c.what;
    }
    // More bytes than a frame of known height holds: the rest is dropped.
    PictureBuilder extra;
    // Two lines of one byte each: bytes 3 and 4 are dropped.
    ASSERT_EQ(Feed(extra, Format(FrameKind::Gray, 8, 1, 1, 2), Bytes({1, 2, 3, 4})), FrameFault::None);
    EXPECT_EQ(extra.picture().size(), QSize(1, 2));
}

TEST(ScanFrames, ProgressIsAPercentOfWhatIsExpected)
{
    EXPECT_EQ(ProgressPercent(0, 100), 0);
    EXPECT_EQ(ProgressPercent(50, 100), 50);
    // 999 of 1000 gives 99, not 100, so the percent is rounded down.
    EXPECT_EQ(ProgressPercent(999, 1000), 99);
    EXPECT_EQ(ProgressPercent(1000, 1000), 100);
    // An unknown total (-1) always reports 0.
    EXPECT_EQ(ProgressPercent(10, -1), 0);
}
