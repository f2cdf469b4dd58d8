// Selecting, moving and resizing objects with the mouse, the context menus,
// stacking order and deletion.
#include "fixture.h"
#include "support/layoutsession.h"
#include "editor/core/geometry.h"

namespace {

// A custom layout (450 x 500 pixels for a form of 4.5 x 5 inches) holding a
// number field at 100, 200 of 120 x 30 and a card grid, in SELECT MODE.
class EditingTest : public BingoTest {
protected:
    BINGO* OpenEditing()
    {
        const QString font = QStringLiteral("10-1370000Arial");
        StoreLayout("BI50", "Edit", {Spec(font, 100, 200, 120, 30, QStringLiteral("CCAS0000"), QLatin1Char('N')),
                                     Spec(QStringLiteral("!  7270000Times New Roman"), 250, 40, 150, 180,
                                          QStringLiteral("V0000000"), QLatin1Char('B'))},
                    {QString(), QStringLiteral("freespot.bmp\r\n!  7270000Times New Roman")});
        Choose(1, "BI50", "Edit");
        BINGO* w = Open("OPENBINGOCUSTOM");
        if (w)
            w->EDITLAYOUT();
        return w;
    }
};

TEST_F(EditingTest, APressSelectsTheObjectAndShowsItsPositionAndSizeInInches)
{
    BINGO* w = OpenEditing();
    ASSERT_NE(w, nullptr);
    w->MOUSEBUTTONDOWN(Press(150, 210));
    ASSERT_TRUE(w->ORECT().has_value());
    EXPECT_EQ(*w->ORECT(), (CANVASBOX{98, 198, 124, 34}));
    EXPECT_EQ(w->OSELEDIT(), w->CONTROLOF(1));
    EXPECT_EQ(w->NRECTNUM(), 1);
    // x 100 / 450 of 4.5 inches, y (500 - 200) / 500 of 5 inches, size less 2.
    EXPECT_EQ(StatusControl(), QStringLiteral("Position: 1.000 , 3.000  Size: 1.180 , 0.280"));
    w->MOUSEBUTTONUP(Press(150, 210));
    // A press on empty canvas ends the selection; the text stays.
    w->MOUSEBUTTONDOWN(Press(20, 450));
    EXPECT_FALSE(w->ORECT().has_value());
    EXPECT_EQ(StatusControl(), QStringLiteral("Position: 1.000 , 3.000  Size: 1.180 , 0.280"));
}

struct DRAGCASE {
    const char* NAME;
    QPoint FROM;
    QPoint TO;
    CANVASBOX RESULT;   // the control's box after the release
};

TEST_F(EditingTest, DraggingMovesOrResizesTheObjectAndRewritesItsGeometryColumns)
{
    const DRAGCASE cases[] = {
        {"move", {150, 210}, {180, 250}, {130, 240, 120, 30}},
        {"move into the top right corner", {150, 210}, {449, 499}, {326, 466, 120, 30}},
        {"right handle", {221, 216}, {301, 216}, {100, 200, 200, 30}},
        {"top handle down to the smallest", {161, 231}, {161, 100}, {100, 200, 120, 4}},
        {"bottom handle up to the smallest", {161, 197}, {161, 300}, {100, 226, 120, 4}},
        {"bottom handle below the canvas", {161, 197}, {161, 1}, {100, 4, 120, 226}},
        {"left handle", {97, 216}, {60, 216}, {63, 200, 157, 30}},
        {"corner handle down to the smallest", {221, 231}, {1, 1}, {100, 200, 4, 4}},
    };
    for (const DRAGCASE& c : cases) {
        SCOPED_TRACE(c.NAME);
        BINGO* w = OpenEditing();
        ASSERT_NE(w, nullptr);
        w->MOUSEBUTTONDOWN(Press(150, 210));   // select
        w->MOUSEBUTTONUP(Press(150, 210));
        Drag(w, c.FROM, c.TO);
        WINDOW* control = w->CONTROLOF(1);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(ControlBox(control), c.RESULT);
        EXPECT_EQ(w->SLOTS().AT(1).SPEC.GEOMETRY(), c.RESULT);
        EXPECT_TRUE(w->LCHANGE());
        EXPECT_GE(w->SLOTS().AT(1).SPEC.Y(), 0);
        LayoutTesting::MarkUnchanged(w);
        shell->LQUITING = true;
        ASSERT_TRUE(w->CLOSEWINDOW());
        shell->LQUITING = false;
        DBCLOSEALL();
        FreshFolder(QString::fromLatin1(c.NAME).replace(QLatin1Char(' '), QLatin1Char('_')));
        MakeTable(P("formats.dbf"), FormatsStructure(), {Format("BI50", "Custom", 450, 500, 4.5, 5)});
        MakeTable(P("layout.dbf"), LayoutsStructure(), {});
    }
}

TEST_F(EditingTest, ACardGridOfAFixedFormStaysWhereItIs)
{
    Choose(1, "BI10", "");
    BINGO* w = Open("OPENBINGO1");
    ASSERT_NE(w, nullptr);
    Drag(w, {200, 300}, {260, 360});
    EXPECT_EQ(w->SLOTS().AT(1).SPEC.GEOMETRY(), (CANVASBOX{90, 107, 433, 522}));
}

// On the 10-forms format (a canvas of 306 x 158) a new card grid stands at
// y -200, its top on the canvas: a plain click on it (a press and a release
// without a drag) stores nothing, so the saved record stays byte for byte.
TEST_F(EditingTest, APlainClickOnACardGridOfTheTenFormsFormatChangesNothingStored)
{
    BINGO* w = OpenTenFormsGridSaved();
    ASSERT_NE(w, nullptr);
    const CANVASBOX added = TenFormsGrid();
    const QStringList ob = Stored("BI53", "Ten", &LAYOUTFIELDS::OB);
    const QStringList ot = Stored("BI53", "Ten", &LAYOUTFIELDS::OT);
    ASSERT_EQ(OBJECTSPEC(ob.value(0)).GEOMETRY(), added);
    // Select it, then click it again on its band (the move's grip).
    for (int click = 0; click < 2; ++click) {
        w->MOUSEBUTTONDOWN(Press(100, 60));
        w->MOUSEBUTTONUP(Press(100, 60));
    }
    ASSERT_EQ(w->OSELEDIT(), w->CONTROLOF(1));
    EXPECT_EQ(ControlBox(w->CONTROLOF(1)), added);
    EXPECT_EQ(w->SLOTS().AT(1).SPEC.GEOMETRY(), added);
    w->MARKCHANGED();
    ASSERT_TRUE(w->SAVE());
    EXPECT_EQ(Stored("BI53", "Ten", &LAYOUTFIELDS::OB), ob);
    EXPECT_EQ(Stored("BI53", "Ten", &LAYOUTFIELDS::OT), ot);
}

// The same grid dragged a few pixels and back before the release: the drag
// keeps the grid's top on the canvas and brings it back where it was, so
// nothing stored changes; a drag of a few pixels moves it by as much.
TEST_F(EditingTest, ACardGridOfTheTenFormsFormatDraggedALittleAndBackStaysWhereItWas)
{
    BINGO* w = OpenTenFormsGridSaved();
    ASSERT_NE(w, nullptr);
    const CANVASBOX added = TenFormsGrid();
    const QStringList ob = Stored("BI53", "Ten", &LAYOUTFIELDS::OB);
    w->MOUSEBUTTONDOWN(Press(100, 60));   // select
    w->MOUSEBUTTONUP(Press(100, 60));
    ASSERT_EQ(w->OSELEDIT(), w->CONTROLOF(1));
    for (const QPoint by : {QPoint(3, 3), QPoint(9, 0), QPoint(0, 9)}) {
        w->MOUSEBUTTONDOWN(Press(100, 60));
        MOUSEEVENT step = Press(100 + by.x(), 60 + by.y());
        step.BUTTON = 0;
        w->MOUSEDRAG(step);
        ASSERT_TRUE(w->ORECT().has_value());
        EXPECT_LE(w->ORECT()->TOP(), 158 - 2) << "the band's top and its handles stay on the canvas";
        MOUSEEVENT back = Press(100, 60);
        back.BUTTON = 0;
        w->MOUSEDRAG(back);
        w->MOUSEBUTTONUP(Press(100, 60));
        EXPECT_EQ(ControlBox(w->CONTROLOF(1)), added) << by.x() << "," << by.y();
        EXPECT_EQ(w->SLOTS().AT(1).SPEC.GEOMETRY(), added) << by.x() << "," << by.y();
    }
    w->MARKCHANGED();
    ASSERT_TRUE(w->SAVE());
    EXPECT_EQ(Stored("BI53", "Ten", &LAYOUTFIELDS::OB), ob);
    // A drag of 5 pixels each way, released there.
    Drag(w, {100, 60}, {105, 65});
    EXPECT_EQ(w->SLOTS().AT(1).SPEC.GEOMETRY(), (CANVASBOX{5, -195, 277, 332}));
    EXPECT_LE(ControlBox(w->CONTROLOF(1)).TOP(), 158);
}

// The position text: BACKGROUND MODE tells where the background picture is,
// not the object selected before; a second layout window shows its own
// (none), and the text goes with the window that wrote it.
TEST_F(EditingTest, ThePositionTextBelongsToItsWindowAndToTheSelectedObject)
{
    BINGO* w = OpenEditing();
    ASSERT_NE(w, nullptr);
    w->MOUSEBUTTONDOWN(Press(150, 210));
    w->MOUSEBUTTONUP(Press(150, 210));
    const QString number = QStringLiteral("Position: 1.000 , 3.000  Size: 1.180 , 0.280");
    ASSERT_EQ(StatusControl(), number);
    ASSERT_TRUE(w->EDITBACK());
    ASSERT_TRUE(w->ORECT().has_value()) << "the background picture is selected";
    EXPECT_EQ(StatusControl(), PositionSizeText(*w->ORECT(), 4.5, 5, 450, 500));
    EXPECT_NE(StatusControl(), number);

    w->EDITLAYOUT();
    w->MOUSEBUTTONDOWN(Press(150, 210));
    w->MOUSEBUTTONUP(Press(150, 210));
    ASSERT_EQ(StatusControl(), number);
    Choose(1, "BI50", "");
    BINGO* second = Open("OPENBINGOCUSTOM");
    ASSERT_NE(second, nullptr);
    ASSERT_NE(second, w);
    second->ACTIVATE();
    EXPECT_EQ(StatusControl(), QString()) << "the new window has selected nothing";
    w->ACTIVATE();
    EXPECT_EQ(StatusControl(), number);
    LayoutTesting::MarkUnchanged(w);
    shell->LQUITING = true;
    ASSERT_TRUE(w->CLOSEWINDOW());
    EXPECT_EQ(StatusControl(), QString());
}

TEST_F(EditingTest, TheCanvasMenuAddsACardGridOnlyWhileTheFamilyHasRoomForOne)
{
    BINGO* w = OpenEditing();
    ASSERT_NE(w, nullptr);
    GuiTest::QueueMenuChoice(28966);
    w->MOUSEBUTTONDOWN(Press(30, 300, MOUSERIGHT));
    EXPECT_EQ(GuiTest::PopupsShown().last(), QStringLiteral("DAMenu"));
    EXPECT_EQ(w->__GETNUMBOARDS(), 2);
    // The new grid went to the front, where the press was, and the window
    // is back in SELECT MODE with nothing selected.
    EXPECT_EQ(w->SLOTS().AT(1).SPEC.KIND(), QLatin1Char('B'));
    EXPECT_EQ(w->SLOTS().AT(1).SPEC.X(), 30);
    EXPECT_FALSE(w->ORECT().has_value());
    EXPECT_EQ(w->NMODE(), 1);
}

TEST_F(EditingTest, MoveToBackAndDeleteFromTheObjectsMenu)
{
    BINGO* w = OpenEditing();
    ASSERT_NE(w, nullptr);
    w->MOUSEBUTTONDOWN(Press(150, 210));
    w->MOUSEBUTTONUP(Press(150, 210));
    GuiTest::QueueMenuChoice(6291);   // "Move to &back"
    w->MOUSEBUTTONDOWN(Press(150, 210, MOUSERIGHT));
    EXPECT_EQ(GuiTest::PopupsShown().last(), QStringLiteral("ODMenu"));
    EXPECT_EQ(w->SLOTS().AT(1).SPEC.KIND(), QLatin1Char('B'));
    EXPECT_EQ(w->SLOTS().AT(2).SPEC.KIND(), QLatin1Char('N'));
    w->MOUSEBUTTONDOWN(Press(150, 210));
    w->MOUSEBUTTONUP(Press(150, 210));
    GuiTest::QueueMenuChoice(6290);   // "&Delete this field"
    w->MOUSEBUTTONDOWN(Press(150, 210, MOUSERIGHT));
    EXPECT_EQ(w->SLOTS().AT(1).SPEC.KIND(), QLatin1Char('B'));
    EXPECT_TRUE(w->SLOTS().AT(2).ISFREE());
    EXPECT_TRUE(w->LCHANGE());
}

TEST_F(EditingTest, TheModesSetTheToolBarAndTheStatusText)
{
    BINGO* w = OpenEditing();
    ASSERT_NE(w, nullptr);
    struct MODECASE {
        void (BINGO::*ENTER)();
        int BUTTON;
        const char* TEXT;
    };
    const MODECASE cases[] = {
        {&BINGO::EDITFORM, 13122, "TEXT MODE - Click '?' for options"},
        {&BINGO::FORMVIEW, 13123, "PREVIEW MODE - Click '?' for options"},
        {&BINGO::EDITLAYOUT, 13121, "SELECT MODE - Click '?' for options"},
    };
    for (const MODECASE& c : cases) {
        (w->*c.ENTER)();
        EXPECT_FALSE(shell->GETTOOLBAR()->ISENABLED(c.BUTTON));
        EXPECT_EQ(StatusMode(), QString::fromLatin1(c.TEXT));
    }
    EXPECT_TRUE(w->EDITBACK());
    EXPECT_EQ(StatusMode(), QStringLiteral("BACKGROUND MODE - Click '?' for options"));
    // A background picture was made and is selected.
    EXPECT_TRUE(w->__ISBACKGROUND());
    EXPECT_TRUE(w->ORECT().has_value());
    EXPECT_TRUE(w->LCHANGE());
}

} // namespace

