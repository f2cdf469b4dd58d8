// The set editor window: opening a set from the main window, the grid and
// its picture controls, clicks on the grid, painting, the main tool bar's
// set choice and the members no command reaches.
#include "setedit_fixture.h"
#include "support/sizing.h"

#include "render/text_controls.h"

#include <QCoreApplication>

#include <functional>

namespace {

// Item 3 of every column has a picture (lion.bmp).
Fields PictureAndBlank()
{
    return {{"IM3", FullBoxImageSpec()}, {"IT3", "lion.bmp"}};
}

} // namespace

TEST_F(SetEditTest, OpensTheChosenSetWithItsGridAndPictures)
{
    MakeSets({SetRecords("Numbers (default)"), SetRecords("Fruit", PictureAndBlank())});
    BINGOSET* w = Open("  Fruit ");
    ASSERT_TRUE(w && w->OPENED());
    EXPECT_EQ(chooserAsked, QStringList{"Numbers (default)"});
    EXPECT_EQ(w->CSETN, "Fruit");
    EXPECT_EQ(w->CAPTION(), "Bingo set - Fruit");
    EXPECT_FALSE(w->LLOCK);
    EXPECT_FALSE(w->LCHANGE);
    // The grid: 80 cells, B on top, one pixel below the canvas top.
    const int h = w->CANVASAREA().height();
    ASSERT_EQ(w->ABOXS.size(), 80);
    EXPECT_EQ(w->ABOXS, SetGridCells(h - 1));
    EXPECT_EQ(w->ABOXS[0], (GRIDRECT{1, h - 60, 60, 60}));
    EXPECT_EQ(w->ABOXS[79], (GRIDRECT{1 + 15 * 59, h - 1 - 5 * 59, 60, 60}));
    EXPECT_GE(w->CANVASAREA().width(), 946);
    // The columns as stored, and a picture control for each picture spec.
    EXPECT_EQ(BoxAt(w->ACOLS, 17).TEXT, "I");
    EXPECT_EQ(BoxAt(w->ACOLS, 18).TEXT, "16");
    EXPECT_EQ(BoxAt(w->ACOLS, 4).IMAGEFILE, "lion.bmp");
    EXPECT_EQ(PictureControls(w), 5);
    for (int c = 1; c <= 5; ++c) {
        const int k = BoxNumber(c, 4);
        ACONTROL* pic = w->AIHANS[size_t(k - 1)].GET();
        ASSERT_TRUE(pic) << k;
        EXPECT_EQ(pic->CONTROLID(), 4100 + k);
        EXPECT_FALSE(pic->ISENABLED());
        EXPECT_EQ(pic->TOOLTIPTEXT(), "Image - lion.bmp");
        // 4, 4, 136 x 139 at 1/2.5 from the cell's corner.
        EXPECT_EQ(pic->RECTIN(w), QRect(w->ABOXS[k - 1].X + 1, w->ABOXS[k - 1].Y + 1, 54, 55));
    }
    EXPECT_FALSE(w->AIHANS[0].GET());
    // The window's tool bar and status line; the menu item is off while it is open.
    ASSERT_TRUE(w->TOOLBAR_());
    EXPECT_EQ(w->TOOLBAR_()->ITEMCOMMANDS(), (QList<int>{13115, 0, 13117, 0, 13116, 0}));
    EXPECT_EQ(w->TOOLBAR_()->TIPTEXT(13115), "Save Changes");
    EXPECT_TRUE(w->TOOLBAR_()->ISENABLED(13115));
    EXPECT_EQ(w->STATUSTEXT(), "Click '?' in toolbar above for help");
    EXPECT_FALSE(MenuItemEnabled());
    ASSERT_TRUE(w->OIMENU());
    EXPECT_EQ(w->OIMENU()->RESOURCENAME(), "IMenu");
    EXPECT_TRUE(w->CLOSEWINDOW());
    EXPECT_TRUE(MenuItemEnabled());
}

TEST_F(SetEditTest, CancelledChooserLeavesNoWindowAndTheMenuItemOn)
{
    MakeSets({SetRecords("Numbers (default)")});
    choice = SETCHOICE{false, "Numbers (default)", false};
    shell->OPENBINGOSET();
    EXPECT_EQ(chooserAsked.size(), 1);
    EXPECT_TRUE(shell->CHILDREN().isEmpty());
    EXPECT_TRUE(MenuItemEnabled());
    // Chosen: the main window shows it; the menu item stays off until it closes.
    choice = SETCHOICE{true, "Numbers (default)", false};
    shell->OPENBINGOSET();
    ASSERT_EQ(shell->CHILDREN().size(), 1);
    auto* w = dynamic_cast<BINGOSET*>(shell->CHILDREN().first());
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->ISVISIBLE());
    EXPECT_FALSE(MenuItemEnabled());
    EXPECT_TRUE(w->CLOSEWINDOW());
    EXPECT_TRUE(MenuItemEnabled());
}

