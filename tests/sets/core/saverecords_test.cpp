// A set's save writes the records that bear the set's name, and only while,
// under their locks, they hold what was read (or last saved): a set renamed
// or deleted at another workstation since it was read is said to be gone
// and nothing is written; a set saved there since, or another set given its
// name, is written over only by a save that expects what it holds now. A
// pack elsewhere that moved the set's records finds them where the set's
// name is. A read of a name no set bears any more is a state of its own,
// never an empty set.
#include "fixture.h"
#include "otherworkstation.h"

#include "sets/core/setmanager.h"

#include <functional>
#include <optional>

namespace saverecords {

// Another workstation renaming sets, in a child process: it holds the
// records of "Numbers" and of "Fruit" under one change from Start, as the
// program's rename holds them, and when poked renames "Numbers" to
// "Counted" and "Fruit" to "Numbers" and commits.
bool StartRenamingAway(HeldElsewhere& other, const QString& table)
{
    static std::optional<DBSERVER> t;
    static std::optional<DBUNIT> unit;
    static QList<int> numbers, fruit;
    static bool committed = false;
    committed = false;
    return other.Start(
        [table] {
            t.emplace(table, true);
            numbers = SetColumnRecords(*t, QStringLiteral("Numbers"), NameCase::Significant, SetAccess::Write);
            fruit = SetColumnRecords(*t, QStringLiteral("Fruit"), NameCase::Significant, SetAccess::Write);
            unit.emplace();
            return numbers.size() == 5 && fruit.size() == 5 && t->LOCKRECORDS(numbers + fruit, false)
                   && unit->BEGIN({{&*t, numbers + fruit}});
        },
        [](int n) {
            if (n == 1) {
                DBSERVER::RECORDCHANGES changes;
                for (int r : numbers)
                    changes.append({r, {{QStringLiteral("SETN"), QStringLiteral("Counted")}}});
                for (int r : fruit)
                    changes.append({r, {{QStringLiteral("SETN"), QStringLiteral("Numbers")}}});
                committed = t->PUTRECORDS(changes) && unit->COMMIT();
                t->COMMIT();
                t->UNLOCK();
            } else if (n == 0 && !committed) {
                unit->ROLLBACK();
            }
        });
}

} // namespace saverecords

using namespace saverecords;

class SaveRecords : public SetsTest {
protected:
    void SetUp() override
    {
        SetsTest::SetUp();
        // Every set holds values of its own, but "Twin", which holds the
        // values of "Numbers".
        MakeSets({SetRecords("Numbers (default)", {{"IT15", "default.bmp"}}),
                  SetRecords("Animals", {{"IT15", "lion.bmp"}}), SetRecords("Numbers"),
                  SetRecords("Fruit", {{"IT15", "apple.bmp"}}), SetRecords("Twin")});
        MakeLayouts({"Numbers"});
    }
    // The columns of every set by name, as a reader finds them now.
    std::map<QString, SETCOLUMNS> Sets()
    {
        std::map<QString, SETCOLUMNS> out;
        std::optional<BSETS> t;
        if (OpenSetsTable(t, true) != SETSOPEN::OPENED)
            return out;
        QStringList names;
        (void)ReadSetNames(*t, names);
        t->CLOSE();
        for (const QString& n : names)
            out[n] = GETSET(n).COLUMNS;
        return out;
    }
};

