// What a set save tells when its writes fail: only what is true of the
// files afterwards, as the table engine found them, never more.
#include "fixture.h"
#include "platform/dbf/dbfcore.h"
#include "platform/dbf/testhook_p.h"
#include "support/iofaults.h"
#include "support/writerelsewhere.h"

#include <QFileInfo>

#include <unistd.h>

using SaveMessages = SetsTest;

// bsets.dbt fails for good from its n-th write on (an I/O error): the set's
// records are put back, but the memo file may keep the blocks written before
// the failure and the journal of the change may stay. The message says which.
TEST_F(SaveMessages, AMemoFileThatFailsForGoodIsToldAsTheFilesAreLeft)
{
    MakeSets({SetRecords("Numbers"), SetRecords("Animals")});
    LOADEDSET set = GETSET("Numbers");
    const SETCOLUMNS asRead = set.COLUMNS;
    for (SETCOLUMN& column : set.COLUMNS)
        for (SETBOX& box : column)
            box.TEXT = QString(600, 'x');   // every text needs new memo blocks
    const QByteArray dbf = Bytes("bsets.dbf"), dbt = Bytes("bsets.dbt");
    const QString journal = root + "bsets.dbf.cvdunit";
    bool sawMemoGrown = false, sawJournalLeft = false;
    for (const int from : {1, 2, 3, 5, 8}) {
        SCOPED_TRACE(from);
        WriteFile(root + "bsets.dbf", dbf);
        WriteFile(root + "bsets.dbt", dbt);
        warnings.clear();
        errors.clear();
        {
            const iofaults::FailingFile failing(root + "bsets.dbt", from);
            ASSERT_TRUE(failing.armed());
            EXPECT_FALSE(SAVESET(set.SETN, set.RECORDS, set.COLUMNS, asRead));
            EXPECT_GE(failing.writes(), from);
        }
        // The disk as the save left it.
        const bool memoAsItWas = Bytes("bsets.dbt") == dbt;
        const bool journalLeft = QFileInfo::exists(journal);
        sawMemoGrown = sawMemoGrown || !memoAsItWas;
        sawJournalLeft = sawJournalLeft || journalLeft;
        EXPECT_EQ(Bytes("bsets.dbf"), dbf);
        EXPECT_TRUE(errors.isEmpty()) << errors.join(" | ").toStdString();
        ASSERT_EQ(warnings.size(), 1);
        const QString told = warnings[0];
        EXPECT_TRUE(told.startsWith("Set not saved|The set could not be written to bsets.dbf; ")) << told.toStdString();
        EXPECT_TRUE(told.contains("Input/output error")) << told.toStdString();
        EXPECT_EQ(told.contains("it was left as it was"), memoAsItWas && !journalLeft) << told.toStdString();
        EXPECT_EQ(told.contains("its records are as they were"), !memoAsItWas || journalLeft) << told.toStdString();
        EXPECT_EQ(told.contains("bsets.dbt may hold unused blocks"), !memoAsItWas) << told.toStdString();
        EXPECT_EQ(told.contains("what is left of the change is undone at the next opening of bsets.dbf"), journalLeft)
            << told.toStdString();
        EXPECT_FALSE(told.contains("may hold part of the change")) << told.toStdString();
        // The next opening undoes what is left: the old set, no journal.
        EXPECT_EQ(BoxAt(GETSET("Numbers").COLUMNS, 2).TEXT, "1");
        EXPECT_FALSE(QFileInfo::exists(journal));
        EXPECT_EQ(BoxAt(GETSET("Animals").COLUMNS, 2).TEXT, "1");
    }
    // The failures above leave both a grown memo file and a journal.
    EXPECT_TRUE(sawMemoGrown);
    EXPECT_TRUE(sawJournalLeft);
    // With the disk whole again the same save writes the set.
    ASSERT_TRUE(SAVESET(set.SETN, set.RECORDS, set.COLUMNS, asRead));
    EXPECT_EQ(BoxAt(GETSET("Numbers").COLUMNS, 75).TEXT, QString(600, 'x'));
}

