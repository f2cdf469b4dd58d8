// WINDOW: geometry in y-up terms, visibility, close sequence, timers,
// named commands, controls; the weak and owning references; APP.
#include "platform/gui/gui_qt.h"
#include "platform/gui/windowhold.h"
#include "platform/gui/widgets_p.h"

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QUrl>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTextEdit>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

void DetachForwarder(QWidget* w)
{
    if (auto* f = dynamic_cast<CanvasW*>(w))
        f->detach();
    else if (auto* d = dynamic_cast<DialogW*>(w))
        d->detach();
    else if (auto* m = dynamic_cast<MainW*>(w))
        m->detach();
    else if (auto* s = dynamic_cast<SubW*>(w))
        s->detach();
    else if (auto* fr = dynamic_cast<FrameW*>(w))
        fr->detach();
}

QWidget* WindowWidget(const WINDOW* w) { return w && w->priv() ? w->priv()->outer.data() : nullptr; }
QWidget* CanvasWidget(const WINDOW* w)
{
    if (!w || !w->priv())
        return nullptr;
    return w->priv()->canvas ? w->priv()->canvas.data() : w->priv()->outer.data();
}

// ---------------------------------------------------------------------------
// APP

struct APP::Private {
    std::unique_ptr<QApplication> ownApp;
    bool quitPending = false;
    int quitCode = 0;
    bool running = false;
    int argc = 1;
    char arg0[16] = "calloverdyne";
    char* argv[2] = {arg0, nullptr};
};

static APP* g_app = nullptr;

namespace {
// While the application object connects to the windowing system, Qt's
// messages are held back: when no display can be reached, Qt ends with a
// fatal message after a few warnings, and the user gets one plain line from
// the no-display action instead. On success the held messages go out as
// usual.
struct HeldMessage {
    QtMsgType type;
    const char* file;
    int line;
    const char* function;
    const char* category;
    QString text;
};
QtMessageHandler g_previousHandler = nullptr;
QList<HeldMessage>* g_held = nullptr;

void startupMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type == QtFatalMsg) {
        NoDisplayAction()();
        std::fflush(stderr);
        std::_Exit(1);
    }
    if (g_held)
        g_held->append(HeldMessage{type, context.file, context.line, context.function, context.category, text});
}

std::unique_ptr<QApplication> connectApplication(int& argc, char** argv)
{
    QList<HeldMessage> held;
    g_held = &held;
    g_previousHandler = qInstallMessageHandler(startupMessageHandler);
    auto app = std::make_unique<QApplication>(argc, argv);
    InstallProgramStyle();
    qInstallMessageHandler(g_previousHandler);
    g_held = nullptr;
    for (const HeldMessage& m : held) {
        const QMessageLogContext context(m.file, m.line, m.function, m.category);
        if (g_previousHandler)
            g_previousHandler(m.type, context, m.text);
        else
            std::fprintf(stderr, "%s\n", m.text.toLocal8Bit().constData());
    }
    return app;
}
}  // namespace

SEAM<std::function<void()>>& NoDisplayAction()
{
    static SEAM<std::function<void()>> action(
        "NoDisplayAction", [] { std::fprintf(stderr, "No graphical display is available.\n"); });
    return action;
}

APP::APP() : d_(std::make_unique<Private>())
{
    if (!QCoreApplication::instance())
        d_->ownApp = connectApplication(d_->argc, d_->argv);
    if (auto* a = qobject_cast<QApplication*>(QCoreApplication::instance()))
        a->setQuitOnLastWindowClosed(false);
    g_app = this;
}

APP::APP(int& argc, char** argv) : d_(std::make_unique<Private>())
{
    if (!QCoreApplication::instance())
        d_->ownApp = connectApplication(argc, argv);
    if (auto* a = qobject_cast<QApplication*>(QCoreApplication::instance()))
        a->setQuitOnLastWindowClosed(false);
    g_app = this;
}

APP::~APP()
{
    if (g_app == this)
        g_app = nullptr;
}

int APP::EXEC()
{
    if (d_->quitPending) {
        // The end was asked for before the loop ran (during the main window's
        // construction): carry out what is queued, then end at once.
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        d_->quitPending = false;
        return d_->quitCode;
    }
    d_->running = true;
    const int code = QCoreApplication::exec();
    d_->running = false;
    return code;
}

