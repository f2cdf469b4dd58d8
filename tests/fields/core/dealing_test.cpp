#include "fields/core/dealing.h"

#include <QString>

#include <gtest/gtest.h>

namespace {

// Column arrays of usable items named by column and item number.
std::array<QList<QString>, 5> Columns(const QList<int>& missingFromColumn1 = {})
{
    std::array<QList<QString>, 5> columns;
    for (int c = 0; c < 5; ++c)
        for (int item = 1; item <= 15; ++item)
            if (c != 0 || !missingFromColumn1.contains(item))
                columns[size_t(c)].append(QStringLiteral("%1/%2").arg(c + 1).arg(item));
    return columns;
}

BOARD Straight()
{
    // 1..5 | 16..20 | 31 32 (free) 34 35 | 46..50 | 61..65
    BOARD v{};
    for (int s = 1; s <= BOARDSQUARES; ++s)
        v[size_t(s - 1)] = 15 * ((s - 1) / 5) + (s - 1) % 5 + 1;
    return v;
}

TEST(BoardDealing, PlacesOfTheSquares)
{
    const struct {
        int square, value;
        BOARDPLACE place;
    } cases[] = {{1, 5, {1, 5}},   {6, 17, {2, 2}},  {11, 31, {3, 1}}, {13, 33, {0, 0}},
                 {14, 44, {3, 14}}, {16, 60, {4, 15}}, {25, 75, {5, 15}}, {25, 0, {5, -60}}};
    for (const auto& c : cases)
        EXPECT_EQ(BoardPlace(c.square, c.value), c.place) << c.square;
}

TEST(BoardDealing, EachSquareTakesItsColumnsItemAndTheCentreIsFree)
{
    const QList<QString> items =
        DealBoardItems(Straight(), Columns(), QStringLiteral("free"), QStringLiteral("blank"));
    ASSERT_EQ(items.size(), BOARDSQUARES);
    EXPECT_EQ(items.at(0), QStringLiteral("1/1"));
    EXPECT_EQ(items.at(6), QStringLiteral("2/2"));
    EXPECT_EQ(items.at(12), QStringLiteral("free"));
    EXPECT_EQ(items.at(13), QStringLiteral("3/4"));
    EXPECT_EQ(items.at(24), QStringLiteral("5/5"));
}

// A set whose column 1 lacks item 4: position 5 is the item numbered 6.
TEST(BoardDealing, PositionCountsUsableItemsOnly)
{
    const QList<QString> items =
        DealBoardItems(Straight(), Columns({4}), QStringLiteral("free"), QStringLiteral("blank"));
    EXPECT_EQ(items.at(3), QStringLiteral("1/5"));
    EXPECT_EQ(items.at(4), QStringLiteral("1/6"));
}

// A value that names no usable item of its column deals a blank square.
TEST(BoardDealing, ValueOutsideTheColumnDealsBlank)
{
    BOARD v = Straight();
    v[0] = 15;    // column 1 has lost items: only 13 usable
    v[1] = 0;
    v[5] = 40;    // belongs to column 3, not column 2
    v[24] = -1;
    const QList<QString> items =
        DealBoardItems(v, Columns({2, 3}), QStringLiteral("free"), QStringLiteral("blank"));
    EXPECT_EQ(items.at(0), QStringLiteral("blank"));
    EXPECT_EQ(items.at(1), QStringLiteral("blank"));
    EXPECT_EQ(items.at(5), QStringLiteral("blank"));
    EXPECT_EQ(items.at(24), QStringLiteral("blank"));
    EXPECT_EQ(items.at(2), QStringLiteral("1/5"));
}

} // namespace
