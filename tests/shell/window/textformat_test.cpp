/*
 * Checks that the shell window's text format (face, points, bold, italic, underline, alignment,
 * colour) reaches its toolbar: the subtoolbar buttons, the face and size combo boxes, and the font
 * sample window shown while a list is open. The fixture starts the window with two padded face
 * names and keeps its toolbar, and Pressed reads the states of a list of commands. Font requests
 * from CHECKFONT and the combo boxes are seen through the FakeBingo layout that OPENBINGO1 adds to
 * opened; the test must make it OACTIVE and give it a selected field first.
 */
#include "shell/shellwindow.h"
#include "support/seams.h"
#include "fixture.h"

#include "render/font_dialog.h"
#include "render/rich_field.h"

namespace {

const QString kSub = QStringLiteral("SUBTOOLBAR");

class TextFormatTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        Settings(true, true, false, false);
        Layouts({});
        // Each face is padded to 40 characters, so the face combo holds 2 items and shows "Arial"
        // followed by 35 spaces.
        TESTSEAMS::SET(ShellHooks()).FACENAMES = [] {
            return QStringList{QStringLiteral("Arial").leftJustified(40), QStringLiteral("Courier New").leftJustified(40)};
        };
        w = Start();
        tb = w->GETTOOLBAR();
    }
    // One bool per command, in the order given, so the result can be compared with a literal list.
    QList<bool> Pressed(const QList<int>& commands) const
    {
        QList<bool> out;
        for (int c : commands)
            out << tb->ISCLICKED(c, kSub);
        return out;
    }
    STANDARDSHELLWINDOW* w = nullptr;
    TOOLBAR* tb = nullptr;
};

TEST_F(TextFormatTest, FieldReportIsShownInTheToolbar)
{
    ASSERT_EQ(w->O_FACECB->ITEMCOUNT(), 2);
    tb->CLICKITEM(13133, kSub);
    w->SFACE = QStringLiteral("Arial");
    w->NPTS = 12;
    w->LBOLD = true;
    w->NALIGN = 1;
    w->SETFONTINFO();
    w->SETALIGNMENT();
    EXPECT_EQ(w->O_SIZECB->CURRENTITEM(), QStringLiteral("12"));
    EXPECT_EQ(w->O_FACECB->CURRENTITEM(), QStringLiteral("Arial") + QString(35, QLatin1Char(' ')));
    // As the tests show, 13130, 13131 and 13132 follow bold, italic and underline, so bold alone
    // presses the first and underline alone the third.
    EXPECT_EQ(Pressed({13130, 13131, 13132}), (QList<bool>{true, false, false}));
    EXPECT_EQ(Pressed({13111, 13112, 13113, 13114}), (QList<bool>{true, false, false, false}));
    EXPECT_TRUE(tb->ISCLICKED(13133, kSub));   // the colour button is left alone

    w->LBOLD = false;
    w->LUNDERLINE = true;
    w->SETFONTINFO();
    EXPECT_EQ(Pressed({13130, 13131, 13132}), (QList<bool>{false, false, true}));
}

TEST_F(TextFormatTest, AlignmentPressesOneButtonOrNone)
{
    // Alignment 1 presses 13111, 2 presses 13113 and 3 presses 13112. Alignment 4 presses 13114,
    // and 0 and 7 press nothing.
    const struct { int nalign; QList<bool> pressed; } cases[] = {
        {1, {true, false, false, false}}, {2, {false, false, true, false}}, {3, {false, true, false, false}},
        {4, {false, false, false, true}}, {0, {false, false, false, false}}, {7, {false, false, false, false}},
    };
    for (const auto& c : cases) {
        w->NALIGN = c.nalign;
        w->SETALIGNMENT();
        EXPECT_EQ(Pressed({13111, 13112, 13113, 13114}), c.pressed) << c.nalign;
    }
}

TEST_F(TextFormatTest, CheckFontReachesOnlyALiveActiveLayoutWithARichField)
{
    w->CHECKFONT(4);   // no layout window activated yet: nothing happens
    w->OPENBINGO1();
    ASSERT_EQ(opened.size(), 1);
    FakeBingo* layout = opened.first();
    w->OACTIVE = layout;
    w->CHECKFONT(2);   // nothing selected
    EXPECT_TRUE(layout->fontRequests.isEmpty());

    auto* field = new CUSTOMCONTROL(layout, 500, QPoint(0, 0), QSize(10, 10));
    layout->selected = field;
    for (int code : {1, 2, 3, 4, 5, 6, 7})
        w->CHECKFONT(code);
    EXPECT_EQ(layout->fontRequests, (QList<int>{1, 2, 3, 4, 5, 6, 7}));

    // After the window has closed, OACTIVE no longer reaches it.
    layout->CLOSEWINDOW();
    delete layout;
    w->CHECKFONT(4);
    EXPECT_FALSE(w->OACTIVE);
}

TEST_F(TextFormatTest, ChoosingInTheBoxesWritesTheFormatAndAppliesIt)
{
    w->OPENBINGO1();
    FakeBingo* layout = opened.first();
    layout->selected = new CUSTOMCONTROL(layout, 500, QPoint(0, 0), QSize(10, 10));
    w->OACTIVE = layout;

    w->O_SIZECB->CURRENTITEM(QStringLiteral("18"));
    w->O_FACECB->CURRENTITEM(QStringLiteral("Courier New").leftJustified(40));
    // One SELENDOK reads both boxes: the face is stored trimmed, the size 18 is taken from the
    // size box, and one request (code 1) goes to the layout. The size box's SELENDOK sends code 2.
    w->O_FACECB->SELENDOK();
    EXPECT_EQ(w->SFACE, QStringLiteral("Courier New"));
    EXPECT_EQ(w->NPTS, 18);
    w->O_SIZECB->CURRENTITEM(QStringLiteral("72"));
    w->O_SIZECB->SELENDOK();
    EXPECT_EQ(w->NPTS, 72);
    EXPECT_EQ(layout->fontRequests, (QList<int>{1, 2}));
}

