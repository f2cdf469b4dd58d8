// The board table builders and the board check, on small sets and tables.
#include "printing/core/boardbuild.h"

#include "fixture.h"

#include "platform/sys/sys.h"

#include <QFile>
#include <QSet>

namespace {

// Builds a set whose column c holds items 1..counts[c] with the text i + 15*c and no picture: the
// second column's first item shows 16, and a count of 0 leaves that column empty.
BOARDCOLUMNS numbers(const std::array<int, 5>& counts)
{
    BOARDCOLUMNS cols;
    for (int c = 0; c < 5; ++c)
        for (int i = 1; i <= counts[size_t(c)]; ++i)
            cols[size_t(c)].append({QString::number(i + 15 * c), QString(), QString()});
    return cols;
}

class BuilderTest : public DataFolderTest {};

// For every pass line, no two boards share its key; every value fits the set.
void expectUnique(const std::vector<std::pair<BOARD, int>>& boards, const COLUMNCOUNTS& counts)
{
    // Keys are gathered per pass into a set, so any two boards with the same key on that line
    // leave the set smaller than the board list, which the size check catches.
    for (const DUPLICATEPASS& pass : DuplicatePasses()) {
        QSet<QString> seen;
        for (const auto& [b, seq] : boards)
            EXPECT_FALSE(seen.contains(LineKey(b, pass.LINE))) << pass.NAME;
        for (const auto& [b, seq] : boards)
            seen.insert(LineKey(b, pass.LINE));
        EXPECT_EQ(seen.size(), qsizetype(boards.size())) << pass.NAME;
    }
    for (const auto& [b, seq] : boards) {
        // Index 12, the middle of the 25 squares, must hold 0.
        EXPECT_EQ(b[12], 0);
        EXPECT_TRUE(BoardMisfit(b, counts, false).isEmpty()) << BoardMisfit(b, counts, false).toStdString();
    }
}

// SEQ runs 1..R in physical order.
void expectSeqOrder(const std::vector<std::pair<BOARD, int>>& boards)
{
    for (size_t i = 0; i < boards.size(); ++i)
        EXPECT_EQ(boards[i].second, int(i + 1));
}

} // namespace

TEST(BoardBuild, CheckColumnValue)
{
    // Column O gets 10 items, so its values run only from 61 to 70.
    BOARDCOLUMNS cols = numbers({15, 15, 15, 15, 10});
    cols[1][3] = {QStringLiteral("   "), QStringLiteral("00004000040014000140 "), QString()};      // value 19: nothing to show
    cols[2][0] = {QString(), QString(), QStringLiteral("lion.bmp")};             // value 31: a picture
    // Each pair is a value and whether CHECKCOL accepts it: 0 passes, while negatives and values
    // past 75 fail. Value 19 fails only because its item was blanked above.
    const std::pair<int, bool> cases[] = {
        {0, true}, {-1, false}, {76, false}, {1, true}, {15, true}, {19, false}, {31, true},
        {70, true}, {71, false},   // column O has 10 items: 71 lies beyond it
    };
    for (auto [value, want] : cases)
        EXPECT_EQ(CHECKCOL(cols, value), want) << value;
}