void APP::QUIT(int code)
{
    if (d_->running) {
        QCoreApplication::exit(code);
    } else {
        d_->quitPending = true;
        d_->quitCode = code;
    }
}
APP* APP::INSTANCE() { return g_app; }

// ---------------------------------------------------------------------------
// Weak and owning references

namespace GuiLifetime {

Ref::Ref(WINDOW* w) : w_(w)
{
    if (w && w->priv())
        alive_ = w->priv()->alive;
}

WINDOW* Ref::object() const { return w_ && !alive_.expired() ? w_ : nullptr; }

WINDOW* Ref::live() const
{
    WINDOW* w = object();
    return w && !w->ISDESTROYED() ? w : nullptr;
}

void EndAndFree(WINDOW* w)
{
    if (!w)
        return;
    std::weak_ptr<int> alive = w->priv()->alive;
    if (!w->ISDESTROYED())
        w->DESTROY();
    if (!alive.expired() && w->priv()->holds > 0) {
        // Held: freed once the last hold goes; its owner no longer reaches it.
        WindowPrivate* d = w->priv();
        d->freeHeld = true;
        if (WINDOW* owner = d->owner) {
            owner->priv()->owned.removeAll(w);
            auto& controls = owner->priv()->controls;
            for (int i = controls.size() - 1; i >= 0; --i)
                if (static_cast<WINDOW*>(controls[i]) == w)
                    controls.removeAt(i);
            d->owner = nullptr;
        }
        return;
    }
    // A DESTROY that freed its own window leaves nothing to delete.
    if (!alive.expired())
        delete w;
}

void FreeWhenDestroyed(WINDOW* w)
{
    if (!w)
        return;
    w->priv()->freeWhenDestroyed = true;
    if (w->ISDESTROYED())
        w->priv()->scheduleFree();
}

}  // namespace GuiLifetime

WINDOWHOLD::WINDOWHOLD(WINDOW* w) : ref_(w)
{
    if (WINDOW* held = ref_.object())
        ++held->priv()->holds;
}

WINDOWHOLD::~WINDOWHOLD()
{
    WINDOW* w = ref_.object();
    if (!w)
        return;
    WindowPrivate* d = w->priv();
    if (--d->holds > 0 || !d->freeHeld)
        return;
    // Freed as a window that frees itself: once the message loop has control.
    d->freeHeld = false;
    d->freeWhenDestroyed = true;
    d->scheduleFree();
}

// A destroyed window that nobody holds is freed through Qt's deferred
// deletion, which runs only once the event loop that was running when the
// window was destroyed has control again: the handler that destroyed it
// (and any modal loop it opens) still finds the object.
void WindowPrivate::scheduleFree()
{
    if (holds > 0) {
        freeHeld = true;
        return;
    }
    if (freeScheduled || !QCoreApplication::instance())
        return;
    freeScheduled = true;
    auto* carrier = new QObject();
    std::weak_ptr<int> alive = this->alive;
    WINDOW* w = q;
    QObject::connect(carrier, &QObject::destroyed, [w, alive] {
        if (alive.expired())
            return;
        WindowPrivate* d = w->priv();
        if (d->holds > 0) {   // held since: freed when the last hold goes
            d->freeScheduled = false;
            d->freeHeld = true;
            return;
        }
        delete w;
    });
    carrier->deleteLater();
}

// The one teardown of a window's screen, for DESTROY and for the destructor:
// the timer stops, a modal loop ends, the widgets stop forwarding events to
// the window, are hidden and go when the event loop next runs.
void WindowPrivate::endScreen()
{
    if (timer)
        timer->stop();
    if (loop) {
        loop->quit();
        loop = nullptr;
    }
    if (outer)
        DetachForwarder(outer);
    if (canvas)
        DetachForwarder(canvas);
    QWidget* o = outer.data();
    QWidget* c = canvas.data();
    if (o) {
        o->hide();
        o->deleteLater();
    }
    if (c && c != o && (!o || !o->isAncestorOf(c))) {
        c->hide();
        c->deleteLater();
    }
}

// ---------------------------------------------------------------------------
// WINDOW

WINDOW::WINDOW() : d_(std::make_unique<WindowPrivate>())
{
    d_->q = this;
}

