// The box editor's window: creation, modes, loading and saving one box,
// "Format Set", quick help and closing.
#include "support/seams.h"
#include "fixture.h"
#include "support/sizing.h"

#include "render/rich_field.h"
#include "shell/core/shelldefs.h"
#include "shell/quickhelp.h"
#include "shell/shellwindow.h"

#include <QCoreApplication>

#include <functional>

// Box 18 opens in text mode because it holds a text and no picture; the test checks the caption,
// the mode flags, the toolbar's order, tips and enabled buttons, the window's placement and the
// status bar's permanent text together.
TEST_F(BoxEditTest, OpensSizedCentredInSelectModeWithItsToolBar)
{
    // Box numbers run 16 to a column, so n = 16 * (column - 1) + position, and the caption counts
    // 15 items per column; box 18 is column 2, position 2, giving 15 * 1 + 2 - 1 = 16, read as
    // "I16".
    BINGOBOX* b = Open(18);
    EXPECT_EQ(b->CAPTION(), QStringLiteral("Edit - I16"));
    // A box with a text and no picture opens in "Edit Text", the text focused.
    EXPECT_FALSE(b->LEDLAY);
    EXPECT_TRUE(b->LTEDIT);
    TOOLBAR* tb = b->GETTOOLBAR();
    ASSERT_NE(tb, nullptr);
    EXPECT_EQ(tb->ITEMCOMMANDS(), (QList<int>{cmd::SAVE, 0, cmd::EDITLAYOUT, cmd::EDITFORM, cmd::FORMVIEW,
                                              cmd::FORMSET, cmd::QUICKHELP}));
    // The tips are checked for the last two commands only, the ones whose captions are checked
    // below.
    EXPECT_EQ(tb->TIPTEXT(cmd::FORMSET), QStringLiteral("Format Set"));
    EXPECT_EQ(tb->TIPTEXT(cmd::QUICKHELP), QStringLiteral("Help"));
    // The buttons that overflow the narrow window read as their tips.
    EXPECT_EQ(tb->ITEMCAPTION(cmd::FORMSET), QStringLiteral("Format Set"));
    EXPECT_EQ(tb->ITEMCAPTION(cmd::QUICKHELP), QStringLiteral("Help"));
    // The window stands in the middle of the main window's client area, its
    // canvas holding the whole 150 x 150 box.
    const QRect client = shell->CANVASAREA();
    EXPECT_EQ(b->CANVASAREA().size(), QSize(150, 150));
    // Centring uses integer halves of the spare room: a client area 800 wide and a frame 170 wide
    // put the left edge at (800 - 170) / 2 = 315.
    EXPECT_EQ(b->ORIGIN(),
              QPoint((client.width() - b->SIZE().width()) / 2, (client.height() - b->SIZE().height()) / 2));
    // Neither scroll bar is shown, and the right and lower limits NENDX and NTOPY equal the
    // canvas's own size, so the whole box is reachable without scrolling.
    EXPECT_FALSE(b->LBSBAR);
    EXPECT_FALSE(b->LRSBAR);
    EXPECT_EQ(b->NENDX, b->CANVASAREA().width());
    EXPECT_EQ(b->NTOPY, b->CANVASAREA().height());
    // In each mode the button of the current mode is the only disabled one of the three mode
    // buttons, as the step table in the modes test also checks.
    EXPECT_TRUE(tb->ISENABLED(cmd::EDITLAYOUT));
    EXPECT_FALSE(tb->ISENABLED(cmd::EDITFORM));
    EXPECT_TRUE(tb->ISENABLED(cmd::FORMVIEW));
    EXPECT_EQ(Permanent(), QStringLiteral("TEXT MODE - Click '?' for options"));
    EXPECT_TRUE(b->OEDIT1()->ISENABLED());
}

