// A set whose texts or records cannot be read is never read as a set with
// empty texts or an empty column: the read answers not read, with the file
// and the cause, whatever the error box was answered (the tests answer
// "go on"), so that no window opens on it and no Save writes it back.
#include "fixture.h"
#include "support/dbfbytes.h"
#include "support/iofaults.h"

#include <QFile>

#include <cstring>

class SetTextRead : public SetsTest {};

TEST_F(SetTextRead, ASetWhoseTextsCannotBeReadIsNotReadNeverReadEmpty)
{
    const QString eio = QString::fromLocal8Bit(std::strerror(EIO));
    struct CASE {
        const char* WHAT;
        bool ONETEXT;   // only the read of item G7's text fails; otherwise every read of bsets.dbt
    };
    for (const CASE& c : {CASE{"every read of bsets.dbt fails", false}, CASE{"the read of one text fails", true}}) {
        SCOPED_TRACE(c.WHAT);
        MakeSets({SetRecords("Other"), SetRecords("Numbers")});
        const LOADEDSET whole = GETSET("Numbers");
        ASSERT_EQ(whole.STATE, SETREADSTATE::READ);
        ASSERT_EQ(whole.COLUMNS[3][7].TEXT, "52");
        // Column G of "Numbers" is record 9; item 7 is its field TT7.
        const qint64 block = MemoBlockOf(root + "bsets.dbf", 9, "TT7");
        ASSERT_GT(block, 0);
        errors.clear();
        warnings.clear();
        LOADEDSET set;
        {
            std::optional<iofaults::FailingRead> failing;
            if (c.ONETEXT)
                failing.emplace("bsets.dbt", size_t(512), off_t(block * 512));
            else
                failing.emplace("bsets.dbt");
            set = GETSET("Numbers");
            ASSERT_GT(failing->failed(), 0) << "the text was never read: the test proves nothing";
        }
        EXPECT_EQ(set.STATE, SETREADSTATE::NOTREAD);
        EXPECT_EQ(set.READCOLUMNS(), nullptr);
        EXPECT_TRUE(set.CAUSE.contains("bsets.dbt") && set.CAUSE.contains(eio)) << set.CAUSE.toStdString();
        // What the reader tells names the file and the cause.
        if (!SetReadToldAlready(set)) {
            const QString text = SetReadFaultText("Numbers", set);
            EXPECT_TRUE(text.contains("bsets.dbt") && text.contains(eio)) << text.toStdString();
        }
        // Readable again, the set reads whole.
        const LOADEDSET again = GETSET("Numbers");
        ASSERT_EQ(again.STATE, SETREADSTATE::READ);
        EXPECT_TRUE(again.COLUMNS == whole.COLUMNS);
    }
}

// Every read of one column record failed in turn, the first, the second, and
// so on until the read reads the set without meeting the fault: each read of
// the set is the set as stored, or not read; never the set with that
// column's texts empty (a record whose read failed reads as blanks).
TEST_F(SetTextRead, EveryReadOfAColumnRecordFailedInTurnNeverGivesTheColumnEmpty)
{
    MakeSets({SetRecords("Other"), SetRecords("Numbers")});
    const LOADEDSET whole = GETSET("Numbers");
    ASSERT_EQ(whole.STATE, SETREADSTATE::READ);
    // Column G of "Numbers": record 9.
    const RECORDREAD at = FlagRecordForFileRead(root + "bsets.dbf", 9);
    ASSERT_GT(at.LENGTH, 0);
    ASSERT_TRUE(GETSET("Numbers").COLUMNS == whole.COLUMNS);
    int notRead = 0;
    int n = 1;
    for (;; ++n) {
        ASSERT_LT(n, 200) << "the reads of the record never ran out";
        SCOPED_TRACE(n);
        LOADEDSET set;
        int failed = 0;
        {
            const iofaults::FailingRead failing("bsets.dbf", size_t(at.LENGTH), off_t(at.OFFSET), n);
            set = GETSET("Numbers");
            failed = failing.failed();
        }
        if (failed == 0) {
            EXPECT_EQ(set.STATE, SETREADSTATE::READ);
            EXPECT_TRUE(set.COLUMNS == whole.COLUMNS);
            break;
        }
        if (set.STATE == SETREADSTATE::NOTREAD) {
            ++notRead;
            EXPECT_EQ(set.READCOLUMNS(), nullptr);
            continue;
        }
        EXPECT_EQ(set.STATE, SETREADSTATE::READ);
        EXPECT_TRUE(set.COLUMNS == whole.COLUMNS) << "read with a column as the failed read left it";
    }
    EXPECT_GT(n, 1);
    EXPECT_GT(notRead, 0);
}