// What another workstation did between the read and the save, and what the
// save then does: writes the set (found where its name is now, holding what
// was read), says it is gone when no record bears its name, or, when the
// records that bear it hold other values (the set saved elsewhere, or
// another set given its name), writes nothing, tells nothing and gives back
// what they hold; a save that expects that writes over them.
TEST_F(SaveRecords, TheSaveWritesOnlyOverWhatItReadUnlessToldToWriteOverWhatItFound)
{
    enum OUTCOME { WRITTEN, GONE, CHANGED, OTHERSET };
    const struct {
        const char* NAME;
        const char* SET;   // the set read and saved ("Twin" is the last one)
        std::function<bool()> ELSEWHERE;
        OUTCOME SAVED;
    } cases[] = {
        {"nothing", "Numbers", [] { return true; }, WRITTEN},
        {"renamed", "Numbers", [] { return RENAMESET("Numbers", "Counted") == RENAMERESULT::RENAMED; }, GONE},
        {"deleted, which moves the set after it into its records", "Numbers",
         [] { return DELETESET("Numbers") == 5; }, GONE},
        {"renamed, then a set after it renamed to its name", "Numbers",
         [] {
             return RENAMESET("Numbers", "Counted") == RENAMERESULT::RENAMED
                    && RENAMESET("Fruit", "Numbers") == RENAMERESULT::RENAMED;
         },
         OTHERSET},
        {"renamed, then a set after it holding its very values renamed to its name (nothing of it is lost)",
         "Numbers",
         [] {
             return RENAMESET("Numbers", "Counted") == RENAMERESULT::RENAMED
                    && RENAMESET("Twin", "Numbers") == RENAMERESULT::RENAMED;
         },
         WRITTEN},
        {"deleted, then a new set of its name added after the others", "Numbers",
         [] { return DELETESET("Numbers") == 5 && ADDSET("Numbers", TEXTONLY); }, OTHERSET},
        {"the last set deleted, then a new set of its name added into its very records", "Twin",
         [] { return DELETESET("Twin") == 5 && ADDSET("Twin", TEXTONLY); }, CHANGED},
        {"the last set deleted, then another set copied under its name into its very records", "Twin",
         [] { return DELETESET("Twin") == 5 && COPYSET("Twin", GETSET("Fruit").COLUMNS).OK; }, CHANGED},
        {"a set before it deleted, which moves its records", "Numbers", [] { return DELETESET("Animals") == 5; },
         WRITTEN},
        {"a set before it deleted, then the set renamed and one before it renamed to its name", "Numbers",
         [] {
             return DELETESET("Animals") == 5 && RENAMESET("Numbers", "Counted") == RENAMERESULT::RENAMED
                    && RENAMESET("Numbers (default)", "Numbers") == RENAMERESULT::RENAMED;
         },
         CHANGED},
        {"saved at the other workstation meanwhile", "Numbers",
         [] { return SaveSetAsItStands("Numbers", Marked(GETSET("Numbers").COLUMNS, "theirs ")); }, CHANGED},
        {"saved at the other workstation, then a set before it deleted", "Numbers",
         [] {
             return SaveSetAsItStands("Numbers", Marked(GETSET("Numbers").COLUMNS, "theirs "))
                    && DELETESET("Animals") == 5;
         },
         CHANGED},
    };
    const QByteArray dbf = Bytes("bsets.dbf"), dbt = Bytes("bsets.dbt"), lay = Bytes("layout.dbf");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.NAME);
        WriteFile(root + "bsets.dbf", dbf);
        WriteFile(root + "bsets.dbt", dbt);
        WriteFile(root + "layout.dbf", lay);
        const LOADEDSET read = GETSET(c.SET);
        ASSERT_EQ(read.STATE, SETREADSTATE::READ);
        EXPECT_EQ(read.SETN, c.SET);
        const SETCOLUMNS ours = Marked(read.COLUMNS, "ours ");
        ASSERT_TRUE(c.ELSEWHERE());
        const auto setsBefore = Sets();
        const QByteArray table = Bytes("bsets.dbf"), memo = Bytes("bsets.dbt");
        warnings.clear();
        errors.clear();
        SETSAVE saved = SAVESET(read.SETN, read.RECORDS, ours, read.COLUMNS);
        EXPECT_TRUE(errors.isEmpty()) << errors.join(" | ").toStdString();
        if (c.SAVED == GONE) {
            EXPECT_EQ(saved.STATE, SETSAVED::NOTWRITTEN);
            ASSERT_EQ(warnings.size(), 1);
            EXPECT_EQ(warnings[0], "Set not saved|" + SetGoneText(c.SET, ours));
            EXPECT_EQ(Bytes("bsets.dbf"), table);
            EXPECT_EQ(Bytes("bsets.dbt"), memo);
            continue;
        }
        EXPECT_TRUE(warnings.isEmpty()) << warnings.join(" | ").toStdString();
        if (c.SAVED != WRITTEN) {
            // Nothing written, nothing told: what the records of the name
            // hold now, which a save that writes over them expects.
            ASSERT_EQ(saved.STATE, SETSAVED::CHANGED);
            EXPECT_EQ(saved.OTHERSET, c.SAVED == OTHERSET);
            EXPECT_EQ(Bytes("bsets.dbf"), table);
            EXPECT_EQ(Bytes("bsets.dbt"), memo);
            const LOADEDSET now = GETSET(c.SET);
            EXPECT_EQ(saved.RECORDS, now.RECORDS);
            EXPECT_TRUE(saved.FOUND == now.COLUMNS);
            saved = SAVESET(read.SETN, saved.RECORDS, ours, saved.FOUND);
            EXPECT_TRUE(warnings.isEmpty()) << warnings.join(" | ").toStdString();
        }
        ASSERT_EQ(saved.STATE, SETSAVED::WRITTEN);
        auto setsAfter = Sets();
        EXPECT_TRUE(setsAfter[c.SET] == ours);
        EXPECT_EQ(saved.RECORDS, GETSET(c.SET).RECORDS);
        // Every other set as it was.
        setsAfter.erase(c.SET);
        auto others = setsBefore;
        others.erase(c.SET);
        EXPECT_TRUE(setsAfter == others);
    }
}