// The records themselves cannot be put back (bsets.dbf fails for good once a
// column is written): the message says the table may hold part of the
// change, and that the next opening undoes it, which it does.
TEST_F(SaveMessages, ATableThatCannotBePutBackIsToldAsHoldingPartOfTheChange)
{
    MakeSets({SetRecords("Numbers")});
    const LOADEDSET old = GETSET("Numbers");
    LOADEDSET set = old;
    BoxAt(set.COLUMNS, 2).TEXT = "changed";
    BoxAt(set.COLUMNS, 20).TEXT = "changed";
    {
        // The first column's record is written, the second's write fails.
        const iofaults::FailingFile failing(root + "bsets.dbf", 2);
        ASSERT_TRUE(failing.armed());
        EXPECT_FALSE(SAVESET(set.SETN, set.RECORDS, set.COLUMNS, old.COLUMNS));
    }
    ASSERT_EQ(warnings.size(), 1);
    const QString told = warnings[0];
    EXPECT_TRUE(told.startsWith("Set not saved|The set could not be written to bsets.dbf; bsets.dbf may hold part "
                                "of the change"))
        << told.toStdString();
    EXPECT_TRUE(told.contains("what is left of the change is undone at the next opening of bsets.dbf"))
        << told.toStdString();
    EXPECT_FALSE(told.contains("left as it was")) << told.toStdString();
    EXPECT_FALSE(told.contains("its records are as they were")) << told.toStdString();
    EXPECT_TRUE(QFileInfo::exists(root + "bsets.dbf.cvdunit"));
    const LOADEDSET now = GETSET("Numbers");
    EXPECT_EQ(BoxAt(now.COLUMNS, 2).TEXT, BoxAt(old.COLUMNS, 2).TEXT);
    EXPECT_EQ(BoxAt(now.COLUMNS, 20).TEXT, BoxAt(old.COLUMNS, 20).TEXT);
    EXPECT_FALSE(QFileInfo::exists(root + "bsets.dbf.cvdunit"));
}

// A share that lets a user write but not delete keeps the journal of a set's
// save: emptied on the disk, it no longer holds the save, which is told as
// saved and stays so at the next opening. Where the journal can be neither
// emptied nor removed, the save is not done: the set is put back, and the
// message says so and names the journal.
TEST_F(SaveMessages, ASaveIsToldAsSavedOnlyWhenItsJournalCanNoLongerUndoIt)
{
    MakeSets({SetRecords("Numbers"), SetRecords("Animals")});
    const LOADEDSET old = GETSET("Numbers");
    LOADEDSET set = old;
    for (SETCOLUMN& column : set.COLUMNS)
        for (SETBOX& box : column)
            box.TEXT = "saved " + box.TEXT.trimmed();
    const QByteArray dbf = Bytes("bsets.dbf"), dbt = Bytes("bsets.dbt");
    const QString journal = root + "bsets.dbf.cvdunit";
    for (const bool alsoCut : {false, true}) {
        SCOPED_TRACE(alsoCut ? "neither emptied nor removed" : "emptied, not removed");
        WriteFile(root + "bsets.dbf", dbf);
        WriteFile(root + "bsets.dbt", dbt);
        QFile::remove(journal);
        warnings.clear();
        errors.clear();
        {
            const iofaults::UnremovableFiles share(".cvdunit", alsoCut);
            EXPECT_EQ(bool(SAVESET(set.SETN, set.RECORDS, set.COLUMNS, old.COLUMNS)), !alsoCut);
        }
        if (!alsoCut) {
            EXPECT_TRUE(warnings.isEmpty()) << warnings.join(" | ").toStdString();
            EXPECT_EQ(QFileInfo(journal).size(), 0);
        } else {
            ASSERT_EQ(warnings.size(), 1);
            const QString told = warnings[0];
            // Put back whole (the texts too), and the cause names the journal.
            EXPECT_TRUE(told.startsWith("Set not saved|The set could not be written to bsets.dbf; it was left as it was."))
                << told.toStdString();
            EXPECT_TRUE(told.contains(journal + " could be neither removed")) << told.toStdString();
            EXPECT_EQ(Bytes("bsets.dbt"), dbt);
        }
        // The next opening: the set as the save was told.
        EXPECT_TRUE(GETSET("Numbers").COLUMNS == (alsoCut ? old.COLUMNS : set.COLUMNS));
        EXPECT_TRUE(GETSET("Numbers").COLUMNS == (alsoCut ? old.COLUMNS : set.COLUMNS));
        EXPECT_EQ(GETSET("Animals").FOUND, 5);
    }
}

