// The set editor's Save, the close question, Copy to new set and the box
// format to blank boxes, read back from bsets.dbf.
#include "setedit_fixture.h"

#include "sets/core/otherworkstation.h"
#include "sets/core/setmanager.h"
#include "shell/contextmenus.h"

#include <functional>

TEST_F(SetEditTest, SaveAsksThenWritesTheColumnsAndReadsBackTheSame)
{
    MakeSets({SetRecords("Numbers (default)"), SetRecords("Numbers"), SetRecords("Fruit")});
    const QByteArray before = Bytes("bsets.dbf");
    BINGOSET* w = Open("numbers");
    ASSERT_TRUE(w);
    EXPECT_EQ(w->CSETN, "numbers");
    // Cancel writes nothing and does not beep.
    GuiTest::QueueBoxReply(BOXREPLYCANCEL);
    w->RUNCOMMAND("SAVE");
    ASSERT_EQ(BoxTitles(), QStringList{"Save set"});
    EXPECT_EQ(GuiTest::Boxes()[0].TEXT, "Save all changes to this Bingo set?");
    EXPECT_EQ(GuiTest::BeepCount(), 0);
    EXPECT_EQ(Bytes("bsets.dbf"), before);
    // An unchanged set saved stays byte-identical.
    GuiTest::QueueBoxReply(BOXREPLYOK);
    w->RUNCOMMAND("SAVE");
    EXPECT_EQ(GuiTest::BeepCount(), 1);
    EXPECT_EQ(Bytes("bsets.dbf"), before);
    // A changed box reaches only the set named "Numbers".
    SETBOX& box = BoxAt(w->ACOLS, BoxNumber(3, 5));
    box.TEXT = "forty\r\nfour";
    BoxAt(w->ACOLS, 2) = SETBOX{};
    w->LCHANGE = true;
    EXPECT_TRUE(w->SAVE(true));
    EXPECT_TRUE(w->LCHANGE);
    const auto rows = Read("bsets.dbf", {"SETN", "SETC", "TT4", "TO1", "TT1"});
    ASSERT_EQ(rows.size(), 15u);
    for (size_t r = 0; r < rows.size(); ++r) {
        const bool numbers = rows[r][0].trimmed() == "Numbers";
        const bool colN = rows[r][1] == "3";
        EXPECT_EQ(rows[r][2], numbers && colN ? "forty\r\nfour" : QString::number(15 * (rows[r][1].toInt() - 1) + 4))
            << r;
        EXPECT_EQ(rows[r][3].trimmed().isEmpty(), numbers && rows[r][1] == "1") << r;
    }
    editor.RESET();
    BINGOSET* again = Open("Numbers");
    ASSERT_TRUE(again);
    EXPECT_EQ(BoxAt(again->ACOLS, BoxNumber(3, 5)).TEXT, "forty\r\nfour");
    EXPECT_TRUE(IsBlankBox(BoxAt(again->ACOLS, 2)));
    if (HavePythonDbf()) {
        const QString out = Python(
            "import dbf, sys\n"
            "t = dbf.Table(sys.argv[1] + 'bsets.dbf'); t.open()\n"
            "for r in t:\n"
            "    if r.setn.strip() == 'Numbers' and r.setc == '3': print(repr(r.tt4))\n");
        EXPECT_EQ(out.trimmed(), "'forty\\r\\nfour'");
    }
}

TEST_F(SetEditTest, SaveOfASetWhoseTableCannotBeOpenedWarnsAndKeepsTheWindowOpen)
{
    MakeSets({SetRecords("Numbers (default)")});
    BINGOSET* w = Open("Numbers (default)");
    ASSERT_TRUE(w);
    BoxAt(w->ACOLS, 3).TEXT = "changed";
    w->LCHANGE = true;
    ASSERT_TRUE(QFile::remove(root + "bsets.dbf"));
    GuiTest::QueueBoxReply(BOXREPLYYES);   // the close question: save
    EXPECT_FALSE(w->CLOSEWINDOW());
    EXPECT_FALSE(w->ISDESTROYED());
    EXPECT_EQ(BoxTitles(), QStringList{"Changes have been made."});
    // One warning, the cause of the failed open on its second line.
    ASSERT_EQ(warnings.filter("Set not").size(), 1);
    EXPECT_TRUE(warnings.filter("Set not")[0].startsWith("Set not saved|The sets table bsets.dbf could not be opened.\n"))
        << warnings.filter("Set not")[0].toStdString();
    EXPECT_EQ(GuiTest::BeepCount(), 0);
    EXPECT_TRUE(w->LCHANGE);
}

