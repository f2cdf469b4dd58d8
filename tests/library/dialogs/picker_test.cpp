/*
 * Tests SELECTIMAGE and the picker dialog, DLGBIMAGES, that it shows. Pick installs a modal
 * handler that records the picker's caption, selection and preview as first shown, then plays the
 * test's steps on it and returns what SELECTIMAGE handed back. PUSHBUTTON1 selects, PUSHBUTTON2
 * deletes and PUSHBUTTON3 cancels. An empty result means nothing was picked.
 */
#include "fixture.h"

class PicturePicker : public PictureDialogsTest {
protected:
    // SELECTIMAGE with the user's steps played on the picker it shows.
    QString Pick(const QString& first, const std::function<void(DLGBIMAGES*)>& steps, const QString& caption = {})
    {
        GuiTest::SetModalHandler([&](DIALOGWINDOW* dlg) {
            auto* picker = dynamic_cast<DLGBIMAGES*>(dlg);
            // Any other modal dialog, such as a delete question's box, is ended with 0.
            if (!picker) {
                dlg->ENDDIALOG(0);
                return;
            }
            shownCaption = picker->CAPTION();
            shownSelected = picker->SELECTEDNAME();
            shownPreview = Previewed(picker);
            steps(picker);
        });
        const QString got = SELECTIMAGE(&owner, first, caption);
        // The handler captures this call's steps by reference, so it is removed before Pick
        // returns.
        GuiTest::SetModalHandler({});
        return got;
    }
    static void Select(DLGBIMAGES* p) { Click(p, "PUSHBUTTON1"); }

    DATAWINDOW owner{nullptr};
    QString shownCaption, shownSelected, shownPreview;
};

TEST_F(PicturePicker, OpensOnTheGivenNameOrTheFirstEntry)
{
    Picture("apple.bmp");
    Picture("pear.jpg");
    Picture("Banana.tif");
    struct Case {
        QString first;
        const char* selected;
    } cases[] = {
        {"apple.bmp", "apple.bmp"},
        {"PEAR.JPG", "pear.jpg"},
        {"missing.bmp", "apple.bmp"},
        {"freespot.bmp\r\nsecond line", "apple.bmp"},
        {"..\\apple.bmp", "apple.bmp"},
        {"", "apple.bmp"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Pick(c.first, Select), c.selected) << c.first.toStdString();
        EXPECT_EQ(shownSelected, c.selected);
        EXPECT_EQ(shownPreview, c.selected);
        EXPECT_EQ(shownCaption, "Select image");
    }
}

TEST_F(PicturePicker, ReturnsTheChosenEntryOrNothing)
{
    Picture("apple.bmp");
    Picture("pear.jpg");
    Picture("plum.pcx.bmp");
    // A given caption replaces the default "Select image".
    EXPECT_EQ(Pick("apple.bmp", [](DLGBIMAGES* p) { Choose(p, "pear.jpg"); Select(p); }, "Image files"), "pear.jpg");
    EXPECT_EQ(shownCaption, "Image files");

    EXPECT_EQ(Pick("apple.bmp", [](DLGBIMAGES* p) { Choose(p, "pear.jpg"); Click(p, "PUSHBUTTON3"); }), "");
    // Closed without a button.
    EXPECT_EQ(Pick("apple.bmp", [](DLGBIMAGES* p) { p->ENDDIALOG(0); }), "");

    // "BMP" unticked while apple.bmp is shown: entry 1 of the rebuilt list.
    EXPECT_EQ(Pick("apple.bmp", [](DLGBIMAGES* p) { Click(p, "CHECKBOX1"); Select(p); }), "pear.jpg");
    // Nothing listed: the picture last shown.
    EXPECT_EQ(Pick("plum.pcx.bmp", [](DLGBIMAGES* p) {
        for (const char* box : {"CHECKBOX1", "CHECKBOX2", "CHECKBOX3", "CHECKBOX4"})
            Click(p, box);
        Select(p);
    }), "plum.pcx.bmp");
}

TEST_F(PicturePicker, AnEmptyFolderGivesNothing)
{
    EXPECT_EQ(Pick("apple.bmp", Select), "");
    EXPECT_EQ(shownSelected, "");
}

TEST_F(PicturePicker, APictureDeletedInThePickerIsNeverReturned)
{
    Picture("apple.bmp");
    Picture("pear.jpg");
    // The previewed picture deleted: the entry now selected is returned.
    EXPECT_EQ(Pick("apple.bmp", [](DLGBIMAGES* p) {
        GuiTest::QueueBoxReply(BOXREPLYOK);
        Click(p, "PUSHBUTTON2");
        EXPECT_EQ(p->CFILE, "apple.bmp");
        Select(p);
    }), "pear.jpg");
    EXPECT_FALSE(HasAsset("apple.bmp"));
    // The only picture deleted: its name is not handed out, its file is gone.
    EXPECT_EQ(Pick("pear.jpg", [](DLGBIMAGES* p) {
        GuiTest::QueueBoxReply(BOXREPLYOK);
        Click(p, "PUSHBUTTON2");
        EXPECT_EQ(p->LIST()->ITEMCOUNT(), 0);
        Select(p);
        EXPECT_EQ(p->RESULT(), 1);
        EXPECT_EQ(p->CFILE, "pear.jpg");
    }), "");
}

