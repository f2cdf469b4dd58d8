// One calling session on a data folder at a time: while a caller of another
// workstation (a child process) holds the session, the caller here is
// refused before it asks for the set, tells why, and writes nothing, so the
// other session keeps every call; once that program is killed, the caller
// here opens. A lock call that fails refuses the caller with its cause. The
// caller holds the session from its opening until its window closes, and
// lets it go on every way its opening ends.
#include "fixture.h"

#include "support/iofaults.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTimer>
#include <QWindow>

#include <cstring>
#include <functional>
#include <optional>

namespace {

const char* const kInUseText =
    "The bingo caller is open at another workstation (or in another run of this program) on this data folder. The "
    "calling session is kept in bcalled.dbf, which holds one session at a time: this caller does not open, so that "
    "every call of that session is kept. Nothing was changed.\n\nClose the caller there first, then open it here "
    "again.";

// Runs an opening with real boxes: while the first box is up, what a caller
// elsewhere gets (nullopt when no box came); the box is then closed. *title
// is the box's title.
std::optional<SessionHoldOutcome::State> ElsewhereWhileTheBoxIsUp(const std::function<void()>& open, QString* title)
{
    std::optional<SessionHoldOutcome::State> seen;
    GuiTest::SetScripted(false);
    QElapsedTimer guard;
    guard.start();
    QTimer watcher;
    watcher.setInterval(1);
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        QWindow* box = QGuiApplication::modalWindow();
        if (!box) {
            if (guard.elapsed() > 30000)
                for (QWindow* top : QGuiApplication::topLevelWindows())
                    if (top->isVisible() && top->isModal())
                        top->close();   // never left hanging; the test fails on what it saw
            return;
        }
        if (!seen) {
            *title = box->title();
            seen = SessionElsewhere::TryElsewhere();
        }
        box->close();
    });
    watcher.start();
    open();
    watcher.stop();
    GuiTest::SetScripted(true);
    return seen;
}

} // namespace

TEST_F(CallerTest, ACallerElsewhereKeepsThisOneOutUntilItsProgramIsKilled)
{
    SessionElsewhere other;
    ASSERT_TRUE(other.Start(FullColumns(), 4));
    const QByteArray session = Bytes("bcalled.dbf");
    ASSERT_EQ(CalledRecords().size(), 4);
    for (int again = 0; again < 2; ++again) {
        SCOPED_TRACE(again ? "asked again" : "asked once");
        GuiTest::ClearBoxes();
        EXPECT_EQ(Open("Animals"), nullptr);
        // Refused before the set is asked for: nothing to choose in vain.
        EXPECT_TRUE(chooserAsked.isEmpty());
        EXPECT_TRUE(shell->CHILDREN().isEmpty());
        EXPECT_EQ(OCALLER.GET(), nullptr);
        EXPECT_TRUE(MenuEnabled());
        const auto boxes = GuiTest::Boxes();
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_EQ(boxes[0].TITLE, "Bingo caller in use");
        EXPECT_EQ(boxes[0].TEXT, kInUseText);
        EXPECT_EQ(boxes[0].ICON, BOXICONEXCLAMATION);
        // The other session keeps every call, byte for byte.
        EXPECT_EQ(Bytes("bcalled.dbf"), session);
        EXPECT_EQ(CalledRecords().size(), 4);
    }
    ASSERT_TRUE(other.Kill());
    GuiTest::ClearBoxes();
    BINGOCALLER* w = Open("Animals");
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(GuiTest::Boxes().isEmpty());
    EXPECT_EQ(chooserAsked, QStringList({"Numbers (default)"}));
    EXPECT_EQ(w->CAPTION(), "Bingo Caller - Animals");
    EXPECT_EQ(Uncalled().size(), 75);
}

// A lock call that fails (EIO, ENOLCK: a share's lock manager) tells nothing
// of a caller elsewhere: the caller does not open, says why with the lock
// file and the cause, and bcalled.dbf is neither written nor made.
TEST_F(CallerTest, ALockCallThatFailsRefusesTheCallerWithItsCauseAndWritesNothing)
{
    for (const int error : {EIO, ENOLCK})
        for (const bool there : {true, false}) {
            SCOPED_TRACE(testing::Message() << std::strerror(error)
                                            << (there ? ", over a session" : ", no session table"));
            QFile::remove(root + "bcalled.dbf");
            if (there)
                MakeTable("bcalled.dbf", SessionStructure(),
                          {{{"SETNAME", "Old"}, {"COL", 3}, {"ROW", 5}, {"CALLED", true}, {"CORD", 1}}});
            const QByteArray session = there ? Bytes("bcalled.dbf") : QByteArray();
            GuiTest::ClearBoxes();
            chooserAsked.clear();
            BINGOCALLER* w = nullptr;
            {
                const iofaults::FailingLock fail("bcalled.cvdsession", 0, 0, error);
                w = Open();
                EXPECT_EQ(fail.failed(), 1);
            }
            EXPECT_EQ(w, nullptr);
            EXPECT_TRUE(chooserAsked.isEmpty());
            EXPECT_TRUE(MenuEnabled());
            const auto boxes = GuiTest::Boxes();
            ASSERT_EQ(boxes.size(), 1);
            EXPECT_EQ(boxes[0].TITLE, "Bingo Caller");
            EXPECT_EQ(boxes[0].ICON, BOXICONHAND);
            EXPECT_EQ(boxes[0].TEXT,
                      QStringLiteral("Whether the bingo caller is open at another workstation on this data folder "
                                     "cannot be told: %1bcalled.cvdsession cannot be locked: %2.\n\nThe caller does "
                                     "not open, and bcalled.dbf was not changed.")
                          .arg(root, QString::fromLocal8Bit(std::strerror(error))));
            EXPECT_EQ(QFile::exists(root + "bcalled.dbf"), there);
            if (there) {
                EXPECT_EQ(Bytes("bcalled.dbf"), session);
            }
            // Nothing is held by the refused caller.
            EXPECT_EQ(SessionElsewhere::TryElsewhere(), SessionHoldOutcome::State::Held);
        }
}

