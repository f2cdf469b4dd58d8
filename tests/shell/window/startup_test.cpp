#include "shell/shellwindow.h"
#include "support/seams.h"
#include "fixture.h"

#include "platform/sys/error.h"
#include "platform/sys/sys.h"
#include "render/fonts.h"
#include "shell/core/recent.h"
#include "shell/dialogs.h"
#include "shell/startup.h"

#include "support/window.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

TEST_F(ShellTest, StartupBuildsCaptionMenuStatusBarAndHiddenToolbar)
{
    Settings(true, true, false, false);
    Layouts({});
    QFile ini(P("init.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.close();

    STANDARDSHELLWINDOW* w = Start();
    EXPECT_EQ(w->CAPTION(), QStringLiteral("Calloverdyne - (Version ") + ProductVersion() + QLatin1Char(')'));
    EXPECT_FALSE(Has("init.ini"));
    ASSERT_NE(w->GETSTATUSBAR(), nullptr);
    EXPECT_TRUE(w->GETSTATUSBAR()->ISTIMEDISPLAYED());
    EXPECT_FALSE(w->ISVISIBLE());
    EXPECT_TRUE(w->ACHILDWINDOWS.isEmpty());
    EXPECT_FALSE(w->LQUITING);
    // The default printer is looked up when a job first asks for it, not
    // while the window is built, and only once.
    EXPECT_EQ(w->OPRINTDEVICE, nullptr);
    PRINTINGDEVICE* printer = w->PRINTER();
    ASSERT_NE(printer, nullptr);
    EXPECT_EQ(w->PRINTER(), printer);

    MENU* m = w->GETMENU();
    ASSERT_NE(m, nullptr);
    ASSERT_TRUE(m->ISVALID());
    const struct { int number; const char* command; const char* text; } items[] = {
        {23947, "OPENBINGO1", "&1-on (fixed)"},
        {23948, "OPENBINGO2", "&2-on (fixed)"},
        {23949, "OPENBINGO3", "&3-on (fixed)"},
        {23950, "OPENBINGOCUSTOM", "&Custom (any size, any qty)"},
        {23955, "FILEEXIT", "E&xit\tAlt+F4"},
        {23957, "SYSTEMSET", "&Printer Setup"},
        {23958, "OPENIMAGES", "&Graphics Manager"},
        {23959, "OPENBINGOSET", "Bingo &Set Manager"},
        {23960, "SAVEDATAFILES", "&Backup"},
        {23961, "GETDATAFILES", "&Restore"},
        {23962, "OPENREFCAL", "&Calendar Reference"},
        {23963, "OPENCALLER", "Bingo C&aller"},
        {23965, "HELPCONTENTS", "&Help Index"},
        {23966, "WEBFAQS", "&FAQs(online)"},
        {23967, "WEB1", "&Screenshots(online)"},
        {23968, "WEB3", "&Updates"},
        {23970, "WEB4", "&Order blank bingo paper"},
        {23971, "WEB5", "Order pop-out &clipboards"},
        {23972, "HELPABOUT", "&About"},
    };
    for (const auto& i : items) {
        EXPECT_TRUE(m->HASITEM(i.number)) << i.number;
        EXPECT_EQ(m->COMMANDNAME(i.number).toUpper(), QString::fromLatin1(i.command)) << i.number;
        EXPECT_EQ(m->ITEMTEXT(i.number), QString::fromLatin1(i.text)) << i.number;
        EXPECT_TRUE(m->ISENABLED(i.number)) << i.number;
    }
    EXPECT_EQ(m->ACCELERATORCOMMAND(QStringLiteral("Alt+F4")), 23955);
    // The placeholder is gone and an empty table leaves the pop-up empty.
    EXPECT_FALSE(m->HASITEM(23953));
    EXPECT_TRUE(m->ITEMNUMBERS(23952).isEmpty());
    // The tool-bar commands are registered without items.
    for (const auto& c : RegisteredToolbarCommands()) {
        EXPECT_EQ(m->COMMANDNAME(c.NUMBER), c.NAME);
        EXPECT_FALSE(m->HASITEM(c.NUMBER)) << c.NUMBER;
    }
    EXPECT_EQ(m->LABEL(13119).DESCRIPTION, QStringLiteral("Select a Bingo set"));

    TOOLBAR* tb = w->GETTOOLBAR();
    ASSERT_NE(tb, nullptr);
    EXPECT_FALSE(tb->ISVISIBLE());
    EXPECT_EQ(tb->ITEMCOMMANDS(), (QList<int>{0, 13115, 13117, 0, 13121, 13122, 13124, 13123, 13119, 0}));
    EXPECT_EQ(tb->ITEMBUTTONS(), (QList<int>{0, 4, 5, 0, 136, 135, 140, 137, 27, 0}));
    EXPECT_EQ(tb->ITEMCOMMANDS(QStringLiteral("SUBTOOLBAR")),
              (QList<int>{0, 13133, 13130, 13131, 13132, 0, 13111, 13112, 13113, 13114, 13116}));
    EXPECT_EQ(tb->BANDNAMES(), (QStringList{"MAINTOOLBAR", "FNAME", "FSIZE", "SUBTOOLBAR"}));
    EXPECT_EQ(tb->TIPTEXT(13121), QStringLiteral("Select object"));
    EXPECT_EQ(tb->TIPTEXT(13116, QStringLiteral("SUBTOOLBAR")), QStringLiteral("Quick Help"));
    ASSERT_NE(w->O_FACECB, nullptr);
    ASSERT_NE(w->O_SIZECB, nullptr);
    EXPECT_EQ(tb->BANDCONTROL(QStringLiteral("FNAME")), w->O_FACECB);
    EXPECT_EQ(w->O_FACECB->CONTROLID(), 4711);
    EXPECT_EQ(w->O_SIZECB->CONTROLID(), 4712);
    EXPECT_EQ(w->O_FACECB->TOOLTIPTEXT(), QStringLiteral("Font name"));
    EXPECT_EQ(w->O_SIZECB->TOOLTIPTEXT(), QStringLiteral("Font size"));
    EXPECT_EQ(w->O_FACECB->ITEMCOUNT(), AFONTNAMES.size());
    if (!AFONTNAMES.isEmpty()) {
        EXPECT_EQ(w->O_FACECB->GETITEM(1), AFONTNAMES.first());
    }
    ASSERT_EQ(w->O_SIZECB->ITEMCOUNT(), 26);
    EXPECT_EQ(w->O_SIZECB->GETITEM(1), QStringLiteral("5"));
    EXPECT_EQ(w->O_SIZECB->GETITEM(26), QStringLiteral("72"));
}

TEST_F(ShellTest, StartupReadsSettingsAndUpgradesThem)
{
    MakeTable(P("sysset.dbf"), {F("LPMFEDGE", 'L', 1), F("LRITEDGE", 'L', 1)},
              {{{"LPMFEDGE", false}, {"LRITEDGE", true}}});
    Layouts({});
    Start();
    EXPECT_FALSE(LPMFEDGE);
    EXPECT_TRUE(LRITEDGE);
    EXPECT_EQ(FieldNames(P("sysset.dbf")), (QStringList{"LPMFEDGE", "LRITEDGE", "LPSETSIZ", "NETPATH", "LPJSPOOL"}));
}

TEST_F(ShellTest, RecentSelectionsBecomeMenuItemsNewestFirst)
{
    Settings(true, true, false, false);
    Layouts({Layout("Old one", "BI10", "20260101", "10:00:00"), Layout("Newest", "BI20", "20261214", "09:00:00"),
             Layout("Middle", "XX10", "20260601", "10:00:00")});
    STANDARDSHELLWINDOW* w = Start();
    MENU* m = w->GETMENU();
    EXPECT_EQ(m->ITEMNUMBERS(23952), (QList<int>{13001, 13002, 13003}));
    EXPECT_EQ(m->ITEMTEXT(13001), QStringLiteral("Bingo - Newest"));
    EXPECT_EQ(m->ITEMTEXT(13002), QStringLiteral("Middle"));
    EXPECT_EQ(m->ITEMTEXT(13003), QStringLiteral("Bingo - Old one"));
    EXPECT_EQ(m->COMMANDNAME(13001), QStringLiteral("OPENITEM1"));
    EXPECT_EQ(m->LABEL(13003).DESCRIPTION, QStringLiteral("Bingo - Old one"));
    EXPECT_FALSE(m->HASITEM(13004));

    // A recent item opens its layout with the slot digit; a non-"BI" item opens nothing.
    EXPECT_TRUE(w->DISPATCHCOMMAND(13001));
    EXPECT_EQ(codes, (QStringList{"BI201"}));
    ASSERT_EQ(w->ACHILDWINDOWS.size(), 1);
    w->OPENITEM(2);
    EXPECT_EQ(codes.size(), 1);

    // While a layout window is listed the "BI" items are disabled, others not.
    EXPECT_FALSE(m->ISENABLED(13001));
    EXPECT_TRUE(m->ISENABLED(13002));
    EXPECT_FALSE(m->ISENABLED(13003));
    opened.first()->CLOSEWINDOW();
    EXPECT_TRUE(w->ACHILDWINDOWS.isEmpty());
    EXPECT_TRUE(m->ISENABLED(13001));
    EXPECT_TRUE(m->ISENABLED(13003));
}

TEST_F(ShellTest, RebuildKeepsSelectionAndRecentItemsEnabledOrDisablesOnRequest)
{
    Settings(true, true, false, false);
    Layouts({Layout("One", "BI10", "20260101", "10:00:00")});
    STANDARDSHELLWINDOW* w = Start();
    w->OPENBINGO1();
    ASSERT_EQ(w->ACHILDWINDOWS.size(), 1);
    w->GETMENU()->DISABLEITEM(23947);
    EXPECT_FALSE(w->GETMENU()->ISENABLED(13001));
    // As after a save: a fresh menu with everything enabled, the tool bar hidden.
    w->GETLAST5();
    EXPECT_TRUE(w->GETMENU()->ISENABLED(23947));
    EXPECT_TRUE(w->GETMENU()->ISENABLED(13001));
    EXPECT_FALSE(w->GETTOOLBAR()->ISVISIBLE());
    w->GETLAST5(true);
    EXPECT_FALSE(w->GETMENU()->ISENABLED(13001));
    EXPECT_EQ(w->GETMENU()->ITEMNUMBERS(23952), (QList<int>{13001}));
}

TEST_F(ShellTest, SelectionCommandsListOpenedWindowsAndSkipCancelledOnes)
{
    STANDARDSHELLWINDOW* w = StartPlain();
    cancelChooser = true;
    EXPECT_TRUE(w->DISPATCHCOMMAND(23947));
    EXPECT_TRUE(w->ACHILDWINDOWS.isEmpty());
    EXPECT_FALSE(w->CHILDFOUND(QStringLiteral("BINGO")));
    EXPECT_EQ(w->GETBINGOCHILD(), nullptr);

    cancelChooser = false;
    w->DISPATCHCOMMAND(23950);
    w->OPENBINGOPOPOUT();
    EXPECT_EQ(codes, (QStringList{"BI100", "BI500", "BI400"}));
    ASSERT_EQ(w->ACHILDWINDOWS.size(), 2);
    EXPECT_TRUE(w->CHILDFOUND(QStringLiteral("BINGO")));
    EXPECT_TRUE(w->ISCHILDOPEN(QStringLiteral("BI10")));
    EXPECT_FALSE(w->ISCHILDOPEN(QStringLiteral("XX10")));
    EXPECT_EQ(w->GETBINGOCHILD(), opened.first());

    // Two layout windows: the first closes, the second stays listed and the
    // tool bar (shown by the layout window) stays up; the last hides it.
    w->GETTOOLBAR()->SHOW();
    opened[0]->CLOSEWINDOW();
    EXPECT_EQ(w->ACHILDWINDOWS, (QList<WINDOWREF>{opened[1]}));
    EXPECT_TRUE(w->GETTOOLBAR()->ISVISIBLE());
    w->REMOVECHILD(nullptr);   // a window never listed (set editor, caller)
    EXPECT_EQ(w->ACHILDWINDOWS.size(), 1);
    opened[1]->CLOSEWINDOW();
    EXPECT_TRUE(w->ACHILDWINDOWS.isEmpty());
    EXPECT_FALSE(w->GETTOOLBAR()->ISVISIBLE());
}

TEST_F(ShellTest, CommandsOfLaterSubsystemsBeep)
{
    STANDARDSHELLWINDOW* w = StartPlain();
    TESTSEAMS::SET(ShellHooks()).CREATEBINGOSET = TESTSEAMS::DEFAULTOF(ShellHooks()).CREATEBINGOSET;
    int before = GuiTest::BeepCount();
    for (int number : {23958, 23959, 23963})
        EXPECT_TRUE(w->DISPATCHCOMMAND(number)) << number;
    EXPECT_EQ(GuiTest::BeepCount() - before, 3);
    // Help, web pages, backup and restore are the shell's own: none beeps.
    before = GuiTest::BeepCount();
    for (int number : {23960, 23961, 23965, 23966, 23967, 23968, 23970, 23971})
        EXPECT_TRUE(w->DISPATCHCOMMAND(number)) << number;
    EXPECT_EQ(GuiTest::BeepCount(), before);
    EXPECT_TRUE(w->ACHILDWINDOWS.isEmpty());
}

TEST_F(ShellTest, ExitClosesEveryLayoutWindowAndEndsTheMainWindow)
{
    STANDARDSHELLWINDOW* w = StartPlain();
    w->SHOW();
    w->OPENBINGO1();
    w->OPENBINGO2();
    ASSERT_EQ(w->ACHILDWINDOWS.size(), 2);
    w->FILEEXIT();
    EXPECT_TRUE(w->LQUITING);
    EXPECT_TRUE(w->ACHILDWINDOWS.isEmpty());
    EXPECT_GE(opened[0]->destroyed, 1);
    EXPECT_GE(opened[1]->destroyed, 1);
    EXPECT_FALSE(w->GETTOOLBAR()->ISVISIBLE());
}

TEST_F(ShellTest, ExitStopsWhileALayoutWindowRefusesToClose)
{
    STANDARDSHELLWINDOW* w = StartPlain();
    w->SHOW();
    w->OPENBINGO1();
    w->OPENBINGO3();
    ASSERT_EQ(opened.size(), 2);
    opened[1]->refuse = true;   // unsaved changes answered Cancel
    w->FILEEXIT();
    EXPECT_FALSE(w->LQUITING);
    EXPECT_EQ(w->ACHILDWINDOWS, (QList<WINDOWREF>{opened[1]}));
    EXPECT_FALSE(opened[1]->ISDESTROYED());
    QCoreApplication::processEvents();
    EXPECT_FALSE(w->ISDESTROYED());
    EXPECT_TRUE(w->ISVISIBLE());
    // Closing the main window is refused the same way.
    EXPECT_FALSE(w->CLOSEWINDOW());
    EXPECT_FALSE(w->ISDESTROYED());
    // Once the window lets go, Exit ends the program.
    opened[1]->refuse = false;
    EXPECT_TRUE(w->CLOSEWINDOW());
    EXPECT_TRUE(w->ACHILDWINDOWS.isEmpty());
}

TEST_F(ShellTest, ResizeRemovesTheStartupPicture)
{
    STANDARDSHELLWINDOW* w = StartPlain();
    w->SHOW();
    auto splash = MAKEOWNED<SPLASHSCREEN>(nullptr);
    splash->SHOW();
    OSPLASH = splash.GET();
    EXPECT_TRUE(splash->ISVISIBLE());
    w->RESIZE();
    EXPECT_FALSE(OSPLASH);
    w->RESIZE();   // nothing more to remove
    EXPECT_FALSE(OSPLASH);

    // A menu highlight removes it too, but only while the tool bar is hidden.
    auto second = MAKEOWNED<SPLASHSCREEN>(nullptr);
    second->SHOW();
    OSPLASH = second.GET();
    w->GETTOOLBAR()->SHOW();
    w->MENUSELECT(MENUEVENT{23957, QStringLiteral("SYSTEMSET")});
    EXPECT_TRUE(OSPLASH);
    w->GETTOOLBAR()->HIDE();
    w->MENUSELECT(MENUEVENT{23957, QStringLiteral("SYSTEMSET")});
    EXPECT_FALSE(OSPLASH);
}

TEST_F(ShellTest, MenuHighlightShowsSelectionPreviewsWhileToolbarHidden)
{
    STANDARDSHELLWINDOW* w = StartPlain();
    w->SHOW();
    w->MENUSELECT(MENUEVENT{23948, QStringLiteral("OPENBINGO2")});
    auto* preview = w->OMSHOW.AS<TSIZE>();
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->BITMAPNAME(), QStringLiteral("ID_B21"));
    EXPECT_EQ(preview->SIZE(), BITMAPSIZE(QStringLiteral("ID_B21")));
    EXPECT_EQ(preview->ORIGIN().x(), 270);
    // Top edge 19 pixels below the top of the client area (y up: origin below it).
    EXPECT_EQ(preview->ORIGIN().y() + preview->SIZE().height(), w->CANVASAREA().height() - 19);
    w->MENUSELECT(MENUEVENT{23950, QStringLiteral("OPENBINGOCUSTOM")});
    ASSERT_TRUE(w->OMSHOW);
    EXPECT_EQ(w->OMSHOW.AS<TSIZE>()->BITMAPNAME(), QStringLiteral("ID_B00"));
    EXPECT_EQ(w->OMSHOW.GET()->ORIGIN().y() + w->OMSHOW.GET()->SIZE().height(), w->CANVASAREA().height() - 70);
    // Another item removes it; a selection command removes it before opening.
    w->MENUSELECT(MENUEVENT{23957, QStringLiteral("SYSTEMSET")});
    EXPECT_FALSE(w->OMSHOW);
    w->MENUSELECT(MENUEVENT{23947, QStringLiteral("OPENBINGO1")});
    EXPECT_TRUE(w->OMSHOW);
    w->OPENBINGO1();
    EXPECT_FALSE(w->OMSHOW);
    // With the tool bar up nothing is previewed.
    w->GETTOOLBAR()->SHOW();
    w->MENUSELECT(MENUEVENT{23949, QStringLiteral("OPENBINGO3")});
    EXPECT_FALSE(w->OMSHOW);
}

TEST(ShellStartup, ErrorBoxOffersOnlyWhatTheErrorAllows)
{
    GuiTest::SetScripted(true);
    // A box whose answer may end the program says which answer does, and
    // that unsaved work is then lost; a warning that may be ignored (a
    // change done, only not proven on the disk) has OK alone and goes on.
    const struct { bool warning, retry, ignore; int reply; ErrorChoice choice; int buttons; const char* ends; } cases[] = {
        {false, true, true, BOXREPLYRETRY, ErrorChoice::Retry, BUTTONABORTRETRYIGNORE, "Abort ends the program at once"},
        {false, true, true, BOXREPLYIGNORE, ErrorChoice::Ignore, BUTTONABORTRETRYIGNORE, "Abort ends the program at once"},
        {false, true, true, BOXREPLYABORT, ErrorChoice::Quit, BUTTONABORTRETRYIGNORE, "Abort ends the program at once"},
        {false, true, false, BOXREPLYRETRY, ErrorChoice::Retry, BUTTONRETRYCANCEL, "Cancel ends the program at once"},
        {false, true, false, BOXREPLYCANCEL, ErrorChoice::Quit, BUTTONRETRYCANCEL, "Cancel ends the program at once"},
        {false, false, true, BOXREPLYYES, ErrorChoice::Ignore, BUTTONYESNO, "No ends the program at once"},
        {false, false, true, BOXREPLYNO, ErrorChoice::Quit, BUTTONYESNO, "No ends the program at once"},
        {false, false, false, BOXREPLYOK, ErrorChoice::Quit, BUTTONOKAY, "The program ends when this box is closed"},
        {true, false, true, BOXREPLYOK, ErrorChoice::Ignore, BUTTONOKAY, nullptr},
        {true, false, false, BOXREPLYOK, ErrorChoice::Quit, BUTTONOKAY, "The program ends when this box is closed"},
        {true, true, true, BOXREPLYABORT, ErrorChoice::Quit, BUTTONABORTRETRYIGNORE, "Abort ends the program at once"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.warning << c.retry << c.ignore << " reply " << c.reply);
        GuiTest::ClearBoxes();
        GuiTest::QueueBoxReply(c.reply);
        ERRORINFO e;
        e.GENCODE = 21;
        e.DESCRIPTION = QStringLiteral("Open error");
        e.WARNING = c.warning;
        e.CANRETRY = c.retry;
        e.CANDEFAULT = c.ignore;
        EXPECT_EQ(ShowErrorBox(e), c.choice);
        ASSERT_EQ(GuiTest::Boxes().size(), 1);
        const auto box = GuiTest::Boxes()[0];
        EXPECT_EQ(box.TITLE, c.warning ? QStringLiteral("WARNING") : QStringLiteral("ERROR"));
        EXPECT_EQ(box.BUTTONS, c.buttons);
        EXPECT_TRUE(box.TEXT.contains(QStringLiteral("Open error"))) << box.TEXT.toStdString();
        if (c.ends) {
            EXPECT_TRUE(box.TEXT.contains(QString::fromLatin1(c.ends))) << box.TEXT.toStdString();
            EXPECT_TRUE(box.TEXT.endsWith(QStringLiteral("changes not saved in the program's windows are lost.")))
                << box.TEXT.toStdString();
        } else {
            EXPECT_FALSE(box.TEXT.contains(QStringLiteral("ends the program"))) << box.TEXT.toStdString();
            EXPECT_FALSE(box.TEXT.contains(QStringLiteral("go on?"))) << box.TEXT.toStdString();
        }
    }
    // Return (the box's default) never ends the program: unsaved work in a
    // window is not lost by it.
    GuiTest::ClearBoxes();
    ERRORINFO e;
    e.GENCODE = 21;
    e.DESCRIPTION = QStringLiteral("Open error");
    e.CANRETRY = true;
    e.CANDEFAULT = true;
    EXPECT_EQ(ShowErrorBox(e), ErrorChoice::Retry);
    GuiTest::ClearBoxes();
}

} // namespace

