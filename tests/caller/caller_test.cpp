// The caller window: opening over a set, the session table, shaking and
// picking, the list of called items, the panels and closing.
#include "fixture.h"
#include "support/sizing.h"
#include "support/capture.h"
#include "support/input.h"

#include "platform/gui/systimer.h"

#include <QCoreApplication>
#include <functional>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTimer>
#include <QWindow>

TEST_F(CallerTest, OpeningFillsTheSessionAndDisablesTheMenuItem)
{
    MakeTable("bcalled.dbf", SessionStructure(), {{{"SETNAME", "Old"}, {"COL", 3}, {"ROW", 5}, {"CALLED", true}, {"CORD", 1}}});
    BINGOCALLER* w = Open("Animals");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(chooserAsked, QStringList({"Numbers (default)"}));
    EXPECT_EQ(w->CAPTION(), "Bingo Caller - Animals");
    EXPECT_FALSE(MenuEnabled());
    const auto recs = Session();
    ASSERT_EQ(recs.size(), 75u);
    EXPECT_EQ(recs[15][0] + "/" + recs[15][1], "2/2");
    EXPECT_EQ(w->LIST()->ITEMCOUNT(), 0);
    EXPECT_EQ(w->SHAKE.ACALL.size(), 75);
    // The panels show record 1: header B and item 1.
    ASSERT_TRUE(w->OTEXT1);
    ASSERT_TRUE(w->OTEXT2);
    EXPECT_EQ(w->OTEXT1->TEXTVALUE(), "B");
    EXPECT_EQ(w->OTEXT2->TEXTVALUE(), "1");
    EXPECT_EQ(w->OTEXT2->CONTROLID(), 4002);
    // One caller at a time, also across a rebuilt menu bar.
    shell->GETLAST5();
    EXPECT_FALSE(MenuEnabled());
}

TEST_F(CallerTest, CancellingTheSetManagerLeavesNoCaller)
{
    EXPECT_EQ(Open("Animals", false), nullptr);
    EXPECT_TRUE(MenuEnabled());
    EXPECT_FALSE(QFile::exists(root + "bcalled.dbf"));
}

TEST_F(CallerTest, ATableThatCanNotBeEmptiedEndsTheCallerWithAMessage)
{
    MakeTable("bcalled.dbf", SessionStructure(), {{{"SETNAME", "Old"}, {"COL", 3}, {"ROW", 5}}});
    DBSERVER other(root + "bcalled.dbf", true, false);
    ASSERT_TRUE(other.USED());
    EXPECT_EQ(Open(), nullptr);
    EXPECT_TRUE(MenuEnabled());
    const auto boxes = GuiTest::Boxes();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].TEXT.contains("bcalled.dbf"));
    EXPECT_TRUE(boxes[0].TEXT.contains("The caller closes"));
}

TEST_F(CallerTest, PicksAreRecordedListedAndEachBoxIsCalledOnce)
{
    RandSeed(0.5);
    BINGOCALLER* w = Open();
    ASSERT_NE(w, nullptr);
    QList<int> picked;
    for (int n = 1; n <= 75; ++n) {
        now = now.addSecs(1);
        const int rec = ShakeAndPick(w, n % 7 + 1);
        ASSERT_GT(rec, 0);
        picked << rec;
        EXPECT_EQ(w->NPICK, n);
        EXPECT_EQ(w->LIST()->ITEMCOUNT(), n);
        EXPECT_EQ(w->LIST()->CURRENTITEMNO(), n);
        EXPECT_FALSE(w->SHAKE.LRUNNING);
        EXPECT_EQ(w->PTRTIMER, 0);
    }
    QList<int> sorted = picked;
    std::sort(sorted.begin(), sorted.end());
    for (int n = 1; n <= 75; ++n)
        EXPECT_EQ(sorted[n - 1], n);
    // Each record holds its call order, date and time.
    const auto recs = ReadTable(root + "bcalled.dbf", {"CALLED", "CORD", "CDAT", "CTIM"});
    for (int n = 1; n <= 75; ++n) {
        const auto& r = recs[size_t(picked[n - 1] - 1)];
        EXPECT_EQ(r[0], "true");
        EXPECT_EQ(r[1].toInt(), n);
        EXPECT_EQ(r[3], QTime(17, 1, 2).addSecs(n).toString("hh:mm:ss"));
    }
    // The list line of the first pick.
    const SESSIONRECORD first = ReadSessionRecord(picked[0]);
    const QString item = QString::number(15 * (first.COL - 1) + first.ROW - 1);
    EXPECT_EQ(w->LIST()->GETITEM(1),
              ColumnLetter(first.COL) + " - " + item + " - , 12/14/2026, 17:01:03");
    // Nothing left to call: Shake only beeps.
    GuiTest::ResetSounds();
    Click(w, "PUSHBUTTON1");
    Click(w, "PUSHBUTTON1");
    EXPECT_EQ(GuiTest::BeepCount(), 2);
    EXPECT_FALSE(w->SHAKE.LRUNNING);
    EXPECT_EQ(w->PTRTIMER, 0);
}