TEST_F(TextFormatTest, FontSampleIsOneWindowPlacedBelowThePoint)
{
    int created = 0;
    QStringList faces;
    QList<int> sizes;
    TESTSEAMS::SET(STANDARDSHELLWINDOW::FONTSAMPLEFACTORY()) = [&](STANDARDSHELLWINDOW* owner) -> WINDOW* {
        ++created;
        auto* sample = new CUSTOMCONTROL(owner, 900, QPoint(0, 0), QSize(120, 100));
        return sample;
    };
    TESTSEAMS::SET(STANDARDSHELLWINDOW::FONTSAMPLESET()) = [&](WINDOW*, const QString& face, int pts) {
        faces << face;
        sizes << pts;
    };
    w->SHOW();
    // The face reaches the setter trimmed. The second call reuses the same window, so created
    // stays 1, and moves it so that its bottom edge sits on the point: y is 300 minus a height of
    // 100, giving 200.
    w->FONTSHOW(QPoint(10, 300), QStringLiteral("  Arial  "), 0);
    w->FONTSHOW(QPoint(40, 300), QStringLiteral("Courier New"), 14);
    EXPECT_EQ(created, 1);
    ASSERT_TRUE(w->OFONTSHOW);
    EXPECT_EQ(w->OFONTSHOW.GET()->ORIGIN(), QPoint(40, 200));
    EXPECT_EQ(faces, (QStringList{"Arial", "Courier New"}));
    EXPECT_EQ(sizes, (QList<int>{0, 14}));
    // Closing the list removes the sample, so the next FONTSHOW builds a new one and created
    // becomes 2.
    w->O_FACECB->CLOSEUP();
    EXPECT_FALSE(w->OFONTSHOW);
    w->FONTSHOW(QPoint(10, 300), QStringLiteral("Arial"), 12);
    EXPECT_EQ(created, 2);
    w->ENDFONTSHOW();
}

TEST_F(TextFormatTest, RebuildGivesAFreshToolbarWithItemsReleased)
{
    tb->CLICKITEM(13130, kSub);
    tb->DISABLEITEM(13121);
    // Rebuilding gives a new toolbar with every button released and enabled, not yet shown, and
    // the face combo refilled with 2 items.
    w->GETLAST5();
    TOOLBAR* fresh = w->GETTOOLBAR();
    EXPECT_FALSE(fresh->ISCLICKED(13130, kSub));
    EXPECT_TRUE(fresh->ISENABLED(13121));
    EXPECT_FALSE(fresh->ISVISIBLE());
    EXPECT_EQ(w->O_FACECB->ITEMCOUNT(), 2);
}

} // namespace

namespace {

TEST_F(TextFormatTest, RichFieldReportsReachTheFormatThroughTheHooks)
{
    TEXTFORMAT f;
    f.SFACE = QStringLiteral("Courier New");
    f.NPTS = 100;
    f.LITALIC = true;
    f.NRED = 200;
    ASSERT_TRUE(TESTSEAMS::SET(TextFormatHooks()).WRITEFONT);
    // The hook copies the format into the window's fields. A size of 100 appears as "**" in the
    // size box.
    TESTSEAMS::SET(TextFormatHooks()).WRITEFONT(f);
    EXPECT_EQ(w->SFACE, QStringLiteral("Courier New"));
    EXPECT_EQ(w->NPTS, 100);
    EXPECT_EQ(w->NRED, 200);
    EXPECT_EQ(w->O_SIZECB->CURRENTITEM(), QStringLiteral("**"));
    EXPECT_EQ(Pressed({13130, 13131, 13132}), (QList<bool>{false, true, false}));
    TESTSEAMS::SET(TextFormatHooks()).WRITEALIGN(3);
    EXPECT_EQ(w->NALIGN, 3);
    EXPECT_EQ(Pressed({13111, 13112, 13113, 13114}), (QList<bool>{false, true, false, false}));
    // READ returns the window's current format, including the alignment set by WRITEALIGN after
    // the font was written.
    const TEXTFORMAT back = TESTSEAMS::SET(TextFormatHooks()).READ();
    EXPECT_EQ(back.SFACE, f.SFACE);
    EXPECT_EQ(back.NPTS, 100);
    EXPECT_TRUE(back.LITALIC);
    EXPECT_EQ(back.NALIGN, 3);
}

TEST_F(TextFormatTest, OpeningAFontListShowsTheSampleAndClosingRemovesIt)
{
    w->SHOW();
    w->SFACE = QStringLiteral("Arial");
    w->NPTS = 10;
    // Dropping down either box shows one FONTSAMPLE whose bottom edge sits on the box's
    // SAMPLEPOINT. The size box reuses that window, and closing the list removes it.
    w->O_FACECB->DROPDOWN();
    ASSERT_TRUE(w->OFONTSHOW);
    EXPECT_NE(w->OFONTSHOW.AS<FONTSAMPLE>(), nullptr);
    const QPoint at = w->SAMPLEPOINT(w->O_FACECB);
    EXPECT_EQ(w->OFONTSHOW.GET()->ORIGIN(), QPoint(at.x(), at.y() - w->OFONTSHOW.GET()->SIZE().height()));
    WINDOW* first = w->OFONTSHOW.GET();
    w->O_SIZECB->DROPDOWN();
    EXPECT_EQ(w->OFONTSHOW.GET(), first);
    w->O_SIZECB->CLOSEUP();
    EXPECT_FALSE(w->OFONTSHOW);
}

} // namespace