// The open caller holds the session through its picks until its window
// closes; an opening that ends early (the set manager cancelled, the set
// not read, the session table not ready) lets it go.
TEST_F(CallerTest, TheCallerHoldsTheSessionFromItsOpeningUntilItsWindowCloses)
{
    BINGOCALLER* w = Open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(SessionElsewhere::TryElsewhere(), SessionHoldOutcome::State::InUse);
    ShakeAndPick(w, 3);
    ShakeAndPick(w, 5);
    EXPECT_EQ(w->NPICK, 2);
    EXPECT_EQ(SessionElsewhere::TryElsewhere(), SessionHoldOutcome::State::InUse);
    GuiTest::QueueBoxReply(BOXREPLYNO);
    EXPECT_FALSE(w->CLOSEWINDOW());
    EXPECT_EQ(SessionElsewhere::TryElsewhere(), SessionHoldOutcome::State::InUse);
    GuiTest::QueueBoxReply(BOXREPLYYES);
    EXPECT_TRUE(w->CLOSEWINDOW());
    EXPECT_EQ(SessionElsewhere::TryElsewhere(), SessionHoldOutcome::State::Held);
    QCoreApplication::processEvents();

    // Openings that end early.
    // The set manager cancelled.
    EXPECT_EQ(Open("Animals", false), nullptr);
    EXPECT_EQ(SessionElsewhere::TryElsewhere(), SessionHoldOutcome::State::Held);
    // The set not read: its records held past the wait.
    {
        DBSERVER sets(root + "bsets.dbf", true);
        ASSERT_TRUE(sets.LOCKRECORDS(SetColumnRecords(sets, "Animals", NameCase::Ignored, SetAccess::Write), false));
        TESTSEAMS::SET(cvd::dbfcore::LockWaitBoundMs()) = iofaults::MemoLockedElsewhere::WAITBOUNDMS;
        EXPECT_EQ(Open("Animals"), nullptr);
        EXPECT_EQ(SessionElsewhere::TryElsewhere(), SessionHoldOutcome::State::Held);
        sets.UNLOCK();
        sets.CLOSE();
        TESTSEAMS::DEFAULT(cvd::dbfcore::LockWaitBoundMs());
    }
    // The session table held by another user of the table.
    {
        DBSERVER table(root + "bcalled.dbf", true, false);
        ASSERT_TRUE(table.USED());
        EXPECT_EQ(Open(), nullptr);
        EXPECT_EQ(SessionElsewhere::TryElsewhere(), SessionHoldOutcome::State::Held);
    }
    EXPECT_NE(Open(), nullptr);
    EXPECT_EQ(SessionElsewhere::TryElsewhere(), SessionHoldOutcome::State::InUse);
}

// The box of an opening that ends early is shown once the session is let
// go: a caller elsewhere is not kept out while this one's user reads it.
TEST_F(CallerTest, TheBoxOfAnOpeningThatEndsEarlyComesOnceTheSessionIsLetGo)
{
    QString title;
    // The set not read: its records held past the wait.
    {
        DBSERVER sets(root + "bsets.dbf", true);
        ASSERT_TRUE(sets.LOCKRECORDS(SetColumnRecords(sets, "Animals", NameCase::Ignored, SetAccess::Write), false));
        TESTSEAMS::SET(cvd::dbfcore::LockWaitBoundMs()) = iofaults::MemoLockedElsewhere::WAITBOUNDMS;
        const auto seen = ElsewhereWhileTheBoxIsUp([this] { EXPECT_EQ(Open("Animals"), nullptr); }, &title);
        EXPECT_EQ(title, "Set in use at another workstation");
        EXPECT_EQ(seen, SessionHoldOutcome::State::Held);
        sets.UNLOCK();
        sets.CLOSE();
        TESTSEAMS::DEFAULT(cvd::dbfcore::LockWaitBoundMs());
    }
    // The session table held by another user of the table.
    {
        MakeTable("bcalled.dbf", SessionStructure(), {{{"SETNAME", "Old"}, {"COL", 3}, {"ROW", 5}}});
        DBSERVER table(root + "bcalled.dbf", true, false);
        ASSERT_TRUE(table.USED());
        const auto seen = ElsewhereWhileTheBoxIsUp([this] { EXPECT_EQ(Open(), nullptr); }, &title);
        EXPECT_EQ(title, "Bingo Caller");
        EXPECT_EQ(seen, SessionHoldOutcome::State::Held);
    }
}
