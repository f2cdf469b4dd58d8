// The set editor opens only on a set read whole: while another workstation
// changing the set keeps its records locked past the wait, it does not open,
// says so, and nothing of the set is ever written back; a hold that ends
// within the wait is waited for. A memo file that does not hold the set's
// texts is told once as the set is read.
#include "setedit_fixture.h"
#include "sets/core/otherworkstation.h"
#include "sets/core/settlingrefused.h"
#include "support/iofaults.h"

#include <cstring>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const char* const kBusyText =
    "Set in use at another workstation|The set \"Numbers\" is being changed at another workstation: bsets.dbf "
    "kept its records locked past the wait, so nothing of it was read. Try again once that workstation has saved "
    "it.\n\nThe set editor does not open.";

} // namespace

// The other workstation locks the set's five records and writes columns B and
// I; the set editor is opened meanwhile and its wait gives up. Then the other
// workstation writes N, G and O and lets go. The editor did not open on the
// half-written set (had it, a Save with no edits would have written B and I
// back with N, G and O old), and bsets.dbf and bsets.dbt hold what the other
// workstation wrote.
TEST_F(SetEditTest, ASetLockedPastTheWaitDoesNotOpenAndNothingIsWrittenBack)
{
    MakeSets({SetRecords("Numbers (default)"), SetRecords("Numbers")});
    const SETCOLUMNS changed = Marked(GETSET("Numbers").COLUMNS, "new ");
    DBSERVER other(root + "bsets.dbf", true);
    const QList<int> records = SetColumnRecords(other, "Numbers", NameCase::Ignored, SetAccess::Write);
    ASSERT_TRUE(other.LOCKRECORDS(records, false));
    ASSERT_TRUE(WriteColumns(other, records, changed, {1, 2}));
    // The other holder does not let go while the editor opens: its 10 s wait is bounded.
    TESTSEAMS::SET(cvd::dbfcore::LockWaitBoundMs()) = iofaults::MemoLockedElsewhere::WAITBOUNDMS;
    warnings.clear();
    choice = SETCHOICE{true, "Numbers", false};
    shell->OPENBINGOSET();
    auto* w = shell->CHILDREN().isEmpty() ? nullptr : dynamic_cast<BINGOSET*>(shell->CHILDREN().first());
    EXPECT_EQ(w, nullptr);
    EXPECT_TRUE(MenuItemEnabled());
    EXPECT_EQ(warnings.size(), 1) << warnings.join(" ; ").toStdString();
    EXPECT_EQ(warnings.value(0), kBusyText);
    // The window's prompt did not stay behind it.
    EXPECT_NE(shell->GETSTATUSBAR()->MESSAGE(), "Click on box to edit");
    ASSERT_TRUE(WriteColumns(other, records, changed, {3, 4, 5}));
    other.COMMIT();
    other.UNLOCK();
    other.CLOSE();
    TESTSEAMS::DEFAULT(cvd::dbfcore::LockWaitBoundMs());
    const QByteArray dbf = Bytes("bsets.dbf"), dbt = Bytes("bsets.dbt");
    // The user's Save with no edits, had the window opened.
    if (w) {
        EXPECT_FALSE(w->SAVE(true));
        w->LCHANGE = false;
        w->CLOSEWINDOW();
    }
    EXPECT_EQ(Bytes("bsets.dbf"), dbf);
    EXPECT_EQ(Bytes("bsets.dbt"), dbt);
    EXPECT_TRUE(GETSET("Numbers").COLUMNS == changed);
    // Once the other workstation is done, the set opens as it left it.
    shell->OPENBINGOSET();
    ASSERT_EQ(shell->CHILDREN().size(), 1);
    w = dynamic_cast<BINGOSET*>(shell->CHILDREN().first());
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->ACOLS == changed);
    EXPECT_EQ(warnings.size(), 1);
    EXPECT_TRUE(w->CLOSEWINDOW());
}

