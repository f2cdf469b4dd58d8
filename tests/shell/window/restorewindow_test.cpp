// The restore command tells what the data folder holds: a restore that
// passed its commit point and cannot be finished is never told as "left as
// it was"; it is settled at once, and what cannot be settled is told
// through the error handler before another table is opened.
#include "fixture.h"

#include "shell/core/backup.h"
#include "support/dbhook.h"

#include <cstring>

TEST_F(ShellTest, ARestoreThatCannotBeFinishedIsNotToldAsLeftAsItWas)
{
    Settings(true, true, false, false);
    MakeTable(P("formats.dbf"), {F("FOID", 'C', 4)}, {{{"FOID", QStringLiteral("BI10")}}});
    Layouts({Layout("Backed up", "BI10")});
    const QString folder = dir.path() + QStringLiteral("/saved");
    ASSERT_TRUE(CopyDataFilesTo(folder));
    Layouts({Layout("Later", "BI10")});
    STANDARDSHELLWINDOW* w = Start();
    GuiTest::SetModalHandler([](DIALOGWINDOW* d) { d->ENDDIALOG(1); });
    GuiTest::ClearBoxes();
    // Past the commit point a staged copy goes: the change can be neither
    // finished nor taken back.
    static QString staged;
    staged = P(QStringLiteral("layout.dbf.cvdstaged"));
    DbSetTestHook([](const char* point) {
        if (std::strcmp(point, "group:journal") == 0)
            QFile::remove(staged);
    });
    GuiTest::QueueFileAnswer(folder);
    errors.clear();
    EXPECT_TRUE(w->GETDATAFILES());
    DbSetTestHook(nullptr);
    ASSERT_EQ(GuiTest::Boxes().size(), 1);
    const QString text = GuiTest::Boxes()[0].TEXT;
    EXPECT_TRUE(text.startsWith(QStringLiteral("An error has occurred, restore could not be completed."))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("left as they were"))) << text.toStdString();
    // Settled at once: refused, told by the error handler, whose Abort ends
    // the program; the journal stays for the next start.
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains(QStringLiteral("layout.dbf"))) << errors[0].toStdString();
    EXPECT_EQ(quitCode, 21);
    EXPECT_TRUE(Has(FileGroupJournalName()));
}