WINDOW::~WINDOW()
{
    d_->alive.reset();
    // The windows and controls this window holds go with it, each as every
    // holder ends a window: DESTROY, then delete. Each is taken from the live
    // list just before: a window that frees a sibling as it goes takes that
    // sibling out of the list, so nothing is ended or freed twice.
    while (!d_->owned.isEmpty())
        GuiLifetime::EndAndFree(d_->owned.takeFirst());
    while (!d_->controls.isEmpty())
        GuiLifetime::EndAndFree(d_->controls.takeFirst());
    // The tool bar and the window it serves forget each other.
    if (d_->toolbar && d_->toolbar->priv()->served == this)
        d_->toolbar->priv()->served = nullptr;
    if (d_->served && d_->served->priv()->toolbar == this)
        d_->served->priv()->toolbar = nullptr;
    if (d_->owner && d_->owner->priv()) {
        d_->owner->priv()->owned.removeAll(this);
        auto& list = d_->owner->priv()->controls;
        for (int i = list.size() - 1; i >= 0; --i)
            if (static_cast<WINDOW*>(list[i]) == this)
                list.removeAt(i);
    }
    d_->endScreen();
    // A timer without a frame widget to hold it would outlive the window.
    delete d_->timer.data();
}

WINDOW* WINDOW::OWNER() const { return d_->owner; }
QString WINDOW::CLASSNAME() const { return d_->className; }

namespace {

// Height of the canvas in which a widget's geometry is measured, and the
// offset that turns the widget's own geometry into that canvas.
struct CanvasFrame {
    int height = 0;
    QPoint offset;   // added to the widget's y-down position
};

CanvasFrame frameOf(const WINDOW* w, const QWidget* outer)
{
    CanvasFrame f;
    if (!outer)
        return f;
    if (!outer->isWindow() && outer->parentWidget()) {
        f.height = outer->parentWidget()->height();
        return f;
    }
    // A top-level window: measured in its owner's canvas, else the screen.
    QWidget* ownerCanvas = w->OWNER() ? CanvasWidget(w->OWNER()) : nullptr;
    if (ownerCanvas) {
        f.height = ownerCanvas->height();
        f.offset = -ownerCanvas->mapToGlobal(QPoint(0, 0));
        return f;
    }
    QScreen* s = outer->screen() ? outer->screen() : QGuiApplication::primaryScreen();
    f.height = s ? s->geometry().height() : 0;
    return f;
}

}  // namespace

QPoint WINDOW::ORIGIN() const
{
    QWidget* o = d_->outer;
    if (!o)
        return {};
    CanvasFrame f = frameOf(this, o);
    QRect g = o->geometry();
    g.translate(f.offset);
    return QtRectToSystemOrigin(g, f.height);
}

void WINDOW::ORIGIN(QPoint origin)
{
    QWidget* o = d_->outer;
    if (!o)
        return;
    CanvasFrame f = frameOf(this, o);
    QRect r = SystemToQtRect(origin, o->size(), f.height);
    r.translate(-f.offset);
    o->move(r.topLeft());
}

QSize WINDOW::SIZE() const
{
    QWidget* o = d_->outer;
    return o ? o->size() : QSize();
}

void WINDOW::SIZE(QSize size)
{
    QWidget* o = d_->outer;
    if (!o)
        return;
    // Keep the bottom-left corner where it is, as the system measures from it.
    QPoint origin = ORIGIN();
    if (d_->fixedSize)
        o->setFixedSize(size);
    else
        o->resize(size);
    ORIGIN(origin);
}

QRect WINDOW::CANVASAREA() const
{
    QWidget* c = CanvasWidget(this);
    return c ? QRect(0, 0, c->width(), c->height()) : QRect();
}

QRect WINDOW::RECTIN(const WINDOW* other) const
{
    QWidget* me = WindowWidget(this);
    QWidget* canvas = CanvasWidget(other);
    if (!me || !canvas)
        return QRect();
    const QPoint topLeft = canvas->mapFromGlobal(me->mapToGlobal(QPoint(0, 0)));
    return QRect(QtRectToSystemOrigin(QRect(topLeft, me->size()), canvas->height()), me->size());
}

QString WINDOW::CAPTION() const
{
    QWidget* o = d_->outer;
    return o ? o->windowTitle() : QString();
}

