// The inch helpers on a printer job's page: where the text and the rule land
// in printer dots (y up from the bottom of the printable area), the edges
// they return, and the font's weight they leave behind.
#include <gtest/gtest.h>

#include "printing/fixture.h"
#include "printing/inchprint.h"

TEST(InchPrint, TextsAndRulesLandOnTheirDots)
{
    // 600 x 300 dots per inch, printable area 8 x 3 inches.
    auto dev = PRINTINGDEVICE::IMAGES(600, 300, QSizeF(8.5, 3.5));
    double centreEdge = 0, leftEdge = 0, rightEdge = 0, emptyEdge = 0;
    bool boldAfter = false;
    TESTJOB job(dev.get(), [&](TESTJOB& j) {
        LOGFONT f = PRINTFONT(j, "Arial", 24);
        f.WEIGHT = FW_BOLD;
        centreEdge = _PRNC(j, "MMMM", 4.25, 2.0, f);       // bold missing: normal
        boldAfter = f.WEIGHT == FW_BOLD;
        leftEdge = _PRNL(j, "MMMM", 0.5, 1.0, f, true);
        rightEdge = _PRNR(j, "MMMM", 7.5, 1.0, f, true, true);
        emptyEdge = _PRNL(j, "", 1.2345, 1.0, f);
        _LINL(j, 1.0, 0.5, 2.0, 3);
    });
    ASSERT_TRUE(job.START());
    const QImage page = dev->PAGEIMAGES().value(0);
    ASSERT_EQ(page.size(), QSize(8 * 600, 3 * 300));
    EXPECT_FALSE(boldAfter);
    // The centred text: its ink is centred on dot 2550 and its bottom near
    // 2 inches up (600 dots from the top of a 900-dot area, less descent).
    const QRect centred = InkBox(page, QRect(1500, 0, 2100, 400));
    ASSERT_FALSE(centred.isNull());
    EXPECT_NEAR(centred.center().x(), 2550, 12);
    EXPECT_NEAR(centreEdge * 600, 2550 + (2550 - centred.left()), 12);
    EXPECT_LE(centred.bottom(), 300);
    // Left and right aligned texts at one inch up.
    const QRect left = InkBox(page, QRect(0, 400, 2000, 330));
    const QRect right = InkBox(page, QRect(2500, 400, 2300, 330));
    ASSERT_FALSE(left.isNull());
    ASSERT_FALSE(right.isNull());
    EXPECT_NEAR(left.left(), 300, 12);
    EXPECT_NEAR(leftEdge * 600, left.right(), 12);
    EXPECT_NEAR(right.right(), 4500, 12);
    EXPECT_NEAR(rightEdge * 600, right.left(), 12);
    // An empty text: x cut to whole dots.
    EXPECT_DOUBLE_EQ(emptyEdge, 740.0 / 600);
    // The rule: 3 dots thick around 150 dots from the bottom, 600 to 1800.
    const QRect rule = InkBox(page, QRect(0, 700, 4800, 200));
    EXPECT_NEAR(rule.left(), 600, 2);
    EXPECT_NEAR(rule.right(), 1800, 2);
    EXPECT_NEAR(rule.center().y(), 900 - 150, 2);
    EXPECT_EQ(rule.height(), 3);
}
