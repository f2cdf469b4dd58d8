/*
 * Tests how RunSettingsStep chooses and prepares the settings table, then loads the four printer
 * flags and NETPATH, and how WriteSysSettings stores the flags back. The user's sysset.dbf wins
 * over the delivered syssetnu.dbf, which is either deleted or renamed into place. An older table
 * gains its missing fields, and with no table the defaults are used and nothing is created.
 * Fault-injecting tests fail look-ups, flushes and renames in turn and check that the user's table
 * is never replaced and that what is reported matches the disk.
 */
#include "support/datafolder.h"
#include "shell/core/settings.h"

namespace {

DBSTRUCTURE FullStructure()
{
    return {F("LPMFEDGE", 'L', 1), F("LRITEDGE", 'L', 1), F("LPSETSIZ", 'L', 1), F("NETPATH", 'C', 80),
            F("LPJSPOOL", 'L', 1)};
}

Record Values(bool mf, bool rite, bool setsiz, bool spool, const char* net = "")
{
    return {{"LPMFEDGE", mf}, {"LRITEDGE", rite}, {"LPSETSIZ", setsiz}, {"LPJSPOOL", spool},
            {"NETPATH", QString::fromLatin1(net)}};
}

class SettingsTest : public DataFolderTest {
protected:
    // Sets every flag to false so a test can tell values the step loaded from values left over.
    void Poison()
    {
        LPMFEDGE = LRITEDGE = LPSETSIZ = LPJSPOOL = false;
    }
    // Flag order is LPMFEDGE, LRITEDGE, LPSETSIZ, LPJSPOOL, the same as in the vectors the tests
    // compare against.
    std::vector<bool> Copies() const { return {LPMFEDGE, LRITEDGE, LPSETSIZ, LPJSPOOL}; }
};

TEST_F(SettingsTest, UserTableWinsOverDeliveredOne)
{
    MakeTable(P("sysset.dbf"), FullStructure(), {Values(false, true, true, false, "  /srv/share/  ")});
    MakeTable(P("syssetnu.dbf"), FullStructure(), {Values(true, false, false, true)});
    Poison();
    // The user's table supplies false, true, true, false and the delivered one is deleted. NETPATH
    // is read with its surrounding blanks trimmed.
    EXPECT_TRUE(RunSettingsStep());
    EXPECT_FALSE(Has("syssetnu.dbf"));
    EXPECT_EQ(Copies(), (std::vector<bool>{false, true, true, false}));
    EXPECT_EQ(SysNetPath(), QStringLiteral("/srv/share/"));
}

TEST_F(SettingsTest, DeliveredTableBecomesTheSettingsTable)
{
    MakeTable(P("syssetnu.dbf"), FullStructure(), {Values(true, false, false, true)});
    EXPECT_TRUE(RunSettingsStep());
    EXPECT_TRUE(Has("sysset.dbf"));
    EXPECT_FALSE(Has("syssetnu.dbf"));
    EXPECT_EQ(Copies(), (std::vector<bool>{true, false, false, true}));
}

TEST_F(SettingsTest, MissingTableGivesDefaultsAndCreatesNothing)
{
    Poison();
    // False means no settings table was found. The defaults are then true, true, false, false, and
    // Poison shows they were set rather than left over.
    EXPECT_FALSE(RunSettingsStep());
    EXPECT_EQ(Copies(), (std::vector<bool>{true, true, false, false}));
    EXPECT_TRUE(SysNetPath().isEmpty());
    EXPECT_FALSE(Has("sysset.dbf"));
}

TEST_F(SettingsTest, OldTableIsUpgradedWithTheThreeFieldsInOrder)
{
    MakeTable(P("sysset.dbf"), {F("LPMFEDGE", 'L', 1), F("LRITEDGE", 'L', 1), F("EXTRA", 'C', 5)},
              {{{"LPMFEDGE", true}, {"LRITEDGE", false}, {"EXTRA", QStringLiteral("keep")}}});
    LPSETSIZ = LPJSPOOL = true;
    // The three missing fields are appended after the existing ones, EXTRA keeps its value, and no
    // oldsys.dbf is left behind. The new logicals read false even though LPSETSIZ and LPJSPOOL
    // were true before the step.
    EXPECT_TRUE(RunSettingsStep());
    EXPECT_EQ(FieldNames(P("sysset.dbf")),
              (QStringList{"LPMFEDGE", "LRITEDGE", "EXTRA", "LPSETSIZ", "NETPATH", "LPJSPOOL"}));
    EXPECT_EQ(Copies(), (std::vector<bool>{true, false, false, false}));
    EXPECT_TRUE(SysNetPath().isEmpty());
    EXPECT_FALSE(Has("oldsys.dbf"));
    const auto rows = ReadTable(P("sysset.dbf"), {"LPMFEDGE", "LRITEDGE", "EXTRA"});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][2], QStringLiteral("keep"));
}

