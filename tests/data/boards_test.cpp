// Board tables: the criteria are checked here with keys computed
// independently of the generator (two-digit values, sorted, joined).
#include "boards.h"

#include <gtest/gtest.h>

#include <QMap>
#include <QSet>
#include <QString>

#include <algorithm>
#include <vector>

using mkdata::Board;

namespace {

// Builds a line's key without the generator's help: each listed field's value becomes two decimal
// digits with a leading zero, and the parts are sorted and joined. Values 75, 7, 31, 60, 16 give
// "0716316075". The padding makes text order match numeric order, and the sort makes two lines
// holding the same values equal, whatever order they come in.
QString key(const Board& b, const std::array<int, 5>& fields1Based)
{
    QStringList parts;
    for (int f : fields1Based)
        parts << QStringLiteral("%1").arg(b[f - 1], 2, 10, QLatin1Char('0'));
    parts.sort();
    return parts.join(QString());
}

// A line of the board, with its name for failure messages and its five 1-based field numbers.
struct NamedLine {
    const char* name;
    std::array<int, 5> fields;
};

const std::vector<NamedLine>& allLines()
{
    // Built once on first use. Field f lies in column (f-1)/5, so each column is a run of five
    // fields and each row takes every fifth field; field 13 is the centre. The first seven entries
    // are the rows and diagonals, which is the count the tests pass to anyPositionClashes.
    static const std::vector<NamedLine> v = {
        {"Row1", {1, 6, 11, 16, 21}},  {"Row2", {2, 7, 12, 17, 22}},  {"Row3", {3, 8, 13, 18, 23}},
        {"Row4", {4, 9, 14, 19, 24}},  {"Row5", {5, 10, 15, 20, 25}}, {"Diag1", {1, 7, 13, 19, 25}},
        {"Diag2", {5, 9, 13, 17, 21}}, {"Corners", {1, 5, 13, 21, 25}}, {"Col1", {1, 2, 3, 4, 5}},
        {"Col2", {6, 7, 8, 9, 10}},    {"Col3", {11, 12, 13, 14, 15}}, {"Col4", {16, 17, 18, 19, 20}},
        {"Col5", {21, 22, 23, 24, 25}},
    };
    return v;
}

// Pairs of boards that share line `l` at the same position.
int samePositionClashes(const std::vector<Board>& boards, const NamedLine& l)
{
    QSet<QString> seen;
    int clashes = 0;
    // Each board whose key was already seen adds one, so three boards with one key count two.
    for (const Board& b : boards) {
        const QString k = key(b, l.fields);
        if (seen.contains(k))
            ++clashes;
        seen.insert(k);
    }
    return clashes;
}

// Boards sharing any of the given lines with another board, whatever the
// line's position (a Row3 equal to another board's Diag1 counts).
int anyPositionClashes(const std::vector<Board>& boards, int firstLines)
{
    // Maps each key to the index of the last board that produced it. The index check keeps two
    // lines of the same board from counting against each other; every later board that repeats a
    // key adds one.
    QMap<QString, int> owner;
    int clashes = 0;
    for (int i = 0; i < int(boards.size()); ++i)
        for (int l = 0; l < firstLines; ++l) {
            const QString k = key(boards[i], allLines()[l].fields);
            auto it = owner.find(k);
            if (it != owner.end() && it.value() != i)
                ++clashes;
            owner.insert(k, i);
        }
    return clashes;
}

void expectColumnsWithin(const std::vector<Board>& boards, const std::array<int, 5>& items)
{
    // Field 13 (index 12) must be 0. Column c must hold values from 15c+1 to 15c+items[c] with
    // none repeated, so with 10 items column 2 stays within 16..25. A failed ASSERT here ends only
    // this helper.
    for (const Board& b : boards) {
        EXPECT_EQ(b[12], 0);
        for (int c = 0; c < 5; ++c) {
            QSet<int> values;
            for (int r = 0; r < 5; ++r) {
                const int f = 5 * c + r;
                // The centre is skipped, which is why column 3 expects four distinct values rather
                // than five.
                if (f == 12)
                    continue;
                const int v = b[f];
                ASSERT_GE(v, 15 * c + 1) << "column " << c + 1;
                ASSERT_LE(v, 15 * c + items[c]) << "column " << c + 1;
                values.insert(v);
            }
            EXPECT_EQ(values.size(), c == 2 ? 4 : 5) << "a value repeats in column " << c + 1;
        }
    }
}

} // namespace

