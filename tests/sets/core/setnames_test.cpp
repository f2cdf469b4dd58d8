// A set's name is given by the write itself: an add, a copy and a rename
// look for the name in bsets.dbf under the lock that makes the change, by
// the dialogs' rule (trimmed, cut to 25, any letter case), and refuse a name
// some set bears, or one whose look cannot read a record, writing nothing;
// two workstations that pick one new name at once make one set. A rename
// looks at the set's records again under their locks, and a Standard set is
// refused by the rename and the delete themselves. The checks of the
// dialogs answer yes, no or cannot tell, and cannot tell comes with its
// cause.
#include "fixture.h"
#include "otherworkstation.h"
#include "support/dbfbytes.h"
#include "support/dbhook.h"
#include "support/iofaults.h"

#include "sets/core/setmanager.h"

#include "platform/dbf/dbfcore.h"

#include <QDir>
#include <QFile>

#include <atomic>
#include <functional>
#include <optional>
#include <unistd.h>

namespace setnames {

enum class GIVER { ADD, COPY, RENAME };

const char* GiverName(GIVER g)
{
    switch (g) {
    case GIVER::ADD:
        return "add";
    case GIVER::COPY:
        return "copy";
    case GIVER::RENAME:
        return "rename of \"Animals\"";
    }
    return "";
}

// What a write that gives a name did, as its window learns it.
struct GIVEN {
    bool DONE = false;
    QString TOLD;   // its message: the add's *told, the copy's warning, the rename's warning
};

// The add of a new set, the copy of `cols` to a new set, or the rename of
// "Animals", to the name `typed`.
GIVEN GiveName(GIVER how, const QString& typed, const SETCOLUMNS& cols, const QStringList& warnings)
{
    switch (how) {
    case GIVER::ADD: {
        QString told;
        const bool done = ADDSET(typed, TEXTONLY, &told);
        return {done, told};
    }
    case GIVER::COPY: {
        const qsizetype before = warnings.size();
        const bool done = COPYSET(typed, cols).OK;
        return {done, warnings.size() > before ? warnings.last() : QString()};
    }
    case GIVER::RENAME: {
        QString what;
        const RENAMERESULT r = RENAMESET("Animals", typed, &what);
        const SETMESSAGE m = RenameFailureMessage(r, what);
        return {r == RENAMERESULT::RENAMED, r == RENAMERESULT::RENAMED ? QString() : m.TITLE + "|" + m.TEXT};
    }
    }
    return {};
}

// The records whose trimmed SETN is `name` in any letter case.
int RecordsNamed(const std::vector<std::vector<QString>>& rows, const QString& name)
{
    int n = 0;
    for (const auto& row : rows)
        n += row[0].trimmed().compare(name, Qt::CaseInsensitive) == 0 ? 1 : 0;
    return n;
}

// Another workstation giving the name `name` under its own change, as the
// program's add (a unit appending five records) or rename (the records of
// "Zoo" locked, a unit over them) does: it holds its change's locks from
// Start and writes and commits the name when poked.
enum class OTHERGIVER { ADD, RENAME };
bool StartGivingName(HeldElsewhere& other, const QString& table, OTHERGIVER how, const QString& name)
{
    static std::optional<DBSERVER> t;
    static std::optional<DBUNIT> unit;
    static QList<int> records;
    static bool committed = false;
    committed = false;
    return other.Start(
        [=] {
            t.emplace(table, true);
            if (!t->USED())
                return false;
            unit.emplace();
            if (how == OTHERGIVER::ADD)
                return unit->BEGIN({{&*t, {}}});
            records = SetColumnRecords(*t, QStringLiteral("Zoo"), NameCase::Significant, SetAccess::Write);
            records.removeAll(0);
            return records.size() == 5 && t->LOCKRECORDS(records, false) && unit->BEGIN({{&*t, records}});
        },
        [=](int n) {
            if (n == 1) {
                bool ok = true;
                if (how == OTHERGIVER::ADD) {
                    for (int c = 1; c <= 5 && ok; ++c)
                        ok = t->APPEND() && t->FIELDPUT(QStringLiteral("SETN"), name)
                             && t->FIELDPUT(QStringLiteral("SETC"), QString::number(c));
                } else {
                    DBSERVER::RECORDCHANGES changes;
                    for (int r : records)
                        changes.append({r, {{QStringLiteral("SETN"), name}}});
                    ok = t->PUTRECORDS(changes);
                }
                committed = ok && unit->COMMIT();
                t->COMMIT();
                t->UNLOCK();
            } else if (n == 0 && !committed) {
                unit->ROLLBACK();
            }
        });
}

// The moment a rename here has looked the set up and is about to lock its
// first layout record (the lock call on record 1 of layout.dbf): while it
// lives, that call first runs `meanwhile` (once), as another workstation's
// change coming in between.
class BeforeLayoutLock : public iofaults::FAULT {
public:
    explicit BeforeLayoutLock(std::function<void()> meanwhile)
        : FAULT(iofaults::RANK::FAILINGLOCK), meanwhile_(std::move(meanwhile))
    {
        Arm();
    }
    ~BeforeLayoutLock() override { Disarm(); }
    bool ran() const { return ran_; }

