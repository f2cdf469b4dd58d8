/*
 * Tests the box editor's frame geometry and field-spec helpers, where y counts upward from the
 * frame's bottom. GrabAt picks the handle under a press and its corner, DragFrame uses that grab
 * and corner to turn a pointer step into a new frame clamped to a BOXCANVAS, and ReleasedControl
 * turns the final frame back into the control. Alongside these run checks on where new fields are
 * placed, their 72-character specs, how the window fits the client area, where preview lines go,
 * and how picture names and line breaks are converted.
 */
#include "sets/core/boxfields.h"
#include "sets/core/boxframe.h"
#include "sets/core/setdata.h"

#include <gtest/gtest.h>

namespace {

// Presses on a handle and drags by (dx, dy); the frame the drag makes, or
// the frame unchanged when the step is refused.
QRect Drag(const QRect& frame, QPoint press, QPoint by, const BOXCANVAS& canvas, bool* taken = nullptr)
{
    // GrabAt fills corner with the grabbed handle's origin, which DragFrame needs to place the
    // frame; out starts as the frame so a refused step returns it unchanged.
    QPoint corner;
    const BOXGRAB grab = GrabAt(frame, press, &corner);
    QRect out = frame;
    const bool ok = DragFrame(grab, frame, frame.size(), corner, press, press + by, canvas, &out);
    if (taken)
        *taken = ok;
    return out;
}

}  // namespace

TEST(BoxFrame, FrameAndHandlesAroundAControl)
{
    const QRect control(20, 30, 50, 40);
    // The frame grows the control by 2 on each side: 20-2=18, 30-2=28, 50+4=54, 40+4=44.
    const QRect frame = FrameAround(control);
    EXPECT_EQ(frame, QRect(18, 28, 54, 44));
    EXPECT_EQ(ControlInFrame(frame), control);
    // Each 4x4 handle starts at its edge's midpoint along the edge and straddles the edge by 2
    // across it: top x 18+27=45, y 72-2=70; right x 72-2=70, y 28+22=50; corner at 70,70.
    const BOXHANDLES h = HandlesOf(frame);
    // L 18, B 28, W 54, H 44, R 72, T 72.
    EXPECT_EQ(h.TOP, QRect(45, 70, 4, 4));
    EXPECT_EQ(h.RIGHT, QRect(70, 50, 4, 4));
    EXPECT_EQ(h.BOTTOM, QRect(45, 26, 4, 4));
    EXPECT_EQ(h.LEFT, QRect(16, 50, 4, 4));
    EXPECT_EQ(h.CORNER, QRect(70, 70, 4, 4));
    // The text gives the control's place and size, not the frame's.
    EXPECT_EQ(PositionText(frame), QStringLiteral("Position:   20,30  Size:   50,40"));
}

TEST(BoxFrame, PressesGrabHandlesBeforeTheFrame)
{
    // Handles are tested before the frame body: (72,72) falls in the corner handle (70..73), and
    // (30,40) is inside the frame but on no handle, so it moves. For a move the corner is the
    // frame's own origin 18,28.
    const QRect frame(18, 28, 54, 44);
    struct Case {
        QPoint p;
        BOXGRAB grab;
        QPoint corner;
        QString pointer;
    } cases[] = {
        {{46, 71}, GRABTOP, {45, 70}, "IDC_SIZET"},
        {{71, 51}, GRABRIGHT, {70, 50}, "IDC_SIZER"},
        {{72, 72}, GRABCORNER, {70, 70}, "IDC_SIZEDUR"},
        {{47, 27}, GRABBOTTOM, {45, 26}, "IDC_SIZET"},
        {{17, 52}, GRABLEFT, {16, 50}, "IDC_SIZER"},
        {{30, 40}, GRABMOVE, {18, 28}, ""},
        {{18, 28}, GRABMOVE, {18, 28}, ""},   // edges count as inside
        {{10, 10}, GRABNONE, {0, 0}, ""},
        {{73, 40}, GRABNONE, {0, 0}, ""},
    };
    for (const Case& c : cases) {
        QPoint corner;
        EXPECT_EQ(GrabAt(frame, c.p, &corner), c.grab) << c.p.x() << "," << c.p.y();
        // The corner is compared only when a grab was made; for GRABNONE its value is not checked.
        if (c.grab != GRABNONE) {
            EXPECT_EQ(corner, c.corner) << c.p.x() << "," << c.p.y();
        }
        // Top and bottom share one pointer name, left and right another; a move or a miss gives an
        // empty name.
        EXPECT_EQ(PointerOverHandle(frame, c.p), c.pointer) << c.p.x() << "," << c.p.y();
    }
}