// The opening's read gives up for what a second workstation (another
// process) holds: the table's appends while it adds a set, or the set's
// records while sets are renamed one after another under the reader. The
// editor does not open and says what it waited for.
TEST_F(SetEditTest, AnOpeningThatGivesUpSaysWhatItWaitedFor)
{
    const struct {
        const char* NAME;
        HELDBY HELD;
        const char* TOLD;
    } cases[] = {
        {"a set being added", HELDBY::APPENDS,
         "Set in use at another workstation|Another workstation is adding a set to bsets.dbf (a new set or a "
         "copy): the table stayed locked for appending past the wait, so nothing of the set \"Numbers\" was read. "
         "Try again once that set is written.\n\nThe set editor does not open."},
        {"records that kept moving", HELDBY::MOVING,
         "Set in use at another workstation|The records of the set \"Numbers\" kept moving in bsets.dbf while they "
         "were being locked (sets are being renamed or changed at another workstation), so nothing of it was read. "
         "Try again in a moment.\n\nThe set editor does not open."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.NAME);
        std::vector<std::vector<Fields>> sets;
        for (const char* name : kHeldSets)
            sets.push_back(SetRecords(name));
        MakeSets(sets);
        HeldElsewhere other;
        ASSERT_TRUE(StartHolding(other, root + "bsets.dbf", c.HELD));
        // The appends are never let go while the editor opens: that wait
        // is bounded. The moving records are let go at each wait.
        if (c.HELD == HELDBY::APPENDS)
            TESTSEAMS::SET(cvd::dbfcore::LockWaitBoundMs()) = iofaults::MemoLockedElsewhere::WAITBOUNDMS;
        TESTSEAMS::SET(BusyWaitUi()) = [&](const QString& text) {
            if (!text.isEmpty())
                other.Poke();
        };
        warnings.clear();
        choice = SETCHOICE{true, "Numbers", false};
        shell->OPENBINGOSET();
        TESTSEAMS::DEFAULT(BusyWaitUi());
        TESTSEAMS::DEFAULT(cvd::dbfcore::LockWaitBoundMs());
        EXPECT_TRUE(other.Finish());
        EXPECT_TRUE(shell->CHILDREN().isEmpty());
        EXPECT_TRUE(MenuItemEnabled());
        EXPECT_EQ(warnings.join(" ; ").toStdString(), c.TOLD);
    }
}

// Another process holds the set's records for about a second while it writes
// the set: the editor's opening waits ("Waiting for bsets.dbf …") and opens
// the set whole, as the other process left it.
TEST_F(SetEditTest, ASetLockedWithinTheWaitOpensWhole)
{
    MakeSets({SetRecords("Numbers (default)"), SetRecords("Numbers")});
    const SETCOLUMNS changed = Marked(GETSET("Numbers").COLUMNS, "new ");
    QStringList waits;
    TESTSEAMS::SET(BusyWaitUi()) = [&](const QString& text) { waits << text; };
    SetWriterElsewhere other;
    ASSERT_TRUE(other.Start(root + "bsets.dbf", "Numbers", changed, 1200));
    warnings.clear();
    choice = SETCHOICE{true, "Numbers", false};
    shell->OPENBINGOSET();
    EXPECT_TRUE(other.Finish());
    ASSERT_EQ(shell->CHILDREN().size(), 1);
    auto* w = dynamic_cast<BINGOSET*>(shell->CHILDREN().first());
    ASSERT_TRUE(w && w->OPENED());
    EXPECT_TRUE(w->ACOLS == changed);
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(" ; ").toStdString();
    ASSERT_FALSE(waits.isEmpty());
    EXPECT_TRUE(waits[0].startsWith("Waiting for bsets.dbf")) << waits[0].toStdString();
    // Its Save writes the set as read.
    EXPECT_TRUE(w->SAVE(true));
    EXPECT_TRUE(GETSET("Numbers").COLUMNS == changed);
    EXPECT_TRUE(w->CLOSEWINDOW());
}