TEST_F(SetEditTest, LeftClicksSelectTheFirstCellThatHoldsThePoint)
{
    MakeSets({SetRecords("Numbers (default)")});
    BINGOSET* w = Open("Numbers (default)");
    ASSERT_TRUE(w);
    struct Case {
        const char* what;
        std::function<QPoint(const BINGOSET*)> at;
        int selected;
    };
    const std::vector<Case> cases = {
        {"header of B", [](const BINGOSET* w) { return Centre(w, 1); }, 1},
        {"item 7 of G", [](const BINGOSET* w) { return Centre(w, BoxNumber(4, 8)); }, 56},
        {"border of 2 and 3", [](const BINGOSET* w) { return QPoint(w->ABOXS[2].X, w->ABOXS[2].Y + 30); }, 2},
        {"border of B and I strips", [](const BINGOSET* w) { return QPoint(w->ABOXS[0].X + 30, w->ABOXS[0].Y); }, 1},
        {"outside keeps the selection", [](const BINGOSET* w) { return QPoint(w->ABOXS[15].X + 70, 5); }, 1},
        {"header of O", [](const BINGOSET* w) { return Centre(w, 65); }, 65},
    };
    for (const Case& c : cases) {
        Click(w, c.at(w));
        EXPECT_EQ(w->NSELBOX, c.selected) << c.what;
    }
    EXPECT_TRUE(GuiTest::Boxes().isEmpty());
    EXPECT_FALSE(w->LCHANGE);
}

TEST_F(SetEditTest, StandardSetRefusesEditingButOffersTheCopy)
{
    MakeSets({SetRecords("Numbers (default)", {}, {{"SETX", "1"}})});
    BINGOSET* w = Open("Numbers (default)");
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->LLOCK);
    EXPECT_FALSE(w->TOOLBAR_()->ISENABLED(13115));
    Click(w, Centre(w, 5));
    Click(w, QPoint(1000, 5));
    EXPECT_EQ(w->NSELBOX, 0);
    ASSERT_EQ(GuiTest::Boxes().size(), 2);
    EXPECT_EQ(GuiTest::Boxes()[0].TITLE, "Standard sets can not be edited.");
    EXPECT_EQ(GuiTest::Boxes()[0].TEXT, "You may copy the set using a different name, then edit the new set\r\n"
                                        "Right click on the set window and select'Copy to new set'.");
    const auto popups = GuiTest::PopupsShown().size();
    Click(w, Centre(w, 5), MOUSERIGHT);
    EXPECT_EQ(GuiTest::PopupsShown().mid(popups), QStringList{"SMenu"});
    ASSERT_TRUE(w->CONTEXTMENU());
    EXPECT_EQ(w->CONTEXTMENU()->COMMANDNAME(18124), "COPYSET");
}

TEST_F(SetEditTest, PaintsHeaderAndItemFillsTheSelectionMarkAndTheTexts)
{
    MakeSets({SetRecords("Numbers (default)", {}, {{"TO15", ""}, {"TT15", ""}})});
    BINGOSET* w = Open("Numbers (default)");
    ASSERT_TRUE(w);
    Click(w, Centre(w, 3));
    const int h = w->CANVASAREA().height();
    const QImage img = Draw(w->CANVASAREA().size(), [&](DC& dc) { w->EXPOSE(dc); });
    auto pixel = [&](int x, int yUp) { return img.pixel(x, h - 1 - yUp); };
    auto inked = [&](int k) {
        const GRIDRECT& r = w->ABOXS[k - 1];
        int n = 0;
        for (int y = r.Y + 4; y < r.Y + r.H - 4; ++y)
            for (int x = r.X + 4; x < r.X + r.W - 4; ++x)
                n += qGray(pixel(x, y)) < 100 ? 1 : 0;
        return n;
    };
    const GRIDRECT& header = w->ABOXS[16];
    const GRIDRECT& item = w->ABOXS[15];
    // A blank item shows its fill only; the header its own fill.
    EXPECT_EQ(pixel(item.X + 30, item.Y + 30), qRgb(255, 255, 255));
    EXPECT_EQ(inked(16), 0);
    EXPECT_NE(pixel(header.X + 5, header.Y + 5), pixel(item.X + 5, item.Y + 5));
    // Cells are outlined.
    EXPECT_EQ(qGray(pixel(item.X, item.Y + 30)), 0);
    // Texts: "B" in the header, "2" in item 2.
    EXPECT_GT(inked(1), 0);
    EXPECT_GT(inked(3), 0);
    // The selection mark: red, three pixels inside the selected cell.
    const GRIDRECT& sel = w->ABOXS[2];
    const QRgb mark = pixel(sel.X + 4, sel.Y + 30);
    EXPECT_GT(qRed(mark), 150);
    EXPECT_LT(qGreen(mark), 60);
}