// Each case writes a distinct text into its cell, so CDATA and the text control prove that the box
// number found the right column and position, including each column's header at position 1 and its
// last item at position 16.
TEST_F(BoxEditTest, CaptionsAndCellsAtTheColumnEdges)
{
    struct Case {
        int n;
        const char* caption;
        int column, position;
    } cases[] = {
        {1, "Edit - BHeader", 1, 1}, {16, "Edit - B15", 1, 16}, {17, "Edit - IHeader", 2, 1},
        {48, "Edit - N45", 3, 16},   {49, "Edit - GHeader", 4, 1}, {64, "Edit - G60", 4, 16},
        {80, "Edit - O75", 5, 16},   {2, "Edit - B1", 1, 2},
    };
    for (const Case& c : cases) {
        // Column and position are 1-based, while the host's columns are indexed from 0.
        host->cols[size_t(c.column - 1)][size_t(c.position - 1)].TEXT = QStringLiteral("box %1").arg(c.n);
        BINGOBOX* b = Open(c.n);
        EXPECT_EQ(b->CAPTION(), QString::fromLatin1(c.caption)) << c.n;
        EXPECT_EQ(b->NBOXNO, c.n);
        EXPECT_EQ(b->CDATA, QStringLiteral("box %1").arg(c.n)) << c.n;
        ASSERT_NE(b->OEDIT1(), nullptr) << c.n;
        EXPECT_EQ(b->OEDIT1()->TEXTVALUE(), b->CDATA) << c.n;
    }
}

// A box opens in text mode only when it has a text and no picture; a picture, both fields or no
// field at all open it in select mode.
TEST_F(BoxEditTest, ModeAfterALoadFollowsTheFields)
{
    Picture("assets/apple.bmp");
    SETBOX& both = BoxAt(host->cols, 3);
    both.IMAGESPEC = UpperImageSpec();
    both.IMAGEFILE = QStringLiteral("apple.bmp");
    SETBOX& blank = BoxAt(host->cols, 4);
    // A default SETBOX has neither spec, making box 4 blank.
    blank = SETBOX{};
    SETBOX& picture = BoxAt(host->cols, 5);
    picture.TEXTSPEC.clear();
    picture.TEXT.clear();
    picture.IMAGESPEC = FullBoxImageSpec();
    picture.IMAGEFILE = QStringLiteral("apple.bmp");

    struct Case {
        int n;
        bool select, text, picture;
    } cases[] = {{2, false, true, false}, {3, true, true, true}, {4, true, false, false}, {5, true, false, true},
                 {2, false, true, false}};
    for (const Case& c : cases) {
        BINGOBOX* b = Open(c.n);
        EXPECT_EQ(b->LEDLAY, c.select) << c.n;
        EXPECT_EQ(b->LTEDIT, !c.select) << c.n;
        EXPECT_EQ(b->OEDIT1() != nullptr, c.text) << c.n;
        EXPECT_EQ(b->OOLEO1() != nullptr, c.picture) << c.n;
        EXPECT_FALSE(b->ORECT.has_value()) << c.n;   // nothing selected
        if (c.picture) {
            // A loaded picture gets control id 4102 and stays disabled, so presses reach the
            // editor rather than the control.
            EXPECT_EQ(b->OOLEO1()->CONTROLID(), 4102);
            EXPECT_FALSE(b->OOLEO1()->ISENABLED());
            EXPECT_EQ(QFileInfo(b->OOLEO1()->FILENAME()).fileName(), QStringLiteral("apple.bmp"));
            EXPECT_EQ(b->OOLEO1()->TOOLTIPTEXT(), QStringLiteral("Image - "));
        }
        if (c.text) {
            EXPECT_EQ(b->OEDIT1()->CONTROLID(), 4001);
        }
        EXPECT_FALSE(b->LCHANGE);
    }
    // Only one editor was made; the host knows it.
    EXPECT_EQ(host->oboxwin.GET(), box.GET());
}

TEST_F(BoxEditTest, ControlsStandAtTheirSpecs)
{
    SETBOX& b7 = BoxAt(host->cols, 7);
    b7.TEXTSPEC = SpecWithRect(TextOnlyItemSpec(), 10, 20, 60, 30);
    b7.IMAGESPEC = ImageSpec(70, 80, 40, 50);
    // The picture file does not exist, yet the picture control is still made and placed at its
    // spec.
    b7.IMAGEFILE = QStringLiteral("none.bmp");
    BINGOBOX* b = Open(7);
    EXPECT_EQ(RectOf(b->OEDIT1()), QRect(10, 20, 60, 30));
    EXPECT_EQ(RectOf(b->OOLEO1()), QRect(70, 80, 40, 50));
    // The text control is drawn without a border.
    EXPECT_FALSE(b->OEDIT1()->BORDER());
}