TEST_F(CallerTest, APickedBoxIsNeverShownAgainAndPickWithoutShakeDoesNothing)
{
    BINGOCALLER* w = Open();
    ASSERT_NE(w, nullptr);
    Click(w, "PUSHBUTTON2");
    EXPECT_EQ(w->NPICK, 0);
    const int rec = ShakeAndPick(w, 3);
    const QString shown = w->OTEXT2->TEXTVALUE();
    // The panels keep the picked box; a second Pick does nothing.
    Click(w, "PUSHBUTTON2");
    EXPECT_EQ(w->NPICK, 1);
    EXPECT_EQ(w->OTEXT2->TEXTVALUE(), shown);
    Click(w, "PUSHBUTTON1");
    EXPECT_FALSE(w->SHAKE.ACALL.contains(rec));
    for (int i = 0; i < 80; ++i) {
        w->NEWVALUE();
        EXPECT_NE(w->OTEXT2->TEXTVALUE(), shown);
    }
}

TEST_F(CallerTest, APickBeforeTheFirstTickIsIgnored)
{
    BINGOCALLER* w = Open();
    ASSERT_NE(w, nullptr);
    ShakeAndPick(w, 2);
    ShakeAndPick(w, 60);
    Click(w, "PUSHBUTTON1");
    Click(w, "PUSHBUTTON2");
    EXPECT_EQ(w->NPICK, 2);
    EXPECT_TRUE(w->SHAKE.LRUNNING);
    EXPECT_NE(w->PTRTIMER, 0);
    w->NEWVALUE();
    Click(w, "PUSHBUTTON2");
    EXPECT_EQ(w->NPICK, 3);
}

TEST_F(CallerTest, APickThatCanNotBeWrittenIsReported)
{
    BINGOCALLER* w = Open();
    ASSERT_NE(w, nullptr);
    GuiTest::ClearBoxes();
    {
        DBSERVER other(root + "bcalled.dbf", true, false);
        ASSERT_TRUE(other.USED());
        ShakeAndPick(w, 4);
    }
    EXPECT_EQ(w->NPICK, 0);
    EXPECT_EQ(w->LIST()->ITEMCOUNT(), 0);
    ASSERT_EQ(GuiTest::Boxes().size(), 1);
    EXPECT_TRUE(GuiTest::Boxes()[0].TEXT.contains("not recorded"));
    EXPECT_EQ(Uncalled().size(), 75);
    // The box takes part in the next shake.
    EXPECT_GT(ShakeAndPick(w, 4), 0);
    EXPECT_EQ(w->NPICK, 1);
}