    int Before(const iofaults::ASKED& c) override
    {
        if (ran_ || c.WHERE != iofaults::ENTRY::FCNTL || c.CMD != F_OFD_SETLK)
            return 0;
        const auto* fl = static_cast<const struct flock*>(c.ARG);
        if (!fl || fl->l_type != F_WRLCK || fl->l_start != cvd::dbfcore::kLockBase + 1
            || !iofaults::NamedBy(c.FdPath().c_str(), "layout.dbf"))
            return 0;
        ran_ = true;
        meanwhile_();
        return 0;
    }

private:
    std::function<void()> meanwhile_;
    std::atomic<bool> ran_{false};
};

} // namespace setnames

using namespace setnames;

class SetNames : public SetsTest {
protected:
    QStringList UnitFiles() const
    {
        return QDir(root).entryList({"*.cvdunit", "*.cvdunitref"}, QDir::Files | QDir::Hidden);
    }
    QList<QByteArray> Tables() { return {Bytes("bsets.dbf"), Bytes("bsets.dbt"), Bytes("layout.dbf")}; }
    void PutBack(const QList<QByteArray>& tables)
    {
        WriteFile(root + "bsets.dbf", tables[0]);
        WriteFile(root + "bsets.dbt", tables[1]);
        WriteFile(root + "layout.dbf", tables[2]);
    }
};

// Names some set bears, as the dialogs compare them: trimmed, cut to the 25
// characters of SETN, any letter case; for a rename the set's own name too.
// The write refuses each with the duplicate message and writes nothing; a
// free name goes through.
TEST_F(SetNames, ANameSomeSetBearsIsRefusedByTheWriteItselfAndNothingIsWritten)
{
    MakeSets({SetRecords("Numbers (default)", {}, {{"SETX", "1"}}), SetRecords("Animals"),
              SetRecords("Twenty-five characters ok")});
    MakeLayouts({"Animals", "Numbers (default)"});
    const SETCOLUMNS animals = GETSET("Animals").COLUMNS;
    const QList<QByteArray> before = Tables();
    const struct {
        const char* TYPED;
        bool TAKEN;
    } names[] = {
        {"Numbers (default)", true},                      // a Standard set's name
        {"  numbers (DEFAULT) ", true},                   // trimmed, any letter case
        {"ANIMALS", true},                                // the renamed set's own name too
        {"Twenty-five characters ok, and more", true},    // cut to the 25 characters of SETN
        {"Twenty-five characters", false},                // a leading part is a new name
        {"Birds", false},
    };
    for (const GIVER how : {GIVER::ADD, GIVER::COPY, GIVER::RENAME}) {
        for (const auto& n : names) {
            SCOPED_TRACE(std::string(GiverName(how)) + " to \"" + n.TYPED + "\"");
            PutBack(before);
            warnings.clear();
            errors.clear();
            const GIVEN given = GiveName(how, n.TYPED, animals, warnings);
            EXPECT_EQ(given.DONE, !n.TAKEN) << given.TOLD.toStdString();
            EXPECT_TRUE(errors.isEmpty()) << errors.join(" | ").toStdString();
            EXPECT_TRUE(UnitFiles().isEmpty()) << UnitFiles().join(" ").toStdString();
            if (!n.TAKEN) {
                EXPECT_EQ(GETSET(n.TYPED).FOUND, 5);
                continue;
            }
            EXPECT_TRUE(given.TOLD.contains("A set with that name already exists.")) << given.TOLD.toStdString();
            EXPECT_TRUE(given.TOLD.contains("nothing was written to bsets.dbf")) << given.TOLD.toStdString();
            EXPECT_TRUE(Tables() == before);
        }
    }
}

