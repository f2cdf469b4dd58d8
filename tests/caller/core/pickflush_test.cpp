// The caller's pick when bcalled.dbf cannot be flushed to the disk: the pick
// is put back and told not written, so the next opening does not find it
// called.
#include "fixture.h"

#include "support/iofaults.h"

TEST_F(SessionTest, APickWhoseFlushFailsIsPutBackAndToldNotWritten)
{
    const QDateTime when(QDate(2026, 3, 4), QTime(20, 15, 30));
    const iofaults::PICK flush{"flush", "bcalled.dbf", 1};
    {
        ASSERT_TRUE(RefillSession("Numbers (default)", FullColumns()).OK);
        const iofaults::IOFAULTS count(root, 0, iofaults::MODE::ONCE, "RTERROR.LOG");
        const SESSIONRESULT r = WritePick(7, 1, when);
        ASSERT_TRUE(r.OK) << r.ERROR.toStdString();
        ASSERT_GT(iofaults::Find(count.log(), flush), 0) << "a clean pick makes no " << iofaults::Describe(flush);
    }
    for (const iofaults::MODE mode : {iofaults::MODE::ONCE, iofaults::MODE::FORGOOD}) {
        SCOPED_TRACE(mode == iofaults::MODE::ONCE ? "once" : "for good");
        ASSERT_TRUE(RefillSession("Numbers (default)", FullColumns()).OK);
        SESSIONRESULT r;
        {
            const iofaults::PICKEDFAULT fail(root, flush, mode, "RTERROR.LOG");
            r = WritePick(7, 1, when);
            ASSERT_TRUE(fail.met()) << fail.told();
        }
        EXPECT_FALSE(r.OK);
        EXPECT_TRUE(r.ERROR.contains(QStringLiteral("cannot flush to the disk"))) << r.ERROR.toStdString();
        if (mode == iofaults::MODE::FORGOOD) {
            EXPECT_TRUE(r.ERROR.contains(QStringLiteral("next opening"))) << r.ERROR.toStdString();
        }
        // Told not written, and not written: the record is uncalled.
        EXPECT_TRUE(Uncalled().contains(7)) << r.ERROR.toStdString();
        EXPECT_EQ(ReadSessionRecord(7).CORD, 0);
        EXPECT_FALSE(QFile::exists(root + "bcalled.dbf.cvdunit"));
    }
}

// The caller's refill whose folder cannot then be flushed (EIO): the new
// session is in place, and told once as a warning that is only told (OK
// alone: its answer never ends the program), naming bcalled.dbf and the
// cause, also when the table is made anew. Where the filesystem cannot flush
// folders (EINVAL) nothing is told.
TEST_F(SessionTest, ARefillWhoseFolderCannotBeFlushedIsToldAsAWarningThatNeverEndsTheProgram)
{
    const struct {
        int ERROR;
        bool THERE;   // bcalled.dbf is there (emptied and filled) or is made
    } cases[] = {{EIO, true}, {EIO, false}, {EINVAL, true}, {EINVAL, false}};
    for (const auto& c : cases) {
        const int error = c.ERROR;
        SCOPED_TRACE(testing::Message() << std::strerror(error) << (c.THERE ? ", over a session" : ", made anew"));
        if (c.THERE)
            ASSERT_TRUE(RefillSession("Numbers (default)", FullColumns()).OK);
        else
            QFile::remove(root + "bcalled.dbf");
        ASSERT_EQ(QFile::exists(root + "bcalled.dbf"), c.THERE);
        QList<ERRORINFO> raised;
        TESTSEAMS::SET(ErrorUi()) = [&](const ERRORINFO& e) {
            raised << e;
            return ErrorChoice::Quit;
        };
        int quits = 0;
        TESTSEAMS::SET(ErrorQuitAction()) = [&](int) { ++quits; };
        SESSIONRESULT r;
        {
            const iofaults::FolderFlushAnswers folders(error, root);
            r = RefillSession("Numbers (default)", FullColumns());
            EXPECT_GT(folders.answered(), 0);
        }
        EXPECT_TRUE(r.OK) << r.ERROR.toStdString();
        EXPECT_EQ(quits, 0);
        EXPECT_EQ(Uncalled().size(), r.RECORDS);
        if (error == EIO) {
            ASSERT_EQ(raised.size(), 1) << raised.value(0).DESCRIPTION.toStdString() << " | " << raised.value(1).DESCRIPTION.toStdString();
            EXPECT_TRUE(ErrorOnlyTold(raised[0]));
            EXPECT_TRUE(raised[0].DESCRIPTION.contains(QStringLiteral("bcalled.dbf"))
                        && raised[0].DESCRIPTION.contains(QStringLiteral("not proven"))
                        && raised[0].DESCRIPTION.contains(QString::fromLocal8Bit(std::strerror(EIO))))
                << raised[0].DESCRIPTION.toStdString();
        } else {
            EXPECT_TRUE(raised.isEmpty()) << raised.value(0).DESCRIPTION.toStdString();
        }
    }
}
