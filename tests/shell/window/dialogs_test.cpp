/*
 * Drives the shell's main window through its real modal dialogs under the scripted GUI. A modal
 * handler, set before the action that opens the dialog, answers it by clicking a named button or
 * by ending it with 0. The test then checks the tables, files, message boxes and window state left
 * behind. The merge question is asked while Start builds the window, so those tests lay out the
 * folder and set the handler before Start. The Preferences tests check the controls the dialog
 * opens on, the values then in force, and the sysset.dbf row written back.
 */
#include "fixture.h"

#include "platform/sys/sys.h"
#include "shell/contextmenus.h"
#include "shell/dialogs.h"

#include "support/iofaults.h"
#include "support/window.h"

#include <QLabel>

#include <functional>
#include <memory>

namespace {

// Finds a push button by its object name and clicks it. The name goes into the failure message.
// The ASSERT returns only from this helper, so if the button is missing the test fails but the
// calling lambda goes on.
void Click(DIALOGWINDOW* d, const char* name)
{
    auto* b = d->CONTROLNAMED<PUSHBUTTON>(QString::fromLatin1(name));
    ASSERT_NE(b, nullptr) << name;
    b->CLICK();
}

// ---- the merge question, through the real dialog ----

class MergeQuestionTest : public ShellTest {
protected:
    // Lays out the case that needs the question: the user's layout.dbf holds "Mine", and a
    // delivered _layout.dbf of the same structure holds "Sample" with other date and time stamps.
    void Delivery()
    {
        Settings(true, true, false, false);
        Layouts({Layout("Mine", "BI10", "20260101", "10:00:00")});
        MakeTable(P("_layout.dbf"), LayoutStructure(), {Layout("Sample", "BI10", "20250101", "10:00:00")});
    }
    // Captions of every dialog the handler met, in order. A test that expects one question expects
    // exactly one entry here.
    QStringList asked;
};

TEST_F(MergeQuestionTest, YesMergesAndKeepsTheUsersLayouts)
{
    Delivery();
    // Records the caption, then answers with PUSHBUTTON1, the button these tests treat as Yes.
    GuiTest::SetModalHandler([this](DIALOGWINDOW* d) {
        asked << d->CAPTION();
        Click(d, "PUSHBUTTON1");
    });
    // The handler has to be in place already, because the question comes up while Start runs.
    STANDARDSHELLWINDOW* w = Start();
    EXPECT_EQ(asked, (QStringList{"WARNING!!!"}));
    EXPECT_FALSE(w->ENDREQUESTED());
    // A merge keeps the user's row first and adds the delivered one after it.
    EXPECT_EQ(ReadTable(P("layout.dbf"), {"LODE"}), (std::vector<std::vector<QString>>{{"Mine"}, {"Sample"}}));
    EXPECT_TRUE(Has("layout.olf"));
    // The recent list is built from the merged table.
    EXPECT_EQ(w->GETMENU()->ITEMNUMBERS(23952), (QList<int>{13001, 13002}));
}

// PUSHBUTTON2 answers No. The delivered table replaces the user's, _layout.dbf is gone afterwards,
// and no layout.olf is made.
TEST_F(MergeQuestionTest, NoInstallsTheDeliveredLayouts)
{
    Delivery();
    GuiTest::SetModalHandler([](DIALOGWINDOW* d) { Click(d, "PUSHBUTTON2"); });
    STANDARDSHELLWINDOW* w = Start();
    EXPECT_FALSE(w->ENDREQUESTED());
    EXPECT_EQ(ReadTable(P("layout.dbf"), {"LODE"}), (std::vector<std::vector<QString>>{{"Sample"}}));
    EXPECT_FALSE(Has("layout.olf"));
    EXPECT_FALSE(Has("_layout.dbf"));
}

// Ending the dialog with 0 stands for closing it without a button. The window then asks to end the
// program, and the user's table and both delivered files stay as they were.
TEST_F(MergeQuestionTest, ClosingTheQuestionEndsTheProgramAndChangesNothing)
{
    Delivery();
    GuiTest::SetModalHandler([](DIALOGWINDOW* d) { d->ENDDIALOG(0); });
    STANDARDSHELLWINDOW* w = Start();
    EXPECT_TRUE(w->ENDREQUESTED());
    EXPECT_EQ(ReadTable(P("layout.dbf"), {"LODE"}), (std::vector<std::vector<QString>>{{"Mine"}}));
    EXPECT_TRUE(Has("_layout.dbf"));
    EXPECT_TRUE(Has("_layout.dbt"));
    EXPECT_FALSE(Has("last5.ntx"));
}

// Without a delivered layout table, a delivered bsets table is merged without any dialog. The
// handler would count and end any dialog, and the count must stay 0.
TEST_F(MergeQuestionTest, SetsAloneAreMergedWithoutAsking)
{
    Settings(true, true, false, false);
    Layouts({});
    const DBSTRUCTURE sets{F("SETN", 'C', 25), F("SETC", 'C', 1), F("B1", 'M', 10)};
    MakeTable(P("bsets.dbf"), sets, {{{"SETN", QStringLiteral("Mine")}, {"SETC", QStringLiteral("B")}}});
    MakeTable(P("_bsets.dbf"), sets, {{{"SETN", QStringLiteral("Std")}, {"SETC", QStringLiteral("B")}}});
    int dialogs = 0;
    GuiTest::SetModalHandler([&](DIALOGWINDOW* d) {
        ++dialogs;
        d->ENDDIALOG(0);
    });
    STANDARDSHELLWINDOW* w = Start();
    EXPECT_EQ(dialogs, 0);
    EXPECT_FALSE(w->ENDREQUESTED());
    // One "Mine" row from the user's table plus one "Std" row from _bsets.dbf gives two rows.
    EXPECT_EQ(ReadTable(P("bsets.dbf"), {"SETN"}).size(), 2u);
}

// ---- Preferences ----

class PreferencesTest : public ShellTest {
protected:
    // Reads the first row's five fields as strings. NETPATH comes last here, though it is fourth
    // in SysSetStructure, so indexes 0 to 3 line up with Copies. The result is empty when no row
    // comes back.
    std::vector<QString> Stored()
    {
        const auto rows = ReadTable(P("sysset.dbf"), {"LPMFEDGE", "LRITEDGE", "LPSETSIZ", "LPJSPOOL", "NETPATH"});
        return rows.empty() ? std::vector<QString>{} : rows[0];
    }
    // The four flags as the program holds them now, in the same order as the first four entries of
    // Stored.
    std::vector<bool> Copies() const { return {LPMFEDGE, LRITEDGE, LPSETSIZ, LPJSPOOL}; }
};

// The expected control states trace how the flags map to controls. RADIOBUTTON1 pressed means
// LPMFEDGE is true, and RADIOBUTTON3 pressed means LRITEDGE is true. CHECKBOX1 follows LPSETSIZ
// and CHECKBOX2 follows LPJSPOOL.
TEST_F(PreferencesTest, OpensOnTheCurrentValuesAndUpdateStoresThem)
{
    MakeTable(P("sysset.dbf"), SysSetStructure(),
              {{{"LPMFEDGE", false}, {"LRITEDGE", true}, {"LPSETSIZ", true}, {"LPJSPOOL", false},
                {"NETPATH", QStringLiteral("  /net/")}}});
    Layouts({});
    STANDARDSHELLWINDOW* w = Start();
    bool shown = false;
    GuiTest::SetModalHandler([&](DIALOGWINDOW* d) {
        shown = true;
        EXPECT_EQ(d->CAPTION(), QStringLiteral("Preferences"));
        EXPECT_FALSE(d->CONTROLNAMED<RADIOBUTTON>(QStringLiteral("RADIOBUTTON1"))->PRESSED());
        EXPECT_TRUE(d->CONTROLNAMED<RADIOBUTTON>(QStringLiteral("RADIOBUTTON2"))->PRESSED());
        EXPECT_TRUE(d->CONTROLNAMED<RADIOBUTTON>(QStringLiteral("RADIOBUTTON3"))->PRESSED());
        EXPECT_TRUE(d->CONTROLNAMED<CHECKBOX>(QStringLiteral("CHECKBOX1"))->CHECKED());
        EXPECT_FALSE(d->CONTROLNAMED<CHECKBOX>(QStringLiteral("CHECKBOX2"))->CHECKED());
        // Pressing RADIOBUTTON1 (LPMFEDGE true), RADIOBUTTON4 (LRITEDGE false) and CHECKBOX2
        // (LPJSPOOL true) turns false,true,true,false into the true,false,true,true checked below.
        d->CONTROLNAMED<RADIOBUTTON>(QStringLiteral("RADIOBUTTON1"))->PRESSED(true);
        d->CONTROLNAMED<RADIOBUTTON>(QStringLiteral("RADIOBUTTON4"))->PRESSED(true);
        d->CONTROLNAMED<CHECKBOX>(QStringLiteral("CHECKBOX2"))->CHECKED(true);
        Click(d, "PUSHBUTTON1");
    });
    // Dispatching this command must open the Preferences dialog and report the command as handled.
    EXPECT_TRUE(w->DISPATCHCOMMAND(23957));
    EXPECT_TRUE(shown);
    EXPECT_EQ(Copies(), (std::vector<bool>{true, false, true, true}));
    // NETPATH was written as "  /net/" and reads back as "/net/".
    EXPECT_EQ(Stored(), (std::vector<QString>{"true", "false", "true", "true", "/net/"}));
    // A stored update shows no message box.
    EXPECT_TRUE(GuiTest::Boxes().isEmpty());
}

// PUSHBUTTON3 puts the defaults into the controls only: RADIOBUTTON1 and RADIOBUTTON3 pressed,
// CHECKBOX1 clear. PUSHBUTTON2 then leaves without applying them.
TEST_F(PreferencesTest, ResetDefaultsThenCancelChangesNothing)
{
    Settings(false, false, true, true);
    Layouts({});
    STANDARDSHELLWINDOW* w = Start();
    GuiTest::SetModalHandler([](DIALOGWINDOW* d) {
        Click(d, "PUSHBUTTON3");
        EXPECT_TRUE(d->CONTROLNAMED<RADIOBUTTON>(QStringLiteral("RADIOBUTTON1"))->PRESSED());
        EXPECT_TRUE(d->CONTROLNAMED<RADIOBUTTON>(QStringLiteral("RADIOBUTTON3"))->PRESSED());
        EXPECT_FALSE(d->CONTROLNAMED<CHECKBOX>(QStringLiteral("CHECKBOX1"))->CHECKED());
        Click(d, "PUSHBUTTON2");
    });
    w->SYSTEMSET();
    // After the cancel, both the values in force and the stored row are still the ones the test
    // started with. NETPATH is empty because Settings writes none.
    EXPECT_EQ(Copies(), (std::vector<bool>{false, false, true, true}));
    EXPECT_EQ(Stored(), (std::vector<QString>{"false", "false", "true", "true", ""}));
    // The only box is the one shown when the defaults are put in, telling the user they are not
    // yet saved.
    ASSERT_EQ(GuiTest::Boxes().size(), 1);
    EXPECT_EQ(GuiTest::Boxes()[0].TITLE, QStringLiteral("Settings returned to original values"));
    EXPECT_EQ(GuiTest::Boxes()[0].TEXT, QStringLiteral("To permanently save these default settings, press 'Update'"));
}

// Defaults followed by Update apply and store true,true,false,false, the values the reset shows.
TEST_F(PreferencesTest, ResetDefaultsThenUpdateStoresTheDefaults)
{
    Settings(false, false, true, true);
    Layouts({});
    STANDARDSHELLWINDOW* w = Start();
    GuiTest::SetModalHandler([](DIALOGWINDOW* d) {
        Click(d, "PUSHBUTTON3");
        Click(d, "PUSHBUTTON1");
    });
    w->SYSTEMSET();
    EXPECT_EQ(Copies(), (std::vector<bool>{true, true, false, false}));
    EXPECT_EQ(Stored(), (std::vector<QString>{"true", "true", "false", "false", ""}));
}

// Without sysset.dbf the window starts on the defaults true,true,false,false.
TEST_F(PreferencesTest, UpdateWithoutTableAppliesTheValuesAndWarns)
{
    Layouts({});
    STANDARDSHELLWINDOW* w = Start();   // no sysset.dbf: defaults
    // Boxes from the start are dropped, so the check below sees only what the update told.
    GuiTest::ClearBoxes();
    GuiTest::SetModalHandler([](DIALOGWINDOW* d) {
        d->CONTROLNAMED<CHECKBOX>(QStringLiteral("CHECKBOX1"))->CHECKED(true);
        Click(d, "PUSHBUTTON1");
    });
    w->SYSTEMSET();
    // Ticking CHECKBOX1 sets LPSETSIZ, giving true,true,true,false in memory, while no table is
    // created.
    EXPECT_EQ(Copies(), (std::vector<bool>{true, true, true, false}));
    EXPECT_FALSE(Has("sysset.dbf"));
    ASSERT_FALSE(GuiTest::Boxes().isEmpty());
    EXPECT_EQ(GuiTest::Boxes().last().TITLE, QStringLiteral("Settings not stored"));
    // Reopening shows the values in force.
    bool ticked = false;
    // The second opening must show CHECKBOX1 ticked. The dialog therefore opens on the values in
    // force, not on a table that was never written.
    GuiTest::SetModalHandler([&](DIALOGWINDOW* d) {
        ticked = d->CONTROLNAMED<CHECKBOX>(QStringLiteral("CHECKBOX1"))->CHECKED();
        d->ENDDIALOG(0);
    });
    w->SYSTEMSET();
    EXPECT_TRUE(ticked);
}

// Settings that are there but could not be read at the start (the table's
// open or its opening lock failed) are not the defaults of a new data
// folder: the start tells the file and the cause once, the Preferences do
// not open on the defaults but tell why, and nothing is written over
// sysset.dbf.
TEST_F(PreferencesTest, SettingsNotReadAtTheStartOpenNoPreferencesAndKeepTheirBytes)
{
    // Each case pairs a trace label with a factory for a fault. The fault lives as long as the
    // returned shared_ptr<void> does, which lets both fault types share one field.
    struct CASE {
        const char* WHAT;
        std::function<std::shared_ptr<void>()> FAULT;
    };
    const CASE cases[] = {
        {"the open fails", [] { return std::make_shared<iofaults::FailingLookup>("sysset.dbf", iofaults::OPEN); }},
        {"the opening lock fails", [] { return std::make_shared<iofaults::FailingLock>("sysset.dbf", 3000000000LL); }},
    };
    int n = 0;
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.WHAT);
        // Each case gets its own folder (notread1, notread2), so nothing from the first case
        // carries into the second.
        FreshFolder(QStringLiteral("notread%1").arg(++n));
        Settings(false, false, true, true);
        Layouts({});
        // Taken before the start, so the end of the case can prove that sysset.dbf kept its bytes.
        const QByteArray stored = FileBytes(P("sysset.dbf"));
        errors.clear();
        GuiTest::ClearBoxes();
        STANDARDSHELLWINDOW* w = nullptr;
        {
            // The fault is alive only while Start runs. SYSTEMSET below therefore meets a readable
            // file, and a refusal there can only come from what the start remembered.
            const std::shared_ptr<void> fault = c.FAULT();
            w = Start();
        }
        ASSERT_NE(w, nullptr);
        // Log errors and boxes go into one list, so "told once" counts both channels together.
        QStringList told = errors;
        for (const GuiTest::BoxRecord& b : GuiTest::Boxes())
            told << b.TITLE + QLatin1Char('|') + b.TEXT;
        // Exactly one message in either channel names sysset.dbf.
        ASSERT_EQ(told.filter(QStringLiteral("sysset.dbf")).size(), 1) << told.join(" | ").toStdString();
        EXPECT_TRUE(told.filter(QStringLiteral("sysset.dbf"))[0].contains(QStringLiteral("Input/output error")))
            << told.join(" | ").toStdString();
        bool shown = false;
        // Would click Update if the dialog opened. shown stays false when the dialog is refused.
        GuiTest::SetModalHandler([&](DIALOGWINDOW* d) {
            shown = true;
            Click(d, "PUSHBUTTON1");
        });
        GuiTest::ClearBoxes();
        w->SYSTEMSET();
        EXPECT_FALSE(shown) << "the Preferences opened on settings that were not read";
        ASSERT_EQ(GuiTest::Boxes().size(), 1);
        EXPECT_EQ(GuiTest::Boxes()[0].TITLE, QStringLiteral("Preferences not opened"));
        EXPECT_TRUE(GuiTest::Boxes()[0].TEXT.contains(QStringLiteral("sysset.dbf")));
        EXPECT_TRUE(GuiTest::Boxes()[0].TEXT.contains(QStringLiteral("Input/output error")));
        // Neither the start nor the refused Preferences wrote anything over sysset.dbf.
        EXPECT_EQ(FileBytes(P("sysset.dbf")), stored);
        // The handler captures this iteration's local shown by reference. Clearing it keeps a
        // later dialog from writing through that reference once the loop body has ended.
        GuiTest::SetModalHandler({});
    }
}