// The look for the name meets a record it cannot read (the flagged record
// of the set "Zoo" fails once the change's unit has begun, and only then):
// whether the name is free cannot be told, so the write refuses with the
// cause and writes nothing.
TEST_F(SetNames, AWriteWhoseLookForTheNameCannotReadARecordRefusesWithTheCause)
{
    MakeSets({SetRecords("Numbers (default)"), SetRecords("Animals"), SetRecords("Zoo")});
    MakeLayouts({"Animals"});
    const SETCOLUMNS animals = GETSET("Animals").COLUMNS;
    const RECORDREAD at = FlagRecordForFileRead(root + "bsets.dbf", 11);
    ASSERT_GT(at.LENGTH, 0);
    const QList<QByteArray> before = Tables();
    for (const GIVER how : {GIVER::ADD, GIVER::COPY, GIVER::RENAME}) {
        SCOPED_TRACE(GiverName(how));
        PutBack(before);
        warnings.clear();
        errors.clear();
        std::optional<iofaults::FailingRead> fails;
        DbSetTestHook([&](const char* point) {
            if (std::string(point) == "unit:journal-written" && !fails)
                fails.emplace("bsets.dbf", size_t(at.LENGTH), off_t(at.OFFSET));
        });
        const GIVEN given = GiveName(how, "Fish", animals, warnings);
        DbSetTestHook(nullptr);
        ASSERT_TRUE(fails.has_value()) << "no unit began: the test proves nothing";
        EXPECT_GT(fails->failed(), 0) << "the record was never read in the unit: the test proves nothing";
        fails.reset();
        EXPECT_FALSE(given.DONE);
        EXPECT_TRUE(given.TOLD.contains("Whether a set of that name is in bsets.dbf could not be told."))
            << given.TOLD.toStdString();
        EXPECT_TRUE(given.TOLD.contains("nothing was written to bsets.dbf")) << given.TOLD.toStdString();
        EXPECT_TRUE(given.TOLD.contains("Input/output error")) << given.TOLD.toStdString();
        EXPECT_TRUE(Tables() == before);
        EXPECT_TRUE(UnitFiles().isEmpty()) << UnitFiles().join(" ").toStdString();
        EXPECT_EQ(GETSET("Fish").FOUND, 0);
        EXPECT_EQ(GETSET("Animals").FOUND, 5);
    }
}

// Another workstation gives a set the name "Birds" (an add, or a rename of
// "Zoo") and holds its change's locks; this workstation's add, copy or
// rename to "birds" waits for them, and once the other commits, finds the
// name taken under its own lock: one set bears the name, never two.
TEST_F(SetNames, TwoWorkstationsPickingOneNewNameAtOnceMakeOneSet)
{
    for (const OTHERGIVER theirs : {OTHERGIVER::ADD, OTHERGIVER::RENAME}) {
        for (const GIVER ours : {GIVER::ADD, GIVER::COPY, GIVER::RENAME}) {
            SCOPED_TRACE(std::string(GiverName(ours)) + " here, " + (theirs == OTHERGIVER::ADD ? "an add" : "a rename")
                         + " at the other workstation");
            MakeSets({SetRecords("Numbers (default)"), SetRecords("Animals"), SetRecords("Zoo")});
            MakeLayouts({"Animals", "Zoo"});
            const SETCOLUMNS animals = GETSET("Animals").COLUMNS;
            warnings.clear();
            errors.clear();
            HeldElsewhere other;
            ASSERT_TRUE(StartGivingName(other, root + "bsets.dbf", theirs, "Birds"));
            int pokes = 0;
            TESTSEAMS::SET(BusyWaitUi()) = [&](const QString& text) {
                if (!text.isEmpty() && pokes++ == 0)
                    other.Poke();
            };
            const GIVEN given = GiveName(ours, "birds", animals, warnings);
            TESTSEAMS::DEFAULT(BusyWaitUi());
            EXPECT_TRUE(other.Finish());
            EXPECT_EQ(pokes, 1) << "this workstation never waited for the other: the test proves nothing";
            EXPECT_FALSE(given.DONE);
            EXPECT_TRUE(given.TOLD.contains("A set with that name already exists.")) << given.TOLD.toStdString();
            const auto rows = Read("bsets.dbf", {"SETN"});
            EXPECT_EQ(RecordsNamed(rows, "Birds"), 5);
            EXPECT_EQ(RecordsNamed(rows, "Animals"), 5);
            EXPECT_EQ(rows.size(), theirs == OTHERGIVER::ADD ? 20u : 15u);
            EXPECT_TRUE(UnitFiles().isEmpty()) << UnitFiles().join(" ").toStdString();
            EXPECT_TRUE(errors.isEmpty()) << errors.join(" | ").toStdString();
        }
    }
}

