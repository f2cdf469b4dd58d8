// Where a dialog placed by its template against its owner's canvas opens:
// at the template's place in that canvas, and inside the screen's available
// area when the canvas lies off the screen (a layout window scrolled down).
#include <gtest/gtest.h>

#include "platform/gui/gui_qt.h"
#include "support/scripted.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

TEST(DialogPlacement, AFrameIsMovedOnlyAsFarAsItsAreaNeeds)
{
    const QRect area(0, 0, 1024, 768);
    const struct {
        const char* what;
        QRect frame;
        QPoint at;
    } cases[] = {
        {"inside", QRect(100, 200, 400, 300), QPoint(100, 200)},
        {"above the top", QRect(100, -55, 400, 300), QPoint(100, 0)},
        {"below the bottom", QRect(100, 600, 400, 300), QPoint(100, 468)},
        {"left and right", QRect(-20, 10, 400, 300), QPoint(0, 10)},
        {"past the right", QRect(900, 10, 400, 300), QPoint(624, 10)},
        {"taller than the area: its top stays in", QRect(50, -100, 400, 900), QPoint(50, 0)},
        {"no area: left as it is", QRect(5, -5, 10, 10), QPoint(5, -5)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KeepInside(c.frame, QString::fromLatin1(c.what).startsWith(QLatin1String("no area")) ? QRect() : area),
                  c.at)
            << c.what;
}

TEST(DialogPlacement, ADialogPlacedAgainstACanvasOffTheScreenOpensOnIt)
{
    ScriptedGui scripted;
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QRect avail = screen->availableGeometry();
    OWNED<DIALOGWINDOW> owner = MAKEOWNED<DIALOGWINDOW>(nullptr, QStringLiteral("DlgRename"), false);
    QWidget* canvas = CanvasWidget(owner.GET());
    ASSERT_NE(canvas, nullptr);

    // On the screen: at the template's place in the canvas.
    WindowWidget(owner.GET())->move(avail.topLeft() + QPoint(10, 10));
    const QPoint where = canvas->mapToGlobal(QPoint(0, 0));
    {
        DIALOGWINDOW sets(owner.GET(), QStringLiteral("DlgSelectSet"), false);
        const QRect r = DialogUnitsToPixels(QRect(28, 25, 0, 0), DialogBaseUnits(QStringLiteral("MS Shell Dlg"), 8));
        EXPECT_EQ(WindowWidget(&sets)->pos(), where + r.topLeft());
    }
    // The canvas far above and left of the screen (scrolled): the dialog
    // opens inside the available area, its title bar reachable.
    WindowWidget(owner.GET())->move(avail.topLeft() - QPoint(300, 2000));
    {
        DIALOGWINDOW sets(owner.GET(), QStringLiteral("DlgSelectSet"), false);
        const QRect frame(WindowWidget(&sets)->pos(), WindowWidget(&sets)->size());
        EXPECT_EQ(frame.topLeft(), avail.topLeft());
        EXPECT_TRUE(avail.contains(frame)) << frame.x() << "," << frame.y();
    }
}
