// SHELLWINDOW (MDI frame), DATAWINDOW (MDI child), DIALOGWINDOW, the status
// bar, command routing and the registry of dialog classes.
#include "platform/gui/gui_qt.h"
#include "platform/gui/menu_p.h"
#include "platform/gui/widgets_p.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDateTime>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLocale>
#include <QMdiArea>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QStatusBar>
#include <QStyle>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {

void adopt(WINDOW* owner, WINDOW* w)
{
    w->priv()->owner = owner;
    if (owner)
        owner->priv()->owned << w;
}

QString ClockText()
{
    // The locale's time with seconds, without the time zone's name.
    QString format = QLocale::system().timeFormat(QLocale::LongFormat);
    format.remove(QLatin1Char('t'));
    return QLocale::system().toString(QTime::currentTime(), format.trimmed());
}

class StatusBarImpl;
std::vector<StatusBarImpl*>& statusBars()
{
    static std::vector<StatusBarImpl*> bars;
    return bars;
}

// The status bar of a frame: message area, control text, permanent text, clock.
class StatusBarImpl : public STATUSBAR {
public:
    explicit StatusBarImpl(QMainWindow* mw)
    {
        statusBars().push_back(this);
        bar_ = mw->statusBar();
        message_ = new QLabel(bar_);
        control_ = new QLabel(bar_);
        permanent_ = new QLabel(bar_);
        clock_ = new QLabel(bar_);
        bar_->addWidget(message_, 1);
        bar_->addPermanentWidget(control_);
        bar_->addPermanentWidget(permanent_);
        bar_->addPermanentWidget(clock_);
        clock_->hide();
        // The timer belongs to the clock label and its tick touches only that
        // label: the frame's widgets outlive this object until the event loop
        // removes them, and a tick in between must not reach a deleted bar.
        timer_ = new QTimer(clock_);
        QLabel* clock = clock_;
        QObject::connect(timer_, &QTimer::timeout, clock, [clock] { clock->setText(ClockText()); });
        bar_->show();
    }
    ~StatusBarImpl() override
    {
        std::erase(statusBars(), this);
        delete timer_.data();
    }
    void SETMESSAGE(const QString& t) override
    {
        if (!message_)
            return;
        if (waiting_)
            held_ = t;      // shown when the wait ends
        else
            message_->setText(t);
    }
    QString MESSAGE() const override { return message_ ? message_->text() : QString(); }
    // A wait for a lock held elsewhere: its text stands in the message area,
    // drawn at once (the wait blocks the event loop); "" puts back the
    // message the bar held, or was given meanwhile.
    void SHOWWAIT(const QString& text)
    {
        if (!message_)
            return;
        if (!text.isEmpty()) {
            if (!waiting_)
                held_ = message_->text();
            waiting_ = true;
            message_->setText(text);
        } else if (waiting_) {
            waiting_ = false;
            message_->setText(held_);
            held_.clear();
        }
        if (bar_ && bar_->isVisible())
            bar_->repaint();
    }
    void PERMANENTTEXT(const QString& t) override { if (permanent_) permanent_->setText(t); }
    QString PERMANENTTEXT() const override { return permanent_ ? permanent_->text() : QString(); }
    void CONTROLTEXT(const QString& t) override { if (control_) control_->setText(t); }
    QString CONTROLTEXT() const override { return control_ ? control_->text() : QString(); }
    void DISPLAYTIME(bool on) override
    {
        if (!clock_)
            return;
        timeOn_ = on;
        clock_->setVisible(on);
        if (on) {
            clock_->setText(TIMETEXT());
            if (timer_)
                timer_->start(1000);
        } else if (timer_) {
            timer_->stop();
        }
    }
    bool ISTIMEDISPLAYED() const override { return timeOn_; }
    QString TIMETEXT() const override { return ClockText(); }
private:
    QPointer<QStatusBar> bar_;
    QPointer<QLabel> message_, control_, permanent_, clock_;
    QPointer<QTimer> timer_;
    bool timeOn_ = false;
    bool waiting_ = false;
    QString held_;
};

std::map<QString, DIALOGFACTORY>& dialogClasses()
{
    static std::map<QString, DIALOGFACTORY> m;
    return m;
}

QMdiArea* mdiOf(const SHELLWINDOW* s)
{
    return qobject_cast<QMdiArea*>(CanvasWidget(s));
}

DATAWINDOW* windowOfSub(QMdiSubWindow* sub)
{
    auto* f = dynamic_cast<SubW*>(sub);
    return f ? dynamic_cast<DATAWINDOW*>(f->q) : nullptr;
}

// The mnemonics of an MDI child's own push buttons win over the frame's menu
// bar while the focus is inside the child, as in a dialog: Alt+S in the
// caller presses its "&Shake", not the main menu's "&Selection". To Qt both
// are shortcuts of the one top-level window, and the menu bar would take the
// key. Installed once on the application; it looks only at Alt (or
// Alt+Shift) with a letter or digit whose receiver lies in an MDI child.
class ChildMnemonics : public QObject {
public:
    explicit ChildMnemonics(QObject* parent) : QObject(parent) {}

