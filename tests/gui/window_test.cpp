// Windows: y-up geometry, mouse positions, the queued end request and the
// close sequence, timers, weak references, painting through EXPOSE.
#include <gtest/gtest.h>

#include "platform/draw/draw.h"
#include "platform/gui/gui_qt.h"
#include "support/scripted.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <QThread>

namespace {

void pumpWindows()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Processes events until cond holds or about five seconds have passed.
template <class F> bool waitFor(F cond)
{
    QElapsedTimer t;
    t.start();
    while (!cond() && t.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return cond();
}

class Probe : public CUSTOMCONTROL {
public:
    using CUSTOMCONTROL::CUSTOMCONTROL;
    QList<MOUSEEVENT> downs, drags;
    int exposes = 0;
    bool sawDc = false;
    void MOUSEBUTTONDOWN(const MOUSEEVENT& e) override { downs << e; }
    void MOUSEDRAG(const MOUSEEVENT& e) override { drags << e; }
    void EXPOSE(DC& dc) override { ++exposes; sawDc = dc.IsValid(); }
};

}  // namespace

TEST(Geometry, SystemRectanglesAreBottomLeftYUp)
{
    struct Case { QPoint origin; QSize size; int canvas; QRect qt; };
    const Case cases[] = {
        {{0, 0}, {10, 20}, 100, {0, 80, 10, 20}},      // on the bottom edge
        {{5, 80}, {10, 20}, 100, {5, 0, 10, 20}},      // touching the top
        {{3, 30}, {7, 0}, 50, {3, 20, 7, 0}},
        {{-4, -10}, {8, 8}, 40, {-4, 42, 8, 8}},       // below the canvas
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SystemToQtRect(c.origin, c.size, c.canvas), c.qt);
        EXPECT_EQ(QtRectToSystemOrigin(c.qt, c.canvas), c.origin);
    }
    EXPECT_EQ(SystemToQtPoint({7, 0}, 300), QPoint(7, 300));
    EXPECT_EQ(QtToSystemPoint({7, 300}, 300), QPoint(7, 0));
    EXPECT_EQ(QtToSystemPoint(SystemToQtPoint({9, 123}, 300), 300), QPoint(9, 123));
    EXPECT_EQ(SystemToQtBox(QRect(10, 10, 5, 5), 100), QRect(10, 85, 5, 5));
}

TEST(Geometry, ControlOriginIsMeasuredFromTheOwnersBottomLeft)
{
    DIALOGWINDOW dlg(nullptr, "DlgBackup", false);
    const int H = dlg.CANVASAREA().height();
    ASSERT_GT(H, 0);
    Probe probe(&dlg, 900, QPoint(10, 20), QSize(30, 40));
    EXPECT_EQ(WindowWidget(&probe)->geometry(), QRect(10, H - 20 - 40, 30, 40));
    EXPECT_EQ(probe.ORIGIN(), QPoint(10, 20));
    probe.ORIGIN(QPoint(0, 0));
    EXPECT_EQ(WindowWidget(&probe)->geometry().bottom(), H - 1);
    // Resizing keeps the bottom-left corner in place.
    probe.ORIGIN(QPoint(4, 6));
    probe.SIZE(QSize(12, 14));
    EXPECT_EQ(probe.ORIGIN(), QPoint(4, 6));
    EXPECT_EQ(probe.SIZE(), QSize(12, 14));
    EXPECT_EQ(probe.CANVASAREA(), QRect(0, 0, 12, 14));
}

TEST(Geometry, MouseEventsArriveInCanvasYUpCoordinates)
{
    DIALOGWINDOW dlg(nullptr, "DlgBackup", false);
    Probe probe(&dlg, 900, QPoint(0, 0), QSize(50, 40));
    QWidget* w = WindowWidget(&probe);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 10), w->mapToGlobal(QPointF(5, 10)),
                      Qt::RightButton, Qt::RightButton, Qt::ShiftModifier);
    QCoreApplication::sendEvent(w, &press);
    ASSERT_EQ(probe.downs.size(), 1);
    EXPECT_EQ(probe.downs[0].POSITION, QPoint(5, 30));
    EXPECT_TRUE(probe.downs[0].ISRIGHTBUTTON());
    EXPECT_TRUE(probe.downs[0].SHIFT);
    QMouseEvent move(QEvent::MouseMove, QPointF(6, 39), w->mapToGlobal(QPointF(6, 39)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &move);
    ASSERT_EQ(probe.drags.size(), 1);
    EXPECT_EQ(probe.drags[0].POSITION, QPoint(6, 1));
    EXPECT_EQ(probe.drags[0].BUTTONS, MOUSELEFT);
}

