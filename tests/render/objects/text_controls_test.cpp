// The rotatable-text control DECONTROL and the number-field control
// TNCONTROL: defaults, SETFONT, the placeholder word, and their painting in a
// real window in each rotation and alignment.
#include "fixture.h"

#include "support/window.h"
#include "render/fonts.h"
#include "render/object_text_controls.h"

#include <QWidget>

using namespace objtest;

namespace {

QImage Shot(WINDOW* control)
{
    return CaptureWindow(control);
}

// Left edges (x) of the vertical bands of dark pixels: the lines of turned text.
QList<int> DarkColumns(const QImage& img)
{
    QList<int> lefts;
    bool inBand = false;
    for (int x = 0; x < img.width(); ++x) {
        bool dark = false;
        for (int y = 0; y < img.height() && !dark; ++y)
            dark = IsDark(img.pixel(x, y));
        if (dark && !inBand)
            lefts << x;
        inBand = dark;
    }
    return lefts;
}

const QString kBold14 = MakeFontSpec(14, 700, QLatin1Char('0'), QLatin1Char('0'), QStringLiteral("Arial"), 0, 0, 0);

}  // namespace

class TextControlTest : public ::testing::Test {
protected:
    void SetUp() override { owner.SHOW(); }
    TestOwner owner;
};

TEST_F(TextControlTest, DefaultsAndSetFont)
{
    const QString def = QStringLiteral("10-1380000Arial") + QString(27, QLatin1Char(' ')) + "000000000";
    EXPECT_EQ(DefaultControlFontSpec(), def);
    EXPECT_EQ(def.size(), 51);
    auto* d = new DECONTROL(&owner, 3301, QPoint(10, 10), QSize(60, 100));
    auto* n = new TNCONTROL(&owner, 5001, QPoint(100, 10), QSize(100, 30));
    EXPECT_EQ(d->CROT, "C");
    EXPECT_EQ(d->CFNT, def);
    EXPECT_TRUE(d->CALIGN.isEmpty());
    EXPECT_TRUE(d->CTEXT.isEmpty());
    EXPECT_EQ(n->CROT, "C");
    EXPECT_EQ(n->CFNT, def);
    EXPECT_FALSE(n->LROMAN);
    EXPECT_FALSE(n->LRAND);

    struct Case { QString spec, rot; QString wantFont, wantRot; } cases[] = {
        {QString(), "L", def, "L"},          // empty spec: the default, rotation taken
        {kBold14, QString(), kBold14, "L"},  // empty rotation: the font only
        {"   ", "X", def, "L"},              // a letter outside "CLR" is ignored
        {kBold14, "R", kBold14, "R"},
        {kBold14, "LR", kBold14, "LR"},      // contained in "CLR"
        {kBold14, "C", kBold14, "C"},
    };
    for (const Case& c : cases) {
        d->SETFONT(c.spec, c.rot);
        n->SETFONT(c.spec, c.rot);
        EXPECT_EQ(d->CFNT, c.wantFont) << c.rot.toStdString();
        EXPECT_EQ(d->CROT, c.wantRot) << c.rot.toStdString();
        EXPECT_EQ(n->CFNT, c.wantFont);
        EXPECT_EQ(n->CROT, c.wantRot);
    }
}

TEST_F(TextControlTest, NumberWord)
{
    auto* n = new TNCONTROL(&owner, 5002, QPoint(10, 10), QSize(100, 30));
    struct Case { bool roman, rand; const char* word; } cases[] = {
        {false, false, "NUM"}, {false, true, "RAND"}, {true, false, "RNUM"}, {true, true, "RNUM"},
    };
    for (const Case& c : cases) {
        n->LROMAN = c.roman;
        n->LRAND = c.rand;
        EXPECT_EQ(n->WORD(), QLatin1String(c.word));
    }
}