TEST(BoxFrame, DragStepsClampToTheCanvasAndTheSmallestFrame)
{
    // Clamps on a 150x150 canvas keep a 2 margin: a move right by 100 stops at x 150-2-54=94, a
    // top drag at height 150-2-28=120. Single-edge drags stop at 8 except the bottom, which with
    // the corner may go to 4; the bottom keeps the top at 72, so y 68 height 4.
    const BOXCANVAS canvas{150, 150, false};
    const QRect frame(18, 28, 54, 44);   // control 20, 30, 50 x 40
    struct Case {
        const char* what;
        QPoint press, by;
        QRect out;
    } cases[] = {
        {"move", {30, 40}, {10, 5}, {28, 33, 54, 44}},
        {"move past the right edge", {30, 40}, {100, 0}, {94, 28, 54, 44}},
        {"move past the left edge", {30, 40}, {-30, 0}, {2, 28, 54, 44}},
        {"move past the top", {30, 40}, {0, 100}, {18, 104, 54, 44}},
        {"move below the bottom", {30, 40}, {0, -30}, {18, 2, 54, 44}},
        {"top up", {46, 71}, {0, 10}, {18, 28, 54, 54}},
        {"top to the canvas top", {46, 71}, {0, 200}, {18, 28, 54, 120}},
        {"top down to the smallest", {46, 71}, {0, -60}, {18, 28, 54, 8}},
        {"right out", {71, 51}, {20, 0}, {18, 28, 74, 44}},
        {"right to the canvas edge", {71, 51}, {78, 0}, {18, 28, 130, 44}},
        {"right in to the smallest", {71, 51}, {-60, 0}, {18, 28, 8, 44}},
        {"corner out", {72, 72}, {10, 10}, {18, 28, 64, 54}},
        {"corner in to the smallest", {72, 72}, {-60, -60}, {18, 28, 4, 4}},
        {"bottom down", {47, 27}, {0, -10}, {18, 18, 54, 54}},
        {"bottom to the canvas", {47, 27}, {0, -26}, {18, 2, 54, 70}},
        {"bottom up to the smallest", {47, 27}, {0, 100}, {18, 68, 54, 4}},
        {"left out", {17, 52}, {-10, 0}, {8, 28, 64, 44}},
        {"left past the edge", {17, 52}, {-16, 0}, {2, 28, 70, 44}},
        {"left in to the smallest", {17, 52}, {100, 0}, {64, 28, 8, 44}},
    };
    for (const Case& c : cases) {
        bool taken = false;
        EXPECT_EQ(Drag(frame, c.press, c.by, canvas, &taken), c.out) << c.what;
        EXPECT_TRUE(taken) << c.what;
    }
}

TEST(BoxFrame, GuardsRefuseStepsOutsideTheCanvas)
{
    // A step is refused when the pointer lands on 0 or 150 or beyond, even if the frame could be
    // clamped.
    const BOXCANVAS canvas{150, 150, false};
    const QRect frame(18, 28, 54, 44);
    struct Case {
        const char* what;
        QPoint press, to;
    } cases[] = {
        {"move with the pointer at the bottom edge", {30, 40}, {40, 0}},
        {"move with the pointer past the right", {30, 40}, {150, 60}},
        {"top with the pointer below the canvas", {46, 71}, {46, -3}},
        {"right with the pointer left of the canvas", {71, 51}, {0, 51}},
        {"bottom with the pointer above the canvas", {47, 27}, {47, 150}},
        {"left past the right", {17, 52}, {151, 52}},
    };
    for (const Case& c : cases) {
        QPoint corner;
        const BOXGRAB grab = GrabAt(frame, c.press, &corner);
        QRect out = frame;
        // A refused step leaves out untouched, so the frame stays as it was.
        EXPECT_FALSE(DragFrame(grab, frame, frame.size(), corner, c.press, c.to, canvas, &out)) << c.what;
        EXPECT_EQ(out, frame) << c.what;
    }
    QRect out;
    // With nothing grabbed every step is refused.
    EXPECT_FALSE(DragFrame(GRABNONE, frame, frame.size(), {0, 0}, {30, 40}, {40, 50}, canvas, &out));
}