// A save with no edit still rewrites the numbers: from character 51 each of x, y, width and height
// takes five characters padded with blanks, followed by "C" for the text spec and a blank for the
// picture spec.
TEST_F(BoxEditTest, SaveWithoutAnEditKeepsTheNumbersBlankPadded)
{
    SETBOX& b9 = BoxAt(host->cols, 9);
    b9.TEXTSPEC = NewTextFieldSpec(10, 20);      // zero-padded, as a new field is written
    b9.TEXT = QStringLiteral("one\r\ntwo");
    b9.IMAGESPEC = NewImageFieldSpec(60, 70);
    b9.IMAGEFILE = QStringLiteral("pear.bmp");
    BINGOBOX* b = Open(9);
    // lchange is cleared first so that its being true afterwards proves the save set it.
    host->lchange = false;
    ASSERT_TRUE(b->SAVE());
    const SETBOX& saved = BoxAt(host->cols, 9);
    // The first 51 characters of the text spec are kept as they were, while those of the picture
    // spec come back as blanks.
    EXPECT_EQ(saved.TEXTSPEC, NewTextFieldSpec(10, 20).left(51) + QStringLiteral("   10   20   50   50C"));
    EXPECT_EQ(saved.IMAGESPEC, QString(51, QLatin1Char(' ')) + QStringLiteral("   60   70   50   50 "));
    EXPECT_EQ(saved.IMAGEFILE, QStringLiteral("pear.bmp"));
    EXPECT_EQ(saved.TEXT, QStringLiteral("one\r\ntwo"));
    EXPECT_TRUE(host->lchange);
    EXPECT_FALSE(b->LCHANGE);
    // The host remade and repainted box 9 once each, and no other box.
    EXPECT_EQ(host->remade, (QList<int>{9}));
    EXPECT_EQ(host->repainted, (QList<int>{9}));
    // Saving again gives the same values.
    const SETBOX once = saved;
    // A second save must give exactly the values of the first.
    ASSERT_TRUE(b->SAVE());
    EXPECT_EQ(BoxAt(host->cols, 9), once);
    // The other boxes are untouched.
    EXPECT_EQ(BoxAt(host->cols, 10).TEXT, QStringLiteral("T10"));
}

// The Format Set button is enabled only when some box of the set has neither spec; box 33 is
// column 3's header (16 * 2 + 1).
TEST_F(BoxEditTest, FormatSetIsOfferedOnlyWhileTheSetHasABlankBox)
{
    BINGOBOX* b = Open(2);
    EXPECT_FALSE(b->GETTOOLBAR()->ISENABLED(cmd::FORMSET));
    // The editor is destroyed before reopening because the button's state, once set, holds for the
    // window's life, as the end of this test checks.
    box.RESET();
    BoxAt(host->cols, 33) = SETBOX{};   // a header with neither spec
    b = Open(2);
    EXPECT_TRUE(b->GETTOOLBAR()->ISENABLED(cmd::FORMSET));

    // A cancelled question records nothing; an OK hands the host one pair of this box's text spec
    // and picture spec.
    GuiTest::QueueBoxReply(BOXREPLYCANCEL);
    b->FORMSET();
    EXPECT_TRUE(host->setforms.isEmpty());
    GuiTest::QueueBoxReply(BOXREPLYOK);
    b->FORMSET();
    ASSERT_EQ(host->setforms.size(), 1);
    EXPECT_EQ(host->setforms[0].first, b->CTEXT);
    EXPECT_EQ(host->setforms[0].second, b->CIMAGE);
    const auto boxes = GuiTest::Boxes();
    // Both questions were recorded, so the second is the one answered OK.
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_EQ(boxes[1].TITLE, QStringLiteral("Format all blank boxes in set"));
    EXPECT_EQ(boxes[1].TEXT, QStringLiteral("Copy this format to all blank boxes in set"));
    EXPECT_EQ(boxes[1].BUTTONS, BUTTONOKAYCANCEL);
    // Copying the format to other boxes does not mark this box as changed.
    EXPECT_FALSE(b->LCHANGE);
    // The button keeps its state for the window's life.
    EXPECT_TRUE(b->GETTOOLBAR()->ISENABLED(cmd::FORMSET));
}