TEST_F(SettingsTest, TableLackingOnlyNetpathKeepsItsValues)
{
    MakeTable(P("sysset.dbf"),
              {F("LPMFEDGE", 'L', 1), F("LRITEDGE", 'L', 1), F("LPSETSIZ", 'L', 1), F("LPJSPOOL", 'L', 1)},
              {{{"LPMFEDGE", false}, {"LRITEDGE", true}, {"LPSETSIZ", true}, {"LPJSPOOL", true}}});
    EXPECT_TRUE(RunSettingsStep());
    EXPECT_EQ(FieldNames(P("sysset.dbf")),
              (QStringList{"LPMFEDGE", "LRITEDGE", "LPSETSIZ", "LPJSPOOL", "NETPATH"}));
    EXPECT_EQ(Copies(), (std::vector<bool>{false, true, true, true}));
}

TEST_F(SettingsTest, UpgradeKeepsTheOldTableWhenItsCopyCannotBeMade)
{
    MakeTable(P("sysset.dbf"), {F("LPMFEDGE", 'L', 1), F("LRITEDGE", 'L', 1)},
              {{{"LPMFEDGE", true}, {"LRITEDGE", true}}});
    // A folder in the place of oldsys.dbf makes the copy fail.
    ASSERT_TRUE(QDir(root).mkdir(QStringLiteral("oldsys.dbf")));
    QFile before(P("sysset.dbf"));
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    const QByteArray bytes = before.readAll();
    before.close();

    // The step still reports true and loads both flags, but the table's bytes must be exactly as
    // before.
    EXPECT_TRUE(RunSettingsStep());
    QFile after(P("sysset.dbf"));
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), bytes);
    EXPECT_TRUE(LPMFEDGE);
    EXPECT_TRUE(LRITEDGE);
}

TEST_F(SettingsTest, CompleteTableIsNotRebuilt)
{
    MakeTable(P("sysset.dbf"), FullStructure(), {Values(true, true, false, true, "x")});
    QFile f(P("sysset.dbf"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    f.close();
    // A table that already has every field is left byte for byte unchanged.
    EXPECT_TRUE(RunSettingsStep());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), bytes);
}

TEST_F(SettingsTest, WriteStoresTheFourLogicalsAndLeavesNetpath)
{
    MakeTable(P("sysset.dbf"), FullStructure(), {Values(false, false, false, false, "/net/")});
    LPMFEDGE = true;
    LRITEDGE = false;
    LPSETSIZ = true;
    LPJSPOOL = true;
    // Stored means the existing record was overwritten: only the four logicals change, and NETPATH
    // keeps /net/.
    EXPECT_EQ(WriteSysSettings(), SettingsWrite::Stored);
    const auto rows = ReadTable(P("sysset.dbf"), {"LPMFEDGE", "LRITEDGE", "LPSETSIZ", "LPJSPOOL", "NETPATH"});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], (std::vector<QString>{"true", "false", "true", "true", "/net/"}));
}

TEST_F(SettingsTest, WriteAppendsARecordToAnEmptyTable)
{
    MakeTable(P("sysset.dbf"), FullStructure(), {});
    LPMFEDGE = LRITEDGE = true;
    LPSETSIZ = LPJSPOOL = false;
    // An empty table gets one record appended, reported as Appended rather than Stored.
    EXPECT_EQ(WriteSysSettings(), SettingsWrite::Appended);
    const auto rows = ReadTable(P("sysset.dbf"), {"LPMFEDGE", "LRITEDGE", "LPSETSIZ", "LPJSPOOL"});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], (std::vector<QString>{"true", "true", "false", "false"}));
}

TEST_F(SettingsTest, WriteWithoutTableReportsNotStored)
{
    // Without sysset.dbf the write reports NotStored and does not create the table.
    EXPECT_EQ(WriteSysSettings(), SettingsWrite::NotStored);
    EXPECT_FALSE(Has("sysset.dbf"));
}

} // namespace

namespace {

TEST_F(SettingsTest, TableWithoutRecordReadsBlankValuesNotDefaults)
{
    MakeTable(P("sysset.dbf"), FullStructure(), {});
    LPMFEDGE = LRITEDGE = LPSETSIZ = LPJSPOOL = true;
    EXPECT_TRUE(RunSettingsStep());
    // An existing table with no record yields false flags and an empty NETPATH, unlike a missing
    // table, which yields the defaults.
    EXPECT_EQ(Copies(), (std::vector<bool>{false, false, false, false}));
    EXPECT_TRUE(SysNetPath().isEmpty());
}

} // namespace

#include "support/iofaults.h"

#include <optional>