TEST(BoxFrame, AMoveKeepsClearOfTheScrollBarBand)
{
    const QRect frame(18, 28, 54, 44);
    const BOXCANVAS plain{150, 150, false}, scrolled{150, 150, true};
    // Without a scroll bar a move down by 26 stops at the 2 margin.
    EXPECT_EQ(Drag(frame, {30, 40}, {0, -26}, plain).y(), 2);
    // With the scroll bar band the move stops 17 higher, at 19.
    EXPECT_EQ(Drag(frame, {30, 40}, {0, -26}, scrolled).y(), 19);   // the control's bottom at 21
    // The bottom handle may still go down to the canvas.
    EXPECT_EQ(Drag(frame, {47, 27}, {0, -26}, scrolled).y(), 2);
}

TEST(BoxFrame, ATooWideFrameKeepsItsRightEdgeInside)
{
    const BOXCANVAS canvas{100, 100, false};
    const QRect frame(0, 10, 120, 20);
    // Wider than the canvas, the frame is placed by its right edge: 100-2-120=-22, so its left
    // edge leaves the canvas.
    EXPECT_EQ(Drag(frame, {50, 20}, {1, 0}, canvas).x(), 100 - 2 - 120);
}

TEST(BoxFrame, ReleaseAppliesTheFrame)
{
    const QRect control(20, 30, 50, 40);
    const QRect frame(28, 40, 64, 54);
    // A move keeps the control's size 50x40 and takes the frame's origin plus 2.
    EXPECT_EQ(ReleasedControl(GRABMOVE, control, frame), QRect(30, 42, 50, 40));
    // Top, right and corner keep the control's origin 20,30 and take the frame size less 4:
    // 64-4=60, 54-4=50.
    EXPECT_EQ(ReleasedControl(GRABTOP, control, frame), QRect(20, 30, 60, 50));
    EXPECT_EQ(ReleasedControl(GRABRIGHT, control, frame), QRect(20, 30, 60, 50));
    EXPECT_EQ(ReleasedControl(GRABCORNER, control, frame), QRect(20, 30, 60, 50));
    // Bottom and left change the origin too, so both place and size come from the frame.
    EXPECT_EQ(ReleasedControl(GRABBOTTOM, control, frame), QRect(30, 42, 60, 50));
    EXPECT_EQ(ReleasedControl(GRABLEFT, control, frame), QRect(30, 42, 60, 50));
    // A GRABNONE release leaves the control as it was.
    EXPECT_EQ(ReleasedControl(GRABNONE, control, frame), control);
    // A frame of 4 gives a control of 0.
    EXPECT_EQ(ReleasedControl(GRABBOTTOM, control, QRect(18, 66, 54, 4)).height(), 0);
}

TEST(BoxFrame, NewFieldsKeepOffTheRightAndTopEdges)
{
    // In these cases points up to 150,155 (200-50, 205-50) are kept, and any past them go to
    // 144,149.
    EXPECT_EQ(NewFieldPlace({170, 180}, 200, 205), QPoint(144, 149));
    EXPECT_EQ(NewFieldPlace({20, 30}, 200, 205), QPoint(20, 30));
    EXPECT_EQ(NewFieldPlace({150, 155}, 200, 205), QPoint(150, 155));
    EXPECT_EQ(NewFieldPlace({151, 156}, 200, 205), QPoint(144, 149));
    EXPECT_EQ(DefaultAddPoint(150), QPoint(0, 50));
    // The spec is 42 characters of prefix and padding, then x, y, width and height as five
    // zero-padded digits each from offset 51, then the alignment letter.
    EXPECT_EQ(NewTextFieldSpec(20, 30),
              QStringLiteral("10-1340000Arial") + QString(27, QLatin1Char(' '))
                  + QStringLiteral("0000000000002000030") + QStringLiteral("0005000050C"));
    EXPECT_EQ(NewTextFieldSpec(20, 30).size(), 72);
    EXPECT_EQ(NewImageFieldSpec(144, 149).size(), 72);
    // A picture spec ends in a blank where a text spec has its alignment letter.
    EXPECT_EQ(NewImageFieldSpec(144, 149).mid(51), QStringLiteral("00144001490005000050 "));
}

