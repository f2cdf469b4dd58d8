// The windows forms of the helpers, on real tool bars and list boxes.
#include "render/guihelpers.h"
#include "support/scripted.h"

#include <gtest/gtest.h>

TEST(GuiHelpers, WinStatusReadsTheToolBarOfAFrame)
{
    SHELLWINDOW shell;
    // A frame without a tool bar reports a single blank.
    EXPECT_EQ(WINSTATUS(&shell), " ");   // no tool bar
    TOOLBAR bar;
    // Each mode button is added under its own command; with none disabled the status is still a
    // blank.
    for (int cmd : {CMDEDITLAYOUT, CMDEDITFORM, CMDFORMVIEW, CMDEDITBACK})
        bar.APPENDITEM(cmd - 13100, cmd);
    shell.SETTOOLBAR(&bar);
    EXPECT_EQ(WINSTATUS(&shell), " ");
    bar.DISABLEITEM(CMDEDITLAYOUT);
    EXPECT_EQ(WINSTATUS(&shell), "SELECT MODE - Click '?' for options");
    // With both layout and preview disabled, preview names the mode.
    bar.DISABLEITEM(CMDFORMVIEW);
    EXPECT_EQ(WINSTATUS(&shell), "PREVIEW MODE - Click '?' for options");
    EXPECT_EQ(WINSTATUS(nullptr), " ");
    // Detach the bar first: locals are destroyed in reverse order, so bar goes before shell.
    shell.SETTOOLBAR(nullptr);
}

TEST(GuiHelpers, FindItemCsSelectsByPrefix)
{
    SHELLWINDOW shell;
    LISTBOX* list = new LISTBOX(&shell, 100, "LISTBOX1", QPoint(0, 0), QSize(100, 100));
    list->ADDITEM("Animals");
    list->ADDITEM("Numbers (default)");
    // Item numbers count from 1, the match is a case-kept prefix, and a miss returns 0 and leaves
    // nothing selected.
    EXPECT_EQ(FINDITEMCS(list, "Numbers"), 2);
    EXPECT_EQ(list->CURRENTITEMNO(), 2);
    EXPECT_EQ(FINDITEMCS(list, "numbers"), 0);
    EXPECT_EQ(list->CURRENTITEMNO(), 0);
    // An empty text is a prefix of every item, so the first one matches.
    EXPECT_EQ(FINDITEMCS(list, ""), 1);
    EXPECT_EQ(FINDITEMCS(nullptr, "x"), 0);
}

TEST(GuiHelpers, SaverAsksAndMapsTheReply)
{
    // Scripted mode answers message boxes from the queue and records each box shown.
    GuiTest::SetScripted(true);
    GuiTest::ClearBoxes();
    GuiTest::QueueBoxReply(BOXREPLYYES);
    // Yes, No and Cancel map to 1, 2 and 3; a blank title gets the default title.
    EXPECT_EQ(SAVER(nullptr, "   "), 1);
    GuiTest::QueueBoxReply(BOXREPLYNO);
    EXPECT_EQ(SAVER(nullptr, "Changes to Bingo card"), 2);
    GuiTest::QueueBoxReply(BOXREPLYCANCEL);
    EXPECT_EQ(SAVER(nullptr), 3);
    const QList<GuiTest::BoxRecord> boxes = GuiTest::Boxes();
    ASSERT_EQ(boxes.size(), 3);
    EXPECT_EQ(boxes[0].TITLE, "Changes have been made.");
    EXPECT_EQ(boxes[0].TEXT, "Save those changes?");
    EXPECT_EQ(boxes[0].BUTTONS, BUTTONYESNOCANCEL);
    EXPECT_EQ(boxes[0].ICON, BOXICONQUESTIONMARK);
    EXPECT_EQ(boxes[1].TITLE, "Changes to Bingo card");
    // Turn scripted mode back off for the tests that follow.
    GuiTest::SetScripted(false);
}
