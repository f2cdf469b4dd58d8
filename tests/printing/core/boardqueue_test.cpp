// The choice of board table, the refill of the queue and the dealing.
#include "fixture.h"

#include "platform/sys/error.h"
#include "support/dbfbytes.h"

#include <QFile>

namespace {

const COLUMNCOUNTS kFull{15, 15, 15, 15, 15};

class BoardQueueTest : public DataFolderTest {};


} // namespace

TEST(BoardSource, ChoiceByTheSetInUse)
{
    struct Case {
        bool complete, group;
        int boxes;
        BOARDSOURCE want;
        const char* file;
    };
    const Case cases[] = {
        {true, false, 0, BOARDSOURCE::BBOARDS, "bboards.dbf"},
        {true, false, 52, BOARDSOURCE::BBOARDS, "bboards.dbf"},   // complete is tested first
        {false, true, 0, BOARDSOURCE::GBOARDS, "gboards.dbf"},
        {false, false, 52, BOARDSOURCE::BBOARDS52, "bboards52.dbf"},
        {false, false, 60, BOARDSOURCE::NONE, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ChooseBoardSource(c.complete, c.group, c.boxes), c.want) << c.file;
        EXPECT_EQ(BoardSourceFile(c.want), QString::fromLatin1(c.file));
    }
}

TEST(BoardSource, MisfitValues)
{
    BOARD b = ColumnBoard({1, 1, 1, 1, 1});
    EXPECT_TRUE(BoardMisfit(b, kFull, false).isEmpty());
    b[12] = 99;                                         // the centre is never read
    EXPECT_TRUE(BoardMisfit(b, kFull, false).isEmpty());
    int field = 0;
    EXPECT_FALSE(BoardMisfit(ColumnBoard({11, 1, 1, 1, 1}), {11, 10, 10, 10, 11}, false, &field).isEmpty());
    EXPECT_EQ(field, 2);   // B1 holds 11 of 11 items: fine; B2 holds 12
    const BOARD wrongColumn = [] { BOARD x = ColumnBoard({1, 1, 1, 1, 1}); x[7] = 3; return x; }();
    EXPECT_FALSE(BoardMisfit(wrongColumn, kFull, false, &field).isEmpty());
    EXPECT_EQ(field, 8);
    // A group board addresses items of any column.
    EXPECT_TRUE(BoardMisfit(wrongColumn, kFull, true).isEmpty());
    EXPECT_FALSE(BoardMisfit(wrongColumn, {15, 15, 15, 15, 0}, true).isEmpty());
}

TEST_F(BoardQueueTest, RefillCopiesTheTableAndDealsInOrder)
{
    std::vector<BOARD> boards;
    for (int i = 0; i < 4; ++i)
        boards.push_back(ColumnBoard({1 + i, 1 + i, 1 + i, 1 + i, 1 + i}));
    WriteBoards(P("bboards.dbf"), boards);
    WriteBoards(P("boards.dbf"), {ColumnBoard({9, 9, 9, 9, 9})});   // an older queue

    const QUEUEFILL f = FillBoardQueue(BOARDSOURCE::BBOARDS, kFull);
    ASSERT_TRUE(f.OK) << f.TEXT.toStdString();
    EXPECT_EQ(f.RECORDS, 4);

    BOARDQUEUE q;
    ASSERT_TRUE(q.OPEN());
    for (int i = 0; i < 3; ++i) {
        QString error;
        const auto b = q.DEAL(kFull, false, &error);
        ASSERT_TRUE(b) << error.toStdString();
        EXPECT_EQ(*b, boards[size_t(i)]);
        // Written through: the file holds the board as gone at once.
        EXPECT_EQ(LiveRecordsOnDisk(P("boards.dbf")), 3 - i);
        EXPECT_EQ(q.LEFT(), 3 - i);
    }
    ASSERT_TRUE(q.DEAL(kFull));
    EXPECT_TRUE(q.ATEND());
    EXPECT_FALSE(q.DEAL(kFull));      // the end of the queue: an empty board
    q.CLOSE();

    // The queue is never packed: the dealt records stay, deleted.
    DBSERVER raw(P("boards.dbf"), true, true);
    EXPECT_EQ(raw.RECCOUNT(), 4);
}

