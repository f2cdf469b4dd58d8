// Command routing: the active MDI child with the command, else the frame,
// else a dialog class of that name; buttons reach the window by name.
#include <gtest/gtest.h>

#include "platform/gui/gui_qt.h"
#include "platform/gui/menu_p.h"
#include "support/scripted.h"

#include <QAction>
#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QShortcut>

namespace {

// Each handler appends "tag:COMMAND" here, so a test can check which window took a command and in
// what order; SetUp clears it before every test.
QStringList g_log;

// Frame registers SAVE, FILEEXIT and OPENBINGO1 by name, so it is the fallback for those commands
// when the active child has no method of that name.
class Frame : public SHELLWINDOW {
public:
    Frame()
    {
        registerCommand("SAVE", &Frame::SAVE);
        registerCommand("FILEEXIT", &Frame::FILEEXIT);
        registerCommand("OPENBINGO1", &Frame::OPENBINGO1);
    }
    void SAVE() { g_log << "frame:SAVE"; }
    void FILEEXIT() { g_log << "frame:FILEEXIT"; }
    void OPENBINGO1() { g_log << "frame:OPENBINGO1"; }
    QList<int> highlighted;
    // Records the number of each highlighted menu item, so the hover test can check that the right
    // number arrived.
    void MENUSELECT(const MENUEVENT& e) override { highlighted << e.NUMBER; }
};

class Child : public DATAWINDOW {
public:
    // With hasSave false, SAVE is left unregistered, so 13115 dispatched while this child is
    // active falls through to the frame; QUICKHELP is always registered.
    Child(WINDOW* owner, const char* tag, bool hasSave) : DATAWINDOW(owner), tag_(tag)
    {
        if (hasSave)
            registerCommand("SAVE", &Child::SAVE);
        registerCommand("QUICKHELP", &Child::QUICKHELP);
    }
    void SAVE() { g_log << tag_ + ":SAVE"; }
    void QUICKHELP() { g_log << tag_ + ":QUICKHELP"; }
private:
    QString tag_;
};

class About : public DIALOGWINDOW {
public:
    // The name "HelpAbout" is what REGISTERDIALOGCLASS keys the factory on, and true makes it
    // modal; created and deleted let a test check that exactly one instance was made and freed.
    explicit About(WINDOW* owner) : DIALOGWINDOW(owner, "HelpAbout", true)
    {
        registerCommand("PUSHBUTTON1", &About::PUSHBUTTON1);
        ++created;
    }
    ~About() override { ++deleted; }
    // Result 1 is what the button tests expect after a click on PUSHBUTTON1.
    void PUSHBUTTON1() { ENDDIALOG(1); }
    static int created, deleted;
};
int About::created = 0;
int About::deleted = 0;

// The frame's canvas is a QMdiArea and each child's widget is its QMdiSubWindow; processEvents
// delivers the activation before the caller asserts on ACTIVECHILD or the ACTIVATE/DEACTIVATE log.
void activate(SHELLWINDOW& shell, DATAWINDOW* w)
{
    auto* mdi = qobject_cast<QMdiArea*>(CanvasWidget(&shell));
    mdi->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(WindowWidget(w)));
    QCoreApplication::processEvents();
}

struct Dispatch : ::testing::Test {
    void SetUp() override
    {
        g_log.clear();
        // In scripted mode a modal SHOW runs the handler from SetModalHandler instead of waiting
        // for a user; with no handler it ends with result 0, as
        // ScriptedModalDialogWithoutAnswerEndsWithZero shows.
        GuiTest::SetScripted(true);
        GuiTest::ClearBoxes();
        WindowWidget(&shell)->show();
        shell.SETMENU(&menu);
        // 13115 and 13116 are bound here to SAVE and QUICKHELP; other numbers used below, such as
        // 23947, are looked up in the StandardShellMenu itself.
        menu.REGISTERITEM(13115, HYPERLABEL{"SAVE", "&Save changes", "", ""});
        menu.REGISTERITEM(13116, HYPERLABEL{"QUICKHELP", "&Help", "", ""});
    }
    void TearDown() override
    {
        // Scripted mode and the modal handler are reset so that a handler capturing a finished
        // test's locals is not run later.
        GuiTest::SetScripted(false);
        GuiTest::SetModalHandler(nullptr);
        // DESTROY may only queue deletions, so posted DeferredDelete events are flushed here to
        // free the children before the fixture's members go.
        shell.DESTROY();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    Frame shell;
    MENU menu{"StandardShellMenu"};
};

}  // namespace