namespace {

// A look-up of sysset.dbf that fails is never "no such file": the delivered
// syssetnu.dbf never replaces the user's table (its NETPATH and printer
// flags), whichever look-up fails; where the delivered table stays, that
// was told.
TEST_F(SettingsTest, AFailingLookUpNeverPutsTheDeliveredTableOverTheUsers)
{
    int calls = 0;
    {
        MakeTable(P("sysset.dbf"), FullStructure(), {Values(false, true, true, false, "/srv/share/")});
        MakeTable(P("syssetnu.dbf"), FullStructure(), {Values(true, false, false, true)});
        // This first run serves to count how often sysset.dbf is looked up, which bounds the
        // failures tried below.
        const iofaults::FailingLookup count("sysset.dbf", iofaults::LOOK, -1);
        RunSettingsStep();
        calls = count.counted();
    }
    ASSERT_GT(calls, 0);
    // nth 0 fails every look-up. Each value up to the counted number is passed to FailingLookup in
    // turn.
    for (int nth = 0; nth <= calls; ++nth) {
        SCOPED_TRACE(nth);
        // Each run gets a fresh folder, so it starts with both tables and nothing left from the
        // previous run.
        FreshFolder(QStringLiteral("run%1").arg(nth));
        MakeTable(P("sysset.dbf"), FullStructure(), {Values(false, true, true, false, "/srv/share/")});
        MakeTable(P("syssetnu.dbf"), FullStructure(), {Values(true, false, false, true)});
        const QByteArray user = FileBytes(P("sysset.dbf"));
        errors.clear();
        {
            // nth 0: every look-up fails. The start tells a file once (as
            // the main window's start does).
            const ERRORONCE once;
            const iofaults::FailingLookup fault("sysset.dbf", iofaults::LOOK, nth);
            RunSettingsStep();
        }
        EXPECT_EQ(FileBytes(P("sysset.dbf")), user);
        // Where the delivered table remains, exactly one error naming sysset.dbf must have been
        // told.
        if (Has("syssetnu.dbf")) {
            ASSERT_EQ(errors.size(), 1);
            EXPECT_TRUE(errors.first().contains(QStringLiteral("sysset.dbf"))) << errors.first().toStdString();
        }
    }
}

// The Preferences' write with a flush of sysset.dbf that fails: the box's
// "not stored" is true of the file (the old values put back, or the record
// appended to an empty table deleted), and a flush that fails for good, which
// cannot prove either, is told as such.
TEST_F(SettingsTest, AWriteWhoseFlushFailsIsPutBackOrToldNotProven)
{
    struct Case {
        bool empty;
        int nth;   // 0: every flush fails
        SettingsWrite told;
    };
    // Flush 1 failing on a table with a record must put the old values back, and on an empty table
    // the appended record must be removed. With every flush failing the result is NotProven, and
    // the file is not compared.
    const Case cases[] = {
        {false, 1, SettingsWrite::NotStored},
        {true, 1, SettingsWrite::NotStored},
        {false, 0, SettingsWrite::NotProven},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n);
        FreshFolder(QStringLiteral("case%1").arg(n++));
        if (c.empty)
            MakeTable(P("sysset.dbf"), FullStructure(), {});
        else
            MakeTable(P("sysset.dbf"), FullStructure(), {Values(false, false, false, false, "/net/")});
        const auto before = ReadTable(P("sysset.dbf"), {"LPMFEDGE", "LRITEDGE", "LPSETSIZ", "LPJSPOOL", "NETPATH"});
        LPMFEDGE = LRITEDGE = LPSETSIZ = LPJSPOOL = true;
        SettingsWrite written;
        {
            const iofaults::FailingFlush fault("sysset.dbf", c.nth);
            written = WriteSysSettings();
            // The fault must actually have been met, or the case would test nothing.
            EXPECT_GT(fault.failed(), 0);
        }
        EXPECT_EQ(written, c.told);
        if (written == SettingsWrite::NotStored) {
            EXPECT_EQ(ReadTable(P("sysset.dbf"), {"LPMFEDGE", "LRITEDGE", "LPSETSIZ", "LPJSPOOL", "NETPATH"}), before);
        }
    }
}

} // namespace

// The delivered settings put in place of a missing settings table: a
// rename that fails is told (the defaults are used), one carried out but
// reported failed is taken for what the folder shows and told nothing.
TEST_F(SettingsTest, ADeliveredTableThatCannotBePutInPlaceIsTold)
{
    struct CASE {
        const char* WHAT;
        bool CARRIED_OUT;
    };
    for (const CASE c : {CASE{"the rename fails", false}, CASE{"the rename lands but is reported failed", true}}) {
        SCOPED_TRACE(c.WHAT);
        FreshFolder(QString::fromLatin1(c.CARRIED_OUT ? "landed" : "failed"));
        MakeTable(P("syssetnu.dbf"), FullStructure(), {Values(true, false, false, true)});
        errors.clear();
        {
            // Only one of the two faults is armed per case, and both are dropped at the end of the
            // block, before the checks run.
            std::optional<iofaults::RenameOntoFails> fails;
            std::optional<iofaults::RenameLandsButFails> lands;
            if (c.CARRIED_OUT)
                lands.emplace("syssetnu.dbf");
            else
                fails.emplace("sysset.dbf");
            RunSettingsStep();
        }
        EXPECT_EQ(Has("sysset.dbf"), c.CARRIED_OUT);
        if (c.CARRIED_OUT) {
            EXPECT_TRUE(errors.isEmpty()) << errors.join(QStringLiteral("\n")).toStdString();
        } else {
            ASSERT_FALSE(errors.isEmpty());
            EXPECT_TRUE(errors.first().contains(QStringLiteral("could not be installed as sysset.dbf")))
                << errors.join(QStringLiteral("\n")).toStdString();
        }
    }
}