// Another workstation writes bsets.dbf past the wait (it holds the table's
// writer lock): the save writes nothing, and says so once, in one sentence
// that ends with its full stop.
TEST_F(SaveMessages, ASaveKeptOffPastTheWaitSaysOnceThatNothingWasWritten)
{
    MakeSets({SetRecords("Numbers")});
    LOADEDSET set = GETSET("Numbers");
    const SETCOLUMNS asRead = set.COLUMNS;
    BoxAt(set.COLUMNS, 2).TEXT = "changed";
    const QByteArray dbf = Bytes("bsets.dbf"), dbt = Bytes("bsets.dbt");
    WriterElsewhere other(root + "bsets.dbf");
    ASSERT_TRUE(other.held());
    warnings.clear();
    errors.clear();
    EXPECT_FALSE(SAVESET(set.SETN, set.RECORDS, set.COLUMNS, asRead));
    other.letGo();
    EXPECT_TRUE(errors.isEmpty()) << errors.join(" | ").toStdString();
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_EQ(warnings[0].toStdString(),
              "Set not saved|The set could not be written to bsets.dbf: bsets.dbf is being changed at another "
              "workstation; it stayed so past the wait, and nothing was written.");
    EXPECT_EQ(Bytes("bsets.dbf"), dbf);
    EXPECT_EQ(Bytes("bsets.dbt"), dbt);
}

// No byte free on the disk of the data folder: a copy of the set cannot even
// begin (its journal cannot be written). The one warning says that nothing
// was written and names the cause; the table keeps its bytes.
TEST_F(SaveMessages, ACopyWithNoByteFreeIsToldAsNothingWritten)
{
    MakeSets({SetRecords("Numbers")});
    const LOADEDSET set = GETSET("Numbers");
    const QByteArray dbf = Bytes("bsets.dbf"), dbt = Bytes("bsets.dbt");
    warnings.clear();
    errors.clear();
    {
        const iofaults::FullFolder full(root);
        EXPECT_FALSE(COPYSET("Copy", set.COLUMNS).OK);
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join(" | ").toStdString();
    ASSERT_EQ(warnings.size(), 1);
    const QStringList told = warnings[0].split(QLatin1Char('\n'));
    ASSERT_EQ(told.size(), 2) << warnings[0].toStdString();
    EXPECT_EQ(told[0], "Set not copied|The new set could not be copied; nothing was written to bsets.dbf.");
    EXPECT_TRUE(told[1].contains("bsets.dbf.cvdunit")) << told[1].toStdString();
    EXPECT_TRUE(told[1].endsWith(": No space left on device.")) << told[1].toStdString();
    EXPECT_EQ(Bytes("bsets.dbf"), dbf);
    EXPECT_EQ(Bytes("bsets.dbt"), dbt);
    EXPECT_EQ(GETSET("Copy").FOUND, 0);
}

// One write of a delete mark fails once (an I/O error that passes): the
// delete is taken back whole, the set keeps all its columns, and what is
// said names the table and the error, not a table in use. With the disk
// whole the same delete goes through.
TEST_F(SaveMessages, ADeleteWhoseMarkFailsOnceKeepsTheWholeSetAndSaysWhy)
{
    MakeSets({SetRecords("Numbers"), SetRecords("Animals")});
    const QByteArray dbf = Bytes("bsets.dbf");
    for (const int failing : {1, 3, 5}) {
        SCOPED_TRACE(failing);
        WriteFile(root + "bsets.dbf", dbf);
        errors.clear();
        QString why;
        int removed = 0;
        {
            const iofaults::FailingFile fault(root + "bsets.dbf", failing, iofaults::FailingFile::ONCE);
            ASSERT_TRUE(fault.armed());
            removed = DELETESET("Animals", &why);
            EXPECT_GE(fault.writes(), failing);
        }
        EXPECT_EQ(removed, -1);
        EXPECT_EQ(Bytes("bsets.dbf"), dbf);
        EXPECT_FALSE(QFileInfo::exists(root + "bsets.dbf.cvdunit"));
        EXPECT_EQ(GETSET("Animals").FOUND, 5);
        EXPECT_EQ(GETSET("Numbers").FOUND, 5);
        const SETMESSAGE told = DeleteFailureMessage(why);
        EXPECT_EQ(told.TITLE, "Set not deleted");
        EXPECT_TRUE(told.TEXT.contains("the set keeps all its columns")) << told.TEXT.toStdString();
        EXPECT_TRUE(told.TEXT.contains("bsets.dbf: cannot write record")) << told.TEXT.toStdString();
        EXPECT_TRUE(told.TEXT.contains("Input/output error")) << told.TEXT.toStdString();
        EXPECT_FALSE(told.TEXT.contains("in use")) << told.TEXT.toStdString();
    }
    QString why;
    EXPECT_EQ(DELETESET("Animals", &why), 5);
    EXPECT_TRUE(why.isEmpty()) << why.toStdString();
    EXPECT_EQ(GETSET("Animals").FOUND, 0);
    EXPECT_EQ(GETSET("Numbers").FOUND, 5);
}