TEST_F(TextControlTest, NumberFieldPlacement)
{
    auto* n = new TNCONTROL(&owner, 5003, QPoint(10, 10), QSize(160, 120));
    n->SETFONT(kBold14, "C");
    struct Case { QString rot, align; } cases[] = {
        {"C", "C"}, {"C", "L"}, {"C", "R"}, {"L", "L"}, {"L", "R"}, {"L", "C"}, {"R", "L"}, {"R", "R"}, {"R", ""},
    };
    for (const Case& c : cases) {
        n->SETFONT(QString(kBold14), c.rot);
        n->CALIGN = c.align;
        const QImage img = Shot(n);
        ASSERT_EQ(img.size(), QSize(160, 120));
        EXPECT_EQ(img.pixel(0, 0), qRgb(182, 252, 241));
        const QRect ink = BoxOf(img, IsDark);
        ASSERT_FALSE(ink.isEmpty()) << c.rot.toStdString() << c.align.toStdString();
        const std::string what = (c.rot + "/" + c.align).toStdString();
        if (c.rot == "C") {
            EXPECT_GT(ink.width(), ink.height()) << what;
            EXPECT_NEAR(ink.top(), 2 + 4, 4) << what;   // hangs 2 pixels below the top
            if (c.align == "C")
                EXPECT_NEAR(ink.center().x(), 80, 3) << what;
            else if (c.align == "L")
                EXPECT_NEAR(ink.left(), 2, 3) << what;
            else
                EXPECT_NEAR(ink.right(), 160 - 2, 3) << what;
        } else {
            EXPECT_GT(ink.height(), ink.width()) << what;   // turned
            if (c.rot == "L")
                EXPECT_NEAR(ink.left(), 2 + 4, 4) << what;
            else
                EXPECT_NEAR(ink.right(), 160 - 2 - 4, 4) << what;
            const bool atBottom = (c.rot == "L") == (c.align == "L");
            if (c.align == "L" || c.align == "R") {
                if (atBottom)
                    EXPECT_NEAR(ink.bottom(), 120 - 2, 3) << what;
                else
                    EXPECT_NEAR(ink.top(), 2, 3) << what;
            } else {
                EXPECT_NEAR(ink.center().y(), 60, 3) << what;
            }
        }
    }
    n->CALIGN = "C";
    n->SETFONT(kBold14, "C");
    EXPECT_TRUE(MatchesReference(Shot(n), QStringLiteral("tncontrol_num")));
}

TEST_F(TextControlTest, RotatableTextThreeRotations)
{
    auto* d = new DECONTROL(&owner, 3302, QPoint(10, 10), QSize(90, 160));
    d->CTEXT = QStringLiteral("First line   \r\nSecond\r\nThird");
    d->CALIGN = "L";

    // Turned left: lines read upwards from 2 pixels above the bottom, the
    // first at the left edge, each next one a line height further right.
    d->SETFONT(kBold14, "L");
    QImage img = Shot(d);
    EXPECT_EQ(img.pixel(0, 0), qRgb(245, 249, 185));
    QList<int> cols = DarkColumns(img);
    ASSERT_EQ(cols.size(), 3);
    EXPECT_NEAR(cols[0], 2 + 3, 4);
    EXPECT_LT(cols[0], cols[1]);
    QRect ink = BoxOf(img, IsDark);
    EXPECT_NEAR(ink.bottom(), 160 - 2, 3);
    EXPECT_TRUE(MatchesReference(img, QStringLiteral("decontrol_left")));

    // Turned right: the first line at the right edge, reading downwards from
    // the top for alignment "L".
    d->SETFONT(QString(), "R");
    d->SETFONT(kBold14, QString());
    img = Shot(d);
    cols = DarkColumns(img);
    ASSERT_EQ(cols.size(), 3);
    ink = BoxOf(img, IsDark);
    EXPECT_NEAR(ink.right(), 90 - 2 - 3, 4);
    EXPECT_NEAR(ink.top(), 2, 3);
    EXPECT_TRUE(MatchesReference(img, QStringLiteral("decontrol_right")));

    // Not turned (before the owner sets a rotation): lines across, top down.
    d->SETFONT(kBold14, "C");
    img = Shot(d);
    ink = BoxOf(img, IsDark);
    EXPECT_EQ(DarkBands(img, img.rect()).size(), 3);
    EXPECT_NEAR(ink.left(), 2, 3);

    // Centred: every line centred on the box's height.
    d->SETFONT(kBold14, "L");
    d->CALIGN = "C";
    d->CTEXT = QStringLiteral("Middle");
    ink = BoxOf(Shot(d), IsDark);
    EXPECT_NEAR(ink.center().y(), 80, 3);

    // An empty text paints the tinted box alone.
    d->CTEXT.clear();
    EXPECT_TRUE(BoxOf(Shot(d), IsDark).isEmpty());
}

TEST_F(TextControlTest, TextColourFromTheSpec)
{
    auto* n = new TNCONTROL(&owner, 5004, QPoint(10, 10), QSize(120, 40));
    n->SETFONT(MakeFontSpec(16, 700, QLatin1Char('0'), QLatin1Char('0'), QStringLiteral("Arial"), 255, 0, 0), "C");
    n->CALIGN = "C";
    auto red = [](QRgb c) { return qRed(c) > 200 && qGreen(c) < 80 && qBlue(c) < 80; };
    EXPECT_FALSE(BoxOf(Shot(n), red).isEmpty());
}