    static void install()
    {
        static QPointer<ChildMnemonics> installed;
        if (qApp && !installed) {
            installed = new ChildMnemonics(qApp);
            qApp->installEventFilter(installed);
        }
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() != QEvent::ShortcutOverride && e->type() != QEvent::KeyPress)
            return false;
        auto* k = static_cast<QKeyEvent*>(e);
        const Qt::KeyboardModifiers mods = k->modifiers() & ~Qt::KeypadModifier;
        if (mods != Qt::AltModifier && mods != (Qt::AltModifier | Qt::ShiftModifier))
            return false;
        const int key = k->key();
        if (!((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9)))
            return false;
        QAbstractButton* button = buttonFor(o, key);
        if (!button)
            return false;
        // The override keeps the key from the shortcuts; the press that
        // follows pushes the button, and no widget sees the letter.
        e->accept();
        if (e->type() == QEvent::KeyPress)
            button->click();
        return true;
    }

private:
    // The enabled, shown push button of the MDI child holding `o` whose
    // text marks `key` with '&'; null when there is none.
    static QAbstractButton* buttonFor(QObject* o, int key)
    {
        QWidget* w = qobject_cast<QWidget*>(o);
        while (w && !w->isWindow() && !dynamic_cast<SubW*>(w))
            w = w->parentWidget();
        auto* sub = dynamic_cast<SubW*>(w);
        if (!sub)
            return nullptr;
        for (QPushButton* b : sub->findChildren<QPushButton*>()) {
            if (b->window() != sub->window() || !b->isEnabled() || !b->isVisibleTo(sub))
                continue;
            const QKeySequence m = QKeySequence::mnemonic(b->text());
            if (!m.isEmpty() && m[0].key() == Qt::Key(key))
                return b;
        }
        return nullptr;
    }
};

}  // namespace

// ---------------------------------------------------------------------------
// Dialog classes by name

void REGISTERDIALOGCLASS(const QString& name, DIALOGFACTORY factory)
{
    dialogClasses()[name.trimmed().toUpper()] = std::move(factory);
}

bool ISDIALOGCLASS(const QString& name)
{
    return dialogClasses().count(name.trimmed().toUpper()) > 0;
}

bool OPENDIALOGCLASS(const QString& name, WINDOW* owner)
{
    auto it = dialogClasses().find(name.trimmed().toUpper());
    if (it == dialogClasses().end() || !it->second)
        return false;
    OWNED<DIALOGWINDOW> dlg(it->second(owner));
    if (!dlg)
        return false;
    dlg->SHOW();
    // A modal dialog has ended when SHOW returns and goes now; a modeless
    // one stays open and frees itself once it is closed.
    if (!dlg.GETOBJECT()->ISMODAL())
        dlg.DETACH();
    return true;
}

// ---------------------------------------------------------------------------
// SHELLWINDOW

static SHELLWINDOW* g_mainShell = nullptr;

SHELLWINDOW::SHELLWINDOW(APP*)
{
    WindowPrivate* d = priv();
    d->className = QStringLiteral("SHELLWINDOW");
    auto* mw = new MainW();
    mw->q = this;
    mw->canvasRole = false;
    auto* mdi = new QMdiArea(mw);
    mdi->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdi->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mw->setCentralWidget(mdi);
    // The size a desktop gives a new main window: three quarters of the
    // screen, never below 800 x 600 unless the screen itself is smaller.
    QSize size(800, 600);
    QPoint at;
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect avail = screen->availableGeometry();
        size = size.expandedTo(avail.size() * 3 / 4).boundedTo(avail.size());
        at = avail.topLeft() + QPoint((avail.width() - size.width()) / 8, (avail.height() - size.height()) / 8);
    }
    mw->resize(size);
    mw->move(at);
    d->outer = mw;
    d->canvas = mdi;
    if (!g_mainShell) {
        g_mainShell = this;
        d->isMainShell = true;
        WarmFontsWhenShown(mw, d->alive);
    }
    // Ctrl+F4 closes the active child through its close sequence (which may
    // ask or refuse), as its system menu's Close does.
    auto* closeChild = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F4), mw);
    closeChild->setContext(Qt::WindowShortcut);
    const auto closeActive = [self = WINDOWREF(this)] {
        auto* shell = dynamic_cast<SHELLWINDOW*>(self.GET());
        if (DATAWINDOW* child = shell ? shell->ACTIVECHILD() : nullptr)
            child->ENDWINDOW();
    };
    QObject::connect(closeChild, &QShortcut::activated, mw, closeActive);
    QObject::connect(closeChild, &QShortcut::activatedAmbiguously, mw, closeActive);
    auto last = std::make_shared<WINDOWREF>();
    QObject::connect(mdi, &QMdiArea::subWindowActivated, mw, [last](QMdiSubWindow* sub) {
        DATAWINDOW* now = sub ? windowOfSub(sub) : nullptr;
        WINDOW* before = last->GET();
        if (before == now)
            return;
        *last = WINDOWREF(now);
        if (before && !before->priv()->destroying)
            before->DEACTIVATE();
        if (now && !now->ISDESTROYED() && !now->priv()->destroying)
            now->ACTIVATE();
    });
}

