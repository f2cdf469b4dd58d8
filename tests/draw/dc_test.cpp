#include "platform/draw/draw.h"
#include "draw/fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <QPdfWriter>
#include <QPrinter>
#include <QPageSize>
#include <QPageLayout>
#include <QProcess>
#include <QTemporaryDir>
#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QMap>
#include <QSet>

using drawtest::DarkBox;
using drawtest::Near;

namespace {

QImage White(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::white);
    return img;
}

LOGFONT Font(int height, const QString& face = "Arial", int esc = 0)
{
    LOGFONT lf;
    lf.HEIGHT = height;
    lf.FACENAME = face;
    lf.ESCAPEMENT = esc;
    lf.ORIENTATION = esc;
    lf.CLIPPRECISION = CLIP_LH_ANGLES;
    return lf;
}

// A y-up surface: logical (0, 0) at the bottom-left, one unit per pixel.
void YUp(DC& dc, int w, int h)
{
    dc.SetMapMode(MM_ANISOTROPIC);
    dc.SetWindowOrg(0, h);
    dc.SetWindowExt(w, -h);
    dc.SetViewportOrg(0, 0);
    dc.SetViewportExt(w, h);
}

}  // namespace

TEST(DcFonts, FacesResolveToInstalledFonts)
{
    EXPECT_EQ(ResolveFaceName("Arial"), "Liberation Sans");
    EXPECT_EQ(ResolveFaceName("  times new roman "), "Liberation Serif");
    EXPECT_EQ(ResolveFaceName("Courier New"), "Liberation Mono");
    EXPECT_EQ(ResolveFaceName("MS Shell Dlg"), "Liberation Sans");
    const QStringList faces = EnumerateFontFaces();
    for (const char* f : {"Liberation Sans", "Liberation Serif", "Liberation Mono"})
        EXPECT_TRUE(faces.contains(f)) << f;
    EXPECT_EQ(MakeQFont(Font(-13)).family(), "Liberation Sans");
}

TEST(DcFonts, HeightsAreLogicalUnitsOnEveryDevice)
{
    // A character height of 41 is the same number of logical units whatever
    // the device resolution; the cell is taller than the character height.
    QImage screen = White(50, 50);
    QImage print = White(50, 50);
    print.setDotsPerMeterX(11811);   // 300 dpi
    print.setDotsPerMeterY(11811);
    DC a(&screen), b(&print);
    EXPECT_EQ(a.LogPixelsY(), 96);
    EXPECT_EQ(b.LogPixelsY(), 300);
    a.SelectFont(Font(-41, "Times New Roman"));
    b.SelectFont(Font(-41, "Times New Roman"));
    EXPECT_EQ(a.GetTextMetrics().HEIGHT, b.GetTextMetrics().HEIGHT);
    EXPECT_EQ(a.GetTextExtent("BINGO"), b.GetTextExtent("BINGO"));
    EXPECT_GT(a.GetTextMetrics().HEIGHT, 41);
    EXPECT_LT(a.GetTextMetrics().HEIGHT, 52);
    // A positive height is the cell height.
    a.SelectFont(Font(30));
    EXPECT_NEAR(a.GetTextMetrics().HEIGHT, 30, 1);
}

TEST(DcFonts, TextExtentHelpersNeedAContext)
{
    EXPECT_EQ(GETTXHGT(nullptr, "abc"), 0);
    EXPECT_EQ(GETTXLEN(nullptr, "abc"), 0);
    QImage img = White(10, 10);
    DC dc(&img);
    dc.SelectFont(Font(-20));
    EXPECT_GT(GETTXLEN(&dc, "abcdef"), GETTXLEN(&dc, "abc"));
    EXPECT_EQ(GETTXHGT(&dc, "abc"), dc.GetTextMetrics().HEIGHT);
    EXPECT_EQ(GETTXLEN(&dc, ""), 0);
}

// Where the ink of "WWWWW" lands for an escapement on a y-down and a y-up
// surface, with the reference point at the centre and TA_LEFT | TA_TOP.
struct RotCase {
    int escapement;
    bool yUp;
    const char* expect;   // "right", "up", "down", "left": the direction the text runs
};

class DcRotation : public ::testing::TestWithParam<RotCase> {};

