#include "fixture.h"
#include "platform/dbf/dbfcore.h"
#include "support/dbhook.h"
#include "support/iofaults.h"

#include <QFileInfo>

#include <optional>

using SetStore = SetsTest;

TEST_F(SetStore, ReadsTheFiveColumnsOfTheWholeName)
{
    MakeSets({SetRecords("Numbers (default)"), SetRecords("Numbers", {}, {{"XSIZ", 52}}),
              SetRecords("Animals", {}, {{"SETX", "1"}})});
    const LOADEDSET n = GETSET("  numbers ");
    EXPECT_EQ(n.STATE, SETREADSTATE::READ);
    EXPECT_EQ(n.FOUND, 5);
    EXPECT_EQ(n.XSIZE, 52);
    EXPECT_FALSE(n.LLOCK);
    EXPECT_EQ(BoxAt(n.COLUMNS, 1).TEXT, "B");
    EXPECT_EQ(BoxAt(n.COLUMNS, 1).TEXTSPEC, HeaderTextSpec());
    EXPECT_EQ(BoxAt(n.COLUMNS, 2).TEXT, "1");
    EXPECT_EQ(BoxAt(n.COLUMNS, 80).TEXT, "75");
    EXPECT_EQ(BoxAt(n.COLUMNS, 65).TEXT, "O");
    // Empty items stay elements with blank specs (as the table pads them).
    EXPECT_EQ(BoxAt(n.COLUMNS, 2).IMAGESPEC, QString(72, ' '));

    EXPECT_TRUE(GETSET("Animals").LLOCK);
    const LOADEDSET none = GETSET("Anim");
    EXPECT_EQ(none.FOUND, 0);
    EXPECT_FALSE(none.LLOCK);
    EXPECT_EQ(BoxAt(none.COLUMNS, 1), SETBOX{});
}

TEST_F(SetStore, SaveUnchangedIsByteIdentical)
{
    MakeSets({SetRecords("Numbers (default)"), SetRecords("Numbers")});
    const QByteArray dbf = Bytes("bsets.dbf"), dbt = Bytes("bsets.dbt");
    const LOADEDSET set = GETSET("Numbers");
    ASSERT_TRUE(SAVESET(set.SETN, set.RECORDS, set.COLUMNS, set.COLUMNS));
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(";").toStdString();
    EXPECT_EQ(Bytes("bsets.dbf"), dbf);   // header date aside
    EXPECT_EQ(Bytes("bsets.dbt"), dbt);
}

TEST_F(SetStore, SaveWritesOnlyTheNamedSetAndItsSixtyFourFields)
{
    MakeSets({SetRecords("Numbers (default)"), SetRecords(" NUMBERS", {}, {{"SETX", " "}, {"XSIZ", 52}})});
    LOADEDSET set = GETSET("Numbers");
    const SETCOLUMNS asRead = set.COLUMNS;
    BoxAt(set.COLUMNS, 3) = SETBOX{};                                     // a cleared item
    BoxAt(set.COLUMNS, 50) = SETBOX{"", "Lion\r\nKing", FullBoxImageSpec(), "lion.jpg"};
    BoxAt(set.COLUMNS, 17).TEXTSPEC = CaptionTextSpec() + "overflow";      // cut at column 72
    ASSERT_TRUE(SAVESET(set.SETN, set.RECORDS, set.COLUMNS, asRead));

    const auto rows = Read("bsets.dbf", {"SETN", "SETC", "XSIZ", "TO2", "TT2", "IM2", "IT2", "TT1", "THD"});
    ASSERT_EQ(rows.size(), 10u);
    EXPECT_EQ(rows[0][7].trimmed(), "1");        // Numbers (default) untouched
    EXPECT_EQ(rows[5][0], " NUMBERS" + QString(17, ' '));
    EXPECT_EQ(rows[5][2], "52");
    EXPECT_EQ(rows[5][3], QString(72, ' '));     // item 2 of B cleared
    EXPECT_EQ(rows[5][4], "");
    EXPECT_EQ(rows[6][8], CaptionTextSpec());    // the header of I, cut to 72
    const LOADEDSET back = GETSET("numbers");
    EXPECT_EQ(BoxAt(back.COLUMNS, 50), (SETBOX{QString(72, ' '), "Lion\r\nKing", FullBoxImageSpec() + " ", "lion.jpg"}));
    EXPECT_EQ(back.XSIZE, 52);

    if (!HavePythonDbf())
        GTEST_SKIP() << "python3-dbf not installed";
    const QString out = Python(R"PY(
import sys, dbf
t = dbf.Table(sys.argv[1] + 'bsets.dbf'); t.open(dbf.READ_ONLY)
r = t[8]
print(repr(r.setn.strip()), r.setc, repr(r.tt1), repr(r.it1.strip()), repr(r.im1.rstrip()))
print(repr(t[5].to2.strip()), repr(t[5].tt2), repr(t[0].tt2))
)PY");
    EXPECT_EQ(out.toStdString(), "'NUMBERS' 4 'Lion\\r\\nKing' 'lion.jpg' '                                                       4    4  136  139'\n"
                   "'' '' '2'\n");
}