SHELLWINDOW::~SHELLWINDOW()
{
    WindowPrivate* d = priv();
    if (d->menu)
        MenuDetach(d->menu);
    delete d->statusbar;
    d->statusbar = nullptr;
    if (g_mainShell == this)
        g_mainShell = nullptr;
}

MENU* SHELLWINDOW::GETMENU() const { return priv()->menu; }

void SHELLWINDOW::SETMENU(MENU* menu)
{
    WindowPrivate* d = priv();
    if (d->menu == menu && menu)
        return;
    if (d->menu)
        MenuDetach(d->menu);
    d->menu = menu;
    auto* mw = qobject_cast<QMainWindow*>(d->outer.data());
    if (!mw)
        return;
    if (menu)
        MenuAttach(menu, this, mw);
    else
        mw->setMenuBar(nullptr);
}

TOOLBAR* SHELLWINDOW::GETTOOLBAR() const { return priv()->toolbar; }

void SHELLWINDOW::SETTOOLBAR(TOOLBAR* toolbar)
{
    WindowPrivate* d = priv();
    auto* mw = qobject_cast<QMainWindow*>(d->outer.data());
    if (d->toolbar && d->toolbar != toolbar) {
        if (auto* old = qobject_cast<QToolBar*>(WindowWidget(d->toolbar)); old && mw)
            mw->removeToolBar(old);
        if (d->toolbar->priv()->served == this)
            d->toolbar->priv()->served = nullptr;
    }
    d->toolbar = toolbar;
    if (!toolbar)
        return;
    toolbar->priv()->served = this;
    if (auto* tb = qobject_cast<QToolBar*>(WindowWidget(toolbar)); tb && mw && tb->parentWidget() != mw) {
        const bool hidden = tb->isHidden() && tb->testAttribute(Qt::WA_WState_ExplicitShowHide);
        mw->addToolBar(Qt::TopToolBarArea, tb);
        tb->setVisible(!hidden);
    }
}

void SHELLWINDOW::ENABLESTATUSBAR(bool on)
{
    WindowPrivate* d = priv();
    auto* mw = qobject_cast<QMainWindow*>(d->outer.data());
    if (!mw)
        return;
    if (on && !d->statusbar)
        d->statusbar = new StatusBarImpl(mw);
    if (mw->statusBar())
        mw->statusBar()->setVisible(on);
}

STATUSBAR* SHELLWINDOW::GETSTATUSBAR() const { return priv()->statusbar; }

void SHELLWINDOW::SETICON(int iconResource)
{
    const QIcon icon = IconResource(iconResource);
    if (QWidget* o = WindowWidget(this))
        o->setWindowIcon(icon);
    // An MDI child takes its icon when it is made, before it has a parent:
    // without the program's icon set for the application it shows the
    // toolkit's logo.
    if (priv()->isMainShell)
        QApplication::setWindowIcon(icon);
    if (QMdiArea* mdi = mdiOf(this))
        for (QMdiSubWindow* sub : mdi->subWindowList())
            sub->setWindowIcon(icon);
}

QSize SHELLWINDOW::SCREENAVAILABLESIZE() const
{
    QScreen* screen = nullptr;
    if (QWidget* o = WindowWidget(this))
        screen = o->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry().size() : QSize(1024, 768);
}

QSize SHELLWINDOW::FRAMESIZEFORCHILD(QSize canvas) const
{
    auto* mw = qobject_cast<QMainWindow*>(priv()->outer);
    QMdiArea* mdi = mdiOf(this);
    if (!mw || !mdi)
        return canvas;
    // The child's frame, measured as an MDI child is sized around its canvas
    // (a hidden child of the area, taken out again).
    auto* probe = new QMdiSubWindow();
    auto* body = new QWidget();
    auto* lay = new QVBoxLayout(body);
    lay->setContentsMargins(0, 0, 0, 0);
    auto* inner = new QWidget(body);
    inner->setMinimumSize(canvas);
    lay->addWidget(inner, 1);
    probe->setWidget(body);
    mdi->addSubWindow(probe);
    probe->hide();
    probe->adjustSize();
    const QSize child = probe->size().expandedTo(canvas);
    mdi->removeSubWindow(probe);
    delete probe;
    // The MDI area's own frame, then the bars above and below it.
    const int areaFrame = 2 * mdi->frameWidth();
    int bars = 0;
    if (QWidget* menu = mw->menuWidget())
        bars += menu->sizeHint().height();
    if (QStatusBar* status = mw->findChild<QStatusBar*>(QString(), Qt::FindDirectChildrenOnly))
        bars += status->sizeHint().height();
    if (TOOLBAR* tb = priv()->toolbar)
        if (QWidget* w = WindowWidget(tb))
            bars += w->sizeHint().height();
    return QSize(child.width() + areaFrame, child.height() + areaFrame + bars);
}