TEST_F(SetEditTest, SaveOfASetRenamedOrDeletedElsewhereSaysSoAndKeepsTheEditForACopy)
{
    // Another workstation renames or deletes the set while the window has it
    // open with a change: Save writes nothing and says that the set is no
    // longer in bsets.dbf under that name, and how to keep the change (the
    // window's context menu command, as the menu shows it). The window stays
    // open with its title and the change, and that command keeps the change
    // as a new set.
    const struct {
        const char* NAME;
        std::function<bool()> ELSEWHERE;
    } cases[] = {
        {"renamed", [] { return RENAMESET("Numbers", "Counted") == RENAMERESULT::RENAMED; }},
        {"deleted", [] { return DELETESET("Numbers") == 5; }},
    };
    QString command = SMENU().ITEMTEXT(18124);
    command.remove(QLatin1Char('&'));
    ASSERT_EQ(command, "Copy to new set");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.NAME);
        MakeSets({SetRecords("Numbers (default)"), SetRecords("Numbers"), SetRecords("Fruit", {{"IT2", "apple.bmp"}})});
        MakeLayouts({"Numbers"});
        GuiTest::ClearBoxes();
        warnings.clear();
        BINGOSET* w = Open("Numbers");
        ASSERT_TRUE(w);
        BoxAt(w->ACOLS, 7).TEXT = "kept";
        w->LCHANGE = true;
        const SETCOLUMNS edited = w->ACOLS;
        // The other workstation's change (the window holds nothing of the
        // table while it is open).
        ASSERT_TRUE(c.ELSEWHERE());
        const QByteArray dbf = Bytes("bsets.dbf"), dbt = Bytes("bsets.dbt");
        GuiTest::QueueBoxReply(BOXREPLYOK);
        w->RUNCOMMAND("SAVE");
        ASSERT_EQ(warnings.size(), 1);
        EXPECT_EQ(warnings[0].toStdString(),
                  "Set not saved|The set \"Numbers\" is no longer in bsets.dbf under that name: it was renamed or "
                  "deleted at another workstation. Nothing was written; the changes are still in the set window. To "
                  "keep them as a new set, right click on the set window and select '"
                      + command.toStdString() + "'.");
        EXPECT_EQ(GuiTest::BeepCount(), 0);
        EXPECT_EQ(Bytes("bsets.dbf"), dbf);
        EXPECT_EQ(Bytes("bsets.dbt"), dbt);
        // The window keeps its set's name, its title and the change.
        EXPECT_FALSE(w->ISDESTROYED());
        EXPECT_EQ(w->CSETN, "Numbers");
        EXPECT_EQ(w->CAPTION(), "Bingo set - Numbers");
        EXPECT_TRUE(w->ACOLS == edited);
        EXPECT_TRUE(w->LCHANGE);
        // The close question's Save fails the same way: the window stays.
        warnings.clear();
        GuiTest::QueueBoxReply(BOXREPLYYES);
        EXPECT_FALSE(w->CLOSEWINDOW());
        EXPECT_FALSE(w->ISDESTROYED());
        EXPECT_EQ(warnings.size(), 1);
        EXPECT_TRUE(w->ACOLS == edited);
        // The command the message names keeps the change as a new set.
        newName = "Numbers kept";
        w->RUNCOMMAND("COPYSET");
        EXPECT_EQ(w->CAPTION(), "Bingo set - Numbers kept");
        const LOADEDSET copy = GETSET("Numbers kept");
        EXPECT_EQ(copy.FOUND, 5);
        EXPECT_EQ(BoxAt(copy.COLUMNS, 7).TEXT, "kept");
        editor.RESET();
    }
}