namespace {

TEST_F(ShellTest, AltF4RunsExitAndCloseAllEmptiesTheList)
{
    STANDARDSHELLWINDOW* w = StartPlain();
    w->SHOW();
    w->OPENBINGO1();
    w->OPENBINGO2();
    w->CLOSEALL();
    EXPECT_TRUE(w->ACHILDWINDOWS.isEmpty());
    EXPECT_FALSE(w->LQUITING);
    w->OPENBINGO3();
    EXPECT_TRUE(w->DISPATCHACCELERATOR(QStringLiteral("Alt+F4")));
    EXPECT_TRUE(w->LQUITING);
    EXPECT_TRUE(w->ACHILDWINDOWS.isEmpty());
}

TEST_F(ShellTest, SetEditorAndCallerOpenUnlistedAndLeaveTheListAlone)
{
    Settings(true, true, false, false);
    Layouts({});
    QList<DATAWINDOW*> made;
    TESTSEAMS::SET(ShellHooks()).CREATEBINGOSET = [&](STANDARDSHELLWINDOW* owner) -> DATAWINDOW* {
        made << new DATAWINDOW(owner);
        return made.last();
    };
    TESTSEAMS::SET(ShellHooks()).CREATECALLER = TESTSEAMS::SET(ShellHooks()).CREATEBINGOSET;
    STANDARDSHELLWINDOW* w = Start();
    w->SHOW();
    w->OPENBINGO1();
    EXPECT_TRUE(w->DISPATCHCOMMAND(23959));
    EXPECT_TRUE(w->DISPATCHCOMMAND(23963));
    ASSERT_EQ(made.size(), 2);
    EXPECT_TRUE(made[0]->ISVISIBLE());
    EXPECT_EQ(w->ACHILDWINDOWS.size(), 1);
    w->GETTOOLBAR()->SHOW();
    w->REMOVECHILD(made[0]);
    EXPECT_EQ(w->ACHILDWINDOWS.size(), 1);
    EXPECT_TRUE(w->GETTOOLBAR()->ISVISIBLE());
    EXPECT_TRUE(w->CHILDFOUND(QStringLiteral("BINGO")));
}

TEST_F(ShellTest, ClosingTheMainWindowFirstEndsTheGraphicsManager)
{
    Settings(true, true, false, false);
    Layouts({});
    int created = 0;
    TESTSEAMS::SET(ShellHooks()).CREATEIMAGES = [&](STANDARDSHELLWINDOW*) -> DIALOGWINDOW* {
        ++created;
        return new DIALOGWINDOW(nullptr, QStringLiteral("MHold"), false);
    };
    STANDARDSHELLWINDOW* w = Start();
    w->SHOW();
    w->OPENIMAGES();
    w->OPENIMAGES();   // the one held is shown again, no second one
    EXPECT_EQ(created, 1);
    ASSERT_TRUE(w->OIMGR);
    EXPECT_TRUE(w->CLOSEWINDOW());
    EXPECT_FALSE(w->OIMGR);
    EXPECT_TRUE(w->LQUITING);
}

} // namespace

