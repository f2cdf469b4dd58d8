// A set's save writes the records its read found, and only while, under
// their locks, they still bear the set's name and their columns: a set
// renamed or deleted at another workstation since it was read, its name
// perhaps taken by another set, is said to be gone and nothing is written.
// A pack elsewhere that moved the set's records finds them where the set's
// name and its values are. A read of a name no set bears any more is a state
// of its own, never an empty set.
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
// save then does: writes the set, or says it is gone and writes nothing.
TEST_F(SaveRecords, TheSaveWritesOnlyTheRecordsItReadWhileTheyStillBearTheSetsName)
{
    const struct {
        const char* NAME;
        std::function<bool()> ELSEWHERE;
        bool AS_READ;   // the save knows the values it read (as the set editor's does)
        bool SAVED;
    } cases[] = {
        {"nothing", [] { return true; }, true, true},
        {"renamed", [] { return RENAMESET("Numbers", "Counted") == RENAMERESULT::RENAMED; }, true, false},
        {"renamed, then another set renamed to its name",
         [] {
             return RENAMESET("Numbers", "Counted") == RENAMERESULT::RENAMED
                    && RENAMESET("Fruit", "Numbers") == RENAMERESULT::RENAMED;
         },
         true, false},
        {"renamed, then a set after it holding its very values renamed to its name",
         [] {
             return RENAMESET("Numbers", "Counted") == RENAMERESULT::RENAMED
                    && RENAMESET("Twin", "Numbers") == RENAMERESULT::RENAMED;
         },
         true, false},
        {"deleted, which moves the set after it into its records", [] { return DELETESET("Numbers") == 5; }, true,
         false},
        {"deleted, then a new set of its name added",
         [] { return DELETESET("Numbers") == 5 && ADDSET("Numbers", TEXTONLY); }, true, false},
        {"a set before it deleted, which moves its records; the save knows what it read",
         [] { return DELETESET("Animals") == 5; }, true, true},
        {"a set before it deleted, which moves its records; the save knows only their numbers",
         [] { return DELETESET("Animals") == 5; }, false, false},
        {"a set before it deleted, then the set renamed and another renamed to its name (not into its records)",
         [] {
             return DELETESET("Animals") == 5 && RENAMESET("Numbers", "Counted") == RENAMERESULT::RENAMED
                    && RENAMESET("Numbers (default)", "Numbers") == RENAMERESULT::RENAMED;
         },
         true, false},
        {"saved at the other workstation meanwhile (the last save stands)",
         [] { return SaveSetAsItStands("Numbers", Marked(GETSET("Numbers").COLUMNS, "theirs ")); }, true, true},
    };
    const QByteArray dbf = Bytes("bsets.dbf"), dbt = Bytes("bsets.dbt"), lay = Bytes("layout.dbf");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.NAME);
        WriteFile(root + "bsets.dbf", dbf);
        WriteFile(root + "bsets.dbt", dbt);
        WriteFile(root + "layout.dbf", lay);
        const LOADEDSET read = GETSET("Numbers");
        ASSERT_EQ(read.STATE, SETREADSTATE::READ);
        EXPECT_EQ(read.SETN, "Numbers");
        EXPECT_EQ(read.RECORDS, (QList<int>{11, 12, 13, 14, 15}));
        const SETCOLUMNS ours = Marked(read.COLUMNS, "ours ");
        ASSERT_TRUE(c.ELSEWHERE());
        const auto setsBefore = Sets();
        const QByteArray table = Bytes("bsets.dbf"), memo = Bytes("bsets.dbt");
        warnings.clear();
        errors.clear();
        QList<int> written;
        const bool saved = SAVESET(read.SETN, read.RECORDS, ours, c.AS_READ ? &read.COLUMNS : nullptr, &written);
        EXPECT_EQ(saved, c.SAVED) << warnings.join(" | ").toStdString();
        EXPECT_TRUE(errors.isEmpty()) << errors.join(" | ").toStdString();
        auto setsAfter = Sets();
        if (c.SAVED) {
            EXPECT_TRUE(warnings.isEmpty()) << warnings.join(" | ").toStdString();
            EXPECT_TRUE(setsAfter["Numbers"] == ours);
            EXPECT_EQ(written, GETSET("Numbers").RECORDS);
            // Every other set as it was.
            setsAfter.erase("Numbers");
            auto others = setsBefore;
            others.erase("Numbers");
            EXPECT_TRUE(setsAfter == others);
        } else {
            ASSERT_EQ(warnings.size(), 1);
            EXPECT_EQ(warnings[0], "Set not saved|" + SetGoneText("Numbers", ours));
            EXPECT_EQ(Bytes("bsets.dbf"), table);
            EXPECT_EQ(Bytes("bsets.dbt"), memo);
        }
    }
}

// Another workstation renames the set while this one's save waits for its
// records (the rename holds them under its change), and gives the name to
// another set: once the rename is committed, the save, under the records'
// locks, finds them bearing another name and writes nothing.
TEST_F(SaveRecords, ASaveWaitingForARenameElsewhereFindsTheSetGone)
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
    const bool saved = SAVESET(read.SETN, read.RECORDS, ours, &read.COLUMNS);
    TESTSEAMS::DEFAULT(BusyWaitUi());
    EXPECT_TRUE(other.Finish());
    EXPECT_EQ(pokes, 1) << "the save never waited for the rename: the test proves nothing";
    EXPECT_FALSE(saved);
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_EQ(warnings[0], "Set not saved|" + SetGoneText("Numbers", ours));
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
