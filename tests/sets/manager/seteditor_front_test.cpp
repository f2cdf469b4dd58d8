// The set editor comes to the front, active, when the set manager's
// "&Select" opens it over an open layout window. The set manager runs as a
// real modal dialog here (not scripted), and the main window gets its
// activation back only after the set editor has opened, as a window manager
// gives it back: a window of its own holds the activation meanwhile.
#include "render/rich_field.h"
#include "shell/shellwindow.h"
#include "support/seams.h"
#include "fixture.h"

#include "sets/setedit.h"

#include <QCoreApplication>
#include <QTimer>

namespace {

class SetEditorFrontTest : public SetManagerTest {
protected:
    void SetUp() override
    {
        SetManagerTest::SetUp();
        ShowShellWithSetEditor();
    }
    void TearDown() override
    {
        GuiTest::SetScripted(true);
        SetManagerTest::TearDown();
    }
    static void Settle()
    {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }
};

} // namespace

TEST_F(SetEditorFrontTest, TheSetEditorOpensInFrontOfAnOpenLayoutWindowAndActive)
{
    MakeSets({SetRecords("Numbers (default)"), SetRecords("Animals")});
    // A layout window open, active, its canvas holding the keyboard focus.
    layout = MAKEOWNED<LayoutStandIn>(shell.get());
    layout->SIZE(QSize(600, 400));
    layout->SHOW();
    layout->SETFOCUS();
    Settle();
    ASSERT_EQ(shell->ACTIVECHILD(), layout.GET());
    // The set manager as the program shows it; once it runs, "Animals" is
    // chosen and "&Select" pressed, and the window manager's stand-in takes
    // the activation as the dialog goes.
    OWNED<DIALOGWINDOW> manager;
    GuiTest::SetScripted(false);
    TESTSEAMS::SET(SetChooser()) = [&manager](WINDOW* owner, const QString& current) {
        SETCHOICE choice;
        OWNED<SELECTSET> dlg = MAKEOWNED<SELECTSET>(owner, current);
        SELECTSET* d = dlg.GET();
        QTimer::singleShot(0, [d, &manager] {
            Pick(d, 1);
            Click(d, "PUSHBUTTON1");
            manager = MAKEOWNED<DIALOGWINDOW>(nullptr, QString(), false);
            manager->SHOW();
        });
        dlg->SHOW();
        if (dlg.GETOBJECT() && dlg->RESULT() == 1)
            choice = SETCHOICE{true, dlg->SID.trimmed(), dlg->LNEW};
        return choice;
    };
    shell->DISPATCHCOMMAND(23959);
    Settle();
    BINGOSET* w = Editor();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->CSETN, "Animals");
    // The window manager gives the main window its activation back.
    ASSERT_TRUE(manager);
    manager->DESTROY();
    shell->RAISE();
    Settle();
    EXPECT_EQ(shell->ACTIVECHILD(), w);
    EXPECT_TRUE(w->HASFOCUS());
    // The layout window is active again once chosen.
    layout->SHOW();
    Settle();
    EXPECT_EQ(shell->ACTIVECHILD(), layout.GET());
}
