/*
 * Tests the graphics manager dialog, DLGIMAGES, on the fixture's temporary "assets" folder. Each
 * test writes real pictures or junk files first and then builds the dialog, so the list it reads
 * already holds them. Clicks go to named controls, and list choices go through the list box's
 * selection notice. Message boxes, beeps, file drags and nested modal dialogs are answered or
 * recorded by the GuiTest script. The push buttons exercised are PUSHBUTTON1 for rename,
 * PUSHBUTTON2 for delete, PUSHBUTTON3 to cancel or close, PUSHBUTTON4 to scan and PUSHBUTTON5 for
 * help.
 */
#include "render/rich_field.h"
#include "shell/shellwindow.h"
#include "support/input.h"
#include "support/seams.h"
#include "fixture.h"

using GraphicsManager = PictureDialogsTest;

// The list is sorted without regard to case: a.bmp, b.JPG, C.tif.
TEST_F(GraphicsManager, OpensOnTheSortedListWithTheFirstEntryPreviewed)
{
    Picture("b.JPG", 0x0000ff);
    Picture("a.bmp");
    Picture("C.tif", 0x00ff00);
    // Only the last extension counts, so "d.pcx.txt" is not listed.
    Picture("d.pcx.txt");
    DLGIMAGES d;
    EXPECT_EQ(d.CAPTION(), "Select an image");
    EXPECT_EQ(Entries(&d), (QStringList{"a.bmp", "b.JPG", "C.tif"}));
    EXPECT_EQ(d.LIST()->CURRENTITEMNO(), 1);
    EXPECT_EQ(d.CFILE, "a.bmp");
    EXPECT_EQ(Previewed(&d), "a.bmp");
    EXPECT_TRUE(d.PREVIEW()->IMAGEFIT());
    // The width is 8 because that is the Picture helper's default.
    EXPECT_EQ(d.PREVIEW()->IMAGEWIDTH(), 8);
    EXPECT_TRUE(d.PREVIEWNOTE().isEmpty());
    for (int n = 1; n <= 4; ++n)
        EXPECT_TRUE(d.TYPEBOX(n)->CHECKED()) << n;
    // No scanning layer: once the (empty) device list is in, the Scan
    // button is disabled as with no device.
    WaitForScanAnswer(&d);
    EXPECT_FALSE(d.SCANAVAILABLE());
    EXPECT_FALSE(d.CONTROLBYNAME("PUSHBUTTON4")->ISENABLED());
    EXPECT_TRUE(d.CONTROLBYNAME("PUSHBUTTON1")->ISENABLED());

    // Opened with a name: that entry is selected, without a user's selection.
    DLGIMAGES named(nullptr, "c.TIF");
    EXPECT_EQ(named.SELECTEDNAME(), "C.tif");
    EXPECT_EQ(named.CFILE, "C.tif");
}

TEST_F(GraphicsManager, EmptyFolderRenameBeepsAndDeleteDoesNothing)
{
    DLGIMAGES d;
    EXPECT_TRUE(Entries(&d).isEmpty());
    EXPECT_TRUE(d.CFILE.isEmpty());
    EXPECT_TRUE(d.PREVIEWPATH().isEmpty());
    Click(&d, "PUSHBUTTON1");
    // Rename with nothing selected beeps. Delete then shows no box and adds no beep.
    EXPECT_EQ(GuiTest::BeepCount(), 1);
    Click(&d, "PUSHBUTTON2");
    EXPECT_TRUE(GuiTest::Boxes().isEmpty());
    EXPECT_EQ(GuiTest::BeepCount(), 1);
}