void WINDOW::CAPTION(const QString& caption)
{
    if (QWidget* o = d_->outer)
        o->setWindowTitle(caption);
}

void WINDOW::SHOW()
{
    if (QWidget* o = d_->outer) {
        if (o->isMinimized() || o->isMaximized())
            o->showNormal();
        else
            o->show();
        if (!o->isWindow())
            o->raise();
        if (auto* sub = qobject_cast<QMdiSubWindow*>(o); sub && sub->mdiArea()) {
            sub->mdiArea()->setActiveSubWindow(sub);
            // The frame's keyboard focus goes into the child too. While the
            // frame is not active (a modal dialog has just closed, and a
            // window manager gives the frame its activation back only later)
            // it may have stayed with another child, or gone nowhere; the
            // frame, once active again, would give it back there, and the
            // MDI area would activate and raise that child over this one.
            QWidget* now = sub->window()->focusWidget();
            if (!now || (now != sub && !sub->isAncestorOf(now))) {
                QWidget* last = sub->focusWidget();
                QWidget* to = last && sub->isAncestorOf(last) && last->isVisible() && last->focusPolicy() != Qt::NoFocus
                                  ? last
                                  : d_->canvas.data();
                if (to)
                    to->setFocus(Qt::OtherFocusReason);
            }
        }
    }
}

void WINDOW::SHOWMINIMIZED()
{
    if (QWidget* o = d_->outer)
        o->showMinimized();
}

void WINDOW::SHOWMAXIMIZED()
{
    // A frame of fixed size is shown as it is.
    if (QWidget* o = d_->outer)
        d_->fixedSize ? o->show() : o->showMaximized();
}

void WINDOW::HIDE()
{
    if (QWidget* o = d_->outer)
        o->hide();
}

bool WINDOW::ISVISIBLE() const
{
    QWidget* o = d_->outer;
    if (!o || d_->destroyed)
        return false;
    if (o->isWindow())
        return o->isVisible();
    return o->isVisibleTo(o->window());
}

bool WINDOW::ISICONIC() const
{
    QWidget* o = d_->outer;
    return o && (o->windowState() & Qt::WindowMinimized);
}

// A disabled control lets mouse presses over it reach its window, as the
// system's child controls do.
void SetControlEnabled(WINDOW* w, QWidget* o, bool on)
{
    o->setEnabled(on);
    if (dynamic_cast<CONTROL*>(w) && !dynamic_cast<GROUPBOX*>(w))
        o->setAttribute(Qt::WA_TransparentForMouseEvents, !on);
}

void WINDOW::ENABLE()
{
    if (QWidget* o = d_->outer)
        SetControlEnabled(this, o, true);
}

void WINDOW::DISABLE()
{
    if (QWidget* o = d_->outer)
        SetControlEnabled(this, o, false);
}

bool WINDOW::ISENABLED() const
{
    QWidget* o = d_->outer;
    return o && o->isEnabled();
}

void WINDOW::SETFOCUS()
{
    if (QWidget* c = CanvasWidget(this)) {
        if (c->focusPolicy() == Qt::NoFocus)
            c->setFocusPolicy(Qt::StrongFocus);
        c->setFocus(Qt::OtherFocusReason);
    }
}

bool WINDOW::HASFOCUS() const
{
    QWidget* c = CanvasWidget(this);
    return c && c->hasFocus();
}

void WINDOW::TOPMOST(bool onTop)
{
    QWidget* o = d_->outer;
    if (!o)
        return;
    if (!o->isWindow()) {
        if (onTop)
            o->raise();
        return;
    }
    const bool visible = o->isVisible();
    o->setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
    if (visible)
        o->show();
}

void WINDOW::RAISE()
{
    if (QWidget* o = d_->outer) {
        o->raise();
        if (o->isWindow())
            o->activateWindow();
    }
}

void WINDOW::INVALIDATE()
{
    if (QWidget* c = CanvasWidget(this))
        c->update();
}

void WINDOW::REPAINTBOUNDINGBOX(QRect box)
{
    if (QWidget* c = CanvasWidget(this))
        c->update(SystemToQtBox(box, c->height()));
}

