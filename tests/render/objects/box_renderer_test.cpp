// The box renderer: box spec reading, scaled rectangles, wrapping, the line
// and stop rules of both text forms, alignment, pictures with the "assets\"
// fall-back, and reference images at each scale.
#include "fixture.h"

#include "render/box_renderer.h"
#include "render/fonts.h"
#include "render/pictures.h"

#include <cmath>

using namespace objtest;

namespace {

const QString kRect4 = QStringLiteral("    4    4  136  139");

QString ArialSpec(int points, int r = 0, int g = 0, int b = 0)
{
    return MakeFontSpec(points, 400, QLatin1Char('0'), QLatin1Char('0'), QStringLiteral("Arial"), r, g, b);
}

// Line height of a spec's font at a scale, as the renderer measures it.
int LineHeight(const QString& spec, double scale)
{
    QImage img(10, 10, QImage::Format_RGB32);
    DC dc(&img);
    dc.SelectFont(ROTFONT(BoxSpecFont(spec), 0, SCREENLOGPIXELS, scale));
    return GETTXHGT(&dc, QStringLiteral("Xg"));
}

bool IsRed(QRgb c) { return qRed(c) > 200 && qGreen(c) < 60 && qBlue(c) < 60; }

}  // namespace

TEST(BoxSpec, NumbersReadLikeTheStoredColumns)
{
    struct Case { const char* field; double value; } cases[] = {
        {"    4", 4}, {"00004", 4}, {"  139", 139}, {"-12  ", -12}, {" 2.5 ", 2.5},
        {"abcde", 0}, {"     ", 0}, {"  x12", 0}, {"12x34", 12},
    };
    for (const Case& c : cases) {
        const QString spec = QString(51, QLatin1Char(' ')) + QLatin1String(c.field) + "    0    0    0C";
        EXPECT_DOUBLE_EQ(BoxSpecX(spec), c.value) << c.field;
    }
    // A short spec reads the missing columns as 0 and left alignment.
    const QString shortSpec = QString(51, QLatin1Char(' ')) + "   10   20";
    EXPECT_EQ(BoxSpecY(shortSpec), 20);
    EXPECT_EQ(BoxSpecWidth(shortSpec), 0);
    EXPECT_EQ(BoxSpecAlign(shortSpec), QLatin1Char(' '));
    EXPECT_TRUE(BoxSpecIsBlank(" \t\r\n "));
    EXPECT_TRUE(BoxSpecIsBlank(QString()));
    EXPECT_FALSE(BoxSpecIsBlank(MakeImageSpec(4, 4, 140, 140)));
    EXPECT_EQ(MakeImageSpec(4, 4, 140, 140), QString(51, QLatin1Char(' ')) + "00004000040014000140 ");
    EXPECT_EQ(MakeBoxSpec(ArialSpec(14), 4, 4, 136, 139, QLatin1Char('C')).size(), 72);
}