TEST_F(SetEditTest, TheMainToolBarsSetChoiceLeavesTheOpenSetAlone)
{
    MakeSets({SetRecords("Numbers (default)"), SetRecords("Fruit")});
    choice = SETCHOICE{true, "Numbers (default)", false};
    shell->OPENBINGOSET();
    ASSERT_EQ(shell->CHILDREN().size(), 1);
    auto* w = dynamic_cast<BINGOSET*>(shell->CHILDREN().first());
    ASSERT_TRUE(w);
    const QString before = w->CSETN;
    const SETCOLUMNS cols = w->ACOLS;
    choice = SETCHOICE{true, "Fruit", false};
    chooserAsked.clear();
    GuiTest::ResetSounds();
    EXPECT_TRUE(w->HASCOMMAND("SELECTSET"));
    EXPECT_TRUE(w->RUNCOMMAND("SELECTSET"));
    EXPECT_TRUE(chooserAsked.isEmpty());
    EXPECT_EQ(GuiTest::BeepCount(), 1);
    EXPECT_EQ(w->CSETN, before);
    EXPECT_EQ(w->ACOLS, cols);
    EXPECT_EQ(w->CAPTION(), "Bingo set - " + before);
}

TEST_F(SetEditTest, TextHelpersNoCommandReaches)
{
    MakeSets({SetRecords("Numbers (default)")});
    BINGOSET* w = Open("Numbers (default)");
    ASSERT_TRUE(w);
    EXPECT_FALSE(w->BLOCKLOAD(QString(72, ' '), 3));
    EXPECT_FALSE(w->BLOCKLOADBOX("", 4949, w));
    // The half-scale control of cell 3 (text spec 4, 4, 136 x 139).
    OWNED<MULTILINE> block = w->BLOCKLOAD(TextOnlyItemSpec(), 3);
    ASSERT_TRUE(block);
    EXPECT_EQ(block->CONTROLID(), 4003);
    EXPECT_EQ(block->RECTIN(w), QRect(w->ABOXS[2].X + 2, w->ABOXS[2].Y + 2, 68, 69));
    EXPECT_TRUE(block->TEXTVALUE().isEmpty());
    // The word wrap at design size: a long text wraps into lines.
    OWNED<MULTILINEEDIT> wrap = w->BLOCKLOADBOX(TextOnlyItemSpec(), 4949, w);
    ASSERT_TRUE(wrap);
    EXPECT_EQ(wrap->CONTROLID(), 8949);
    wrap->TEXTVALUE("one two three four five six seven eight");
    EXPECT_GT(wrap->LINECOUNT(), 1);
    const SETCOLUMNS cols = w->ACOLS;
    w->CLEAR();
    w->CENTER();
    EXPECT_EQ(w->ACOLS, cols);
    EXPECT_FALSE(w->LCHANGE);
}

// The cells and the pictures in them are measured against the canvas's own
// size: the frame cannot be maximized, and a window sized anew keeps every
// picture in its cell, so a picture dropped where it shows lands in its box.
TEST_F(SetEditTest, SizingTheWindowKeepsThePicturesInTheirCells)
{
    MakeSets({SetRecords("Fruit", PictureAndBlank())});
    const auto cases = WindowSizeChanges<BINGOSET>(QSize(200, 300), QSize(100, 120));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        editor.RESET();
        BINGOSET* w = Open("Fruit");
        ASSERT_TRUE(w && w->OPENED());
        EXPECT_TRUE(w->ISFIXEDFRAME());
        const QRect canvas = w->CANVASAREA();
        const QSize frame = w->SIZE();
        c.change(w);
        QCoreApplication::processEvents();
        if (QString::fromLatin1(c.what) == QLatin1String("maximized")) {
            EXPECT_EQ(w->SIZE(), frame);
        }
        EXPECT_EQ(w->CANVASAREA(), canvas);
        EXPECT_EQ(w->ABOXS, SetGridCells(canvas.height() - 1));
        for (int col = 1; col <= 5; ++col) {
            const int k = BoxNumber(col, 4);
            ACONTROL* pic = w->AIHANS[size_t(k - 1)].GET();
            ASSERT_TRUE(pic) << k;
            EXPECT_EQ(pic->RECTIN(w), QRect(w->ABOXS[k - 1].X + 1, w->ABOXS[k - 1].Y + 1, 54, 55)) << k;
        }
    }
}

