/*
 * Fixes the numbers printed on forms: plain, zero-filled to a width read from the operator's start
 * text, Roman, or taken from a shuffled pool by the serial's distance from the start. It also
 * covers the fill and overflow rules these share, and where the number sits on paper and where a
 * new number field lands on the canvas.
 */
#include "fields/core/numbers.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

QString L(const char* s) { return QString::fromLatin1(s); }

// Serial, zero-filled, Roman and random texts for the serial-start texts an
// operator types.
TEST(PrintedNumbers, TextForEachSerialStartAndStyle)
{
    // Random texts take pool entry serial minus start plus one: start 100 and serial 102 give
    // entry 3, which is 30. A serial before the start or past the five entries prints 0.
    const QList<qint64> pool{50, 40, 30, 20, 10};
    const struct {
        bool roman, random;
        qint64 serial;
        const char* nstart;
        const char* text;
    } cases[] = {
        {false, false, 0, "", "0"},
        {false, false, 1, "", "1"},
        {true, false, 0, "", ""},
        {true, false, 1, "", "I"},
        {false, false, 7, "007", "007"},
        {false, false, 11, "007", "011"},
        {false, false, 12, " 12 ", "12"},
        {false, false, 42, "0042", "0042"},
        {false, false, 43, " 0042", "0043"},      // blanks before the 0 still fill
        {false, false, 5, "05", "05"},
        {false, false, 5, "00005", "00005"},
        {false, false, 5, "000005", "000005"},
        {false, false, 0, "0", "000000"},         // a lone 0 fills to six
        {false, false, 1, "0", "000001"},
        {false, false, 1, "0000001", "000001"},   // seven characters fill to six
        {false, false, 1234567, "0", "1234567"},  // overflow keeps every digit
        {false, false, 1000000, "1000000", "1000000"},
        {false, false, 1234568, "1234567", "1234568"},
        {false, false, 999999999, "0000000", "999999999"},
        {false, false, 123, "05", "123"},
        {false, false, -3, "", "-3"},
        {false, true, 100, "100", "50"},
        {false, true, 102, "100", "30"},          // the third form: entry 3
        {false, true, 104, "100", "10"},
        {false, true, 105, "100", "0"},           // past the pool
        {false, true, 99, "100", "0"},
        {false, true, 101, "0100", "0040"},       // the random number is filled too
        {true, true, 4, "0004", "IV"},            // Roman ignores source and fill
        {true, false, 3999, "", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PrintedNumberText(c.roman, c.random, c.serial, L(c.nstart), pool), L(c.text))
            << c.serial << " start '" << c.nstart << "'";
    // With an empty pool, the random number is 0.
    EXPECT_EQ(NUMRANDOM(1, QString(), {}), 0);
}

TEST(PrintedNumbers, RomanNumeralsUpTo3998)
{
    const struct {
        qint64 n;
        const char* text;
    } cases[] = {{1, "I"},     {4, "IV"},      {9, "IX"},   {14, "XIV"},      {40, "XL"},
                 {90, "XC"},   {400, "CD"},    {900, "CM"}, {1994, "MCMXCIV"}, {2000, "MM"},
                 {3998, "MMMCMXCVIII"}, {3999, ""}, {0, ""},  {-5, ""},         {100000, ""}};
    // The cases bound Roman output to 1 through 3998: 3999, 0, negatives and 100000 each give
    // empty text.
    for (const auto& c : cases)
        EXPECT_EQ(NUMROMAN(c.n), L(c.text)) << c.n;
}

TEST(PrintedNumbers, FillWidthAndOverflowLimitFollowOneRule)
{
    const struct {
        const char* nstart;
        int width;
        qint64 limit;
    } cases[] = {{"", 0, 999999},      {"42", 0, 999999},    {"0", 6, 999999},    {"05", 2, 99},
                 {" 007 ", 3, 999},    {"0000", 4, 9999},    {"000000", 6, 999999},
                 {"0000000", 6, 999999}, {"00000000001", 6, 999999}};
    // One rule fits every case. A trimmed start text beginning with 0 fills to its own length,
    // capped at six, and a lone 0 fills to six; any other text fills nothing. The limit is that
    // many nines, or 999999 without a fill, so 05 gives width 2 and limit 99.
    for (const auto& c : cases) {
        EXPECT_EQ(NumberFillWidth(L(c.nstart)), c.width) << c.nstart;
        EXPECT_EQ(NumberLimit(L(c.nstart)), c.limit) << c.nstart;
    }
    EXPECT_EQ(StartValue(L(" 12 ")), 12);
    EXPECT_EQ(StartValue(L("")), 0);
    // Blanks are skipped and reading stops at the first non-digit, so -7x gives -7.
    EXPECT_EQ(StartValue(L("-7x")), -7);
    EXPECT_EQ(NumberSample(true), L("MM"));
    EXPECT_EQ(NumberSample(false), L("000001"));
}

// The shuffle draws each partner from the whole pool, the position itself
// included, and keeps every entry once.
TEST(PrintedNumbers, ShakeSwapsEachPositionWithAPartnerOfTheWholePool)
{
    QList<qint64> pool{1, 2, 3, 4, 5};
    const QList<double> draws{0.0, 0.99, 0.5, 0.2, 0.61};
    int i = 0;
    SHAKE(pool, 5, 5, [&] { return draws.at(i++); });
    // partners: 0 -> 5, 0.99 -> 5, 0.5 -> 3, 0.2 -> 1, 0.61 -> 4
    // i1<->5: 5 2 3 4 1; i2<->5: 5 1 3 4 2; i3<->3: same; i4<->1: 4 1 3 5 2; i5<->4: 4 1 3 2 5
    EXPECT_EQ(pool, (QList<qint64>{4, 1, 3, 2, 5}));
    EXPECT_EQ(i, 5);

    QList<qint64> big;
    for (qint64 v = 1; v <= 200; ++v)
        big.append(v);
    // Without a draw function the order is random, so the test checks only that each value stays
    // exactly once.
    SHAKE(big, 200, 200);
    QList<qint64> sorted = big;
    std::sort(sorted.begin(), sorted.end());
    for (qint64 v = 1; v <= 200; ++v)
        EXPECT_EQ(sorted.at(v - 1), v);
    QList<qint64> empty;
    EXPECT_TRUE(SHAKE(empty, 0, 0).isEmpty());
}

TEST(PrintedNumbers, PlacementOnPaper)
{
    const QChar C = QLatin1Char('C'), R = QLatin1Char('R'), L_ = QLatin1Char('L'), X = QLatin1Char('X');
    // box (10, 20) 100 x 50, text length 30, canvas height 500
    const struct {
        QChar rot, align;
        NUMBERPLACE print;
    } cases[] = {
        {C, L_, {13, 430, 0}},
        {C, R, {77, 430, 0}},
        {C, X, {46, 430, 0}},
        {R, L_, {107, 430, 2700}},
        {R, R, {107, 450, 2700}},
        {R, X, {107, 440, 2700}},
        {L_, L_, {13, 480, 900}},
        {L_, R, {13, 460, 900}},
        {L_, X, {13, 470, 900}},
    };
    // Unrotated, y is 500 - 20 - 50 = 430, and x sits 3 pixels inside the left edge (13) or ends 3
    // inside the right (110 - 3 - 30 = 77). Rotation R stands 3 inside the right edge and L 3
    // inside the left. In both, the alignment moves y across the 20 pixels the box has beyond the
    // text.
    for (const auto& c : cases) {
        EXPECT_EQ(PrintNumberPlace(c.rot, c.align, 10, 20, 100, 50, 30, 500), c.print)
            << c.rot.toLatin1() << c.align.toLatin1();
    }
}

} // namespace

namespace {

TEST(NewNumberField, PlaceFromTheAddPoint)
{
    const struct {
        std::optional<QPoint> at;
        int s;
        QPoint place;
    } cases[] = {
        {std::nullopt, 0, {0, 448}},
        {QPoint(100, 200), 0, {100, 200}},
        {QPoint(100, 200), 17, {100, 183}},
        {QPoint(420, 480), 0, {398, 448}},     // kept inside the right and top edges
        {QPoint(420, 480), 17, {398, 431}},
        {QPoint(-5, -5), 0, {0, 0}},
    };
    // The cases imply a 52-pixel box on a 450 x 500 canvas: x stops at 398 and y at 448, less the
    // shift (431 with 17). A negative press goes to 0.
    for (const auto& c : cases)
        EXPECT_EQ(NewNumberPlace(c.at, 450, 500, c.s), c.place) << c.place.x() << "," << c.place.y();
}

} // namespace