TEST_F(SetEditTest, CloseQuestionAnswers)
{
    struct Case {
        int reply;
        bool closes;
        bool written;
    };
    for (const Case c : {Case{BOXREPLYCANCEL, false, false}, Case{BOXREPLYNO, true, false},
                         Case{BOXREPLYYES, true, true}}) {
        MakeSets({SetRecords("Numbers (default)")});
        BINGOSET* w = Open("Numbers (default)");
        ASSERT_TRUE(w);
        // Unchanged: no question.
        GuiTest::ClearBoxes();
        BoxAt(w->ACOLS, 7).TEXT = "seven";
        w->LCHANGE = true;
        GuiTest::QueueBoxReply(c.reply);
        EXPECT_EQ(w->CLOSEWINDOW(), c.closes) << c.reply;
        // Yes saves without the "Save set" question.
        EXPECT_EQ(BoxTitles(), QStringList{"Changes have been made."}) << c.reply;
        EXPECT_EQ(GuiTest::Boxes()[0].TEXT, "Save those changes?");
        EXPECT_EQ(w->ISDESTROYED(), c.closes);
        EXPECT_EQ(MenuItemEnabled(), c.closes);
        EXPECT_EQ(Read("bsets.dbf", {"TT6"})[0][0], c.written ? "seven" : "6") << c.reply;
        if (!c.closes) {
            GuiTest::QueueBoxReply(BOXREPLYNO);
            EXPECT_TRUE(w->CLOSEWINDOW());
        }
        editor.RESET();
    }
    // A window never changed closes without a question.
    MakeSets({SetRecords("Numbers (default)")});
    BINGOSET* w = Open("Numbers (default)");
    GuiTest::ClearBoxes();
    EXPECT_TRUE(w->CLOSEWINDOW());
    EXPECT_TRUE(GuiTest::Boxes().isEmpty());
}

TEST_F(SetEditTest, CopyToNewSetRefusesAnIncompleteSetAndGoesOnWithTheCopy)
{
    MakeSets({SetRecords("Numbers (default)", {}, {{"SETX", "1"}}), SetRecords("Short", {}, {{"TT9", ""}})});
    BINGOSET* w = Open("Short");
    ASSERT_TRUE(w);
    newName = "Never";
    w->RUNCOMMAND("COPYSET");
    EXPECT_EQ(BoxTitles(), QStringList{"Set is incomplete"});
    EXPECT_EQ(GuiTest::Boxes()[0].TEXT, "Can not copy incomplete set");
    EXPECT_EQ(Read("bsets.dbf", {"SETN"}).size(), 10u);
    editor.RESET();

    // A Standard set with a change not saved: the copy holds the change,
    // the Standard set keeps its records, and the copy is editable.
    GuiTest::ClearBoxes();
    const QByteArray before = Bytes("bsets.dbf");
    w = Open("Numbers (default)");
    ASSERT_TRUE(w && w->LLOCK);
    BoxAt(w->ACOLS, 20).TEXT = "nineteen";
    w->LCHANGE = true;
    newName = "  My Numbers ";
    w->RUNCOMMAND("COPYSET");
    EXPECT_TRUE(GuiTest::Boxes().isEmpty());
    EXPECT_EQ(w->CSETN, "My Numbers");
    EXPECT_EQ(w->CAPTION(), "Bingo set - My Numbers");
    EXPECT_FALSE(w->LLOCK);
    EXPECT_TRUE(w->TOOLBAR_()->ISENABLED(13115));
    EXPECT_EQ(BoxAt(w->ACOLS, 20).TEXT, "nineteen");
    EXPECT_EQ(BoxAt(w->ACOLS, 1).TEXTSPEC.size(), 72);
    const auto rows = Read("bsets.dbf", {"SETN", "SETC", "SETX", "TT3"});
    ASSERT_EQ(rows.size(), 15u);
    for (int c = 1; c <= 5; ++c) {
        const auto& r = rows[size_t(9 + c)];
        EXPECT_EQ(r[0].trimmed(), "My Numbers");
        EXPECT_EQ(r[1], QString::number(c));
        EXPECT_TRUE(r[2].trimmed().isEmpty());
    }
    EXPECT_EQ(rows[11][3], "nineteen");
    EXPECT_EQ(rows[1][3], "18");
    Click(w, Centre(w, 5));
    EXPECT_EQ(w->NSELBOX, 5);
    EXPECT_TRUE(GuiTest::Boxes().isEmpty());
    // Cancelled name dialog: nothing changes.
    newName.clear();
    const QByteArray copied = Bytes("bsets.dbf");
    w->RUNCOMMAND("COPYSET");
    EXPECT_EQ(Bytes("bsets.dbf"), copied);
    EXPECT_EQ(w->CSETN, "My Numbers");
    (void)before;
}