// The set editor's prompt leaves the status bar with the window.
TEST_F(SetEditTest, ClosingTakesItsPromptFromTheStatusBar)
{
    MakeSets({SetRecords("Numbers (default)")});
    BINGOSET* w = Open("Numbers (default)");
    ASSERT_TRUE(w && w->OPENED());
    w->ACTIVATE();
    STATUSBAR* bar = shell->GETSTATUSBAR();
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->MESSAGE(), "Click on box to edit");
    bar->PERMANENTTEXT("Click on box to edit");   // as a closed box editor leaves it
    EXPECT_TRUE(w->CLOSEWINDOW());
    EXPECT_EQ(bar->MESSAGE(), "");
    EXPECT_EQ(bar->PERMANENTTEXT().trimmed(), "");
}

TEST_F(SetEditTest, ASetWithoutAColumnRecordOpensTellingWhichColumnIsMissing)
{
    auto recs = SetRecords("Short");
    recs.erase(recs.begin() + 3);   // no column 4 (G)
    MakeSets({SetRecords("Numbers (default)"), recs});
    BINGOSET* w = Open("Short");
    ASSERT_TRUE(w && w->OPENED());
    const QStringList told = warnings.filter("Incomplete set|");
    ASSERT_EQ(told.size(), 1) << warnings.join(" ; ").toStdString();
    EXPECT_EQ(told[0], "Incomplete set|Column G has no record in bsets.dbf. The other columns are shown, and Save "
                       "writes them.");
    // Told once: reading the set again (after a save) says nothing more.
    EXPECT_TRUE(w->GETSET());
    EXPECT_EQ(warnings.filter("Incomplete set|").size(), 1);
}

// What its listing's print said leaves the status bar with the window.
TEST_F(SetEditTest, ClosingTakesWhatItsListingsPrintSaidFromTheStatusBar)
{
    MakeSets({SetRecords("Numbers (default)")});
    BINGOSET* w = Open("Numbers (default)");
    ASSERT_TRUE(w && w->OPENED());
    shell->OPRINTDEVICE = PRINTINGDEVICE::PDF(root + "listing.pdf");
    ASSERT_TRUE(w->RUNCOMMAND("PRINTIT"));
    STATUSBAR* bar = shell->GETSTATUSBAR();
    ASSERT_TRUE(bar);
    ASSERT_EQ(bar->MESSAGE(), "The set listing printed to " + QDir::toNativeSeparators(root + "listing.pdf") + ".");
    EXPECT_TRUE(w->CLOSEWINDOW());
    EXPECT_EQ(bar->MESSAGE(), "");
}

// Every cell is outlined on all four sides, the last cell of each strip too.
TEST_F(SetEditTest, EveryCellHasItsFourBorders)
{
    MakeSets({SetRecords("Numbers (default)")});
    BINGOSET* w = Open("Numbers (default)");
    ASSERT_TRUE(w && w->OPENED());
    const QSize canvas = w->CANVASAREA().size();
    const QImage img = Draw(canvas, [&](DC& dc) { w->EXPOSE(dc); });
    const int h = canvas.height();
    auto dark = [&](int x, int yUp) {
        return x >= 0 && x < img.width() && yUp >= 0 && yUp < h && qGray(img.pixel(x, h - 1 - yUp)) < 60;
    };
    for (int col = 1; col <= SETCOLUMNCOUNT; ++col) {
        for (int p : {1, COLUMNBOXES}) {
            const GRIDRECT& r = w->ABOXS[BoxNumber(col, p) - 1];
            SCOPED_TRACE(testing::Message() << "strip " << col << ", cell " << p);
            EXPECT_TRUE(dark(r.X, r.Y + r.H / 2)) << "left";
            EXPECT_TRUE(dark(r.X + r.W - 1, r.Y + r.H / 2)) << "right";
            EXPECT_TRUE(dark(r.X + r.W / 2, r.Y)) << "bottom";
            EXPECT_TRUE(dark(r.X + r.W / 2, r.Y + r.H - 1)) << "top";
        }
    }
}