TEST(Geometry, MdiChildOriginIsInTheFramesClientArea)
{
    SHELLWINDOW shell;
    WindowWidget(&shell)->resize(800, 600);
    WindowWidget(&shell)->show();
    pumpWindows();
    auto* child = new DATAWINDOW(&shell);
    child->SIZE(QSize(200, 100));
    child->ORIGIN(QPoint(30, 40));
    const int H = shell.CANVASAREA().height();
    QWidget* sub = WindowWidget(child);
    EXPECT_EQ(sub->geometry().topLeft(), QPoint(30, sub->parentWidget()->height() - 40 - 100));
    EXPECT_EQ(child->ORIGIN(), QPoint(30, 40));
    EXPECT_GT(H, 0);
    shell.DESTROY();
    pumpWindows();
}

TEST(Painting, ExposeReceivesAValidDc)
{
    DIALOGWINDOW dlg(nullptr, "DlgBackup", false);
    Probe probe(&dlg, 900, QPoint(0, 0), QSize(20, 20));
    WindowWidget(&probe)->grab();
    EXPECT_GE(probe.exposes, 1);
    EXPECT_TRUE(probe.sawDc);
}

namespace {
class Closing : public DATAWINDOW {
public:
    Closing(WINDOW* owner, QStringList* log) : DATAWINDOW(owner), log_(log)
    {
        registerCommand("FINISH", &Closing::FINISH);
    }
    bool refuse = false;
    void FINISH()
    {
        log_->append("finish-start");
        ENDWINDOW();
        log_->append(ISDESTROYED() ? "destroyed-too-early" : "finish-end");
    }
    bool QUERYCLOSE() override { log_->append("queryclose"); return !refuse; }
    void CLOSE() override { log_->append("close"); }
    void DESTROY() override
    {
        if (!ISDESTROYED())
            log_->append("destroy");
        DATAWINDOW::DESTROY();
    }
private:
    QStringList* log_;
};
}  // namespace

TEST(EndWindow, RunsAfterTheHandlerThroughTheCloseHandler)
{
    SHELLWINDOW shell;
    QStringList log;
    auto* w = new Closing(&shell, &log);
    WINDOWREF ref(w);
    ASSERT_TRUE(w->RUNCOMMAND("finish"));
    EXPECT_EQ(log, QStringList({"finish-start", "finish-end"}));
    EXPECT_TRUE(ref);
    pumpWindows();
    EXPECT_EQ(log, QStringList({"finish-start", "finish-end", "queryclose", "close", "destroy"}));
    EXPECT_FALSE(ref);
    EXPECT_TRUE(w->ISDESTROYED());
    EXPECT_FALSE(shell.CHILDREN().contains(w));
}

TEST(EndWindow, QueryCloseMayRefuse)
{
    SHELLWINDOW shell;
    QStringList log;
    auto* w = new Closing(&shell, &log);
    w->refuse = true;
    w->ENDWINDOW();
    w->ENDWINDOW();   // a second request while one is queued adds nothing
    pumpWindows();
    EXPECT_EQ(log, QStringList({"queryclose"}));
    EXPECT_FALSE(w->ISDESTROYED());
    // The title-bar close goes the same way.
    WindowWidget(w)->close();
    EXPECT_EQ(log.count("queryclose"), 2);
    w->refuse = false;
    WindowWidget(w)->close();
    EXPECT_TRUE(w->ISDESTROYED());
    EXPECT_EQ(log.mid(2), QStringList({"queryclose", "close", "destroy"}));
}

TEST(EndWindow, DeletedWindowIgnoresItsQueuedRequest)
{
    SHELLWINDOW shell;
    QStringList log;
    auto* w = new Closing(&shell, &log);
    w->ENDWINDOW();
    delete w;
    pumpWindows();
    EXPECT_TRUE(log.isEmpty());
}

