// The picture controls ACONTROL and TCONTROL: file names with the "assets\"
// fall-back, the refusal of undecodable frame pictures, fitted and stretched
// painting in a real window, the frame picture's composition of the layout
// beneath it, GETZOOMWIDTH and GETZOOMHEIGHT, and the right click.
#include "fixture.h"

#include "support/window.h"
#include "render/object_text_controls.h"
#include "render/picture_controls.h"
#include "render/pictures.h"
#include "render/rich_field.h"
#include "support/scripted.h"

#include <QWidget>

using namespace objtest;

namespace {

QImage ControlShot(WINDOW* control)
{
    return CaptureWindow(control);
}

bool IsPureRed(QRgb c) { return qRed(c) > 200 && qGreen(c) < 60 && qBlue(c) < 60; }
bool IsGreen(QRgb c) { return qGreen(c) > 200 && qRed(c) < 60 && qBlue(c) < 60; }
bool IsPureBlue(QRgb c) { return qBlue(c) > 200 && qRed(c) < 60 && qGreen(c) < 60; }

QString Solid(const QString& path, int w, int h, QRgb colour)
{
    return WritePicture(path, w, h, [colour](int, int) { return colour; });
}

// An OBJECTSPEC with the picture columns: 72 layer, 73 fit ("B"), 74 frame
// ("T"), 77-79 rotation.
QString ObjectSpec(QChar layer, bool fit, bool frame, int degrees = 0)
{
    QString s(80, QLatin1Char(' '));
    s[71] = layer;
    s[72] = fit ? QLatin1Char('B') : QLatin1Char(' ');
    s[73] = frame ? QLatin1Char('T') : QLatin1Char(' ');
    const QString d = QString::number(degrees).rightJustified(3, QLatin1Char(' '));
    s.replace(76, 3, d);
    s[79] = QLatin1Char('I');
    return s;
}

// A descriptor of another kind (column 80).
QString KindSpec(QChar kind)
{
    return QString(79, QLatin1Char(' ')) + kind;
}

// Stands in for the layout window's painters beneath a frame picture: the
// picture of a picture slot at its box (y down), the background AND-blended,
// a frame picture with its key colour left out.
void PaintPictureBeneath(const TestOwner& owner, int slot, DC& dc)
{
    const LAYOUTSLOT s = owner.layoutSlots.value(slot - 1);
    WINDOW* control = owner.slotControls.value(slot - 1);
    if (s.OBJECTSPEC.size() < 80 || s.OBJECTSPEC[79] != QLatin1Char('I') || !control)
        return;
    const QPoint o = control->ORIGIN();
    const QSize z = control->SIZE();
    const int top = owner.topY - o.y() - z.height();
    if (s.OBJECTSPEC[71] == QLatin1Char('B')) {
        _STRETCHDIBA(&dc, o.x() + 1, top + 1, z.width(), z.height() + 1, dynamic_cast<ACONTROL*>(control)->FILENAME(), 0);
    } else if (auto* t = dynamic_cast<TCONTROL*>(control)) {
        _STRETCHDIBT(&dc, o.x() + 1, top - 2, z.width(), z.height() + 1, t->FILENAME(), 0);
    } else if (auto* a = dynamic_cast<ACONTROL*>(control)) {
        a->IMAGE().DRAW(dc, o.x() + 2, top, z.width() - 2, z.height() - 2);
    }
}

}  // namespace

class PictureControlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        GuiTest::SetScripted(true);
        GuiTest::ClearBoxes();
        owner.SHOW();
    }
    void TearDown() override { GuiTest::SetScripted(false); }
    TempData data;
    TestOwner owner;
};