TEST_F(CallerTest, TheCloseQuestion)
{
    BINGOCALLER* w = Open();
    ASSERT_NE(w, nullptr);
    ShakeAndPick(w, 5);
    Click(w, "PUSHBUTTON1");
    const int timer = w->PTRTIMER;
    GuiTest::ClearBoxes();
    GuiTest::QueueBoxReply(BOXREPLYNO);
    EXPECT_FALSE(w->CLOSEWINDOW());
    ASSERT_EQ(GuiTest::Boxes().size(), 1);
    EXPECT_EQ(GuiTest::Boxes()[0].TITLE, "Terminate calling session");
    EXPECT_EQ(GuiTest::Boxes()[0].TEXT, "Are you certain you want to terminate this calling session?");
    EXPECT_EQ(GuiTest::Boxes()[0].BUTTONS, BUTTONYESNO);
    EXPECT_TRUE(SYSTEMTIMERRUNNING(timer));
    EXPECT_FALSE(MenuEnabled());
    GuiTest::QueueBoxReply(BOXREPLYYES);
    EXPECT_TRUE(w->CLOSEWINDOW());
    EXPECT_EQ(OCALLER.GET(), nullptr);
    EXPECT_FALSE(SYSTEMTIMERRUNNING(timer));
    EXPECT_TRUE(MenuEnabled());
    // The picks stay until the next opening, which starts afresh.
    EXPECT_EQ(Uncalled().size(), 74);
    BINGOCALLER* again = Open();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(Uncalled().size(), 75);
    EXPECT_EQ(again->LIST()->ITEMCOUNT(), 0);
    EXPECT_EQ(again->NPICK, 0);
}

TEST_F(CallerTest, TheShakeRunsOnItsTimerAndStopsWithTheCaller)
{
    BINGOCALLER* w = Open();
    ASSERT_NE(w, nullptr);
    Click(w, "PUSHBUTTON1");
    ASSERT_NE(w->PTRTIMER, 0);
    QElapsedTimer guard;
    guard.start();
    while (w->SHAKE.NDRAW < 3 && guard.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_GE(w->SHAKE.NDRAW, 3);
    const int timer = w->PTRTIMER;
    Click(w, "PUSHBUTTON2");
    EXPECT_FALSE(SYSTEMTIMERRUNNING(timer));
    EXPECT_EQ(w->NPICK, 1);
}

TEST_F(CallerTest, TheShakeGoesOnWhileTheCloseQuestionIsOpen)
{
    BINGOCALLER* w = Open();
    ASSERT_NE(w, nullptr);
    Click(w, "PUSHBUTTON1");
    const int timer = w->PTRTIMER;
    ASSERT_NE(timer, 0);
    // The close question as the user sees it: a real box with its own modal
    // loop, held open until the shake's timer has shown three more boxes
    // inside that loop, then closed by its close box (No).
    GuiTest::SetScripted(false);
    int ticksWhileOpen = 0;
    bool boxSeen = false;
    int lastItem = w->SHAKE.NITEM;
    QElapsedTimer guard;
    guard.start();
    QTimer watcher;
    watcher.setInterval(1);
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        QWindow* box = QGuiApplication::modalWindow();
        if (!box && guard.elapsed() > 30000)
            for (QWindow* top : QGuiApplication::topLevelWindows())
                if (top->isVisible() && top->title() == "Terminate calling session")
                    top->close();   // never left hanging; the test fails below
        if (!box)
            return;
        if (!boxSeen) {
            boxSeen = true;
            EXPECT_EQ(box->title(), "Terminate calling session");
            lastItem = w->SHAKE.NITEM;
        }
        if (w->SHAKE.NITEM != lastItem) {
            lastItem = w->SHAKE.NITEM;
            ++ticksWhileOpen;
        }
        if (ticksWhileOpen >= 3 || guard.elapsed() > 30000)
            box->close();
    });
    watcher.start();
    const bool closed = w->CLOSEWINDOW();
    watcher.stop();
    GuiTest::SetScripted(true);
    EXPECT_TRUE(boxSeen);
    EXPECT_FALSE(closed);
    EXPECT_GE(ticksWhileOpen, 3);
    // Answered No: the session and its shake go on.
    ASSERT_EQ(OCALLER.GET(), w);
    EXPECT_TRUE(SYSTEMTIMERRUNNING(timer));
    EXPECT_TRUE(w->SHAKE.LRUNNING);
    EXPECT_EQ(w->NPICK, 0);
    Click(w, "PUSHBUTTON2");
    EXPECT_EQ(w->NPICK, 1);
    EXPECT_FALSE(SYSTEMTIMERRUNNING(timer));
}

