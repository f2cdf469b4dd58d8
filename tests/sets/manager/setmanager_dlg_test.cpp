#include "fixture.h"
#include "sets/core/otherworkstation.h"
#include "support/iofaults.h"

#include <QDir>
#include <QTemporaryDir>

#include <optional>

// ---- opening and choosing ----

TEST_F(SetManagerTest, OpensOnTheOwnersSetAndHandsBackTheChoice)
{
    MakeSets({SetRecords("Numbers (default)"), SetRecords("animals"), SetRecords("Animals 2"), SetRecords("Zoo")});
    struct Case {
        const char* current;
        std::function<void(SELECTSET*)> act;
        bool chosen;
        const char* sid;
    } cases[] = {
        // "&Select" right away: the owner's set, found trimmed and in any case.
        {"Numbers (default)        ", [](SELECTSET* d) { Click(d, "PUSHBUTTON1"); }, true, "Numbers (default)"},
        {" ZOO", [](SELECTSET* d) { Click(d, "PUSHBUTTON1"); }, true, "Zoo"},
        // No set, or one deleted since: the first entry.
        {"", [](SELECTSET* d) { Click(d, "PUSHBUTTON1"); }, true, "animals"},
        {"Deleted since", [](SELECTSET* d) { Click(d, "PUSHBUTTON1"); }, true, "animals"},
        {"Numbers", [](SELECTSET* d) { Click(d, "PUSHBUTTON1"); }, true, "animals"},
        // Another entry chosen, then "&Select"; a double click.
        {"Zoo", [](SELECTSET* d) { Pick(d, 2); Click(d, "PUSHBUTTON1"); }, true, "Animals 2"},
        {"Zoo", [](SELECTSET* d) { DoubleClick(d, 3); }, true, "Numbers (default)"},
        // Another entry chosen, then "&Cancel and Return", or the dialog closed.
        {"Zoo", [](SELECTSET* d) { Pick(d, 2); Click(d, "PUSHBUTTON2"); }, false, ""},
        {"Zoo", [](SELECTSET* d) { d->ENDDIALOG(0); }, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.current);
        Script({Manager(c.act)});
        const SETCHOICE got = CHOOSESET(nullptr, c.current);
        EXPECT_EQ(got.CHOSEN, c.chosen);
        EXPECT_EQ(got.SID, c.chosen ? QString(c.sid) : QString());
        EXPECT_FALSE(got.LNEW);
    }
    EXPECT_EQ(shown.first(), "Select bingo set");
    EXPECT_TRUE(GuiTest::Boxes().isEmpty());
}

TEST_F(SetManagerTest, TheListShowsEachSetOnceSortedAndSidFollowsTheSelection)
{
    MakeSets({SetRecords("Zoo"), SetRecords("animals"), SetRecords("Numbers (default)")});
    SELECTSET d(nullptr, "Numbers (default)");
    EXPECT_EQ(d.LISTNAMES(), (QStringList{Pad("animals"), Pad("Numbers (default)"), Pad("Zoo")}));
    EXPECT_EQ(d.SID, Pad("Numbers (default)"));   // as listed, blank-padded
    EXPECT_EQ(d.OLIST->CURRENTITEMNO(), 2);
    Pick(&d, 3);
    EXPECT_EQ(d.SID, Pad("Zoo"));
    EXPECT_EQ(d.CAPTION(), "Select bingo set");
}

TEST_F(SetManagerTest, AnEmptyTableSelectsNothingAndRenameAndDeleteDoNothing)
{
    MakeSets({});
    const auto before = Tables();
    Script({Manager([](SELECTSET* d) {
        EXPECT_EQ(d->SID, "");
        Click(d, "PUSHBUTTON3");
        Click(d, "PUSHBUTTON4");
        Click(d, "PUSHBUTTON1");
    })});
    const SETCHOICE got = CHOOSESET(nullptr, "Numbers (default)");
    EXPECT_TRUE(got.CHOSEN);
    EXPECT_EQ(got.SID, "");
    EXPECT_EQ(shown, QStringList{"Select bingo set"});
    EXPECT_TRUE(GuiTest::Boxes().isEmpty());
    EXPECT_EQ(Tables(), before);
}

