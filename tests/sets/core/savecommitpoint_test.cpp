// What a set save tells when the removal of its journal (the change's commit
// point) is reported failed: the folder shows what became of it. The journal
// gone (a share whose reply was lost) is a save, told as saved; where whether
// it is still there cannot be told, the save says so, puts nothing back, and
// the next opening keeps the set as the journal decides.
#include "fixture.h"
#include "support/iofaults.h"
#include "support/dbhook.h"

#include <QFileInfo>

#include <optional>
#include <string>

using SaveCommitPoint = SetsTest;

TEST_F(SaveCommitPoint, ASaveIsToldAsTheFolderShowsItsJournalAfterARemovalReportedFailed)
{
    struct CASE {
        bool BLIND;     // the look at the journal fails too
        const char* NAME;
    };
    const CASE cases[] = {{false, "the journal seen gone"}, {true, "the journal cannot be looked at"}};
    MakeSets({SetRecords("Numbers"), SetRecords("Animals")});
    LOADEDSET set = GETSET("Numbers");
    const SETCOLUMNS asRead = set.COLUMNS;
    for (SETCOLUMN& column : set.COLUMNS)
        for (SETBOX& box : column)
            box.TEXT = "saved " + box.TEXT.trimmed();
    const QByteArray dbf = Bytes("bsets.dbf"), dbt = Bytes("bsets.dbt");
    const QString journal = root + "bsets.dbf.cvdunit";
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.NAME);
        WriteFile(root + "bsets.dbf", dbf);
        WriteFile(root + "bsets.dbt", dbt);
        warnings.clear();
        errors.clear();
        // Once the set is on the disk: the journal's removal is carried out
        // and reported failed, and then the share drops (every write, cut
        // and flush in the data folder fails, the roll-back's too).
        std::optional<iofaults::UnlinkLandsButFails> lost;
        std::optional<iofaults::FailingLookup> blind;
        DbSetTestHook([&](const char* point) {
            if (std::string(point) != "unit:data-synced" || lost)
                return;
            lost.emplace(journal, true);
            if (c.BLIND)
                blind.emplace("bsets.dbf.cvdunit", iofaults::LOOK);
        });
        const bool saved = bool(SAVESET(set.SETN, set.RECORDS, set.COLUMNS, asRead));
        DbSetTestHook(nullptr);
        const int reported = lost ? lost->reported() : 0;
        blind.reset();
        lost.reset();
        EXPECT_EQ(reported, 1);
        EXPECT_EQ(saved, !c.BLIND);
        if (!c.BLIND) {
            EXPECT_TRUE(warnings.isEmpty()) << warnings.join(" | ").toStdString();
        } else {
            ASSERT_EQ(warnings.size(), 1);
            const QString told = warnings[0];
            EXPECT_TRUE(told.startsWith("Set not saved|Whether the set was saved cannot be told: the next opening of "
                                        "bsets.dbf keeps the change or undoes it, whole."))
                << told.toStdString();
            EXPECT_FALSE(told.contains("undone at the next opening")) << told.toStdString();
        }
        // The journal is gone: the set is saved, and stays so.
        EXPECT_FALSE(QFileInfo::exists(journal));
        EXPECT_TRUE(GETSET("Numbers").COLUMNS == set.COLUMNS);
        EXPECT_EQ(GETSET("Animals").FOUND, 5);
    }
}