// bsets.dbt garbled throughout: opening the set editor tells it once, naming
// the memo file and the set; the set still opens (its texts are what the file
// gives) and the file keeps its bytes.
TEST_F(SetEditTest, AGarbledMemoFileIsToldOnceWhenTheSetIsRead)
{
    MakeSets({SetRecords("Numbers (default)"), SetRecords("Numbers")});
    QByteArray memo = Bytes("bsets.dbt");
    std::mt19937 random(11);
    for (char& ch : memo)
        ch = char(random() & 0xFF);
    WriteFile(root + "bsets.dbt", memo);
    errors.clear();
    BINGOSET* w = Open("Numbers");
    ASSERT_TRUE(w && w->OPENED());
    ASSERT_EQ(errors.size(), 1) << errors.join(" | ").toStdString();
    EXPECT_TRUE(errors[0].startsWith("bsets.dbt does not hold the texts of column B of the set \"Numbers\""))
        << errors[0].toStdString();
    EXPECT_EQ(Bytes("bsets.dbt"), memo);
}

// A read of the set that cannot be made is not a set without texts: beside a
// dead save's journal whose settling is refused (a lock call that fails, or
// another workstation's roll-back outlasting the wait), the set editor does
// not open, the refusal is told once (by the table engine, with its cause),
// and the set keeps its bytes. Had the window opened on the empty columns, a
// Save with no edits would have written the set's 80 texts away.
TEST_F(SetEditTest, ASetThatCouldNotBeReadDoesNotOpenAndKeepsItsBytes)
{
    const REFUSAL cases[] = {REFUSAL::LOCKFAILS, REFUSAL::ROLLBACKELSEWHERE};
    for (const REFUSAL how : cases) {
        SCOPED_TRACE(how == REFUSAL::LOCKFAILS ? "a lock call fails (ENOLCK)" : "a roll-back elsewhere outlasts the wait");
        QFile::remove(root + "bsets.dbf.cvdunit");
        MakeSets({SetRecords("Numbers"), SetRecords("Numbers (default)")});
        const SETCOLUMNS numbers = GETSET("Numbers").COLUMNS;
        ASSERT_TRUE(DeadWriterOfSets(root + "bsets.dbf"));
        const QByteArray dbf = Bytes("bsets.dbf"), dbt = Bytes("bsets.dbt");
        errors.clear();
        warnings.clear();
        BINGOSET* w = nullptr;
        {
            SettlingRefused refused(root + "bsets.dbf", how);
            ASSERT_TRUE(refused.armed());
            choice = SETCHOICE{true, "Numbers", false};
            shell->OPENBINGOSET();
            w = shell->CHILDREN().isEmpty() ? nullptr : dynamic_cast<BINGOSET*>(shell->CHILDREN().first());
        }
        EXPECT_EQ(w, nullptr);
        EXPECT_TRUE(MenuItemEnabled());
        ASSERT_EQ(errors.size(), 1) << errors.join(" | ").toStdString();
        EXPECT_TRUE(errors[0].contains(SettlingRefused::Told(how))) << errors[0].toStdString();
        EXPECT_TRUE(warnings.isEmpty()) << warnings.join(" | ").toStdString();
        EXPECT_EQ(Bytes("bsets.dbf"), dbf);
        EXPECT_EQ(Bytes("bsets.dbt"), dbt);
        // The user's Save with no edits, had the window opened.
        if (w) {
            w->SAVE(true);
            w->LCHANGE = false;
            w->CLOSEWINDOW();
        }
        // Once the journal can be settled, the set reads as it was.
        const LOADEDSET after = GETSET("Numbers");
        EXPECT_EQ(after.STATE, SETREADSTATE::READ);
        EXPECT_EQ(after.FOUND, 5);
        EXPECT_TRUE(after.COLUMNS == numbers);
        editor.RESET();
    }
}