TEST(BoxFrame, WindowFitsTheClientArea)
{
    struct Case {
        int cw, ch;
        BOXWINDOWFIT fit;
    } cases[] = {
        {800, 600, {150, 205, 325, 197, false, false}},
        {120, 600, {120, 205, 0, 197, true, false}},
        {800, 180, {150, 180, 325, 0, false, true}},
        {100, 100, {100, 100, 0, 0, true, true}},
    };
    for (const Case& c : cases) {
        const BOXWINDOWFIT f = FitBoxWindow(c.cw, c.ch);
        EXPECT_EQ(f.WIDTH, c.fit.WIDTH) << c.cw << "x" << c.ch;
        EXPECT_EQ(f.HEIGHT, c.fit.HEIGHT) << c.cw << "x" << c.ch;
        EXPECT_EQ(f.X, c.fit.X) << c.cw << "x" << c.ch;
        EXPECT_EQ(f.Y, c.fit.Y) << c.cw << "x" << c.ch;
        EXPECT_EQ(f.LBSBAR, c.fit.LBSBAR) << c.cw << "x" << c.ch;
        EXPECT_EQ(f.LRSBAR, c.fit.LRSBAR) << c.cw << "x" << c.ch;
    }
    EXPECT_EQ(BoxCanvasLimits(FitBoxWindow(800, 600), {142, 150}, 150), QSize(142, 150));
    EXPECT_EQ(BoxCanvasLimits(FitBoxWindow(120, 600), {112, 150}, 150), QSize(150, 150));
    EXPECT_EQ(BoxCanvasLimits(FitBoxWindow(800, 180), {142, 120}, 150), QSize(126, 150));
}

TEST(BoxFrame, PreviewLinesStopAtTheBottom)
{
    const QRect control(10, 20, 100, 50);   // top at 70
    const QList<int> widths{40, 30, 20, 10};
    // lh 15: lines at 51, 36, 21 (below 22: stop).
    EXPECT_EQ(PreviewLinePlaces(widths, 15, control, QLatin1Char('L')),
              (QList<QPoint>{{13, 51}, {13, 36}}));
    EXPECT_EQ(PreviewLinePlaces(widths, 15, control, QLatin1Char('R')),
              (QList<QPoint>{{67, 51}, {77, 36}}));
    EXPECT_EQ(PreviewLinePlaces(widths, 15, control, QLatin1Char('C')),
              (QList<QPoint>{{40, 51}, {45, 36}}));
    // A width of 41 still lands at 40.
    EXPECT_EQ(PreviewLinePlaces({41}, 15, control, QLatin1Char('C')), (QList<QPoint>{{40, 51}}));
    EXPECT_TRUE(PreviewLinePlaces({}, 15, control, QLatin1Char('C')).isEmpty());
    // A first line that does not fit is not painted either.
    EXPECT_TRUE(PreviewLinePlaces({10}, 60, control, QLatin1Char(' ')).isEmpty());
}

