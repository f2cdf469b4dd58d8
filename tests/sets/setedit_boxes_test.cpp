// The set editor with its box editor: one box editor takes every clicked
// box, a pending box is written into the columns before the next box, a
// box editor the user closed is forgotten and the next click makes a new
// one, closing the set editor covers the box editor's pending box, and a
// picture dropped on the grid reaches a box editor open on that box.
#include "sets/setmanager_dlg.h"
#include "support/seams.h"
#include "setedit_fixture.h"

#include "render/text_controls.h"
#include "sets/boxedit.h"

#include <QDir>

TEST_F(SetEditTest, OneBoxEditorTakesEveryClickedBoxAndWritesItsPendingBoxFirst)
{
    MakeSets({SetRecords("Numbers (default)")});
    BINGOSET* w = Open("Numbers (default)");
    ASSERT_TRUE(w);
    EXPECT_FALSE(w->OBOXWIN.GET());
    Click(w, Centre(w, 2));
    BINGOBOX* box = w->OBOXWIN.GET();
    ASSERT_TRUE(box);
    EXPECT_EQ(shell->OBBOX.GET(), box);
    EXPECT_EQ(box->NBOXNO, 2);
    EXPECT_EQ(box->CDATA, "1");
    EXPECT_TRUE(box->ISVISIBLE());
    // An edit in the box editor, then a click on the header of I.
    ASSERT_TRUE(box->OEDIT1());
    box->OEDIT1()->TEXTVALUE("one");
    box->LCHANGE = true;
    Click(w, Centre(w, 17));
    EXPECT_EQ(w->OBOXWIN.GET(), box);
    EXPECT_EQ(box->NBOXNO, 17);
    EXPECT_EQ(box->CDATA, "I");
    EXPECT_EQ(BoxAt(w->ACOLS, 2).TEXT, "one");
    EXPECT_TRUE(w->LCHANGE);
    // A click outside every cell writes the pending box and keeps the selection.
    box->OEDIT1()->TEXTVALUE("Eye");
    box->LCHANGE = true;
    Click(w, QPoint(w->ABOXS[15].X + 70, 5));
    EXPECT_EQ(w->NSELBOX, 17);
    EXPECT_EQ(BoxAt(w->ACOLS, 17).TEXT, "Eye");
    EXPECT_FALSE(box->LCHANGE);
}

TEST_F(SetEditTest, AClosedBoxEditorIsForgottenAndTheNextClickMakesANewOne)
{
    MakeSets({SetRecords("Numbers (default)")});
    BINGOSET* w = Open("Numbers (default)");
    ASSERT_TRUE(w);
    Click(w, Centre(w, 40));
    BINGOBOX* first = w->OBOXWIN.GET();
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->CLOSEWINDOW());
    EXPECT_FALSE(w->OBOXWIN.GET());
    EXPECT_FALSE(shell->OBBOX.GET());
    EXPECT_EQ(w->NSELBOX, 0);
    Click(w, Centre(w, 41));
    BINGOBOX* second = w->OBOXWIN.GET();
    ASSERT_TRUE(second);
    EXPECT_FALSE(second->ISDESTROYED());
    EXPECT_EQ(second->NBOXNO, 41);
    EXPECT_EQ(shell->OBBOX.GET(), second);
    // Closing the set editor closes the box editor too.
    EXPECT_TRUE(w->CLOSEWINDOW());
    EXPECT_FALSE(shell->OBBOX.GET());
    EXPECT_TRUE(MenuItemEnabled());
}

TEST_F(SetEditTest, ClosingTheSetEditorAsksAboutTheBoxEditorsPendingBox)
{
    MakeSets({SetRecords("Numbers (default)")});
    BINGOSET* w = Open("Numbers (default)");
    ASSERT_TRUE(w);
    Click(w, Centre(w, 70));
    BINGOBOX* box = w->OBOXWIN.GET();
    ASSERT_TRUE(box && box->OEDIT1());
    box->OEDIT1()->TEXTVALUE("sixty-five");
    box->LCHANGE = true;
    EXPECT_FALSE(w->LCHANGE);
    GuiTest::ClearBoxes();
    GuiTest::QueueBoxReply(BOXREPLYYES);
    EXPECT_TRUE(w->CLOSEWINDOW());
    EXPECT_EQ(BoxTitles(), QStringList{"Changes have been made."});
    EXPECT_EQ(Read("bsets.dbf", {"TT5"})[4][0], "sixty-five");
    EXPECT_FALSE(shell->OBBOX.GET());
}

TEST_F(SetEditTest, APictureDroppedOnTheGridReachesTheBoxEditorOpenOnThatBox)
{
    QDir().mkpath(root + "assets");
    MakeSets({SetRecords("Numbers (default)", {{"IM3", FullBoxImageSpec()}, {"IT3", "apple.bmp"}})});
    WritePicture(root + "assets/apple.bmp", 8, 8, [](int, int) { return qRgb(0, 0, 200); });
    WritePicture(root + "lion.bmp", 8, 8, [](int, int) { return qRgb(200, 0, 0); });
    BINGOSET* w = Open("Numbers (default)");
    ASSERT_TRUE(w);
    Click(w, Centre(w, 52));
    BINGOBOX* box = w->OBOXWIN.GET();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->CINAME, "apple.bmp");
    w->DROPONBOX(52, {root + "lion.bmp"});
    EXPECT_EQ(box->CINAME, "lion.bmp");
    // Its later save writes the dropped name back, not the old one.
    box->LCHANGE = true;
    Click(w, Centre(w, 53));
    EXPECT_EQ(BoxAt(w->ACOLS, 52).IMAGEFILE, "lion.bmp");
    // A drop on another box leaves the box editor's box alone.
    w->DROPONBOX(BoxNumber(1, 4), {root + "assets/apple.bmp"});
    EXPECT_EQ(box->NBOXNO, 53);
    EXPECT_TRUE(box->CINAME.isEmpty());
}

TEST_F(SetEditTest, TheSetManagerCancelledLeavesNoSetEditor)
{
    MakeSets({SetRecords("Numbers (default)")});
    TESTSEAMS::DEFAULT(SetChooser());
    int shown = 0;
    GuiTest::SetModalHandler([&](DIALOGWINDOW* d) {
        ++shown;
        EXPECT_EQ(d->CAPTION(), "Select bingo set");
        d->ENDDIALOG(0);
    });
    shell->OPENBINGOSET();
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(shell->CHILDREN().isEmpty());
    EXPECT_TRUE(MenuItemEnabled());
}