TEST(BoxRenderer, ScaledRectanglesAtEveryScale)
{
    const QString spec = QString(51, QLatin1Char(' ')) + kRect4 + "C";
    struct Case { BOXSCALE s; QRect r; } cases[] = {
        {CARDGRIDSCALE, QRect(2, 2, 58, 60)},
        {CALLLISTSCALE, QRect(4, 4, 136, 139)},
        {PANELSCALE, QRect(6, 6, 204, 208)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BoxSpecRect(spec, QPoint(0, 0), c.s), c.r) << c.s.NUM << "/" << c.s.DEN;
    EXPECT_EQ(BoxSpecRect(spec, QPoint(130, 65), CARDGRIDSCALE), QRect(132, 67, 58, 60));
    EXPECT_EQ(BoxSpecCanvasRect(spec, QPoint(0, 0)), QRect(1, 1, 54, 55));
    EXPECT_EQ(BoxSpecCanvasRect(spec, QPoint(60, 119)), QRect(61, 120, 54, 55));
    // The card scale is exactly (value / 2) x 13 / 15 for every stored value.
    for (int v = 0; v <= 300; ++v) {
        EXPECT_EQ(CARDGRIDSCALE.Trunc(v), int(std::trunc(v * 13 / 30.0 + 1e-9))) << v;
        EXPECT_EQ(CARDGRIDSCALE.Ceil(v), int(std::ceil(v * 13 / 30.0 - 1e-9))) << v;
    }
    EXPECT_EQ(CARDGRIDSCALE.Trunc(150), 65);
}

TEST(BoxRenderer, WrapsLikeAnEditOfTheBoxWidth)
{
    const QString spec = MakeBoxSpec(ArialSpec(14), 4, 4, 80, 139, QLatin1Char('C'));
    const QStringList lines = BLOCKLOADBOX(spec, QStringLiteral("one two three four five\r\nsix"));
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines.last(), QStringLiteral("six"));   // the hard break starts a line
    QImage img(10, 10, QImage::Format_RGB32);
    DC dc(&img);
    dc.SelectFont(FONTOBJECT(BoxSpecFont(spec), 1).ToLogFont());
    for (const QString& l : lines)
        EXPECT_LE(GETTXLEN(&dc, l.trimmed()), 80 - 2 * 4) << l.toStdString();
    EXPECT_EQ(lines.join(QString()).remove(' '), QStringLiteral("onetwothreefourfivesix"));
    // A word wider than the box is broken where it reaches the edge.
    const QStringList word = BLOCKLOADBOX(spec, QString(40, QLatin1Char('W')));
    EXPECT_GT(word.size(), 1);
    EXPECT_EQ(word.join(QString()), QString(40, QLatin1Char('W')));
    // Blank spec: no edit at all; empty text: one empty line.
    EXPECT_TRUE(BLOCKLOADBOX(QString(72, QLatin1Char(' ')), QStringLiteral("text")).isEmpty());
    EXPECT_EQ(BLOCKLOADBOX(spec, QString()), QStringList{QString()});
    // Only the first lines when asked.
    EXPECT_EQ(BLOCKLOADBOX(spec, QStringLiteral("a\r\nb\r\nc"), 2), (QStringList{"a", "b"}));
    EXPECT_EQ(BLOCKLOADBOX(spec, QStringLiteral("one two three four five"), 1), QStringList{lines.first()});
}

TEST(BoxRenderer, MetafileFormStopRuleAndFirstLine)
{
    const QString font = ArialSpec(20);
    const int lh = LineHeight(font, 1);
    ASSERT_GT(lh, 10);
    struct Case { int height; QString text; int lines; } cases[] = {
        {lh * 5 / 2, QStringLiteral("AAA\r\nBBB\r\nCCC"), 2},   // 2.5 line heights: two lines
        {lh * 3, QStringLiteral("AAA\r\nBBB\r\nCCC"), 3},
        {lh / 2, QStringLiteral("AAA"), 1},                     // lower than a line: still drawn
        {0, QStringLiteral("AAA\r\nBBB"), 1},                   // no height: the first line only
    };
    for (const Case& c : cases) {
        const QString spec = MakeBoxSpec(font, 10, 10, 200, c.height, QLatin1Char('L'));
        const QImage img = Draw(QSize(260, 260), [&](DC& dc) {
            YUp(dc, 260, 260);
            BoxShowTextM(&dc, spec, c.text, QPoint(0, 0), CALLLISTSCALE);
        });
        EXPECT_EQ(DarkBands(img, QRect(0, 0, 260, 260)).size(), c.lines) << c.height;
        // The first line hangs from the rectangle's top edge.
        const QRect dark = BoxOf(img, IsDark);
        EXPECT_GE(dark.top(), 260 - (10 + c.height)) << c.height;
        EXPECT_LE(dark.top(), 260 - (10 + c.height) + lh / 2) << c.height;
    }
}