TEST_F(SetStore, SaveWritesTheColumnsFoundAndFailsWithoutAnyOrNoTable)
{
    auto recs = SetRecords("Short");
    recs.erase(recs.begin() + 2);   // no column 3
    MakeSets({recs});
    LOADEDSET set = GETSET("Short");
    const SETCOLUMNS asRead = set.COLUMNS;
    EXPECT_EQ(set.FOUND, 4);
    EXPECT_EQ(set.MISSING, "N");
    BoxAt(set.COLUMNS, 2).TEXT = "changed";
    BoxAt(set.COLUMNS, 80).TEXT = "last";
    // The column without a record is passed over; the four found are written.
    EXPECT_TRUE(SAVESET(set.SETN, set.RECORDS, set.COLUMNS, asRead));
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(";").toStdString();
    const LOADEDSET back = GETSET("Short");
    EXPECT_EQ(BoxAt(back.COLUMNS, 2).TEXT, "changed");
    EXPECT_EQ(BoxAt(back.COLUMNS, 80).TEXT, "last");
    EXPECT_EQ(back.FOUND, 4);
    EXPECT_EQ(MissingColumnsText(back.MISSING),
              "Column N has no record in bsets.dbf. The other columns are shown, and Save writes them.");
    EXPECT_EQ(MissingColumnsText("IO"),
              "Columns I and O have no record in bsets.dbf. The other columns are shown, and Save writes them.");

    warnings.clear();
    const QByteArray shortDbf = Bytes("bsets.dbf"), shortDbt = Bytes("bsets.dbt");
    EXPECT_FALSE(SaveSetAsItStands("Nothing", set.COLUMNS));
    // Column N was never read: its boxes are blank, so the set cannot be
    // copied as it stands.
    EXPECT_EQ(warnings.value(0), "Set not saved|The set \"Nothing\" is no longer in bsets.dbf under that name: it was "
                                 "renamed or deleted at another workstation. Nothing was written; the changes are "
                                 "still in the set window. To keep them as a new set, first give every box a text or "
                                 "a picture ('Copy to new set' copies only a set whose every box has one; the header "
                                 "N has none), then right click on the set window and select 'Copy to new set'.");
    EXPECT_EQ(Bytes("bsets.dbf"), shortDbf);
    EXPECT_EQ(Bytes("bsets.dbt"), shortDbt);

    warnings.clear();
    errors.clear();
    QFile::remove(root + "bsets.dbf");
    EXPECT_FALSE(SAVESET(set.SETN, set.RECORDS, set.COLUMNS, asRead));
    EXPECT_TRUE(warnings.value(0).startsWith("Set not saved|The sets table bsets.dbf could not be opened.\n"))
        << warnings.value(0).toStdString();
    EXPECT_TRUE(errors.isEmpty()) << errors.join(" | ").toStdString();
}