// A save that expects what it found finds the set changed again when it
// was saved elsewhere once more since: it writes nothing and gives back the
// newer values.
TEST_F(SaveRecords, AChangeAfterTheFoundValuesIsFoundAgain)
{
    const LOADEDSET read = GETSET("Numbers");
    ASSERT_EQ(read.STATE, SETREADSTATE::READ);
    const SETCOLUMNS ours = Marked(read.COLUMNS, "ours ");
    ASSERT_TRUE(SaveSetAsItStands("Numbers", Marked(read.COLUMNS, "first ")));
    const SETSAVE found = SAVESET(read.SETN, read.RECORDS, ours, read.COLUMNS);
    ASSERT_EQ(found.STATE, SETSAVED::CHANGED);
    ASSERT_TRUE(SaveSetAsItStands("Numbers", Marked(read.COLUMNS, "second ")));
    const QByteArray table = Bytes("bsets.dbf"), memo = Bytes("bsets.dbt");
    const SETSAVE again = SAVESET(read.SETN, found.RECORDS, ours, found.FOUND);
    ASSERT_EQ(again.STATE, SETSAVED::CHANGED);
    EXPECT_FALSE(again.OTHERSET);
    EXPECT_TRUE(again.FOUND == Marked(read.COLUMNS, "second "));
    EXPECT_EQ(Bytes("bsets.dbf"), table);
    EXPECT_EQ(Bytes("bsets.dbt"), memo);
    EXPECT_TRUE(SAVESET(read.SETN, again.RECORDS, ours, again.FOUND));
    EXPECT_TRUE(GETSET("Numbers").COLUMNS == ours);
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(" | ").toStdString();
}

// The stamp of a read (the records' bytes, the memo file) spares a save the
// reading of the set again only while the records hold those very bytes in
// that very memo file: a save elsewhere (new memo blocks) is found and told;
// a memo file made anew whose blocks at the records' pointers hold other
// texts (the record bytes unchanged) is never taken for what was read.
TEST_F(SaveRecords, AStampSparesTheReadOnlyWhileTheRecordsAndTheirMemoFileAreTheOnesRead)
{
    const struct {
        const char* NAME;
        std::function<void(const LOADEDSET&)> ELSEWHERE;
        SETSAVED STATE;
    } cases[] = {
        {"nothing changed", [](const LOADEDSET&) {}, SETSAVED::WRITTEN},
        {"saved elsewhere",
         [](const LOADEDSET& read) {
             ASSERT_TRUE(SaveSetAsItStands("Numbers", Marked(read.COLUMNS, "there ")));
         },
         SETSAVED::CHANGED},
        {"the memo file made anew with other texts at the same blocks",
         [this](const LOADEDSET&) {
             QByteArray memo = Bytes("bsets.dbt");
             // Every text of the set's "1" to "9" turns into another digit
             // of the same length: the records' pointers stay as they are.
             for (char& c : memo)
                 if (c >= '1' && c <= '9')
                     c = c == '9' ? '1' : char(c + 1);
             const QString fresh = root + QStringLiteral("fresh.dbt");
             WriteFile(fresh, memo);
             ASSERT_EQ(::rename(QFile::encodeName(fresh).constData(),
                                QFile::encodeName(root + QStringLiteral("bsets.dbt")).constData()),
                       0);
         },
         SETSAVED::CHANGED},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.NAME);
        MakeSets({SetRecords("Numbers")});
        const LOADEDSET read = GETSET("Numbers");
        ASSERT_EQ(read.STATE, SETREADSTATE::READ);
        ASSERT_EQ(read.STAMP.RECORDS.size(), read.RECORDS.size());
        ASSERT_FALSE(read.STAMP.MEMOFILE.isEmpty());
        const QByteArray tableBefore = Bytes("bsets.dbf");
        c.ELSEWHERE(read);
        const QByteArray table = Bytes("bsets.dbf"), memo = Bytes("bsets.dbt");
        const SETCOLUMNS ours = Marked(read.COLUMNS, "ours ");
        const SETSAVE saved = SAVESET(read.SETN, read.RECORDS, ours, read.COLUMNS, &read.STAMP);
        EXPECT_EQ(saved.STATE, c.STATE);
        if (c.STATE == SETSAVED::CHANGED) {
            EXPECT_EQ(Bytes("bsets.dbf"), table);
            EXPECT_EQ(Bytes("bsets.dbt"), memo);
            // The answer's stamp serves the save that writes over what was found.
            EXPECT_TRUE(SAVESET(read.SETN, saved.RECORDS, ours, saved.FOUND, &saved.STAMP));
        }
        EXPECT_TRUE(GETSET("Numbers").COLUMNS == ours);
        // The memo file made anew leaves the records' bytes as they were.
        if (std::string(c.NAME) == "the memo file made anew with other texts at the same blocks") {
            EXPECT_EQ(table, tableBefore);
        }
    }
}

