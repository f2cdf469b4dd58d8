#include "fields/core/gridplace.h"

#include <gtest/gtest.h>

namespace {

// A new 277 x 332 card grid from the add point: inside a canvas that holds
// it, and on the 306 x 158 canvas of the ten-forms format, which it
// overhangs: there its top-right corner stays inside (y negative), never
// its bottom-left (which would push the top edge off the canvas).
TEST(CardGridPlace, TheGridKeepsItsTopRightInsideTheCanvas)
{
    const QPoint fallback(0, 600 - 358);
    const struct {
        const char* what;
        std::optional<QPoint> press;
        int nendx, ntopy, s;
        QPoint at;
    } cases[] = {
        {"no add point: the default", std::nullopt, 800, 600, 0, fallback},
        {"near the bottom-left corner", QPoint(10, 10), 800, 600, 0, {22, 22}},
        {"in the middle", QPoint(100, 200), 800, 600, 0, {100, 200}},
        {"past the right edge", QPoint(600, 100), 800, 600, 0, {800 - 303, 100}},
        {"past the top edge", QPoint(100, 300), 800, 600, 0, {100, 600 - 358}},
        {"scroll bar: a click at 100", QPoint(100, 100), 800, 600, 17, {100, 83}},
        {"scroll bar: a click at 30", QPoint(100, 30), 800, 600, 17, {100, 13}},
        {"scroll bar: a click at 10", QPoint(100, 10), 800, 600, 17, {100, 22}},
        {"ten forms: a click anywhere", QPoint(50, 50), 306, 158, 0, {3, 158 - 358}},
        {"ten forms: a click near the corner", QPoint(5, 5), 306, 158, 0, {3, -200}},
        {"narrower than the grid", QPoint(50, 50), 200, 158, 0, {200 - 303, -200}},
    };
    for (const auto& c : cases) {
        const QPoint at = NewCardGridPlace(c.press, fallback, 277, 332, c.nendx, c.ntopy, c.s);
        EXPECT_EQ(at, c.at) << c.what;
        if (c.press) {
            // The top edge (where the handles are) lies inside the canvas.
            EXPECT_LE(at.y() + 332, c.ntopy - c.s - 26) << c.what;
            EXPECT_GT(at.y() + 332, 0) << c.what;
        }
    }
}

}  // namespace