// The pages are minimal RTF files named after the mode; the modal handler records the dialog's
// caption and page text and ends each dialog at once.
TEST_F(BoxEditTest, QuickHelpOpensThePageOfTheMode)
{
    auto page = [this](const char* name, const char* word) {
        QFile f(root + "qhfiles/" + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("{\\rtf1\\ansi ") + word + "}");
    };
    page("bingo_set_edit_box_SELECT.rtf", "selecting");
    page("bingo_set_edit_box_TEXT.rtf", "texting");
    QStringList seen;
    GuiTest::SetModalHandler([&seen](DIALOGWINDOW* d) {
        auto* qh = dynamic_cast<QUICKHELP*>(d);
        // A dialog that is not QUICKHELP, or has no page, records an empty text after the bar.
        seen << d->CAPTION() + "|" + (qh && qh->PAGE() ? qh->PAGE()->TEXTVALUE().trimmed() : QString());
        d->ENDDIALOG(0);
    });
    BINGOBOX* b = Open(2);
    b->EDITLAYOUT();
    b->QUICKHELP();
    b->EDITFORM();
    b->QUICKHELP();
    b->FORMVIEW();
    b->QUICKHELP();
    // Only two entries arrive: the call in preview mode brings no modal dialog to the handler.
    EXPECT_EQ(seen, (QStringList{"Quick help - Edit box|selecting", "Quick help - Edit box|texting"}));
}

// Box 3 gets a picture spec so that both controls exist through every mode.
TEST_F(BoxEditTest, ModesSwitchButtonsControlsAndStatusText)
{
    SETBOX& b3 = BoxAt(host->cols, 3);
    b3.IMAGESPEC = UpperImageSpec();
    BINGOBOX* b = Open(3);
    TOOLBAR* tb = b->GETTOOLBAR();
    struct Step {
        void (BINGOBOX::*command)();
        int disabled;
        const char* text;
        // textEnabled in preview follows the mode before it: enabled after text mode, disabled
        // after select mode, while the text stays hidden.
        bool ledlay, ltedit, textShown, textEnabled;
    } steps[] = {
        {&BINGOBOX::EDITFORM, cmd::EDITFORM, "TEXT MODE - Click '?' for options", false, true, true, true},
        {&BINGOBOX::FORMVIEW, cmd::FORMVIEW, "PREVIEW MODE - Click '?' for options", false, false, false, true},
        {&BINGOBOX::EDITLAYOUT, cmd::EDITLAYOUT, "SELECT MODE - Click '?' for options", true, false, true, false},
        {&BINGOBOX::FORMVIEW, cmd::FORMVIEW, "PREVIEW MODE - Click '?' for options", false, false, false, false},
        {&BINGOBOX::EDITFORM, cmd::EDITFORM, "TEXT MODE - Click '?' for options", false, true, true, true},
    };
    for (const Step& s : steps) {
        (b->*s.command)();
        for (int c : {cmd::EDITLAYOUT, cmd::EDITFORM, cmd::FORMVIEW})
            EXPECT_EQ(tb->ISENABLED(c), c != s.disabled) << s.text;
        EXPECT_EQ(Permanent(), QString::fromLatin1(s.text));
        EXPECT_EQ(b->LEDLAY, s.ledlay) << s.text;
        EXPECT_EQ(b->LTEDIT, s.ltedit) << s.text;
        EXPECT_EQ(b->OEDIT1()->ISVISIBLE(), s.textShown) << s.text;
        EXPECT_EQ(b->OEDIT1()->ISENABLED(), s.textEnabled) << s.text;
        // The picture stays visible and disabled in every mode.
        EXPECT_TRUE(b->OOLEO1()->ISVISIBLE()) << s.text;
        EXPECT_FALSE(b->OOLEO1()->ISENABLED()) << s.text;
        // A context menu exists only in select mode.
        EXPECT_EQ(b->CONTEXTMENU() != nullptr, s.ledlay) << s.text;
    }
    // The mode is told once: in the permanent text, not in the message area.
    b->ACTIVATE();
    EXPECT_EQ(Permanent(), QStringLiteral("TEXT MODE - Click '?' for options"));
    // ACTIVATE writes the mode into the permanent text only, never into the message area.
    EXPECT_FALSE(Message().contains(QStringLiteral("MODE"))) << Message().toStdString();
    // A save takes it away; the next activation tells it again.
    EXPECT_TRUE(b->SAVE());
    // A save clears the permanent text when the text is the editor's own.
    EXPECT_EQ(Permanent().trimmed(), QString());
    b->ACTIVATE();
    EXPECT_EQ(Permanent(), QStringLiteral("TEXT MODE - Click '?' for options"));
    // A save leaves another window's text alone.
    shell->GETSTATUSBAR()->PERMANENTTEXT(QStringLiteral("Another window"));
    EXPECT_TRUE(b->SAVE());
    EXPECT_EQ(Permanent(), QStringLiteral("Another window"));
    // Never the layout window's background mode, not even before the first load.
    box.RESET();
    box = OWNED<BINGOBOX>(new BINGOBOX(shell.get(), host));
    box->ACTIVATE();
    EXPECT_EQ(Permanent(), QStringLiteral("SELECT MODE - Click '?' for options"));
    EXPECT_FALSE(Message().contains(QStringLiteral("MODE"))) << Message().toStdString();
}