TEST_F(BoardQueueTest, ReasonsNotToPrint)
{
    WriteBoards(P("boards.dbf"), {ColumnBoard({9, 9, 9, 9, 9})});
    const QByteArray before = [&] { QFile f(P("boards.dbf")); f.open(QIODevice::ReadOnly); return f.readAll(); }();
    auto queueUnchanged = [&] {
        QFile f(P("boards.dbf"));
        return f.open(QIODevice::ReadOnly) && f.readAll() == before;
    };

    // No fitting set kind: no warning, nothing copied.
    QUEUEFILL f = FillBoardQueue(BOARDSOURCE::NONE, kFull);
    EXPECT_FALSE(f.OK);
    EXPECT_TRUE(f.TITLE.isEmpty());

    // The delivered table is missing: a warning, never the error handler.
    f = FillBoardQueue(BOARDSOURCE::BBOARDS52, kFull);
    EXPECT_FALSE(f.OK);
    EXPECT_EQ(f.TITLE, QStringLiteral("Board table missing"));
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_TRUE(queueUnchanged());

    // A table made for complete sets with a set of 52 boxes: refused before
    // printing, naming the board and the column.
    WriteBoards(P("bboards52.dbf"), {ColumnBoard({1, 1, 1, 1, 1}), ColumnBoard({11, 1, 1, 1, 1})});
    f = FillBoardQueue(BOARDSOURCE::BBOARDS52, {11, 10, 10, 10, 11});
    EXPECT_FALSE(f.OK);
    EXPECT_EQ(f.TITLE, QStringLiteral("Board table does not fit the set"));
    EXPECT_TRUE(f.TEXT.contains(QStringLiteral("Board 2"))) << f.TEXT.toStdString();
    EXPECT_TRUE(f.TEXT.contains(QStringLiteral("column B"))) << f.TEXT.toStdString();
    EXPECT_TRUE(queueUnchanged());

    // A file that is no table at all.
    {
        QFile bad(P("bboards.dbf"));
        ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
        bad.write("not a table");
    }
    f = FillBoardQueue(BOARDSOURCE::BBOARDS, kFull);
    EXPECT_FALSE(f.OK);
    EXPECT_EQ(f.TITLE, QStringLiteral("Board table unreadable"));
    EXPECT_TRUE(queueUnchanged());
    EXPECT_EQ(quitCode, -1);
    EXPECT_TRUE(errors.isEmpty()) << "the warning alone explains it, no error box before it";

    // A table whose records were cut short: the same warning, naming the
    // board that cannot be read, and no error box.
    WriteBoards(P("bboards.dbf"), {ColumnBoard({1, 1, 1, 1, 1}), ColumnBoard({6, 6, 6, 6, 6}),
                                   ColumnBoard({11, 11, 11, 11, 11})});
    {
        QFile cut(P("bboards.dbf"));
        ASSERT_TRUE(cut.open(QIODevice::ReadWrite));
        ASSERT_TRUE(cut.resize(cut.size() - 60));
    }
    f = FillBoardQueue(BOARDSOURCE::BBOARDS, kFull);
    EXPECT_FALSE(f.OK);
    EXPECT_EQ(f.TITLE, QStringLiteral("Board table unreadable"));
    EXPECT_TRUE(queueUnchanged());
    EXPECT_TRUE(errors.isEmpty());

    // A missing queue cannot be opened, and says so.
    QFile::remove(P("boards.dbf"));
    BOARDQUEUE q;
    QString error;
    EXPECT_FALSE(q.OPEN(&error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(q.DEAL(kFull));
}

TEST_F(BoardQueueTest, DealingRefusesABoardBeyondItsColumn)
{
    WriteBoards(P("boards.dbf"), {ColumnBoard({11, 1, 1, 1, 1})});
    BOARDQUEUE q;
    ASSERT_TRUE(q.OPEN());
    QString error;
    EXPECT_FALSE(q.DEAL({11, 10, 10, 10, 11}, false, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("B2"))) << error.toStdString();
    EXPECT_FALSE(q.ATEND());          // left in the queue
}

TEST_F(BoardQueueTest, AJobNotPrintedPutsBackTheBoardsOfAllItsForms)
{
    std::vector<BOARD> boards;
    for (int i = 0; i < 8; ++i)
        boards.push_back(ColumnBoard({1 + i, 1 + i, 1 + i, 1 + i, 1 + i}));
    WriteBoards(P("boards.dbf"), boards);
    BOARDQUEUE q;
    ASSERT_TRUE(q.OPEN());
    const auto form = [&](int grids) {
        q.MARK();
        for (int g = 0; g < grids; ++g)
            ASSERT_TRUE(q.DEAL(kFull));
    };
    // Job 1: two forms of two boards, printed.
    q.JOBMARK();
    form(2);
    form(2);
    // Job 2: a form printed on its page, a form composed but put back, and
    // a form on the page when the printer does not take the job.
    q.JOBMARK();
    form(2);
    form(1);
    ASSERT_TRUE(q.PUTBACK());
    EXPECT_EQ(q.LEFT(), 2);
    form(1);
    EXPECT_EQ(q.LEFT(), 1);
    QString error;
    ASSERT_TRUE(q.PUTBACKJOB(&error)) << error.toStdString();
    EXPECT_EQ(q.LEFT(), 4) << "the job's three boards, the one put back before counted once";
    EXPECT_EQ(LiveRecordsOnDisk(P("boards.dbf")), 4);
    // The queue stands on the job's first board again; job 1's stay dealt.
    const auto next = q.DEAL(kFull);
    ASSERT_TRUE(next);
    EXPECT_EQ(*next, boards[4]);
    q.CLOSE();
    EXPECT_EQ(LiveRecordsOnDisk(P("boards.dbf")), 3);
}
