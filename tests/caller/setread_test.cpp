// The caller starts a session only on a set read whole: while another
// workstation changing the set keeps its records locked past the wait, the
// caller does not open, says so, and bcalled.dbf keeps the old session; a
// delete of a set at another workstation is waited for likewise. A memo file
// that does not hold the set's texts is told once per opening.
#include "fixture.h"
#include "sets/core/otherworkstation.h"
#include "sets/core/settlingrefused.h"
#include "support/iofaults.h"

#include <QCoreApplication>

#include <cstring>
#include <random>

TEST_F(CallerTest, ASetLockedPastTheWaitOpensNoCallerAndKeepsTheOldSession)
{
    MakeTable("bcalled.dbf", SessionStructure(), {{{"SETNAME", "Old"}, {"COL", 3}, {"ROW", 5}, {"CALLED", true}, {"CORD", 1}}});
    const QByteArray session = Bytes("bcalled.dbf");
    DBSERVER other(root + "bsets.dbf", true);
    const QList<int> records = SetColumnRecords(other, "Animals", NameCase::Ignored, SetAccess::Write);
    ASSERT_TRUE(other.LOCKRECORDS(records, false));
    // The other holder does not let go while the caller opens: its 10 s wait is bounded.
    TESTSEAMS::SET(cvd::dbfcore::LockWaitBoundMs()) = iofaults::MemoLockedElsewhere::WAITBOUNDMS;
    GuiTest::ClearBoxes();
    EXPECT_EQ(Open("Animals"), nullptr);
    EXPECT_TRUE(shell->CHILDREN().isEmpty());
    EXPECT_TRUE(MenuEnabled());
    const auto boxes = GuiTest::Boxes();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].TITLE, "Set in use at another workstation");
    EXPECT_EQ(boxes[0].TEXT, "The set \"Animals\" is being changed at another workstation: bsets.dbf kept its "
                             "records locked past the wait, so nothing of it was read. Try again once that "
                             "workstation has saved it.\n\nThe caller does not open.");
    EXPECT_EQ(Bytes("bcalled.dbf"), session);
    other.UNLOCK();
    other.CLOSE();
    TESTSEAMS::DEFAULT(cvd::dbfcore::LockWaitBoundMs());
    // Free again: the caller opens on the set, its board with it.
    BINGOCALLER* w = Open("Animals");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(Session().size(), 75u);
    EXPECT_TRUE(w->OCALLED->ACOLS == w->ACOLS);
    EXPECT_EQ(w->OCALLED->ACOLS[2][1].TEXT, "31");
}