TEST_F(CallerTest, TheShakeGoesOnWhileTheListChoiceIsOpen)
{
    BINGOCALLER* w = Open();
    ASSERT_NE(w, nullptr);
    Click(w, "PUSHBUTTON1");
    const int timer = w->PTRTIMER;
    // The list choice runs its modal loop here until three ticks have come
    // through it; then it is cancelled.
    int ticksWhileOpen = 0;
    GuiTest::SetModalHandler([&](DIALOGWINDOW* d) {
        int lastItem = w->SHAKE.NITEM;
        QElapsedTimer guard;
        guard.start();
        while (ticksWhileOpen < 3 && guard.elapsed() < 30000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            if (w->SHAKE.NITEM != lastItem) {
                lastItem = w->SHAKE.NITEM;
                ++ticksWhileOpen;
            }
        }
        d->ENDDIALOG(0);
    });
    Click(w, "PUSHBUTTON3");
    GuiTest::SetModalHandler({});
    EXPECT_GE(ticksWhileOpen, 3);
    EXPECT_TRUE(SYSTEMTIMERRUNNING(timer));
    EXPECT_TRUE(w->SHAKE.LRUNNING);
}

TEST_F(CallerTest, TheToolBarSetChoiceIsRefusedWhileTheCallerIsOpen)
{
    BINGOCALLER* w = Open();
    ASSERT_NE(w, nullptr);
    choice = SETCHOICE{true, "Animals"};
    chooserAsked.clear();
    GuiTest::ResetSounds();
    // The main tool bar's command reaches the active caller, which keeps
    // the set of its session: no set manager, a beep and a status text.
    EXPECT_TRUE(shell->DISPATCHCOMMAND(cmd::SELECTSET));
    EXPECT_TRUE(chooserAsked.isEmpty());
    EXPECT_EQ(GuiTest::BeepCount(), 1);
    EXPECT_TRUE(shell->GETSTATUSBAR()->MESSAGE().contains("keeps the set of its session"));
    EXPECT_EQ(w->CSETN, "Numbers (default)");
    EXPECT_EQ(w->CAPTION(), "Bingo Caller - Numbers (default)");
    EXPECT_EQ(Session().size(), 75u);
}

TEST_F(CallerTest, TheRefusalTextGoesWithTheCallerAndOtherTextsStay)
{
    const struct {
        const char* label;
        const char* laterText;   // a text another window put up after the refusal
        const char* after;
    } cases[] = {
        {"refusal last", nullptr, ""},
        {"another text last", "Position 1.00, 2.00", "Position 1.00, 2.00"},
    };
    for (const auto& c : cases) {
        BINGOCALLER* w = Open();
        ASSERT_NE(w, nullptr) << c.label;
        EXPECT_TRUE(shell->DISPATCHCOMMAND(cmd::SELECTSET));
        ASSERT_TRUE(shell->GETSTATUSBAR()->MESSAGE().contains("keeps the set of its session")) << c.label;
        if (c.laterText)
            shell->GETSTATUSBAR()->SETMESSAGE(QString::fromLatin1(c.laterText));
        w->DESTROY();
        EXPECT_EQ(OCALLER.GET(), nullptr) << c.label;
        EXPECT_EQ(shell->GETSTATUSBAR()->MESSAGE(), QString::fromLatin1(c.after)) << c.label;
    }
}

TEST_F(CallerTest, PanelControlsAreScaledFromTheBoxSpecs)
{
    BINGOCALLER* w = Open();
    ASSERT_NE(w, nullptr);
    const QString whole = QString(51, ' ') + "    0    0  150  150";
    const QString inner = QString(51, ' ') + "    4    4  136  139";
    const struct {
        QString spec;
        int panel;
        QRect rect;
    } cases[] = {
        {whole, 1, QRect(45, 60, 225, 225)},
        {whole, 2, QRect(330, 60, 225, 225)},
        {inner, 2, QRect(336, 66, 204, 208)},
        {inner, 3, QRect(336, 66, 204, 208)},
        {inner, 0, QRect(336, 66, 204, 208)},
    };
    for (const auto& c : cases) {
        OWNED<ACONTROL> image = w->IMAGELOAD(c.spec, c.panel, "  lion.bmp ");
        ASSERT_TRUE(image);
        EXPECT_EQ(QRect(image->ORIGIN(), image->SIZE()), c.rect) << c.panel;
        EXPECT_EQ(image->TOOLTIPTEXT(), "Image - lion.bmp");
        EXPECT_FALSE(image->ISENABLED());
    }
    EXPECT_FALSE(w->IMAGELOAD(QString(72, ' '), 1, "lion.bmp"));
    EXPECT_FALSE(w->BLOCKLOAD(QString(72, ' '), 1));
}

