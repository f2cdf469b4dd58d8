#include "fixture.h"

#include "editor/core/geometry.h"

#include <gtest/gtest.h>

#include <QList>

namespace {

TEST(Geometry, BandAndHandlesAroundAControl)
{
    const CANVASBOX control{50, 100, 100, 40};
    const CANVASBOX band = SelectionBand(control);
    EXPECT_EQ(band, (CANVASBOX{48, 98, 104, 44}));
    EXPECT_EQ(BandRepaintBox(band), (CANVASBOX{46, 96, 108, 48}));
    const BANDHANDLES h = Handles(band);
    EXPECT_EQ(h.TOP, (CANVASBOX{100, 140, 4, 4}));
    EXPECT_EQ(h.RIGHT, (CANVASBOX{150, 120, 4, 4}));
    EXPECT_EQ(h.BOTTOM, (CANVASBOX{100, 96, 4, 4}));
    EXPECT_EQ(h.LEFT, (CANVASBOX{46, 120, 4, 4}));
    EXPECT_EQ(h.CORNER, (CANVASBOX{150, 140, 4, 4}));
}

TEST(Geometry, WhatALeftPressArmsAndThePointerOverHandles)
{
    const CANVASBOX band{48, 98, 104, 44};
    const struct { QPoint p; DRAGKIND kind; QPoint grab; const char* cursor; } cases[] = {
        {{101, 141}, DRAGTOP, {100, 140}, "IDC_SIZET"},
        {{151, 121}, DRAGRIGHT, {150, 120}, "IDC_SIZER"},
        {{151, 141}, DRAGCORNER, {150, 140}, "IDC_SIZEDUR"},
        {{101, 97}, DRAGBOTTOM, {100, 96}, "IDC_SIZET"},
        {{47, 121}, DRAGLEFT, {46, 120}, "IDC_SIZER"},
        {{70, 110}, DRAGMOVE, {48, 98}, ""},
        {{48, 98}, DRAGMOVE, {48, 98}, ""},
        {{30, 30}, DRAGNONE, {0, 0}, ""},
        {{152, 110}, DRAGNONE, {0, 0}, ""},
    };
    for (const auto& c : cases) {
        const PRESSHIT hit = PressOnBand(band, c.p);
        EXPECT_EQ(hit.KIND, c.kind) << c.p.x() << "," << c.p.y();
        EXPECT_EQ(hit.GRAB, c.grab) << c.p.x() << "," << c.p.y();
        EXPECT_EQ(HandleCursor(band, c.p), L(c.cursor)) << c.p.x() << "," << c.p.y();
    }
}

// Drags a handle (or the band) of a control from its grab point by (dx, dy)
// on a 640 x 500 canvas and gives the control's box after the release.
struct Drag {
    CANVASBOX control;
    DRAGKIND kind;
    QPoint by;
};

std::optional<CANVASBOX> DragAndRelease(const Drag& d, int nendx = 640, int ntopy = 500)
{
    const CANVASBOX band = SelectionBand(d.control);
    const BANDHANDLES h = Handles(band);
    CANVASBOX grabbed = band;
    switch (d.kind) {
    case DRAGTOP: grabbed = h.TOP; break;
    case DRAGRIGHT: grabbed = h.RIGHT; break;
    case DRAGCORNER: grabbed = h.CORNER; break;
    case DRAGBOTTOM: grabbed = h.BOTTOM; break;
    case DRAGLEFT: grabbed = h.LEFT; break;
    default: break;
    }
    const QPoint press(grabbed.X + 1, grabbed.Y + 1);
    const DRAGSTEP step{d.kind, QPoint(grabbed.X, grabbed.Y), band.W, band.H, press};
    const auto moved = DragBand(step, press + d.by, band, nendx, ntopy);
    if (!moved)
        return std::nullopt;
    return ReleaseBox(d.kind, *moved, d.control);
}

TEST(Geometry, MovesAndResizesFollowThePointerWithinTheirLimits)
{
    const CANVASBOX c{100, 100, 100, 50};
    const struct { Drag drag; CANVASBOX after; } cases[] = {
        {{c, DRAGMOVE, {30, -20}}, {130, 80, 100, 50}},
        {{c, DRAGTOP, {0, 25}}, {100, 100, 100, 75}},
        {{c, DRAGRIGHT, {-40, 0}}, {100, 100, 60, 50}},
        {{c, DRAGCORNER, {10, 10}}, {100, 100, 110, 60}},
        {{c, DRAGBOTTOM, {0, -30}}, {100, 70, 100, 80}},
        {{c, DRAGLEFT, {20, 0}}, {120, 100, 80, 50}},
        // Into the top right corner: the band stops 2 pixels inside the canvas.
        {{c, DRAGMOVE, {530, 390}}, {536, 446, 100, 50}},
        {{c, DRAGMOVE, {-500, -97}}, {4, 4, 100, 50}},
        {{c, DRAGRIGHT, {438, 0}}, {100, 100, 536, 50}},
        {{c, DRAGTOP, {0, 900}}, {100, 100, 100, 396}},
        {{c, DRAGBOTTOM, {0, -96}}, {100, 4, 100, 146}},
        {{c, DRAGLEFT, {-96, 0}}, {4, 100, 196, 50}},
    };
    for (const auto& t : cases) {
        const auto got = DragAndRelease(t.drag);
        ASSERT_TRUE(got.has_value()) << t.drag.kind;
        EXPECT_EQ(*got, t.after) << "kind " << t.drag.kind << " by " << t.drag.by.x() << "," << t.drag.by.y();
    }
}

TEST(Geometry, NoResizeShrinksAnObjectBelowFourByFour)
{
    const CANVASBOX c{100, 100, 100, 50};
    const struct { DRAGKIND kind; QPoint by; CANVASBOX after; } cases[] = {
        {DRAGTOP, {0, -140}, {100, 100, 100, 4}},
        {DRAGRIGHT, {-190, 0}, {100, 100, 4, 50}},
        {DRAGLEFT, {300, 0}, {196, 100, 4, 50}},
        // The bottom and corner handles went down to nothing before.
        {DRAGBOTTOM, {0, 60}, {100, 146, 100, 4}},
        {DRAGCORNER, {-190, -140}, {100, 100, 4, 4}},
    };
    for (const auto& t : cases) {
        const auto got = DragAndRelease({c, t.kind, t.by});
        ASSERT_TRUE(got.has_value()) << t.kind;
        EXPECT_EQ(*got, t.after) << "kind " << t.kind;
    }
    // An object already smaller than 4 x 4 grows to it when resized.
    const auto tiny = DragAndRelease({{10, 10, 0, 0}, DRAGTOP, {0, -5}});
    ASSERT_TRUE(tiny.has_value());
    EXPECT_GE(tiny->W, MINOBJECTSIZE);
    EXPECT_GE(tiny->H, MINOBJECTSIZE);
}

TEST(Geometry, NothingIsEverPlacedBelowTheCanvas)
{
    // A canvas lower than the object: the move's top limit holds its top 4
    // pixels inside the canvas (the band's 2 inside), and the release keeps
    // it there, its bottom below 0, so that its top and handles stay in reach.
    const auto tall = DragAndRelease({{10, 10, 50, 300}, DRAGMOVE, {0, 50}}, 640, 200);
    ASSERT_TRUE(tall.has_value());
    EXPECT_EQ(tall->TOP(), 200 - 4);
    EXPECT_EQ(tall->Y, 200 - 4 - 300);
    for (const DRAGKIND k : {DRAGTOP, DRAGRIGHT, DRAGCORNER, DRAGBOTTOM, DRAGLEFT, DRAGMOVE})
        for (int dy : {-1000, -50, -3, 0, 3, 1000})
            for (int dx : {-1000, -7, 0, 7, 1000}) {
                const auto got = DragAndRelease({{3, 3, 20, 20}, k, {dx, dy}}, 100, 100);
                if (!got)
                    continue;
                EXPECT_GE(got->Y, 0) << k;
                if (k != DRAGMOVE) {
                    EXPECT_GE(got->W, MINOBJECTSIZE) << k;
                    EXPECT_GE(got->H, MINOBJECTSIZE) << k;
                }
            }
}

// A move of a box that starts beyond the canvas (the 10-forms format's card
// grid, 277 x 332 at y -200 on a canvas of 306 x 158, grabbed where it shows):
// each step keeps its top, and so its top handles, on the canvas; it goes no
// further left or down than the canvas's edge or where it started, so a small
// drag and back puts it where it was.
TEST(Geometry, AMoveKeepsTheTopInReachAndComesBackWhereItStarted)
{
    const CANVASBOX grid{0, -200, 277, 332};
    const CANVASBOX start = SelectionBand(grid);
    const QPoint press(100, 60);
    const DRAGSTEP step{DRAGMOVE, QPoint(start.X, start.Y), start.W, start.H, press};
    const int nendx = 306, ntopy = 158;
    const struct { const char* what; QList<QPoint> by; CANVASBOX after; } cases[] = {
        {"a little and back", {{5, 5}, {0, 0}}, grid},
        {"3 pixels up and back", {{0, 3}, {0, 0}}, grid},
        {"9 pixels right and back", {{9, 0}, {0, 0}}, grid},
        {"a little", {{5, 5}}, {5, -195, 277, 332}},
        {"up: the top stops 4 pixels inside the canvas", {{0, 40}}, {0, 158 - 4 - 332, 277, 332}},
        {"down and left: no further than where it started", {{-30, -50}}, grid},
        {"right: the right edge stops inside the canvas", {{100, 0}}, {306 - 4 - 277, -200, 277, 332}},
    };
    for (const auto& c : cases) {
        CANVASBOX band = start;
        for (const QPoint& by : c.by) {
            const auto moved = DragBand(step, press + by, band, nendx, ntopy);
            ASSERT_TRUE(moved.has_value()) << c.what;
            band = *moved;
            EXPECT_LE(band.TOP(), ntopy - 2) << c.what << ": the top handles are out of reach";
        }
        EXPECT_EQ(ReleaseBox(DRAGMOVE, band, grid), c.after) << c.what;
    }
    // A box that started above the canvas is brought down until its top is
    // on it, whatever the step.
    const CANVASBOX above = SelectionBand({4, 4, 277, 332});
    const DRAGSTEP fromAbove{DRAGMOVE, QPoint(above.X, above.Y), above.W, above.H, press};
    for (const QPoint by : {QPoint(0, 0), QPoint(3, 3), QPoint(0, -40)}) {
        const auto moved = DragBand(fromAbove, press + by, above, nendx, ntopy);
        ASSERT_TRUE(moved.has_value());
        EXPECT_EQ(moved->TOP(), ntopy - 2) << by.x() << "," << by.y();
    }
}

TEST(Geometry, StepsOutsideThePointerConditionLeaveTheBand)
{
    const CANVASBOX band = SelectionBand({100, 100, 100, 50});
    const struct { DRAGKIND kind; QPoint pointer; bool moves; } cases[] = {
        {DRAGMOVE, {50, 0}, false},   {DRAGMOVE, {640, 50}, false}, {DRAGMOVE, {639, 1}, true},
        {DRAGTOP, {50, 0}, false},    {DRAGTOP, {700, 10}, true},   {DRAGRIGHT, {0, 50}, false},
        {DRAGRIGHT, {640, 50}, false}, {DRAGCORNER, {50, 0}, false}, {DRAGCORNER, {640, 50}, false},
        {DRAGBOTTOM, {50, 500}, false}, {DRAGBOTTOM, {50, 0}, false}, {DRAGLEFT, {640, 50}, false},
        {DRAGNONE, {50, 50}, false},
    };
    for (const auto& c : cases) {
        const DRAGSTEP step{c.kind, QPoint(band.X, band.Y), band.W, band.H, QPoint(band.X + 1, band.Y + 1)};
        EXPECT_EQ(DragBand(step, c.pointer, band, 640, 500).has_value(), c.moves) << c.kind;
    }
    // A release without a drag kind leaves the control as it is.
    EXPECT_EQ(ReleaseBox(DRAGNONE, band, {1, 2, 3, 4}), (CANVASBOX{1, 2, 3, 4}));
}

TEST(Geometry, PositionAndSizeInInches)
{
    const struct { CANVASBOX band; double subw, subh; int nendx, ntopy; const char* text; } cases[] = {
        {{48, 98, 106, 56}, 4.5, 5, 450, 500, "Position: 0.500 , 4.000  Size: 1.000 , 0.500"},
        // The size shown is the control's size less 2.
        {SelectionBand({90, 107, 433, 522}), 6.4, 10, 640, 1000,
         "Position: 0.900 , 8.930  Size: 4.310 , 5.200"},
        {{-2, -2, 4, 4}, 8, 10, 640, 800, "Position: 0.000 , 10.000  Size: -0.025 , -0.025"},
        {{48, 98, 106, 56}, 4.5, 5, 0, 500, ""},
        {{48, 98, 106, 56}, 4.5, 5, 450, -1, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PositionSizeText(c.band, c.subw, c.subh, c.nendx, c.ntopy), L(c.text)) << c.text;
}

TEST(Geometry, EdgeBandOfTheCanvas)
{
    const struct { int nendx; double subw; int w, h; } cases[] = {
        {640, 8, 20, 10}, {433, 4.5, 24, 12}, {640, 0, 0, 0}, {0, 8, 0, 0}, {640, -1, 0, 0},
    };
    for (const auto& c : cases) {
        const EDGEBAND e = EdgeBand(c.nendx, c.subw);
        EXPECT_EQ(e.W, c.w) << c.nendx << " " << c.subw;
        EXPECT_EQ(e.H, c.h) << c.nendx << " " << c.subw;
    }
}

} // namespace
