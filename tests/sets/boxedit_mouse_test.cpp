// The box editor's mouse editing: selecting, moving and sizing the text and
// the picture, the context menus of right presses, the preview.
#include "fixture.h"

// Box 3: a text at (10, 20) 60 x 30 and a picture at (80, 60) 40 x 50.
class BoxMouseTest : public BoxEditTest {
protected:
    void SetUp() override
    {
        BoxEditTest::SetUp();
        Picture("assets/apple.bmp", 16, 16);
        SETBOX& b = BoxAt(host->cols, 3);
        b.TEXTSPEC = SpecWithRect(TextOnlyItemSpec(), 10, 20, 60, 30);
        b.TEXT = QStringLiteral("Apple");
        b.IMAGESPEC = ImageSpec(80, 60, 40, 50);
        b.IMAGEFILE = QStringLiteral("apple.bmp");
        Open(3);
        ASSERT_TRUE(box->LEDLAY);
        ASSERT_GE(box->NENDX, 130);
        ASSERT_GE(box->NTOPY, 120);
    }
};

TEST_F(BoxMouseTest, APressSelectsAndTheNextPressInsideMovesTheText)
{
    // The selecting press, dragged on, moves nothing.
    LeftDrag({30, 30}, {50, 50});
    ASSERT_TRUE(box->ORECT.has_value());
    EXPECT_EQ(*box->ORECT, QRect(8, 18, 64, 34));
    EXPECT_EQ(box->OSELEDIT.GET(), box->OEDIT1());
    EXPECT_EQ(RectOf(box->OEDIT1()), QRect(10, 20, 60, 30));
    EXPECT_FALSE(box->LCHANGE);
    EXPECT_EQ(Message(), QStringLiteral("Position:   10,20  Size:   60,30"));

    // Inside the frame: a move, applied at the release.
    box->MOUSEBUTTONDOWN(Mouse({30, 30}, MOUSELEFT, MOUSELEFT));
    EXPECT_EQ(box->NRECTNUM, GRABMOVE);
    box->MOUSEDRAG(Mouse({35, 40}, 0, MOUSELEFT));
    EXPECT_EQ(RectOf(box->OEDIT1()), QRect(10, 20, 60, 30));   // only the frame follows
    EXPECT_EQ(Message(), QStringLiteral("Position:   15,30  Size:   60,30"));
    box->MOUSEBUTTONUP(Mouse({35, 40}, MOUSELEFT));
    EXPECT_EQ(RectOf(box->OEDIT1()), QRect(15, 30, 60, 30));
    EXPECT_TRUE(box->LCHANGE);
    EXPECT_EQ(box->NRECTNUM, GRABNONE);
    EXPECT_EQ(box->CTEXT.mid(51), QStringLiteral("   15   30   60   30C"));
    EXPECT_EQ(box->CTEXT.left(51), TextOnlyItemSpec().left(51));

    // Saved into the set editor's arrays.
    box->SAVE();
    EXPECT_EQ(BoxAt(host->cols, 3).TEXTSPEC.mid(51), QStringLiteral("   15   30   60   30C"));
    EXPECT_EQ(BoxAt(host->cols, 3).TEXT, QStringLiteral("Apple"));
}

TEST_F(BoxMouseTest, APressAndReleaseInsideRewritesTheNumbersOnly)
{
    SETBOX& b = BoxAt(host->cols, 3);
    b.TEXTSPEC = NewTextFieldSpec(10, 20);
    Open(3);
    LeftClick({20, 30});
    LeftClick({20, 30});
    EXPECT_FALSE(box->LCHANGE);
    EXPECT_EQ(box->CTEXT.mid(51), QStringLiteral("   10   20   50   50C"));
}

TEST_F(BoxMouseTest, HandlesSizeThePictureAndTheSaveTakesIt)
{
    LeftClick({100, 80});
    ASSERT_TRUE(box->ORECT.has_value());
    EXPECT_EQ(box->OSELEDIT.GET(), box->OOLEO1());
    const BOXHANDLES h = *box->HANDLES();
    // Right handle: 10 wider; top handle: 10 lower.
    LeftDrag(h.RIGHT.topLeft() + QPoint(1, 1), h.RIGHT.topLeft() + QPoint(11, 1));
    EXPECT_EQ(RectOf(box->OOLEO1()), QRect(80, 60, 50, 50));
    const BOXHANDLES h2 = *box->HANDLES();
    LeftDrag(h2.TOP.topLeft() + QPoint(1, 1), h2.TOP.topLeft() + QPoint(1, -9));
    EXPECT_EQ(RectOf(box->OOLEO1()), QRect(80, 60, 50, 40));
    // Bottom handle up: the top stays.
    const BOXHANDLES h3 = *box->HANDLES();
    LeftDrag(h3.BOTTOM.topLeft() + QPoint(1, 1), h3.BOTTOM.topLeft() + QPoint(1, 11));
    EXPECT_EQ(RectOf(box->OOLEO1()), QRect(80, 70, 50, 30));
    // Left handle right: the right edge stays.
    const BOXHANDLES h4 = *box->HANDLES();
    LeftDrag(h4.LEFT.topLeft() + QPoint(1, 1), h4.LEFT.topLeft() + QPoint(6, 1));
    EXPECT_EQ(RectOf(box->OOLEO1()), QRect(85, 70, 45, 30));
    EXPECT_TRUE(box->LCHANGE);
    // The picture's spec follows at the save.
    EXPECT_EQ(box->CIMAGE.mid(51), QStringLiteral("   80   60   40   50 "));
    box->SAVE();
    EXPECT_EQ(BoxAt(host->cols, 3).IMAGESPEC, ImageSpec(85, 70, 45, 30));
}