// Cancel keeps the window open, No closes without saving, and Yes saves and closes; each case puts
// box 2's text back to "T2" for the next.
TEST_F(BoxEditTest, CloseQuestionSavesDiscardsOrStays)
{
    struct Case {
        int reply;
        bool closes, saved;
    } cases[] = {{BOXREPLYCANCEL, false, false}, {BOXREPLYNO, true, false}, {BOXREPLYYES, true, true}};
    for (const Case& c : cases) {
        host->remade.clear();
        host->closing = 0;
        BINGOBOX* b = Open(2);
        b->OEDIT1()->TEXTVALUE(QStringLiteral("changed"));
        b->LCHANGE = true;
        GuiTest::ClearBoxes();
        GuiTest::QueueBoxReply(c.reply);
        EXPECT_EQ(b->CLOSEWINDOW(), c.closes) << c.reply;
        ASSERT_EQ(GuiTest::Boxes().size(), 1);
        EXPECT_EQ(GuiTest::Boxes()[0].TITLE, QStringLiteral("Changes have been made."));
        EXPECT_EQ(GuiTest::Boxes()[0].TEXT, QStringLiteral("Save those changes?"));
        EXPECT_EQ(BoxAt(host->cols, 2).TEXT == QStringLiteral("changed"), c.saved) << c.reply;
        EXPECT_EQ(host->closing, c.closes ? 1 : 0) << c.reply;
        // The fixture's owning pointer is empty once the window has closed, and it is reset so
        // that the next Open makes a new editor.
        EXPECT_EQ(box.GET() == nullptr, c.closes) << c.reply;
        if (c.closes) {
            // Closing gives the permanent text back to the set editor's prompt and clears the
            // host's selection and its editor reference.
            EXPECT_EQ(Permanent(), QStringLiteral("Click on box to edit"));
            EXPECT_EQ(host->nsel, 0);
            EXPECT_EQ(host->oboxwin.GET(), nullptr);
            box.RESET();
        }
        BoxAt(host->cols, 2).TEXT = QStringLiteral("T2");
    }
    // Without changes nothing is asked.
    BINGOBOX* b = Open(2);
    GuiTest::ClearBoxes();
    EXPECT_TRUE(b->CLOSEWINDOW());
    EXPECT_TRUE(GuiTest::Boxes().isEmpty());
}