namespace {
class Ticker : public DATAWINDOW {
public:
    using DATAWINDOW::DATAWINDOW;
    int ticks = 0;
    void TIMER() override { ++ticks; }
};
}  // namespace

TEST(Timers, OneShotFiresOnceAndRepeatingKeepsFiring)
{
    GuiTest::SetTimerScale(10);   // one "second" = 10 ms
    Ticker once(nullptr);
    once.REGISTERTIMER(1, true);
    Ticker repeat(nullptr);
    repeat.REGISTERTIMER(1, false);
    EXPECT_TRUE(waitFor([&] { return once.ticks >= 1 && repeat.ticks >= 3; }));
    const int after = once.ticks;
    repeat.REGISTERTIMER(0);
    const int stopped = repeat.ticks;
    QElapsedTimer e;
    e.start();
    while (e.elapsed() < 100)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(once.ticks, 1);
    EXPECT_EQ(after, 1);
    EXPECT_EQ(repeat.ticks, stopped);
    GuiTest::SetTimerScale(1000);
}

TEST(Timers, DestroyedWindowGetsNoTimer)
{
    GuiTest::SetTimerScale(10);
    Ticker t(nullptr);
    t.REGISTERTIMER(1, false);
    t.DESTROY();
    QElapsedTimer e;
    e.start();
    while (e.elapsed() < 100)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(t.ticks, 0);
    GuiTest::SetTimerScale(1000);
}

TEST(Timers, TimerOfADestroyedWindowMayBeStoppedOrAskedForAgain)
{
    GuiTest::SetTimerScale(10);
    Ticker t(nullptr);
    t.REGISTERTIMER(1, false);
    t.DESTROY();
    pumpWindows();                      // the frame widget, and the timer it held, are gone now
    t.REGISTERTIMER(0);
    t.REGISTERTIMER(1, true);    // a destroyed window gets no new timer
    QElapsedTimer e;
    e.start();
    while (e.elapsed() < 60)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(t.ticks, 0);
    GuiTest::SetTimerScale(1000);
}

namespace {
// A window that frees a sibling window (owned by the same owner) as it goes.
class Freeing : public DATAWINDOW {
public:
    using DATAWINDOW::DATAWINDOW;
    WINDOWREF sibling;
    ~Freeing() override { delete sibling.GET(); }
    void DESTROY() override
    {
        delete sibling.GET();
        DATAWINDOW::DESTROY();
    }
};
}  // namespace

TEST(Ownership, AWindowThatFreesASiblingLeavesItsOwnerSound)
{
    // The freeing window comes first in its owner's list, the sibling after it.
    for (const bool destroyFirst : {false, true}) {
        auto* owner = new DATAWINDOW(nullptr);
        auto* freeing = new Freeing(owner);
        auto* sibling = new DATAWINDOW(owner);
        freeing->sibling = sibling;
        WINDOWREF freeingRef(freeing), siblingRef(sibling);
        if (destroyFirst) {
            owner->DESTROY();
            EXPECT_FALSE(freeingRef);
            EXPECT_FALSE(siblingRef);
            EXPECT_EQ(owner->OWNEDWINDOWS(), QList<WINDOW*>({freeing}));
        }
        delete owner;   // the sibling is deleted once, by the window that frees it
        EXPECT_FALSE(freeingRef);
        pumpWindows();
    }
}

TEST(Ownership, OwnedWindowsAndControlsGoWithTheirOwner)
{
    auto* owner = new DIALOGWINDOW(nullptr, "DlgBackup", false);
    auto* child = new DIALOGWINDOW(owner, "TSize", false);
    WINDOWREF childRef(child);
    CONTROL* button = owner->CONTROLBYNAME("PUSHBUTTON1");
    ASSERT_NE(button, nullptr);
    WINDOWREF buttonRef(button);
    delete owner;
    EXPECT_FALSE(childRef);
    EXPECT_FALSE(buttonRef);
    pumpWindows();
}

TEST(Ownership, DeletingAControlTakesItOutOfItsWindow)
{
    DIALOGWINDOW dlg(nullptr, "DlgBackup", false);
    delete dlg.CONTROLBYNAME("PUSHBUTTON3");
    EXPECT_EQ(dlg.CONTROLBYNAME("PUSHBUTTON3"), nullptr);
    EXPECT_EQ(dlg.CONTROLS().size(), 3);
    pumpWindows();
}