// ---- "&Add New" ----

TEST_F(SetManagerTest, AddNewWritesTheSetOfTheChosenSquareTypeAndEndsWithIt)
{
    MakeSets({SetRecords("Numbers (default)")});
    MakeLayouts({"Numbers (default)"});
    struct Case {
        const char* typed;
        const char* radio;   // nullptr: the radio buttons untouched
        const char* stored;
        QString to, im;
    } cases[] = {
        {"  Words  ", nullptr, "Words", TextOnlyItemSpec(), ""},
        {"Mixed", "RADIOBUTTON1", "Mixed", "", ""},
        {"Pictures", "RADIOBUTTON3", "Pictures", "", FullBoxImageSpec()},
        {"Both", "RADIOBUTTON4", "Both", CaptionTextSpec(), UpperImageSpec()},
        // The edit takes the 25 characters of a set name.
        {"A name far longer than the field", nullptr, "A name far longer than th", TextOnlyItemSpec(), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        Script({Manager([](SELECTSET* d) { Click(d, "PUSHBUTTON5"); }), Name(c.typed, c.radio)});
        const SETCHOICE got = CHOOSESET(nullptr, "Numbers (default)");
        EXPECT_TRUE(got.CHOSEN);
        EXPECT_TRUE(got.LNEW);
        EXPECT_EQ(got.SID, c.stored);
        const LOADEDSET set = GETSET(c.stored);
        EXPECT_EQ(set.FOUND, 5);
        EXPECT_FALSE(set.LLOCK);
        for (int col = 1; col <= 5; ++col) {
            EXPECT_EQ(BoxAt(set.COLUMNS, BoxNumber(col, 1)).TEXT, ColumnLetter(col));
            const SETBOX& item = BoxAt(set.COLUMNS, BoxNumber(col, 16));
            EXPECT_EQ(item.TEXTSPEC.trimmed(), c.to.trimmed());
            EXPECT_EQ(item.IMAGESPEC.trimmed(), c.im.trimmed());
        }
    }
    EXPECT_EQ(shown.mid(0, 2), (QStringList{"Select bingo set", "Name a new set"}));
    EXPECT_TRUE(GuiTest::Boxes().isEmpty());
}

TEST_F(SetManagerTest, AddNewRefusesListedAndEmptyNamesAndWritesNothing)
{
    MakeSets({SetRecords("Numbers (default)"), SetRecords("Animals")});
    MakeLayouts({"Animals"});
    const auto before = Tables();
    struct Case {
        const char* typed;
        int warnings, beeps;
    } cases[] = {
        {"animals", 1, 0},       // letter case ignored
        {" Animals  ", 1, 0},    // blanks around it ignored
        {"", 0, 1},
        {"    ", 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        GuiTest::ClearBoxes();
        GuiTest::ResetSounds();
        bool stayedOpen = false;
        Script({Manager([&](SELECTSET* d) {
                    Click(d, "PUSHBUTTON5");
                    EXPECT_FALSE(d->LNEW);
                    Click(d, "PUSHBUTTON2");   // the manager stayed open
                    stayedOpen = true;
                }),
                Refused(c.typed)});
        const SETCHOICE got = CHOOSESET(nullptr, "Animals");
        EXPECT_TRUE(stayedOpen);
        EXPECT_FALSE(got.CHOSEN);
        EXPECT_EQ(GuiTest::BeepCount(), c.beeps);
        ASSERT_EQ(GuiTest::Boxes().size(), c.warnings);
        if (c.warnings) {
            EXPECT_EQ(GuiTest::Boxes()[0].TITLE, "A set with that name already exists.");
            EXPECT_EQ(GuiTest::Boxes()[0].TEXT, "Please enter a different name.");
            EXPECT_EQ(GuiTest::Boxes()[0].ICON, BOXICONEXCLAMATION);
        }
        EXPECT_EQ(Tables(), before);
    }
    // A leading part of a listed name is a new name.
    Script({Manager([](SELECTSET* d) { Click(d, "PUSHBUTTON5"); }), Name("Animal")});
    EXPECT_EQ(CHOOSESET(nullptr, "").SID, "Animal");
}

// ---- "&Rename" ----

TEST_F(SetManagerTest, RenameGivesTheSetAndItsLayoutsTheNewNameAndStaysOpen)
{
    MakeSets({SetRecords("Numbers (default)"), SetRecords("Animals"), SetRecords("Animals 2")});
    MakeLayouts({"Animals", " animals ", "Animals 2", "Numbers (default)"});
    QString sidAfter;
    Script({Manager([&](SELECTSET* d) {
                Click(d, "PUSHBUTTON3");
                sidAfter = d->SID;
                EXPECT_EQ(d->RESULT(), 0);
                Click(d, "PUSHBUTTON1");
            }),
            Name("  Beasts ")});
    const SETCHOICE got = CHOOSESET(nullptr, "animals");
    EXPECT_EQ(shown, (QStringList{"Select bingo set", "Rename a set"}));
    EXPECT_EQ(sidAfter, Pad("Beasts"));   // selected under its new name
    EXPECT_EQ(got.SID, "Beasts");
    EXPECT_FALSE(got.LNEW);
    EXPECT_EQ(GETSET("Beasts").FOUND, 5);
    EXPECT_EQ(GETSET("Animals").FOUND, 0);
    EXPECT_EQ(GETSET("Animals 2").FOUND, 5);
    const auto lays = Read("layout.dbf", {"XTRA"});
    EXPECT_EQ(lays[0][0].trimmed(), "Beasts");
    EXPECT_EQ(lays[1][0].trimmed(), "Beasts");
    EXPECT_EQ(lays[2][0].trimmed(), "Animals 2");
    EXPECT_EQ(lays[3][0].trimmed(), "Numbers (default)");
    EXPECT_TRUE(GuiTest::Boxes().isEmpty());
}

TEST_F(SetManagerTest, RenameRefusalsLeaveTheTablesWhole)
{
    MakeSets({SetRecords("Numbers (default)", {}, {{"SETX", "1"}}), SetRecords("Animals"),
              SetRecords("Birds")});
    MakeLayouts({"Animals"});
    const auto before = Tables();
    struct Case {
        const char* name;
        const char* current;
        std::vector<Step> dialogs;   // after the manager's step
        QStringList titles;
        int beeps;
    } cases[] = {
        {"standard set", "Numbers (default)", {}, {"This action is not permitted"}, 0},
        {"the set's own name", "Animals",
         {Refused("ANIMALS")},
         {"A set with that name already exists."}, 0},
        {"another set's name", "Animals",
         {Refused(" birds")},
         {"A set with that name already exists."}, 0},
        {"empty name", "Animals",
         {Refused("   ")}, {}, 1},
        {"cancelled", "Animals", {ClickStep("PUSHBUTTON2")}, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GuiTest::ClearBoxes();
        GuiTest::ResetSounds();
        bool stayedOpen = false;
        Script({Manager([&](SELECTSET* d) {
            Click(d, "PUSHBUTTON3");
            stayedOpen = d->RESULT() == 0;
            EXPECT_EQ(d->SID.trimmed(), c.current);
            Click(d, "PUSHBUTTON2");
        })});
        for (const Step& s : c.dialogs)
            Script({s});
        CHOOSESET(nullptr, c.current);
        EXPECT_TRUE(stayedOpen);
        EXPECT_TRUE(steps.empty());
        EXPECT_EQ(BoxTitles(), c.titles);
        EXPECT_EQ(GuiTest::BeepCount(), c.beeps);
        EXPECT_EQ(Tables(), before);
    }
    EXPECT_EQ(GuiTest::Boxes().size(), 0);
}

TEST_F(SetManagerTest, RenameWithALayoutWindowOpenEndsTheManager)
{
    MakeSets({SetRecords("Animals")});
    MakeLayouts({"Animals"});
    OpenLayoutWindow();
    const auto before = Tables();
    Script({Manager([](SELECTSET* d) {
        d->OLIST->CURRENTITEMNO(0);   // also with no set selected
        Click(d, "PUSHBUTTON3");
    })});
    const SETCHOICE got = CHOOSESET(nullptr, "Animals");
    EXPECT_FALSE(got.CHOSEN);
    ASSERT_EQ(GuiTest::Boxes().size(), 1);
    EXPECT_EQ(GuiTest::Boxes()[0].TITLE, "Close any open bingo card layout.");
    EXPECT_EQ(GuiTest::Boxes()[0].TEXT,
              "You must close any open bingo card layout prior to renaming a bingo set.");
    EXPECT_EQ(shown, QStringList{"Select bingo set"});
    EXPECT_EQ(Tables(), before);
}

TEST_F(SetManagerTest, ARenameThatCannotReachTheLayoutsIsReportedAndChangesNothing)
{
    MakeSets({SetRecords("Animals")});   // no layout.dbf
    const QByteArray sets = Bytes("bsets.dbf");
    QString sidAfter;
    Script({Manager([&](SELECTSET* d) {
                Click(d, "PUSHBUTTON3");
                sidAfter = d->SID;
                Click(d, "PUSHBUTTON2");
            }),
            Name("Beasts")});
    CHOOSESET(nullptr, "Animals");
    ASSERT_EQ(GuiTest::Boxes().size(), 1);
    EXPECT_EQ(GuiTest::Boxes()[0].TITLE, "Set not renamed");
    EXPECT_EQ(sidAfter, Pad("Animals"));
    EXPECT_EQ(Bytes("bsets.dbf"), sets);
}

// A rename refused because a second workstation (another process) holds
// what it must write: a layout using the set (open there), or the record of
// one of the set's own columns (a save of the set under way there). The box
// says what is locked; nothing is written and the manager stays open.
TEST_F(SetManagerTest, ARenameRefusedForALockSaysWhatIsLocked)
{
    MakeSets({SetRecords("Numbers (default)"), SetRecords("Animals")});
    MakeLayouts({"Numbers (default)", "Animals"});
    const auto before = Tables();
    static std::optional<DBSERVER> held;   // the other workstation's table
    const QString dbf = root + "bsets.dbf", layouts = root + "layout.dbf";
    const struct {
        const char* NAME;
        std::function<bool()> HOLD;
        const char* TEXT;
    } cases[] = {
        {"a layout using the set", [=] { return held.emplace(layouts, true).RLOCK(2); },
         "The layout \"Layout 2\", which uses this set, is in use on another workstation (its record in layout.dbf "
         "is locked); the set keeps its name."},
        {"the set's record of column G",
         [=] {
             DBSERVER& t = held.emplace(dbf, true);
             const QList<int> r = SetColumnRecords(t, "Animals", NameCase::Ignored, SetAccess::Write);
             return t.LOCKRECORDS({r[3]}, false);
         },
         "Column G of this set is locked in bsets.dbf by another workstation, which is saving or reading the set; "
         "the set keeps its name. Rename it again once it is free."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.NAME);
        HeldElsewhere other;
        ASSERT_TRUE(other.Start(c.HOLD));
        GuiTest::ClearBoxes();
        QString sidAfter;
        Script({Manager([&](SELECTSET* d) {
                    Click(d, "PUSHBUTTON3");
                    sidAfter = d->SID;
                    Click(d, "PUSHBUTTON2");   // the manager stayed open
                }),
                Name("Beasts")});
        EXPECT_FALSE(CHOOSESET(nullptr, "Animals").CHOSEN);
        EXPECT_TRUE(other.Finish());
        ASSERT_EQ(GuiTest::Boxes().size(), 1);
        EXPECT_EQ(GuiTest::Boxes()[0].TITLE, "Set not renamed");
        EXPECT_EQ(GuiTest::Boxes()[0].TEXT.toStdString(), c.TEXT);
        EXPECT_EQ(sidAfter, Pad("Animals"));
        EXPECT_EQ(Tables(), before);
    }
}

// ---- "&Delete" ----

TEST_F(SetManagerTest, DeleteAsksAndRemovesTheSetSelectingTheNextOne)
{
    MakeSets({SetRecords("Animals"), SetRecords("Birds"), SetRecords("Cats")});
    MakeLayouts({"Birds"});
    struct Case {
        const char* current;
        int reply;
        const char* selectedAfter;
        QStringList left;
    } cases[] = {
        {"Birds", BOXREPLYCANCEL, "Birds", {"Animals", "Birds", "Cats"}},
        {"Birds", BOXREPLYOK, "Cats", {"Animals", "Cats"}},   // the same position
        {"Cats", BOXREPLYOK, "Animals", {"Animals"}},         // the last one: the new last
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.current);
        GuiTest::ClearBoxes();
        GuiTest::QueueBoxReply(c.reply);
        QString sidAfter;
        Script({Manager([&](SELECTSET* d) {
            Click(d, "PUSHBUTTON4");
            sidAfter = d->SID.trimmed();
            EXPECT_EQ(d->LISTNAMES().size(), c.left.size());
            Click(d, "PUSHBUTTON2");
        })});
        CHOOSESET(nullptr, c.current);
        ASSERT_EQ(GuiTest::Boxes().size(), 1);
        EXPECT_EQ(GuiTest::Boxes()[0].TITLE, "Delete the selected set?");
        EXPECT_EQ(GuiTest::Boxes()[0].TEXT, "The set selected will be permanently deleted");
        EXPECT_EQ(GuiTest::Boxes()[0].BUTTONS, BUTTONOKAYCANCEL);
        EXPECT_EQ(GuiTest::Boxes()[0].ICON, BOXICONQUESTIONMARK);
        EXPECT_EQ(sidAfter, c.selectedAfter);
        QStringList names;
        for (const auto& r : Read("bsets.dbf", {"SETN"}))
            if (!names.contains(r[0].trimmed()))
                names << r[0].trimmed();
        EXPECT_EQ(names, c.left);
    }
    DBSERVER raw(root + "bsets.dbf", true, true);
    EXPECT_EQ(raw.RECCOUNT(), 5);   // gone for good
    raw.CLOSE();
    EXPECT_EQ(Read("layout.dbf", {"XTRA"})[0][0].trimmed(), "Birds");
}

TEST_F(SetManagerTest, DeleteRefusesAStandardSetAndReportsATableInUse)
{
    MakeSets({SetRecords("Numbers (default)", {}, {{"SETX", "1"}}), SetRecords("Animals")});
    const auto before = Tables();
    Script({Manager([](SELECTSET* d) {
        Click(d, "PUSHBUTTON4");
        Click(d, "PUSHBUTTON2");
    })});
    CHOOSESET(nullptr, "Numbers (default)");
    EXPECT_EQ(BoxTitles(), QStringList{"This action is not permitted"});
    EXPECT_EQ(GuiTest::Boxes()[0].TEXT, "This Standard set can not be deleted.");
    EXPECT_EQ(Tables(), before);

    // Another user has the table open: nothing deleted, and the user is told.
    GuiTest::ClearBoxes();
    GuiTest::QueueBoxReply(BOXREPLYOK);
    DBSERVER other(root + "bsets.dbf", true, true);
    Script({Manager([](SELECTSET* d) {
        Click(d, "PUSHBUTTON4");
        EXPECT_EQ(d->SID.trimmed(), "Animals");
        Click(d, "PUSHBUTTON2");
    })});
    CHOOSESET(nullptr, "Animals");
    other.CLOSE();
    EXPECT_EQ(BoxTitles(), (QStringList{"Delete the selected set?", "Set not deleted"}));
    EXPECT_EQ(Tables(), before);
}

// ---- a sets table the list cannot be read from ----

TEST_F(SetManagerTest, ASetsTableWithoutTheSetNameFieldIsToldOnceByName)
{
    DBSTRUCTURE s = BsetsStructure();
    s.removeIf([](const DBSTRUCTROW& r) { return r.NAME == "SETN"; });
    QFile::remove(root + "bsets.dbf");
    QFile::remove(root + "bsets.dbt");
    MakeTable("bsets.dbf", s, {{{"SETC", QStringLiteral("1")}}});
    const auto before = Tables();
    GuiTest::ClearBoxes();
    int boxesAtOpening = -1;
    // Opened, then "&Add New", "&Rename" and "&Delete" (none offered: the
    // list is not the table's), then Select.
    Script({Manager([&](SELECTSET* d) {
                boxesAtOpening = int(GuiTest::Boxes().size());
                EXPECT_EQ(d->OLIST->ITEMCOUNT(), 0);
                for (const char* b : {"PUSHBUTTON3", "PUSHBUTTON4", "PUSHBUTTON5"})
                    EXPECT_FALSE(d->CONTROLNAMED<PUSHBUTTON>(b)->ISENABLED()) << b;
                Click(d, "PUSHBUTTON5");
                Click(d, "PUSHBUTTON3");
                Click(d, "PUSHBUTTON4");
                Click(d, "PUSHBUTTON1");
            }),
            Name("Birds")});
    const SETCHOICE got = CHOOSESET(nullptr, "Numbers (default)");
    EXPECT_TRUE(got.CHOSEN);
    EXPECT_EQ(got.SID, "");
    EXPECT_EQ(boxesAtOpening, 1);
    EXPECT_EQ(shown, QStringList{"Select bingo set"});   // no name dialog came up
    QStringList told;
    for (const auto& b : GuiTest::Boxes())
        told << b.TITLE + " / " + b.TEXT;
    // The table is named with what it lacks, once; the engine's own error
    // never shows.
    ASSERT_EQ(told.size(), 1) << told.join('\n').toStdString();
    EXPECT_TRUE(told[0].startsWith("Select bingo set / bsets.dbf: ")) << told[0].toStdString();
    EXPECT_TRUE(told[0].contains("has no field SETN (the set's name)")) << told[0].toStdString();
    for (const QString& t : told)
        EXPECT_FALSE(t.contains("index key")) << t.toStdString();
    EXPECT_EQ(Tables(), before);
}

// A disk that fills up while the new set is written: one message, the set
// manager's own, saying what the table holds and naming the cause; the error
// box does not come up on the way, and bsets.dbf keeps its records.
TEST_F(SetManagerTest, AddNewOnAFullDiskIsToldOnceByTheSetManagerWithTheCause)
{
    MakeSets({SetRecords("Numbers (default)"), SetRecords("Animals")});
    const QByteArray dbf = Bytes("bsets.dbf");
    std::optional<iofaults::DiskFull> full;
    bool stayedOpen = false;
    Script({Manager([&](SELECTSET* d) {
                Click(d, "PUSHBUTTON5");
                full.reset();
                EXPECT_FALSE(d->LNEW);
                Click(d, "PUSHBUTTON2");   // the manager stayed open
                stayedOpen = true;
            }),
            [&](DIALOGWINDOW* d) {
                // No file grows past bsets.dbf's size while the set is added.
                full.emplace(dbf.size());
                Name("Full")(d);
            }});
    GuiTest::ClearBoxes();
    const SETCHOICE got = CHOOSESET(nullptr, "Animals");
    EXPECT_TRUE(stayedOpen);
    EXPECT_FALSE(got.CHOSEN);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(" | ").toStdString();
    const auto boxes = GuiTest::Boxes();
    ASSERT_EQ(boxes.size(), 1) << BoxTitles().join(" | ").toStdString();
    EXPECT_EQ(boxes[0].TITLE, "Set not added");
    EXPECT_TRUE(boxes[0].TEXT.startsWith("The new set could not be written to bsets.dbf; the table holds no record "
                                         "of it.\n"))
        << boxes[0].TEXT.toStdString();
    EXPECT_TRUE(boxes[0].TEXT.contains("File too large")) << boxes[0].TEXT.toStdString();
    EXPECT_EQ(Bytes("bsets.dbf"), dbf);
    EXPECT_EQ(GETSET("Full").FOUND, 0);
}

// A disk with no byte free when the new set is to be written: the change of
// bsets.dbf cannot even begin (its journal cannot be written), so nothing is
// written. One box, the set manager's, says so and names the cause; the
// error box does not come up (nor for the list, which stays as it was), and
// RTERROR.LOG gets nothing that the box does not tell.
TEST_F(SetManagerTest, AddNewWithNoByteFreeIsToldOnceAsNothingWrittenWithTheCause)
{
    MakeSets({SetRecords("Numbers (default)"), SetRecords("Animals"), SetRecords("Birds")});
    MakeLayouts({"Animals"});
    // The log lies on a disk of its own, which has room.
    QTemporaryDir logs;
    ASSERT_TRUE(logs.isValid());
    TESTSEAMS::SET(ErrorLogFolder()) = logs.path() + QLatin1Char('/');
    const auto before = Tables();
    QStringList files;   // the data folder's files when "&Add New" is pressed
    std::optional<iofaults::FullFolder> full;
    bool stayedOpen = false;
    Script({Manager([&](SELECTSET* d) {
                files = QDir(root).entryList(QDir::Files | QDir::Hidden);
                const QStringList listed = d->LISTNAMES();
                Pick(d, 3);
                Click(d, "PUSHBUTTON5");
                full.reset();
                EXPECT_FALSE(d->LNEW);
                // The list and its selection as they were.
                EXPECT_EQ(d->LISTNAMES(), listed);
                EXPECT_EQ(d->SID, Pad("Numbers (default)"));
                Click(d, "PUSHBUTTON2");   // the manager stayed open
                stayedOpen = true;
            }),
            [&](DIALOGWINDOW* d) {
                full.emplace(root);
                Name("Full")(d);
            }});
    GuiTest::ClearBoxes();
    const SETCHOICE got = CHOOSESET(nullptr, "Animals");
    EXPECT_TRUE(stayedOpen);
    EXPECT_FALSE(got.CHOSEN);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(" | ").toStdString();
    const auto boxes = GuiTest::Boxes();
    ASSERT_EQ(boxes.size(), 1) << BoxTitles().join(" | ").toStdString();
    EXPECT_EQ(boxes[0].TITLE, "Set not added");
    const QStringList lines = boxes[0].TEXT.split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 2) << boxes[0].TEXT.toStdString();
    EXPECT_EQ(lines[0], "The new set could not be added; nothing was written to bsets.dbf.");
    EXPECT_TRUE(lines[1].contains("bsets.dbf.cvdunit")) << lines[1].toStdString();
    // The cause is a sentence of its own.
    EXPECT_TRUE(lines[1].at(0).isUpper() || lines[1].startsWith(QLatin1Char('/'))) << lines[1].toStdString();
    EXPECT_TRUE(lines[1].endsWith(": No space left on device.")) << lines[1].toStdString();
    EXPECT_EQ(Tables(), before);
    EXPECT_EQ(QDir(root).entryList(QDir::Files | QDir::Hidden), files);
    EXPECT_FALSE(QFile::exists(logs.path() + "/RTERROR.LOG"));
    EXPECT_EQ(GETSET("Full").FOUND, 0);
}
