// The painters of the object kinds: one painter per kind, asked with its
// purpose (the canvas in PREVIEW MODE, beneath a frame picture, a printed
// form), places each object as that purpose's painting gives it.
#include "fixture.h"

#include "fields/fieldkind.h"
#include "render/rich_field.h"
#include "support/everykind.h"
#include "support/paintrun.h"
#include "support/pictures.h"
#include "fields/boardkind.h"
#include "render/card_grid.h"
#include "tables/structures.h"

#include <QDir>
#include <QFileInfo>

namespace {

bool IsRed(QRgb c) { return qRed(c) > 200 && qGreen(c) < 60 && qBlue(c) < 60; }

// The red pixels' bounding box.
QRect RedBox(const QImage& img)
{
    return BoxOf(img, IsRed);
}

class PainterTest : public BingoTest {
protected:
    // A stored custom layout (450 x 500) of the given descriptors and slot
    // texts, in SELECT MODE.
    BINGO* OpenStored(const QStringList& ob, const QStringList& ot)
    {
        StoreLayout("BI50", "Painted", ob, ot);
        Choose(1, "BI50", "Painted");
        BINGO* w = Open("OPENBINGOCUSTOM");
        if (w)
            w->EDITLAYOUT();
        return w;
    }
    // Slot n painted for the purpose on a white canvas-sized image; the
    // preview's surface is the canvas's y-up one.
    static QImage Painted(BINGO* w, int n, PAINTPURPOSE purpose)
    {
        const QSize canvas(w->NENDX(), w->NTOPY());
        return Draw(canvas, [&](DC& dc) {
            if (purpose == PAINTPURPOSE::PREVIEW)
                SelectYUpMapping(dc, canvas.height());
            FieldKindOf(w->MODEL().SPEC(n).KIND())->PAINT(PAINTJOB{purpose, dc, w->MODEL(), n, canvas});
        });
    }
};

TEST_F(PainterTest, EachPurposePlacesAPictureWhereItsPaintingPutsIt)
{
    QDir().mkpath(P("assets"));
    const QString red = WritePicture(P("assets/red.bmp"), 8, 8, [](int, int) { return qRgb(255, 0, 0); });
    // Stretched pictures: a plain one on top, a frame picture, the background.
    BINGO* w = OpenStored({Spec(QString(), 40, 300, 60, 50, QStringLiteral("OS 00000"), QLatin1Char('I')),
                           Spec(QString(), 150, 300, 60, 50, QStringLiteral("OST00000"), QLatin1Char('I')),
                           Spec(QString(), 250, 100, 80, 70, QStringLiteral("BS 00000"), QLatin1Char('I'))},
                          {red, red, red});
    ASSERT_NE(w, nullptr);
    const int t = w->NTOPY();
    enum { PLAIN = 1, FRAME = 2, BACKGROUND = 3 };
    auto box = [w](int n) { return ControlBox(w->CONTROLOF(n)); };
    // Edges as each painting gives them, for a box at (X, Y), W x H (y up),
    // on a surface T high: (left, top) inclusive, (right, bottom) exclusive.
    const struct {
        const char* what;
        int slot;
        PAINTPURPOSE purpose;
        std::function<QRect(const CANVASBOX&)> expected;
    } cases[] = {
        // The canvas in PREVIEW MODE shows each where the form prints it.
        {"plain, preview", PLAIN, PAINTPURPOSE::PREVIEW,
         [&](const CANVASBOX& b) { return QRect(b.X + 1, t - b.Y - b.H - 2, b.W, b.H); }},
        {"frame, preview", FRAME, PAINTPURPOSE::PREVIEW,
         [&](const CANVASBOX& b) { return QRect(b.X + 1, t - b.Y - b.H - 1, b.W, b.H); }},
        {"background, preview", BACKGROUND, PAINTPURPOSE::PREVIEW,
         [&](const CANVASBOX& b) { return QRect(b.X + 1, t - b.Y - b.H + 1, b.W, b.H + 1); }},
        // Printed form (y down): a picture from (X+1, T-Y-H-2), a frame from
        // (X+1, T-Y-H-1), both W x H; the background from (X+1, T-Y-H+1),
        // W x (H+1).
        {"plain, print", PLAIN, PAINTPURPOSE::PRINT,
         [&](const CANVASBOX& b) { return QRect(b.X + 1, t - b.Y - b.H - 2, b.W, b.H); }},
        {"frame, print", FRAME, PAINTPURPOSE::PRINT,
         [&](const CANVASBOX& b) { return QRect(b.X + 1, t - b.Y - b.H - 1, b.W, b.H); }},
        {"background, print", BACKGROUND, PAINTPURPOSE::PRINT,
         [&](const CANVASBOX& b) { return QRect(b.X + 1, t - b.Y - b.H + 1, b.W, b.H + 1); }},
        // Beneath a frame picture (y down): a picture from (X+2, T-Y-H),
        // (W-2) x (H-2); a frame from (X+1, T-Y-H-2) and the background from
        // (X+1, T-Y-H+1), both W x (H+1).
        {"plain, underlay", PLAIN, PAINTPURPOSE::UNDERLAY,
         [&](const CANVASBOX& b) { return QRect(b.X + 2, t - b.Y - b.H, b.W - 2, b.H - 2); }},
        {"frame, underlay", FRAME, PAINTPURPOSE::UNDERLAY,
         [&](const CANVASBOX& b) { return QRect(b.X + 1, t - b.Y - b.H - 2, b.W, b.H + 1); }},
        {"background, underlay", BACKGROUND, PAINTPURPOSE::UNDERLAY,
         [&](const CANVASBOX& b) { return QRect(b.X + 1, t - b.Y - b.H + 1, b.W, b.H + 1); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(RedBox(Painted(w, c.slot, c.purpose)), c.expected(box(c.slot)));
    }
}

TEST_F(PainterTest, ARichTextFieldLiesBeneathAFrameWhereItPrints)
{
    const QString rtf = QStringLiteral("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 Prize\\par}");
    BINGO* w = OpenStored({Spec(QStringLiteral(".RTF"), 60, 200, 200, 80, QStringLiteral("C0000000"), QLatin1Char('R'))},
                          {rtf});
    ASSERT_NE(w, nullptr);
    auto* field = dynamic_cast<MULTIRICH*>(w->CONTROLOF(1));
    ASSERT_NE(field, nullptr);
    ASSERT_GT(field->TEXTLENGTH(), 0);
    // The colour as the window gives it: into the descriptor, and shown by
    // the control.
    SetRichBackground(w->SLOTS().AT(1).SPEC, RGBVALUE{255, 0, 0});
    field->BACKGROUND(255, 0, 0);
    const CANVASBOX b = ControlBox(field);
    const int t = w->NTOPY();
    // The colour covers the box less 2 pixels on the left and the right,
    // raised by 2 pixels against the box: on a form, beneath a frame picture
    // and in the preview alike.
    const QRect printed(QPoint(b.X + 2, t - b.Y - b.H - 2), QPoint(b.X + b.W - 3, t - b.Y - 3));
    EXPECT_EQ(RedBox(Painted(w, 1, PAINTPURPOSE::PRINT)), printed);
    const QImage beneath = Painted(w, 1, PAINTPURPOSE::UNDERLAY);
    EXPECT_EQ(RedBox(beneath), printed);
    // And its text lies where it prints, to the pixel, beneath a frame and
    // in the preview.
    EXPECT_EQ(beneath, Painted(w, 1, PAINTPURPOSE::PRINT));
    EXPECT_EQ(Painted(w, 1, PAINTPURPOSE::PREVIEW), Painted(w, 1, PAINTPURPOSE::PRINT));
    // The window's own composition beneath a frame picture asks the same
    // painter.
    EXPECT_EQ(Draw(QSize(w->NENDX(), t), [&](DC& dc) { w->PAINTUNDER(1, dc); }), beneath);
}

// PREVIEW MODE is the paper: every kind of object (the layout of every kind
// on a letter-size canvas) is painted on the canvas where and as a form
// prints it, to the pixel, when the form shows what the preview samples: the
// serial 000001, a random pool of one 1, and each card grid dealt the board
// its control shows.
TEST_F(PainterTest, ThePreviewPaintsEveryKindWhereTheFormPrintsIt)
{
    MakeTable(P("bsets.dbf"), BsetsStructure(), NumbersSetRecords(QStringLiteral("!  7270000Times New Roman")));
    QDir().mkpath(P("assets"));
    WritePicture(P("assets/plain.bmp"), 8, 8, [](int x, int) { return x < 4 ? qRgb(200, 0, 0) : qRgb(0, 0, 200); });
    WritePicture(P("assets/frame.bmp"), 8, 8, [](int x, int y) {
        return x == 0 || y == 0 || x == 7 || y == 7 ? qRgb(0, 160, 0) : qRgb(220, 196, 223);
    });
    WritePicture(P("assets/backdrop.bmp"), 8, 8, [](int x, int y) {
        return x == 0 || y == 0 || x == 7 || y == 7 ? qRgb(178, 34, 34) : qRgb(255, 255, 255);
    });
    WritePicture(P("assets/freespot.bmp"), 8, 8, [](int, int) { return qRgb(0, 120, 0); });
    const EVERYKINDLAYOUT layout = EveryKindLayout();
    StoreLayout("BI10", "Every Kind", layout.OB, layout.OT);
    Choose(1, "BI10", "Every Kind");
    BINGO* w = Open("OPENBINGO1");
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->NENDX(), 612);
    const QSize canvas(w->NENDX(), w->NTOPY());
    auto ink = [](QRgb c) { return c != qRgb(255, 255, 255); };
    for (int n = 1; n <= layout.OB.size(); ++n) {
        const LAYOUTSLOTS::ENTRY& e = w->SLOTS().AT(n);
        SCOPED_TRACE(QStringLiteral("slot %1, kind %2").arg(n).arg(e.SPEC.KIND()).toStdString());
        WINDOW* control = w->CONTROLOF(n);
        ASSERT_NE(control, nullptr);
        QList<BOARD> boards;
        if (auto* grid = dynamic_cast<const BCONTROL*>(control))
            boards << BoardValuesOfPlaces(SampleBoardPlaces(grid->ASET, w->MODEL()));
        TESTPAINTRUN run(w->MODEL(), 1, QStringLiteral("000001"), {1}, boards);
        const QImage preview = Painted(w, n, PAINTPURPOSE::PREVIEW);
        const QImage printed = Draw(canvas, [&](DC& dc) {
            FieldKindOf(e.SPEC.KIND())->PAINT(PAINTJOB{PAINTPURPOSE::PRINT, dc, w->MODEL(), n, canvas, &run});
        });
        EXPECT_GT(CountPixels(printed, ink), 0) << "the form shows the object";
        EXPECT_EQ(BoxOf(preview, ink), BoxOf(printed, ink));
        EXPECT_EQ(preview, printed);
    }
}

} // namespace
