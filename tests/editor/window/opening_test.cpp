// Opening a layout window from the Selection commands and the recent list,
// cancelling the chooser, and a format that formats.dbf lacks.
#include "fixture.h"

#include "shell/core/recent.h"
#include "support/capture.h"

#include <QCoreApplication>

namespace {

struct SELECTIONCASE {
    const char* COMMAND;
    const char* FORMAT;
    QString FAMILY;
    int GRIDS;
    bool CHANGED;
};

TEST_F(BingoTest, EachSelectionCommandOpensANewLayoutWithItsDefaultCardGrids)
{
    const SELECTIONCASE cases[] = {
        {"OPENBINGO1", "BI10", QStringLiteral("BI1"), 1, true},
        {"OPENBINGO2", "BI20", QStringLiteral("BI2"), 2, true},
        {"OPENBINGOCUSTOM", "BI50", QStringLiteral("BI5"), 0, false},
    };
    for (const SELECTIONCASE& c : cases) {
        SCOPED_TRACE(c.COMMAND);
        chooserAsked.clear();
        Choose(1, c.FORMAT, "");
        BINGO* w = Open(c.COMMAND);
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(chooserAsked.value(0).endsWith(QLatin1Char('/') + c.FAMILY));
        EXPECT_EQ(w->CFORMAT, QString::fromLatin1(c.FORMAT));
        EXPECT_EQ(w->NMODE, 1);
        EXPECT_EQ(w->__GETNUMBOARDS(), c.GRIDS);
        EXPECT_EQ(w->LCHANGE, c.CHANGED);
        EXPECT_EQ(StatusMode(), QStringLiteral("SELECT MODE - Click '?' for options"));
        EXPECT_FALSE(shell->MENU_()->ISENABLED(23947));
        EXPECT_FALSE(shell->GETTOOLBAR()->ISENABLED(13121));
        EXPECT_TRUE(shell->GETTOOLBAR()->ISENABLED(13119));
        w->LCHANGE = false;
        shell->LQUITING = true;   // no chooser comes back
        ASSERT_TRUE(w->CLOSEWINDOW());
        shell->LQUITING = false;
        EXPECT_TRUE(shell->MENU_()->ISENABLED(23947));
        EXPECT_TRUE(shell->ACHILDWINDOWS.isEmpty());
    }
}

TEST_F(BingoTest, TheDefaultGridOfA1OnLayoutStandsWhereTheFormatPutsIt)
{
    Choose(1, "BI10", "");
    BINGO* w = Open("OPENBINGO1");
    ASSERT_NE(w, nullptr);
    const LAYOUTSLOTS::ENTRY& e = w->SLOTS().AT(1);
    EXPECT_EQ(e.SPEC.GEOMETRY(), (CANVASBOX{90, 107, 433, 522}));
    ASSERT_NE(e.CONTROL, nullptr);
    EXPECT_EQ(e.CONTROL->ORIGIN(), QPoint(90, 107));
    EXPECT_EQ(w->CAPTION(), QStringLiteral("Bingo 1-on portrait  -  "));
}

TEST_F(BingoTest, CancellingTheChooserOpensNoWindowAndLeavesTheSelectionItemsEnabled)
{
    Choose(0, "", "");
    EXPECT_EQ(Open("OPENBINGO1"), nullptr);
    EXPECT_TRUE(shell->ACHILDWINDOWS.isEmpty());
    EXPECT_TRUE(shell->MENU_()->ISENABLED(23947));
    EXPECT_TRUE(shell->MENU_()->ISENABLED(23950));
}

TEST_F(BingoTest, ClosingAWindowBringsBackTheChooserOfItsFamilyUntilItIsCancelled)
{
    Choose(1, "BI20", "");
    answers.append({0, QString(), QString(), false});
    BINGO* w = Open("OPENBINGO2");
    ASSERT_NE(w, nullptr);
    w->LCHANGE = false;
    chooserAsked.clear();
    ASSERT_TRUE(w->CLOSEWINDOW());
    EXPECT_EQ(chooserAsked, QStringList{QStringLiteral("BI20/BI2")});
    EXPECT_TRUE(shell->ACHILDWINDOWS.isEmpty());
}

TEST_F(BingoTest, ARecentSelectionOpensItsLayoutWithoutTheChooserInPreviewMode)
{
    StoreLayout("BI50", "Friday", FiveKindSpecs(), FiveKindTexts());
    LayoutDialogSeam().CHOOSE = nullptr;
    ARECENT = {RECENTSLOT{QStringLiteral("BI50"), QStringLiteral("Friday").leftJustified(40)}};
    shell->OPENITEM(1);
    BINGO* w = Window();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->NKEY, 1);
    EXPECT_EQ(w->NMODE, 4);
    EXPECT_EQ(w->CAPTION(), QStringLiteral("Bingo Card  -  Friday"));
    EXPECT_EQ(StatusMode(), QStringLiteral("PREVIEW MODE - Click '?' for options"));
    EXPECT_FALSE(w->LCHANGE);
    EXPECT_EQ(BINGO::CLASTLAYOUT(), QStringLiteral("Friday").leftJustified(40));
    for (int n = 1; n <= 5; ++n) {
        ASSERT_NE(w->SLOTS().AT(n).CONTROL, nullptr) << n;
        EXPECT_FALSE(w->SLOTS().AT(n).CONTROL->ISVISIBLE()) << n;
    }
}