// The caller sizes itself to its form: the user can neither size nor
// maximize it, and its canvas keeps its own size whatever becomes of the
// frame, so the painted panel frames and the panels' pictures, both measured
// from the canvas's bottom edge, stay together.
TEST_F(CallerTest, SizingTheWindowKeepsThePanelPicturesInTheirFrames)
{
    MakeSets({SetRecords("Pictures", {{"IM1", FullBoxImageSpec()}, {"IT1", "lion.bmp"}},
                         {{"IHD", FullBoxImageSpec()}, {"ITH", "eagle.bmp"}})});
    const auto cases = WindowSizeChanges<BINGOCALLER>(QSize(200, 300), QSize(100, 120));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        BINGOCALLER* w = Open("Pictures");
        ASSERT_TRUE(w && w->OPENED());
        w->SHOW();
        QCoreApplication::processEvents();
        EXPECT_TRUE(w->ISFIXEDFRAME());
        const QRect canvas = w->CANVASAREA();
        const QSize frame = w->SIZE();
        c.change(w);
        QCoreApplication::processEvents();
        if (QString::fromLatin1(c.what) == QLatin1String("maximized")) {
            EXPECT_EQ(w->SIZE(), frame);
        }
        EXPECT_EQ(w->CANVASAREA(), canvas);
        // The painted frames stand at the panels' corners of the canvas as
        // it is now; each panel's picture stands there too.
        for (int panel : {1, 2}) {
            SCOPED_TRACE(panel);
            ACONTROL* picture = (panel == 1 ? w->OIMAG1 : w->OIMAG2).GET();
            ASSERT_TRUE(picture);
            const QRect at = picture->RECTIN(w);
            EXPECT_EQ(at.topLeft() - BINGOCALLER::PANELORIGIN(panel), QPoint(6, 6));
            EXPECT_TRUE(QRect(BINGOCALLER::PANELORIGIN(panel), QSize(225, 225)).contains(at));
        }
        w->DESTROY();
        QCoreApplication::processEvents();
    }
}

TEST_F(CallerTest, AltAndTheLetterOfAButtonPressesTheCallersButtonNotTheMainMenu)
{
    BINGOCALLER* w = Open();
    ASSERT_NE(w, nullptr);
    ASSERT_FALSE(w->SHAKE.LRUNNING);
    // "&Shake" against the main menu's "&Selection", "&Pick" alike.
    PressAlt(w, 'S');
    EXPECT_FALSE(CloseOpenPopup());
    EXPECT_TRUE(w->SHAKE.LRUNNING);
    w->NEWVALUE();
    PressAlt(w, 'p');
    EXPECT_FALSE(CloseOpenPopup());
    EXPECT_FALSE(w->SHAKE.LRUNNING);
    EXPECT_EQ(Lines(w).size(), 1);
    // A letter no button of the caller marks still opens the main menu's
    // "&Utilities".
    PressAlt(w, 'U');
    EXPECT_TRUE(CloseOpenPopup());
    EXPECT_EQ(Lines(w).size(), 1);
}

TEST_F(CallerTest, ASetsTableWithoutTheSetNameFieldIsToldOnceAtOpening)
{
    DBSTRUCTURE s = BsetsStructure();
    s.removeIf([](const DBSTRUCTROW& r) { return r.NAME == "SETN"; });
    QFile::remove(root + "bsets.dbf");
    QFile::remove(root + "bsets.dbt");
    MakeTable("bsets.dbf", s, {});
    GuiTest::ClearBoxes();
    BINGOCALLER* w = Open();
    ASSERT_NE(w, nullptr);
    QList<GuiTest::BoxRecord> told;
    for (const GuiTest::BoxRecord& b : GuiTest::Boxes())
        if (b.TEXT.contains("SETN"))
            told << b;
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].TEXT.startsWith("bsets.dbf, set \"Numbers (default)\":")) << told[0].TEXT.toStdString();
    EXPECT_TRUE(told[0].TEXT.contains("has no field SETN (the set's name)"));
    EXPECT_EQ(Session().size(), 0u);
    // Repainting and shaking tell nothing more.
    w->OCALLED->INVALIDATE();
    (void)CaptureWindow(w->OCALLED);
    Click(w, "PUSHBUTTON1");
    int more = 0;
    for (const GuiTest::BoxRecord& b : GuiTest::Boxes())
        more += b.TEXT.contains("SETN") ? 1 : 0;
    EXPECT_EQ(more, 1);
}