namespace {

TEST_F(BingoTest, ActivatingAWindowGivesTheToolBarItsModeAndMakesItTheActiveEditor)
{
    StoreLayout("BI50", "Friday", FiveKindSpecs(), FiveKindTexts());
    StoreLayout("BI50", "Saturday", FiveKindSpecs(), FiveKindTexts());
    Choose(1, "BI50", "Friday");
    BINGO* first = Open("OPENBINGOCUSTOM");
    Choose(1, "BI50", "Saturday");
    BINGO* second = Open("OPENBINGOCUSTOM");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    first->EDITLAYOUT();
    second->FORMVIEW();
    first->ACTIVATE();
    EXPECT_EQ(shell->OACTIVE.GET(), static_cast<WINDOW*>(first));
    EXPECT_FALSE(shell->GETTOOLBAR()->ISENABLED(13121));
    EXPECT_EQ(StatusMode(), QStringLiteral("SELECT MODE - Click '?' for options"));
    second->ACTIVATE();
    EXPECT_EQ(shell->OACTIVE.GET(), static_cast<WINDOW*>(second));
    EXPECT_FALSE(shell->GETTOOLBAR()->ISENABLED(13123));
    EXPECT_TRUE(shell->GETTOOLBAR()->ISENABLED(13121));
    EXPECT_EQ(StatusMode(), QStringLiteral("PREVIEW MODE - Click '?' for options"));
}

TEST_F(BingoTest, TextModeEditsTheFirstRichTextFieldAndTheMainWindowsFontReachesIt)
{
    StoreLayout("BI50", "Friday", FiveKindSpecs(), FiveKindTexts());
    Choose(1, "BI50", "Friday");
    BINGO* w = Open("OPENBINGOCUSTOM");
    ASSERT_NE(w, nullptr);
    w->EDITFORM();
    EXPECT_EQ(w->NMODE(), 2);
    ASSERT_NE(w->SELECTEDRICHEDIT(), nullptr);
    EXPECT_EQ(static_cast<WINDOW*>(w->SELECTEDRICHEDIT()), w->CONTROLOF(1));
    EXPECT_TRUE(w->CONTROLOF(1)->ISENABLED());
    EXPECT_FALSE(w->LCHANGE());
    shell->LBOLD = true;
    shell->OACTIVE = w;
    shell->CHECKFONT(4);
    EXPECT_TRUE(w->LCHANGE());
    // Back in SELECT MODE the field is an object again, disabled.
    w->EDITLAYOUT();
    EXPECT_FALSE(w->CONTROLOF(1)->ISENABLED());
}

} // namespace
