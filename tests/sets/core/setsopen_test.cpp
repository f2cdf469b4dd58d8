// An opening of bsets.dbf that fails for any cause but another
// workstation's exclusive use (a delete's pack) is not taken for a delete:
// a lock call that fails beside a dead writer's journal, or a roll-back of
// another workstation's change that outlasts the wait, is told once by the
// table engine with its true cause, and not waited for again as a delete.
#include "fixture.h"

#include "platform/dbf/testhook_p.h"
#include "sets/core/setstore.h"
#include "support/dbhook.h"
#include "support/iofaults.h"
#include "settlingrefused.h"

#include <QFile>

#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/wait.h>
#include <unistd.h>

class SetsOpen : public SetsTest {
protected:
    void SetUp() override
    {
        SetsTest::SetUp();
        // A wait that would be taken for a delete ends soon.
        TESTSEAMS::SET(cvd::dbfcore::LockWaitBoundMs()) = 200;
    }
    void TearDown() override
    {
        TESTSEAMS::DEFAULT(cvd::dbfcore::LockWaitBoundMs());
        SetsTest::TearDown();
    }
};

TEST_F(SetsOpen, AnOpeningThatFailsForAnotherCauseIsNotTakenForADelete)
{
    const QString eio = QString::fromLocal8Bit(std::strerror(EIO));
    struct CASE {
        const char* WHAT;
        bool LOCKFAILS;   // else another workstation's roll-back stays under way
        QString TOLD;     // what the one telling holds
    };
    const CASE cases[] = {
        {"a lock call on the dead writer's journal fails", true, QStringLiteral("bsets.dbf.cvdunit")},
        {"another workstation's roll-back outlasts the wait", false, QStringLiteral("is being undone")},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.WHAT);
        QFile::remove(root + "bsets.dbf.cvdunit");
        MakeSets({SetRecords("Numbers")});
        const QString bsets = root + "bsets.dbf";
        ASSERT_TRUE(DeadWriterOfSets(bsets));
        const QByteArray killed = Bytes("bsets.dbf");
        errors.clear();
        warnings.clear();
        std::optional<SETSOPEN> how;
        LOADEDSET set;
        {
            std::optional<iofaults::FailingLock> failing;
            int settler = -1;
            if (c.LOCKFAILS) {
                failing.emplace("bsets.dbf.cvdunit", 0);
            } else {
                // Another workstation settling the change holds both bytes
                // of the journal, and stays at it.
                settler = ::open(QFile::encodeName(bsets + ".cvdunit").constData(), O_RDWR);
                ASSERT_GE(settler, 0);
                struct flock fl = {};
                fl.l_type = F_WRLCK;
                fl.l_whence = SEEK_SET;
                fl.l_start = 0;
                fl.l_len = 2;
                ASSERT_EQ(::fcntl(settler, F_OFD_SETLK, &fl), 0);
            }
            std::optional<BSETS> opened;
            how = OpenSetsTable(opened, true);
            opened.reset();
            set = GETSET("Numbers");
            if (settler >= 0)
                ::close(settler);
        }
        EXPECT_EQ(*how, SETSOPEN::FAILED);
        EXPECT_EQ(set.STATE, SETREADSTATE::NOTREAD);
        EXPECT_TRUE(set.TOLD);
        EXPECT_NE(set.HOLD.WAITED, SETWAIT::DELETING);
        for (const QString& w : warnings)
            EXPECT_FALSE(w.contains("deleting")) << w.toStdString();
        // Told by the table engine, with its cause, once per opening at most
        // (the journal's refusal once in all), and never as a delete.
        ASSERT_FALSE(errors.isEmpty());
        EXPECT_LE(errors.size(), c.LOCKFAILS ? 1 : 2) << errors.join("\n").toStdString();
        for (const QString& e : errors) {
            EXPECT_TRUE(e.contains(c.TOLD)) << e.toStdString();
            EXPECT_FALSE(e.contains("deleting")) << e.toStdString();
            if (c.LOCKFAILS) {
                EXPECT_TRUE(e.contains(eio)) << e.toStdString();
            }
        }
        // Nothing was written meanwhile; once the calls answer (and the other
        // workstation has let go), the change is rolled back and the set reads.
        EXPECT_EQ(Bytes("bsets.dbf"), killed);
        EXPECT_EQ(GETSET("Numbers").FOUND, 5);
        EXPECT_FALSE(QFile::exists(bsets + ".cvdunit"));
    }
}