TEST(BoxFields, SaveWritesBlankPaddedNumbersAndKeepsFontAndAlignment)
{
    // Saving keeps the first 51 characters and the alignment letter and writes the four numbers
    // blank-padded to five, not zero-padded.
    const QString stored = NewTextFieldSpec(4, 10);
    const QRect r = ControlRectOfSpec(stored);
    EXPECT_EQ(r, QRect(4, 10, 50, 50));
    const QString saved = SpecFromControl(stored, r);
    EXPECT_EQ(saved.left(51), stored.left(51));
    EXPECT_EQ(saved.mid(51), QStringLiteral("    4   10   50   50C"));
    // A picture shown above the scroll bar's band is written at its own place.
    const QString image = NewImageFieldSpec(0, 10);
    // With the scroll bar band a picture is shown 17 higher (10 becomes 27), and saving writes 10
    // back.
    EXPECT_EQ(ControlRectOfSpec(image, SCROLLBARBAND), QRect(0, 27, 50, 50));
    EXPECT_EQ(SpecFromControl(image, QRect(0, 27, 50, 50), SCROLLBARBAND).mid(51),
              QStringLiteral("    0   10   50   50 "));
    EXPECT_EQ(DeletedFieldSpec(), QString(72, QLatin1Char(' ')));
    EXPECT_TRUE(IsBlankText(DeletedFieldSpec()));
}

TEST(BoxFields, TextNamedAfterAPicture)
{
    struct Case {
        const char* file;
        const char* text;
    } cases[] = {
        {"b_tiger.bmp", "tiger"}, {"tiger.bmp", "tiger"}, {"tiger.jpeg", "tiger.jpeg"},
        {"x_.bmp", ""},           {"ab_c.bmp", "ab_c"},   {"", ""},
    };
    // In these cases .bmp is dropped and a one-letter prefix ending in an underscore is cut,
    // "x_.bmp" becomes empty, and other extensions stay.
    for (const Case& c : cases)
        EXPECT_EQ(ImageTextOf(QString::fromLatin1(c.file)), QString::fromLatin1(c.text)) << c.file;
    // The name is the part after the last slash or backslash.
    EXPECT_EQ(DroppedFileName(QStringLiteral("/tmp/x/lion.jpg")), QStringLiteral("lion.jpg"));
    EXPECT_EQ(DroppedFileName(QStringLiteral("C:\\pics\\lion.jpg")), QStringLiteral("lion.jpg"));
    EXPECT_EQ(DroppedFileName(QStringLiteral("lion.jpg")), QStringLiteral("lion.jpg"));
}

TEST(BoxFields, OnlyPictureFilesAreTakenFromADrop)
{
    // The extension check ignores case and goes by the last extension, so "lion.bmp.exe" is
    // refused, as is a bare ".bmp".
    for (const char* yes : {"/a/lion.bmp", "/a/LION.JPG", "/a/x.jpeg", "/a/x.pcx", "/a/x.tif", "/a/x.png"})
        EXPECT_TRUE(IsPictureFileName(QString::fromLatin1(yes))) << yes;
    for (const char* no : {"/a/notes.txt", "/a/assets", "/a/.bmp", "", "/a/lion.bmp.exe"})
        EXPECT_FALSE(IsPictureFileName(QString::fromLatin1(no))) << no;
}

TEST(BoxFields, LineBreaksAreStoredAsTheSetStoresThem)
{
    // Editing turns CRLF, CR and LF alike into LF; storing turns LF into CRLF without doubling an
    // existing CRLF.
    EXPECT_EQ(EditTextOf(QStringLiteral("a\r\nb\rc\nd")), QStringLiteral("a\nb\nc\nd"));
    EXPECT_EQ(StoredTextOf(QStringLiteral("a\nb")), QStringLiteral("a\r\nb"));
    EXPECT_EQ(StoredTextOf(QStringLiteral("a\r\nb")), QStringLiteral("a\r\nb"));
    // Unedited, a stored text comes back as it was, whatever its breaks.
    EXPECT_EQ(SavedTextOf(QStringLiteral("a\nb"), QStringLiteral("a\nb")), QStringLiteral("a\nb"));
    EXPECT_EQ(SavedTextOf(QStringLiteral("a\r\nb"), QStringLiteral("a\nb")), QStringLiteral("a\r\nb"));
    EXPECT_EQ(SavedTextOf(QStringLiteral("a\r\nb"), QStringLiteral("a\nbc")), QStringLiteral("a\r\nbc"));
    EXPECT_EQ(SavedTextOf(QString(), QString()), QString());
}
