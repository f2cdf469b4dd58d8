// The board queue when a file call fails: a board whose mark could not be
// written is not dealt, a put-back that could not be flushed says so, and a
// refill kept off by anything but a print run tells its own cause.
#include "fixture.h"

#include "platform/dbf/dbfcore.h"
#include "support/dbfbytes.h"
#include "support/dbhook.h"
#include "support/iofaults.h"

#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

using iofaults::FailingFile;

namespace {

const COLUMNCOUNTS kEveryItem{15, 15, 15, 15, 15};

class BoardQueueFaults : public DataFolderTest {
protected:
    std::vector<BOARD> Boards(int n)
    {
        std::vector<BOARD> boards;
        for (int i = 0; i < n; ++i)
            boards.push_back(ColumnBoard({1 + i, 1 + i, 1 + i, 1 + i, 1 + i}));
        return boards;
    }
};

} // namespace

// The write of a dealt board's mark fails: the board is not printed (not
// dealt), the file does not hold it dealt, and the run is told why; a
// board is never dealt while the file would offer it to the next run.
TEST_F(BoardQueueFaults, ABoardWhoseMarkCannotBeWrittenIsNotDealt)
{
    const std::vector<BOARD> boards = Boards(3);
    WriteBoards(P("boards.dbf"), boards);
    BOARDQUEUE q;
    ASSERT_TRUE(q.OPEN());
    ASSERT_TRUE(q.DEAL(kEveryItem));
    QString error;
    std::optional<BOARD> dealt;
    {
        const FailingFile failing(P("boards.dbf"), 1, FailingFile::ONCE);
        ASSERT_TRUE(failing.armed());
        dealt = q.DEAL(kEveryItem, false, &error);
        EXPECT_EQ(failing.writes(), 1);
    }
    EXPECT_FALSE(dealt) << "board 2 was dealt, but its mark is not in the file";
    EXPECT_TRUE(error.contains(QStringLiteral("Board 2 could not be marked as dealt"))) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("stays in the queue"))) << error.toStdString();
    EXPECT_EQ(LiveRecordsOnDisk(P("boards.dbf")), 2);
    EXPECT_EQ(q.LEFT(), 2);
    q.CLOSE();
}

// The recall of a form's boards is written, but its flush to the disk fails:
// PUTBACK says so, with the cause, and the file holds the boards recalled.
TEST_F(BoardQueueFaults, APutBackWhoseFlushFailsSaysSo)
{
    WriteBoards(P("boards.dbf"), Boards(4));
    BOARDQUEUE q;
    ASSERT_TRUE(q.OPEN());
    q.MARK();
    ASSERT_TRUE(q.DEAL(kEveryItem));
    ASSERT_TRUE(q.DEAL(kEveryItem));
    QString error;
    bool back = true;
    {
        const FailingFile failing(P("boards.dbf"), FailingFile::FLUSHES);
        back = q.PUTBACK(&error);
    }
    // The put-back is one change: not on the disk, it is taken back whole,
    // and said so.
    EXPECT_FALSE(back);
    EXPECT_TRUE(error.contains(QStringLiteral("none was put back"))) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("boards.dbf: cannot flush to the disk"))) << error.toStdString();
    EXPECT_EQ(LiveRecordsOnDisk(P("boards.dbf")), 2);
    EXPECT_EQ(q.LEFT(), 2);
    q.CLOSE();
}

