// The description of a menu item stands in the frame's status bar while the
// item is highlighted, and goes once nothing of the menu bar is: when the
// pointer leaves the bar, or a pop-up closes with the pointer away from its
// title.
#include <gtest/gtest.h>

#include "platform/gui/gui_qt.h"
#include "platform/gui/menu_p.h"

#include <QCoreApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>

namespace {

QAction* MenuAction(MENU& m, int number)
{
    auto it = m.priv()->actions.find(number);
    return it == m.priv()->actions.end() ? nullptr : it->second.data();
}

void DrainEvents()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

}  // namespace

TEST(MenuDescription, GoesFromTheStatusBarWhenTheHighlightEnds)
{
    SHELLWINDOW shell;
    shell.ENABLESTATUSBAR(true);
    MENU m("StandardShellMenu");
    shell.SETMENU(&m);
    shell.SHOW();
    auto* mw = qobject_cast<QMainWindow*>(WindowWidget(&shell));
    ASSERT_NE(mw, nullptr);
    QMenuBar* bar = mw->menuBar();
    QAction* utilities = MenuAction(m, 23956);
    QAction* exit = MenuAction(m, 23955);
    ASSERT_TRUE(bar && utilities && utilities->menu() && exit);
    QMenu* selection = nullptr;
    for (QAction* a : bar->actions())
        if (a->menu() && a->menu()->actions().contains(exit))
            selection = a->menu();
    ASSERT_NE(selection, nullptr);
    struct Case {
        const char* what;
        QAction* item;             // highlighted, showing its description
        QWidget* where;            // shown through it, as Qt shows it
        std::function<void()> end; // then the highlight ends
    } cases[] = {
        {"the pointer leaves the bar after the pop-up's title", utilities, bar, [&] {
             QEvent leave(QEvent::Leave);
             QCoreApplication::sendEvent(bar, &leave);
         }},
        {"the pop-up of the title closes", utilities, bar, [&] {
             utilities->menu()->popup(QPoint(0, 0));
             DrainEvents();
             utilities->menu()->hide();
         }},
        {"the pop-up of a highlighted item closes", exit, bar, [&] {
             selection->popup(QPoint(0, 0));
             DrainEvents();
             exit->showStatusText(bar);
             selection->hide();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.item->showStatusText(c.where);
        DrainEvents();
        EXPECT_EQ(mw->statusBar()->currentMessage(), c.item->statusTip());
        EXPECT_FALSE(c.item->statusTip().isEmpty());
        c.end();
        DrainEvents();
        EXPECT_EQ(mw->statusBar()->currentMessage(), QString());
    }
}