TEST(BoxRenderer, CanvasFormStopsTwoUnitsAboveTheBottom)
{
    const QString font = ArialSpec(40);   // 0.4 scale: 16 points on the canvas
    QImage probe(10, 10, QImage::Format_RGB32);
    int lh = 0;
    {
        DC dc(&probe);
        dc.SelectFont(FONTOBJECT(font, 0.4).ToLogFont());
        lh = GETTXHGT(&dc, QStringLiteral("test"));
    }
    ASSERT_GT(lh, 10);
    // Box height in canvas units = h / 2.5: lines fit while top - i lh >= 2.
    struct Case { int canvasHeight; QString text; int lines; } cases[] = {
        {2 * lh + 2, QStringLiteral("AAA\r\nBBB\r\nCCC"), 2},
        {2 * lh + 1, QStringLiteral("AAA\r\nBBB\r\nCCC"), 1},
        {lh / 2, QStringLiteral("AAA"), 1},                     // one line always
        {lh / 2, QStringLiteral("AAA\r\nBBB"), 0},              // more lines: none fits
    };
    for (const Case& c : cases) {
        const int h = int(std::ceil(c.canvasHeight * 2.5));
        const QString spec = MakeBoxSpec(font, 0, 0, 300, h, QLatin1Char('L'));
        ASSERT_EQ(BoxSpecCanvasRect(spec, QPoint()).height(), c.canvasHeight);
        const QImage img = Draw(QSize(200, 200), [&](DC& dc) {
            YUp(dc, 200, 200);
            BoxShowTextCanvas(&dc, spec, c.text, QPoint(0, 10));
        });
        EXPECT_EQ(DarkBands(img, QRect(0, 0, 200, 200)).size(), c.lines) << c.canvasHeight;
    }
}

TEST(BoxRenderer, AlignmentByColumn72)
{
    // Each line is placed by its own width w: "C" at X' + W'/2 - w/2, "R" at
    // X' + W' - w - 3, anything else (lower-case "c" and "r" included) at
    // X' + 3. The ink of the same line moves
    // with its placement, so the ink's left edge shows where it was put.
    const QString font = ArialSpec(20);
    const QString text = QStringLiteral("HHHH");
    int w = 0;
    {
        QImage probe(10, 10, QImage::Format_RGB32);
        DC dc(&probe);
        dc.SelectFont(ROTFONT(font, 0, SCREENLOGPIXELS, 1));
        w = GETTXLEN(&dc, text);
    }
    auto inkLeft = [&](QChar align) {
        const QString spec = MakeBoxSpec(font, 20, 20, 201, 100, align);
        const QImage img = Draw(QSize(300, 200), [&](DC& dc) {
            YUp(dc, 300, 200);
            BoxShowTextM(&dc, spec, text, QPoint(0, 0), CALLLISTSCALE);
        });
        return BoxOf(img, IsDark).left();
    };
    const int left = inkLeft(QLatin1Char('L'));
    const int bearing = left - (20 + 3);
    EXPECT_LE(std::abs(bearing), 3);
    EXPECT_EQ(inkLeft(QLatin1Char('C')) - bearing, 20 + 100 - w / 2);
    EXPECT_EQ(inkLeft(QLatin1Char('R')) - bearing, 20 + 201 - w - 3);
    EXPECT_EQ(inkLeft(QLatin1Char(' ')), left);
    EXPECT_EQ(inkLeft(QLatin1Char('x')), left);
    EXPECT_EQ(inkLeft(QLatin1Char('c')), left);
    EXPECT_EQ(inkLeft(QLatin1Char('r')), left);
}

TEST(BoxRenderer, TextColourComesFromTheSpec)
{
    const QString spec = MakeBoxSpec(ArialSpec(30, 255, 0, 0), 0, 0, 150, 150, QLatin1Char('C'));
    const QImage img = Draw(QSize(150, 150), [&](DC& dc) {
        YUp(dc, 150, 150);
        BoxShowTextM(&dc, spec, QStringLiteral("WW"), QPoint(0, 0), CALLLISTSCALE);
        EXPECT_EQ(dc.GetTextColor(), RGBCOLOR(255, 0, 0));   // left set on the surface
    });
    EXPECT_FALSE(BoxOf(img, IsRed).isEmpty());
}