void SHELLWINDOW::OPENINGSIZE(QSize size)
{
    QWidget* o = WindowWidget(this);
    if (!o)
        return;
    QRect avail(QPoint(0, 0), SCREENAVAILABLESIZE());
    if (QScreen* screen = o->screen() ? o->screen() : QGuiApplication::primaryScreen())
        avail = screen->availableGeometry();
    const QSize s = size.boundedTo(avail.size());
    o->resize(s);
    o->move(avail.topLeft() + QPoint((avail.width() - s.width()) / 8, (avail.height() - s.height()) / 8));
}

void SHELLWINDOW::HELPFILE(const QString& file) { priv()->helpFile = file; }
QString SHELLWINDOW::HELPFILE() const { return priv()->helpFile; }

QList<DATAWINDOW*> SHELLWINDOW::CHILDREN() const
{
    QList<DATAWINDOW*> list;
    for (WINDOW* w : priv()->owned)
        if (auto* dw = dynamic_cast<DATAWINDOW*>(w); dw && !dw->ISDESTROYED() && dw->SHELL() == this)
            list << dw;
    return list;
}

DATAWINDOW* SHELLWINDOW::ACTIVECHILD() const
{
    QMdiArea* mdi = mdiOf(this);
    if (!mdi)
        return nullptr;
    QMdiSubWindow* sub = mdi->currentSubWindow();
    if (!sub)
        sub = mdi->activeSubWindow();
    DATAWINDOW* w = sub ? windowOfSub(sub) : nullptr;
    return w && !w->ISDESTROYED() ? w : nullptr;
}

void SHELLWINDOW::ARRANGE(int how)
{
    QMdiArea* mdi = mdiOf(this);
    if (!mdi)
        return;
    if (how == ARRANGECASCADE)
        mdi->cascadeSubWindows();
    else if (how == ARRANGETILE)
        mdi->tileSubWindows();
    // ARRANGEICONS: minimised children keep their places.
}

namespace {
// Weak references to a list of windows, taken before handlers run that may
// close or delete any of them.
template <class T> QList<WINDOWREF> RefsOf(const QList<T*>& windows)
{
    QList<WINDOWREF> refs;
    for (T* w : windows)
        refs << WINDOWREF(w);
    return refs;
}
}  // namespace

void SHELLWINDOW::CLOSEALLCHILDREN()
{
    // A child's close may delete another child: each is looked up again.
    for (const WINDOWREF& ref : RefsOf(CHILDREN()))
        if (WINDOW* w = ref.GET())
            RunCloseSequence(w);
}

bool SHELLWINDOW::DISPATCHCOMMAND(int number)
{
    MENU* m = GETMENU();
    if (!m)
        return false;
    const QString name = m->COMMANDNAME(number);
    if (name.isEmpty())
        return false;
    return DISPATCHCOMMANDNAME(name);
}

bool SHELLWINDOW::DISPATCHCOMMANDNAME(const QString& name)
{
    if (name.trimmed().isEmpty())
        return false;
    if (DATAWINDOW* child = ACTIVECHILD(); child && child->HASCOMMAND(name))
        return child->RUNCOMMAND(name);
    if (HASCOMMAND(name))
        return RUNCOMMAND(name);
    if (ISDIALOGCLASS(name))
        return OPENDIALOGCLASS(name, this);
    // The standard edit commands act on the control with the focus.
    if (DATAWINDOW* child = ACTIVECHILD())
        return child->RUNCOMMAND(name);
    return RUNCOMMAND(name);
}

bool SHELLWINDOW::DISPATCHACCELERATOR(const QString& keys)
{
    MENU* m = GETMENU();
    const int command = m ? m->ACCELERATORCOMMAND(keys) : 0;
    return command ? DISPATCHCOMMAND(command) : false;
}

void SHELLWINDOW::MENUSELECT(const MENUEVENT&) {}

void SHELLWINDOW::DESTROY()
{
    if (ISDESTROYED())
        return;
    WindowPrivate* d = priv();
    for (const WINDOWREF& ref : RefsOf(CHILDREN()))
        if (WINDOW* w = ref.GET())
            w->DESTROY();
    if (d->menu) {
        MenuDetach(d->menu);
        d->menu = nullptr;
    }
    const bool quit = d->isMainShell && APP::INSTANCE();
    WINDOW::DESTROY();
    if (quit)
        APP::INSTANCE()->QUIT(0);
}

