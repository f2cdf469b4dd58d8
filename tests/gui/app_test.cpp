// The application object: the message loop ends with the main window, and
// an end asked for before the loop runs ends it at once.
#include <gtest/gtest.h>

#include "platform/gui/gui_qt.h"

#include <QCoreApplication>
#include <QTimer>

TEST(App, QuitBeforeTheLoopRunsEndsItAtOnce)
{
    APP app;
    EXPECT_EQ(APP::INSTANCE(), &app);
    app.QUIT(3);
    QTimer::singleShot(5000, qApp, [] { QCoreApplication::exit(99); });   // a guard, never a check
    EXPECT_EQ(app.EXEC(), 3);
}

TEST(App, TheLoopEndsWhenTheMainWindowEnds)
{
    APP app;
    auto* shell = new SHELLWINDOW(&app);
    shell->SHOW();
    shell->ENDWINDOW();
    QTimer::singleShot(5000, qApp, [] { QCoreApplication::exit(99); });
    EXPECT_EQ(app.EXEC(), 0);
    EXPECT_TRUE(shell->ISDESTROYED());
    delete shell;
}