// From the steps, CHECKBOX1 filters ".bmp" (c.pcx.bmp counts as one), CHECKBOX2 filters ".jpg" and
// CHECKBOX4 filters ".tif". A second click on CHECKBOX1 brings the ".bmp" entries back.
TEST_F(GraphicsManager, TypeBoxesRebuildTheListAndKeepThePreview)
{
    Picture("a.bmp");
    Picture("b.jpg");
    Picture("c.pcx.bmp");
    Picture("d.tif");
    DLGIMAGES d;
    Choose(&d, "b.jpg");
    ASSERT_EQ(d.CFILE, "b.jpg");
    struct Step {
        const char* box;
        QStringList want;
    } steps[] = {
        {"CHECKBOX1", {"b.jpg", "d.tif"}},
        {"CHECKBOX4", {"b.jpg"}},
        {"CHECKBOX2", {}},
        {"CHECKBOX1", {"a.bmp", "c.pcx.bmp"}},
    };
    // After each rebuild, entry 1 becomes current (0 when the list is empty). CFILE and the
    // preview stay on b.jpg even when it is no longer listed.
    for (const Step& s : steps) {
        Click(&d, s.box);
        EXPECT_EQ(Entries(&d), s.want) << s.box;
        EXPECT_EQ(d.LIST()->CURRENTITEMNO(), s.want.isEmpty() ? 0 : 1) << s.box;
        EXPECT_EQ(d.CFILE, "b.jpg") << s.box;
        EXPECT_EQ(Previewed(&d), "b.jpg") << s.box;
    }
}

TEST_F(GraphicsManager, ChoosingAnEntryPreviewsItUnlessItsFileIsGoneOrBroken)
{
    Picture("apple.bmp");
    Picture("pear.jpg", 0x00ff00, 20, 10);
    Picture("plum.bmp");
    Junk("broken.bmp");
    DLGIMAGES d;
    // broken.bmp is listed by its name alone, even though its bytes are not a picture.
    ASSERT_EQ(Entries(&d), (QStringList{"apple.bmp", "broken.bmp", "pear.jpg", "plum.bmp"}));
    Choose(&d, "pear.jpg");
    EXPECT_EQ(d.CFILE, "pear.jpg");
    EXPECT_EQ(Previewed(&d), "pear.jpg");
    // Width 20 shows that pear.jpg's own file was read, not the default size.
    EXPECT_EQ(d.PREVIEW()->IMAGEWIDTH(), 20);

    // Gone since the list was built: nothing changes.
    ASSERT_TRUE(QFile::remove(Asset("plum.bmp")));
    // Choosing a file that has since vanished is ignored.
    Choose(&d, "plum.bmp");
    EXPECT_EQ(d.CFILE, "pear.jpg");
    EXPECT_EQ(Previewed(&d), "pear.jpg");

    // Not a picture: the preview is emptied and says why; the file stays
    // and the current picture does not change.
    Choose(&d, "broken.bmp");
    EXPECT_EQ(d.CFILE, "pear.jpg");
    EXPECT_TRUE(d.PREVIEWPATH().isEmpty());
    EXPECT_TRUE(d.PREVIEW()->IMAGE().ISNULL());
    EXPECT_TRUE(d.PREVIEWNOTE().startsWith("broken.bmp: ")) << d.PREVIEWNOTE().toStdString();
    // The note names only the bare file, never the data folder's path.
    EXPECT_FALSE(d.PREVIEWNOTE().contains(root)) << d.PREVIEWNOTE().toStdString();
    EXPECT_TRUE(d.CONTROLBYNAME("PREVIEWNOTE")->ISVISIBLE());
    EXPECT_TRUE(HasAsset("broken.bmp"));
    EXPECT_TRUE(GuiTest::Boxes().isEmpty());

    // A good choice clears the note and hides its control again.
    Choose(&d, "apple.bmp");
    EXPECT_EQ(d.CFILE, "apple.bmp");
    EXPECT_TRUE(d.PREVIEWNOTE().isEmpty());
    EXPECT_FALSE(d.CONTROLBYNAME("PREVIEWNOTE")->ISVISIBLE());
}

