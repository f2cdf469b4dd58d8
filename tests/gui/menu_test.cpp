// Menus: templates, items by number, insert-before, delete, states,
// accelerators, the frame's menu bar, and context menus.
#include <gtest/gtest.h>

#include "platform/gui/gui_qt.h"
#include "platform/gui/menu_p.h"
#include "support/scripted.h"

#include <QCoreApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QStatusBar>

namespace {
// Builds a HYPERLABEL from a command name, a caption and an optional description, leaving its
// fourth field empty; the description comes back through LABEL(n).DESCRIPTION.
HYPERLABEL label(const char* name, const char* caption, const char* desc = "")
{
    return HYPERLABEL{name, caption, desc, QString()};
}

// Looks the item number up in the menu's private action map and returns nullptr when there is no
// entry. Later tests use this to tell whether a menu currently has live QActions.
QAction* actionOf(MENU& m, int number)
{
    auto it = m.priv()->actions.find(number);
    return it == m.priv()->actions.end() ? nullptr : it->second.data();
}

// Turns scripted mode on and calls ClearBoxes before each test, then turns scripted mode off
// afterwards. SHOWASPOPUP then takes its choice from GuiTest::QueueMenuChoice, and an empty queue
// means nothing is chosen.
struct ContextMenu : ::testing::Test {
    void SetUp() override { GuiTest::SetScripted(true); GuiTest::ClearBoxes(); }
    void TearDown() override { GuiTest::SetScripted(false); }
};
}  // namespace

TEST(Menu, MainMenuTemplateHasItsItemsAndLabels)
{
    MENU m("StandardShellMenu");
    ASSERT_TRUE(m.ISVALID());
    EXPECT_EQ(m.ITEMNUMBERS(), QList<int>({23946, 23956, 23963, 23964, 23968, 23969, 23972}));
    // The zeros are part of the expected order, so an entry without a number is reported as 0 in
    // its position rather than skipped.
    EXPECT_EQ(m.ITEMNUMBERS(23946), QList<int>({23947, 23948, 23949, 23950, 0, 23952, 0, 23955}));
    EXPECT_EQ(m.ITEMNUMBERS(23952), QList<int>({23953}));
    EXPECT_TRUE(m.ISPOPUP(23952));
    EXPECT_EQ(m.COMMANDNAME(23955), "FILEEXIT");
    EXPECT_EQ(m.ITEMTEXT(23955), "E&xit\tAlt+F4");
    EXPECT_EQ(m.LABEL(23955).DESCRIPTION, "End of application");
    EXPECT_EQ(m.LABEL(23955).HELPCONTEXT, "File_Exit");
    EXPECT_EQ(m.COMMANDNAME(23972), "HELPABOUT");
    EXPECT_EQ(m.COMMANDNAME(23950), "OPENBINGOCUSTOM");
    // A command name that no item carries gives 0.
    EXPECT_EQ(m.NUMBEROFCOMMAND("openbingopopout"), 0);
    // ACCELERATORCOMMAND maps key text to the item that owns it; keys that no item declares, such
    // as Ctrl+O here, give 0.
    EXPECT_EQ(m.ACCELERATORCOMMAND("Alt+F4"), 23955);
    EXPECT_EQ(m.ACCELERATORCOMMAND("Ctrl+O"), 0);
    for (int n : {23947, 23955, 23963, 23972})
        EXPECT_TRUE(m.ISENABLED(n) && !m.ISCHECKED(n)) << n;
}

// Two menus built from the same template must not share state: disabling and deleting in a leaves
// b with its item enabled and present.
TEST(Menu, EveryBuildIsIndependent)
{
    MENU a("StandardShellMenu"), b("StandardShellMenu");
    a.DISABLEITEM(23947);
    a.DELETEITEM(23953);
    EXPECT_TRUE(b.ISENABLED(23947));
    EXPECT_TRUE(b.HASITEM(23953));
}

TEST(Menu, RecentItemsInsertedBeforeThePlaceholderWhichIsThenDeleted)
{
    MENU m("StandardShellMenu");
    // Each new item goes before 23953, so for n = 1 then n = 2 they end up in the order 13001,
    // 13002, ahead of 23953. Deleting 23953 then leaves exactly those two in the popup.
    for (int n = 1; n <= 2; ++n) {
        const HYPERLABEL l = label(qPrintable(QString("OPENITEM%1").arg(n)), qPrintable(QString("&%1 Layout").arg(n)));
        ASSERT_TRUE(m.INSERTITEM(13000 + n, l, 23953));
        m.REGISTERITEM(13000 + n, l);
    }
    EXPECT_TRUE(m.DELETEITEM(23953));
    EXPECT_FALSE(m.HASITEM(23953));
    EXPECT_EQ(m.ITEMNUMBERS(23952), QList<int>({13001, 13002}));
    EXPECT_EQ(m.COMMANDNAME(13002), "OPENITEM2");
    EXPECT_EQ(m.ITEMTEXT(13001), "&1 Layout");
    // Inserting before an item that is gone fails and adds nothing.
    EXPECT_FALSE(m.INSERTITEM(13003, label("OPENITEM3", "x"), 23953));
    EXPECT_FALSE(m.HASITEM(13003));
    // A second delete of the same number fails, because the item is already gone.
    EXPECT_FALSE(m.DELETEITEM(23953));
}