// bsets.dbt garbled throughout: the caller's opening tells it once, naming the
// memo file and the session's set (not the set the board starts with).
TEST_F(CallerTest, AGarbledMemoFileIsToldOncePerOpeningNamingTheSet)
{
    QByteArray memo = Bytes("bsets.dbt");
    std::mt19937 random(5);
    for (char& ch : memo)
        ch = char(random() & 0xFF);
    WriteFile(root + "bsets.dbt", memo);
    for (int opening = 1; opening <= 2; ++opening) {
        SCOPED_TRACE(opening);
        errors.clear();
        BINGOCALLER* w = Open("Animals");
        ASSERT_EQ(errors.size(), 1) << errors.join(" | ").toStdString();
        EXPECT_TRUE(errors[0].startsWith("bsets.dbt does not hold the texts of column B of the set \"Animals\""))
            << errors[0].toStdString();
        if (w)
            w->DESTROY();
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(Bytes("bsets.dbt"), memo);
}

// Another workstation deleting a set holds bsets.dbf for its exclusive use
// (its pack): the caller's opening waits for it (told in the status bar). A
// delete that ends within the wait is waited out and the caller opens; one
// that outlasts it leaves no caller, the set manager not asked, and says that
// a set is being deleted (never that the table is faulty or the set
// missing); bcalled.dbf keeps the old session.
TEST_F(CallerTest, ADeleteOfASetElsewhereIsWaitedForAndToldPastTheWait)
{
    MakeTable("bcalled.dbf", SessionStructure(), {{{"SETNAME", "Old"}, {"COL", 3}, {"ROW", 5}, {"CALLED", true}, {"CORD", 1}}});
    const QString table = root + "bsets.dbf";
    for (const bool outlasts : {true, false}) {
        SCOPED_TRACE(outlasts ? "the delete outlasts the wait" : "the delete ends within the wait");
        const QByteArray session = Bytes("bcalled.dbf");
        HeldElsewhere other;
        ASSERT_TRUE(StartDeleting(other, table));
        DeleteWaitWatch wait(other, outlasts);
        GuiTest::ClearBoxes();
        chooserAsked.clear();
        BINGOCALLER* w = Open("Animals");
        wait.end();
        EXPECT_TRUE(other.Finish());
        EXPECT_TRUE(wait.told.contains(QStringLiteral("Waiting for bsets.dbf, locked by another workstation …")))
            << wait.told.join(" / ").toStdString();
        const auto boxes = GuiTest::Boxes();
        if (outlasts) {
            EXPECT_EQ(w, nullptr);
            EXPECT_TRUE(chooserAsked.isEmpty());
            EXPECT_TRUE(MenuEnabled());
            ASSERT_EQ(boxes.size(), 1);
            EXPECT_EQ(boxes[0].TITLE, "Set in use at another workstation");
            EXPECT_EQ(boxes[0].TEXT, "Another workstation is deleting a set from bsets.dbf: the table stayed in its "
                                     "exclusive use past the wait, so the caller does not open. Open it again once "
                                     "the delete is done.");
            EXPECT_EQ(Bytes("bcalled.dbf"), session);
        } else {
            ASSERT_NE(w, nullptr);
            EXPECT_TRUE(boxes.isEmpty());
            EXPECT_EQ(Session().size(), 75u);
            w->DESTROY();
            QCoreApplication::processEvents();
        }
    }
}

// A read of the set that cannot be made is not an empty set: beside a dead
// save's journal whose settling is refused (a lock call that fails, or
// another workstation's roll-back outlasting the wait), the caller does not
// open, the refusal is told once (by the table engine, with its cause), and
// bcalled.dbf keeps the old session and bsets.dbf its bytes.
TEST_F(CallerTest, ASetThatCouldNotBeReadOpensNoCallerAndKeepsTheOldSession)
{
    const REFUSAL cases[] = {REFUSAL::LOCKFAILS, REFUSAL::ROLLBACKELSEWHERE};
    for (const REFUSAL how : cases) {
        SCOPED_TRACE(how == REFUSAL::LOCKFAILS ? "a lock call fails (ENOLCK)" : "a roll-back elsewhere outlasts the wait");
        QFile::remove(root + "bsets.dbf.cvdunit");
        MakeSets({SetRecords("Animals"), SetRecords("Numbers (default)")});
        MakeTable("bcalled.dbf", SessionStructure(),
                  {{{"SETNAME", "Old"}, {"COL", 3}, {"ROW", 5}, {"CALLED", true}, {"CORD", 1}}});
        const QByteArray session = Bytes("bcalled.dbf");
        ASSERT_TRUE(DeadWriterOfSets(root + "bsets.dbf"));
        const QByteArray dbf = Bytes("bsets.dbf"), dbt = Bytes("bsets.dbt");
        errors.clear();
        GuiTest::ClearBoxes();
        BINGOCALLER* w = nullptr;
        {
            // The caller's first opening looks for a delete elsewhere,
            // quietly, and settles the journal when it can: so that its read
            // of the set meets the refusal too, every lock call on the
            // journal fails (a share out of locks).
            SettlingRefused refused(root + "bsets.dbf", how, 0);
            ASSERT_TRUE(refused.armed());
            w = Open("Animals");
        }
        EXPECT_EQ(w, nullptr);
        EXPECT_TRUE(shell->CHILDREN().isEmpty());
        EXPECT_TRUE(MenuEnabled());
        ASSERT_EQ(errors.size(), 1) << errors.join(" | ").toStdString();
        EXPECT_TRUE(errors[0].contains(SettlingRefused::Told(how))) << errors[0].toStdString();
        EXPECT_TRUE(GuiTest::Boxes().isEmpty()) << GuiTest::Boxes().value(0).TEXT.toStdString();
        EXPECT_EQ(Bytes("bcalled.dbf"), session);
        EXPECT_EQ(Bytes("bsets.dbf"), dbf);
        EXPECT_EQ(Bytes("bsets.dbt"), dbt);
        if (w)
            w->DESTROY();
        QCoreApplication::processEvents();
    }
}

// While the reads of bsets.dbt fail, the error box about the memo file is
// answered "go on": the caller still starts no session on the set, whose
// texts were not read, says why, and bcalled.dbf keeps the old session.
TEST_F(CallerTest, ASetWhoseTextsCannotBeReadOpensNoCallerWhateverTheErrorBoxWasAnswered)
{
    const QString eio = QString::fromLocal8Bit(std::strerror(EIO));
    MakeSets({SetRecords("Animals"), SetRecords("Numbers (default)")});
    MakeTable("bcalled.dbf", SessionStructure(), {{{"SETNAME", "Old"}, {"COL", 3}, {"ROW", 5}, {"CALLED", true}, {"CORD", 1}}});
    const QByteArray session = Bytes("bcalled.dbf");
    errors.clear();
    GuiTest::ClearBoxes();
    BINGOCALLER* w = nullptr;
    {
        const iofaults::FailingRead failing("bsets.dbt");
        w = Open("Animals");
        ASSERT_GT(failing.failed(), 0);
    }
    EXPECT_EQ(w, nullptr);
    EXPECT_TRUE(shell->CHILDREN().isEmpty());
    EXPECT_TRUE(MenuEnabled());
    QStringList told = errors;
    for (const auto& box : GuiTest::Boxes())
        told << box.TEXT;
    EXPECT_TRUE(told.join(" | ").contains("bsets.dbt") && told.join(" | ").contains(eio)) << told.join(" | ").toStdString();
    EXPECT_EQ(Bytes("bcalled.dbf"), session);
    if (w)
        w->DESTROY();
    QCoreApplication::processEvents();
}

// A refusal that lasts is told by the engine once in a run; every later
// opening of the caller is told too, by the caller, and starts no session.
TEST_F(CallerTest, EveryOpeningOnASetThatCannotBeReadIsToldNotOnlyTheFirst)
{
    MakeSets({SetRecords("Animals"), SetRecords("Numbers (default)")});
    MakeTable("bcalled.dbf", SessionStructure(), {{{"SETNAME", "Old"}, {"COL", 3}, {"ROW", 5}, {"CALLED", true}, {"CORD", 1}}});
    const QByteArray session = Bytes("bcalled.dbf");
    ASSERT_TRUE(DeadWriterOfSets(root + "bsets.dbf"));
    SettlingRefused refused(root + "bsets.dbf", REFUSAL::LOCKFAILS, 0);
    ASSERT_TRUE(refused.armed());
    for (int opening = 1; opening <= 3; ++opening) {
        SCOPED_TRACE(opening);
        errors.clear();
        GuiTest::ClearBoxes();
        EXPECT_EQ(Open("Animals"), nullptr);
        EXPECT_TRUE(shell->CHILDREN().isEmpty());
        QStringList told = errors;
        for (const auto& box : GuiTest::Boxes())
            told << box.TITLE + "|" + box.TEXT;
        ASSERT_EQ(told.size(), 1) << told.join(" | ").toStdString();
        EXPECT_TRUE(told[0].contains(SettlingRefused::Told(REFUSAL::LOCKFAILS))) << told[0].toStdString();
        EXPECT_EQ(Bytes("bcalled.dbf"), session);
        QCoreApplication::processEvents();
    }
}

// The set picked (or the open layout's set) is renamed or deleted at another
// workstation before the caller reads it: the caller says that the set is no
// longer there under that name and does not open, and bcalled.dbf keeps the
// old session, never emptied for a set of nothing.
TEST_F(CallerTest, ASetNoLongerThereUnderItsNameOpensNoCallerAndKeepsTheOldSession)
{
    const struct {
        const char* NAME;
        bool DELETED;   // else renamed
    } cases[] = {{"renamed", false}, {"deleted", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.NAME);
        MakeSets({SetRecords("Numbers (default)"), SetRecords("Animals")});
        MakeTable("bcalled.dbf", SessionStructure(),
                  {{{"SETNAME", "Old"}, {"COL", 3}, {"ROW", 5}, {"CALLED", true}, {"CORD", 1}}});
        if (c.DELETED) {
            ASSERT_EQ(DELETESET("Animals"), 5);
        } else {
            MakeTable("layout.dbf", LayoutsStructure(), {});
            ASSERT_EQ(RENAMESET("Animals", "Beasts"), RENAMERESULT::RENAMED);
        }
        const QByteArray session = Bytes("bcalled.dbf");
        errors.clear();
        warnings.clear();
        GuiTest::ClearBoxes();
        EXPECT_EQ(Open("Animals"), nullptr);
        EXPECT_TRUE(shell->CHILDREN().isEmpty());
        EXPECT_TRUE(MenuEnabled());
        const auto boxes = GuiTest::Boxes();
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_EQ(boxes[0].TITLE, "Set not found");
        EXPECT_EQ(boxes[0].TEXT, "The set \"Animals\" is no longer in bsets.dbf under that name: it was renamed or "
                                 "deleted at another workstation since it was chosen.\n\nThe caller does not open.");
        EXPECT_TRUE(errors.isEmpty()) << errors.join(" | ").toStdString();
        EXPECT_TRUE(warnings.isEmpty()) << warnings.join(" | ").toStdString();
        EXPECT_EQ(Bytes("bcalled.dbf"), session);
        // A set that is there opens the caller as before.
        BINGOCALLER* w = Open("Numbers (default)");
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(Session().size(), 75u);
        w->DESTROY();
        QCoreApplication::processEvents();
    }
}