// The rename dialog answered by the script: the typed names in turn, each
// confirmed with "&Rename", then "&Cancel" when the dialog is still open.
struct RenameScript {
    // The names in typed are tried in order. seenInEdit collects the text each shown dialog
    // started with, and shown counts the dialogs.
    QStringList typed;
    QStringList seenInEdit;
    int shown = 0;
    void operator()(DIALOGWINDOW* dlg)
    {
        auto* r = dynamic_cast<DLGRENAME*>(dlg);
        ASSERT_NE(r, nullptr);
        ++shown;
        EXPECT_EQ(r->CAPTION(), "Rename file");
        seenInEdit << r->EDIT()->TEXTVALUE();
        for (const QString& t : typed) {
            r->EDIT()->TEXTVALUE(t);
            r->CONTROLNAMED<PUSHBUTTON>("PUSHBUTTON1")->CLICK();
            // A RESULT of 1 means the rename was accepted and the dialog closed. Any other result
            // leaves it open for the next name.
            if (r->RESULT() == 1)
                return;
        }
        // PUSHBUTTON2 is "&Cancel", pressed only when no typed name was taken.
        r->CONTROLNAMED<PUSHBUTTON>("PUSHBUTTON2")->CLICK();
    }
};

TEST_F(GraphicsManager, RenameSelectsTheNewNameOrEntryOne)
{
    Picture("apple.bmp");
    Picture("fig.bmp");
    Picture("kiwi.bmp");
    DLGIMAGES d;
    Choose(&d, "kiwi.bmp");

    struct Case {
        const char* from;
        const char* typed;
        QStringList list;
        const char* selected;
    } cases[] = {
        {"kiwi.bmp", "  pear.bmp ", {"apple.bmp", "fig.bmp", "pear.bmp"}, "pear.bmp"},
        {"pear.bmp", "pear.png", {"apple.bmp", "fig.bmp"}, "apple.bmp"},
        {"fig.bmp", "FIG.BMP", {"apple.bmp", "FIG.BMP"}, "FIG.BMP"},
    };
    for (const Case& c : cases) {
        Choose(&d, c.from);
        RenameScript script{{c.typed}, {}};
        GuiTest::SetModalHandler(std::ref(script));
        Click(&d, "PUSHBUTTON1");
        // The name field opens holding the current entry's name.
        EXPECT_EQ(script.seenInEdit, QStringList{c.from});
        EXPECT_EQ(Entries(&d), c.list) << c.typed;
        EXPECT_EQ(d.SELECTEDNAME(), c.selected) << c.typed;
        EXPECT_EQ(d.CFILE, c.selected) << c.typed;
        EXPECT_EQ(Previewed(&d), c.selected) << c.typed;
    }
    // The file renamed out of the list still exists on disk.
    EXPECT_TRUE(HasAsset("pear.png"));
    EXPECT_TRUE(GuiTest::Boxes().isEmpty());
}

// Return in the name field presses "&Rename", as in the other name
// dialogs: a change of letter case alone is taken, a name in use refused.
TEST_F(GraphicsManager, ReturnInTheRenameFieldPressesRename)
{
    const struct {
        const char* typed;
        bool renamed;
    } cases[] = {
        {"Kiwi.bmp", true},
        {"apple.bmp", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // Each case starts on a fresh folder, which is emptied again at the end.
        Picture("apple.bmp");
        Picture("kiwi.bmp");
        DLGIMAGES d;
        Choose(&d, "kiwi.bmp");
        GuiTest::ClearBoxes();
        bool stayedOpen = false;
        GuiTest::SetModalHandler([&](DIALOGWINDOW* dlg) {
            auto* r = dynamic_cast<DLGRENAME*>(dlg);
            ASSERT_NE(r, nullptr);
            r->EDIT()->TEXTVALUE(QString::fromLatin1(c.typed));
            PressReturn(r->EDIT());
            // If Return left the dialog open, Cancel is pressed so that the Click below can
            // return.
            stayedOpen = r->RESULT() != 1;
            if (stayedOpen)
                r->CONTROLNAMED<PUSHBUTTON>("PUSHBUTTON2")->CLICK();
        });
        Click(&d, "PUSHBUTTON1");
        EXPECT_EQ(stayedOpen, !c.renamed);
        EXPECT_EQ(HasAsset("Kiwi.bmp"), c.renamed);
        EXPECT_EQ(HasAsset("kiwi.bmp"), !c.renamed);
        if (!c.renamed) {
            // A refused name shows exactly one warning box.
            EXPECT_EQ(GuiTest::Boxes().size(), 1);
        }
        QDir(P("assets")).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(P("assets")));
    }
}