TEST_F(SetEditTest, FormatToBlankBoxesRebuildsOnePictureControlPerBox)
{
    // Column B: item 1 has a picture, items 14 and 15 are blank, and the
    // header is blank except for its text.
    MakeSets({SetRecords("Numbers (default)", {},
                         {{"IM1", FullBoxImageSpec()}, {"IT1", "lion.bmp"}, {"TO14", ""}, {"TT14", ""},
                          {"TO15", ""}, {"TT15", ""}, {"THD", ""}})});
    BINGOSET* w = Open("Numbers (default)");
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->_ISEMPTYBOX());
    EXPECT_FALSE(w->_ISCOMPLETE());
    EXPECT_EQ(PictureControls(w), 1);
    const QString text = CaptionTextSpec();
    const QString image = UpperImageSpec();
    w->SETFORM(text, image);
    EXPECT_TRUE(w->LCHANGE);
    EXPECT_FALSE(w->_ISEMPTYBOX());
    for (int k : {1, 15, 16}) {
        EXPECT_EQ(BoxAt(w->ACOLS, k).TEXTSPEC, text) << k;
        EXPECT_EQ(BoxAt(w->ACOLS, k).IMAGESPEC, QString(51, ' ') + image.leftJustified(72).right(21)) << k;
    }
    EXPECT_EQ(BoxAt(w->ACOLS, 1).TEXT, "B");
    EXPECT_EQ(BoxAt(w->ACOLS, 2).TEXTSPEC, TextOnlyItemSpec());
    EXPECT_EQ(BoxAt(w->ACOLS, 2).IMAGESPEC, FullBoxImageSpec().leftJustified(72));
    // The old picture went before the new ones came: one per picture spec.
    EXPECT_EQ(PictureControls(w), 4);
    EXPECT_EQ(PictureControls(w), PictureSpecs(w->ACOLS));
    w->SETFORM(text, image);
    EXPECT_EQ(PictureControls(w), 4);
    ACONTROL* header = w->AIHANS[0].GET();
    ASSERT_TRUE(header);
    EXPECT_EQ(header->TOOLTIPTEXT(), "Image - ");
    EXPECT_EQ(header->RECTIN(w).size(), QSize(54, 45));
    // Formatting writes nothing.
    EXPECT_TRUE(Read("bsets.dbf", {"THD"})[0][0].trimmed().isEmpty());
}