TEST_F(BoxMouseTest, SelectionMovesBetweenControlsAndLeavesOnEmptyCanvas)
{
    LeftClick({30, 30});
    EXPECT_EQ(box->OSELEDIT.GET(), box->OEDIT1());
    // A press on the other control moves the frame in the same press.
    LeftClick({100, 80});
    EXPECT_EQ(box->OSELEDIT.GET(), box->OOLEO1());
    EXPECT_EQ(*box->ORECT, QRect(78, 58, 44, 54));
    // A press on empty canvas removes the frame; the selection stays.
    LeftClick({5, box->NTOPY - 5});
    EXPECT_FALSE(box->ORECT.has_value());
    EXPECT_EQ(box->OSELEDIT.GET(), box->OOLEO1());
    // A mode change removes the frame.
    LeftClick({30, 30});
    ASSERT_TRUE(box->ORECT.has_value());
    box->EDITLAYOUT();
    EXPECT_FALSE(box->ORECT.has_value());
}

TEST_F(BoxMouseTest, OverlapTakesThePicture)
{
    SETBOX& b = BoxAt(host->cols, 3);
    b.TEXTSPEC = SpecWithRect(TextOnlyItemSpec(), 10, 20, 100, 80);
    Open(3);
    LeftClick({90, 70});
    EXPECT_EQ(box->OSELEDIT.GET(), box->OOLEO1());
}

TEST_F(BoxMouseTest, RightPressesOfferTheMenusOfWhatLiesThere)
{
    const QPoint empty(5, box->NTOPY - 5);
    struct Case {
        const char* what;
        std::function<void()> before;
        QPoint at;
        QStringList popups;
    } cases[] = {
        {"empty canvas, nothing selected", [] {}, empty, {"DMenu"}},
        {"a control, nothing selected", [] {}, {30, 30}, {}},
        {"the selected picture", [this] { LeftClick({100, 80}); }, {100, 80}, {"IXMenu"}},
        {"the selected text", [this] { LeftClick({30, 30}); }, {30, 30}, {"TXMenu"}},
        {"the other control", [this] { LeftClick({30, 30}); }, {100, 80}, {}},
        {"empty canvas, a frame shown", [this] { LeftClick({30, 30}); }, empty, {"DMenu"}},
    };
    for (const Case& c : cases) {
        Open(3);
        c.before();
        const int before = int(GuiTest::PopupsShown().size());
        RightClick(c.at);
        EXPECT_EQ(GuiTest::PopupsShown().mid(before), c.popups) << c.what;
    }
}

TEST_F(BoxMouseTest, AddMenuItemsFollowTheFieldsAndTheFrame)
{
    // Box 4 has a text only: with no frame the text item is disabled, with a
    // frame shown it is offered; the picture item is offered either way.
    SETBOX& b4 = BoxAt(host->cols, 4);
    b4.TEXTSPEC = SpecWithRect(TextOnlyItemSpec(), 10, 20, 40, 30);
    Open(4);
    box->EDITLAYOUT();
    const QPoint empty(100, 100);
    RightClick(empty);
    ASSERT_NE(box->CONTEXTMENU(), nullptr);
    EXPECT_TRUE(box->CONTEXTMENU()->ISENABLED(29143));
    EXPECT_FALSE(box->CONTEXTMENU()->ISENABLED(29144));
    EXPECT_EQ(box->OADPOINT, empty);
    LeftClick({20, 30});
    RightClick(empty);
    EXPECT_TRUE(box->CONTEXTMENU()->ISENABLED(29144));
    // "Add a text field" on a box that has one adds nothing but marks the box.
    GuiTest::QueueMenuChoice(29144);
    RightClick(empty);
    EXPECT_TRUE(box->LCHANGE);
    EXPECT_EQ(box->CTEXT.mid(51, 20), QStringLiteral("   10   20   40   30"));
    // "Add an image" at the add point.
    GuiTest::QueueMenuChoice(29143);
    RightClick({60, 60});
    ASSERT_NE(box->OOLEO1(), nullptr);
    EXPECT_EQ(box->OOLEO1()->CONTROLID(), 4101);
    EXPECT_EQ(box->CIMAGE, NewImageFieldSpec(60, 60));
    EXPECT_EQ(RectOf(box->OOLEO1()), QRect(60, 60, 50, 50));
    EXPECT_FALSE(box->OOLEO1()->ISENABLED());
    // Now the picture item is disabled.
    box->MOUSEBUTTONDOWN(Mouse({5, 5}, MOUSELEFT, MOUSELEFT));
    box->MOUSEBUTTONUP(Mouse({5, 5}, MOUSELEFT));
    RightClick({box->NENDX - 3, box->NTOPY - 3});
    EXPECT_FALSE(box->CONTEXTMENU()->ISENABLED(29143));
}