TEST_F(GraphicsManager, RenameRefusesUnsafeEmptyAndDuplicateNames)
{
    Picture("apple.bmp");
    Picture("pear.jpg");
    // This picture sits one level above "assets". A rename that climbed out of the folder would
    // land on it.
    Picture("../outside.bmp");
    DLGIMAGES d;
    // Refused in turn: a duplicate, the same duplicate in other case, two climbing paths, a
    // subfolder path and "..". Each warns. The blank name "   " only beeps, and because no name is
    // taken the script finally cancels.
    RenameScript script{{"pear.jpg", "PEAR.JPG", "..\\outside.bmp", "../outside.bmp", "sub/apple.bmp", "..", "   "}, {}};
    GuiTest::SetModalHandler(std::ref(script));
    Click(&d, "PUSHBUTTON1");
    EXPECT_EQ(script.shown, 1);
    // Each refusal but the empty name's (a beep) is the warning, and the
    // dialog stayed open for the next try.
    QStringList warnings;
    for (const auto& b : GuiTest::Boxes())
        warnings << b.TITLE + "|" + b.TEXT;
    // Six warnings for six bad names, and one beep for the blank one.
    EXPECT_EQ(warnings, QStringList(6, "Error renaming file|Invalid or duplicate file name."));
    EXPECT_EQ(GuiTest::BeepCount(), 1);
    EXPECT_EQ(Entries(&d), (QStringList{"apple.bmp", "pear.jpg"}));
    EXPECT_TRUE(QFile::exists(P("outside.bmp")));
    EXPECT_EQ(d.SELECTEDNAME(), "apple.bmp");
    EXPECT_EQ(d.CFILE, "apple.bmp");

    // SETNOSEL switches Rename off.
    d.SETNOSEL(true);
    EXPECT_TRUE(d.LNOSEL);
    EXPECT_FALSE(d.CONTROLBYNAME("PUSHBUTTON1")->ISENABLED());
}

// Deleting the last entry selects the new last one. Deleting entry 2 selects the entry that moves
// into its place. Cancel keeps the file. In every case CFILE stays as it was before the delete,
// while the selection and the preview move.
TEST_F(GraphicsManager, DeleteAsksAndSelectsTheEntryThatTakesItsPlace)
{
    for (const char* n : {"1.bmp", "2.bmp", "3.bmp", "4.bmp", "5.bmp"})
        Picture(n);
    DLGIMAGES d;
    struct Case {
        int choose;
        int reply;
        QStringList list;
        const char* selected;
    } cases[] = {
        {5, BOXREPLYOK, {"1.bmp", "2.bmp", "3.bmp", "4.bmp"}, "4.bmp"},
        {2, BOXREPLYOK, {"1.bmp", "3.bmp", "4.bmp"}, "3.bmp"},
        {3, BOXREPLYCANCEL, {"1.bmp", "3.bmp", "4.bmp"}, "3.bmp"},
    };
    for (const Case& c : cases) {
        GuiTest::ClearBoxes();
        Choose(&d, c.choose);
        const QString cfile = d.CFILE;
        GuiTest::QueueBoxReply(c.reply);
        Click(&d, "PUSHBUTTON2");
        ASSERT_EQ(GuiTest::Boxes().size(), 1);
        EXPECT_EQ(GuiTest::Boxes()[0].TITLE, "Delete selected image file?");
        EXPECT_EQ(GuiTest::Boxes()[0].TEXT, "The selected image file will be permanently deleted.");
        EXPECT_EQ(GuiTest::Boxes()[0].ICON, BOXICONQUESTIONMARK);
        EXPECT_EQ(Entries(&d), c.list) << c.choose;
        EXPECT_EQ(d.SELECTEDNAME(), c.selected) << c.choose;
        EXPECT_EQ(Previewed(&d), c.selected) << c.choose;
        EXPECT_EQ(d.CFILE, cfile);
    }
    // The cancelled delete left 4.bmp on disk.
    EXPECT_TRUE(HasAsset("4.bmp"));

    // Each OK deletes the entry that is currently selected, so three rounds empty the folder.
    for (int left = 3; left > 0; --left) {
        GuiTest::QueueBoxReply(BOXREPLYOK);
        Click(&d, "PUSHBUTTON2");
    }
    EXPECT_TRUE(Entries(&d).isEmpty());
    EXPECT_TRUE(QDir(P("assets")).entryList(QDir::Files).isEmpty());
}