TEST_F(SetStore, ASaveWithARecordLockedElsewhereWritesNothingAndNamesTheColumn)
{
    MakeSets({SetRecords("Numbers")});
    const LOADEDSET set = GETSET("Numbers");
    DBSERVER other(root + "bsets.dbf", true);
    ASSERT_TRUE(other.GOTO(2));
    ASSERT_TRUE(other.RLOCK());
    // The other holder never lets go: the save's 10 s wait is bounded.
    TESTSEAMS::SET(cvd::dbfcore::LockWaitBoundMs()) = iofaults::MemoLockedElsewhere::WAITBOUNDMS;
    const QByteArray dbf = Bytes("bsets.dbf"), dbt = Bytes("bsets.dbt");
    EXPECT_FALSE(SAVESET(set.SETN, set.RECORDS, set.COLUMNS, set.COLUMNS));
    EXPECT_EQ(warnings.value(0), "Set not saved|Column I of the set is locked by another workstation; the set was left "
                                 "as it was. Save again once it is free.");
    EXPECT_EQ(Bytes("bsets.dbf"), dbf);
    EXPECT_EQ(Bytes("bsets.dbt"), dbt);
}

// A save whose memo file another workstation holds names the lock.
TEST_F(SetStore, ASaveRefusedForTheMemoFileNamesItsLock)
{
    MakeSets({SetRecords("Numbers")});
    LOADEDSET set = GETSET("Numbers");
    const SETCOLUMNS asRead = set.COLUMNS;
    BoxAt(set.COLUMNS, 2).TEXT = "changed";
    const QByteArray dbf = Bytes("bsets.dbf"), dbt = Bytes("bsets.dbt");
    {
        const iofaults::MemoLockedElsewhere lock(root + "bsets.dbt");
        ASSERT_TRUE(lock.held());
        EXPECT_FALSE(SAVESET(set.SETN, set.RECORDS, set.COLUMNS, asRead));
    }
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].contains("bsets.dbt is locked by another workstation")) << warnings[0].toStdString();
    EXPECT_EQ(Bytes("bsets.dbf"), dbf);
    EXPECT_EQ(Bytes("bsets.dbt"), dbt);
}

// A lock call that fails (a share's lock manager answering EIO or ENOLCK,
// rather than a lock held elsewhere) is told as what it is: the call, its
// file and its cause, and the column whose record it was; nothing is
// written.
TEST_F(SetStore, ASaveWhoseLockCallFailsTellsTheCallItsCauseAndTheColumn)
{
    using cvd::dbfcore::kLockBase;
    const struct {
        const char* FILE;
        off_t AT;
        int ERR;
        const char* TOLD;
    } cases[] = {
        {"bsets.dbf", kLockBase + 2, EIO,
         "Set not saved|Column I of the set could not be locked in bsets.dbf, so nothing was written.\n"
         "bsets.dbf: cannot lock record 2: Input/output error."},
        {"bsets.dbf", kLockBase + 5, ENOLCK,
         "Set not saved|Column O of the set could not be locked in bsets.dbf, so nothing was written.\n"
         "bsets.dbf: cannot lock record 5: No locks available."},
        {"bsets.dbt", kLockBase, EIO,
         "Set not saved|The set could not be written to bsets.dbf; it was left as it was.\n"
         "bsets.dbt: cannot lock the memo file for writing: Input/output error."},
        {"bsets.dbt", kLockBase, ENOLCK,
         "Set not saved|The set could not be written to bsets.dbf; it was left as it was.\n"
         "bsets.dbt: cannot lock the memo file for writing: No locks available."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.TOLD);
        MakeSets({SetRecords("Numbers")});
        LOADEDSET set = GETSET("Numbers");
        const SETCOLUMNS asRead = set.COLUMNS;
        BoxAt(set.COLUMNS, 2).TEXT = "changed";
        const QByteArray dbf = Bytes("bsets.dbf"), dbt = Bytes("bsets.dbt");
        warnings.clear();
        errors.clear();
        {
            const iofaults::FailingLock fails(c.FILE, c.AT, 0, c.ERR);
            EXPECT_FALSE(SAVESET(set.SETN, set.RECORDS, set.COLUMNS, asRead));
            EXPECT_GT(fails.failed(), 0) << "the lock was never asked for: the test proves nothing";
        }
        EXPECT_EQ(warnings, QStringList{c.TOLD});
        EXPECT_TRUE(errors.isEmpty()) << errors.join(" | ").toStdString();
        EXPECT_EQ(Bytes("bsets.dbf"), dbf);
        EXPECT_EQ(Bytes("bsets.dbt"), dbt);
    }
}

