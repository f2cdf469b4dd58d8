// The one rule that keeps a new object of the layout window inside the
// canvas at the add point.
#include "fields/core/addplace.h"

#include <gtest/gtest.h>

namespace {

TEST(AddPlace, TheObjectStaysInsideTheCanvasAndClearOfTheLowEdges)
{
    // Each case gives the press, the reach, the low margin, the scroll shift and the origin
    // expected.
    const struct {
        const char* what;
        QPoint press;
        QSize reach;
        int low, s;
        QPoint at;
    } cases[] = {
        // A 600 x 400 canvas throughout.
        {"inside: the press itself", {100, 200}, {76, 76}, 22, 0, {100, 200}},
        {"inside with the scroll bar: y less the shift", {100, 200}, {76, 76}, 22, 17, {100, 183}},
        {"past the right edge", {580, 200}, {76, 76}, 22, 0, {524, 200}},
        {"exactly at the right edge stays", {524, 200}, {76, 76}, 22, 0, {524, 200}},
        {"past the top edge", {100, 390}, {76, 76}, 22, 0, {100, 324}},
        {"past the top edge less the shift", {100, 320}, {76, 76}, 22, 17, {100, 307}},
        {"below the low edges", {10, 5}, {76, 76}, 22, 0, {22, 22}},
        {"below the low edge: no shift taken off", {100, 10}, {76, 76}, 22, 17, {100, 22}},
        {"at the low edge: the shift is taken off", {100, 22}, {76, 76}, 22, 17, {100, 5}},
        {"no low margin: a negative press goes to 0", {-5, -5}, {52, 52}, 0, 0, {0, 0}},
        {"an uneven reach", {560, 300}, {303, 358}, 22, 0, {297, 42}},
        {"larger than the canvas: the origin goes below 0", {50, 50}, {703, 458}, 22, 0, {-103, -58}},
    };
    // The cases test the press itself. A y under the low margin becomes the margin with no shift
    // taken off (10 gives 22). A y past 400 less the reach less the shift becomes that limit (320
    // is past 307, giving 307). Any other y drops by the shift (22 gives 5). The far limit wins,
    // so a reach wider than the canvas gives 600 - 703 = -103.
    for (const auto& c : cases)
        EXPECT_EQ(ClampToAddPoint(c.press, c.reach, c.low, 600, 400, c.s), c.at) << c.what;
}

} // namespace