TEST_F(GraphicsManager, DragsThePreviewedFileFromAPressOverThePreviewOnly)
{
    Picture("apple.bmp");
    DLGIMAGES d;
    const QRect preview = d.PREVIEW()->RECTIN(&d);
    ASSERT_FALSE(preview.isEmpty());
    // This point lies 20 pixels right of the preview, on its middle row.
    const QPoint outside(preview.right() + 20, preview.center().y());

    d.MOUSEBUTTONDOWN(Mouse(outside));
    d.MOUSEDRAG(Mouse(outside + QPoint(5, 5)));
    EXPECT_TRUE(d.ADRAGFILES.isEmpty());
    EXPECT_TRUE(GuiTest::FileDragsStarted().isEmpty());

    // A right press records the press point but fills no drag list.
    d.MOUSEBUTTONDOWN(Mouse(preview.center(), MOUSERIGHT));
    EXPECT_TRUE(d.ADRAGFILES.isEmpty());
    EXPECT_EQ(d.OPRESSPOINT, preview.center());

    // Drags are counted from here, since the counter may already hold entries.
    const int before = GuiTest::FileDragsStarted().size();
    d.MOUSEBUTTONDOWN(Mouse(preview.center()));
    EXPECT_EQ(d.ADRAGFILES, QStringList{Asset("apple.bmp")});
    d.MOUSEDRAG(Mouse(preview.center() + QPoint(6, 0)));
    // Two moves after one left press over the preview start exactly one file drag, carrying the
    // full path.
    d.MOUSEDRAG(Mouse(preview.center() + QPoint(9, 0)));
    const auto drags = GuiTest::FileDragsStarted();
    ASSERT_EQ(drags.size(), before + 1);
    EXPECT_EQ(drags.last(), QStringList{Asset("apple.bmp")});

    // A press outside keeps the list, but starts no drag.
    d.MOUSEBUTTONDOWN(Mouse(outside));
    d.MOUSEDRAG(Mouse(outside + QPoint(5, 5)));
    EXPECT_EQ(GuiTest::FileDragsStarted().size(), before + 1);
}

TEST_F(GraphicsManager, CancelEndsWithZeroAndHelpShowsItsPage)
{
    Picture("apple.bmp");
    WriteFile(P("qhfiles/image_help.rtf"), "{\\rtf1\\ansi Choosing a picture\\par}");
    DLGIMAGES d;
    QStringList shown;
    // The handler runs for every modal dialog shown. On the manager itself it presses help
    // (PUSHBUTTON5), which opens the quick-help dialog built from image_help.rtf, and then cancel
    // (PUSHBUTTON3). Any other dialog is ended with 0.
    GuiTest::SetModalHandler([&](DIALOGWINDOW* dlg) {
        shown << dlg->CAPTION();
        if (dlg != &d) {
            dlg->ENDDIALOG(0);
            return;
        }
        Click(&d, "PUSHBUTTON5");
        Click(&d, "PUSHBUTTON3");
    });
    d.SHOW();
    EXPECT_EQ(shown, (QStringList{"Select an image", "Quick help - Select image"}));
    // Cancel ends the dialog with 0 and leaves it alive for reuse.
    EXPECT_EQ(d.RESULT(), 0);
    EXPECT_FALSE(d.ISDESTROYED());
}

