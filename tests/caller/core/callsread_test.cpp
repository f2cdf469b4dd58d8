// The reads of the session's calls when bcalled.dbf cannot be read: the
// uncalled records, the called list and the board's calls are each judged
// by their own answers (the opening, every move, every record), and a read
// that failed is "not read" with its cause, never an empty or short list.
#include "fixture.h"

#include "support/dbfbytes.h"
#include "support/iofaults.h"

#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>

namespace {

struct READFAULT {
    const char* name;
    // Arms the fault over a session of 75 records, 40 of them called.
    std::function<std::shared_ptr<void>(const QString& root)> arm;
};

} // namespace

TEST_F(SessionTest, CallsThatCannotBeReadAreNotReadWithTheirCauseNeverAShortList)
{
    const QString eio = QString::fromLocal8Bit(std::strerror(EIO));
    const READFAULT faults[] = {
        // The share drops: every read of the table fails, its opening too.
        {"every read", [](const QString&) { return std::make_shared<iofaults::FailingRead>("bcalled.dbf"); }},
        // The record count cannot be read again: the walk cannot tell its
        // end, and its move is refused.
        {"the record count", [](const QString&) { return std::make_shared<iofaults::FailingRead>("bcalled.dbf", 4, 4); }},
        // One record (the called 40th) cannot be read: called or not cannot
        // be told.
        {"one record",
         [](const QString& root) {
             const RECORDREAD at = FlagRecordForFileRead(root + "bcalled.dbf", 40);
             EXPECT_GT(at.LENGTH, 0);
             return std::make_shared<iofaults::FailingRead>("bcalled.dbf", size_t(at.LENGTH), off_t(at.OFFSET));
         }},
    };
    for (const READFAULT& f : faults) {
        SCOPED_TRACE(f.name);
        ASSERT_TRUE(RefillSession("Numbers (default)", FullColumns()).OK);
        ASSERT_TRUE(WritePick(40, 1, QDateTime(QDate(2026, 3, 4), QTime(21, 5, 9))).OK);
        {
            const std::shared_ptr<void> fault = f.arm(root);
            const CALLSREAD uncalled = UncalledRecords();
            EXPECT_FALSE(uncalled.isRead()) << uncalled.RECORDS()->size();
            EXPECT_EQ(uncalled.RECORDS(), nullptr);
            EXPECT_TRUE(uncalled.cause().contains("bcalled.dbf") && uncalled.cause().contains(eio))
                << uncalled.cause().toStdString();
            const CALLSREAD shuffled = _GETCALLARRAY();
            EXPECT_FALSE(shuffled.isRead());
            EXPECT_EQ(shuffled.cause(), uncalled.cause());

            QString unread;
            const QList<SESSIONRECORD> called = CalledRecords(&unread);
            EXPECT_TRUE(unread.contains("bcalled.dbf") && unread.contains(eio)) << unread.toStdString();

            const BOARDCALLS board = ReadBoardCalls();
            EXPECT_TRUE(board.UNREAD.contains("bcalled.dbf") && board.UNREAD.contains(eio))
                << board.UNREAD.toStdString();
            // The record not read is neither called nor uncalled.
            EXPECT_FALSE(board.UNCALLED.contains(3 * 100 + 11));
        }
        // Read again once the disk answers: the same reads are whole.
        const CALLSREAD again = UncalledRecords();
        ASSERT_TRUE(again.isRead()) << again.cause().toStdString();
        EXPECT_EQ(again.RECORDS()->size(), 74);
        EXPECT_FALSE(again.RECORDS()->contains(40));
        QString unread;
        EXPECT_EQ(CalledRecords(&unread).size(), 1);
        EXPECT_TRUE(unread.isEmpty()) << unread.toStdString();
        const BOARDCALLS board = ReadBoardCalls();
        EXPECT_TRUE(board.UNREAD.isEmpty()) << board.UNREAD.toStdString();
        EXPECT_EQ(board.CALLED, QSet<int>({3 * 100 + 11}));
        EXPECT_EQ(board.UNCALLED.size(), 74);
    }
}

// The reads of the calls are quiet: the caller tells the cause once, in its
// own words, rather than the engine's box first.
TEST_F(SessionTest, AReadOfTheCallsThatFailsShowsNoBoxOfTheEngine)
{
    ASSERT_TRUE(RefillSession("Numbers (default)", FullColumns()).OK);
    int shown = 0;
    TESTSEAMS::SET(ErrorUi()) = [&](const ERRORINFO&) {
        ++shown;
        return ErrorChoice::Ignore;
    };
    {
        const iofaults::FailingRead failing("bcalled.dbf");
        EXPECT_FALSE(UncalledRecords().isRead());
        EXPECT_FALSE(ReadBoardCalls().UNREAD.isEmpty());
    }
    EXPECT_EQ(shown, 0);
    TESTSEAMS::DEFAULT(ErrorUi());
}