TEST(DataWindow, OwnedByAnotherWindowItIsAChildInThatCanvas)
{
    DATAWINDOW caller(nullptr, "BingoCaller");
    auto* board = new DATAWINDOW(&caller, "BingoCalled");
    QWidget* w = WindowWidget(board);
    EXPECT_FALSE(w->isWindow());
    EXPECT_EQ(w->parentWidget(), CanvasWidget(&caller));
    EXPECT_FALSE(board->ISVISIBLE());
    board->ORIGIN(QPoint(0, caller.CANVASAREA().height() - board->SIZE().height()));
    EXPECT_EQ(w->geometry().top(), 0);
    board->SHOW();
    EXPECT_TRUE(w->isVisibleTo(CanvasWidget(&caller)));
}

TEST(DataWindow, AnMdiChildOpensWithTheCanvasOfItsTemplate)
{
    SHELLWINDOW shell;
    WindowWidget(&shell)->resize(1400, 1000);
    WindowWidget(&shell)->show();
    auto* w = new DATAWINDOW(&shell, "BingoCaller");
    w->SHOW();
    QCoreApplication::processEvents();
    DIALOGTEMPLATE t;
    ASSERT_TRUE(LoadDialogTemplate("BingoCaller", &t));
    const QSize px = DialogUnitsToPixels(QRect(0, 0, t.CX, t.CY), DialogBaseUnits(t.FONTFACE, t.FONTPOINTS)).size();
    EXPECT_EQ(w->CANVASAREA().size(), px);
    EXPECT_GT(w->SIZE().width(), px.width());   // the frame lies around it
    shell.DESTROY();
    pumpWindows();
}

TEST(DataWindow, AnMdiChildShowsTheFramesIconNotTheToolkitsLogo)
{
    SHELLWINDOW shell;
    WindowWidget(&shell)->show();
    auto* early = new DATAWINDOW(&shell, "BingoCaller");
    early->SHOW();
    shell.SETICON(101);
    auto* later = new DATAWINDOW(&shell, "BingoCaller");
    later->SHOW();
    const QImage program = IconResource(101).pixmap(QSize(16, 16)).toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(program.isNull());
    // Children made before the icon was set and those made after show it.
    for (DATAWINDOW* w : {early, later}) {
        auto* sub = qobject_cast<QMdiSubWindow*>(WindowWidget(w));
        ASSERT_NE(sub, nullptr);
        // A child frame takes the icon its title shows when it is made,
        // before it has a parent: it must be given the icon itself, not
        // merely inherit it from the frame.
        EXPECT_TRUE(sub->testAttribute(Qt::WA_SetWindowIcon));
        EXPECT_EQ(sub->windowIcon().pixmap(QSize(16, 16)).toImage().convertToFormat(QImage::Format_ARGB32), program);
    }
    // The frame that measures a child's frame answers for a canvas of the
    // caller's form: larger than the canvas by the child's and its own bars.
    const QSize canvas(966, 613);
    const QSize frame = shell.FRAMESIZEFORCHILD(canvas);
    EXPECT_GT(frame.width(), canvas.width());
    EXPECT_GT(frame.height(), canvas.height() + 20);
    shell.DESTROY();
    pumpWindows();
}

namespace {
class Receiver : public CUSTOMCONTROL {
public:
    using CUSTOMCONTROL::CUSTOMCONTROL;
    QList<KEYEVENT> keys;
    QStringList dropped;
    void KEYUP(const KEYEVENT& e) override { keys << e; }
    void DROP(const QStringList& files) override { dropped = files; }
};
}  // namespace

TEST(Events, KeysArriveAsSystemKeyCodesAndDroppedFilesAsPaths)
{
    DIALOGWINDOW dlg(nullptr, "DlgBackup", false);
    Receiver r(&dlg, 1, QPoint(0, 0), QSize(40, 40));
    QWidget* w = WindowWidget(&r);
    const struct { int qt; int code; } keys[] = {
        {Qt::Key_Left, KEYLEFT}, {Qt::Key_Down, KEYDOWN}, {Qt::Key_F4, KEYF1 + 3}, {Qt::Key_A, 'A'},
        {Qt::Key_7, '7'}, {Qt::Key_Delete, KEYDELETE},
    };
    for (const auto& k : keys) {
        QKeyEvent e(QEvent::KeyRelease, k.qt, Qt::ControlModifier);
        QCoreApplication::sendEvent(w, &e);
    }
    ASSERT_EQ(r.keys.size(), 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(r.keys[i].KEYCODE, keys[i].code) << i;
    EXPECT_TRUE(r.keys[0].CTRL);

    r.ACCEPTDROPPEDFILES(true);
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile("/tmp/one.bmp"), QUrl("https://example.invalid/x.png")});
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &drop);
    EXPECT_EQ(r.dropped, QStringList({"/tmp/one.bmp"}));   // only local files are passed on
}