namespace {

TEST_F(ShellTest, DamagedSettingsAndLayoutsStillGiveAWorkingMainWindow)
{
    for (const char* name : {"sysset.dbf", "layout.dbf"}) {
        QFile f(P(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("\x03garbage that is no dBASE table at all");
    }
    STANDARDSHELLWINDOW* w = Start();
    EXPECT_FALSE(w->ENDREQUESTED());
    EXPECT_TRUE(LPMFEDGE);
    EXPECT_TRUE(LRITEDGE);
    EXPECT_FALSE(LPSETSIZ);
    EXPECT_TRUE(w->GETMENU()->ITEMNUMBERS(23952).isEmpty());
    EXPECT_TRUE(w->GETMENU()->HASITEM(23947));
    EXPECT_FALSE(errors.isEmpty());
    EXPECT_EQ(QFileInfo(P("sysset.dbf")).size(), 38);
}

} // namespace

// A save started from a button of the main window's tool bar rebuilds the
// menu and the tool bar (GETLAST5) while that button's click is still being
// handled: the old tool bar must outlive the click that deletes it.
TEST_F(ShellTest, RebuildStartedFromAToolbarClickLeavesNothingDangling)
{
    Settings(true, true, false, false);
    Layouts({Layout("Party night", "BI10", "20261201", "10:00:00")});
    STANDARDSHELLWINDOW* w = Start();
    struct SavingBingo : FakeBingo {
        explicit SavingBingo(STANDARDSHELLWINDOW* o) : FakeBingo(o) { registerCommand("SAVE", &SavingBingo::SAVE); }
        int saves = 0;
        void SAVE()
        {
            ++saves;
            OSHELL->GETLAST5();
        }
    };
    auto* bingo = new SavingBingo(w);
    bingo->SHOW();
    WidgetOf(w)->show();
    TOOLBAR* before = w->GETTOOLBAR();
    before->SHOW();
    QAction* save = nullptr;
    for (QAction* a : WidgetOf(before)->findChildren<QAction*>())
        if (a->data().toInt() == 13115)
            save = a;
    ASSERT_NE(save, nullptr);
    save->trigger();
    EXPECT_EQ(bingo->saves, 1);
    EXPECT_NE(w->GETTOOLBAR(), nullptr);
    EXPECT_TRUE(w->GETMENU()->HASITEM(13001));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The new tool bar's button works the same.
    w->GETTOOLBAR()->CLICKCOMMAND(13115);
    EXPECT_EQ(bingo->saves, 2);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// ACHILDWINDOWS holds weak references: an entry whose window was freed
// without telling the main window is never taken for an open layout window
// and is dropped at the next removal, and the listed windows are still found.
TEST_F(ShellTest, AnEntryOfAFreedWindowIsIgnoredAndDropped)
{
    STANDARDSHELLWINDOW* w = StartPlain();
    w->OPENBINGO1();
    w->OPENBINGO2();
    ASSERT_EQ(opened.size(), 2);
    auto* stray = new FakeBingo(w);
    w->ACHILDWINDOWS.prepend(stray);
    delete stray;   // freed without DESTROY, so without REMOVECHILD
    ASSERT_EQ(w->ACHILDWINDOWS.size(), 3);
    EXPECT_TRUE(w->CHILDFOUND(QStringLiteral("BINGO")));
    EXPECT_EQ(w->GETBINGOCHILD(), opened[0]);
    w->REMOVECHILD(opened[0]);
    EXPECT_EQ(w->ACHILDWINDOWS, (QList<WINDOWREF>{opened[1]}));
    EXPECT_EQ(w->GETBINGOCHILD(), opened[1]);
    w->CLOSEALL();
    EXPECT_TRUE(w->ACHILDWINDOWS.isEmpty());
}

namespace {

// A closed layout window is freed once the message loop has control again,
// not kept until the main window goes (each holds its 42 slot controls); one
// whose chooser was cancelled too. The graphics manager the user has closed
// is freed when the next one is made.
TEST_F(ShellTest, ClosedWindowsAreFreedWhileTheMainWindowStays)
{
    STANDARDSHELLWINDOW* w = StartPlain();
    const auto settle = [] {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    };
    const int before = FakeBingo::Freed();
    w->OPENBINGO1();
    w->OPENBINGO2();
    ASSERT_EQ(opened.size(), 2);
    opened[0]->CLOSEWINDOW();
    EXPECT_EQ(FakeBingo::Freed(), before);   // not while the handler that closed it runs
    settle();
    EXPECT_EQ(FakeBingo::Freed(), before + 1);
    EXPECT_EQ(w->ACHILDWINDOWS, (QList<WINDOWREF>{opened[1]}));
    cancelChooser = true;
    w->OPENBINGO3();
    settle();
    EXPECT_EQ(FakeBingo::Freed(), before + 2);
    w->CLOSEALL();
    settle();
    EXPECT_EQ(FakeBingo::Freed(), before + 3);
    opened.clear();

    int created = 0;
    TESTSEAMS::SET(ShellHooks()).CREATEIMAGES = [&](STANDARDSHELLWINDOW*) -> DIALOGWINDOW* {
        ++created;
        return new DIALOGWINDOW(nullptr, QStringLiteral("MHold"), false);
    };
    w->OPENIMAGES();
    ASSERT_TRUE(w->OIMGR);
    DIALOGWINDOW* first = w->OIMGR.GET();
    first->CLOSEWINDOW();   // the user closes it: destroyed, still held
    EXPECT_FALSE(w->OIMGR);
    EXPECT_EQ(w->OIMGR.GETOBJECT(), first);
    w->OPENIMAGES();
    EXPECT_EQ(created, 2);
    EXPECT_NE(w->OIMGR.GETOBJECT(), nullptr);
    EXPECT_FALSE(w->OIMGR.GET()->ISDESTROYED());
}

}  // namespace

namespace {

// Started in a folder that holds no tables, the program shows the table
// engine's box "ERROR" for the missing sysset.dbf, with Retry, Ignore and
// Abort: Ignore goes on, to the warning "Invalid network path" and then the
// same box for layout.dbf, and the main window; both errors are written to
// RTERROR.LOG, the only file the start writes there. Abort ends the program
// with code 21. A Retry once sysset.dbf was put in place reads it.
TEST_F(ShellTest, AStartWithoutSettingsShowsTheMissingTableBoxWhoseRetryReadsThem)
{
    FreshFolder(QStringLiteral("put"));
    Settings(false, false, true, true);
    const QString putInPlace = P("sysset.dbf");
    enum class ANSWER { IGNORE, ABORT, RETRY_ONCE_THERE };
    for (const ANSWER answer : {ANSWER::IGNORE, ANSWER::ABORT, ANSWER::RETRY_ONCE_THERE}) {
        SCOPED_TRACE(int(answer));
        shell.reset();
        DBCLOSEALL();
        FreshFolder(QStringLiteral("empty%1").arg(int(answer)));
        TESTSEAMS::SET(ErrorLogFolder()) = root + QLatin1Char('/');
        GuiTest::ClearBoxes();
        quitCode = -1;
        // What the start told, in order: each error box (by its file) and
        // each warning (by its title).
        struct TOLD {
            QString FILE;   // the error box's file, lower case ("" for a warning)
            QString WARNING;
            ERRORINFO ERROR;
        };
        QList<TOLD> told;
        TESTSEAMS::SET(WarningUi()) = [&](const QString& title, const QString&) { told.append({QString(), title, {}}); };
        TESTSEAMS::SET(ErrorUi()) = [&](const ERRORINFO& e) {
            told.append({QFileInfo(e.FILENAME).fileName().toLower(), QString(), e});
            if (told.last().FILE != QStringLiteral("sysset.dbf"))
                return ErrorChoice::Ignore;
            if (answer == ANSWER::ABORT)
                return ErrorChoice::Quit;
            if (answer == ANSWER::RETRY_ONCE_THERE && told.size() == 1) {
                EXPECT_TRUE(QFile::copy(putInPlace, P("sysset.dbf")));
                return ErrorChoice::Retry;
            }
            return ErrorChoice::Ignore;
        };
        STANDARDSHELLWINDOW* w = Start();
        EXPECT_FALSE(w->ENDREQUESTED());
        ASSERT_FALSE(told.isEmpty());
        const TOLD& first = told.first();
        EXPECT_EQ(first.FILE, QStringLiteral("sysset.dbf"));
        EXPECT_EQ(first.ERROR.GENCODE, 21);
        EXPECT_TRUE(first.ERROR.CANRETRY && first.ERROR.CANDEFAULT && !first.ERROR.WARNING);
        EXPECT_EQ(ErrorBoxTitle(first.ERROR), QStringLiteral("ERROR"));
        switch (answer) {
        case ANSWER::IGNORE: {
            ASSERT_EQ(told.size(), 3);
            EXPECT_EQ(told[1].WARNING, QStringLiteral("Invalid network path"));
            EXPECT_EQ(told[2].FILE, QStringLiteral("layout.dbf"));
            EXPECT_TRUE(told[2].ERROR.CANRETRY && told[2].ERROR.CANDEFAULT && !told[2].ERROR.WARNING);
            EXPECT_EQ(ErrorBoxTitle(told[2].ERROR), QStringLiteral("ERROR"));
            EXPECT_EQ(SettingsState(), SettingsRead::Defaults);
            EXPECT_TRUE(LPMFEDGE && LRITEDGE && !LPSETSIZ && !LPJSPOOL);
            EXPECT_EQ(QDir(root).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                      QStringList{QStringLiteral("RTERROR.LOG")});
            QFile log(P("RTERROR.LOG"));
            ASSERT_TRUE(log.open(QIODevice::ReadOnly));
            const QString logged = QString::fromUtf8(log.readAll());
            for (const char* file : {"sysset.dbf", "layout.dbf"})
                EXPECT_TRUE(logged.contains(QStringLiteral("FILENAME    : ") + P(QString::fromLatin1(file)),
                                            Qt::CaseInsensitive))
                    << file << "\n" << logged.toStdString();
            break;
        }
        case ANSWER::ABORT:
            EXPECT_EQ(quitCode, 21);
            break;
        case ANSWER::RETRY_ONCE_THERE:
            EXPECT_EQ(std::count_if(told.begin(), told.end(),
                                    [](const TOLD& t) { return t.FILE == QStringLiteral("sysset.dbf"); }),
                      1);
            EXPECT_EQ(SettingsState(), SettingsRead::Read);
            EXPECT_TRUE(!LPMFEDGE && !LRITEDGE && LPSETSIZ && LPJSPOOL);
            break;
        }
    }
}

}  // namespace
