// The hold on the data folder's calling session: a caller of another
// workstation (a child process) holding it refuses this one, whose refusal
// writes nothing and leaves every call of that session; the session of a
// program killed is free at once; a lock call that fails tells nothing of
// another caller and holds nothing.
#include "fixture.h"

#include "support/iofaults.h"

#include <cstring>

TEST_F(SessionTest, ASessionHeldElsewhereRefusesTheHoldUntilItsProgramIsKilled)
{
    SessionElsewhere other;
    ASSERT_TRUE(other.Start(FullColumns(), 3));
    const QByteArray session = Bytes("bcalled.dbf");
    ASSERT_EQ(CalledRecords().size(), 3);

    LockFileHold hold;
    const SessionHoldOutcome refused = HoldSession(hold);
    EXPECT_EQ(refused.state, SessionHoldOutcome::State::InUse);
    EXPECT_FALSE(hold.held());
    EXPECT_EQ(refused.title, "Bingo caller in use");
    EXPECT_EQ(refused.text,
              "The bingo caller is open at another workstation (or in another run of this program) on this data "
              "folder. The calling session is kept in bcalled.dbf, which holds one session at a time: this caller "
              "does not open, so that every call of that session is kept. Nothing was changed.\n\n"
              "Close the caller there first, then open it here again.");
    // The other session keeps every call.
    EXPECT_EQ(Bytes("bcalled.dbf"), session);
    EXPECT_EQ(CalledRecords().size(), 3);

    // Killed in the middle of its session: its lock went with it.
    ASSERT_TRUE(other.Kill());
    const SessionHoldOutcome taken = HoldSession(hold);
    EXPECT_EQ(taken.state, SessionHoldOutcome::State::Held);
    EXPECT_TRUE(hold.held());
    EXPECT_TRUE(taken.text.isEmpty());
    // Now this caller keeps the other workstations out, until it lets go.
    EXPECT_EQ(SessionElsewhere::TryElsewhere(), SessionHoldOutcome::State::InUse);
    hold.letGo();
    EXPECT_EQ(SessionElsewhere::TryElsewhere(), SessionHoldOutcome::State::Held);
    EXPECT_TRUE(QFile::exists(root + SessionLockName()));
}

// A share's lock manager that fails the lock call (EIO, ENOLCK) tells
// nothing of another caller: the hold is refused naming the lock file and
// the cause, and nothing is held.
TEST_F(SessionTest, ALockCallThatFailsRefusesTheHoldWithItsCause)
{
    for (const int error : {EIO, ENOLCK}) {
        SCOPED_TRACE(std::strerror(error));
        LockFileHold hold;
        SessionHoldOutcome r;
        {
            const iofaults::FailingLock fail("bcalled.cvdsession", 0, 0, error);
            r = HoldSession(hold);
            EXPECT_EQ(fail.failed(), 1);
        }
        EXPECT_EQ(r.state, SessionHoldOutcome::State::CannotTell);
        EXPECT_FALSE(hold.held());
        EXPECT_EQ(r.text, QStringLiteral("Whether the bingo caller is open at another workstation on this data folder "
                                         "cannot be told: %1bcalled.cvdsession cannot be locked: %2.\n\nThe caller "
                                         "does not open, and bcalled.dbf was not changed.")
                              .arg(root, QString::fromLocal8Bit(std::strerror(error))));
        // Nothing was held: another workstation takes the session.
        EXPECT_EQ(SessionElsewhere::TryElsewhere(), SessionHoldOutcome::State::Held);
    }
}

// A session lock file this user may not open for writing (made by another
// user with a mode that keeps this one out) is told as what it is, with what
// mends it, never as a question whether a caller runs elsewhere: the caller
// does not open, nothing is held, nothing written.
TEST_F(SessionTest, ALockFileThisUserMayNotOpenIsToldAsSuch)
{
    SessionElsewhere other;
    ASSERT_TRUE(other.Start(FullColumns(), 3));
    ASSERT_TRUE(other.Kill());
    const QByteArray session = Bytes("bcalled.dbf");
    for (const int error : {EACCES, EPERM}) {
        SCOPED_TRACE(std::strerror(error));
        LockFileHold hold;
        SessionHoldOutcome r;
        {
            const iofaults::FailingLookup fail("bcalled.cvdsession", iofaults::OPEN, 0, error);
            r = HoldSession(hold);
            EXPECT_EQ(fail.failed(), 1);
        }
        EXPECT_EQ(r.state, SessionHoldOutcome::State::NotPermitted);
        EXPECT_FALSE(r.held());
        EXPECT_FALSE(hold.held());
        EXPECT_EQ(r.title, "Bingo Caller");
        EXPECT_EQ(r.text,
                  QStringLiteral("The bingo caller does not open: this user may not open %1bcalled.cvdsession for "
                                 "writing (%2). Every workstation that opens the caller on this data folder takes its "
                                 "turn through that file.\n\nHave the file's owner or an administrator give this user "
                                 "write permission on it (for a data folder shared by a group, write permission for "
                                 "the group), or remove it while no workstation runs the program: it is made again. "
                                 "bcalled.dbf was not changed.")
                      .arg(root, QString::fromLocal8Bit(std::strerror(error))));
        EXPECT_EQ(Bytes("bcalled.dbf"), session);
        EXPECT_EQ(SessionElsewhere::TryElsewhere(), SessionHoldOutcome::State::Held);
    }
}