TEST_F(BingoTest, AFormatMissingFromFormatsOpensViewOnlyWithAMessage)
{
    StoreLayout("BI59", "Gone", FiveKindSpecs(), FiveKindTexts());
    Choose(1, "BI59", "Gone");
    BINGO* w = Open("OPENBINGOCUSTOM");
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->CFORMAT.isEmpty());
    EXPECT_TRUE(w->LVIEWONLY);
    ASSERT_FALSE(GuiTest::Boxes().isEmpty());
    EXPECT_EQ(GuiTest::Boxes().last().TITLE, QStringLiteral("Sheet format not found"));
    EXPECT_FALSE(shell->GETTOOLBAR()->ISENABLED(13115));
    // Pressing and dragging on a canvas without a form divides by nothing.
    Drag(w, {10, 10}, {40, 40});
    EXPECT_FALSE(w->SAVE());
}

} // namespace

// The window sizes itself to its card: the user can neither size nor
// maximize it, and the card's objects keep their places whatever becomes of
// the window. Where the window shows more than the card, what lies around it
// is clearly darker than the card's grey edge band, so that the band reads
// as the card's own edge.
TEST_F(BingoTest, TheCardKeepsItsPlaceAndStandsOutFromTheWindowAroundIt)
{
    Choose(1, "BI10", "");
    BINGO* w = Open("OPENBINGO1");
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->ISFIXEDFRAME());
    const QRect canvas = w->CANVASAREA();
    const QSize frame = w->SIZE();
    w->SHOWMAXIMIZED();
    QCoreApplication::processEvents();
    EXPECT_EQ(w->SIZE(), frame);
    w->SIZE(frame + QSize(60, 60));
    w->FORMVIEW();
    QCoreApplication::processEvents();
    EXPECT_EQ(w->CANVASAREA(), canvas);
    EXPECT_EQ(w->SLOTS().AT(1).CONTROL->ORIGIN(), QPoint(90, 107));
    // Along the middle row of the frame: the card's band, and to the right
    // of the card the window around it.
    const QImage shot = CaptureWindow(w);
    ASSERT_FALSE(shot.isNull());
    const int row = shot.height() / 2;
    const QColor bandGrey(EDGEBANDGREY, EDGEBANDGREY, EDGEBANDGREY);
    bool bandSeen = false;
    for (int x = 0; x < shot.width() / 4 && !bandSeen; ++x)
        bandSeen = shot.pixelColor(x, row) == bandGrey;
    EXPECT_TRUE(bandSeen);
    const QColor band = bandGrey;
    const QColor around = shot.pixelColor(shot.width() - 20, row);
    EXPECT_EQ(around, QColor(LAYOUTSURROUNDRED, LAYOUTSURROUNDGREEN, LAYOUTSURROUNDBLUE));
    EXPECT_GE(band.lightness() - around.lightness(), 80);
}
