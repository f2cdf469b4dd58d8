// The object controls honour the window style they are made with: the
// layout window makes number fields, rotatable text, card grids and pictures
// as bordered child windows, whose one-pixel border shows and whose canvas is
// the control less that border.
#include "fixture.h"

#include "support/window.h"
#include "render/card_grid.h"
#include "render/object_text_controls.h"
#include "render/picture_controls.h"

#include <QWidget>

#include <functional>

using namespace objtest;

namespace {

// As the layout window passes it: child, clip siblings, border and the class bit 0x20.
constexpr int kBordered = STYLECHILD | STYLECLIPSIBLINGS | STYLEBORDER | 0x20;

bool IsBlack(QRgb c) { return qRed(c) < 40 && qGreen(c) < 40 && qBlue(c) < 40; }

}  // namespace

TEST(ObjectBorders, BorderedObjectControlsShowTheirBorderAndACanvasInsideIt)
{
    TempData data;
    TestOwner owner;
    owner.UseNumbers();
    owner.SHOW();
    const QSize size(70, 50);
    struct Kind {
        const char* name;
        std::function<CUSTOMCONTROL*(int style)> make;
        QRgb fill;   // the canvas's own fill, or 0 when it is not one colour
    };
    const Kind kinds[] = {
        {"DECONTROL", [&](int st) { return new DECONTROL(&owner, 3301, QPoint(10, 10), size, st); },
         qRgb(DECONTROLRED, DECONTROLGREEN, DECONTROLBLUE)},
        {"TNCONTROL", [&](int st) { return new TNCONTROL(&owner, 5001, QPoint(10, 10), size, st); },
         qRgb(TNCONTROLRED, TNCONTROLGREEN, TNCONTROLBLUE)},
        {"BCONTROL", [&](int st) { return new BCONTROL(&owner, 5002, QPoint(10, 10), size, st); }, 0},
        {"ACONTROL", [&](int st) { return new ACONTROL(&owner, 4101, QPoint(10, 10), size, st); }, 0},
        {"TCONTROL", [&](int st) { return new TCONTROL(&owner, 4701, QPoint(10, 10), size, st); }, 0},
    };
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.name);
        OWNED<CUSTOMCONTROL> plain(k.make(STYLECHILD));
        EXPECT_EQ(plain->SIZE(), size);
        EXPECT_EQ(plain->CANVASAREA().size(), size);

        OWNED<CUSTOMCONTROL> bordered(k.make(kBordered));
        EXPECT_EQ(bordered->STYLE(), kBordered);
        EXPECT_EQ(bordered->SIZE(), size);
        EXPECT_EQ(bordered->CANVASAREA().size(), size - QSize(2, 2));
        EXPECT_EQ(bordered->ORIGIN(), QPoint(10, 10));
        const QImage shot = CaptureWindow(bordered.GET());
        ASSERT_EQ(shot.size(), size);
        for (QPoint p : {QPoint(0, 0), QPoint(35, 0), QPoint(69, 49), QPoint(0, 25), QPoint(69, 25), QPoint(35, 49)})
            EXPECT_TRUE(IsBlack(shot.pixel(p))) << p.x() << "," << p.y();
        if (k.fill) {
            EXPECT_EQ(shot.pixel(1, 1), k.fill);
            EXPECT_EQ(shot.pixel(68, 48), k.fill);
            const QImage bare = CaptureWindow(plain.GET());
            EXPECT_EQ(bare.pixel(0, 0), k.fill);   // no border without the style
        }
        // Resized, the border goes along and the canvas stays inside it.
        bordered->SIZE(QSize(90, 60));
        EXPECT_EQ(bordered->CANVASAREA().size(), QSize(88, 58));
        // Disabled, as the layout window keeps them, presses over it reach the owner.
        bordered->DISABLE();
        EXPECT_FALSE(bordered->ISENABLED());
    }
}