// A picture file is decoded once however often it is drawn: every ask gives
// the same pixels (turned pictures too), until the file changes.
TEST_F(PictureControlTest, DecodedPicturesAreKeptByFileUntilItChanges)
{
    ForgetDecodedPictures();
    const QString pic = Solid(data.Path("assets/kept.bmp"), 50, 40, qRgb(255, 0, 0));
    const PICTURE first = DecodedPicture(pic);
    ASSERT_FALSE(first.IsNull());
    EXPECT_EQ(DecodedPicture(pic).Handle(), first.Handle());
    EXPECT_EQ(DecodedPicture(QStringLiteral("  ") + pic + QStringLiteral(" ")).Handle(), first.Handle());
    // Turned as a picture object turns it; a whole turn is the picture itself.
    const PICTURE turned = DecodedPicture(pic, 90);
    EXPECT_EQ(QSize(turned.Width(), turned.Height()), QSize(40, 50));
    EXPECT_EQ(DecodedPicture(pic, 90).Handle(), turned.Handle());
    EXPECT_EQ(DecodedPicture(pic, 360).Handle(), first.Handle());
    IMAGEOBJECT shown;
    ASSERT_TRUE(shown.LOAD(pic));
    shown.ROTATEDEG(90);
    EXPECT_EQ(QSize(shown.WIDTH(), shown.HEIGHT()), QSize(40, 50));

    // A new picture under the same name is decoded anew.
    Solid(pic, 30, 20, qRgb(0, 0, 255));
    const PICTURE changed = DecodedPicture(pic);
    EXPECT_EQ(QSize(changed.Width(), changed.Height()), QSize(30, 20));
    EXPECT_NE(changed.Handle(), first.Handle());
    EXPECT_EQ(QSize(DecodedPicture(pic, 90).Width(), DecodedPicture(pic, 90).Height()), QSize(20, 30));

    // Missing and undecodable files give no picture.
    EXPECT_TRUE(DecodedPicture(data.Path("assets/none.bmp")).IsNull());
    EXPECT_TRUE(DecodedPicture(QString()).IsNull());
    QFile bad(data.Path("assets/bad.bmp"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("BM not a picture");
    bad.close();
    EXPECT_TRUE(DecodedPicture(bad.fileName()).IsNull());
}

TEST_F(PictureControlTest, ZoomSizes)
{
    const QString pic = Solid(data.Path("assets/p50x40.bmp"), 50, 40, qRgb(255, 0, 0));
    struct Case { QSize control; int w, h; } cases[] = {
        {{102, 102}, 50, 40},     // fits: never enlarged
        {{52, 102}, 50, 41},      // rw = 1, rh = 2.5: width of the box, height 40 x 1 + 1
        {{27, 102}, 25, 21},      // half as wide
        {{202, 22}, 26, 20},      // height bound: 50 x 0.5 + 1
    };
    for (const Case& c : cases) {
        auto* a = new ACONTROL(&owner, 4101, QPoint(0, 0), c.control);
        ASSERT_EQ(a->FILENAME(pic), pic);
        EXPECT_EQ(GETZOOMWIDTH(a), c.w) << c.control.width() << "x" << c.control.height();
        EXPECT_EQ(GETZOOMHEIGHT(a), c.h) << c.control.width() << "x" << c.control.height();
        auto* t = new TCONTROL(&owner, 4701, QPoint(0, 0), c.control, 0, false, pic);
        EXPECT_EQ(GETZOOMWIDTH(t), c.w);
        EXPECT_EQ(GETZOOMHEIGHT(t), c.h);
    }
    EXPECT_EQ(GETZOOMWIDTH(nullptr), 100);
    EXPECT_EQ(GETZOOMHEIGHT(nullptr), 100);
    auto* other = new DECONTROL(&owner, 3301, QPoint(0, 0), QSize(40, 40));
    EXPECT_EQ(GETZOOMWIDTH(other), 100);
    EXPECT_EQ(GETZOOMHEIGHT(other), 100);
    auto* empty = new ACONTROL(&owner, 4102, QPoint(0, 0), QSize(40, 30));
    EXPECT_EQ(GETZOOMWIDTH(empty), 38);    // no picture: the box
    EXPECT_EQ(GETZOOMHEIGHT(empty), 28);
}

TEST_F(PictureControlTest, PictureFileNamesFallBackToAssets)
{
    const QString lion = Solid(data.Path("assets/lion.bmp"), 8, 8, qRgb(255, 0, 0));
    auto* a = new ACONTROL(&owner, 4103, QPoint(0, 0), QSize(50, 50));
    EXPECT_EQ(a->FILENAME(), QString());
    EXPECT_EQ(a->FILENAME(QStringLiteral("lion.bmp")), lion);          // bare name: the assets path
    EXPECT_EQ(a->FILENAME(), lion);
    EXPECT_EQ(a->FILENAME(QStringLiteral("/gone/away/lion.bmp")), lion);
    EXPECT_EQ(a->FILENAME(QStringLiteral("tiger.bmp")), QString());    // nowhere: unchanged
    EXPECT_EQ(a->FILENAME(), lion);
    EXPECT_EQ(a->IMAGEWIDTH(), 8);

    auto* t = new TCONTROL(&owner, 4702, QPoint(0, 0), QSize(50, 50));
    EXPECT_EQ(t->IMAGEWIDTH(), 0);
    EXPECT_EQ(t->FILENAME(QStringLiteral("LION.BMP")), lion);
    EXPECT_EQ(t->FILENAME(), lion);
    EXPECT_EQ(t->FILENAME(QStringLiteral("tiger.bmp")), QString());
    EXPECT_EQ(t->FILENAME(), lion);
    EXPECT_TRUE(GuiTest::Boxes().isEmpty());
}

TEST_F(PictureControlTest, FrameRefusesAnUndecodableFile)
{
    const QString good = Solid(data.Path("assets/frame.bmp"), 20, 10, qRgb(0, 255, 0));
    QFile bad(data.Path("assets/broken.bmp"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("BM\x10\x00 definitely not a bitmap");
    bad.close();
    auto* t = new TCONTROL(&owner, 4703, QPoint(0, 0), QSize(50, 50), 0, false, good);
    EXPECT_EQ(t->IMAGEWIDTH(), 20);             // loaded by the constructor ...
    EXPECT_TRUE(t->FILENAME().isEmpty());       // ... without setting the file name
    t->FILENAME(good);
    EXPECT_EQ(t->FILENAME(data.Path("assets/broken.bmp")), good);
    ASSERT_EQ(GuiTest::Boxes().size(), 1);
    EXPECT_EQ(GuiTest::Boxes()[0].TITLE, QStringLiteral("Invalid image file"));
    EXPECT_EQ(GuiTest::Boxes()[0].TEXT, QStringLiteral("File chosen is invalid for use as frame image."));
    EXPECT_EQ(t->FILENAME(), good);
    EXPECT_EQ(t->IMAGEWIDTH(), 20);
    t->DESTROY();
    EXPECT_TRUE(t->PBITMAP.IsNull());
}

TEST_F(PictureControlTest, RightClickDisables)
{
    auto* a = new ACONTROL(&owner, 4104, QPoint(0, 0), QSize(50, 50));
    auto* t = new TCONTROL(&owner, 4704, QPoint(60, 0), QSize(50, 50));
    for (WINDOW* c : {static_cast<WINDOW*>(a), static_cast<WINDOW*>(t)}) {
        MOUSEEVENT left;
        left.BUTTON = MOUSELEFT;
        c->MOUSEBUTTONDOWN(left);
        EXPECT_TRUE(c->ISENABLED());
        MOUSEEVENT right;
        right.BUTTON = MOUSERIGHT;
        c->MOUSEBUTTONDOWN(right);
        EXPECT_FALSE(c->ISENABLED());
    }
}

TEST_F(PictureControlTest, PictureControlPaintsFittedOrStretched)
{
    const QString pic = Solid(data.Path("assets/p50x40.bmp"), 50, 40, qRgb(255, 0, 0));
    auto* a = new ACONTROL(&owner, 4105, QPoint(10, 10), QSize(102, 102));
    a->FILENAME(pic);
    EXPECT_EQ(BoxOf(ControlShot(a), IsPureRed), QRect(1, 1, 100, 100));
    a->IMAGEFIT(true);
    EXPECT_EQ(BoxOf(ControlShot(a), IsPureRed), QRect(1, 1, 50, 40));
}

TEST_F(PictureControlTest, FramePictureFittedAndStretched)
{
    // 400 x 200 in a 100 x 100 control: fitted r = 0.25, 100 x 50 at the top left.
    const QString pic = Solid(data.Path("assets/wide.bmp"), 400, 200, qRgb(0, 255, 0));
    auto* t = new TCONTROL(&owner, 4705, QPoint(10, 10), QSize(100, 100), 0, false, pic);
    t->FILENAME(pic);
    EXPECT_EQ(BoxOf(ControlShot(t), IsGreen), QRect(0, 0, 100, 100));
    t->IMAGEFIT(true);
    EXPECT_TRUE(t->IMAGEFIT());
    EXPECT_EQ(BoxOf(ControlShot(t), IsGreen), QRect(0, 0, 100, 50));
    t->ROTATION(90);
    EXPECT_EQ(t->NROTATION, 90);
    EXPECT_FALSE(BoxOf(ControlShot(t), IsGreen).isEmpty());
}

TEST_F(PictureControlTest, FrameShowsTheLayoutBeneathThroughTheKeyColour)
{
    owner.endX = 300;
    owner.topY = 200;
    // A frame: key colour with a 10-pixel black border.
    const QString framePic = WritePicture(data.Path("assets/frame.bmp"), 100, 100, [](int x, int y) {
        const bool border = x < 10 || y < 10 || x >= 90 || y >= 90;
        return border ? qRgb(0, 0, 0) : qRgb(220, 196, 223);
    });
    const QString red = Solid(data.Path("assets/red.bmp"), 10, 10, qRgb(255, 0, 0));
    const QString blue = Solid(data.Path("assets/blue.bmp"), 10, 10, qRgb(0, 0, 255));
    auto* frame = new TCONTROL(&owner, 4701, QPoint(50, 50), QSize(100, 100), 0, false, framePic);
    frame->FILENAME(framePic);
    // An ordinary picture covering the left half of the frame, a background
    // picture covering its right half, a rotatable text elsewhere.
    auto* left = new ACONTROL(&owner, 4102, QPoint(40, 40), QSize(62, 120));
    left->FILENAME(red);
    auto* back = new ACONTROL(&owner, 4103, QPoint(100, 40), QSize(80, 120));
    back->FILENAME(blue);
    auto* text = new DECONTROL(&owner, 3304, QPoint(200, 10), QSize(30, 80));
    // Beneath the background, a layer "U" picture over the lower right part:
    // the background is AND-blended with it (green AND blue is black).
    const QString yellow = Solid(data.Path("assets/yellow.bmp"), 10, 10, qRgb(255, 255, 0));
    auto* under = new ACONTROL(&owner, 4105, QPoint(100, 40), QSize(80, 52));
    under->FILENAME(yellow);
    // A second frame elsewhere on the canvas, whose picture (solid green
    // where it is not key-coloured) shows in the first frame's top right.
    const QString frame2Pic = WritePicture(data.Path("assets/frame2.bmp"), 40, 40, [](int x, int y) {
        return x >= 20 && y < 20 ? qRgb(0, 255, 0) : qRgb(220, 196, 223);
    });
    auto* frame2 = new TCONTROL(&owner, 4706, QPoint(90, 110), QSize(40, 40), 0, false, frame2Pic);
    frame2->FILENAME(frame2Pic);
    auto* text2 = new DECONTROL(&owner, 3307, QPoint(240, 10), QSize(30, 80));
    auto* rich5 = new MULTIRICH(&owner, 6005, QPoint(0, 0), QSize(30, 30));
    auto* rich6 = new MULTIRICH(&owner, 6006, QPoint(0, 0), QSize(30, 30));
    owner.layoutSlots = {
        {ObjectSpec(QLatin1Char('T'), false, true), {}},
        {ObjectSpec(QLatin1Char(' '), false, false), {}},
        {ObjectSpec(QLatin1Char('B'), false, false), {}},
        {KindSpec(QLatin1Char('D')), {}},
        {KindSpec(QLatin1Char('R')), {}},
        {KindSpec(QLatin1Char('R')), {}},
        {KindSpec(QLatin1Char('D')), {}},
        {ObjectSpec(QLatin1Char('U'), false, false), {}},
        {ObjectSpec(QLatin1Char(' '), false, true), {}},
        {QString(), {}},
    };
    owner.slotControls = {frame, left, back, text, rich5, rich6, text2, under, frame2, nullptr};
    // The layout's layer order beneath the frame of slot 1: pictures by
    // layer (U, B, O, blank), each from the last slot to the first, then
    // rotatable texts from the last slot to the first, rich texts from the
    // first.
    owner.underlay = {8, 3, 9, 2, 7, 4, 5, 6};
    owner.onUnder = [&](int slot, DC& dc) { PaintPictureBeneath(owner, slot, dc); };
    const QImage shot = ControlShot(frame);
    ASSERT_EQ(shot.size(), QSize(100, 100));
    // Border stays black; inside, the left part shows the red picture, the
    // right part the background picture, AND-blended where the layer "U"
    // picture lies beneath it, and the other frame's picture.
    EXPECT_TRUE(IsDark(shot.pixel(3, 50)));
    EXPECT_TRUE(IsPureRed(shot.pixel(20, 50)));
    EXPECT_TRUE(IsPureBlue(shot.pixel(60, 40)));
    EXPECT_TRUE(IsDark(shot.pixel(60, 80)));          // yellow AND blue
    EXPECT_TRUE(IsGreen(shot.pixel(70, 15)));         // the other frame's green
    EXPECT_FALSE(BoxOf(shot, [](QRgb c) { return c == qRgb(220, 196, 223); }).isValid());
    // The frame asks its owner what lies beneath it and paints that in the
    // owner's order. One paint of the frame composes once.
    ASSERT_GE(owner.underCalls.size(), 8);
    EXPECT_EQ(owner.underCalls.mid(0, 8), owner.underlay);
    ASSERT_FALSE(owner.underlayAsked.isEmpty());
    EXPECT_EQ(owner.underlayAsked.first(), frame);
    EXPECT_TRUE(MatchesReference(shot, QStringLiteral("tcontrol_frame")));
}

TEST_F(PictureControlTest, PictureObjectTurns)
{
    const QString pic = Solid(data.Path("assets/p50x40.bmp"), 50, 40, qRgb(255, 0, 0));
    auto* a = new ACONTROL(&owner, 4106, QPoint(10, 10), QSize(102, 102));
    a->FILENAME(pic);
    a->IMAGE().ROTATEDEG(90);
    EXPECT_EQ(a->IMAGEWIDTH(), 40);
    EXPECT_EQ(a->IMAGEHEIGHT(), 50);
    a->IMAGE().ROTATEDEG(180);     // from the picture as loaded: no adding up
    EXPECT_EQ(a->IMAGEWIDTH(), 50);
    a->IMAGEFIT(true);
    EXPECT_EQ(BoxOf(ControlShot(a), IsPureRed), QRect(1, 1, 50, 40));
}

TEST_F(PictureControlTest, PictureDialogsBuildTheirPictureControl)
{
    RegisterPictureControlClasses();
    for (auto [dialog, id] : {std::pair{"DlgBImages", 110}, std::pair{"DlgImages", 111}}) {
        auto* dlg = new DIALOGWINDOW(&owner, QLatin1String(dialog), false);
        ASSERT_TRUE(dlg->TEMPLATEFOUND()) << dialog;
        auto* pic = dlg->CONTROLWITHID<ACONTROL>(id);
        ASSERT_NE(pic, nullptr) << dialog;
        EXPECT_FALSE(pic->ISENABLED());
        EXPECT_GT(pic->SIZE().width(), 100);
        EXPECT_GT(pic->SIZE().height(), 100);
        const QString lion = Solid(data.Path("assets/lion.bmp"), 8, 8, qRgb(255, 0, 0));
        EXPECT_EQ(pic->FILENAME(QStringLiteral("lion.bmp")), lion);
        dlg->DESTROY();
    }
}