TEST(BoardBuild, ColumnCombinationsAndGroupList)
{
    // _GETCOLUMNARRAY(n) lists the five-number choices from 1..n in ascending order: one for 5,
    // none for 4, C(15,5)=3003 for 15 with {1,2,3,4,6} second, and C(11,5)=462 for 11.
    EXPECT_EQ(_GETCOLUMNARRAY(5), (std::vector<COMBINATION>{{1, 2, 3, 4, 5}}));
    EXPECT_TRUE(_GETCOLUMNARRAY(4).empty());
    const auto all = _GETCOLUMNARRAY(15);
    ASSERT_EQ(all.size(), 3003u);
    EXPECT_EQ(all[1], (COMBINATION{1, 2, 3, 4, 6}));
    EXPECT_EQ(all.back(), (COMBINATION{11, 12, 13, 14, 15}));
    EXPECT_EQ(_GETCOLUMNARRAY(11).size(), 462u);

    // The values here are 1 and 2 in the first column, 16 in the second and 61 in the last. Only 1
    // (plain text) and 16 (a picture spec with its file) survive.
    BOARDCOLUMNS cols = numbers({2, 1, 0, 0, 1});
    cols[0][1] = {QString(), QStringLiteral("00004000040014000140 "), QString()};      // picture spec without a file: out
    cols[1][0] = {QString(), QStringLiteral("00004000040014000140 "), QStringLiteral("a.bmp")};
    cols[4][0] = {QString(), QString(), QStringLiteral("a.bmp")};      // file without a picture spec: out
    EXPECT_EQ(__GETGROUPSETNO(cols), (QList<int>{1, 16}));
    EXPECT_EQ(PassKeyText(DuplicatePasses()[5]),
              QStringLiteral("Sort5(StrZero(B1,2)+StrZero(B7,2)+StrZero(B13,2)+StrZero(B19,2)+StrZero(B25,2))"));
    // The key follows PassKeyText's shape: the line's values as two-digit numbers in ascending
    // order. With the middle square's 0, this board's line gives 00 03 18 48 63.
    EXPECT_EQ(LineKey(ColumnBoard({1, 1, 1, 1, 1}), DuplicatePasses()[2].LINE), QStringLiteral("0003184863"));
}

TEST_F(BuilderTest, CompleteSetGivesBoardsSharingNoLine)
{
    // A fixed seed makes the run repeat the same boards each time.
    RandSeed(11);
    const BUILDRESULT r = ANALYZEPRINT(numbers({15, 15, 15, 15, 15}), true);
    ASSERT_TRUE(r.OK) << r.TEXT.toStdString();
    // All 3003 five-number choices of a 15-item column are tried, but fewer records are kept, at
    // most 1365.
    EXPECT_EQ(r.GENERATED, 3003);
    EXPECT_GT(r.RECORDS, 0);
    EXPECT_LE(r.RECORDS, 1365);
    const auto boards = ReadBoards(P("boards.dbf"));
    ASSERT_EQ(int(boards.size()), r.RECORDS);
    expectUnique(boards, {15, 15, 15, 15, 15});
    expectSeqOrder(boards);
    // The build must also leave these index files beside the table.
    for (const char* ntx : {"br1.ntx", "bd3.ntx", "bc5.ntx", "bs1.ntx"})
        EXPECT_TRUE(QFile::exists(P(QString::fromLatin1(ntx)))) << ntx;
}

TEST_F(BuilderTest, UnequalAndTooShortColumns)
{
    RandSeed(3);
    // Columns shorter than the first: values beyond them never reach a board.
    BUILDRESULT r = ANALYZEPRINT(numbers({8, 6, 8, 8, 8}), false);
    ASSERT_TRUE(r.OK) << r.TEXT.toStdString();
    // Only the first column's length sets the count, C(8,5)=56, even though another column has
    // just six items.
    EXPECT_EQ(r.GENERATED, 56);
    expectUnique(ReadBoards(P("boards.dbf")), {8, 6, 8, 8, 8});

    // A first column of four: no board, an empty queue.
    r = ANALYZEPRINT(numbers({4, 15, 15, 15, 15}), true);
    ASSERT_TRUE(r.OK);
    // C(4,5) is 0: the build still succeeds and leaves an empty boards.dbf behind.
    EXPECT_EQ(r.GENERATED, 0);
    EXPECT_EQ(r.RECORDS, 0);
    EXPECT_TRUE(ReadBoards(P("boards.dbf")).empty());
    EXPECT_TRUE(QFile::exists(P("boards.dbf")));
}

