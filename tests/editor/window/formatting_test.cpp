// The text-formatting commands on the rich-text field being edited: each
// writes only the attribute it changes and marks the layout changed.
#include "fixture.h"

#include "render/font_dialog.h"
#include "render/rich_field.h"
#include "support/layoutsession.h"

namespace {

// Each test first calls OpenField, which stores and opens the layout and sets the fixture's w;
// every check after that works on that one window.
class FormattingTest : public BingoTest {
protected:
    // A custom layout with one rich-text field, in TEXT MODE, the field being
    // edited with its whole text selected: 11.5 points, struck out, raised.
    MULTIRICH* OpenField()
    {
        // The stored layout has a single field, built from the first of FiveKindSpecs and
        // FiveKindTexts, so the rich control is looked up in slot 1.
        StoreLayout("BI50", "Text", {FiveKindSpecs().at(0)}, {FiveKindTexts().at(0)});
        Choose(1, "BI50", "Text");
        w = Open("OPENBINGOCUSTOM");
        if (!w)
            return nullptr;
        w->EDITFORM();
        auto* rich = dynamic_cast<MULTIRICH*>(w->CONTROLOF(1));
        if (!rich)
            return nullptr;
        // The field is selected before SELECTALL so that the formatting commands act on this field
        // and its whole text.
        LayoutTesting::Select(w, rich);
        rich->SELECTALL();
        CHARFORMAT cf;
        // The mask also takes in italic, so italic comes on alongside strikeout; the tests then
        // check that each command keeps it.
        cf.dwMask = CFM_SIZE | CFM_STRIKEOUT | CFM_OFFSET | CFM_ITALIC;
        // CHARFORMAT heights are in twentieths of a point, so 230 is 11.5 points and 12 points
        // later reads back as 240.
        cf.yHeight = 230;
        cf.yOffset = 40;
        cf.dwEffects = CFE_STRIKEOUT | CFE_ITALIC;
        rich->SETCHARFORMAT(cf, SCF_SELECTION);
        // The setup's own SETCHARFORMAT would otherwise leave LCHANGE set, and every later check
        // of LCHANGE would pass regardless of the command.
        LayoutTesting::MarkUnchanged(w);
        return rich;
    }
    // Checks the three starting attributes that no command in these tests is meant to touch.
    static void ExpectKept(const CHARFORMAT& f)
    {
        EXPECT_TRUE(f.dwEffects & CFE_STRIKEOUT);
        EXPECT_EQ(f.yOffset, 40);
        EXPECT_EQ(f.yHeight, 230);
    }
    // The window is null until OpenField opens it.
    BINGO* w = nullptr;
};

// Pairs a command name with the CFE_ effect bit that running it should turn on.
struct TOGGLECASE {
    const char* COMMAND;
    unsigned EFFECT;
};

TEST_F(FormattingTest, EachToggleWritesItsAttributeAloneAndMarksTheLayoutChanged)
{
    MULTIRICH* rich = OpenField();
    ASSERT_NE(rich, nullptr);
    const TOGGLECASE cases[] = {{"FONTBOLD", CFE_BOLD}, {"FONTUNDERLINE", CFE_UNDERLINE}};
    for (const TOGGLECASE& c : cases) {
        // The flag is cleared before each command, so each LCHANGE check covers that command
        // alone.
        LayoutTesting::MarkUnchanged(w);
        w->RUNCOMMAND(QString::fromLatin1(c.COMMAND));
        const CHARFORMAT f = rich->GETCHARFORMAT(true);
        EXPECT_TRUE(f.dwEffects & c.EFFECT) << c.COMMAND;
        EXPECT_TRUE(f.dwEffects & CFE_ITALIC) << c.COMMAND;
        ExpectKept(f);
        EXPECT_TRUE(w->LCHANGE()) << c.COMMAND;
    }
    // The shell's bold flag follows the field, which the first FONTBOLD turned bold.
    EXPECT_TRUE(shell->LBOLD);
    // Bold again takes bold off and keeps the rest.
    w->RUNCOMMAND(QStringLiteral("FONTBOLD"));
    const CHARFORMAT f = rich->GETCHARFORMAT(true);
    EXPECT_FALSE(f.dwEffects & CFE_BOLD);
    EXPECT_TRUE(f.dwEffects & CFE_UNDERLINE);
    ExpectKept(f);
    EXPECT_FALSE(shell->LBOLD);
}

TEST_F(FormattingTest, FaceSizeAndColourOfTheCurrentFormat)
{
    MULTIRICH* rich = OpenField();
    ASSERT_NE(rich, nullptr);
    shell->NRED = 200;
    shell->NGREEN = 10;
    shell->NBLUE = 20;
    // With 3, the colour comes from the shell's NRED, NGREEN and NBLUE set just above.
    w->RTFSETFONT(rich, 3);
    CHARFORMAT f = rich->GETCHARFORMAT(true);
    EXPECT_EQ(f.crTextColor, RGBCOLOR(200, 10, 20));
    ExpectKept(f);
    EXPECT_TRUE(w->LCHANGE());
    shell->NPTS = 12;
    // With 2, the size comes from NPTS: 12 points, read back below as 240.
    w->RTFSETFONT(rich, 2);
    f = rich->GETCHARFORMAT(true);
    EXPECT_EQ(f.yHeight, 240);
    EXPECT_TRUE(f.dwEffects & CFE_STRIKEOUT);
    EXPECT_EQ(f.yOffset, 40);
    // A control of another kind is left alone.
    LayoutTesting::MarkUnchanged(w);
    w->RTFSETFONT(nullptr, 2);
    EXPECT_FALSE(w->LCHANGE());
}

TEST_F(FormattingTest, AlignmentCommandsSetTheParagraphsAndTheButtons)
{
    MULTIRICH* rich = OpenField();
    ASSERT_NE(rich, nullptr);
    // Left comes last, right after justify, so every command in the list moves the alignment away
    // from the one before it.
    const std::pair<const char*, int> cases[] = {
        {"TEXTCENTER", PFA_CENTER}, {"TEXTRIGHT", PFA_RIGHT}, {"TEXTJUSTIFY", PFA_JUSTIFY}, {"TEXTLEFT", PFA_LEFT}};
    for (const auto& [command, pfa] : cases) {
        LayoutTesting::MarkUnchanged(w);
        w->RUNCOMMAND(QString::fromLatin1(command));
        EXPECT_EQ(rich->ALIGNMENT(), pfa) << command;
        EXPECT_EQ(shell->NALIGN, pfa) << command;
        EXPECT_TRUE(w->LCHANGE()) << command;
    }
}

// OK in the font dialog with only the colour touched writes the colour and
// leaves an 11.5-point size, strikeout and italic as they were.
TEST_F(FormattingTest, TheFontDialogWritesOnlyWhatWasTouched)
{
    MULTIRICH* rich = OpenField();
    ASSERT_NE(rich, nullptr);
    int shownSize = 0;
    // The handler answers every modal dialog opened while the command runs and leaves dialogs
    // other than the font dialog untouched.
    GuiTest::SetModalHandler([&](DIALOGWINDOW* d) {
        auto* font = dynamic_cast<NEWGETFONT*>(d);
        if (!font)
            return;
        shownSize = font->NSIZE;
        font->NRED = 0;
        font->NGREEN = 0;
        font->NBLUE = 255;
        // LCCOLOR marks the colour as the one thing changed in the dialog.
        font->LCCOLOR = true;
        font->ENDDIALOG(1);
    });
    w->RUNCOMMAND(QStringLiteral("SELECTFONT"));
    // The handler is cleared so that it cannot answer dialogs in later steps.
    GuiTest::SetModalHandler({});
    // For 11.5 points the dialog is expected to show 11.
    EXPECT_EQ(shownSize, 11);
    const CHARFORMAT f = rich->GETCHARFORMAT(true);
    EXPECT_EQ(f.crTextColor, RGBCOLOR(0, 0, 255));
    EXPECT_TRUE(f.dwEffects & CFE_ITALIC);
    ExpectKept(f);
    EXPECT_TRUE(w->LCHANGE());
    EXPECT_EQ(shell->NBLUE, 255);

    // Cancel changes nothing.
    LayoutTesting::MarkUnchanged(w);
    GuiTest::SetModalHandler([](DIALOGWINDOW* d) { d->ENDDIALOG(2); });
    w->RUNCOMMAND(QStringLiteral("SELECTFONT"));
    GuiTest::SetModalHandler({});
    EXPECT_FALSE(w->LCHANGE());
    // The blue written by the earlier OK is still there after the cancelled pass.
    EXPECT_EQ(rich->GETCHARFORMAT(true).crTextColor, RGBCOLOR(0, 0, 255));
}

} // namespace