TEST_F(Dispatch, ActiveChildWithTheMethodGetsTheCommand)
{
    auto* a = new Child(&shell, "a", true);
    auto* b = new Child(&shell, "b", false);
    a->SHOW();
    b->SHOW();
    activate(shell, a);
    EXPECT_EQ(shell.ACTIVECHILD(), a);
    // Child a owns SAVE, giving "a:SAVE".
    EXPECT_TRUE(shell.DISPATCHCOMMAND(13115));
    activate(shell, b);
    EXPECT_EQ(shell.ACTIVECHILD(), b);
    EXPECT_TRUE(shell.DISPATCHCOMMAND(13115));   // b has no SAVE: the frame's
    // b registered QUICKHELP and the frame did not, so this lands on b.
    EXPECT_TRUE(shell.DISPATCHCOMMAND(13116));
    EXPECT_EQ(g_log, QStringList({"a:SAVE", "frame:SAVE", "b:QUICKHELP"}));
}

TEST_F(Dispatch, NoChildMeansTheFrame)
{
    EXPECT_EQ(shell.ACTIVECHILD(), nullptr);
    EXPECT_TRUE(shell.DISPATCHCOMMAND(13115));
    // DISPATCHCOMMAND returns false when neither a child nor the frame has the command and nothing
    // else handles it.
    EXPECT_FALSE(shell.DISPATCHCOMMAND(13116));   // nobody has QUICKHELP
    EXPECT_FALSE(shell.DISPATCHCOMMAND(99999));   // not registered
    EXPECT_EQ(g_log, QStringList({"frame:SAVE"}));
}

TEST_F(Dispatch, MenuItemsAndTheAcceleratorRunTheirCommands)
{
    QAction* open1 = menu.priv()->actions[23947];
    ASSERT_NE(open1, nullptr);
    open1->trigger();
    // Alt+F4 is in the frame's accelerator table and maps to FILEEXIT; Ctrl+Q is not, so it
    // returns false and logs nothing.
    EXPECT_TRUE(shell.DISPATCHACCELERATOR("Alt+F4"));
    EXPECT_FALSE(shell.DISPATCHACCELERATOR("Ctrl+Q"));
    EXPECT_EQ(g_log, QStringList({"frame:OPENBINGO1", "frame:FILEEXIT"}));
    // Highlighting reaches MENUSELECT with the item's number.
    emit menu.priv()->actions[23948]->hovered();
    EXPECT_EQ(shell.highlighted, QList<int>({23948}));
}

TEST_F(Dispatch, ACommandNamingADialogClassOpensIt)
{
    // The factory is what lets a command named "HelpAbout" build the dialog; the counters are
    // reset afterwards because About is also constructed directly in other tests.
    REGISTERDIALOGCLASS("HelpAbout", [](WINDOW* owner) { return new About(owner); });
    About::created = About::deleted = 0;
    int handled = 0;
    // The handler stands in for the modal loop: it checks the owner, then clicks PUSHBUTTON1,
    // which ends the dialog with result 1.
    GuiTest::SetModalHandler([&](DIALOGWINDOW* dlg) {
        ++handled;
        EXPECT_EQ(dlg->OWNER(), &shell);
        dlg->CONTROLNAMED<PUSHBUTTON>("PUSHBUTTON1")->CLICK();
    });
    EXPECT_TRUE(shell.DISPATCHCOMMAND(23972));
    EXPECT_EQ(handled, 1);
    EXPECT_EQ(About::created, 1);
    EXPECT_EQ(About::deleted, 1);   // a modal dialog opened by name is released after SHOW
}