// Another workstation renames the set while this one's save waits for its
// records (the rename holds them under its change), and gives the name to
// another set: once the rename is committed, the save, under the records'
// locks, finds them bearing another name, finds the set of the name, and
// writes nothing over it: it gives back what that set holds.
TEST_F(SaveRecords, ASaveWaitingForARenameElsewhereFindsAnotherSetUnderTheName)
{
    const LOADEDSET read = GETSET("Numbers");
    ASSERT_EQ(read.STATE, SETREADSTATE::READ);
    const SETCOLUMNS fruit = GETSET("Fruit").COLUMNS;
    const SETCOLUMNS ours = Marked(read.COLUMNS, "ours ");
    HeldElsewhere other;
    ASSERT_TRUE(StartRenamingAway(other, root + "bsets.dbf"));
    int pokes = 0;
    TESTSEAMS::SET(BusyWaitUi()) = [&](const QString& text) {
        if (!text.isEmpty() && pokes++ == 0)
            other.Poke();
    };
    const SETSAVE saved = SAVESET(read.SETN, read.RECORDS, ours, read.COLUMNS);
    TESTSEAMS::DEFAULT(BusyWaitUi());
    EXPECT_TRUE(other.Finish());
    EXPECT_EQ(pokes, 1) << "the save never waited for the rename: the test proves nothing";
    EXPECT_EQ(saved.STATE, SETSAVED::CHANGED);
    EXPECT_TRUE(saved.OTHERSET);
    EXPECT_TRUE(saved.FOUND == fruit);
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(" | ").toStdString();
    // The set renamed keeps what it held, and so does the set that took its name.
    EXPECT_TRUE(GETSET("Counted").COLUMNS == read.COLUMNS);
    EXPECT_TRUE(GETSET("Numbers").COLUMNS == fruit);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(" | ").toStdString();
}

// A name no record bears (the set renamed or deleted since it was chosen)
// reads as gone: no columns, no records, told as such; a set missing some
// of its columns is still read.
TEST_F(SaveRecords, AReadOfANameNoSetBearsIsGoneNeverAnEmptySet)
{
    ASSERT_EQ(RENAMESET("Numbers", "Counted"), RENAMERESULT::RENAMED);
    const LOADEDSET gone = GETSET("Numbers");
    EXPECT_EQ(gone.STATE, SETREADSTATE::GONE);
    EXPECT_EQ(gone.READCOLUMNS(), nullptr);
    EXPECT_EQ(gone.FOUND, 0);
    EXPECT_TRUE(gone.RECORDS.isEmpty());
    EXPECT_FALSE(SetReadToldAlready(gone));
    EXPECT_EQ(SetReadFaultTitle(gone), "Set not found");
    EXPECT_EQ(SetReadFaultText("Numbers", gone),
              "The set \"Numbers\" is no longer in bsets.dbf under that name: it was renamed or deleted at another "
              "workstation since it was chosen.");
    auto recs = SetRecords("Short");
    recs.erase(recs.begin() + 3);   // no column G
    MakeSets({SetRecords("Numbers (default)"), recs});
    const LOADEDSET part = GETSET("short");
    EXPECT_EQ(part.STATE, SETREADSTATE::READ);
    EXPECT_EQ(part.SETN, "Short");
    EXPECT_EQ(part.RECORDS, (QList<int>{6, 7, 8, 0, 9}));
    EXPECT_EQ(part.MISSING, "G");
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(" | ").toStdString();
    EXPECT_TRUE(errors.isEmpty()) << errors.join(" | ").toStdString();
}