// REGISTERITEM only attaches a name and label to a number; it does not add an item to the menu.
TEST(Menu, RegisteredNumbersWithoutItemsStillNameCommands)
{
    MENU m("StandardShellMenu");
    m.REGISTERITEM(13109, label("FORMSET", "&Format Set", "Format set"));
    EXPECT_FALSE(m.HASITEM(13109));
    EXPECT_EQ(m.COMMANDNAME(13109), "FORMSET");
    EXPECT_EQ(m.LABEL(13109).DESCRIPTION, "Format set");
    // State changes on numbers without an item change nothing and do not fail.
    m.DISABLEITEM(13109);
    EXPECT_TRUE(m.ISENABLED(13109));
    // Numbers 13001 to 13005 have no item in this menu, so these calls must simply return without
    // effect.
    for (int n = 1; n <= 5; ++n)
        m.DISABLEITEM(13000 + n);
}

TEST(Menu, StatesFollowOnTheMenuBarOfTheFrame)
{
    SHELLWINDOW shell;
    MENU m("StandardShellMenu");
    shell.SETMENU(&m);
    EXPECT_EQ(shell.GETMENU(), &m);
    QAction* a = actionOf(m, 23948);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->text(), "&2-on (fixed)");
    // Each state call must update both the menu's own record and the live QAction on the bar.
    m.DISABLEITEM(23948);
    EXPECT_FALSE(a->isEnabled());
    EXPECT_FALSE(m.ISENABLED(23948));
    m.ENABLEITEM(23948);
    EXPECT_TRUE(a->isEnabled());
    m.CHECKITEM(23948);
    EXPECT_TRUE(a->isChecked());
    EXPECT_TRUE(m.ISCHECKED(23948));
    m.UNCHECKITEM(23948);
    EXPECT_FALSE(a->isChecked());
    // Structure changes rebuild the bar: the new item has an action.
    ASSERT_TRUE(m.INSERTITEM(13001, label("OPENITEM1", "&1 Sample"), 23953));
    ASSERT_NE(actionOf(m, 13001), nullptr);
    EXPECT_EQ(actionOf(m, 13001)->text(), "&1 Sample");
    // Replacing the menu detaches the old one.
    MENU other("StandardShellMenu");
    shell.SETMENU(&other);
    EXPECT_EQ(actionOf(m, 13001), nullptr);
    EXPECT_EQ(shell.GETMENU(), &other);
}