TEST_F(GraphicsManager, TheMainWindowMakesOneWithoutOwner)
{
    TESTSEAMS::SET(ShellHooks()).CREATEIMAGES = OpenPictureLibrary;
    ASSERT_TRUE(bool(TESTSEAMS::SET(ShellHooks()).CREATEIMAGES));
    // A null owner is passed, and the dialog made must be a modal DLGIMAGES with no owner.
    const OWNED<DIALOGWINDOW> made(TESTSEAMS::SET(ShellHooks()).CREATEIMAGES(nullptr));
    ASSERT_NE(made.AS<DLGIMAGES>(), nullptr);
    EXPECT_EQ(made->OWNER(), nullptr);
    EXPECT_TRUE(made->ISMODAL());
}

TEST_F(GraphicsManager, TheMainWindowShowsTheSameManagerAfterCancelAndANewOneAfterClose)
{
    Picture("apple.bmp");
    Picture("pear.bmp");
    TESTSEAMS::SET(ShellHooks()).CREATEIMAGES = OpenPictureLibrary;
    auto shell = std::make_unique<STANDARDSHELLWINDOW>(nullptr);
    // OSHELL must point at the shell before OPENIMAGES runs.
    OSHELL = shell.get();
    // The main window reports its text format to the rich-text fields.
    TESTSEAMS::SET(TextFormatHooks()) = ShellTextFormat();

    QList<DLGIMAGES*> shown;
    QList<QStringList> lists;
    QStringList selected;
    // step is swapped before each OPENIMAGES, because the modal handler calls whatever step holds
    // at that moment.
    std::function<void(DLGIMAGES*)> step;
    GuiTest::SetModalHandler([&](DIALOGWINDOW* dlg) {
        auto* d = dynamic_cast<DLGIMAGES*>(dlg);
        ASSERT_NE(d, nullptr);
        shown << d;
        lists << Entries(d);
        selected << d->SELECTEDNAME();
        step(d);
    });
    step = [](DLGIMAGES* d) {
        Choose(d, "pear.bmp");
        Click(d, "PUSHBUTTON3");
    };
    shell->OPENIMAGES();
    // fig.bmp appears only after the first showing. Whether it is listed later tells whether the
    // list was rebuilt.
    Picture("fig.bmp");
    // Cancelled: shown again as it was, its list not rebuilt.
    step = [](DLGIMAGES* d) { EXPECT_TRUE(d->CLOSEWINDOW()); };
    shell->OPENIMAGES();
    // Closed by its close box: a new one with a fresh list.
    step = [](DLGIMAGES* d) { Click(d, "PUSHBUTTON3"); };
    shell->OPENIMAGES();

    ASSERT_EQ(shown.size(), 3);
    // The second showing is the same object, so the cancelled manager was reused with its old list
    // and selection.
    EXPECT_EQ(shown[0], shown[1]);
    EXPECT_EQ(lists[1], (QStringList{"apple.bmp", "pear.bmp"}));
    EXPECT_EQ(selected[1], "pear.bmp");
    EXPECT_EQ(lists[2], (QStringList{"apple.bmp", "fig.bmp", "pear.bmp"}));
    // The dialog closed by CLOSEWINDOW was replaced: a new one with a fresh list, entry 1 selected
    // and no owner, now held in OIMGR.
    EXPECT_EQ(selected[2], "apple.bmp");
    EXPECT_EQ(shown[2]->OWNER(), nullptr);
    ASSERT_TRUE(shell->OIMGR);
    EXPECT_EQ(shell->OIMGR.GET(), shown[2]);

    // The handler refers to this test's locals, so it is cleared before the shell is destroyed.
    GuiTest::SetModalHandler({});
    shell.reset();
}