// The set picked from the list is renamed or deleted at another workstation
// before the set editor reads it: the editor says that the set is no longer
// there under that name and does not open, on an empty set or any other.
TEST_F(SetEditTest, ASetNoLongerThereUnderThePickedNameOpensNoWindowAndSaysSo)
{
    const struct {
        const char* NAME;
        std::function<bool()> ELSEWHERE;
    } cases[] = {
        {"renamed", [] { return RENAMESET("Numbers", "Counted") == RENAMERESULT::RENAMED; }},
        {"deleted", [] { return DELETESET("Numbers") == 5; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.NAME);
        MakeSets({SetRecords("Numbers (default)"), SetRecords("Numbers")});
        MakeLayouts({"Numbers"});
        ASSERT_TRUE(c.ELSEWHERE());
        const QByteArray dbf = Bytes("bsets.dbf"), dbt = Bytes("bsets.dbt");
        warnings.clear();
        errors.clear();
        choice = SETCHOICE{true, "Numbers", false};
        shell->OPENBINGOSET();
        EXPECT_TRUE(shell->CHILDREN().isEmpty());
        EXPECT_TRUE(MenuItemEnabled());
        ASSERT_EQ(warnings.size(), 1) << warnings.join(" ; ").toStdString();
        EXPECT_EQ(warnings[0].toStdString(),
                  "Set not found|The set \"Numbers\" is no longer in bsets.dbf under that name: it was renamed or "
                  "deleted at another workstation since it was chosen.\n\nThe set editor does not open.");
        EXPECT_TRUE(errors.isEmpty()) << errors.join(" | ").toStdString();
        EXPECT_NE(shell->GETSTATUSBAR()->MESSAGE(), "Click on box to edit");
        EXPECT_EQ(Bytes("bsets.dbf"), dbf);
        EXPECT_EQ(Bytes("bsets.dbt"), dbt);
    }
}

// Another workstation deletes a set that lies before the open set in
// bsets.dbf: the pack moves the open set's records. The window's Saves find
// the set where its name and its values (as read, then as last saved) are
// now, and write it there, after one pack and after the next; the sets
// after it keep their values.
TEST_F(SetEditTest, SavesAfterAPackElsewhereMovedTheSetsRecordsWriteTheSetWhereItIs)
{
    MakeSets({SetRecords("Numbers (default)", {{"IT2", "standard.bmp"}}), SetRecords("Animals", {{"IT2", "lion.bmp"}}),
              SetRecords("Numbers"), SetRecords("Fruit", {{"IT2", "apple.bmp"}})});
    BINGOSET* w = Open("Numbers");
    ASSERT_TRUE(w && w->OPENED());
    const SETCOLUMNS fruit = GETSET("Fruit").COLUMNS;
    const struct {
        const char* DELETED;   // elsewhere, before the Save
        const char* TEXT;      // the window's change
        QList<int> RECORDS;    // where the set is then
    } saves[] = {
        {"Animals", "first", {6, 7, 8, 9, 10}},
        {"Numbers (default)", "second", {1, 2, 3, 4, 5}},
    };
    for (const auto& c : saves) {
        SCOPED_TRACE(c.TEXT);
        ASSERT_EQ(DELETESET(c.DELETED), 5);
        BoxAt(w->ACOLS, 7).TEXT = c.TEXT;
        w->LCHANGE = true;
        warnings.clear();
        EXPECT_TRUE(w->SAVE(true)) << warnings.join(" ; ").toStdString();
        EXPECT_TRUE(warnings.isEmpty()) << warnings.join(" ; ").toStdString();
        const LOADEDSET now = GETSET("Numbers");
        EXPECT_EQ(now.RECORDS, c.RECORDS);
        EXPECT_TRUE(now.COLUMNS == w->ACOLS);
        EXPECT_TRUE(GETSET("Fruit").COLUMNS == fruit);
    }
    w->LCHANGE = false;
    EXPECT_TRUE(w->CLOSEWINDOW());
}

// Another workstation saves the set, or deletes it and makes a set anew
// under its name, or (after a pack) gives its name to another set, while
// the window has it open with a change. Save writes nothing at first: it
// asks whether to write over the set as it is now (with no lock held: the
// other workstation saves the set again while the question is up), and No
// writes nothing and keeps the change; Yes writes over it only while it
// holds what it held when the question was asked, so a save elsewhere
// meanwhile asks again; then Yes writes, and the set as written is what
// the next Save expects.
TEST_F(SetEditTest, SaveOfASetChangedElsewhereAsksBeforeItWritesOverIt)
{
    const QString changed = QStringLiteral("The set \"Numbers\" in bsets.dbf no longer holds what this window read or "
                                           "last saved: it was saved at another workstation since (or renamed or "
                                           "deleted there, and another set given its name). Write your changes over "
                                           "it?");
    const QString another = QStringLiteral("The set \"Numbers\" in bsets.dbf is not the set this window read: that set "
                                           "was renamed or deleted at another workstation, and another set has been "
                                           "given its name since. Write your changes over that set?");
    const struct {
        const char* NAME;
        std::function<bool()> ELSEWHERE;
        QString ASKED;
    } cases[] = {
        {"saved elsewhere", [] { return SaveSetAsItStands("Numbers", Marked(GETSET("Numbers").COLUMNS, "theirs ")); },
         changed},
        {"deleted, then a new set added under its name into its very records",
         [] { return DELETESET("Numbers") == 5 && ADDSET("Numbers", TEXTONLY); }, changed},
        {"deleted, then another set copied under its name into its very records",
         [] { return DELETESET("Numbers") == 5 && COPYSET("Numbers", GETSET("Fruit").COLUMNS).OK; }, changed},
        {"a set before it deleted, then it renamed and one before it renamed to its name",
         [] {
             return DELETESET("Animals") == 5 && RENAMESET("Numbers", "Counted") == RENAMERESULT::RENAMED
                    && RENAMESET("Fruit", "Numbers") == RENAMERESULT::RENAMED;
         },
         changed},
        {"renamed, then a set added after it renamed to its name",
         [] {
             return COPYSET("Last", GETSET("Fruit").COLUMNS).OK
                    && RENAMESET("Numbers", "Counted") == RENAMERESULT::RENAMED
                    && RENAMESET("Last", "Numbers") == RENAMERESULT::RENAMED;
         },
         another},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.NAME);
        MakeSets({SetRecords("Numbers (default)"), SetRecords("Animals", {{"IT2", "lion.bmp"}}),
                  SetRecords("Fruit", {{"IT2", "apple.bmp"}}), SetRecords("Numbers")});
        MakeLayouts({"Numbers"});
        BINGOSET* w = Open("Numbers");
        ASSERT_TRUE(w && w->OPENED());
        BoxAt(w->ACOLS, 7).TEXT = "kept";
        w->LCHANGE = true;
        const SETCOLUMNS edited = w->ACOLS;
        ASSERT_TRUE(c.ELSEWHERE());
        const QByteArray dbf = Bytes("bsets.dbf"), dbt = Bytes("bsets.dbt");
        // No: nothing written, the change kept.
        GuiTest::ClearBoxes();
        GuiTest::ResetSounds();
        warnings.clear();
        GuiTest::QueueBoxReply(BOXREPLYNO);
        EXPECT_FALSE(w->SAVE(true));
        ASSERT_EQ(BoxTitles(), QStringList{"Set changed elsewhere"});
        EXPECT_EQ(GuiTest::Boxes()[0].TEXT, c.ASKED);
        EXPECT_EQ(GuiTest::Boxes()[0].BUTTONS, BUTTONYESNO);
        EXPECT_TRUE(warnings.isEmpty()) << warnings.join(" | ").toStdString();
        EXPECT_EQ(GuiTest::BeepCount(), 0);
        EXPECT_EQ(Bytes("bsets.dbf"), dbf);
        EXPECT_EQ(Bytes("bsets.dbt"), dbt);
        EXPECT_FALSE(w->ISDESTROYED());
        EXPECT_TRUE(w->ACOLS == edited);
        EXPECT_TRUE(w->LCHANGE);
        // Yes, while another workstation (another process) saves the set
        // again as the question is up: asked again; then Yes writes.
        GuiTest::ClearBoxes();
        int asked = 0;
        bool savedThere = false;
        GuiTest::SetBoxHandler([&](const GuiTest::BoxRecord&) {
            if (asked++ != 0)
                return;
            fflush(nullptr);
            const pid_t pid = fork();
            if (pid == 0)
                _exit(SaveSetAsItStands("Numbers", Marked(GETSET("Numbers").COLUMNS, "again ")) ? 0 : 1);
            int status = -1;
            while (waitpid(pid, &status, 0) < 0) {
            }
            savedThere = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        });
        GuiTest::QueueBoxReply(BOXREPLYYES);
        GuiTest::QueueBoxReply(BOXREPLYYES);
        EXPECT_TRUE(w->SAVE(true)) << warnings.join(" | ").toStdString();
        GuiTest::SetBoxHandler({});
        EXPECT_TRUE(savedThere) << "the other workstation could not save while the question was up";
        EXPECT_EQ(BoxTitles(), (QStringList{"Set changed elsewhere", "Set changed elsewhere"}));
        EXPECT_EQ(GuiTest::Boxes()[1].TEXT, changed);
        EXPECT_EQ(GuiTest::BeepCount(), 1);
        EXPECT_TRUE(GETSET("Numbers").COLUMNS == edited);
        // The set as written is what the next Save expects: no question.
        GuiTest::ClearBoxes();
        BoxAt(w->ACOLS, 8).TEXT = "next";
        EXPECT_TRUE(w->SAVE(true));
        EXPECT_TRUE(GuiTest::Boxes().isEmpty());
        EXPECT_TRUE(GETSET("Numbers").COLUMNS == w->ACOLS);
        w->LCHANGE = false;
        editor.RESET();
    }
}