// A dialog whose template has no sizing frame keeps its size: the user can
// neither size nor maximise it, and it has only the boxes its style names.
TEST(DialogFrame, AFixedFrameKeepsItsSizeAndHasOnlyTheBoxesItsStyleNames)
{
    DIALOGWINDOW about(nullptr, "HelpAbout", false);
    QWidget* frame = WindowWidget(&about);
    ASSERT_NE(frame, nullptr);
    const QSize size = about.SIZE();
    EXPECT_EQ(frame->minimumSize(), size);
    EXPECT_EQ(frame->maximumSize(), size);
    const Qt::WindowFlags flags = frame->windowFlags();
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);   // SYSMENU
    about.SHOWMAXIMIZED();
    pumpWindows();
    EXPECT_FALSE(frame->isMaximized());
    EXPECT_EQ(about.SIZE(), size);
    // The program may still size it (a preview takes its picture's size).
    about.SIZE(QSize(size.width() + 30, size.height() + 10));
    EXPECT_EQ(about.SIZE(), QSize(size.width() + 30, size.height() + 10));
    EXPECT_EQ(frame->maximumSize(), about.SIZE());

    // No system menu: no close box either.
    DIALOGWINDOW abort(nullptr, "PrintAbortDlg", false);
    EXPECT_FALSE(WindowWidget(&abort)->windowFlags() & Qt::WindowCloseButtonHint);
    // Boxes and a sizing frame come only when the style asks for them.
    const Qt::WindowFlags sizable = DialogFrameFlags({"POPUP", "CAPTION", "SYSMENU", "MINIMIZEBOX", "MAXIMIZEBOX"});
    EXPECT_TRUE(sizable & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(sizable & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(DialogFrameFlags({"POPUP"}) & Qt::FramelessWindowHint);
}

// A surround margin places the canvas that far inside its scroll area: the
// surround shows on all four sides even where the window fits the canvas,
// and the canvas, its controls and its y-up coordinates are unchanged.
TEST(DataWindow, ASurroundMarginShowsOnEverySideOfTheCanvas)
{
    SHELLWINDOW shell;
    WindowWidget(&shell)->resize(800, 600);
    WindowWidget(&shell)->show();
    auto* w = new DATAWINDOW(&shell);
    w->SIZE(QSize(400, 300));
    w->SURROUNDCOLOR(90, 100, 110);
    const int m = 5;
    for (bool marginFirst : {true, false}) {
        SCOPED_TRACE(marginFirst);
        if (marginFirst)
            w->SURROUNDMARGIN(m);
        w->CANVASSIZE(QSize(120, 90));
        CUSTOMCONTROL c(w, 1, QPoint(10, 5), QSize(20, 20));
        if (!marginFirst)
            w->SURROUNDMARGIN(m);
        EXPECT_EQ(w->SURROUNDMARGIN(), m);
        w->SHOW();
        pumpWindows();
        QWidget* sub = WindowWidget(w);
        QWidget* canvas = CanvasWidget(w);
        EXPECT_EQ(w->CANVASAREA(), QRect(0, 0, 120, 90));
        EXPECT_EQ(c.ORIGIN(), QPoint(10, 5));
        EXPECT_EQ(WindowWidget(&c)->geometry(), QRect(10, 90 - 5 - 20, 20, 20));
        EXPECT_EQ(w->SCROLLPOSITION(), QPoint(0, 0));
        const QImage shot = sub->grab().toImage();
        const QColor dark(90, 100, 110);
        for (int d = 1; d <= m; ++d) {
            EXPECT_EQ(shot.pixelColor(canvas->mapTo(sub, QPoint(-d, 45))), dark) << d;
            EXPECT_EQ(shot.pixelColor(canvas->mapTo(sub, QPoint(119 + d, 45))), dark) << d;
            EXPECT_EQ(shot.pixelColor(canvas->mapTo(sub, QPoint(60, -d))), dark) << d;
            EXPECT_EQ(shot.pixelColor(canvas->mapTo(sub, QPoint(60, 89 + d))), dark) << d;
        }
        EXPECT_NE(shot.pixelColor(canvas->mapTo(sub, QPoint(60, 45))), dark);
        // Ended, the canvas fills the window again.
        w->CANVASSIZE(QSize());
        pumpWindows();
        EXPECT_EQ(canvas->parentWidget()->objectName(), QString());
        EXPECT_GT(w->CANVASAREA().width(), 300);
        w->SURROUNDMARGIN(0);
    }
    shell.DESTROY();
    pumpWindows();
}

// A data window with a fixed frame: no maximize box and no sizing by its
// edges; neither SHOWMAXIMIZED nor the MDI area, which maximizes the child it
// activates after a maximized one, changes its size. SIZE still sizes it.
TEST(DataWindow, AFixedFrameIsNeverMaximized)
{
    SHELLWINDOW shell;
    WindowWidget(&shell)->resize(1000, 800);
    WindowWidget(&shell)->show();
    auto* other = new DATAWINDOW(&shell);
    auto* fixed = new DATAWINDOW(&shell, "BingoBox");
    EXPECT_FALSE(fixed->ISFIXEDFRAME());
    fixed->FIXEDFRAME();
    fixed->SIZE(QSize(200, 250));
    other->SHOW();
    fixed->SHOW();
    pumpWindows();
    auto* sub = qobject_cast<QMdiSubWindow*>(WindowWidget(fixed));
    ASSERT_NE(sub, nullptr);
    EXPECT_TRUE(fixed->ISFIXEDFRAME());
    EXPECT_TRUE(sub->isVisible());
    EXPECT_FALSE(sub->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(sub->windowFlags() & Qt::MSWindowsFixedSizeDialogHint);
    EXPECT_TRUE(sub->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_EQ(sub->minimumSize(), QSize(200, 250));
    EXPECT_EQ(sub->maximumSize(), QSize(200, 250));
    fixed->SHOWMAXIMIZED();
    pumpWindows();
    EXPECT_FALSE(sub->isMaximized());
    EXPECT_EQ(fixed->SIZE(), QSize(200, 250));
    other->SHOWMAXIMIZED();
    pumpWindows();
    sub->mdiArea()->setActiveSubWindow(sub);
    EXPECT_TRUE(waitFor([&] { return !sub->isMaximized(); }));
    EXPECT_EQ(fixed->SIZE(), QSize(200, 250));
    fixed->SIZE(QSize(240, 260));
    EXPECT_EQ(fixed->SIZE(), QSize(240, 260));
    shell.DESTROY();
    pumpWindows();
}

// Where a window is larger than a canvas of its own size, the space around
// the canvas shows the window's surround colour; the canvas keeps its own.
TEST(DataWindow, TheSpaceAroundACanvasOfItsOwnSizeTakesTheSurroundColour)
{
    SHELLWINDOW shell;
    WindowWidget(&shell)->resize(800, 600);
    WindowWidget(&shell)->show();
    auto* w = new DATAWINDOW(&shell);
    w->SIZE(QSize(400, 300));
    w->CANVASSIZE(QSize(120, 90));
    w->SURROUNDCOLOR(90, 100, 110);
    w->SHOW();
    pumpWindows();
    QWidget* sub = WindowWidget(w);
    QWidget* canvas = CanvasWidget(w);
    const QImage shot = sub->grab().toImage();
    const QColor inside = shot.pixelColor(canvas->mapTo(sub, QPoint(60, 45)));
    const QColor beside = shot.pixelColor(canvas->mapTo(sub, QPoint(200, 45)));
    const QColor below = shot.pixelColor(canvas->mapTo(sub, QPoint(60, 150)));
    EXPECT_EQ(beside, QColor(90, 100, 110));
    EXPECT_EQ(below, QColor(90, 100, 110));
    EXPECT_EQ(inside, canvas->palette().color(QPalette::Window));
    EXPECT_NE(inside, QColor(90, 100, 110));
    shell.DESTROY();
    pumpWindows();
}
