// Where new rich-text and rotatable-text fields go at the add point, and
// where each line of a rotatable text is drawn on the canvas and in print.
#include "fields/core/textfields.h"

#include <gtest/gtest.h>

namespace {

TEST(TextFields, ANewRichTextFieldStaysInsideTheCanvas)
{
    const struct {
        std::optional<QPoint> press;
        int nendx, ntopy, shift;
        QPoint at;
    } cases[] = {
        {QPoint(10, 500), 433, 522, 0, {22, 446}},    // left clamp; top clamp 522 - 76
        {QPoint(400, 30), 433, 522, 17, {357, 13}},   // right clamp; the lower clamp tests the press itself
        {QPoint(100, 200), 433, 522, 0, {100, 200}},
        {QPoint(100, 200), 433, 522, 17, {100, 183}},
        {QPoint(100, 10), 433, 522, 0, {100, 22}},
        {std::nullopt, 433, 522, 0, {0, 446}},        // no press yet
    };
    for (const auto& c : cases)
        EXPECT_EQ(NewRichPlace(c.press, c.nendx, c.ntopy, c.shift), c.at) << c.at.x() << "," << c.at.y();
}

TEST(TextFields, ANewRotatableTextStaysTwoPixelsInsideTheRightAndTopEdges)
{
    const struct {
        std::optional<QPoint> press;
        int shift;
        QPoint at;
    } cases[] = {
        {QPoint(590, 390), 0, {548, 348}},
        {QPoint(1, 1), 0, {0, 1}},
        {QPoint(10, 10), 0, {10, 10}},
        {QPoint(2, 0), 0, {2, 0}},
        {QPoint(300, 390), 17, {300, 331}},
        {QPoint(300, 100), 17, {300, 83}},
        {std::nullopt, 0, {0, 348}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NewDescPlace(c.press, 600, 400, c.shift), c.at) << c.at.x() << "," << c.at.y();
}

TEST(TextFields, RotatableTextLinesAreTrimmedAndNeverCut)
{
    const QString longLine = QString(200, QLatin1Char('a')) + QString(100, QLatin1Char('b'));
    const struct {
        QString text;
        QStringList lines;
    } cases[] = {
        {QStringLiteral("TEXT"), {QStringLiteral("TEXT")}},
        {QStringLiteral("  one  \r\ntwo\r\n"), {QStringLiteral("one"), QStringLiteral("two"), QString()}},
        {QStringLiteral("a\nb\rc"), {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}},
        {QStringLiteral("   ") + longLine + QStringLiteral("  "), {longLine}},
        {QString(), {QString()}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DescLines(c.text), c.lines) << c.text.left(20).toStdString();
    EXPECT_EQ(DescLines(longLine).first().size(), 300);
}

TEST(TextFields, EachLineStartsWhereItsRotationAndAlignmentPutIt)
{
    // A 50 x 50 box at (100, 200); a line 30 long; canvas 400 high.
    const DESCLINEBOX box{100, 200, 50, 50};
    const int ntopy = 400;
    const struct {
        char rotation, alignment;
        int before;
        QPoint print;
    } cases[] = {
        {'R', 'L', 0, {147, ntopy - 250}},
        {'R', 'R', 0, {147, ntopy - 230}},
        {'R', 'C', 0, {147, ntopy - 240}},
        {'R', 'V', 0, {147, ntopy - 240}},
        {'R', 'L', 13, {134, ntopy - 250}},   // the second line lies left of the first
        {'L', 'L', 0, {103, ntopy - 200}},
        {'L', 'R', 0, {103, ntopy - 220}},
        {'L', 'C', 0, {103, ntopy - 210}},
        {'L', 'L', 13, {116, ntopy - 200}},   // X + 3 + the first line's height
    };
    for (const auto& c : cases) {
        const QChar rot = QLatin1Char(c.rotation), align = QLatin1Char(c.alignment);
        EXPECT_EQ(PrintDescLinePlace(rot, align, box, 30, c.before, ntopy), c.print) << c.rotation << c.alignment << c.before;
    }
}

} // namespace