// A set unchanged elsewhere is written without a question, also after a
// delete of a set before it moved its records (found there by its name).
TEST_F(SetEditTest, SaveOfASetUnchangedElsewhereWritesWithoutAQuestion)
{
    for (const bool packed : {false, true}) {
        SCOPED_TRACE(packed ? "a set before it deleted" : "nothing done elsewhere");
        MakeSets({SetRecords("Numbers (default)"), SetRecords("Animals", {{"IT2", "lion.bmp"}}),
                  SetRecords("Numbers"), SetRecords("Fruit", {{"IT2", "apple.bmp"}})});
        BINGOSET* w = Open("Numbers");
        ASSERT_TRUE(w && w->OPENED());
        const SETCOLUMNS fruit = GETSET("Fruit").COLUMNS;
        if (packed) {
            ASSERT_EQ(DELETESET("Animals"), 5);
        }
        BoxAt(w->ACOLS, 7).TEXT = "written";
        GuiTest::ClearBoxes();
        warnings.clear();
        EXPECT_TRUE(w->SAVE(true));
        EXPECT_TRUE(GuiTest::Boxes().isEmpty());
        EXPECT_TRUE(warnings.isEmpty()) << warnings.join(" | ").toStdString();
        EXPECT_TRUE(GETSET("Numbers").COLUMNS == w->ACOLS);
        EXPECT_TRUE(GETSET("Fruit").COLUMNS == fruit);
        editor.RESET();
    }
}