// On a full disk the save and the copy say so in their own message, naming
// the cause; the error box never comes up in the middle of the write, and a
// column whose record could not be written whole keeps its bytes.
TEST_F(SetStore, AFullDiskIsToldByTheSaveItselfAndLeavesTheFilesAsTheyWere)
{
    MakeSets({SetRecords("Numbers")});
    LOADEDSET set = GETSET("Numbers");
    const SETCOLUMNS asRead = set.COLUMNS;
    for (SETCOLUMN& column : set.COLUMNS)
        for (SETBOX& box : column)
            box.TEXT = QString(600, 'x');   // every text needs new memo blocks
    const QByteArray dbf = Bytes("bsets.dbf"), dbt = Bytes("bsets.dbt");
    {
        const iofaults::DiskFull full(dbt.size());
        EXPECT_FALSE(SAVESET(set.SETN, set.RECORDS, set.COLUMNS, asRead));
        EXPECT_FALSE(COPYSET("Numbers 2", set.COLUMNS).OK);
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join(" | ").toStdString();
    ASSERT_EQ(warnings.size(), 2);
    EXPECT_TRUE(warnings[0].startsWith("Set not saved|The set could not be written to bsets.dbf; it was left as it was."))
        << warnings[0].toStdString();
    EXPECT_TRUE(warnings[1].startsWith("Set not copied|")) << warnings[1].toStdString();
    for (const QString& w : warnings)
        EXPECT_TRUE(w.contains("File too large")) << w.toStdString();
    EXPECT_EQ(Bytes("bsets.dbf"), dbf);
    EXPECT_EQ(Bytes("bsets.dbt"), dbt);
}

// A set is saved whole or not at all: when the disk fills up while the third
// column is written, the two columns written before it are put back and the
// memo file is cut back, so the table and memo files keep their bytes.
TEST_F(SetStore, AFailureAtTheThirdColumnLeavesEveryFileAsItWas)
{
    MakeSets({SetRecords("Numbers"), SetRecords("Animals")});
    LOADEDSET set = GETSET("Numbers");
    const SETCOLUMNS asRead = set.COLUMNS;
    for (SETCOLUMN& column : set.COLUMNS)
        for (SETBOX& box : column)
            box.TEXT = QString(600, 'x');   // every text needs new memo blocks
    // The table's date of last update an old one, which a save that fails
    // must not touch.
    QByteArray dbf = Bytes("bsets.dbf");
    dbf[1] = char(99), dbf[2] = char(1), dbf[3] = char(1);
    const QByteArray dbt = Bytes("bsets.dbt");
    // Where the memo file ends after each column's texts, in a save that
    // succeeds; then the files as they were.
    QList<qint64> ends;
    DbSetTestHook([&](const char* point) {
        if (QByteArray(point) == "putrecord:memo-written")
            ends << QFileInfo(root + "bsets.dbt").size();
    });
    ASSERT_TRUE(SAVESET(set.SETN, set.RECORDS, set.COLUMNS, asRead));
    DbSetTestHook(nullptr);
    ASSERT_EQ(ends.size(), 5);
    DBCLOSEALL();
    WriteFile(root + "bsets.dbf", dbf);
    WriteFile(root + "bsets.dbt", dbt);
    {
        const iofaults::DiskFull full((ends[1] + ends[2]) / 2);
        EXPECT_FALSE(SAVESET(set.SETN, set.RECORDS, set.COLUMNS, asRead));
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join(" | ").toStdString();
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].startsWith("Set not saved|The set could not be written to bsets.dbf; it was left as it was."))
        << warnings[0].toStdString();
    EXPECT_TRUE(warnings[0].contains("File too large")) << warnings[0].toStdString();
    EXPECT_EQ(Bytes("bsets.dbf"), dbf);
    EXPECT_EQ(Bytes("bsets.dbt"), dbt);
    EXPECT_EQ(BoxAt(GETSET("Numbers").COLUMNS, 2).TEXT, "1");
    // The same save with room on the disk writes all five.
    ASSERT_TRUE(SAVESET(set.SETN, set.RECORDS, set.COLUMNS, asRead));
    EXPECT_EQ(BoxAt(GETSET("Numbers").COLUMNS, 75).TEXT, QString(600, 'x'));
}