// ---------------------------------------------------------------------------
// Templates to controls

namespace {

QSize templatePixelSize(WindowPrivate* d)
{
    QRect r = DialogUnitsToPixels(QRect(0, 0, d->tmpl.CX, d->tmpl.CY), d->baseUnits);
    return r.size();
}

void loadTemplate(WindowPrivate* d, const QString& name)
{
    if (name.isEmpty())
        return;
    QString err;
    d->hasTemplate = LoadDialogTemplate(name, &d->tmpl, &err);
    if (!d->hasTemplate)
        qWarning("Dialog template %s: %s", qPrintable(name), qPrintable(err));
    d->baseUnits = d->hasTemplate ? DialogBaseUnits(d->tmpl.FONTFACE, d->tmpl.FONTPOINTS)
                                  : DialogBaseUnits(QStringLiteral("MS Shell Dlg"), 8);
}

void applyBackground(WindowPrivate* d, QWidget* w)
{
    if (!d->hasTemplate || d->tmpl.BACKRED < 0)
        return;
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, QColor(d->tmpl.BACKRED, d->tmpl.BACKGREEN, d->tmpl.BACKBLUE));
    w->setPalette(pal);
    w->setAutoFillBackground(true);
}

}  // namespace

// ---------------------------------------------------------------------------
// DATAWINDOW

DATAWINDOW::DATAWINDOW(WINDOW* owner, const QString& resourceName, int controlId)
{
    WindowPrivate* d = priv();
    d->className = resourceName.isEmpty() ? QStringLiteral("DATAWINDOW") : resourceName.toUpper();
    d->controlId = controlId;
    adopt(owner, this);
    loadTemplate(d, resourceName);

    auto* canvas = new CanvasW();
    canvas->q = this;
    canvas->frameRole = false;
    canvas->setMouseTracking(true);
    canvas->setFocusPolicy(Qt::StrongFocus);
    canvas->setAutoFillBackground(true);
    d->canvas = canvas;
    if (d->hasTemplate) {
        canvas->setFont(DialogFont(d->tmpl.FONTFACE, d->tmpl.FONTPOINTS));
        applyBackground(d, canvas);
    }

    auto* shell = dynamic_cast<SHELLWINDOW*>(owner);
    QMdiArea* mdi = shell ? mdiOf(shell) : nullptr;
    if (mdi) {
        ChildMnemonics::install();
        auto* sub = new SubW();
        sub->q = this;
        sub->canvasRole = false;
        sub->setAttribute(Qt::WA_DeleteOnClose, false);
        auto* body = new QWidget();
        auto* lay = new QVBoxLayout(body);
        lay->setContentsMargins(0, 0, 0, 0);
        lay->setSpacing(0);
        lay->addWidget(canvas, 1);
        sub->setWidget(body);
        // The frame's icon (the program's), not the toolkit's logo.
        if (QWidget* frame = WindowWidget(shell); frame && !frame->windowIcon().isNull())
            sub->setWindowIcon(frame->windowIcon());
        mdi->addSubWindow(sub);
        sub->hide();
        d->outer = sub;
    } else {
        // Owned by another window: a child window in its canvas (the caller's
        // called-items board); without an owner: a hidden top-level window.
        canvas->frameRole = true;
        if (QWidget* ownerCanvas = owner ? CanvasWidget(owner) : nullptr) {
            canvas->setParent(ownerCanvas);
            canvas->hide();
        }
        d->outer = canvas;
    }
    if (d->hasTemplate) {
        CAPTION(d->tmpl.CAPTION);
        const QSize px = templatePixelSize(d);
        canvas->resize(px);
        if (d->outer != canvas) {
            // The frame around a canvas of the template's size.
            canvas->setMinimumSize(px);
            d->outer->adjustSize();
            canvas->setMinimumSize(0, 0);
        }
        d->buildControlsFromTemplate();
    } else if (d->outer != canvas) {
        d->outer->resize(400, 300);
    }
}

DATAWINDOW::~DATAWINDOW() = default;

SHELLWINDOW* DATAWINDOW::SHELL() const
{
    auto* s = dynamic_cast<SHELLWINDOW*>(OWNER());
    return s && dynamic_cast<SubW*>(WindowWidget(this)) ? s : nullptr;
}

void DATAWINDOW::SETTOOLBAR(TOOLBAR* toolbar)
{
    WindowPrivate* d = priv();
    if (d->toolbar == toolbar)
        return;
    auto* sub = dynamic_cast<SubW*>(d->outer.data());
    QWidget* body = sub ? sub->widget() : nullptr;
    auto* lay = body ? qobject_cast<QVBoxLayout*>(body->layout()) : nullptr;
    if (d->toolbar) {
        if (QWidget* old = WindowWidget(d->toolbar); old && lay) {
            lay->removeWidget(old);
            old->setParent(nullptr);
        }
        d->toolbar->priv()->served = nullptr;
    }
    d->toolbar = toolbar;
    if (!toolbar)
        return;
    toolbar->priv()->served = this;
    if (QWidget* tb = WindowWidget(toolbar); tb && lay)
        lay->insertWidget(0, tb);
}