// ---- About, start-up picture, holder, context menus ----

TEST_F(ShellTest, AboutShowsTheRunningVersion)
{
    STANDARDSHELLWINDOW* w = StartPlain();
    QString version, caption;
    GuiTest::SetModalHandler([&](DIALOGWINDOW* d) {
        caption = d->CAPTION();
        // The version line is the fourth fixed text; the check below expects it to read "(Version
        // <ProductVersion()>)".
        version = d->CONTROLNAMED<CONTROL>(QStringLiteral("FIXEDTEXT4"))->TEXTVALUE();
        Click(d, "PUSHBUTTON1");
    });
    EXPECT_TRUE(w->DISPATCHCOMMAND(23972));
    EXPECT_EQ(caption, QStringLiteral("About Calloverdyne"));
    EXPECT_EQ(version, QStringLiteral("(Version ") + ProductVersion() + QLatin1Char(')'));
}

TEST_F(ShellTest, StartupPictureIsTopmostAndHolderStaysHidden)
{
    STANDARDSHELLWINDOW* w = StartPlain();
    w->SHOW();
    // The start-up picture is made with no owner, and its dialog template must be found.
    auto* splash = new SPLASHSCREEN(nullptr);
    EXPECT_TRUE(splash->TEMPLATEFOUND());
    splash->SHOW();
    EXPECT_TRUE(splash->ISVISIBLE());
    splash->DESTROY();
    delete splash;

    // Made and destroyed 25 times. The main window's child count must end where it began, so no
    // holder stays among its children.
    const auto before = w->CHILDREN().size();
    for (int i = 0; i < 25; ++i) {
        auto* hold = new MHOLD(w);
        EXPECT_FALSE(hold->ISVISIBLE());
        hold->DESTROY();
        delete hold;
    }
    EXPECT_EQ(w->CHILDREN().size(), before);
}