void WINDOW::POINTER(const QString& cursorName)
{
    d_->pointerName = cursorName;
    if (QWidget* c = CanvasWidget(this)) {
        if (cursorName.isEmpty())
            c->unsetCursor();
        else
            c->setCursor(CursorResource(cursorName));
    }
}

QString WINDOW::POINTER() const
{
    return d_->pointerName;
}

void WINDOW::ICON(const QString& resourceName)
{
    const QImage img = BitmapResource(resourceName);
    if (QWidget* o = d_->outer; o && !img.isNull())
        o->setWindowIcon(QIcon(QPixmap::fromImage(img)));
}

MENU* WINDOW::CONTEXTMENU() const { return d_->contextMenu; }
void WINDOW::CONTEXTMENU(MENU* menu) { d_->contextMenu = menu; }

void WINDOW::ENDWINDOW()
{
    if (d_->destroyed || d_->endQueued)
        return;
    d_->endQueued = true;
    std::weak_ptr<int> alive = d_->alive;
    QTimer::singleShot(0, qApp, [this, alive] {
        if (alive.expired())
            return;
        d_->endQueued = false;
        if (!d_->destroyed)
            RunCloseSequence(this);
    });
}

bool WINDOW::CLOSEWINDOW() { return RunCloseSequence(this); }

bool RunCloseSequence(WINDOW* w)
{
    WindowPrivate* d = w->priv();
    if (d->destroyed)
        return true;
    if (d->closing)
        return false;
    d->closing = true;
    std::weak_ptr<int> alive = d->alive;
    const bool mayClose = w->QUERYCLOSE();
    if (alive.expired())
        return true;
    if (!mayClose) {
        d->closing = false;
        return false;
    }
    w->CLOSE();
    if (alive.expired())
        return true;
    d->closing = false;
    if (!d->destroyed) {
        auto* dlg = dynamic_cast<DIALOGWINDOW*>(w);
        if (dlg && dlg->ISMODAL()) {
            // A modal dialog closed without a button ends with 0; its opener
            // reads it and releases it.
            if (d->loop)
                dlg->ENDDIALOG(0);
            else if (d->outer)
                d->outer->hide();
        } else {
            w->DESTROY();
        }
    }
    return true;
}

void WINDOW::DESTROY()
{
    if (d_->destroyed)
        return;
    d_->destroyed = true;
    // Owned windows and controls end with their owner's screen. One of them
    // may free another while it is destroyed: only those still there are visited.
    QList<WINDOWREF> owned;
    for (WINDOW* w : d_->owned)
        owned << WINDOWREF(w);
    for (CONTROL* c : d_->controls)
        owned << WINDOWREF(c);
    for (const WINDOWREF& ref : owned)
        if (WINDOW* w = ref.GET())
            w->DESTROY();
    d_->endScreen();
    if (d_->freeWhenDestroyed)
        d_->scheduleFree();
}

bool WINDOW::ISDESTROYED() const { return d_->destroyed; }

void WINDOW::REGISTERTIMER(int seconds, bool oneShot)
{
    if (seconds <= 0 || d_->destroyed) {
        if (d_->timer)
            d_->timer->stop();
        return;
    }
    if (!d_->timer) {
        d_->timer = new QTimer(d_->outer ? static_cast<QObject*>(d_->outer.data()) : qApp);
        std::weak_ptr<int> alive = d_->alive;
        QObject::connect(d_->timer, &QTimer::timeout, d_->timer, [this, alive] {
            if (alive.expired() || d_->destroyed)
                return;
            if (d_->timerOneShot)
                d_->timer->stop();
            TIMER();
        });
    }
    d_->timerOneShot = oneShot;
    d_->timer->setSingleShot(oneShot);
    const GuiAnswerer* answerer = CurrentGuiAnswerer();
    d_->timer->start(seconds * (answerer ? answerer->TimerMillisecondsPerSecond() : 1000));
}

void WINDOW::addCommand(const QString& name, std::function<void()> run)
{
    d_->commands[name.trimmed().toUpper()] = std::move(run);
}