// A session table that can not be opened is told in one box per opening,
// with its cause: a refusal for sharing as another program's use, a damaged
// file as damaged, never the engine's error box besides.
TEST_F(CallerTest, ASessionTableThatCanNotBeOpenedIsToldOnceWithItsCause)
{
    const struct {
        const char* name;
        bool held;            // another table object holds it
        const char* cause;    // in the one box
        bool sharing;         // told as another program's use
    } cases[] = {
        {"damaged", false, "not a dBASE III table", false},
        {"held by another program", true, "another program may be using it", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DBCLOSEALL();
        QFile::remove(root + "bcalled.dbf");
        std::unique_ptr<DBSERVER> other;
        if (c.held) {
            MakeTable("bcalled.dbf", SessionStructure(), {{{"SETNAME", "Old"}, {"COL", 3}, {"ROW", 5}}});
            other = std::make_unique<DBSERVER>(root + "bcalled.dbf", true, false);
            ASSERT_TRUE(other->USED());
        } else {
            QFile f(root + "bcalled.dbf");
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(600, 'x'));
        }
        for (int opening = 1; opening <= 2; ++opening) {
            SCOPED_TRACE(opening);
            errors.clear();
            warnings.clear();
            GuiTest::ClearBoxes();
            EXPECT_EQ(Open(), nullptr);
            EXPECT_TRUE(MenuEnabled());
            QStringList told;
            for (const QString& e : errors)
                told << "error: " + e;
            for (const QString& w : warnings)
                told << "warning: " + w;
            for (const GuiTest::BoxRecord& b : GuiTest::Boxes())
                told << "box: " + b.TITLE + "|" + b.TEXT;
            ASSERT_EQ(told.size(), 1) << told.join(" || ").toStdString();
            EXPECT_TRUE(told[0].startsWith("box: Bingo Caller|The session table bcalled.dbf")) << told[0].toStdString();
            EXPECT_TRUE(told[0].contains(c.cause)) << told[0].toStdString();
            EXPECT_EQ(told[0].contains("another program"), c.sharing) << told[0].toStdString();
            EXPECT_TRUE(told[0].contains("The caller closes"));
        }
    }
}

// Through the set manager itself: a sets table without the set-name field is
// told once, by the caller, and the manager (which could list no set) is not
// shown.
TEST_F(CallerTest, ASetsTableWithoutTheSetNameFieldIsToldOnceThroughTheSetManager)
{
    DBSTRUCTURE s = BsetsStructure();
    s.removeIf([](const DBSTRUCTROW& r) { return r.NAME == "SETN"; });
    QFile::remove(root + "bsets.dbf");
    QFile::remove(root + "bsets.dbt");
    MakeTable("bsets.dbf", s, {});
    TESTSEAMS::SET(SetChooser()) = [](WINDOW* owner, const QString& current) { return CHOOSESET(owner, current); };
    int managers = 0;
    GuiTest::SetModalHandler([&managers](DIALOGWINDOW* d) {
        ++managers;
        d->CONTROLNAMED<PUSHBUTTON>("PUSHBUTTON1")->CLICK();
    });
    GuiTest::ClearBoxes();
    BINGOCALLER* w = Open();
    ASSERT_NE(w, nullptr);
    QStringList told;
    for (const GuiTest::BoxRecord& b : GuiTest::Boxes())
        if (b.TEXT.contains("SETN"))
            told << b.TITLE + "|" + b.TEXT;
    for (const QString& x : warnings + errors)
        if (x.contains("SETN"))
            told << x;
    ASSERT_EQ(told.size(), 1) << told.join(" || ").toStdString();
    EXPECT_TRUE(told[0].startsWith("Bingo Caller|bsets.dbf, set \"Numbers (default)\":")) << told[0].toStdString();
    EXPECT_EQ(managers, 0);
    EXPECT_EQ(Session().size(), 0u);
}