TOOLBAR* DATAWINDOW::GETTOOLBAR() const { return priv()->toolbar; }

namespace {

// The scroll area and its viewport, the space around a canvas of its own
// size, take the window's surround colour; the canvas keeps its own colour
// (set on it, so that it does not take the one around it).
void applySurround(WindowPrivate* d, QScrollArea* area)
{
    if (!area || !d->surround.isValid())
        return;
    if (QWidget* canvas = d->canvas) {
        QPalette own = canvas->palette();
        own.setColor(QPalette::Window, own.color(QPalette::Window));
        canvas->setPalette(own);
    }
    // The holder of a canvas placed with a margin inside the area.
    QWidget* held = area->widget() != d->canvas ? area->widget() : nullptr;
    for (QWidget* w : {static_cast<QWidget*>(area), area->viewport(), held}) {
        if (!w)
            continue;
        QPalette pal = w->palette();
        pal.setColor(QPalette::Window, d->surround);
        w->setPalette(pal);
        w->setBackgroundRole(QPalette::Window);
        w->setAutoFillBackground(true);
    }
}

}  // namespace

void DATAWINDOW::CANVASSIZE(QSize size)
{
    WindowPrivate* d = priv();
    QWidget* canvas = d->canvas;
    if (!canvas)
        return;
    auto* sub = dynamic_cast<SubW*>(d->outer.data());
    QWidget* body = sub ? sub->widget() : nullptr;
    auto* lay = body ? qobject_cast<QVBoxLayout*>(body->layout()) : nullptr;
    auto* area = body ? body->findChild<QScrollArea*>(QStringLiteral("cvdCanvasScroll")) : nullptr;
    if (!lay) {
        if (size.isValid() && !size.isEmpty())
            canvas->resize(size);
        return;
    }
    if (size.isValid() && !size.isEmpty()) {
        if (!area) {
            area = new QScrollArea(body);
            area->setObjectName(QStringLiteral("cvdCanvasScroll"));
            area->setFrameShape(QFrame::NoFrame);
            area->setWidgetResizable(false);
            lay->removeWidget(canvas);
            if (const int m = d->surroundMargin; m > 0) {
                // The canvas stands inside a holder of the surround's colour,
                // a margin from each of its edges.
                auto* holder = new QWidget;
                holder->setObjectName(QStringLiteral("cvdCanvasHolder"));
                canvas->setParent(holder);
                canvas->move(m, m);
                area->setWidget(holder);
            } else {
                area->setWidget(canvas);
            }
            lay->addWidget(area, 1);
            applySurround(d, area);
            // In a window already shown, the area and the canvas moved into
            // it would stay hidden until the event loop ran: the canvas and
            // its controls stay visible at once.
            area->show();
            canvas->show();
            std::weak_ptr<int> alive = d->alive;
            QObject::connect(area->verticalScrollBar(), &QScrollBar::valueChanged, area, [this, alive] {
                if (!alive.expired() && !ISDESTROYED())
                    VERTICALSCROLL();
            });
            QObject::connect(area->horizontalScrollBar(), &QScrollBar::valueChanged, area, [this, alive] {
                if (!alive.expired() && !ISDESTROYED())
                    HORIZONTALSCROLL();
            });
        }
        canvas->setFixedSize(size);
        if (QWidget* holder = area->widget(); holder && holder != canvas)
            holder->setFixedSize(size + QSize(2 * d->surroundMargin, 2 * d->surroundMargin));
    } else if (area) {
        if (QWidget* holder = area->takeWidget(); holder && holder != canvas) {
            canvas->setParent(body);
            holder->deleteLater();
        }
        canvas->setMinimumSize(0, 0);
        canvas->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        lay->removeWidget(area);
        lay->addWidget(canvas, 1);
        canvas->show();
        area->setObjectName(QString());
        area->hide();
        area->deleteLater();
    }
}


void DATAWINDOW::SURROUNDCOLOR(int red, int green, int blue)
{
    WindowPrivate* d = priv();
    d->surround = QColor(red, green, blue);
    QWidget* o = d->outer;
    applySurround(d, o ? o->findChild<QScrollArea*>(QStringLiteral("cvdCanvasScroll")) : nullptr);
}

void DATAWINDOW::SURROUNDMARGIN(int pixels)
{
    WindowPrivate* d = priv();
    pixels = std::max(0, pixels);
    if (d->surroundMargin == pixels)
        return;
    d->surroundMargin = pixels;
    // A canvas already in its scroll area is put there anew.
    QWidget* o = d->outer;
    QWidget* canvas = d->canvas;
    if (canvas && o && o->findChild<QScrollArea*>(QStringLiteral("cvdCanvasScroll"))) {
        const QSize size = canvas->size();
        CANVASSIZE(QSize());
        CANVASSIZE(size);
    }
}