TEST(BoxRenderer, BlankSpecsDrawNothing)
{
    METAFILE mf;
    {
        DC dc(&mf, QSize(150, 150));
        BoxShowTextM(&dc, QString(72, QLatin1Char(' ')), QStringLiteral("text"), QPoint(), CARDGRIDSCALE);
        BoxShowImageM(&dc, QString(), QStringLiteral("assets\\freespot.bmp"), QPoint(), CARDGRIDSCALE, 1);
        BoxShowTextCanvas(&dc, QStringLiteral("  \r\n"), QStringLiteral("text"), QPoint());
        dc.End();
    }
    EXPECT_EQ(mf.Count(), 0);
    // A text spec with an empty text shows nothing.
    const QImage img = Draw(QSize(100, 100), [&](DC& dc) {
        YUp(dc, 100, 100);
        BoxShowTextM(&dc, MakeBoxSpec(ArialSpec(14), 4, 4, 136, 139, QLatin1Char('C')), QString(), QPoint(),
                     CARDGRIDSCALE);
    });
    EXPECT_TRUE(BoxOf(img, IsDark).isEmpty());
}

TEST(BoxRenderer, FreeCentrePictureRectangles)
{
    TempData data;
    WritePicture(data.Path("assets/red.bmp"), 20, 20, [](int, int) { return qRgb(255, 0, 0); });
    struct Case { QString spec; QRect yDown; } cases[] = {
        // 59 x 59 with its upper-left corner 2 right of and 61 above the corner
        {QString(51, QLatin1Char(' ')) + "00004000040014000140 ", QRect(2, 100 - 61, 59, 59)},
        {QString(51, QLatin1Char(' ')) + "00004000040014200142 ", QRect(2, 100 - 62, 60, 60)},
    };
    for (const Case& c : cases) {
        const QImage img = Draw(QSize(100, 100), [&](DC& dc) {
            YUp(dc, 100, 100);
            BoxShowImageM(&dc, c.spec, QStringLiteral("assets\\red.bmp"), QPoint(0, 0), CARDGRIDSCALE, 1);
        });
        EXPECT_EQ(BoxOf(img, IsRed), c.yDown);
    }
    // At scale 1 a picture takes its full 136 x 139.
    const QImage full = Draw(QSize(150, 150), [&](DC& dc) {
        YUp(dc, 150, 150);
        BoxShowImageM(&dc, QString(51, QLatin1Char(' ')) + kRect4, data.Path("assets/red.bmp"), QPoint(0, 0),
                      CALLLISTSCALE);
    });
    EXPECT_EQ(BoxOf(full, IsRed), QRect(4, 150 - 143, 136, 139));
}