TEST_F(BuilderTest, ShortSetBuilder)
{
    RandSeed(5);
    const COLUMNCOUNTS counts{11, 12, 13, 14, 15};
    BUILDRESULT r = ANALYZESHORTSET(numbers(counts));
    ASSERT_TRUE(r.OK) << r.TEXT.toStdString();
    // 462 is C(11,5), the choices drawn from the 11-item first column.
    EXPECT_EQ(r.GENERATED, 462);
    const auto boards = ReadBoards(P("boards.dbf"));
    EXPECT_EQ(int(boards.size()), r.RECORDS);
    expectUnique(boards, counts);
    expectSeqOrder(boards);

    // A column after the first without five items: refused, nothing written.
    QFile::remove(P("boards.dbf"));
    r = ANALYZESHORTSET(numbers({15, 15, 4, 15, 15}));
    EXPECT_FALSE(r.OK);
    EXPECT_EQ(r.TITLE, QStringLiteral("Set too small"));
    EXPECT_FALSE(QFile::exists(P("boards.dbf")));
}

TEST_F(BuilderTest, GroupSetBoards)
{
    RandSeed(9);
    BUILDRESULT r = ANALYZEGROUP(numbers({15, 15, 15, 15, 15}));
    ASSERT_TRUE(r.OK) << r.TEXT.toStdString();
    // The group builder makes exactly 500 boards here. Each holds 24 distinct values in 1..75
    // around a 0 middle.
    EXPECT_EQ(r.RECORDS, 500);
    const auto boards = ReadBoards(P("gboards.dbf"));
    ASSERT_EQ(boards.size(), 500u);
    expectSeqOrder(boards);
    for (const auto& [b, seq] : boards) {
        EXPECT_EQ(b[12], 0);
        QSet<int> values;
        for (int n = 0; n < 25; ++n)
            if (n != 12) {
                EXPECT_TRUE(b[size_t(n)] >= 1 && b[size_t(n)] <= 75);
                values.insert(b[size_t(n)]);
            }
        EXPECT_EQ(values.size(), 24);
    }

    // Twenty-four items, one for each square outside the middle, are still refused.
    r = ANALYZEGROUP(numbers({5, 5, 5, 5, 4}));     // 24 items
    EXPECT_FALSE(r.OK);
    EXPECT_EQ(r.TITLE, QStringLiteral("Set too small"));
}

TEST_F(BuilderTest, WorkTableHeldElsewhere)
{
    WriteBoards(P("analyze.dbf"), {});
    WriteBoards(P("boards.dbf"), {ColumnBoard({1, 1, 1, 1, 1})});
    // Another open of analyze.dbf keeps the builder from setting up its work table. The build
    // fails before boards.dbf is touched, so that file keeps its single board.
    DBSERVER holder(P("analyze.dbf"), true);
    ASSERT_TRUE(holder.USED());
    const BUILDRESULT r = ANALYZEPRINT(numbers({15, 15, 15, 15, 15}), true);
    EXPECT_FALSE(r.OK);
    EXPECT_EQ(r.TITLE, QStringLiteral("Initialize failed"));
    EXPECT_EQ(r.TEXT, QStringLiteral("Could not initialize analyze database"));
    EXPECT_EQ(ReadBoards(P("boards.dbf")).size(), 1u);
}

namespace {

// A board equal to `base` with its first column's squares 2-5 from `from`
// and B7 set: shares Row1 with base and nothing else of the seven lines.
BOARD sharesRow1(const BOARD& base, int from, int b7)
{
    // Squares 1-4 are the rest of the first column and 6 lies in the second, so squares 0, 5, 10,
    // 15 and 20 (Row1) stay as in base. For example, sharesRow1(a, 7, 25) gives a first column of
    // 1,7,8,9,10.
    BOARD b = base;
    for (int r = 1; r < 5; ++r)
        b[size_t(r)] = from + r - 1;
    b[6] = b7;
    return b;
}

} // namespace