TEST_F(SetStore, CopyAppendsFiveRecordsAndReadsThemBack)
{
    MakeSets({SetRecords("Animals", {}, {{"SETX", "1"}, {"XSIZ", 52}}), SetRecords("Animals 2")});
    LOADEDSET set = GETSET("Animals");
    ASSERT_TRUE(set.LLOCK);
    BoxAt(set.COLUMNS, 33).TEXT = "unsaved change";
    const QByteArray before = Bytes("bsets.dbt");

    const COPYRESULT copy = COPYSET("  My Animals  ", set.COLUMNS);
    ASSERT_TRUE(copy.OK);
    EXPECT_EQ(copy.CSETN, "My Animals");
    EXPECT_FALSE(copy.SET.LLOCK);
    EXPECT_EQ(copy.SET.XSIZE, 0);
    EXPECT_EQ(copy.SET.FOUND, 5);
    EXPECT_EQ(BoxAt(copy.SET.COLUMNS, 33).TEXT, "unsaved change");
    EXPECT_EQ(BoxAt(copy.SET.COLUMNS, 2).TEXTSPEC, TextOnlyItemSpec());

    const auto rows = Read("bsets.dbf", {"SETN", "SETC", "SETX", "XSIZ"});
    ASSERT_EQ(rows.size(), 15u);
    for (int c = 1; c <= 5; ++c) {
        EXPECT_EQ(rows[size_t(9 + c)][0].trimmed(), "My Animals");
        EXPECT_EQ(rows[size_t(9 + c)][1], QString::number(c));
        EXPECT_EQ(rows[size_t(9 + c)][2], " ");
        EXPECT_EQ(rows[size_t(9 + c)][3], "0");
    }
    // The source set keeps its stored content.
    EXPECT_EQ(BoxAt(GETSET("Animals").COLUMNS, 33).TEXT, "N");
    EXPECT_TRUE(GETSET("Animals").LLOCK);
    EXPECT_EQ(GETSET("my animals").FOUND, 5);
}

TEST_F(SetStore, CopyWithoutTableChangesNothing)
{
    const COPYRESULT copy = COPYSET("New", SETCOLUMNS{});
    EXPECT_FALSE(copy.OK);
    EXPECT_TRUE(copy.CSETN.isEmpty());
    // The cause of the failed open follows, on a line of its own; the error
    // box does not come first.
    EXPECT_TRUE(warnings.value(0).startsWith("Set not copied|The sets table bsets.dbf could not be opened.\n"))
        << warnings.value(0).toStdString();
    EXPECT_TRUE(errors.isEmpty()) << errors.join(" | ").toStdString();
}