// While the reads of bsets.dbt fail (a share that drops for a moment), the
// error box about the memo file is answered "go on": the set editor still
// does not open on the set, whose texts were not read, and says why with the
// file and the cause. Had it opened on the texts as empty, a Save with no
// edits would have written the set's 80 texts away.
TEST_F(SetEditTest, ASetWhoseTextsCannotBeReadDoesNotOpenWhateverTheErrorBoxWasAnswered)
{
    const QString eio = QString::fromLocal8Bit(std::strerror(EIO));
    MakeSets({SetRecords("Numbers"), SetRecords("Numbers (default)")});
    const SETCOLUMNS numbers = GETSET("Numbers").COLUMNS;
    const QByteArray dbf = Bytes("bsets.dbf"), dbt = Bytes("bsets.dbt");
    errors.clear();
    warnings.clear();
    BINGOSET* w = nullptr;
    {
        const iofaults::FailingRead failing("bsets.dbt");
        choice = SETCHOICE{true, "Numbers", false};
        shell->OPENBINGOSET();
        w = shell->CHILDREN().isEmpty() ? nullptr : dynamic_cast<BINGOSET*>(shell->CHILDREN().first());
        ASSERT_GT(failing.failed(), 0);
    }
    EXPECT_EQ(w, nullptr);
    EXPECT_TRUE(MenuItemEnabled());
    // Told: the texts could not be read, with the file and the cause.
    const QString told = (errors + warnings).join(" | ");
    EXPECT_TRUE(told.contains("bsets.dbt") && told.contains(eio)) << told.toStdString();
    if (w) {
        w->SAVE(true);
        w->LCHANGE = false;
        w->CLOSEWINDOW();
    }
    EXPECT_EQ(Bytes("bsets.dbf"), dbf);
    EXPECT_EQ(Bytes("bsets.dbt"), dbt);
    const LOADEDSET after = GETSET("Numbers");
    ASSERT_EQ(after.STATE, SETREADSTATE::READ);
    EXPECT_TRUE(after.COLUMNS == numbers);
    editor.RESET();
}

// A refusal that lasts (a dead writer's journal whose settling a share out of
// locks refuses) is told by the table engine once in a run; every later pick
// of the set is told too, by the window, in words true for that try, and
// opens nothing.
TEST_F(SetEditTest, EveryPickOfASetThatCannotBeReadIsToldNotOnlyTheFirst)
{
    MakeSets({SetRecords("Numbers"), SetRecords("Numbers (default)")});
    ASSERT_TRUE(DeadWriterOfSets(root + "bsets.dbf"));
    const QByteArray dbf = Bytes("bsets.dbf"), dbt = Bytes("bsets.dbt");
    SettlingRefused refused(root + "bsets.dbf", REFUSAL::LOCKFAILS, 0);
    ASSERT_TRUE(refused.armed());
    for (int pick = 1; pick <= 3; ++pick) {
        SCOPED_TRACE(pick);
        errors.clear();
        warnings.clear();
        choice = SETCHOICE{true, "Numbers", false};
        shell->OPENBINGOSET();
        EXPECT_TRUE(shell->CHILDREN().isEmpty());
        EXPECT_TRUE(MenuItemEnabled());
        // Told once in this try: by the engine's box the first time, by the
        // window afterwards, each with the cause.
        const QStringList told = errors + warnings;
        ASSERT_EQ(told.size(), 1) << told.join(" | ").toStdString();
        EXPECT_TRUE(told[0].contains(SettlingRefused::Told(REFUSAL::LOCKFAILS))) << told[0].toStdString();
        if (pick > 1) {
            ASSERT_EQ(warnings.size(), 1);
            EXPECT_TRUE(warnings[0].startsWith("Set not read|Nothing of the set \"Numbers\" was read from bsets.dbf."))
                << warnings[0].toStdString();
        }
        EXPECT_EQ(Bytes("bsets.dbf"), dbf);
        EXPECT_EQ(Bytes("bsets.dbt"), dbt);
    }
}