namespace {
bool isStandardEditCommand(const QString& n)
{
    return n == QLatin1String("UNDO") || n == QLatin1String("CUT") || n == QLatin1String("COPY")
        || n == QLatin1String("PASTE");
}

// The standard edit commands act on the widget with the keyboard focus.
bool runEditCommand(const QString& n)
{
    QWidget* f = QApplication::focusWidget();
    if (!f)
        return false;
    auto call = [&](auto* e) {
        if (n == QLatin1String("UNDO")) e->undo();
        else if (n == QLatin1String("CUT")) e->cut();
        else if (n == QLatin1String("COPY")) e->copy();
        else e->paste();
        return true;
    };
    if (auto* e = qobject_cast<QTextEdit*>(f)) return call(e);
    if (auto* e = qobject_cast<QPlainTextEdit*>(f)) return call(e);
    if (auto* e = qobject_cast<QLineEdit*>(f)) return call(e);
    return false;
}
}  // namespace

bool WINDOW::HASCOMMAND(const QString& name) const
{
    const QString n = name.trimmed().toUpper();
    return d_->commands.count(n) > 0;
}

bool WINDOW::RUNCOMMAND(const QString& name)
{
    const QString n = name.trimmed().toUpper();
    auto it = d_->commands.find(n);
    if (it == d_->commands.end()) {
        if (isStandardEditCommand(n))
            return runEditCommand(n);
        return false;
    }
    auto run = it->second;   // the command may replace the registry
    run();
    return true;
}

CONTROL* WINDOW::CONTROLBYID(int id) const
{
    for (CONTROL* c : d_->controls)
        if (c->CONTROLID() == id)
            return c;
    return nullptr;
}

CONTROL* WINDOW::CONTROLBYNAME(const QString& name) const
{
    const QString n = name.trimmed().toUpper();
    for (CONTROL* c : d_->controls)
        if (c->NAME() == n)
            return c;
    return nullptr;
}

QList<CONTROL*> WINDOW::CONTROLS() const { return d_->controls; }

QList<WINDOW*> WINDOW::OWNEDWINDOWS() const
{
    QList<WINDOW*> list;
    for (WINDOW* w : d_->owned)
        if (!dynamic_cast<CONTROL*>(w))
            list << w;
    return list;
}

QRect WINDOW::DIALOGUNITSTOPIXELS(QRect du) const
{
    QSize bu = d_->baseUnits;
    if (!bu.isValid() || bu.isEmpty())
        bu = d_->hasTemplate ? DialogBaseUnits(d_->tmpl.FONTFACE, d_->tmpl.FONTPOINTS)
                             : DialogBaseUnits(QStringLiteral("MS Shell Dlg"), 8);
    return DialogUnitsToPixels(du, bu);
}

void WINDOW::EXPOSE(DC&) {}
void WINDOW::MOUSEBUTTONDOWN(const MOUSEEVENT&) {}
void WINDOW::MOUSEBUTTONUP(const MOUSEEVENT&) {}
void WINDOW::MOUSEBUTTONDOUBLECLICK(const MOUSEEVENT&) {}
void WINDOW::MOUSEDRAG(const MOUSEEVENT&) {}
void WINDOW::MOUSEMOVE(const MOUSEEVENT&) {}
void WINDOW::KEYDOWN(const KEYEVENT&) {}
void WINDOW::KEYUP(const KEYEVENT&) {}
void WINDOW::RESIZE() {}
void WINDOW::MOVE() {}
void WINDOW::ACTIVATE() {}
void WINDOW::DEACTIVATE() {}
void WINDOW::FOCUSCHANGE(bool) {}
void WINDOW::TIMER() {}
bool WINDOW::QUERYCLOSE() { return true; }
void WINDOW::CLOSE() {}
void WINDOW::DROP(const QStringList&) {}
bool WINDOW::DRAGOVER(const QStringList&) { return true; }
void WINDOW::DRAGLEAVE() {}
QPoint WINDOW::DROPPOSITION() const { return d_->dropPosition; }

void SetDropPosition(WINDOW* w, QPoint position)
{
    w->priv()->dropPosition = position;
}

void WINDOW::BUTTONCLICK(const CONTROLEVENT& e)
{
    if (!e.NAME.isEmpty() && HASCOMMAND(e.NAME))
        RUNCOMMAND(e.NAME);
}

void WINDOW::LISTBOXSELECT(const CONTROLEVENT& e) { CONTROLNOTIFY(e); }
void WINDOW::LISTBOXCLICK(const CONTROLEVENT& e) { CONTROLNOTIFY(e); }
void WINDOW::EDITCHANGE(const CONTROLEVENT& e) { CONTROLNOTIFY(e); }
void WINDOW::CONTROLNOTIFY(const CONTROLEVENT&) {}

