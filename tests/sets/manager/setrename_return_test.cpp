// The set manager's "Rename a set" dialog from the keyboard: Return in the
// name field presses "&OK", as it does in "Name a new set", with the same
// checks as a click.
#include "fixture.h"

#include "support/input.h"

TEST_F(SetManagerTest, ReturnInTheRenameNameFieldPressesOk)
{
    const struct {
        const char* typed;
        bool renamed;
        int warnings;
    } cases[] = {
        {"Beasts", true, 0},
        {"numbers (default)", false, 1},   // a listed name: refused, then cancelled
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        MakeSets({SetRecords("Numbers (default)"), SetRecords("Animals")});
        MakeLayouts({"Animals"});
        GuiTest::ClearBoxes();
        bool stayedOpen = false;
        Script({Manager([](SELECTSET* d) {
                    Click(d, "PUSHBUTTON3");
                    Click(d, "PUSHBUTTON1");
                }),
                [&](DIALOGWINDOW* d) {
                    EXPECT_EQ(d->CAPTION(), "Rename a set");
                    Type(d, QString::fromLatin1(c.typed));
                    CONTROL* edit = d->CONTROLBYNAME(QStringLiteral("SINGLELINEEDIT1"));
                    ASSERT_NE(edit, nullptr);
                    PressReturn(edit);
                    stayedOpen = d->RESULT() != 1;
                    if (stayedOpen)
                        Click(d, "PUSHBUTTON2");
                }});
        CHOOSESET(nullptr, "Animals");
        EXPECT_EQ(stayedOpen, !c.renamed);
        EXPECT_EQ(GuiTest::Boxes().size(), c.warnings);
        EXPECT_EQ(GETSET("Beasts").FOUND, c.renamed ? 5 : 0);
        EXPECT_EQ(GETSET("Animals").FOUND, c.renamed ? 0 : 5);
    }
}