TEST_F(BoxEditTest, TheMainWindowsReferenceIsWeakAndANewEditorFollows)
{
    // A real main window records the box editor in OBBOX.
    TESTSEAMS::DEFAULT(ShellHooks());
    // The fixture's editor, host and shell are torn down in that order before a real main window
    // is made.
    box.RESET();
    hostHeld.RESET();
    shell.reset();
    auto main = std::make_unique<STANDARDSHELLWINDOW>(nullptr);
    main->SHOW();
    OWNED<HOSTSETEDITOR> setWin(new HOSTSETEDITOR(main.get()));
    // Every box gets a text-only spec, so whichever box is selected loads a text.
    for (int k = 1; k <= SETBOXCOUNT; ++k)
        BoxAt(setWin->cols, k).TEXTSPEC = TextOnlyItemSpec();
    // nsel chooses the box the editor loads.
    setWin->nsel = 5;
    OWNED<BINGOBOX> first(new BINGOBOX(main.get(), setWin.GET()));
    first->SETUP();
    EXPECT_EQ(main->OBBOX.GET(), first.GET());
    // Closed by the user: the reference is empty at once.
    WINDOW* firstWindow = first.GET();
    EXPECT_TRUE(first->CLOSEWINDOW());
    EXPECT_EQ(main->OBBOX.GET(), nullptr);
    first.RESET();
    // The next click makes a new editor, centred again and in "Select and Move".
    setWin->nsel = 6;
    // The second editor is only constructed, yet the main window already records it and it starts
    // in select mode.
    OWNED<BINGOBOX> second(new BINGOBOX(main.get(), setWin.GET()));
    EXPECT_NE(second.GET(), nullptr);
    EXPECT_EQ(main->OBBOX.GET(), second.GET());
    EXPECT_TRUE(second->LEDLAY);
    (void)firstWindow;
    // Ended with its set editor (no question), the reference is empty too.
    second->LCHANGE = true;
    GuiTest::ClearBoxes();
    // Destroying the editor through its owner asks nothing even with LCHANGE set, and still
    // empties the main window's reference.
    second.RESET();
    EXPECT_TRUE(GuiTest::Boxes().isEmpty());
    EXPECT_EQ(main->OBBOX.GET(), nullptr);
    // The set editor goes before the main window that parents it.
    setWin.RESET();
    main.reset();
}

// Every position of the box is measured against the canvas's own size: the
// frame cannot be maximized, and a window sized anew between the load and
// the save writes the box back byte for byte as it was.
TEST_F(BoxEditTest, SizingTheWindowMovesNothingInTheBox)
{
    Picture("assets/apple.bmp");
    SETBOX& b7 = BoxAt(host->cols, 7);
    b7.TEXTSPEC = SpecWithRect(TextOnlyItemSpec(), 10, 20, 60, 30);
    b7.IMAGESPEC = ImageSpec(70, 80, 40, 50);
    b7.IMAGEFILE = QStringLiteral("apple.bmp");
    const SETBOX before = b7;
    // Each case carries a description and a change to apply to the window, covering sizes and a
    // maximize.
    const auto cases = WindowSizeChanges<BINGOBOX>(QSize(300, 400), QSize(40, 60));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        b7 = before;
        box.RESET();
        BINGOBOX* w = Open(7);
        EXPECT_TRUE(w->ISFIXEDFRAME());
        const QSize frame = w->SIZE();
        const QRect canvas = w->CANVASAREA();
        c.change(w);
        // Pending events are processed so that the size change has taken effect before the checks.
        QCoreApplication::processEvents();
        if (QString::fromLatin1(c.what) == QLatin1String("maximized")) {
            EXPECT_EQ(w->SIZE(), frame);
        }
        EXPECT_EQ(w->CANVASAREA(), canvas);
        EXPECT_EQ(RectOf(w->OEDIT1()), QRect(10, 20, 60, 30));
        EXPECT_EQ(RectOf(w->OOLEO1()), QRect(70, 80, 40, 50));
        ASSERT_TRUE(w->SAVE());
        // The saved box must equal the loaded one field for field.
        EXPECT_EQ(BoxAt(host->cols, 7), before);
    }
}

// The selected field's position and size leave the status bar with the
// window; a message another window wrote since stays.
TEST_F(BoxEditTest, ClosingTakesItsPositionTextFromTheStatusBar)
{
    SETBOX& b7 = BoxAt(host->cols, 7);
    b7.TEXTSPEC = SpecWithRect(TextOnlyItemSpec(), 10, 20, 60, 30);
    for (bool otherSince : {false, true}) {
        SCOPED_TRACE(otherSince ? "another message since" : "its own message");
        BINGOBOX* w = Open(7);
        w->EDITLAYOUT();
        // The point (40, 35) lies inside the text's rect, from x 10 to 70 and y 20 to 50, so the
        // press selects it and writes its position to the message area.
        LeftClick(QPoint(40, 35));
        ASSERT_TRUE(Message().startsWith(QStringLiteral("Position:"))) << Message().toStdString();
        if (otherSince)
            shell->GETSTATUSBAR()->SETMESSAGE(QStringLiteral("Another window"));
        EXPECT_TRUE(w->CLOSEWINDOW());
        box.RESET();
        // Closing clears the message only while it is still the editor's own.
        EXPECT_EQ(Message(), otherSince ? QStringLiteral("Another window") : QString());
        EXPECT_EQ(Permanent(), QStringLiteral("Click on box to edit"));
    }
}
