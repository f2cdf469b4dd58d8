// Positions of the inch-based print helpers.
#include "printing/core/inchhelpers.h"

#include <gtest/gtest.h>

TEST(InchHelpers, TextPositions)
{
    struct Case {
        const char* what;
        INCHTEXT got;
        int x, y;
        double edge;
    };
    // X is the inch position times the horizontal dpi, less half the width when centred or the
    // whole width when right-aligned: 4.25 × 600 = 2550, less 100, gives 2450. Y uses the vertical
    // dpi (2 × 150 = 300). EDGE comes back in inches of the horizontal dpi, here from 2650, 540
    // and 2280 dots.
    const Case cases[] = {
        {"centred at 4.25 on 600 dpi, 201 wide", PRNCPOS(4.25, 1.0, 600, 600, 201), 2450, 600, 2650.0 / 600},
        {"left at 1.5 on 300 x 150 dpi", PRNLPOS(1.5, 2.0, 300, 150, 90), 450, 300, 540.0 / 300},
        {"right-aligned at 8 on 300 dpi", PRNRPOS(8.0, 0.5, 300, 300, 120), 2280, 150, 2280.0 / 300},
        {"empty text: x cut to whole dots", PRNCPOS(1.0017, 1, 300, 300, 0), 300, 300, 1.0},
        {"empty text right-aligned", PRNRPOS(1.0017, 1, 300, 300, 0), 300, 300, 1.0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.got.X, c.x) << c.what;
        EXPECT_EQ(c.got.Y, c.y) << c.what;
        EXPECT_DOUBLE_EQ(c.got.EDGE, c.edge) << c.what;
    }
    EXPECT_EQ(PrnWeight(false), 400);
    EXPECT_EQ(PrnWeight(true), 700);
}

TEST(InchHelpers, Rules)
{
    const INCHLINE a = LINLPOS(1.0, 2.0, 6.5, 600, 300);
    EXPECT_EQ(a.X1, 600);
    EXPECT_EQ(a.X2, 600 + 3900);
    EXPECT_EQ(a.Y, 600);
    EXPECT_EQ(a.WIDTH, 1);
    // 0.0033 × 300 = 0.99, and that is cut to 0 for both the start and the length. So X2 is 0, not
    // the 1 that cutting their 1.98 sum would give.
    const INCHLINE b = LINLPOS(0.0033, 0, 0.0033, 300, 300, 3);   // start and length cut apart
    EXPECT_EQ(b.X1, 0);
    EXPECT_EQ(b.X2, 0);
    EXPECT_EQ(b.WIDTH, 3);
}