TEST(Menu, ABarReplacedByARebuildSendsNothingOnceItsMenuIsGone)
{
    // Records every item number that reaches MENUSELECT, so the test can prove that an old bar
    // delivers none.
    struct Frame : SHELLWINDOW {
        QList<int> highlighted;
        void MENUSELECT(const MENUEVENT& e) override { highlighted << e.NUMBER; }
    } shell;
    auto* m = new MENU("StandardShellMenu");
    shell.SETMENU(m);
    // A QPointer to the first bar lets the test see whether that bar still exists after the
    // rebuild.
    QPointer<QMenuBar> oldBar = qobject_cast<QMenuBar*>(m->priv()->bar.data());
    ASSERT_TRUE(oldBar);
    QAction* oldAction = actionOf(*m, 23948);
    ASSERT_NE(oldAction, nullptr);
    // A structure change puts a new bar in place; Qt deletes the old one later.
    ASSERT_TRUE(m->INSERTITEM(13001, label("OPENITEM1", "&1 Sample"), 23953));
    ASSERT_TRUE(oldBar);
    // The signal is emitted by hand to stand for the user hovering an action on the old bar. It
    // must reach nothing, both while m is alive and after it is deleted.
    emit oldBar->hovered(oldAction);
    EXPECT_TRUE(shell.highlighted.isEmpty());
    delete m;
    emit oldBar->hovered(oldAction);
    EXPECT_TRUE(shell.highlighted.isEmpty());
    // Runs the pending deferred deletions so the old bar is actually destroyed inside this test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(Menu, DescriptionsAreTheStatusBarTextOfAHighlightedItem)
{
    SHELLWINDOW shell;
    shell.ENABLESTATUSBAR(true);
    MENU m("StandardShellMenu");
    ASSERT_TRUE(m.INSERTITEM(13001, label("OPENITEM1", "Bingo - Party night", "Bingo - Party night"), 23953));
    shell.SETMENU(&m);
    struct Case { int number; const char* description; };
    // 23957 has an empty description, so its status tip and the status bar text are both expected
    // to be empty.
    const Case cases[] = {
        {23955, "End of application"}, {23956, "Arrange child windows"}, {13001, "Bingo - Party night"}, {23957, ""},
    };
    auto* mw = qobject_cast<QMainWindow*>(WindowWidget(&shell));
    ASSERT_NE(mw, nullptr);
    for (const Case& c : cases) {
        QAction* a = actionOf(m, c.number);
        ASSERT_NE(a, nullptr) << c.number;
        EXPECT_EQ(a->statusTip(), QString::fromLatin1(c.description)) << c.number;
        // What the user sees while the item is highlighted.
        a->showStatusText(mw->menuBar());
        EXPECT_EQ(mw->statusBar()->currentMessage(), QString::fromLatin1(c.description)) << c.number;
    }
}

TEST(Menu, DestroyingTheMenuLeavesTheFrameWithoutOne)
{
    SHELLWINDOW shell;
    auto* m = new MENU("StandardShellMenu");
    shell.SETMENU(m);
    // DESTROY must take the menu off its frame before the object is deleted, so GETMENU gives
    // nullptr.
    m->DESTROY();
    EXPECT_EQ(shell.GETMENU(), nullptr);
    delete m;
    shell.SETMENU(nullptr);
    // With no menu on the frame, dispatching 23955 is expected to report false.
    EXPECT_FALSE(shell.DISPATCHCOMMAND(23955));
}

TEST(Menu, EveryContextMenuHasOnePopupWithItsItems)
{
    struct Case { const char* name; int popup; QList<int> items; };
    const Case cases[] = {
        {"IMenu", 22321, {22322}},
        {"TDMenu", 28135, {28136, 28137, 28138}},
        {"PMenu", 23470, {23471, 23472}},
        {"DEMenu", 30724, {30725, 30726, 30727, 30728, 30729}},
        {"BBTMenu", 24603, {24604, 0, 24606, 24607, 24608, 24609, 24610, 24611, 24612, 0, 24614, 24615, 24616, 24617, 0, 24619, 24620}},
        {"ODMenu", 6289, {6290, 6291, 6292}},
        {"TMenu", 28367, {28368, 0, 28370, 28371, 28372, 28373, 0, 28375, 28376, 28377, 28378, 0, 28380}},
        {"BMenu", 12039, {12040, 12041}},
        {"IDMenu", 28852, {28853, 28854, 28855, 28856, 28857, 28858, 28859, 28860, 28861}},
        {"DMenu", 29142, {29143, 29144}},
        {"IXMenu", 18051, {18052, 18053}},
        {"TXMenu", 18080, {18081}},
        {"SMenu", 18123, {18124}},
        {"NMenu", 24522, {24523, 24524, 24525, 24526, 24527, 24528}},
        {"DAMenu", 28956, {28957, 28958, 28959, 28962, 28966}},
        {"BXMenu", 7245, {7246}},
    };
    for (const Case& c : cases) {
        MENU m(c.name);
        ASSERT_TRUE(m.ISVALID()) << c.name;
        // Each context template has exactly one top-level popup, and its items are listed in
        // order, zeros included.
        EXPECT_EQ(m.ITEMNUMBERS(), QList<int>({c.popup})) << c.name;
        EXPECT_EQ(m.ITEMNUMBERS(c.popup), c.items) << c.name;
    }
    MENU da("DAMenu");
    // DAMenu nests a second popup, 28962, inside its single top-level popup.
    EXPECT_EQ(da.ITEMNUMBERS(28962), QList<int>({28963, 28964, 28965}));
    EXPECT_EQ(da.ITEMTEXT(28964), "Rotate &right &90 degrees");
    EXPECT_EQ(da.COMMANDNAME(28963), "ADDNUMBERFIELD");
    // NUMBEROFCOMMAND is the reverse lookup of COMMANDNAME for the same item.
    EXPECT_EQ(da.NUMBEROFCOMMAND("ADDNUMBERFIELD"), 28963);
    MENU t("TMenu");
    EXPECT_EQ(t.ITEMTEXT(28378), "Ce&nter");
}

namespace {
// Registers two commands by name. Each handler appends its own name to ran, so a test can see
// which command a popup choice ran.
class Target : public DATAWINDOW {
public:
    explicit Target(WINDOW* owner) : DATAWINDOW(owner)
    {
        registerCommand("DELETEOBJECT", &Target::DELETEOBJECT);
        registerCommand("MOVETOBACK", &Target::MOVETOBACK);
    }
    QStringList ran;
    void DELETEOBJECT() { ran << "DELETEOBJECT"; }
    void MOVETOBACK() { ran << "MOVETOBACK"; }
};
}  // namespace

TEST_F(ContextMenu, PopupSendsTheChosenItemToItsOwner)
{
    Target w(nullptr);
    MENU m("ODMenu");
    GuiTest::QueueMenuChoice(6291);
    // SHOWASPOPUP returns the chosen number and also runs that item's command on the window passed
    // in.
    EXPECT_EQ(m.SHOWASPOPUP(&w), 6291);
    EXPECT_EQ(w.ran, QStringList({"MOVETOBACK"}));
    // A disabled item cannot be chosen.
    m.DISABLEITEM(6290);
    GuiTest::QueueMenuChoice(6290);
    EXPECT_EQ(m.SHOWASPOPUP(&w), 0);
    // An item whose command the window lacks does nothing.
    GuiTest::QueueMenuChoice(6292);
    // The number is still returned, but the window has no command for it, so ran stays unchanged.
    EXPECT_EQ(m.SHOWASPOPUP(&w), 6292);
    EXPECT_EQ(w.ran, QStringList({"MOVETOBACK"}));
    // Without a scripted choice nothing is chosen.
    EXPECT_EQ(m.SHOWASPOPUP(&w), 0);
    // Every popup shown in scripted mode is recorded by its template name.
    EXPECT_TRUE(GuiTest::PopupsShown().contains("ODMenu"));
}

TEST_F(ContextMenu, ControlMenuCommandsGoToTheWindowOwningTheControl)
{
    Target w(nullptr);
    // The control, id 5, belongs to w. The popup is shown for the control, but the chosen command
    // must run on w.
    CUSTOMCONTROL c(&w, 5, QPoint(0, 0), QSize(10, 10));
    MENU m("TDMenu");
    GuiTest::QueueMenuChoice(28136);
    m.SHOWASPOPUP(&c);
    EXPECT_EQ(w.ran, QStringList({"DELETEOBJECT"}));
}

TEST(Menu, MainMenuTextsAndCommandNames)
{
    struct Case { int number; const char* text; const char* command; };
    const Case cases[] = {
        {23946, "&Selection", "FILE"},
        {23947, "&1-on (fixed)", "OPENBINGO1"},
        {23948, "&2-on (fixed)", "OPENBINGO2"},
        {23949, "&3-on (fixed)", "OPENBINGO3"},
        {23950, "&Custom (any size, any qty)", "OPENBINGOCUSTOM"},
        {23952, "R&ecent Selections", "SELECTION_RECENT_SELECTIONS"},
        {23953, "selections", "SELECTION_RECENT_SELECTIONS_SELECTIONS"},
        {23955, "E&xit\tAlt+F4", "FILEEXIT"},
        {23956, "&Utilities", "WINDOW"},
        {23957, "&Printer Setup", "SYSTEMSET"},
        {23958, "&Graphics Manager", "OPENIMAGES"},
        {23959, "Bingo &Set Manager", "OPENBINGOSET"},
        {23960, "&Backup", "SAVEDATAFILES"},
        {23961, "&Restore", "GETDATAFILES"},
        {23962, "&Calendar Reference", "OPENREFCAL"},
        {23963, "Bingo C&aller", "OPENCALLER"},
        {23964, "&Help", "HELP"},
        {23965, "&Help Index", "HELPCONTENTS"},
        {23966, "&FAQs(online)", "WEBFAQS"},
        {23967, "&Screenshots(online)", "WEB1"},
        {23968, "&Updates", "WEB3"},
        {23969, "&Order Supplies", "_ORDER_SUPPLIES"},
        {23970, "&Order blank bingo paper", "WEB4"},
        {23971, "Order pop-out &clipboards", "WEB5"},
        {23972, "&About", "HELPABOUT"},
    };
    MENU m("StandardShellMenu");
    ASSERT_TRUE(m.ISVALID());
    // Each case checks both the caption, which includes mnemonics and tab-separated accelerator
    // text, and the command name.
    for (const Case& c : cases) {
        EXPECT_EQ(m.ITEMTEXT(c.number), QString::fromLatin1(c.text)) << c.number;
        EXPECT_EQ(m.COMMANDNAME(c.number), QString::fromLatin1(c.command)) << c.number;
    }
    EXPECT_EQ(m.ITEMNUMBERS(23956), QList<int>({23957, 23958, 23959, 23960, 23961, 23962}));
    EXPECT_EQ(m.ITEMNUMBERS(23964), QList<int>({23965, 23966, 23967}));
    EXPECT_EQ(m.ITEMNUMBERS(23969), QList<int>({23970, 23971}));
    EXPECT_EQ(m.LABEL(23956).DESCRIPTION, "Arrange child windows");
    EXPECT_EQ(m.LABEL(23946).HELPCONTEXT, "File");
    EXPECT_TRUE(m.LABEL(23957).DESCRIPTION.isEmpty());
}