TEST_P(DcRotation, TextRunsAlongTheEscapementInLogicalSpace)
{
    const RotCase c = GetParam();
    QImage img = White(300, 300);
    DC dc(&img);
    if (c.yUp)
        YUp(dc, 300, 300);
    dc.SetBkMode(TRANSPARENT);
    dc.SelectFont(Font(-24, "Arial", c.escapement));
    dc.TextOut(150, 150, "WWWWW");
    dc.End();
    const QRect box = DarkBox(img);
    ASSERT_FALSE(box.isEmpty());
    const QString expect = c.expect;
    if (expect == "right") {
        EXPECT_GT(box.width(), box.height() * 2);
        EXPECT_GE(box.left(), 148);
        // top-aligned: y-down text hangs below the point; glyphs stay upright.
        EXPECT_GE(box.top(), 148);
    } else if (expect == "up") {
        EXPECT_GT(box.height(), box.width() * 2);
        EXPECT_LE(box.bottom(), 152);
        EXPECT_GE(box.left(), 148);   // glyph bodies to the right of the point
    } else if (expect == "down") {
        EXPECT_GT(box.height(), box.width() * 2);
        EXPECT_GE(box.top(), 148);
        EXPECT_LE(box.right(), 152);  // tops to the right, bodies to the left
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, DcRotation,
                         ::testing::Values(RotCase{0, false, "right"}, RotCase{900, false, "up"},
                                           RotCase{2700, false, "down"}, RotCase{2700, true, "up"},
                                           RotCase{900, true, "down"}));

TEST(DcText, AlignmentPlacesTheReferencePoint)
{
    struct Case {
        unsigned align;
        int minLeft, maxRight;
    } cases[] = {{TA_LEFT, 99, 400}, {TA_RIGHT, 0, 101}, {TA_CENTER, 40, 160}};
    for (const Case& c : cases) {
        QImage img = White(400, 60);
        DC dc(&img);
        dc.SetBkMode(TRANSPARENT);
        dc.SelectFont(Font(-20));
        dc.SetTextAlign(c.align | TA_TOP);
        const int w = dc.GetTextExtent("HHHHHH").width();
        dc.TextOut(100, 10, "HHHHHH");
        dc.End();
        const QRect box = DarkBox(img);
        EXPECT_GE(box.left(), c.minLeft) << c.align;
        EXPECT_LE(box.right(), c.maxRight) << c.align;
        if (c.align == TA_CENTER) {
            EXPECT_NEAR(box.center().x(), 100, 3);
        }
        EXPECT_NEAR(box.width(), w, 4);
    }
}

TEST(DcText, OpaqueBackgroundFillsTheTextCell)
{
    QImage img = White(200, 60);
    DC dc(&img);
    dc.SelectFont(Font(-20));
    dc.SetBkColor(RGBCOLOR(0, 255, 0));
    dc.TextOut(10, 10, "i");
    dc.End();
    EXPECT_EQ(img.pixel(11, 12) & 0xFFFFFF, 0x00FF00u);
}

TEST(DcMapping, AnisotropicAndIsotropicMapLogicalToDevice)
{
    QImage img = White(200, 100);
    DC dc(&img);
    dc.SetMapMode(MM_ANISOTROPIC);
    dc.SetWindowExt(1000, 1000);
    dc.SetViewportExt(200, 100);
    EXPECT_EQ(dc.LPtoDP(QPointF(500, 500)), QPointF(100, 50));
    dc.SetMapMode(MM_ISOTROPIC);
    dc.SetWindowExt(1000, 1000);
    dc.SetViewportExt(200, 100);
    EXPECT_EQ(dc.LPtoDP(QPointF(1000, 1000)), QPointF(100, 100));   // the smaller scale wins
    YUp(dc, 200, 100);
    EXPECT_EQ(dc.LPtoDP(QPointF(0, 0)), QPointF(0, 100));
    EXPECT_EQ(dc.DPtoLP(QPointF(0, 0)), QPointF(0, 100));
    dc.SetMapMode(MM_TEXT);
    EXPECT_EQ(dc.LPtoDP(QPointF(7, 9)), QPointF(7, 9));
}

TEST(DcMapping, YUpMappingPutsTheOriginBottomLeftOneUnitPerPixel)
{
    // Whatever mapping the surface had before, the canvas mapping replaces it.
    for (int before : {MM_TEXT, MM_ISOTROPIC, MM_ANISOTROPIC}) {
        SCOPED_TRACE(before);
        QImage img = White(200, 100);
        DC dc(&img);
        dc.SetMapMode(before);
        dc.SetWindowExt(1000, 1000);
        dc.SetViewportExt(200, 100);
        dc.SetWindowOrg(5, 7);
        SelectYUpMapping(dc, 100);
        EXPECT_EQ(dc.LPtoDP(QPointF(0, 0)), QPointF(0, 100));
        EXPECT_EQ(dc.LPtoDP(QPointF(150, 30)), QPointF(150, 70));
        EXPECT_EQ(dc.DPtoLP(QPointF(0, 0)), QPointF(0, 100));
        dc.FillRect(QRect(0, 0, 10, 5), RGBCOLOR(0, 0, 0));
        dc.End();
        EXPECT_EQ(img.pixel(0, 99), qRgb(0, 0, 0));
        EXPECT_EQ(img.pixel(9, 95), qRgb(0, 0, 0));
        EXPECT_EQ(img.pixel(0, 94), qRgb(255, 255, 255));
        EXPECT_EQ(img.pixel(0, 0), qRgb(255, 255, 255));
    }
}

TEST(DcMapping, SaveAndRestoreBringBackMappingAndObjects)
{
    QImage img = White(10, 10);
    DC dc(&img);
    dc.SelectFont(Font(-11));
    const int level = dc.SaveDC();
    YUp(dc, 10, 10);
    dc.SelectFont(Font(-30));
    dc.SetTextColor(RGBCOLOR(1, 2, 3));
    dc.SaveDC();
    dc.SetMapMode(MM_TEXT);
    EXPECT_TRUE(dc.RestoreDC(level));
    EXPECT_EQ(dc.GetMapMode(), MM_TEXT);
    EXPECT_EQ(dc.GetFont().HEIGHT, -11);
    EXPECT_EQ(dc.GetTextColor(), 0u);
    EXPECT_FALSE(dc.RestoreDC(-1));
    // Levels beyond the stack, the most negative level included, are refused
    // and keep what was saved.
    dc.SaveDC();
    for (int bad : {2, -2, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()})
        EXPECT_FALSE(dc.RestoreDC(bad)) << bad;
    EXPECT_TRUE(dc.RestoreDC(-1));
}

TEST(DcShapes, ClipLimitsFillsAndNullPenDrawsNothing)
{
    QImage img = White(100, 100);
    DC dc(&img);
    dc.IntersectClipRect(10, 10, 50, 50);
    dc.FillRect(QRect(0, 0, 100, 100), RGBCOLOR(0, 0, 0));
    dc.ResetClip();
    dc.SelectPen(PEN{PS_NULL, 1, 0});
    dc.MoveTo(0, 90);
    dc.LineTo(99, 90);
    dc.End();
    EXPECT_EQ(DarkBox(img), QRect(QPoint(10, 10), QPoint(49, 49)));
}

TEST(DcShapes, RectangleIsOutlinedAndFilled)
{
    QImage img = White(60, 60);
    DC dc(&img);
    dc.SelectPen(PEN{PS_SOLID, 1, RGBCOLOR(0, 0, 0)});
    dc.SelectBrush(BRUSH{BS_SOLID, RGBCOLOR(255, 0, 0)});
    dc.Rectangle(10, 10, 50, 50);
    dc.End();
    EXPECT_EQ(img.pixel(10, 30) & 0xFFFFFF, 0u);
    EXPECT_EQ(img.pixel(30, 30) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(img.pixel(5, 5) & 0xFFFFFF, 0xFFFFFFu);
}

// --- pictures and raster operations ------------------------------------------

namespace {

// Left half white, right half black.
PICTURE HalfWhiteHalfBlack()
{
    QImage p(20, 20, QImage::Format_RGB32);
    p.fill(Qt::white);
    for (int y = 0; y < 20; ++y)
        for (int x = 10; x < 20; ++x)
            p.setPixel(x, y, qRgb(0, 0, 0));
    return PICTURE(p);
}

// Top half key colour, bottom half green.
PICTURE KeyTopGreenBottom()
{
    QImage p(20, 20, QImage::Format_RGB32);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            p.setPixel(x, y, y < 10 ? qRgb(220, 196, 223) : qRgb(0, 160, 0));
    return PICTURE(p);
}

// Draws a scene with all three raster operations: a blue ground with text,
// an AND-blended picture and a key-colour picture over it, a mirrored copy.
void Scene(DC& dc)
{
    dc.FillRect(QRect(0, 0, 200, 100), RGBCOLOR(40, 80, 200));
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(RGBCOLOR(255, 255, 0));
    dc.SelectFont(Font(-18));
    dc.TextOut(5, 60, "Card 7");
    dc.DrawPicture(10, 10, 40, 40, HalfWhiteHalfBlack(), ROP::AND);
    dc.DrawPicture(60, 10, 40, 40, KeyTopGreenBottom(), ROP::KEYTRANSPARENT);
    dc.DrawPicture(110, 50, 40, -40, KeyTopGreenBottom(), ROP::COPY);   // upside down
    dc.SelectPen(PEN{PS_SOLID, 2, RGBCOLOR(0, 0, 0)});
    dc.MoveTo(0, 95);
    dc.LineTo(199, 95);
}

void CheckScene(const QImage& img, int tol)
{
    const QRgb blue = qRgb(40, 80, 200);
    EXPECT_TRUE(Near(img.pixel(20, 30), blue, tol)) << "AND: white lets the ground show";
    EXPECT_TRUE(Near(img.pixel(40, 30), qRgb(0, 0, 0), tol)) << "AND: black blackens";
    EXPECT_TRUE(Near(img.pixel(80, 15), blue, tol)) << "key colour shows the ground";
    EXPECT_TRUE(Near(img.pixel(80, 40), qRgb(0, 160, 0), tol)) << "other pixels are drawn";
    EXPECT_TRUE(Near(img.pixel(130, 15), qRgb(0, 160, 0), tol)) << "negative height mirrors";
    EXPECT_TRUE(Near(img.pixel(130, 40), qRgb(220, 196, 223), tol)) << "copy keeps the key colour";
}

}  // namespace

TEST(DcPictures, RasterOperationsOnAnImage)
{
    QImage img = White(200, 100);
    DC dc(&img);
    Scene(dc);
    dc.End();
    CheckScene(img, 0);
}

TEST(DcPictures, AndOfAllWhiteLeavesTheSurfaceAndAllBlackBlackens)
{
    QImage white(8, 8, QImage::Format_RGB32);
    white.fill(Qt::white);
    QImage black(8, 8, QImage::Format_RGB32);
    black.fill(Qt::black);
    QImage img = White(40, 20);
    DC dc(&img);
    dc.FillRect(QRect(0, 0, 40, 20), RGBCOLOR(200, 100, 50));
    dc.DrawPicture(0, 0, 20, 20, PICTURE(white), ROP::AND);
    dc.DrawPicture(20, 0, 20, 20, PICTURE(black), ROP::AND);
    dc.End();
    EXPECT_EQ(img.pixel(10, 10) & 0xFFFFFF, 0xC86432u);
    EXPECT_EQ(img.pixel(30, 10) & 0xFFFFFF, 0u);
}

TEST(DcPictures, NullPictureOrEmptyRectangleDrawsNothing)
{
    QImage img = White(20, 20);
    DC dc(&img);
    EXPECT_FALSE(dc.DrawPicture(0, 0, 10, 10, PICTURE()));
    EXPECT_FALSE(dc.DrawPicture(0, 0, 0, 10, HalfWhiteHalfBlack()));
    dc.End();
    EXPECT_TRUE(DarkBox(img).isEmpty());
}

// --- recorded drawings ----------------------------------------------------------

TEST(DcRecording, PlaybackEqualsDirectDrawing)
{
    METAFILE mf;
    {
        DC rec(&mf, QSize(200, 100));
        Scene(rec);
    }
    EXPECT_EQ(mf.Frame(), QSize(200, 100));
    EXPECT_GE(mf.Count(), 5);

    // Played 1:1 and at twice the size it matches direct drawing.
    for (int scale : {1, 2}) {
        QImage direct = White(200 * scale, 100 * scale);
        {
            DC dc(&direct);
            dc.SetMapMode(MM_ANISOTROPIC);
            dc.SetWindowExt(200, 100);
            dc.SetViewportExt(200 * scale, 100 * scale);
            Scene(dc);
        }
        QImage played = White(200 * scale, 100 * scale);
        {
            DC dc(&played);
            EXPECT_TRUE(dc.PlayMetafile(mf, QRect(0, 0, 200 * scale, 100 * scale)));
        }
        EXPECT_EQ(direct, played) << "scale " << scale;
        CheckScene(played.scaled(200, 100), 0);
    }
}

TEST(DcRecording, PlaysIntoYUpSurfacesAndKeepsAspectWhenIsotropic)
{
    METAFILE mf;
    {
        DC rec(&mf, QSize(100, 100));
        rec.FillRect(QRect(0, 0, 100, 50), RGBCOLOR(0, 0, 0));   // top half black
    }
    // Anisotropic into a wide rectangle: stretched.
    QImage a = White(200, 100);
    {
        DC dc(&a);
        dc.PlayMetafile(mf, QRect(0, 0, 200, 100), false);
    }
    EXPECT_EQ(DarkBox(a), QRect(0, 0, 200, 50));
    // Isotropic: square, centred.
    QImage b = White(200, 100);
    {
        DC dc(&b);
        dc.PlayMetafile(mf, QRect(0, 0, 200, 100), true);
    }
    EXPECT_EQ(DarkBox(b), QRect(50, 0, 100, 50));
    // On a y-up surface the rectangle is given by its upper-left corner and a
    // negative height, as the card grids do: the recording stays upright.
    QImage c = White(100, 100);
    {
        DC dc(&c);
        YUp(dc, 100, 100);
        dc.PlayMetafile(mf, QRect(0, 100, 100, -100));
    }
    EXPECT_EQ(DarkBox(c), QRect(0, 0, 100, 50));
    // The same by edges, as a card grid plays into its control.
    QImage d = White(100, 100);
    {
        DC dc(&d);
        YUp(dc, 100, 100);
        dc.PlayMetafile(mf, 0, 100, 100, 0);
    }
    EXPECT_EQ(d, c);
    EXPECT_EQ(RECTFROMEDGES(1, 391, 326, 0), QRect(1, 391, 325, -391));
}

TEST(DcRecording, ClipAndStateOfTheTargetSurviveAPlayback)
{
    METAFILE mf;
    {
        DC rec(&mf, QSize(50, 50));
        rec.SetTextColor(RGBCOLOR(9, 9, 9));
        rec.FillRect(QRect(0, 0, 50, 50), RGBCOLOR(0, 0, 0));
    }
    QImage img = White(100, 100);
    DC dc(&img);
    dc.IntersectClipRect(0, 0, 30, 30);
    dc.SetTextColor(RGBCOLOR(1, 1, 1));
    dc.PlayMetafile(mf, QRect(0, 0, 100, 100));
    EXPECT_EQ(dc.GetTextColor(), RGBCOLOR(1, 1, 1));
    dc.End();
    EXPECT_EQ(DarkBox(img), QRect(0, 0, 30, 30));
}

TEST(DcRecording, RecordingsNestAndShareTheirPictures)
{
    PICTURE pic = HalfWhiteHalfBlack();
    METAFILE inner;
    {
        DC rec(&inner, QSize(20, 20));
        rec.DrawPicture(0, 0, 20, 20, pic);
    }
    METAFILE outer;
    {
        DC rec(&outer, QSize(40, 20));
        rec.PlayMetafile(inner, QRect(20, 0, 20, 20));
        EXPECT_FALSE(rec.PlayMetafile(outer, QRect(0, 0, 10, 10)));
    }
    QImage img = White(40, 20);
    {
        DC dc(&img);
        dc.PlayMetafile(outer, QRect(0, 0, 40, 20));
    }
    EXPECT_EQ(DarkBox(img), QRect(30, 0, 10, 20));
}

// A part recorded once and put into another recording draws as if the
// recording had drawn it itself, in the mapping and states it was recorded
// in, after what the recording held; the recording's own attributes stay.
TEST(DcRecording, APartPutIntoARecordingDrawsAsRecorded)
{
    PICTURE pic = HalfWhiteHalfBlack();
    auto map = [](DC& dc) {
        dc.SetMapMode(MM_ANISOTROPIC);
        dc.SetWindowOrg(0, 100);
        dc.SetWindowExt(200, -100);
        dc.SetViewportExt(200, 100);
    };
    auto first = [](DC& dc) { dc.FillRect(QRect(10, 10, 50, 50), RGBCOLOR(255, 0, 0)); };
    auto part = [&](DC& dc) {
        dc.SelectPen(PEN{PS_SOLID, 3, RGBCOLOR(0, 0, 255)});
        dc.MoveTo(0, 0);
        dc.LineTo(200, 100);
        dc.DrawPicture(40, 40, 40, 40, pic);
        Scene(dc);
    };
    auto last = [](DC& dc) { dc.FillRect(QRect(30, 30, 50, 50), RGBCOLOR(0, 160, 0)); };
    METAFILE whole;
    {
        DC rec(&whole, QSize(200, 100));
        map(rec);
        first(rec);
        part(rec);
        last(rec);
    }
    METAFILE recordedPart;
    {
        DC rec(&recordedPart, QSize(200, 100));
        map(rec);
        part(rec);
    }
    METAFILE joined;
    {
        DC rec(&joined, QSize(200, 100));
        map(rec);
        first(rec);
        EXPECT_TRUE(rec.AppendRecording(recordedPart));
        EXPECT_EQ(rec.GetPen(), PEN{});   // the part's pen is not selected here
        last(rec);
        EXPECT_FALSE(rec.AppendRecording(joined));   // not into itself
    }
    EXPECT_EQ(joined.Count(), whole.Count());
    auto play = [](const METAFILE& mf) {
        QImage img = White(400, 200);
        DC dc(&img);
        dc.PlayMetafile(mf, QRect(0, 0, 400, 200));
        return img;
    };
    EXPECT_EQ(play(joined), play(whole));
    // Only a recording takes a part.
    QImage img = White(20, 20);
    DC painting(&img);
    EXPECT_FALSE(painting.AppendRecording(recordedPart));
}

// Parts recorded apart, each in states that differ from the others' in one
// attribute only, and put into one recording draw each in its own states,
// and so does the recording played again and again into other places and
// other clips: each playback as drawing it there directly would.
TEST(DcRecording, PartsThatDifferInOneAttributeKeepTheirStatesThroughPlaybacks)
{
    const QList<std::function<void(DC&)>> differ = {
        [](DC&) {},
        [](DC& dc) { dc.SetTextColor(RGBCOLOR(200, 0, 0)); },
        [](DC& dc) { dc.SetBkColor(RGBCOLOR(0, 200, 0)); },
        [](DC& dc) { dc.SetBkMode(TRANSPARENT); },
        [](DC& dc) { dc.SetTextAlign(TA_RIGHT | TA_BOTTOM); },
        [](DC& dc) { dc.SelectFont(Font(-20, "Times New Roman")); },
        [](DC& dc) { dc.SelectPen(PEN{PS_SOLID, 3, RGBCOLOR(0, 0, 255)}); },
        [](DC& dc) { dc.SelectBrush(BRUSH{BS_SOLID, RGBCOLOR(255, 255, 0)}); },
        [](DC& dc) { dc.IntersectClipRect(0, 0, 100, 30); },
        [](DC& dc) { dc.SetMapMode(MM_ANISOTROPIC), dc.SetWindowExt(100, 100), dc.SetViewportExt(120, 90); },
    };
    // Every part draws the same in its states: a text, a line, a rectangle.
    auto part = [](DC& dc, const std::function<void(DC&)>& select, int n) {
        dc.SelectFont(Font(-14));
        select(dc);
        const int y = 6 * n;
        dc.TextOut(40, y, QStringLiteral("17"));
        dc.MoveTo(0, y);
        dc.LineTo(30, y + 4);
        dc.Rectangle(70, y, 90, y + 5);
    };
    std::vector<METAFILE> parts(size_t(differ.size()));
    for (int n = 0; n < differ.size(); ++n) {
        DC rec(&parts[size_t(n)], QSize(100, 70));
        part(rec, differ[n], n);
    }
    METAFILE joined;
    {
        DC rec(&joined, QSize(100, 70));
        for (const METAFILE& p : parts)
            EXPECT_TRUE(rec.AppendRecording(p));
        for (const METAFILE& p : parts)   // twice: a part put in again
            EXPECT_TRUE(rec.AppendRecording(p));
    }
    // What the joined parts should draw, recorded afresh for every use (so
    // that no playback before has met its states): every part drawn in a
    // recording of its own, twice.
    auto fresh = [&]() {
        METAFILE whole;
        {
            DC rec(&whole, QSize(100, 70));
            for (int n = 0; n < differ.size(); ++n) {
                const int saved = rec.SaveDC();
                part(rec, differ[n], n);
                rec.RestoreDC(saved);
            }
        }
        auto twice = std::make_unique<METAFILE>();
        {
            DC rec(twice.get(), QSize(100, 70));
            rec.PlayMetafile(whole, QRect(0, 0, 100, 70));
            rec.PlayMetafile(whole, QRect(0, 0, 100, 70));
        }
        return twice;
    };
    struct PLACE {
        QRect dest;
        QRect clip;   // empty: none
    };
    const QList<PLACE> places = {{QRect(0, 0, 200, 140), QRect()},
                                 {QRect(10, 5, 150, 100), QRect()},
                                 {QRect(0, 0, 200, 140), QRect(20, 10, 100, 60)},
                                 {QRect(0, 0, 200, 140), QRect(50, 40, 150, 100)},
                                 {QRect(0, 0, 200, 140), QRect()}};
    auto play = [&](const METAFILE& mf, const PLACE& at) {
        QImage img = White(220, 160);
        DC dc(&img);
        if (!at.clip.isEmpty())
            dc.IntersectClipRect(at.clip.left(), at.clip.top(), at.clip.right() + 1, at.clip.bottom() + 1);
        EXPECT_TRUE(dc.PlayMetafile(mf, at.dest));
        dc.End();
        return img;
    };
    for (int round = 0; round < 2; ++round)
        for (int k = 0; k < places.size(); ++k)
            EXPECT_EQ(play(joined, places[k]), play(*fresh(), places[k])) << "place " << k << ", round " << round;
    // The same through a recording of the playback, as a form holds a card.
    METAFILE form;
    {
        DC rec(&form, QSize(220, 160));
        rec.PlayMetafile(joined, QRect(10, 10, 200, 140));
    }
    for (const PLACE& at : places) {
        METAFILE expected;
        {
            DC rec(&expected, QSize(220, 160));
            rec.PlayMetafile(*fresh(), QRect(10, 10, 200, 140));
        }
        EXPECT_EQ(play(form, {QRect(0, 0, 220, 160), at.clip}), play(expected, {QRect(0, 0, 220, 160), at.clip}));
    }
}

// Recordings played in turn in one call draw what playing them one after
// another draws, each its own frame mapped onto the rectangle, on a painting
// surface and into a recording; their states shared or not, clipped or not.
// A recording does not play into itself, nor with others.
TEST(DcRecording, RecordingsPlayedInTurnDrawAsPlayedOneAfterAnother)
{
    auto fill = [](QSize frame, const std::function<void(DC&)>& draw) {
        auto mf = std::make_unique<METAFILE>();
        DC rec(mf.get(), frame);
        draw(rec);
        return mf;
    };
    auto ground = fill(QSize(200, 100), [](DC& dc) { dc.FillRect(QRect(0, 0, 200, 100), RGBCOLOR(230, 230, 255)); });
    auto scene = fill(QSize(200, 100), Scene);
    // Half the frame: a line (drawn after the scene, which covers the
    // frame), that plays twice as large.
    auto half = fill(QSize(100, 50), [](DC& dc) {
        dc.SelectPen(PEN{PS_SOLID, 1, RGBCOLOR(200, 0, 0)});
        dc.MoveTo(5, 5);
        dc.LineTo(95, 45);
    });
    auto text = fill(QSize(200, 100), [](DC& dc) {
        dc.SelectFont(Font(-14));
        dc.SetTextColor(RGBCOLOR(0, 120, 0));
        dc.TextOut(120, 10, QStringLiteral("42"));
    });
    const std::vector<const METAFILE*> all{ground.get(), scene.get(), half.get(), text.get(), half.get()};
    for (const bool shared : {false, true}) {
        if (shared)
            for (const METAFILE* mf : all)
                DC::ShareStates(*mf);
        for (const QRect clip : {QRect(), QRect(30, 20, 300, 120)}) {
            SCOPED_TRACE(testing::Message() << "shared " << shared << ", clipped " << !clip.isEmpty());
            auto draw = [&](bool inTurn, DC& dc) {
                if (!clip.isEmpty())
                    dc.IntersectClipRect(clip.left(), clip.top(), clip.right() + 1, clip.bottom() + 1);
                const QRect dest(10, 10, 400, 200);
                if (inTurn)
                    return dc.PlayMetafiles(all, dest);
                for (const METAFILE* mf : all)
                    dc.PlayMetafile(*mf, dest);
                return true;
            };
            auto painted = [&](bool inTurn) {
                QImage img = White(420, 220);
                DC dc(&img);
                EXPECT_TRUE(draw(inTurn, dc));
                dc.End();
                return img;
            };
            EXPECT_EQ(painted(true), painted(false));
            // Into a recording (as a form holds its cards), then played.
            auto recorded = [&](bool inTurn) {
                METAFILE form;
                {
                    DC rec(&form, QSize(420, 220));
                    EXPECT_TRUE(draw(inTurn, rec));
                }
                QImage img = White(420, 220);
                DC dc(&img);
                dc.PlayMetafile(form, QRect(0, 0, 420, 220));
                dc.End();
                return std::make_pair(form.Count(), img);
            };
            EXPECT_EQ(recorded(true), recorded(false));
        }
    }
    METAFILE self;
    DC rec(&self, QSize(200, 100));
    rec.FillRect(QRect(0, 0, 10, 10), RGBCOLOR(0, 0, 0));
    EXPECT_FALSE(rec.PlayMetafiles({scene.get(), &self}, QRect(0, 0, 200, 100)));
    rec.End();
    EXPECT_EQ(self.Count(), 1);
}

TEST(DcRecording, AnEndedRecordingIgnoresFurtherDrawing)
{
    METAFILE mf;
    DC rec(&mf, QSize(10, 10));
    rec.FillRect(QRect(0, 0, 5, 5), 0);
    rec.End();
    EXPECT_FALSE(rec.IsValid());
    EXPECT_FALSE(rec.FillRect(QRect(0, 0, 5, 5), 0));
    EXPECT_EQ(mf.Count(), 1);
}

// --- PDF output ---------------------------------------------------------------

namespace {

// Renders with the given function into a PDF page of w x h pixels at 96 dpi
// and rasterizes it with pdftoppm at 96 dpi.
QImage ThroughPdf(const QString& folder, int w, int h, const std::function<void(DC&)>& draw, int pages = 1)
{
    const QString pdf = folder + "/out.pdf";
    {
        QPdfWriter writer(pdf);
        writer.setResolution(96);
        writer.setPageLayout(QPageLayout(QPageSize(QSizeF(w / 96.0, h / 96.0), QPageSize::Inch),
                                         QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
        DC dc(&writer);
        EXPECT_FALSE(dc.IsRaster());
        EXPECT_EQ(dc.LogPixelsY(), 96);
        for (int p = 0; p < pages; ++p) {
            if (p > 0) {
                EXPECT_TRUE(dc.NewPage());
            }
            draw(dc);
        }
    }
    QProcess pp;
    pp.start("pdftoppm", {"-r", "96", "-png", "-f", QString::number(pages), "-singlefile", pdf,
                          folder + "/out"});
    pp.waitForFinished(60000);
    QImage out(folder + "/out.png");
    return out.convertToFormat(QImage::Format_RGB32);
}

// Share of pixels (away from the borders) that differ by more than tol.
double Mismatch(const QImage& a, const QImage& b, int tol)
{
    int bad = 0, all = 0;
    for (int y = 2; y < std::min(a.height(), b.height()) - 2; ++y)
        for (int x = 2; x < std::min(a.width(), b.width()) - 2; ++x) {
            ++all;
            if (!Near(a.pixel(x, y), b.pixel(x, y), tol))
                ++bad;
        }
    return all ? double(bad) / all : 1.0;
}

}  // namespace

TEST(DcPdf, RecordedSceneInPdfMatchesTheImage)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    METAFILE mf;
    {
        DC rec(&mf, QSize(200, 100));
        Scene(rec);
    }
    QImage reference = White(200, 100);
    {
        DC dc(&reference);
        dc.PlayMetafile(mf, QRect(0, 0, 200, 100));
    }
    // Second page: the page log of the first must not leak into the second.
    QImage pdf = ThroughPdf(tmp.path(), 200, 100, [&](DC& dc) { dc.PlayMetafile(mf, QRect(0, 0, 200, 100)); }, 2);
    ASSERT_FALSE(pdf.isNull());
    EXPECT_NEAR(pdf.width(), 200, 1);
    CheckScene(pdf, 6);
    EXPECT_LT(Mismatch(reference, pdf, 40), 0.03);
}

TEST(DcPdf, AndBlendOverEverythingDrawnBeforeOnThePage)
{
    QTemporaryDir tmp;
    QImage pdf = ThroughPdf(tmp.path(), 100, 60, [](DC& dc) {
        dc.FillRect(QRect(0, 0, 100, 60), RGBCOLOR(255, 0, 0));
        dc.FillRect(QRect(0, 0, 50, 60), RGBCOLOR(0, 0, 255));
        QImage grey(10, 10, QImage::Format_RGB32);
        grey.fill(qRgb(255, 255, 255));
        for (int x = 5; x < 10; ++x)
            for (int y = 0; y < 10; ++y)
                grey.setPixel(x, y, qRgb(0, 255, 255));
        // left half of the picture white, right half cyan: blue AND white = blue,
        // red AND cyan = black
        dc.DrawPicture(0, 0, 100, 60, PICTURE(grey), ROP::AND);
    });
    ASSERT_FALSE(pdf.isNull());
    EXPECT_TRUE(Near(pdf.pixel(20, 30), qRgb(0, 0, 255), 6));
    EXPECT_TRUE(Near(pdf.pixel(80, 30), qRgb(0, 0, 0), 6));
}

TEST(DcPdf, PrinterOutputComposesTheAndBlendToo)
{
    QTemporaryDir tmp;
    const QString pdf = tmp.filePath("printer.pdf");
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        printer.setResolution(96);
        printer.setPageLayout(QPageLayout(QPageSize(QSizeF(200 / 96.0, 100 / 96.0), QPageSize::Inch),
                                          QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
        QPainter painter(&printer);
        DC dc(&painter);
        EXPECT_FALSE(dc.IsRaster());
        EXPECT_EQ(dc.LogPixelsX(), 96);
        Scene(dc);
    }
    QProcess pp;
    pp.start("pdftoppm", {"-r", "96", "-png", "-singlefile", pdf, tmp.filePath("printer")});
    pp.waitForFinished(60000);
    QImage out = QImage(tmp.filePath("printer.png")).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(out.isNull());
    CheckScene(out, 6);
}

TEST(DcPainter, DrawsThroughTheCallersTransformAndRestoresThePainter)
{
    QImage img = White(60, 60);
    QPainter painter(&img);
    painter.translate(10, 20);
    painter.setPen(Qt::red);
    {
        DC dc(&painter);
        dc.SetMapMode(MM_ANISOTROPIC);
        dc.SetWindowExt(10, 10);
        dc.SetViewportExt(20, 20);
        dc.FillRect(QRect(0, 0, 5, 5), RGBCOLOR(0, 0, 0));
    }
    EXPECT_EQ(painter.transform(), QTransform::fromTranslate(10, 20));
    EXPECT_EQ(painter.pen().color(), QColor(Qt::red));
    painter.end();
    EXPECT_EQ(DarkBox(img), QRect(10, 20, 10, 10));
}

TEST(DcPdf, AndBlendOverAWholeFinePageIsComposedAtALowerResolution)
{
    // 9600 x 9600 device pixels is more than one composed image may hold.
    QTemporaryDir tmp;
    const QString pdf = tmp.filePath("fine.pdf");
    {
        QPdfWriter writer(pdf);
        writer.setResolution(9600);
        writer.setPageLayout(QPageLayout(QPageSize(QSizeF(1, 1), QPageSize::Inch), QPageLayout::Portrait,
                                         QMarginsF(0, 0, 0, 0)));
        DC dc(&writer);
        dc.FillRect(QRect(0, 0, 9600, 9600), RGBCOLOR(255, 0, 0));
        QImage p(2, 1, QImage::Format_RGB32);
        p.setPixel(0, 0, qRgb(255, 255, 255));
        p.setPixel(1, 0, qRgb(0, 255, 255));
        EXPECT_TRUE(dc.DrawPicture(0, 0, 9600, 9600, PICTURE(p), ROP::AND));
    }
    QProcess pp;
    pp.start("pdftoppm", {"-r", "96", "-png", "-singlefile", pdf, tmp.filePath("fine")});
    pp.waitForFinished(60000);
    const QImage out = QImage(tmp.filePath("fine.png")).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(out.size(), QSize(96, 96));
    EXPECT_TRUE(Near(out.pixel(20, 48), qRgb(255, 0, 0), 6));
    EXPECT_TRUE(Near(out.pixel(70, 48), qRgb(0, 0, 0), 6));
}

TEST(DcPdf, AndBlendComposesOnceForPagesThatDifferOnlyInBlackInk)
{
    QTemporaryDir tmp;
    // Left half white (lets the ground show), right half cyan; one picture
    // handle for every page, as the picture cache hands out.
    QImage halves(2, 1, QImage::Format_RGB32);
    halves.setPixel(0, 0, qRgb(255, 255, 255));
    halves.setPixel(1, 0, qRgb(0, 255, 255));
    const PICTURE background(halves);
    int page = 0;
    const QImage last = ThroughPdf(
        tmp.path(), 120, 60,
        [&](DC& dc) {
            ++page;
            dc.SelectPen(PEN{});
            dc.FillRect(QRect(0, 0, 120, 60), RGBCOLOR(255, 0, 0));
            // Black ink of this page alone: drawn over the composed area.
            dc.FillRect(QRect(10 + 10 * page, 10, 5, 5), RGBCOLOR(0, 0, 0));
            dc.SelectPen(PEN{PS_SOLID, 2, RGBCOLOR(0, 0, 0)});
            dc.MoveTo(100, 10 + 10 * page);
            dc.LineTo(115, 10 + 10 * page);
            // Black ink that something coloured covers later in part: the
            // covered part stays covered.
            dc.FillRect(QRect(40, 40, 20, 10), RGBCOLOR(0, 0, 0));
            dc.FillRect(QRect(40, 40, 10, 10), RGBCOLOR(255, 255, 255));
            dc.DrawPicture(0, 0, 120, 60, background, ROP::AND);
        },
        3);
    ASSERT_FALSE(last.isNull());
    struct Probe {
        QPoint at;
        QRgb expected;
        const char* why;
    };
    const Probe probes[] = {
        {{5, 5}, qRgb(255, 0, 0), "red AND white"},
        {{90, 5}, qRgb(0, 0, 0), "red AND cyan"},
        {{42, 12}, qRgb(0, 0, 0), "this page's square"},
        {{22, 12}, qRgb(255, 0, 0), "the first page's square is not on the third"},
        {{107, 40}, qRgb(0, 0, 0), "this page's line"},
        {{45, 45}, qRgb(255, 255, 255), "black ink covered by a white fill"},
        {{55, 45}, qRgb(0, 0, 0), "black ink left uncovered"},
    };
    for (const Probe& p : probes)
        EXPECT_TRUE(Near(last.pixel(p.at), p.expected, 8)) << p.why << " at " << p.at.x() << "," << p.at.y();
    // The three pages show one composed image, held once in the file.
    QProcess list;
    list.start("pdfimages", {"-list", tmp.filePath("out.pdf")});
    list.waitForFinished(60000);
    const QStringList rows = QString::fromLocal8Bit(list.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    QSet<QString> objects;
    int shown = 0;
    for (const QString& row : rows.mid(2)) {
        const QStringList cols = row.simplified().split(' ');
        if (cols.size() > 11 && cols[2] == QLatin1String("image")) {
            ++shown;
            objects.insert(cols[10]);
        }
    }
    EXPECT_EQ(shown, 3);
    EXPECT_EQ(objects.size(), 1) << rows.join(QLatin1Char('\n')).toStdString();
}

namespace {

struct LISTEDIMAGE {
    int page = 0;
    int width = 0;
    int height = 0;
    QString object;
};

// A page of a PDF rasterized at the given resolution.
QImage PdfPage(const QString& pdf, int page, int dpi)
{
    QProcess pp;
    const QString out = pdf + QStringLiteral(".page");
    pp.start("pdftoppm", {"-r", QString::number(dpi), "-png", "-f", QString::number(page), "-l", QString::number(page),
                          "-singlefile", pdf, out});
    pp.waitForFinished(60000);
    return QImage(out + ".png").convertToFormat(QImage::Format_RGB32);
}

// The images each page of a PDF shows (pdfimages -list).
QList<LISTEDIMAGE> ListImages(const QString& pdf)
{
    QProcess list;
    list.start("pdfimages", {"-list", pdf});
    list.waitForFinished(60000);
    QList<LISTEDIMAGE> out;
    const QStringList rows = QString::fromLocal8Bit(list.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    for (const QString& row : rows.mid(2)) {
        const QStringList cols = row.simplified().split(' ');
        if (cols.size() > 11 && cols[2] == QLatin1String("image"))
            out.append({cols[0].toInt(), cols[3].toInt(), cols[4].toInt(), cols[10]});
    }
    return out;
}

}  // namespace

TEST(DcPdf, AndBlendOverColouredInkThatChangesComposesOnlyTheChangedParts)
{
    // A picture of many colours over the whole page, blended over a yellow
    // band, black frame lines and, differing from page to page, a red
    // number and a blue square.
    QImage colours(60, 40, QImage::Format_RGB32);
    for (int y = 0; y < colours.height(); ++y)
        for (int x = 0; x < colours.width(); ++x)
            colours.setPixel(x, y, qRgb(255 - 3 * x, 155 + 2 * y, 100 + x + y));
    const PICTURE background(colours);
    auto page = [&](DC& dc, int n) {
        dc.FillRect(QRect(0, 50, 240, 30), RGBCOLOR(255, 255, 0));
        dc.SelectPen(PEN{PS_SOLID, 1, RGBCOLOR(0, 0, 0)});
        dc.MoveTo(0, 40);
        dc.LineTo(240, 40);
        dc.SelectFont(Font(-28));
        dc.SetBkMode(TRANSPARENT);
        dc.SetTextColor(RGBCOLOR(255, 0, 0));
        dc.TextOut(20 + 30 * n, 8, QString::number(7 * n));
        dc.FillRect(QRect(150 + 10 * n, 55, 12, 12), RGBCOLOR(0, 0, 255));
        dc.DrawPicture(0, 0, 240, 160, background, ROP::AND);
    };
    QTemporaryDir run, alone;
    int n = 0;
    const QImage third = ThroughPdf(run.path(), 240, 160, [&](DC& dc) { page(dc, ++n); }, 3);
    const QImage whole = ThroughPdf(alone.path(), 240, 160, [&](DC& dc) { page(dc, 3); });
    ASSERT_FALSE(third.isNull());
    ASSERT_FALSE(whole.isNull());
    // The third page looks as its area composed whole does. Looked at four
    // times as fine as the page's pixels: at their own size the rasterizer
    // smooths the edges of each image shown, the parts' as well.
    const QImage thirdFine = PdfPage(run.filePath("out.pdf"), 3, 384);
    const QImage wholeFine = PdfPage(alone.filePath("out.pdf"), 1, 384);
    ASSERT_EQ(thirdFine.size(), wholeFine.size());
    EXPECT_LT(Mismatch(thirdFine, wholeFine, 12), 0.002);
    EXPECT_TRUE(Near(third.pixel(186, 60), qRgb(0, 0, qBlue(colours.pixel(46, 15))), 12)) << "blue AND the picture";
    EXPECT_TRUE(Near(third.pixel(174, 60), qRgb(qRed(colours.pixel(43, 15)), qGreen(colours.pixel(43, 15)), 0), 12))
        << "the second page's square is gone: yellow AND the picture";

    // Every page shows the first page's composition, held once; the later
    // pages show small parts over it.
    const QList<LISTEDIMAGE> images = ListImages(run.filePath("out.pdf"));
    QString ground;
    for (const LISTEDIMAGE& i : images)
        if (i.page == 1)
            ground = i.object;
    ASSERT_FALSE(ground.isEmpty());
    for (int p = 1; p <= 3; ++p) {
        bool shown = false;
        int partPixels = 0;
        for (const LISTEDIMAGE& i : images) {
            if (i.page != p)
                continue;
            if (i.object == ground)
                shown = true;
            else
                partPixels += i.width * i.height;
        }
        EXPECT_TRUE(shown) << "page " << p;
        EXPECT_GT(partPixels, p == 1 ? -1 : 0) << "page " << p;
        EXPECT_LT(partPixels, 240 * 160 / 4) << "page " << p;
    }
}

TEST(DcPdf, AndBlendShowsAPartComposedForAnEarlierPageAgain)
{
    // The fourth page has the second page's red number: its part is the
    // second page's image, held once.
    QImage colours(30, 20, QImage::Format_RGB32);
    for (int y = 0; y < colours.height(); ++y)
        for (int x = 0; x < colours.width(); ++x)
            colours.setPixel(x, y, qRgb(255 - 5 * x, 155 + 4 * y, 100 + 2 * x + y));
    const PICTURE background(colours);
    const int numbers[] = {1, 2, 3, 2};
    int n = 0;
    QTemporaryDir tmp;
    const QImage last = ThroughPdf(
        tmp.path(), 240, 160,
        [&](DC& dc) {
            dc.SelectFont(Font(-28));
            dc.SetBkMode(TRANSPARENT);
            dc.SetTextColor(RGBCOLOR(255, 0, 0));
            dc.TextOut(100, 60, QString::number(numbers[n++]));
            dc.DrawPicture(0, 0, 240, 160, background, ROP::AND);
        },
        4);
    ASSERT_FALSE(last.isNull());
    QMap<int, QSet<QString>> parts;   // by page: the images shown besides the first page's
    const QList<LISTEDIMAGE> images = ListImages(tmp.filePath("out.pdf"));
    QString ground;
    for (const LISTEDIMAGE& i : images)
        if (i.page == 1)
            ground = i.object;
    for (const LISTEDIMAGE& i : images)
        if (i.object != ground)
            parts[i.page].insert(i.object);
    EXPECT_FALSE(parts[2].isEmpty());
    EXPECT_EQ(parts[4], parts[2]);
    EXPECT_FALSE(parts[3].intersects(parts[2]));
}

// A drawing callback the caller keeps is recorded as it is: every recording
// of it calls that one callback at each playback, drawn with the recording's
// mapping; an empty callback records nothing.
TEST(DcRecord, AKeptPaintCallbackIsCalledAtEveryPlayback)
{
    int calls = 0;
    const auto fill = std::make_shared<const std::function<void(QPainter&)>>([&calls](QPainter& p) {
        ++calls;
        p.fillRect(QRect(0, 0, 10, 10), Qt::black);
    });
    METAFILE a, b;
    for (METAFILE* mf : {&a, &b}) {
        DC rec(mf, QSize(100, 100));
        rec.SetMapMode(MM_ANISOTROPIC);
        rec.SetWindowExt(50, 50);
        rec.SetViewportExt(100, 100);
        rec.Paint(fill);
        rec.Paint(std::shared_ptr<const std::function<void(QPainter&)>>());
        rec.Paint(std::make_shared<const std::function<void(QPainter&)>>());
        rec.End();
    }
    EXPECT_EQ(a.Count(), 1);
    EXPECT_EQ(b.Count(), 1);
    EXPECT_EQ(calls, 0);
    for (const METAFILE* mf : {&a, &b}) {
        QImage img = White(100, 100);
        DC dc(&img);
        dc.PlayMetafile(*mf, QRect(0, 0, 100, 100));
        dc.End();
        // 10 logical units are 20 pixels.
        EXPECT_EQ(img.pixel(19, 19), qRgb(0, 0, 0));
        EXPECT_EQ(img.pixel(21, 21), qRgb(255, 255, 255));
    }
    EXPECT_EQ(calls, 2);
}

// Texts drawn through a surface on a PDF page come out byte for byte as the
// painter's own drawText puts them there, whatever the font, the text and
// the mapping (the surface draws a text it drew before from what it kept of
// it): Latin, ligatures, accents, texts in two scripts or read from right to
// left, tabs, underlined, struck-out and narrowed fonts, a printer's scale
// and a y-up mapping, over a painter holding a brush, on a first page and
// again on a second.
TEST(DcPdf, TextsComeOutAsThePaintersOwnDrawText)
{
    struct MAPPING {
        QPoint windowOrg;
        QSize windowExt, viewportExt;
    };
    const QList<MAPPING> mappings = {
        {QPoint(0, 0), QSize(1, 1), QSize(1, 1)},         // one unit a dot
        {QPoint(0, 0), QSize(96, 96), QSize(300, 300)},   // the screen's units on a printer
        {QPoint(0, 700), QSize(96, -96), QSize(300, 300)},  // y up
    };
    QList<LOGFONT> fonts = {Font(-13), Font(-40, "Times New Roman"), Font(-27, "Courier New")};
    fonts[1].WEIGHT = FW_BOLD;
    fonts[2].ITALIC = 1;
    LOGFONT underlined = Font(-21), struck = Font(-21), narrow = Font(-30);
    underlined.UNDERLINE = 1;
    struck.STRIKEOUT = 1;
    narrow.WIDTH = 9;
    fonts << underlined << struck << narrow;
    const QStringList texts = {"17", "B", "Card No.", "fi ffl AV", QString::fromUtf8("Ünïcødé ½ € e\u0301"),
                               QString::fromUtf8("שלום"), QString::fromUtf8("abc שלום def"), "a\tb", " trail  "};
    struct PLACED {
        const MAPPING* mapping;
        LOGFONT font;
        QString text;
        QPoint at;
        COLORREF colour;
        bool centred;   // on its point, which some texts start left of
    };
    std::vector<PLACED> placed;
    int k = 0;
    for (const MAPPING& m : mappings)
        for (const LOGFONT& f : fonts)
            for (const QString& t : texts) {
                const bool centred = k % 3 == 0;
                placed.push_back({&m, f, t, QPoint(centred ? k % 4 : 7 + (k * 37) % 500, 11 + (k * 13) % 600),
                                  RGBCOLOR(k % 200, 0, 90), centred});
                ++k;
            }

    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    auto write = [&](const QString& name, const std::function<void(QPdfWriter&, QPainter&)>& draw) {
        const QString file = tmp.filePath(name);
        {
            QPdfWriter writer(file);
            writer.setResolution(300);
            writer.setPageSize(QPageSize(QPageSize::Letter));
            QPainter painter(&writer);
            draw(writer, painter);
        }
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        QByteArray bytes = f.readAll();
        // The time of writing is the one thing that may differ.
        const qsizetype date = bytes.indexOf("/CreationDate (");
        if (date >= 0)
            bytes.remove(date, bytes.indexOf(')', date) + 1 - date);
        return bytes;
    };
    const QByteArray own = write("own.pdf", [&](QPdfWriter& writer, QPainter& p) {
        p.save();
        p.setRenderHint(QPainter::TextAntialiasing, true);
        p.setRenderHint(QPainter::LosslessImageRendering, true);
        p.setClipping(false);
        for (int page = 0; page < 2; ++page) {
            if (page > 0)
                writer.newPage();
            // A rectangle in the surface's default pen and brush first: texts
            // drawn over a painter with a brush.
            QPen pen(QColor(0, 0, 0));
            pen.setWidth(1);
            pen.setCosmetic(true);
            pen.setCapStyle(Qt::SquareCap);
            pen.setJoinStyle(Qt::MiterJoin);
            p.setTransform(QTransform());
            p.setPen(pen);
            p.setBrush(QColor(255, 255, 255));
            p.drawRect(QRectF(0, 0, 10, 10));
            for (const PLACED& t : placed) {
                const MAPPING& m = *t.mapping;
                const double kx = double(m.viewportExt.width()) / m.windowExt.width();
                const double ky = double(m.viewportExt.height()) / m.windowExt.height();
                const QPointF d((t.at.x() - m.windowOrg.x()) * kx, (t.at.y() - m.windowOrg.y()) * ky);
                const QFont font = MakeQFont(t.font);
                // Each attribute set when it changes, as a surface sets it.
                const QTransform glyphs = QTransform::fromScale(kx, std::abs(ky));
                if (p.transform() != glyphs)
                    p.setTransform(glyphs);
                if (p.font() != font)
                    p.setFont(font);
                const QColor colour(GETRVALUE(t.colour), GETGVALUE(t.colour), GETBVALUE(t.colour));
                if (p.pen() != QPen(colour))
                    p.setPen(colour);
                const QFontMetricsF fm(font);
                const qreal left = t.centred ? -fm.horizontalAdvance(t.text) / 2 : 0;
                p.drawText(QPointF(d.x() / kx + left, d.y() / std::abs(ky) + fm.ascent()), t.text);
            }
        }
        p.restore();
    });
    const QByteArray surface = write("surface.pdf", [&](QPdfWriter&, QPainter& p) {
        DC dc(&p);
        for (int page = 0; page < 2; ++page) {
            if (page > 0) {
                EXPECT_TRUE(dc.NewPage());
            }
            dc.SetMapMode(MM_TEXT);
            dc.Rectangle(0, 0, 10, 10);
            for (const PLACED& t : placed) {
                dc.SetMapMode(MM_ANISOTROPIC);
                dc.SetWindowOrg(t.mapping->windowOrg.x(), t.mapping->windowOrg.y());
                dc.SetWindowExt(t.mapping->windowExt.width(), t.mapping->windowExt.height());
                dc.SetViewportExt(t.mapping->viewportExt.width(), t.mapping->viewportExt.height());
                dc.SelectFont(t.font);
                dc.SetTextColor(t.colour);
                dc.SetBkMode(TRANSPARENT);
                dc.SetTextAlign(t.centred ? TA_CENTER | TA_TOP : TA_LEFT | TA_TOP);
                dc.TextOut(t.at.x(), t.at.y(), t.text);
            }
        }
    });
    ASSERT_FALSE(own.isEmpty());
    EXPECT_TRUE(own == surface) << "the PDFs differ: " << own.size() << " and " << surface.size() << " bytes";
}