TEST_F(PicturePicker, APictureGoneBeforeSelectKeepsTheLastShownAndGivesNothingWhenThatIsGone)
{
    Picture("apple.bmp");
    Picture("pear.jpg");
    // Choosing a vanished file is ignored, so the last shown apple.bmp is returned. Once apple.bmp
    // is also gone, nothing is.
    EXPECT_EQ(Pick("apple.bmp", [this](DLGBIMAGES* p) {
        ASSERT_TRUE(QFile::remove(Asset("pear.jpg")));
        Choose(p, "pear.jpg");
        Select(p);
    }), "apple.bmp");
    EXPECT_EQ(Pick("apple.bmp", [this](DLGBIMAGES* p) {
        ASSERT_TRUE(QFile::remove(Asset("apple.bmp")));
        Select(p);
    }), "");
}

TEST_F(PicturePicker, ABrokenPictureIsRefusedAndThePickerStaysOpen)
{
    Picture("apple.bmp");
    // The file starts "BM" like a bitmap, but the rest is not a valid picture.
    Junk("broken.bmp", QByteArray("BM") + QByteArray(60, '\xff'));
    // Chosen after apple.bmp was shown: refused, the earlier picture is not
    // handed out in its place; another choice is then taken.
    EXPECT_EQ(Pick("apple.bmp", [this](DLGBIMAGES* p) {
        Choose(p, "broken.bmp");
        EXPECT_TRUE(p->PREVIEWNOTE().startsWith("broken.bmp: "));
        EXPECT_TRUE(p->PREVIEWPATH().isEmpty());
        const int beeps = GuiTest::BeepCount();
        // A refused Select beeps once, keeps the dialog open (RESULT 0) and leaves the note in
        // place.
        Select(p);
        EXPECT_EQ(p->RESULT(), 0);
        EXPECT_EQ(GuiTest::BeepCount(), beeps + 1);
        EXPECT_TRUE(p->PREVIEWNOTE().startsWith("broken.bmp: "));
        Choose(p, "apple.bmp");
        Select(p);
        EXPECT_EQ(p->RESULT(), 1);
    }), "apple.bmp");
    EXPECT_TRUE(HasAsset("broken.bmp"));
    // Chosen and refused, then cancelled: nothing.
    EXPECT_EQ(Pick("apple.bmp", [](DLGBIMAGES* p) {
        Choose(p, "broken.bmp");
        Select(p);
        EXPECT_EQ(p->RESULT(), 0);
        Click(p, "PUSHBUTTON3");
    }), "");
    // Entry 1 of a rebuilt list, never previewed: the note appears on Select.
    Junk("bad.jpg");
    EXPECT_EQ(Pick("apple.bmp", [](DLGBIMAGES* p) {
        // Unticking BMP makes bad.jpg entry 1 without previewing it, so the note stays empty until
        // Select tries the file.
        Click(p, "CHECKBOX1");
        ASSERT_EQ(p->SELECTEDNAME(), "bad.jpg");
        EXPECT_TRUE(p->PREVIEWNOTE().isEmpty());
        Select(p);
        EXPECT_EQ(p->RESULT(), 0);
        EXPECT_TRUE(p->PREVIEWNOTE().startsWith("bad.jpg: "));
        p->ENDDIALOG(0);
    }), "");
    // Opened on it: nothing shown; Select refuses it.
    EXPECT_EQ(Pick("broken.bmp", [](DLGBIMAGES* p) {
        Select(p);
        EXPECT_EQ(p->RESULT(), 0);
        EXPECT_TRUE(p->PREVIEWNOTE().startsWith("broken.bmp: "));
        p->ENDDIALOG(0);
    }), "");
    // Opened on a broken picture, the picker showed no preview at all.
    EXPECT_TRUE(shownPreview.isEmpty());
}

TEST_F(PicturePicker, AnyLeftPressFillsTheDragListADragStartsOnlyFromThePreview)
{
    Picture("apple.bmp");
    DLGBIMAGES p(&owner, "apple.bmp");
    const QRect preview = p.PREVIEW()->RECTIN(&p);
    const QPoint outside(preview.right() + 20, preview.bottom() - 3);
    // In the picker, a left press anywhere fills the drag list, but only a press over the preview
    // lets a move start a drag.
    p.MOUSEBUTTONDOWN(Mouse(outside));
    EXPECT_EQ(p.ADRAGFILES, QStringList{Asset("apple.bmp")});
    const int before = GuiTest::FileDragsStarted().size();
    p.MOUSEDRAG(Mouse(outside + QPoint(4, 4)));
    EXPECT_EQ(GuiTest::FileDragsStarted().size(), before);
    p.MOUSEBUTTONDOWN(Mouse(preview.center()));
    p.MOUSEDRAG(Mouse(preview.center() + QPoint(4, 4)));
    ASSERT_EQ(GuiTest::FileDragsStarted().size(), before + 1);
    EXPECT_EQ(GuiTest::FileDragsStarted().last(), QStringList{Asset("apple.bmp")});
    // The owner given to the constructor is kept as the dialog's owner.
    EXPECT_EQ(p.OWNER(), &owner);
}