// A refill that the engine refuses as "in use" while no print run holds the
// queue (here another process replacing it holds boards.dbf.cvdnew; a lock
// call that fails ends the same way) is told by its own cause.
TEST_F(BoardQueueFaults, ARefillKeptOffByAnythingButAPrintRunTellsItsCause)
{
    WriteBoards(P("bboards.dbf"), Boards(2));
    WriteBoards(P("boards.dbf"), Boards(1));
    const int other = ::open(QFile::encodeName(P("boards.dbf.cvdnew")).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(other, 0);
    struct flock fl = {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = cvd::dbfcore::kOpenLockPos;
    fl.l_len = 1;
    ASSERT_EQ(::fcntl(other, F_OFD_SETLK, &fl), 0);
    QUEUEFILL f = FillBoardQueue(BOARDSOURCE::BBOARDS, kEveryItem);
    EXPECT_FALSE(f.OK);
    EXPECT_NE(f.TITLE, BoardQueueBusyTitle()) << f.TEXT.toStdString();
    EXPECT_TRUE(f.TEXT.contains(QStringLiteral("in use elsewhere"))) << f.TEXT.toStdString();
    ::close(other);
    QFile::remove(P("boards.dbf.cvdnew"));

    // A print run that holds the queue is told as such.
    BOARDQUEUE q;
    ASSERT_TRUE(q.OPEN());
    f = FillBoardQueue(BOARDSOURCE::BBOARDS, kEveryItem);
    EXPECT_FALSE(f.OK);
    EXPECT_EQ(f.TITLE, BoardQueueBusyTitle()) << f.TEXT.toStdString();
    q.CLOSE();
}

// A board table or queue that cannot be looked at is not called missing:
// the print dialog says that it cannot be looked at, and why.
TEST_F(BoardQueueFaults, ABoardTableThatCannotBeLookedAtIsNotCalledMissing)
{
    WriteBoards(P("boards.dbf"), Boards(2));
    WriteBoards(P("bboards.dbf"), Boards(2));
    struct CASE {
        const char* NAME;
        std::function<QUEUEFILL()> ASK;
    };
    const CASE cases[] = {{"boards.dbf", [] { return CountBoardQueue(); }},
                          {"bboards.dbf", [] { return CheckBoardTable(QStringLiteral("bboards.dbf"), kEveryItem); }}};
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.NAME);
        QUEUEFILL f;
        {
            const iofaults::FailingLookup looks(c.NAME, iofaults::LOOK);
            f = c.ASK();
            ASSERT_GT(looks.failed(), 0) << "the table was never looked at: the test proves nothing";
        }
        EXPECT_FALSE(f.TEXT.contains(QStringLiteral("missing"))) << f.TEXT.toStdString();
        EXPECT_TRUE(f.TEXT.contains(QStringLiteral("cannot be looked at"))) << f.TEXT.toStdString();
        EXPECT_TRUE(f.TEXT.contains(QStringLiteral("Input/output error"))) << f.TEXT.toStdString();
    }
}

// A refill whose copy onto boards.dbf fails says that the queue was not
// written; one whose replacement of boards.dbf cannot be told (the look that
// proves the rename fails, whether the rename landed or not) says so in its
// title and its text, never "not written": the queue stands whole, new or
// as it was.
TEST_F(BoardQueueFaults, ARefillWhoseOutcomeCannotBeToldIsNotCalledNotWritten)
{
    WriteBoards(P("bboards.dbf"), Boards(3));
    const struct {
        const char* WHAT;
        bool RENAMEFAILS;
        bool LOOKFAILS;
        const char* TITLE;
        const char* TEXT;
    } cases[] = {
        {"the rename fails", true, false, "Board queue not written",
         "The board queue boards.dbf could not be written: "},
        {"the rename lands, its look fails", false, true, "Board queue outcome cannot be told",
         "Whether the board queue boards.dbf was written cannot be told, so no sheets can be printed: "},
        {"the rename fails, its look fails", true, true, "Board queue outcome cannot be told",
         "Whether the board queue boards.dbf was written cannot be told, so no sheets can be printed: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.WHAT);
        WriteBoards(P("boards.dbf"), Boards(1));
        std::optional<iofaults::FailingLookup> looks;
        if (c.LOOKFAILS)
            DbSetTestHook([&](const char* point) {
                if (std::strcmp(point, "copy:files-written") == 0)
                    looks.emplace("boards.dbf", iofaults::LOOK, 1);
            });
        QUEUEFILL f;
        {
            std::optional<iofaults::FailingRename> renames;
            if (c.RENAMEFAILS)
                renames.emplace("boards.dbf");
            f = FillBoardQueue(BOARDSOURCE::BBOARDS, kEveryItem);
            DbSetTestHook(nullptr);
        }
        if (c.LOOKFAILS) {
            ASSERT_TRUE(looks.has_value()) << "the copy never reached its files' rename";
            EXPECT_EQ(looks->failed(), 1);
            looks.reset();
        }
        EXPECT_FALSE(f.OK);
        EXPECT_EQ(f.TITLE.toStdString(), c.TITLE) << f.TEXT.toStdString();
        EXPECT_TRUE(f.TEXT.startsWith(QLatin1String(c.TEXT))) << f.TEXT.toStdString();
        EXPECT_TRUE(f.TEXT.contains(QStringLiteral("Input/output error"))) << f.TEXT.toStdString();
        // The queue stands whole: the old one where the rename failed.
        const int left = LiveRecordsOnDisk(P("boards.dbf"));
        EXPECT_TRUE(c.RENAMEFAILS ? left == 1 : left == 3) << left;
    }
}

// A board of the queue that cannot be read as the run opens the queue is
// neither counted nor dealt blank: the queue is not opened, the run is told
// the file and the cause, and boards.dbf keeps its bytes.
TEST_F(BoardQueueFaults, AQueueWhoseBoardCannotBeReadIsNotOpened)
{
    const std::vector<BOARD> boards = Boards(3);
    WriteBoards(P("boards.dbf"), boards);
    const QByteArray bytes = FileBytes(P("boards.dbf"));
    // The header's length and the record's (bytes 8-9 and 10-11).
    const size_t header = size_t(uchar(bytes[8])) | (size_t(uchar(bytes[9])) << 8);
    const size_t record = size_t(uchar(bytes[10])) | (size_t(uchar(bytes[11])) << 8);
    BOARDQUEUE q;
    QString error;
    bool opened = true;
    {
        // The first board, read with the boards after it and alone.
        const iofaults::FailingRead window("boards.dbf", 3 * record, off_t(header));
        const iofaults::FailingRead alone("boards.dbf", record, off_t(header));
        opened = q.OPEN(&error);
        EXPECT_GT(alone.failed(), 0) << "the first board was never read: the test proves nothing";
    }
    EXPECT_FALSE(opened) << "a queue was opened whose first board could not be read";
    EXPECT_FALSE(q.ISOPEN());
    EXPECT_TRUE(error.contains(QStringLiteral("boards.dbf"))) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("Input/output error"))) << error.toStdString();
    EXPECT_EQ(FileBytes(P("boards.dbf")), bytes);
    // Readable again, the queue opens whole.
    ASSERT_TRUE(q.OPEN());
    EXPECT_EQ(q.LEFT(), 3);
    q.CLOSE();
}