int DATAWINDOW::SURROUNDMARGIN() const
{
    return priv()->surroundMargin;
}

void DATAWINDOW::FIXEDFRAME()
{
    WindowPrivate* d = priv();
    d->fixedSize = true;
    auto* sub = dynamic_cast<SubW*>(d->outer.data());
    if (!sub)
        return;
    const bool visible = sub->isVisible();
    if (sub->isMaximized())
        sub->showNormal();
    // No maximize box, and no sizing by the frame's edges.
    sub->setWindowFlags(Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                        | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint
                        | Qt::MSWindowsFixedSizeDialogHint);
    sub->setFixedSize(sub->size());
    if (!sub->property("cvdFixedFrame").toBool()) {
        sub->setProperty("cvdFixedFrame", true);
        // The MDI area maximizes a child it activates after a maximized one:
        // this frame goes back to its own size.
        QObject::connect(sub, &QMdiSubWindow::windowStateChanged, sub,
                         [sub](Qt::WindowStates, Qt::WindowStates now) {
                             if (now & Qt::WindowMaximized)
                                 QTimer::singleShot(0, sub, [sub] {
                                     if (sub->isMaximized())
                                         sub->showNormal();
                                 });
                         });
    }
    if (visible && !sub->isVisible())
        sub->show();
}

bool DATAWINDOW::ISFIXEDFRAME() const
{
    return priv()->fixedSize;
}

QPoint DATAWINDOW::SCROLLPOSITION() const
{
    QWidget* o = WindowWidget(this);
    auto* area = o ? o->findChild<QScrollArea*>(QStringLiteral("cvdCanvasScroll")) : nullptr;
    if (!area)
        return {};
    const int m = priv()->surroundMargin;
    return QPoint(std::max(0, area->horizontalScrollBar()->value() - m),
                  std::max(0, area->verticalScrollBar()->value() - m));
}

void DATAWINDOW::DESTROY()
{
    if (ISDESTROYED())
        return;
    priv()->destroying = true;
    if (auto* sub = dynamic_cast<SubW*>(WindowWidget(this))) {
        if (QMdiArea* mdi = sub->mdiArea())
            mdi->removeSubWindow(sub);
    }
    WINDOW::DESTROY();
}

// Showing an MDI child makes it the active child.
// (WINDOW::SHOW is not virtual-dispatched to a subclass of DATAWINDOW here;
// activation follows from QMdiSubWindow::show.)

// ---------------------------------------------------------------------------
// DIALOGWINDOW

Qt::WindowFlags DialogFrameFlags(const QStringList& style)
{
    auto has = [&](const char* flag) { return style.contains(QLatin1String(flag)); };
    if (!has("CAPTION"))
        return Qt::Dialog | Qt::FramelessWindowHint | (has("TOPMOST") ? Qt::WindowStaysOnTopHint : Qt::WindowFlags());
    // Only the buttons the style names: a close box with the system menu,
    // minimise and maximise boxes only when asked for.
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (has("SYSMENU"))
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (has("MINIMIZEBOX"))
        flags |= Qt::WindowMinimizeButtonHint;
    if (has("MAXIMIZEBOX"))
        flags |= Qt::WindowMaximizeButtonHint;
    if (has("TOPMOST"))
        flags |= Qt::WindowStaysOnTopHint;
    return flags;
}

