// Where a printed form's objects land, and the printer adjustments' texts.
#include "printing/core/composition.h"

#include <gtest/gtest.h>

// FormFrame turns each pixel size into hundredths of a millimetre at the screen's millimetres per
// pixel and cuts the fraction: 612 × 508 / 1920 = 161.925 mm gives 16192, and 792 × 286 / 1080 =
// 209.73 mm gives 20973.
TEST(Composition, TheFormSurfacesFrame)
{
    // 1920 x 1080 pixels on 508 x 286 mm: 612 pixels are 16192 hundredths.
    EXPECT_EQ(FormFrame(612, 792, 1920, 1080, 508, 286), (TWIPRECT{0, 0, 16192, 20973}));
}

TEST(Composition, AdjustmentTextsAndDiagram)
{
    struct Case {
        ADJUSTBOX box;
        int p;
        const char* want;
    };
    const Case cases[] = {
        {ADJUSTBOX::HORIZONTAL, -5, "Left 5/32 Inch"}, {ADJUSTBOX::HORIZONTAL, 0, "0"},
        {ADJUSTBOX::HORIZONTAL, 32, "Right 32/32 Inch"}, {ADJUSTBOX::VERTICAL, 3, "Up 3/32 Inch"},
        {ADJUSTBOX::VERTICAL, -1, "Down 1/32 Inch"},   {ADJUSTBOX::SCALE, 12, "12% larger than normal"},
        {ADJUSTBOX::SCALE, -5, "5% smaller than normal"}, {ADJUSTBOX::SCALE, 0, "0%"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AdjustText(c.box, c.p), QString::fromLatin1(c.want)) << c.want;
    // Each pair is a scale step and the diagram's width and height. The 40 × 60 base grows by (100
    // + s)% with fractions cut, so 12 gives 44.8 → 44 and 67.2 → 67.
    const std::pair<int, std::pair<int, int>> sizes[] = {{12, {44, 67}}, {-20, {32, 48}}, {-5, {38, 57}}, {20, {48, 72}}, {0, {40, 60}}};
    for (auto [s, wh] : sizes) {
        EXPECT_EQ(ScaledDiagram(s).W, wh.first) << s;
        EXPECT_EQ(ScaledDiagram(s).H, wh.second) << s;
    }
}
