/*
 * Tests the "Name a new set" dialog, reached through ASKNEWCOPYNAME, DLGNEWCOPY directly, and the
 * set manager's "&Add New". Each dialog run takes its step from the fixture's script. A name is
 * refused with a warning box when it matches a set in bsets.dbf after trimming, whatever its
 * letter case, and with a beep when blank. An accepted name comes back trimmed and cut to 25
 * characters. Return in the name field runs the same checks as "&OK".
 */
#include "fixture.h"
#include "support/input.h"

using NewCopyTest = SetManagerTest;

TEST_F(NewCopyTest, TheCopysNameMustBeFreeInTheSetsTable)
{
    MakeSets({SetRecords("Numbers (default)", {}, {{"SETX", "1"}}), SetRecords("Animals 2"),
              SetRecords("Animals")});
    // The raw bytes of the three tables are taken here and compared after every case, to show that
    // neither an accepted nor a refused name writes anything.
    const auto before = Tables();
    struct Case {
        const char* typed;
        bool accepted;
        const char* name;
        // Example of the 25-character cut: "Twenty-six characters long" is 26 characters and comes
        // back as "Twenty-six characters lon".
        int warnings, beeps;
    } cases[] = {
        {"Animals", false, "", 1, 0},             // the set being edited
        {"numbers (DEFAULT)", false, "", 1, 0},   // a standard set, any letter case
        {"  Animals 2 ", false, "", 1, 0},
        {"", false, "", 0, 1},
        {"   ", false, "", 0, 1},
        {"Animal", true, "Animal", 0, 0},         // the beginning of a name is free
        {"  Beasts  ", true, "Beasts", 0, 0},
        {"Twenty-six characters long", true, "Twenty-six characters lon", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        GuiTest::ClearBoxes();
        GuiTest::ResetSounds();
        shown.clear();
        Script({[&](DIALOGWINDOW* d) {
            Type(d, c.typed);
            Click(d, "PUSHBUTTON1");
            // RESULT 1 means "&OK" closed the dialog; any other value means the name was refused
            // and the dialog is still open.
            if (d->RESULT() != 1)
                Click(d, "PUSHBUTTON2");   // it stayed open
        }});
        // The sentinel shows that a refused name leaves the caller's string unchanged.
        QString name = "untouched";
        EXPECT_EQ(ASKNEWCOPYNAME(nullptr, &name), c.accepted);
        EXPECT_EQ(name, c.accepted ? QString(c.name) : QString("untouched"));
        EXPECT_EQ(shown, QStringList{"Name a new set"});
        EXPECT_EQ(GuiTest::BeepCount(), c.beeps);
        ASSERT_EQ(GuiTest::Boxes().size(), c.warnings);
        if (c.warnings) {
            EXPECT_EQ(GuiTest::Boxes()[0].TITLE, "A set with that name already exists.");
            EXPECT_EQ(GuiTest::Boxes()[0].TEXT, "Please enter a different name.");
        }
    }
    EXPECT_EQ(Tables(), before);   // the dialog writes nothing
}

TEST_F(NewCopyTest, CancelAndCheckName)
{
    MakeSets({SetRecords("Animals")});
    Script({ClickStep("PUSHBUTTON2")});
    QString name;
    EXPECT_FALSE(ASKNEWCOPYNAME(nullptr, &name));
    EXPECT_EQ(name, "");

    // Built without the modal handler, so CHECKNAME is called on its own. "ANIMALS " matches
    // "Animals" once trimmed and compared without case.
    DLGNEWCOPY d(nullptr);
    EXPECT_EQ(d.CAPTION(), "Name a new set");
    Type(&d, "ANIMALS ");
    EXPECT_FALSE(d.CHECKNAME());
    Type(&d, "Animals too");
    EXPECT_TRUE(d.CHECKNAME());
}

// "&OK" is the default button of both "Name a new set" dialogs: Return in
// the name field presses it, with the same checks as a click.
TEST_F(NewCopyTest, ReturnInTheNameFieldPressesOk)
{
    MakeSets({SetRecords("Numbers (default)"), SetRecords("Animals")});
    auto typeAndReturn = [](const char* typed) {
        return [typed](DIALOGWINDOW* d) {
            EXPECT_EQ(d->CAPTION(), "Name a new set");
            Type(d, QString::fromLatin1(typed));
            CONTROL* edit = d->CONTROLBYNAME(QStringLiteral("SINGLELINEEDIT1"));
            ASSERT_NE(edit, nullptr);
            PressReturn(edit);
            if (d->RESULT() != 1)
                Click(d, "PUSHBUTTON2");   // refused: it stayed open
        };
    };
    // The copy's name.
    const struct {
        const char* typed;
        bool accepted;
        int warnings;
    } cases[] = {{"Birds", true, 0}, {"animals", false, 1}};
    for (const auto& c : cases) {
        GuiTest::ClearBoxes();
        Script({typeAndReturn(c.typed)});
        QString name;
        EXPECT_EQ(ASKNEWCOPYNAME(nullptr, &name), c.accepted) << c.typed;
        EXPECT_EQ(name, c.accepted ? QString::fromLatin1(c.typed) : QString()) << c.typed;
        EXPECT_EQ(GuiTest::Boxes().size(), c.warnings) << c.typed;
    }
    // A new set from the set manager's "&Add New".
    Script({Manager([](SELECTSET* d) { Click(d, "PUSHBUTTON5"); }), typeAndReturn("Fish")});
    // The two steps run in the order the dialogs start: first the manager, whose PUSHBUTTON5 opens
    // the name dialog, then that name dialog.
    const SETCHOICE got = CHOOSESET(nullptr, "Animals");
    EXPECT_TRUE(got.CHOSEN);
    EXPECT_TRUE(got.LNEW);
    EXPECT_EQ(got.SID, "Fish");
}