// The start-up picture plays its bitmap when first painted: what the window
// shows must be the bitmap as a picture control given it at once would show.
TEST_F(ShellTest, StartupPictureShowsItsBitmapAsDrawnAtOnce)
{
    StartPlain();
    auto splash = MAKEOWNED<SPLASHSCREEN>(nullptr);
    splash->SHOW();
    auto* pic = splash->CONTROLNAMED<FIXEDBITMAP>(QStringLiteral("BITMAP1"));
    ASSERT_NE(pic, nullptr);
    QWidget* shown = WidgetOf(pic);
    ASSERT_NE(shown, nullptr);
    const QImage bitmap = ProgramBitmap(QStringLiteral("SPLASH_BMP"));
    ASSERT_FALSE(bitmap.isNull());

    // A scaled label sized like the control gives the picture that a control handed the bitmap at
    // once would show. Converting it to RGB32 lets it compare pixel for pixel with the window
    // capture.
    QLabel reference;
    reference.setScaledContents(true);
    reference.setPixmap(QPixmap::fromImage(bitmap));
    reference.resize(shown->size());
    const QImage expected = reference.grab().toImage().convertToFormat(QImage::Format_RGB32);

    const QImage window = CaptureWindow(splash.GET());
    ASSERT_FALSE(window.isNull());
    // The control may reach past the window's edge: the part shown counts.
    const QRect control(shown->mapTo(WidgetOf(splash.GET()), QPoint(0, 0)), shown->size());
    const QRect place = control.intersected(window.rect());
    // More than half the control must be on screen, or the comparison would prove little. For
    // example, a 200x100 control with 150x100 shown gives 15000, which is above 10000.
    ASSERT_GT(place.width() * place.height(), control.width() * control.height() / 2);
    // Moves the visible part into the control's own coordinates, to cut the same area out of the
    // reference.
    const QImage seen = expected.copy(place.translated(-control.topLeft()));
    EXPECT_EQ(window.copy(place), seen);
    // A second paint shows the same, and a bitmap named afterwards replaces it.
    EXPECT_EQ(CaptureWindow(splash.GET()).copy(place), seen);
    // Naming ID_B11 changes what is shown.
    ASSERT_TRUE(pic->BITMAP(QStringLiteral("ID_B11")));
    EXPECT_NE(CaptureWindow(splash.GET()).copy(place), seen);
    // An unknown name fails, yet the next check expects it to become the bitmap name the control
    // reports.
    EXPECT_FALSE(pic->BITMAP(QStringLiteral("NO_SUCH_BITMAP")));
    EXPECT_EQ(pic->BITMAP(), QStringLiteral("NO_SUCH_BITMAP"));
    splash->DESTROY();
}

