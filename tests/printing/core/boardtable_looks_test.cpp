// The board builders, the board check and the queue when a look at one of
// their tables fails: nothing is made over a table that may be there, and
// what is told names the table and the cause, never a missing table.
#include "printing/core/boardbuild.h"

#include "fixture.h"

#include "support/iofaults.h"

#include <QFile>

#include <functional>

namespace {

BOARDCOLUMNS EveryNumberOfTheColumns()
{
    BOARDCOLUMNS cols;
    for (int c = 0; c < 5; ++c)
        for (int i = 1; i <= 15; ++i)
            cols[size_t(c)].append({QString::number(i + 15 * c), QString(), QString()});
    return cols;
}

QByteArray BytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class BoardTableLooks : public DataFolderTest {};

}  // namespace

// The build's work table cannot be looked at: no table is made over it (it
// may hold another build's boards), nothing is built, and the failure names
// analyze.dbf and the cause. The board table stays as it was.
TEST_F(BoardTableLooks, ABuildWhoseWorkTableCannotBeLookedAtMakesNothingOverIt)
{
    WriteBoards(P("analyze.dbf"), {ColumnBoard({2, 2, 2, 2, 2}), ColumnBoard({3, 3, 3, 3, 3})});
    WriteBoards(P("boards.dbf"), {ColumnBoard({1, 1, 1, 1, 1})});
    const QByteArray work = BytesOf(P("analyze.dbf"));
    const QByteArray queue = BytesOf(P("boards.dbf"));
    struct CASE {
        const char* NAME;
        std::function<BUILDRESULT()> BUILD;
    };
    const CASE cases[] = {
        {"complete set", [] { return ANALYZEPRINT(EveryNumberOfTheColumns(), true); }},
        {"short set", [] { return ANALYZESHORTSET(EveryNumberOfTheColumns()); }},
        {"group set", [] { return ANALYZEGROUP(EveryNumberOfTheColumns()); }},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.NAME);
        BUILDRESULT r;
        {
            const iofaults::FailingLookup looks("analyze.dbf", iofaults::LOOK);
            r = c.BUILD();
            ASSERT_GT(looks.failed(), 0) << "the work table was never looked at: the test proves nothing";
        }
        EXPECT_FALSE(r.OK);
        EXPECT_TRUE(r.TEXT.contains(QStringLiteral("analyze.dbf"))) << r.TEXT.toStdString();
        EXPECT_TRUE(r.TEXT.contains(QStringLiteral("Input/output error"))) << r.TEXT.toStdString();
        EXPECT_EQ(BytesOf(P("analyze.dbf")), work) << "the work table was made anew or emptied";
        EXPECT_EQ(BytesOf(P("boards.dbf")), queue);
    }
}

// A board table that cannot be looked at is told as such, never as missing:
// counted for the print dialog (which then warns of it as of a table it
// cannot read), opened for a print run, or checked.
TEST_F(BoardTableLooks, ATableThatCannotBeLookedAtIsNotCalledMissing)
{
    WriteBoards(P("boards.dbf"), {ColumnBoard({1, 1, 1, 1, 1})});
    WriteBoards(P("bboards52.dbf"), {ColumnBoard({1, 1, 1, 1, 1})});
    struct CASE {
        const char* NAME;
        std::function<QString()> TOLD;
    };
    const CASE cases[] = {
        {"boards.dbf",
         [] {
             const TABLECOUNT t = CountBoardTable(QStringLiteral("boards.dbf"), true);
             EXPECT_TRUE(t.EXISTS) << "the dialog warns only of a table it does not call missing";
             EXPECT_FALSE(t.OK);
             return t.TEXT;
         }},
        {"boards.dbf",
         [] {
             BOARDQUEUE q;
             QString error;
             EXPECT_FALSE(q.OPEN(&error));
             return error;
         }},
        {"bboards52.dbf",
         [] {
             const CHECKRESULT r = ANALYZEBOARDS([](const QString&) {});
             EXPECT_FALSE(r.OK);
             return r.TEXT;
         }},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.NAME);
        QString told;
        {
            const iofaults::FailingLookup looks(c.NAME, iofaults::LOOK);
            told = c.TOLD();
            ASSERT_GT(looks.failed(), 0) << "the table was never looked at: the test proves nothing";
        }
        EXPECT_FALSE(told.contains(QStringLiteral("missing"))) << told.toStdString();
        EXPECT_TRUE(told.contains(QLatin1String(c.NAME))) << told.toStdString();
        EXPECT_TRUE(told.contains(QStringLiteral("Input/output error"))) << told.toStdString();
    }
}