TEST_F(Dispatch, ButtonClicksReachTheWindowByTheControlsName)
{
    // The control with id 100 reaches About::PUSHBUTTON1 through its name, which is why RESULT is
    // 1.
    About dlg(&shell);
    int result = -1;
    GuiTest::SetModalHandler([&](DIALOGWINDOW* d) {
        d->CONTROLBYID(100)->TEXTVALUE("OK");
        static_cast<PUSHBUTTON*>(d->CONTROLBYID(100))->CLICK();
    });
    dlg.SHOW();
    result = dlg.RESULT();
    EXPECT_EQ(result, 1);
}

TEST_F(Dispatch, ScriptedModalDialogWithoutAnswerEndsWithZero)
{
    // A dialog made directly rather than opened by name stays a live object after SHOW and is
    // freed here by its scope, unlike the About of the previous test.
    DIALOGWINDOW dlg(&shell, "SetFiles", true);
    dlg.SHOW();
    EXPECT_EQ(dlg.RESULT(), 0);
    EXPECT_FALSE(dlg.ISDESTROYED());
}

TEST_F(Dispatch, ClosingAModalDialogWithoutAButtonEndsItWithZero)
{
    About dlg(&shell);
    GuiTest::SetModalHandler([&](DIALOGWINDOW* d) {
        d->ENDDIALOG(2);      // first an answer...
        WindowWidget(d)->close();   // ...then a close of a dialog no longer running
    });
    dlg.SHOW();
    EXPECT_EQ(dlg.RESULT(), 2);
    // The same object is shown a second time; CLOSEWINDOW with no ENDDIALOG before it ends this
    // run with 0, not the 2 left from the first run.
    GuiTest::SetModalHandler([&](DIALOGWINDOW* d) { EXPECT_TRUE(d->CLOSEWINDOW()); });
    dlg.SHOW();
    EXPECT_EQ(dlg.RESULT(), 0);
}

TEST_F(Dispatch, CloseAllChildrenClosesEachThroughItsClose)
{
    auto* a = new Child(&shell, "a", true);
    auto* b = new Child(&shell, "b", true);
    // CHILDREN lists the children in the order they were made.
    EXPECT_EQ(shell.CHILDREN(), QList<DATAWINDOW*>({a, b}));
    shell.CLOSEALLCHILDREN();
    EXPECT_TRUE(a->ISDESTROYED());
    EXPECT_TRUE(b->ISDESTROYED());
    EXPECT_TRUE(shell.CHILDREN().isEmpty());
}

TEST_F(Dispatch, CloseAllChildrenSurvivesAChildWhoseCloseDeletesAnother)
{
    // A child that takes a companion window with it when it closes.
    struct Leader : DATAWINDOW {
        using DATAWINDOW::DATAWINDOW;
        WINDOWREF companion;
        // Deleting the companion inside CLOSE removes a child from the list CLOSEALLCHILDREN is
        // working through; the test checks that "d" is still closed afterwards.
        void CLOSE() override { delete companion.GET(); }
    };
    auto* leader = new Leader(&shell);
    auto* companion = new Child(&shell, "c", false);
    auto* last = new Child(&shell, "d", false);
    leader->companion = companion;
    WINDOWREF companionRef(companion);
    shell.CLOSEALLCHILDREN();
    EXPECT_FALSE(companionRef);
    EXPECT_TRUE(leader->ISDESTROYED());
    EXPECT_TRUE(last->ISDESTROYED());
    EXPECT_TRUE(shell.CHILDREN().isEmpty());
}

