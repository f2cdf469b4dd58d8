/*
 * Checks that a DC over a white 100 x 40 image, with a 20-high Arial font selected, can measure
 * and draw text.
 */
#include "platform/draw/draw.h"

#include <gtest/gtest.h>
#include <QImage>

TEST(DrawSmoke, TextOnImage)
{
    QImage img(100, 40, QImage::Format_RGB32);
    img.fill(Qt::white);
    DC dc(&img);
    ASSERT_TRUE(dc.IsValid());
    LOGFONT lf;
    lf.HEIGHT = -20;
    lf.FACENAME = "Arial";
    dc.SelectFont(lf);
    EXPECT_GT(dc.GetTextExtent("Hello").width(), 20);
    EXPECT_TRUE(dc.TextOut(2, 2, "Hello"));
}
