// The windows forms of the helpers, on real tool bars and list boxes.
#include "render/guihelpers.h"

#include <gtest/gtest.h>

TEST(GuiHelpers, WinStatusReadsTheToolBarOfAFrame)
{
    SHELLWINDOW shell;
    EXPECT_EQ(WINSTATUS(&shell), " ");   // no tool bar
    TOOLBAR bar;
    for (int cmd : {CMDEDITLAYOUT, CMDEDITFORM, CMDFORMVIEW, CMDEDITBACK})
        bar.APPENDITEM(cmd - 13100, cmd);
    shell.SETTOOLBAR(&bar);
    EXPECT_EQ(WINSTATUS(&shell), " ");
    bar.DISABLEITEM(CMDEDITLAYOUT);
    EXPECT_EQ(WINSTATUS(&shell), "SELECT MODE - Click '?' for options");
    bar.DISABLEITEM(CMDFORMVIEW);
    EXPECT_EQ(WINSTATUS(&shell), "PREVIEW MODE - Click '?' for options");
    EXPECT_EQ(WINSTATUS(nullptr), " ");
    shell.SETTOOLBAR(nullptr);
}

TEST(GuiHelpers, FindItemCsSelectsByPrefix)
{
    SHELLWINDOW shell;
    LISTBOX* list = new LISTBOX(&shell, 100, "LISTBOX1", QPoint(0, 0), QSize(100, 100));
    list->ADDITEM("Animals");
    list->ADDITEM("Numbers (default)");
    EXPECT_EQ(FINDITEMCS(list, "Numbers"), 2);
    EXPECT_EQ(list->CURRENTITEMNO(), 2);
    EXPECT_EQ(FINDITEMCS(list, "numbers"), 0);
    EXPECT_EQ(list->CURRENTITEMNO(), 0);
    EXPECT_EQ(FINDITEMCS(list, ""), 1);
    EXPECT_EQ(FINDITEMCS(nullptr, "x"), 0);
}