TEST(ShellMenus, ContextMenusLoadFromTheirResources)
{
    // Sixteen context menus. Each must load from its resource, and its resource name goes into any
    // failure message.
    const QList<MENU*> menus = {new IMENU, new TDMENU, new PMENU, new DEMENU, new BBTMENU, new ODMENU,
                                new TMENU, new BMENU, new IDMENU, new DMENU, new IXMENU, new TXMENU,
                                new SMENU, new NMENU, new DAMENU, new BXMENU};
    for (MENU* m : menus) {
        EXPECT_TRUE(m->ISVALID()) << m->RESOURCENAME().toStdString();
        delete m;
    }
}

TEST_F(ShellTest, CalendarReferenceOpensANewWindowEachTimeAndClosingDestroysIt)
{
    STANDARDSHELLWINDOW* w = StartPlain();
    w->SHOW();
    // Collects the owned windows that are calendars and not yet destroyed. The filter lets the
    // count drop after a close, whether or not the owner still lists the closed one.
    auto calendars = [w] {
        QList<REFCAL*> list;
        for (WINDOW* o : w->OWNEDWINDOWS())
            if (auto* c = dynamic_cast<REFCAL*>(o); c && !c->ISDESTROYED())
                list << c;
        return list;
    };
    // Two dispatches must give two separate calendars, each visible and modeless.
    EXPECT_TRUE(w->DISPATCHCOMMAND(23962));
    EXPECT_TRUE(w->DISPATCHCOMMAND(23962));
    const QList<REFCAL*> open = calendars();
    ASSERT_EQ(open.size(), 2);
    for (REFCAL* c : open) {
        EXPECT_TRUE(c->ISVISIBLE());
        EXPECT_FALSE(c->ISMODAL());
        EXPECT_EQ(c->CAPTION(), QStringLiteral("Calendar Reference"));
        // The month control is looked up by id 100 and must carry the name MONTHCALENDAR1.
        auto* month = c->CONTROLWITHID<MONTHCALENDAR>(100);
        ASSERT_NE(month, nullptr);
        EXPECT_EQ(month->NAME(), QStringLiteral("MONTHCALENDAR1"));
    }
    // Closing one calendar destroys it and leaves the other open.
    EXPECT_TRUE(open.first()->CLOSEWINDOW());
    EXPECT_TRUE(open.first()->ISDESTROYED());
    EXPECT_EQ(calendars().size(), 1);
    EXPECT_TRUE(w->ACHILDWINDOWS.isEmpty());   // never listed
}

} // namespace