DIALOGWINDOW::DIALOGWINDOW(WINDOW* owner, const QString& resourceName, bool modal)
{
    WindowPrivate* d = priv();
    d->className = resourceName.toUpper();
    d->modal = modal;
    adopt(owner, this);
    loadTemplate(d, resourceName);
    const DIALOGTEMPLATE& t = d->tmpl;
    QWidget* ownerCanvas = owner ? CanvasWidget(owner) : nullptr;
    d->childPopup = d->hasTemplate && t.HASSTYLE(QStringLiteral("CHILD")) && ownerCanvas;
    const QSize px = d->hasTemplate ? templatePixelSize(d) : QSize(300, 200);

    if (d->childPopup) {
        auto* w = new CanvasW(ownerCanvas);
        w->q = this;
        w->setMouseTracking(true);
        w->hide();
        d->outer = w;
        d->canvas = w;
        w->resize(px);
        QRect r = DialogUnitsToPixels(QRect(t.X, t.Y, 0, 0), d->baseUnits);
        w->move(r.topLeft());
        d->modal = false;
    } else {
        QWidget* parent = owner ? WindowWidget(owner) : nullptr;
        if (parent)
            parent = parent->window();
        const Qt::WindowFlags flags = d->hasTemplate ? DialogFrameFlags(t.STYLE) : Qt::WindowFlags(Qt::Dialog);
        auto* w = new DialogW(parent, flags);
        w->q = this;
        w->setMouseTracking(true);
        w->setModal(false);
        d->outer = w;
        d->canvas = w;
        // A dialog without a sizing frame keeps the size it is given.
        d->fixedSize = d->hasTemplate && !t.HASSTYLE(QStringLiteral("THICKFRAME"));
        if (d->fixedSize)
            w->setFixedSize(px);
        else
            w->resize(px);
        if (d->hasTemplate && t.HASSTYLE(QStringLiteral("CENTER"))) {
            QRect area = parent ? parent->geometry()
                                : (QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry() : QRect(0, 0, 1024, 768));
            w->move(area.center() - QPoint(px.width() / 2, px.height() / 2));
        } else if (d->hasTemplate) {
            QRect r = DialogUnitsToPixels(QRect(t.X, t.Y, 0, 0), d->baseUnits);
            QPoint at = ownerCanvas ? ownerCanvas->mapToGlobal(r.topLeft()) : r.topLeft();
            // Placed against its owner's canvas, which may be scrolled far
            // from the screen: the dialog, with its title bar, stays inside
            // the screen's available area.
            if (ownerCanvas) {
                QScreen* screen = ownerCanvas->screen();
                if (!screen)
                    screen = QGuiApplication::primaryScreen();
                const int title = w->style()->pixelMetric(QStyle::PM_TitleBarHeight);
                if (screen)
                    at = KeepInside(QRect(at, px + QSize(0, title)), screen->availableGeometry());
            }
            w->move(at);
        }
    }
    if (d->hasTemplate) {
        d->outer->setWindowTitle(t.CAPTION);
        d->outer->setFont(DialogFont(t.FONTFACE, t.FONTPOINTS));
        applyBackground(d, d->outer);
        d->buildControlsFromTemplate();
    }
}

DIALOGWINDOW::~DIALOGWINDOW() = default;

bool DIALOGWINDOW::TEMPLATEFOUND() const { return priv()->hasTemplate; }
bool DIALOGWINDOW::ISMODAL() const { return priv()->modal; }
int DIALOGWINDOW::RESULT() const { return priv()->result; }

void DIALOGWINDOW::SHOW()
{
    WindowPrivate* d = priv();
    if (ISDESTROYED())
        return;
    if (!d->modal) {
        WINDOW::SHOW();
        if (QWidget* o = d->outer; o && o->isWindow()) {
            o->raise();
            o->activateWindow();
        } else if (o) {
            o->raise();   // a child pop-up lies above its owner's canvas
        }
        return;
    }
    if (d->loop)
        return;   // already running
    std::weak_ptr<int> alive = d->alive;
    if (GuiScripted()) {
        QEventLoop loop;
        d->loop = &loop;
        d->result = 0;
        CurrentGuiAnswerer()->Modal(this);
        if (alive.expired())
            return;
        d->loop = nullptr;
        return;
    }
    QWidget* o = d->outer;
    if (!o)
        return;
    o->setWindowModality(Qt::ApplicationModal);
    o->show();
    o->raise();
    o->activateWindow();
    QEventLoop loop;
    d->loop = &loop;
    loop.exec(QEventLoop::DialogExec);
    if (alive.expired())
        return;
    d->loop = nullptr;
    if (QWidget* w = d->outer)
        w->hide();
}

void DIALOGWINDOW::ENDDIALOG(int result)
{
    WindowPrivate* d = priv();
    d->result = result;
    if (d->loop) {
        d->loop->quit();
        d->loop = nullptr;
        if (QWidget* w = d->outer)
            w->hide();
        return;
    }
    if (!d->modal) {
        DESTROY();
        return;
    }
    if (QWidget* w = d->outer)
        w->hide();
}

void DIALOGWINDOW::DESTROY()
{
    WINDOW::DESTROY();   // ends a running modal loop too
}

bool OKCANCELCLICK(DIALOGWINDOW* dialog, const CONTROLEVENT& e, const std::function<bool()>& accept,
                   const QString& ok, const QString& cancel)
{
    if (e.NAME.compare(cancel, Qt::CaseInsensitive) == 0) {
        dialog->ENDDIALOG(0);
        return true;
    }
    if (e.NAME.compare(ok, Qt::CaseInsensitive) != 0)
        return false;
    if (!accept || accept())
        dialog->ENDDIALOG(1);
    return true;
}

void SHOWWAITING(const QString& text)
{
    if (!qApp || QThread::currentThread() != qApp->thread())
        return;
    static bool pointerSet = false;
    if (!text.isEmpty() && !ISBUSYPOINTER()) {
        BUSYPOINTER(true);
        pointerSet = true;
    } else if (text.isEmpty() && pointerSet) {
        BUSYPOINTER(false);
        pointerSet = false;
    }
    for (StatusBarImpl* bar : statusBars())
        bar->SHOWWAIT(text);
}
