// The start of the main window settles a restore that was cut short before
// it opens a table, and says once which way the data files went.
#include "fixture.h"

#include "platform/sys/sys.h"
#include "shell/core/backup.h"
#include "support/dbhook.h"

TEST_F(ShellTest, AStartSettlesARestoreCutShortAndSaysWhichWay)
{
    QStringList told;
    TESTSEAMS::SET(WarningUi()) = [&told](const QString& title, const QString&) { told << title; };
    Settings(true, true, false, false);
    MakeTable(P("formats.dbf"), {F("FOID", 'C', 4)}, {{{"FOID", QStringLiteral("BI10")}}});
    Layouts({Layout("Backed up", "BI10")});
    const QString backup = dir.path() + QStringLiteral("/backup/");
    ASSERT_TRUE(CopyDataFilesTo(backup));
    const struct {
        const char* point;
        int hit;
        const char* box;
        const char* layout;
    } cases[] = {
        {"group:staged", 2, "Restore not made", "Later"},
        {"group:journal", 1, "Restore finished", "Backed up"},
        {"group:renamed", 2, "Restore finished", "Backed up"},
    };
    for (const auto& c : cases) {
        shell.reset();
        Layouts({Layout("Later", "BI10")});
        ASSERT_TRUE(KilledAt(c.point, c.hit, [&] { RestoreDataFilesFrom(backup); })) << c.point;
        told.clear();
        Start();
        EXPECT_EQ(told, QStringList{QString::fromLatin1(c.box)}) << c.point;
        EXPECT_EQ(ReadTable(P("layout.dbf"), {QStringLiteral("LODE")}),
                  (std::vector<std::vector<QString>>{{QString::fromLatin1(c.layout)}}))
            << c.point;
        EXPECT_FALSE(Has(FileGroupJournalName())) << c.point;
        // Told once: the next start finds nothing.
        shell.reset();
        told.clear();
        Start();
        EXPECT_TRUE(told.isEmpty()) << c.point;
    }
    // A journal that cannot be followed: told through the error handler,
    // whose Abort ends the program before a table is opened.
    shell.reset();
    told.clear();
    ASSERT_EQ(::mkfifo(QFile::encodeName(P(FileGroupJournalName())).constData(), 0644), 0);
    errors.clear();
    Start();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains(FileGroupJournalName())) << errors[0].toStdString();
    EXPECT_EQ(quitCode, 21);
    EXPECT_TRUE(told.isEmpty());
}