TEST(BoxRenderer, PictureFileFallsBackToAssets)
{
    TempData data;
    WritePicture(data.Path("assets/lion.bmp"), 8, 8, [](int, int) { return qRgb(255, 0, 0); });
    const QString spec = QString(51, QLatin1Char(' ')) + kRect4;
    struct Case { QString file; bool drawn; } cases[] = {
        {data.Path("assets/lion.bmp"), true},
        {QStringLiteral("/no/such/folder/lion.bmp"), true},     // gone: its name in assets
        {QStringLiteral("C:\\pictures\\LION.BMP"), true},       // stored Windows path
        {QStringLiteral("lion.bmp"), true},
        {QStringLiteral("tiger.bmp"), false},
        {QString(), false},
        {QStringLiteral("assets\\"), false},
    };
    for (const Case& c : cases) {
        const QImage img = Draw(QSize(150, 150), [&](DC& dc) {
            YUp(dc, 150, 150);
            BoxShowImageM(&dc, spec, c.file, QPoint(0, 0), CALLLISTSCALE);
        });
        EXPECT_EQ(!BoxOf(img, IsRed).isEmpty(), c.drawn) << c.file.toStdString();
    }
    // No room, or a negative size that would mirror it: no picture.
    for (const QString& rect : {QStringLiteral("    4    4    0  139"), QStringLiteral("    4    4  136    2"),
                                QStringLiteral("  140  140  -80  -80")}) {
        const QImage img = Draw(QSize(150, 150), [&](DC& dc) {
            YUp(dc, 150, 150);
            BoxShowImageM(&dc, QString(51, QLatin1Char(' ')) + rect, QStringLiteral("lion.bmp"), QPoint(0, 0),
                          CARDGRIDSCALE, 1);
        });
        EXPECT_TRUE(BoxOf(img, IsRed).isEmpty()) << rect.toStdString();
    }
    // An unreadable picture draws nothing and does not fail.
    QFile bad(data.Path("assets/bad.bmp"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("BM not a picture");
    bad.close();
    const QImage img = Draw(QSize(150, 150), [&](DC& dc) {
        YUp(dc, 150, 150);
        BoxShowImageM(&dc, spec, QStringLiteral("bad.bmp"), QPoint(0, 0), CALLLISTSCALE);
    });
    EXPECT_TRUE(BoxOf(img, IsDark).isEmpty());
}

// One set item with a picture and a two-line caption, drawn at every scale,
// compared with the reference images.
TEST(BoxRenderer, ReferenceImagesAtEachScale)
{
    TempData data;
    WritePicture(data.Path("assets/tile.bmp"), 40, 30, [](int x, int y) {
        return ((x / 10 + y / 10) % 2) ? qRgb(30, 120, 220) : qRgb(250, 200, 40);
    });
    SETITEM item;
    item.TEXTSPEC = MakeBoxSpec(MakeFontSpec(18, 700, QLatin1Char('0'), QLatin1Char('0'), QStringLiteral("Arial"),
                                             160, 0, 0),
                                4, 4, 136, 60, QLatin1Char('C'));
    item.TEXT = QStringLiteral("Lucky\r\nSeven");
    item.IMAGESPEC = MakeImageSpec(20, 70, 110, 70);
    item.IMAGEFILE = QStringLiteral("tile.bmp");

    struct Case { const char* name; BOXSCALE scale; int shrink; } cases[] = {
        {"box_card", CARDGRIDSCALE, 1},
        {"box_scale1", CALLLISTSCALE, 0},
        {"box_scale15", PANELSCALE, 0},
    };
    for (const Case& c : cases) {
        const int side = c.scale.Trunc(BOXUNITS) + 10;
        const QImage img = Draw(QSize(side, side), [&](DC& dc) {
            YUp(dc, side, side);
            const QPoint origin(5, 5);
            BoxShowImageM(&dc, item.IMAGESPEC, item.IMAGEFILE, origin, c.scale, c.shrink);
            BoxShowTextM(&dc, item.TEXTSPEC, item.TEXT, origin, c.scale);
        });
        EXPECT_TRUE(MatchesReference(img, QLatin1String(c.name)));
    }
    // The set grid's canvas form: 60 x 60 cells, fonts at 0.4.
    const QImage grid = Draw(QSize(70, 70), [&](DC& dc) {
        YUp(dc, 70, 70);
        BoxShowTextCanvas(&dc, item.TEXTSPEC, item.TEXT, QPoint(5, 5));
    });
    EXPECT_TRUE(MatchesReference(grid, QStringLiteral("box_setgrid")));
}

// Specs come from tables: absurd sizes, numbers and texts draw something or
// nothing, but never fail.
TEST(BoxRenderer, HostileSpecsAndTexts)
{
    TempData data;
    const QString huge = MakeBoxSpec(MakeFontSpec(9999, 700, QLatin1Char('1'), QLatin1Char('1'),
                                                  QStringLiteral("No Such Face At All"), 999, -5, 0),
                                     -99999, 99999, 99999, -9999, QLatin1Char('R'));
    const QString tiny = QStringLiteral("!") + QString(50, QLatin1Char('x')) + QStringLiteral("abcde") +
                         QString(30, QLatin1Char('\t'));
    const QString longText = QString(100000, QLatin1Char('W')) + QStringLiteral("\r\n") + QString(5000, QLatin1Char('\n'));
    for (const QString& spec : {huge, tiny, QString(72, QChar(0x00A0)), QStringLiteral("0")}) {
        const QImage img = Draw(QSize(100, 100), [&](DC& dc) {
            YUp(dc, 100, 100);
            BoxShowTextM(&dc, spec, longText, QPoint(0, 0), CARDGRIDSCALE);
            BoxShowTextCanvas(&dc, spec, longText, QPoint(0, 0));
            BoxShowImageM(&dc, spec, QStringLiteral("../../../../etc/passwd"), QPoint(0, 0), PANELSCALE);
        });
        EXPECT_EQ(img.size(), QSize(100, 100));
    }
}