void WINDOW::VERTICALSCROLL() {}
void WINDOW::HORIZONTALSCROLL() {}

void WINDOW::STARTFILEDRAG(const QStringList& paths)
{
    QWidget* c = CanvasWidget(this);
    if (!c || paths.isEmpty())
        return;
    if (GuiAnswerer* answerer = CurrentGuiAnswerer())
        answerer->FileDrag(paths);
    if (GuiScripted())
        return;
    auto* mime = new QMimeData();
    QList<QUrl> urls;
    for (const QString& p : paths)
        urls << QUrl::fromLocalFile(p);
    mime->setUrls(urls);
    auto* drag = new QDrag(c);
    drag->setMimeData(mime);
    drag->exec(Qt::CopyAction);
}

void WINDOW::ACCEPTDROPPEDFILES(bool accept)
{
    if (QWidget* c = CanvasWidget(this))
        c->setAcceptDrops(accept);
}

// ---------------------------------------------------------------------------
// Event conversion

MOUSEEVENT MakeMouseEvent(const QWidget* canvas, const QPointF& pos, Qt::MouseButton button,
                          Qt::MouseButtons buttons, Qt::KeyboardModifiers mods)
{
    MOUSEEVENT e;
    e.POSITION = QtToSystemPoint(pos.toPoint(), canvas ? canvas->height() : 0);
    auto code = [](Qt::MouseButtons b) {
        int v = 0;
        if (b & Qt::LeftButton) v |= MOUSELEFT;
        if (b & Qt::RightButton) v |= MOUSERIGHT;
        if (b & Qt::MiddleButton) v |= MOUSEMIDDLE;
        return v;
    };
    e.BUTTON = code(button);
    e.BUTTONS = code(buttons);
    e.SHIFT = mods & Qt::ShiftModifier;
    e.CTRL = mods & Qt::ControlModifier;
    e.ALT = mods & Qt::AltModifier;
    return e;
}

KEYEVENT MakeKeyEvent(int k, const QString& text, Qt::KeyboardModifiers mods, bool autoRepeat)
{
    KEYEVENT e;
    int code = 0;
    if (k >= Qt::Key_A && k <= Qt::Key_Z)
        code = 'A' + (k - Qt::Key_A);
    else if (k >= Qt::Key_0 && k <= Qt::Key_9)
        code = '0' + (k - Qt::Key_0);
    else if (k >= Qt::Key_F1 && k <= Qt::Key_F24)
        code = KEYF1 + (k - Qt::Key_F1);
    else {
        switch (k) {
        case Qt::Key_Backspace: code = KEYBACK; break;
        case Qt::Key_Tab: code = KEYTAB; break;
        case Qt::Key_Return: case Qt::Key_Enter: code = KEYRETURN; break;
        case Qt::Key_Shift: code = KEYSHIFT; break;
        case Qt::Key_Control: code = KEYCONTROL; break;
        case Qt::Key_Alt: code = KEYMENU; break;
        case Qt::Key_Escape: code = KEYESCAPE; break;
        case Qt::Key_Space: code = KEYSPACE; break;
        case Qt::Key_PageUp: code = KEYPRIOR; break;
        case Qt::Key_PageDown: code = KEYNEXT; break;
        case Qt::Key_End: code = KEYEND; break;
        case Qt::Key_Home: code = KEYHOME; break;
        case Qt::Key_Left: code = KEYLEFT; break;
        case Qt::Key_Up: code = KEYUP; break;
        case Qt::Key_Right: code = KEYRIGHT; break;
        case Qt::Key_Down: code = KEYDOWN; break;
        case Qt::Key_Insert: code = KEYINSERT; break;
        case Qt::Key_Delete: code = KEYDELETE; break;
        default: code = 0;
        }
    }
    e.KEYCODE = code;
    e.TEXT = text;
    e.SHIFT = mods & Qt::ShiftModifier;
    e.CTRL = mods & Qt::ControlModifier;
    e.ALT = mods & Qt::AltModifier;
    e.AUTOREPEAT = autoRepeat;
    return e;
}