// The rename and the delete of a Standard set (SETX of its column 1 exactly
// "1") are refused by the writes themselves, whatever a dialog found
// before: nothing is written. Only column 1 counts.
TEST_F(SetNames, TheRenameAndTheDeleteRefuseAStandardSetThemselves)
{
    MakeSets({SetRecords("Numbers (default)", {}, {{"SETX", "1"}}), SetRecords("Animals"),
              SetRecords("Letters", {{"SETX", "1"}}, {{"SETX", " "}})});
    MakeLayouts({"Numbers (default)", "Letters"});
    const QList<QByteArray> before = Tables();
    const struct {
        const char* TYPED;
        bool STANDARD;
    } cases[] = {
        {"Numbers (default)", true},
        {" numbers (DEFAULT)", true},
        {"Letters", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.TYPED);
        PutBack(before);
        QString what;
        const RENAMERESULT renamed = RENAMESET(c.TYPED, "Renamed", &what);
        EXPECT_EQ(renamed == RENAMERESULT::STANDARD, c.STANDARD);
        EXPECT_EQ(renamed == RENAMERESULT::RENAMED, !c.STANDARD);
        if (c.STANDARD) {
            const SETMESSAGE m = RenameFailureMessage(renamed, what);
            EXPECT_EQ(m.TEXT, StandardRenameMessage().TEXT);
            EXPECT_EQ(m.TITLE, StandardRenameMessage().TITLE);
            EXPECT_TRUE(Tables() == before);
        }
        PutBack(before);
        QString why;
        const int removed = DELETESET(c.TYPED, &why);
        EXPECT_EQ(removed, c.STANDARD ? -1 : 5);
        if (c.STANDARD) {
            const SETMESSAGE m = DeleteFailureMessage(why);
            EXPECT_EQ(m.TEXT, StandardDeleteMessage().TEXT);
            EXPECT_EQ(m.TITLE, StandardDeleteMessage().TITLE);
            EXPECT_TRUE(Tables() == before);
        }
        EXPECT_TRUE(UnitFiles().isEmpty()) << UnitFiles().join(" ").toStdString();
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join(" | ").toStdString();
}

// The checks of the dialogs (the copy's name, the Standard mark before a
// rename or a delete) that cannot read bsets.dbf answer that they cannot
// tell, with the cause, never "free" or "not standard"; the engine's own
// box is kept back, so the dialog tells the cause once.
TEST_F(SetNames, TheDialogsChecksThatCannotReadAnswerCannotTellWithTheCause)
{
    const struct {
        const char* NAME;
        const char* CAUSE;   // in the answer
    } cases[] = {
        {"bsets.dbf missing", "bsets.dbf"},
        {"a record that cannot be read", "Input/output error"},
        {"a delete elsewhere holding the table past the wait", "deleting a set"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.NAME);
        MakeSets({SetRecords("Numbers (default)", {}, {{"SETX", "1"}}), SetRecords("Animals")});
        // Readable, the checks answer yes or no.
        EXPECT_EQ(CheckCopyName("animals"), NAMECHECK::TAKEN);
        EXPECT_EQ(CheckCopyName("Fish"), NAMECHECK::FREE);
        EXPECT_EQ(LookUpStandardSetName("numbers (default)").STATE, LOOKED::FOUND);
        EXPECT_EQ(LookUpStandardSetName("Animals").STATE, LOOKED::ABSENT);
        errors.clear();
        SetsTableUnread unread;
        if (std::string(c.NAME) == "bsets.dbf missing") {
            ASSERT_TRUE(QFile::remove(root + "bsets.dbf"));
        } else if (std::string(c.NAME) == "a record that cannot be read") {
            // Column 1 of "Animals", which bears its Standard mark.
            ASSERT_TRUE(unread.FailRecord(root, 6));
        } else {
            ASSERT_TRUE(unread.HoldDeleting(root));
        }
        QString cause;
        EXPECT_EQ(CheckCopyName("Fish", &cause), NAMECHECK::UNREAD);
        EXPECT_TRUE(cause.contains(c.CAUSE, Qt::CaseInsensitive)) << cause.toStdString();
        const RECORDLOOK standard = LookUpStandardSetName("Animals");
        EXPECT_EQ(standard.STATE, LOOKED::NOTREAD);
        EXPECT_TRUE(standard.CAUSE.contains(c.CAUSE, Qt::CaseInsensitive)) << standard.CAUSE.toStdString();
        // A name that cannot be told from an empty one is still the beep's.
        EXPECT_EQ(CheckCopyName("   "), NAMECHECK::EMPTY);
        EXPECT_TRUE(unread.Lift()) << "the fault was never met: the test proves nothing";
        EXPECT_TRUE(errors.isEmpty()) << errors.join(" | ").toStdString();
        const SETMESSAGE unchecked = NameUncheckedMessage(cause);
        EXPECT_EQ(unchecked.TITLE, "Name not checked");
        EXPECT_TRUE(unchecked.TEXT.startsWith("Whether a set of that name is in bsets.dbf could not be told, so the "
                                              "name was not taken."))
            << unchecked.TEXT.toStdString();
        EXPECT_TRUE(StandardUnknownMessage(true, standard.CAUSE).TEXT.contains(c.CAUSE, Qt::CaseInsensitive));
    }
}

// Another workstation renames the set between this rename's look-up of the
// set's records and its locks: under the locks the records no longer bear
// the name looked up, so this rename writes nothing over the other's (the
// set keeps the name the other gave it, and so do its layouts).
TEST_F(SetNames, ARenameFindsTheSetRenamedElsewhereBeforeItsLocksAndWritesNothing)
{
    MakeSets({SetRecords("Numbers (default)"), SetRecords("Animals")});
    MakeLayouts({"Animals"});
    int done[2] = {-1, -1};
    ASSERT_EQ(pipe(done), 0);
    HeldElsewhere other;
    ASSERT_TRUE(other.Start([] { return true; },
                            [&done](int n) {
                                if (n != 1)
                                    return;
                                const bool renamed = RENAMESET("Animals", "Beasts") == RENAMERESULT::RENAMED;
                                (void)!write(done[1], renamed ? "y" : "n", 1);
                            }));
    ::close(done[1]);
    char renamedElsewhere = 0;
    RENAMERESULT result = RENAMERESULT::RENAMED;
    {
        BeforeLayoutLock between([&] {
            other.Poke();
            (void)!read(done[0], &renamedElsewhere, 1);
        });
        result = RENAMESET("Animals", "Zebra");
        EXPECT_TRUE(between.ran()) << "the rename never locked a layout record: the test proves nothing";
    }
    ::close(done[0]);
    EXPECT_TRUE(other.Finish());
    ASSERT_EQ(renamedElsewhere, 'y') << "the other workstation did not rename the set";
    EXPECT_EQ(result, RENAMERESULT::NOTFOUND);
    EXPECT_EQ(GETSET("Beasts").FOUND, 5);
    EXPECT_EQ(GETSET("Zebra").FOUND, 0);
    EXPECT_EQ(Read("layout.dbf", {"XTRA"})[0][0].trimmed(), "Beasts");
    EXPECT_TRUE(UnitFiles().isEmpty()) << UnitFiles().join(" ").toStdString();
}