TEST_F(BuilderTest, BoardCheckCounts)
{
    const BOARD a = ColumnBoard({1, 1, 1, 1, 1});
    const BOARD b = sharesRow1(a, 7, 25);
    const BOARD c = sharesRow1(a, 12, 28);
    // Diag1 runs over squares 0, 6, 12, 18 and 24. The values set there make it 3,18,0,48,63, the
    // same numbers as a's Row3.
    BOARD diag = ColumnBoard({6, 6, 6, 6, 6});      // its Diag1 is a's Row3
    diag[0] = 3, diag[6] = 18, diag[18] = 48, diag[24] = 63;
    // Squares 4, 9, 14, 19 and 24 get 10,20,35,50,65. That is b's Row5, since b's first column
    // ends at 10.
    BOARD chain = ColumnBoard({11, 11, 11, 11, 11}); // its Row5 is b's Row5
    chain[4] = 10, chain[9] = 20, chain[14] = 35, chain[19] = 50, chain[24] = 65;

    struct Case {
        const char* what;
        std::vector<BOARD> boards;
        std::vector<int> seq;
        int deleted;
        std::vector<BOARD> kept;       // rowcheck.dbf in order
    };
    // Boards are checked in SEQ order, and one that shares a line key with a board already kept is
    // dropped. In the chain case, b (SEQ 2) goes for sharing Row1 with a; after that, chain meets
    // no kept board.
    const Case cases[] = {
        {"nothing shared, SEQ order", {ColumnBoard({6, 1, 1, 1, 1}), a, ColumnBoard({11, 1, 1, 1, 1})}, {2, 1, 3}, 0,
         {a, ColumnBoard({6, 1, 1, 1, 1}), ColumnBoard({11, 1, 1, 1, 1})}},
        {"two share Row1", {a, b}, {}, 1, {a}},
        {"Row3 equals another's Diag1", {a, diag}, {}, 1, {a}},
        {"three share a line", {a, b, c}, {}, 2, {a}},
        {"a chain keeps both ends", {chain, b, a}, {3, 2, 1}, 1, {a, chain}},
    };
    for (const Case& k : cases) {
        WriteBoards(P("bboards52.dbf"), k.boards, k.seq);
        QStringList console;
        // The console gets the count read, the count deleted, each kept board's new number, and
        // then the count kept.
        const CHECKRESULT r = ANALYZEBOARDS([&](const QString& line) { console << line; });
        ASSERT_TRUE(r.OK) << k.what << ": " << r.TEXT.toStdString();
        EXPECT_EQ(r.BEFORE, int(k.boards.size())) << k.what;
        EXPECT_EQ(r.DELETED, k.deleted) << k.what;
        EXPECT_EQ(r.KEPT, int(k.kept.size())) << k.what;
        QStringList want{QString::number(k.boards.size()), QString::number(k.deleted)};
        for (size_t i = 1; i <= k.kept.size(); ++i)
            want << QString::number(i);
        want << QString::number(k.kept.size());
        EXPECT_EQ(console, want) << k.what;
        const auto rows = ReadBoards(P("rowcheck.dbf"));
        ASSERT_EQ(rows.size(), k.kept.size()) << k.what;
        for (size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].first, k.kept[i]) << k.what << " board " << i;
            EXPECT_EQ(rows[i].second, int(i + 1)) << k.what;
        }
        // boards.dbf still holds one record for each board written, deleted ones included.
        EXPECT_EQ(ReadBoards(P("boards.dbf")).size(), k.boards.size()) << k.what;
    }

    // With the input table gone, the check fails and gives its cause in TEXT.
    QFile::remove(P("bboards52.dbf"));
    const CHECKRESULT missing = ANALYZEBOARDS([](const QString&) {});
    EXPECT_FALSE(missing.OK);
    EXPECT_FALSE(missing.TEXT.isEmpty());
}
