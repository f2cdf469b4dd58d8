// What the user sees of the main window: pictures actually drawn on screen.
#include <gtest/gtest.h>

#include "support/window.h"
#include "shell/dialogs.h"
#include "shell/window/fixture.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QLineEdit>
#include <QWidget>

TEST_F(ShellTest, SelectionPreviewIsDrawnAboveTheClientArea)
{
    STANDARDSHELLWINDOW* w = StartPlain();
    w->SHOW();
    QWidget* frame = WidgetOf(w);
    frame->resize(800, 600);
    QCoreApplication::processEvents();
    struct Case { int number; const char* command; const char* bitmap; };
    const Case cases[] = {{23947, "OPENBINGO1", "ID_B11"}, {23950, "OPENBINGOCUSTOM", "ID_B00"}};
    for (const Case& c : cases) {
        w->MENUSELECT(MENUEVENT{c.number, QString::fromLatin1(c.command)});
        QCoreApplication::processEvents();
        WINDOW* preview = w->OMSHOW.GET();
        ASSERT_NE(preview, nullptr) << c.command;
        const QImage bitmap = ProgramBitmap(QString::fromLatin1(c.bitmap)).convertToFormat(QImage::Format_RGB32);
        const QImage screen = frame->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QWidget* pw = WidgetOf(preview);
        // A few points across the picture show the bitmap's own pixels.
        for (QPoint p : {QPoint(bitmap.width() / 2, bitmap.height() / 2), QPoint(3, 3),
                         QPoint(bitmap.width() - 4, bitmap.height() - 4)}) {
            const QPoint at = pw->mapTo(frame, p);
            EXPECT_EQ(screen.pixel(at), bitmap.pixel(p)) << c.command << " at " << p.x() << "," << p.y();
        }
    }
}

TEST_F(ShellTest, ToolbarBoxesTakeTheirBandWidthsAndShowTheStartOfTheFace)
{
    STANDARDSHELLWINDOW* w = StartPlain();
    w->SHOW();
    w->GETTOOLBAR()->SHOW();
    QCoreApplication::processEvents();
    ASSERT_NE(w->O_FACECB, nullptr);
    ASSERT_NE(w->O_SIZECB, nullptr);
    // Fixed bands: 160 pixels for the face, 40 for the size, however long
    // the (blank-padded) face names are.
    EXPECT_EQ(WidgetOf(w->O_FACECB)->width(), 160);
    EXPECT_EQ(WidgetOf(w->O_SIZECB)->width(), 40);
    w->SFACE = QStringLiteral("Liberation Serif");
    w->NPTS = 12;
    w->SETFONTINFO();
    auto* face = qobject_cast<QComboBox*>(WidgetOf(w->O_FACECB));
    ASSERT_NE(face, nullptr);
    ASSERT_NE(face->lineEdit(), nullptr);
    EXPECT_TRUE(face->currentText().startsWith(QLatin1String("Liberation Serif")));
    EXPECT_EQ(face->lineEdit()->cursorPosition(), 0);   // not scrolled to the trailing blanks
}

TEST_F(ShellTest, HelpFileBoundOnlyWhenPresentAtStartAndIconSet)
{
    Settings(true, true, false, false);
    Layouts({});
    {
        STANDARDSHELLWINDOW* w = Start();
        EXPECT_TRUE(w->HELPFILE().isEmpty());
        // Help that arrives while the program runs is not used.
        ASSERT_TRUE(QDir().mkpath(P("cvd_help")));
        QFile contents(P("cvd_help/contents.html"));
        ASSERT_TRUE(contents.open(QIODevice::WriteOnly));
        contents.close();
        EXPECT_TRUE(w->HELPFILE().isEmpty());
        EXPECT_FALSE(WidgetOf(w)->windowIcon().isNull());
        shell.reset();
    }
    STANDARDSHELLWINDOW* w = Start();
    EXPECT_EQ(w->HELPFILE(), QStringLiteral("cvd_help"));
}

TEST_F(ShellTest, FontSampleHangsBelowTheToolbarWhereTheOpenedListLeavesItInSight)
{
    STANDARDSHELLWINDOW* w = StartPlain();
    w->SHOW();
    QWidget* frame = WidgetOf(w);
    frame->resize(1000, 500);
    w->GETTOOLBAR()->SHOW();
    QCoreApplication::processEvents();
    for (CBSPECIAL* box : {static_cast<CBSPECIAL*>(w->O_FACECB), static_cast<CBSPECIAL*>(w->O_SIZECB)}) {
        // The user opens the list.
        box->SHOWLIST(true);
        QCoreApplication::processEvents();
        WINDOW* sample = w->OFONTSHOW.GET();
        ASSERT_NE(sample, nullptr);
        auto* combo = qobject_cast<QComboBox*>(WidgetOf(box));
        ASSERT_NE(combo, nullptr);
        QWidget* list = combo->view()->window();
        ASSERT_TRUE(list->isVisible());
        QWidget* sw = WidgetOf(sample);
        QWidget* canvas = CanvasOf(w);
        // The sample lies wholly beside the opened list, on screen, and its top
        // edge is at the top of the client area, below the tool bar.
        const QRect sampleOnScreen(sw->mapToGlobal(QPoint(0, 0)), sw->size());
        const QRect listOnScreen = list->geometry();
        EXPECT_FALSE(sampleOnScreen.intersects(listOnScreen))
            << "sample x " << sampleOnScreen.x() << ", list " << listOnScreen.x() << "+" << listOnScreen.width();
        EXPECT_GE(sampleOnScreen.x(), listOnScreen.x() + listOnScreen.width());
        EXPECT_EQ(sw->mapTo(frame, QPoint(0, 0)).y(), canvas->mapTo(frame, QPoint(0, 0)).y());
        EXPECT_TRUE(sw->isVisible());
        box->SHOWLIST(false);
        QCoreApplication::processEvents();
        EXPECT_FALSE(w->OFONTSHOW);
    }
}