TEST_F(Dispatch, AReplacedMenuBarSendsNoMoreCommands)
{
    // QPointer empties if replacing the menu bar deletes the old action, and the if below skips
    // the trigger in that case.
    QPointer<QAction> old = menu.priv()->actions[23947];
    ASSERT_TRUE(old);
    MENU fresh("StandardShellMenu");
    shell.SETMENU(&fresh);
    if (old)
        old->trigger();
    EXPECT_TRUE(g_log.isEmpty());
    fresh.priv()->actions[23947]->trigger();
    EXPECT_EQ(g_log, QStringList({"frame:OPENBINGO1"}));
    // fresh is a local that goes at the end of the test, so the frame is pointed back at the
    // fixture's menu first.
    shell.SETMENU(&menu);
}

TEST_F(Dispatch, TheAcceleratorTableBecomesAShortcutOfTheFrame)
{
    QShortcut* altF4 = nullptr;
    // Only an enabled shortcut with the key counts, so a disabled one for Alt+F4 is passed over.
    for (QShortcut* s : WindowWidget(&shell)->findChildren<QShortcut*>())
        if (s->key() == QKeySequence("Alt+F4") && s->isEnabled())
            altF4 = s;
    ASSERT_NE(altF4, nullptr);
    emit altF4->activated();
    EXPECT_EQ(g_log, QStringList({"frame:FILEEXIT"}));
}

namespace {
class Tracked : public DATAWINDOW {
public:
    Tracked(WINDOW* owner, const char* tag) : DATAWINDOW(owner), tag_(tag) {}
    // Each override logs to g_log, so the activation test can check the order of deactivate and
    // activate.
    void ACTIVATE() override { g_log << tag_ + ":activate"; }
    void DEACTIVATE() override { g_log << tag_ + ":deactivate"; }
private:
    QString tag_;
};
}  // namespace

TEST_F(Dispatch, ActivationFollowsTheChildrenAndSkipsAClosingOne)
{
    auto* a = new Tracked(&shell, "a");
    auto* b = new Tracked(&shell, "b");
    a->SHOW();
    b->SHOW();
    activate(shell, a);
    g_log.clear();
    activate(shell, b);
    EXPECT_EQ(g_log, QStringList({"a:deactivate", "b:activate"}));
    g_log.clear();
    // The destroyed child gets no DEACTIVATE, and activation falls back to a.
    b->DESTROY();
    QCoreApplication::processEvents();
    EXPECT_FALSE(g_log.contains("b:deactivate"));
    EXPECT_EQ(shell.ACTIVECHILD(), a);
}

namespace {
class Closing : public DATAWINDOW {
public:
    Closing(WINDOW* owner, const char* tag, bool refuse) : DATAWINDOW(owner), tag_(tag), refuse_(refuse) {}
    // Returning false when refuse_ is set stops the close sequence, so the child stays open.
    bool QUERYCLOSE() override
    {
        g_log << tag_ + ":queryclose";
        return !refuse_;
    }
private:
    QString tag_;
    bool refuse_;
};
}  // namespace

TEST_F(Dispatch, CtrlF4ClosesTheActiveChildThroughItsCloseSequence)
{
    QShortcut* ctrlF4 = nullptr;
    for (QShortcut* s : WindowWidget(&shell)->findChildren<QShortcut*>())
        if (s->key() == QKeySequence("Ctrl+F4") && s->isEnabled())
            ctrlF4 = s;
    ASSERT_NE(ctrlF4, nullptr);
    // OWNED ends both children when the test ends, including b, which refuses Ctrl+F4.
    OWNED<Closing> a(new Closing(&shell, "a", false));
    OWNED<Closing> b(new Closing(&shell, "b", true));
    a->SHOW();
    b->SHOW();
    activate(shell, b.GET());
    g_log.clear();
    // The active child is asked; one that refuses stays.
    emit ctrlF4->activated();
    QCoreApplication::processEvents();
    EXPECT_EQ(g_log, QStringList({"b:queryclose"}));
    EXPECT_FALSE(b->ISDESTROYED());
    activate(shell, a.GET());
    g_log.clear();
    emit ctrlF4->activated();
    QCoreApplication::processEvents();
    EXPECT_EQ(g_log, QStringList({"a:queryclose"}));
    EXPECT_TRUE(a->ISDESTROYED());
    EXPECT_FALSE(b->ISDESTROYED());
}