TEST(DataBoards, StandardTableMeetsEveryLineCriterion)
{
    QString error;
    const auto boards = mkdata::makeBoards(mkdata::standardBoardSpec(), &error);
    ASSERT_TRUE(boards) << error.toStdString();
    ASSERT_EQ(boards->size(), 1296u);
    expectColumnsWithin(*boards, {15, 15, 15, 15, 15});
    // None of the 13 lines may repeat between boards at the same position.
    for (const auto& l : allLines())
        EXPECT_EQ(samePositionClashes(*boards, l), 0) << l.name;
    // Stronger still: rows and diagonals differ from each other's kind too.
    EXPECT_EQ(anyPositionClashes(*boards, 7), 0);
}

TEST(DataBoards, FiftyTwoTableKeepsToItsSpreadAndSharesNoRowOrDiagonal)
{
    QString error;
    const auto boards = mkdata::makeBoards(mkdata::boards52Spec(), &error);
    ASSERT_TRUE(boards) << error.toStdString();
    ASSERT_EQ(boards->size(), 1296u);
    expectColumnsWithin(*boards, {11, 10, 10, 10, 11});
    EXPECT_EQ(anyPositionClashes(*boards, 7), 0);
}

TEST(DataBoards, SameSeedSameTableOtherSeedOtherTable)
{
    // Two runs of one spec must give equal tables, and raising the seed by one must change the
    // table.
    auto spec = mkdata::boards52Spec();
    const auto a = mkdata::makeBoards(spec);
    const auto b = mkdata::makeBoards(spec);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(*a, *b);
    spec.seed += 1;
    const auto c = mkdata::makeBoards(spec);
    ASSERT_TRUE(c);
    EXPECT_NE(*a, *c);
}

// Small columns force many shared lines at first: the repair must clear them.
TEST(DataBoards, RepairClearsSharedLinesOfCrowdedColumns)
{
    mkdata::BoardSpec spec;
    spec.columnItems = {6, 6, 5, 6, 6};
    spec.count = 300;   // 900 centre lines of 1296 possible
    spec.distinctColumns = false;
    // The check below covers the first seven lines, the rows and diagonals, across positions,
    // which is what anyPosition asks of the generator.
    spec.lines = mkdata::rowAndDiagonalLines();
    spec.anyPosition = true;
    spec.seed = 7;
    QString error;
    const auto boards = mkdata::makeBoards(spec, &error);
    ASSERT_TRUE(boards) << error.toStdString();
    expectColumnsWithin(*boards, spec.columnItems);
    EXPECT_EQ(anyPositionClashes(*boards, 7), 0);
}

TEST(DataBoards, ImpossibleSpecsFailWithAReason)
{
    struct Case {
        const char* what;
        mkdata::BoardSpec spec;
    };
    mkdata::BoardSpec tooManyColumnSets = mkdata::standardBoardSpec();
    tooManyColumnSets.count = 1366;   // only 1365 sets of 4 centre values
    mkdata::BoardSpec tooFewItems = mkdata::boards52Spec();
    // Column 1 has four items, too few to fill its five distinct values.
    tooFewItems.columnItems = {4, 10, 10, 10, 11};
    mkdata::BoardSpec tooManyCentreLines;   // 3 centre lines a board, 5*5*5*5 = 625 possible
    tooManyCentreLines.columnItems = {5, 5, 5, 5, 5};
    // 220 boards with 3 centre lines each give 660 keys, more than the 625 possible.
    tooManyCentreLines.count = 220;
    tooManyCentreLines.distinctColumns = false;
    tooManyCentreLines.lines = mkdata::rowAndDiagonalLines();
    for (const Case& c : {Case{"column sets", tooManyColumnSets}, Case{"items", tooFewItems},
                          Case{"centre lines", tooManyCentreLines}}) {
        QString error;
        // Each case must fail and must also leave a reason in error.
        EXPECT_FALSE(mkdata::makeBoards(c.spec, &error)) << c.what;
        EXPECT_FALSE(error.isEmpty()) << c.what;
    }
}

TEST(DataBoards, LineKeyIsSortedTwoDigitValues)
{
    Board b{};
    // Indices 0, 5, 10, 15 and 20 are fields 1, 6, 11, 16 and 21; every other field stays 0 from
    // the brace initialiser.
    b[0] = 7; b[5] = 16; b[10] = 31; b[15] = 60; b[20] = 75;
    EXPECT_EQ(mkdata::lineKey(b, mkdata::thirteenLines()[0]), QStringLiteral("0716316075"));
    // This line reads only fields left at zero, so its key is five "00" parts.
    EXPECT_EQ(mkdata::lineKey(b, mkdata::thirteenLines()[2]), QStringLiteral("0000000000"));
}