TEST_F(BoxMouseTest, TextModeOffersThePictureMenuOnTheVisiblePicture)
{
    box->EDITFORM();
    const int before = int(GuiTest::PopupsShown().size());
    RightClick({100, 80});
    EXPECT_EQ(GuiTest::PopupsShown().mid(before), (QStringList{"IMenu"}));
    EXPECT_EQ(box->OSELIMAGE.GET(), box->OOLEO1());
    box->OOLEO1()->HIDE();
    RightClick({100, 80});
    EXPECT_EQ(GuiTest::PopupsShown().size(), before + 1);
    // A left press in "Edit Text" selects nothing.
    LeftClick({100, 80});
    EXPECT_FALSE(box->ORECT.has_value());
}

TEST_F(BoxMouseTest, PointerOverTheHandles)
{
    LeftClick({100, 80});
    const BOXHANDLES h = *box->HANDLES();
    struct Case {
        QPoint at;
        const char* pointer;
    } cases[] = {{h.TOP.topLeft() + QPoint(1, 1), "IDC_SIZET"},   {h.BOTTOM.topLeft() + QPoint(1, 1), "IDC_SIZET"},
                 {h.RIGHT.topLeft() + QPoint(1, 1), "IDC_SIZER"}, {h.LEFT.topLeft() + QPoint(1, 1), "IDC_SIZER"},
                 {h.CORNER.topLeft() + QPoint(3, 3), "IDC_SIZEDUR"}, {{100, 80}, ""}};
    for (const Case& c : cases) {
        box->MOUSEMOVE(Mouse(c.at, 0));
        EXPECT_EQ(box->POINTER(), QString::fromLatin1(c.pointer)) << c.pointer;
    }
    // A press inside the frame starts a move with the move pointer; every
    // release puts the arrow back.
    box->MOUSEBUTTONDOWN(Mouse({100, 80}, MOUSELEFT, MOUSELEFT));
    EXPECT_EQ(box->POINTER(), QStringLiteral("IDC_SIZEALL"));
    box->MOUSEBUTTONUP(Mouse({100, 80}, MOUSELEFT));
    EXPECT_EQ(box->POINTER(), QString());
    // Nothing is pointed at while no frame is shown.
    box->EDITLAYOUT();
    box->MOUSEMOVE(Mouse(h.TOP.topLeft() + QPoint(1, 1), 0));
    EXPECT_EQ(box->POINTER(), QString());
    LeftClick({100, 80});
    box->MOUSEBUTTONDOWN(Mouse(h.CORNER.topLeft() + QPoint(1, 1), MOUSELEFT, MOUSELEFT));
    EXPECT_EQ(box->NRECTNUM, GRABCORNER);
    // A right release still ends the grab.
    box->MOUSEBUTTONUP(Mouse(h.CORNER.topLeft(), MOUSERIGHT));
    EXPECT_EQ(box->NRECTNUM, GRABNONE);
    EXPECT_FALSE(box->ODRAGORI.has_value());
}

TEST_F(BoxMouseTest, SelectAllAndDeleteEmptyTheText)
{
    box->EDITFORM();
    box->OEDIT1()->SETFOCUS();
    box->OSELEDIT = box->OEDIT1();
    box->ALLSELECT();
    box->CLEAR();
    EXPECT_EQ(box->OEDIT1()->TEXTVALUE(), QString());
}

TEST_F(BoxMouseTest, PreviewPaintsTheTextLinesOnTheCanvas)
{
    SETBOX& b = BoxAt(host->cols, 3);
    b.TEXTSPEC = SpecWithRect(TextOnlyItemSpec().left(71) + "L", 10, 20, 120, 60);
    b.IMAGESPEC.clear();
    Open(3);
    box->FORMVIEW();
    EXPECT_FALSE(box->OEDIT1()->ISVISIBLE());
    // The painting records one drawing of text per line of the control.
    auto painted = [this](const QString& text) {
        box->OEDIT1()->TEXTVALUE(text);
        METAFILE m;
        {
            DC dc(&m, QSize(200, 200));
            box->BLOCKSHOW(dc, box->OEDIT1(), 1);
        }
        return m.Count();
    };
    const int none = painted(QString());
    const int one = painted(QStringLiteral("Apple"));
    const int two = painted(QStringLiteral("Apple\nPear"));
    EXPECT_EQ(one - none, 1);
    EXPECT_EQ(two - none, 2);
    // A text control of another kind is not painted.
    METAFILE m;
    {
        DC dc(&m, QSize(200, 200));
        box->BLOCKSHOW(dc, nullptr, 1);
    }
    EXPECT_TRUE(m.IsEmpty());
    box->EDITLAYOUT();
    EXPECT_TRUE(box->OEDIT1()->ISVISIBLE());
}