// The boards left in the queue, as Print counts them again and as a run
// opens the queue, are never counted past a board that cannot be read or a
// move that is refused: no number, the file and the cause. Read again, the
// count is whole.
TEST_F(BoardQueueFaults, BoardsLeftThatCannotAllBeReadAreNotCounted)
{
    const std::vector<BOARD> boards = Boards(3);
    WriteBoards(P("boards.dbf"), boards);
    const struct {
        const char* NAME;
        std::function<std::vector<std::shared_ptr<void>>(const QString& table)> ARM;
    } faults[] = {
        {"the second board",
         [](const QString& table) {
             // A shared reader reads a flagged record from the file; the
             // queue's own opening reads it with the boards after it.
             const RECORDREAD at = FlagRecordForFileRead(table, 2);
             EXPECT_GT(at.LENGTH, 0);
             return std::vector<std::shared_ptr<void>>{
                 std::make_shared<iofaults::FailingRead>("boards.dbf", size_t(at.LENGTH), off_t(at.OFFSET)),
                 std::make_shared<iofaults::FailingRead>("boards.dbf", size_t(2 * at.LENGTH), off_t(at.OFFSET))};
         }},
        {"the record count",
         [](const QString&) {
             return std::vector<std::shared_ptr<void>>{std::make_shared<iofaults::FailingRead>("boards.dbf", 4, 4)};
         }},
    };
    for (const auto& f : faults) {
        SCOPED_TRACE(f.NAME);
        QUEUEFILL counted;
        {
            const auto armed = f.ARM(P("boards.dbf"));
            counted = CountBoardQueue();
        }
        EXPECT_FALSE(counted.OK) << counted.RECORDS;
        EXPECT_EQ(counted.RECORDS, 0);
        EXPECT_EQ(counted.TITLE, QStringLiteral("Board queue unreadable"));
        EXPECT_TRUE(counted.TEXT.contains(QStringLiteral("boards.dbf"))
                    && counted.TEXT.contains(QStringLiteral("Input/output error")))
            << counted.TEXT.toStdString();
        const QUEUEFILL again = CountBoardQueue();
        EXPECT_TRUE(again.OK) << again.TEXT.toStdString();
        EXPECT_EQ(again.RECORDS, 3);
    }
}
