// The GUI class layer: application, MDI frame and child windows, dialog
// windows built from templates, standard and custom controls, menus with
// named commands, tool bars, status bar, message boxes, common dialogs,
// timers, pointers and sounds.
//
// Callers outside src/platform never see a Qt widget: every window keeps its
// widgets private. Geometry is in the system's own terms: a window's ORIGIN
// is its bottom-left corner in its owner's canvas, y upwards; mouse positions
// are in the window's canvas, origin bottom-left, y upwards. The conversion
// to Qt's top-left, y-down coordinates happens in this layer only.
//
// Lifetime: one rule for every window, dialog and control.
//  - Each window has exactly one holder, and only that holder frees it.
//    Ending a window and freeing it are one step: the holder calls DESTROY
//    (its overrides run), then deletes it.
//  - The holder is an OWNED<T> for every window that code makes and ends
//    itself: MAKEOWNED<T>(...), or OWNED<T>(factory(...)) for a factory or
//    hook that returns a window made with new. Resetting or dropping the
//    OWNED<T> ends and frees the window. Dialogs run and dropped, previews,
//    samples, tool bars, and controls that come and go while their window
//    lives (a layout's slot controls) are held so.
//  - The holder is the owner window for its parts: the controls of its
//    template and the controls it makes in its constructor for its whole life
//    (new PUSHBUTTON(this, ...), never deleted by hand). The owner's DESTROY
//    ends them with it; its deletion ends and frees them.
//  - A window that must outlive the code that made it (a modeless dialog
//    closed by the user, a layout window in the MDI frame) is handed on with
//    OWNED<T>::DETACH: it frees itself once it is destroyed, after the
//    handler that destroyed it has returned (or goes with its owner first).
//    An OWNED<T> whose window went with its owner is simply empty.
//  - Everything else refers to a window through WEAK<T> (like QPointer),
//    which is empty once the window is destroyed or freed; a plain WINDOW*
//    is valid only for the call it is passed to (a window may keep plain
//    pointers to its own parts, which live as long as it). DESTROY through a weak
//    reference ends a window's screen; it never frees it. Outside this layer
//    nobody deletes a window.
// Windows on the stack (tests, short modal dialogs) are their own holder.
//
// Commands: a window class registers the methods that carry out named
// commands (registerCommand("SAVE", &BINGO::SAVE)); menu items and tool-bar
// buttons carry command numbers whose command label (HYPERLABEL) names the
// command. The frame routes a command to the active MDI child when that has
// the command, else to itself, else to a dialog class registered under that
// name (REGISTERDIALOGCLASS), which is then created and shown.
#pragma once

#include "platform/sys/hyperlabel.h"
#include "platform/sys/seam.h"
#include "platform/gui/templates.h"

#include <QDate>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <utility>

class DC;          // drawing surface (platform/draw)
class WINDOW;
class CONTROL;
class MENU;
class TOOLBAR;
class STATUSBAR;
class SHELLWINDOW;
class DATAWINDOW;
class DIALOGWINDOW;
struct WindowPrivate;
struct MenuPrivate;

// ---------------------------------------------------------------------------
// Constants

// Message box replies (the Windows values).
enum : int {
    BOXREPLYOK = 1,
    BOXREPLYCANCEL = 2,
    BOXREPLYABORT = 3,
    BOXREPLYRETRY = 4,
    BOXREPLYIGNORE = 5,
    BOXREPLYYES = 6,
    BOXREPLYNO = 7,
};

// Message box button sets.
enum : int {
    BUTTONOKAY = 0,
    BUTTONOKAYCANCEL = 1,
    BUTTONABORTRETRYIGNORE = 2,
    BUTTONYESNOCANCEL = 3,
    BUTTONYESNO = 4,
    BUTTONRETRYCANCEL = 5,
};

// Message box icons (kind of box).
enum : int {
    BOXICONNONE = 0,
    BOXICONHAND = 1,          // error box
    BOXICONQUESTIONMARK = 2,  // question box
    BOXICONEXCLAMATION = 3,   // warning box
    BOXICONASTERISK = 4,      // information box
};

// Mouse buttons (MOUSEEVENT::BUTTON, BUTTONS).
enum : int { MOUSELEFT = 1, MOUSERIGHT = 2, MOUSEMIDDLE = 4 };

// Key codes of KEYEVENT: the Windows virtual-key numbers.
enum : int {
    KEYBACK = 0x08, KEYTAB = 0x09, KEYRETURN = 0x0D, KEYSHIFT = 0x10, KEYCONTROL = 0x11,
    KEYMENU = 0x12, KEYESCAPE = 0x1B, KEYSPACE = 0x20, KEYPRIOR = 0x21, KEYNEXT = 0x22,
    KEYEND = 0x23, KEYHOME = 0x24, KEYLEFT = 0x25, KEYUP = 0x26, KEYRIGHT = 0x27,
    KEYDOWN = 0x28, KEYINSERT = 0x2D, KEYDELETE = 0x2E, KEYF1 = 0x70,   // F2.. = KEYF1 + n - 1
};

// Control notification codes (CONTROLEVENT::NOTIFY).
enum : int {
    NOTIFYCLICK = 0,          // push button, check box, radio button clicked
    NOTIFYSELCHANGE = 1,      // list or combo selection changed / list highlight moved
    NOTIFYDOUBLECLICK = 2,
    NOTIFYEDITCHANGE = 5,     // edit text changed by the user
    NOTIFYDROPDOWN = 7,       // combo list opens
    NOTIFYCLOSEUP = 8,        // combo list closes
    NOTIFYSELENDOK = 9,       // a combo choice ended with a selection
    NOTIFYVALUECHANGE = 20,   // spinner or calendar value changed
};

// SHELLWINDOW::ARRANGE modes.
enum : int { ARRANGECASCADE = 0, ARRANGETILE = 1, ARRANGEICONS = 2 };

// ---------------------------------------------------------------------------
// Events

struct MOUSEEVENT {
    QPoint POSITION;      // canvas of the receiving window, origin bottom-left, y up
    int BUTTON = 0;       // the button that was pressed or released (MOUSELEFT...)
    int BUTTONS = 0;      // the buttons held during the event
    bool SHIFT = false, CTRL = false, ALT = false;
    bool ISLEFTBUTTON() const { return BUTTON == MOUSELEFT; }
    bool ISRIGHTBUTTON() const { return BUTTON == MOUSERIGHT; }
};

struct KEYEVENT {
    int KEYCODE = 0;      // KEY... constants; letters and digits as their upper-case ASCII
    QString TEXT;
    bool SHIFT = false, CTRL = false, ALT = false;
    bool AUTOREPEAT = false;
};

struct CONTROLEVENT {
    CONTROL* CONTROL_ = nullptr;
    int ID = 0;
    QString NAME;         // upper-case resource name of the control ("PUSHBUTTON1")
    int NOTIFY = NOTIFYCLICK;
    int ITEMNO = 0;       // list/combo entry concerned (1-based), 0 when none
};

struct MENUEVENT {
    int NUMBER = 0;       // highlighted item's number
    QString NAME;         // its command name
};

// ---------------------------------------------------------------------------
// Application

// What to do when the application object cannot reach a windowing system
// (no display): the action writes its message; the process then ends with
// code 1. Plugged in before the application object is made; the default
// writes a plain line of its own.
SEAM<std::function<void()>>& NoDisplayAction();

class APP {
public:
    APP();                               // uses the running QApplication
    APP(int& argc, char** argv);         // creates one when none exists
    virtual ~APP();
    virtual void START() {}
    // Runs the message loop until the main window has ended or QUIT was asked.
    int EXEC();
    void QUIT(int code = 0);
    static APP* INSTANCE();
private:
    struct Private;
    std::unique_ptr<Private> d_;
};

// ---------------------------------------------------------------------------
// Weak and owning references to windows (see "Lifetime" above).

namespace GuiLifetime {
// The untyped core of WEAK<T> and OWNED<T>.
class Ref {
public:
    Ref() = default;
    explicit Ref(WINDOW* w);
    WINDOW* live() const;                // nullptr once destroyed or freed
    WINDOW* object() const;              // nullptr once freed (destroyed is still there)
private:
    WINDOW* w_ = nullptr;
    std::weak_ptr<int> alive_;
};
// DESTROY (unless done), then delete: the one way a holder ends a window.
void EndAndFree(WINDOW* w);
// The window frees itself once it is destroyed (at once when it already is),
// as soon as the message loop it was destroyed in has control again.
void FreeWhenDestroyed(WINDOW* w);
}  // namespace GuiLifetime

template <class T> class WEAK {
public:
    WEAK() = default;
    WEAK(T* w) : ref_(w), p_(w) {}       // NOLINT: implicit on purpose
    template <class U> WEAK(const WEAK<U>& o) : WEAK(static_cast<T*>(o.GET())) {}   // NOLINT
    T* GET() const { return ref_.live() ? p_ : nullptr; }   // nullptr when destroyed or freed
    template <class U> U* AS() const { return dynamic_cast<U*>(GET()); }
    T* operator->() const { return GET(); }
    operator T*() const { return GET(); }   // NOLINT: used as a pointer, as QPointer is
private:
    GuiLifetime::Ref ref_;
    T* p_ = nullptr;
};
using WINDOWREF = WEAK<WINDOW>;

template <class T> class OWNED {
public:
    OWNED() = default;
    explicit OWNED(T* w) : ref_(w), p_(w) {}   // takes a window made with new
    OWNED(OWNED&& o) noexcept : ref_(o.ref_), p_(o.p_) { o.forget(); }
    template <class U> OWNED(OWNED<U>&& o) : ref_(o.GETOBJECT()), p_(o.GETOBJECT()) { o.forget(); }   // NOLINT
    OWNED& operator=(OWNED&& o) noexcept
    {
        if (this != &o) {
            OWNED keep(std::move(*this));
            ref_ = o.ref_;
            p_ = o.p_;
            o.forget();
        }
        return *this;
    }
    template <class U> OWNED& operator=(OWNED<U>&& o) { return *this = OWNED(std::move(o)); }
    OWNED(const OWNED&) = delete;
    OWNED& operator=(const OWNED&) = delete;
    ~OWNED() { RESET(); }

    // The window while it is open: nullptr once destroyed (it stays held
    // until RESET) or gone with its owner.
    T* GET() const { return ref_.live() ? p_ : nullptr; }
    // The held object, destroyed or not; nullptr once freed.
    T* GETOBJECT() const { return ref_.object() ? p_ : nullptr; }
    template <class U> U* AS() const { return dynamic_cast<U*>(GET()); }
    T* operator->() const { return GETOBJECT(); }
    explicit operator bool() const { return GET() != nullptr; }
    WEAK<T> WEAKREF() const { return WEAK<T>(GET()); }

    // Ends and frees the window held (DESTROY, then delete).
    void RESET()
    {
        T* p = GETOBJECT();
        forget();
        if (p)
            GuiLifetime::EndAndFree(p);
    }
    // Stops holding: the window frees itself once it is destroyed, or goes
    // with its owner. Returns it for the current call.
    T* DETACH()
    {
        T* p = GETOBJECT();
        forget();
        if (p)
            GuiLifetime::FreeWhenDestroyed(p);
        return p;
    }
private:
    template <class U> friend class OWNED;
    void forget() { ref_ = GuiLifetime::Ref(); p_ = nullptr; }
    GuiLifetime::Ref ref_;
    T* p_ = nullptr;
};

template <class T, class... A> OWNED<T> MAKEOWNED(A&&... args)
{
    return OWNED<T>(new T(std::forward<A>(args)...));
}

// ---------------------------------------------------------------------------
// Window: the base of every window, dialog and control.

class WINDOW {
public:
    virtual ~WINDOW();
    WINDOW(const WINDOW&) = delete;
    WINDOW& operator=(const WINDOW&) = delete;

    WINDOW* OWNER() const;
    QString CLASSNAME() const;           // the resource / class name given at creation

    // Geometry in the owner's canvas, origin bottom-left, y up.
    QPoint ORIGIN() const;
    void ORIGIN(QPoint origin);
    QSize SIZE() const;
    void SIZE(QSize size);
    // The canvas (client area), origin bottom-left: (0, 0, width, height).
    QRect CANVASAREA() const;
    // This window's rectangle in the canvas of another window (origin at
    // that canvas's bottom-left, y up), wherever the two sit on screen.
    QRect RECTIN(const WINDOW* other) const;

    QString CAPTION() const;
    void CAPTION(const QString& caption);

    virtual void SHOW();
    void SHOWMINIMIZED();
    void SHOWMAXIMIZED();
    void HIDE();
    bool ISVISIBLE() const;
    bool ISICONIC() const;
    void ENABLE();
    void DISABLE();
    bool ISENABLED() const;
    void SETFOCUS();
    bool HASFOCUS() const;
    void TOPMOST(bool onTop = true);
    void RAISE();

    // Repainting: the whole canvas, or one box of it (canvas y-up coordinates).
    void INVALIDATE();
    void REPAINTBOUNDINGBOX(QRect box);

    // Mouse pointer: a cursor resource by name ("IDC_BUSYL", the sizing
    // pointers "IDC_SIZET", "IDC_SIZER", "IDC_SIZEDUR", "IDC_SIZEALL") or ""
    // for the default; read back as set.
    void POINTER(const QString& cursorName);
    QString POINTER() const;
    // The window's icon from a bitmap or icon resource by name ("CVLOGO1").
    void ICON(const QString& resourceName);

    // Context menu shown by the caller (MENU::SHOWASPOPUP); not owned.
    MENU* CONTEXTMENU() const;
    void CONTEXTMENU(MENU* menu);

    // End request: carried out by the message loop after the current handler
    // has returned. The window then closes: QUERYCLOSE (may refuse), CLOSE,
    // DESTROY.
    void ENDWINDOW();
    // Closes now through QUERYCLOSE / CLOSE / DESTROY; false when refused.
    bool CLOSEWINDOW();
    // Removes the window (and its owned windows' screens) at once; the ordinary
    // destroy. Overrides call the base at their end.
    virtual void DESTROY();
    bool ISDESTROYED() const;

    // Window timer; the unit is the second. seconds <= 0 stops it.
    void REGISTERTIMER(int seconds, bool oneShot = false);

    // Named commands.
    bool HASCOMMAND(const QString& name) const;
    bool RUNCOMMAND(const QString& name);   // false when the window has none of that name

    // Controls built from the window's template, and controls created in it.
    CONTROL* CONTROLBYID(int id) const;
    CONTROL* CONTROLBYNAME(const QString& name) const;   // ignores case
    QList<CONTROL*> CONTROLS() const;
    template <class T> T* CONTROLNAMED(const QString& name) const
    { return dynamic_cast<T*>(CONTROLBYNAME(name)); }
    template <class T> T* CONTROLWITHID(int id) const
    { return dynamic_cast<T*>(CONTROLBYID(id)); }

    // Windows owned by this one (controls excluded), in creation order.
    QList<WINDOW*> OWNEDWINDOWS() const;

    // Dialog-unit conversion with this window's dialog font (the template's
    // font, else "MS Shell Dlg" 8).
    QRect DIALOGUNITSTOPIXELS(QRect dialogUnits) const;

    // ---- event handlers (override in subclasses) ----
    virtual void EXPOSE(DC& dc);                 // paint the canvas
    virtual void MOUSEBUTTONDOWN(const MOUSEEVENT& e);
    virtual void MOUSEBUTTONUP(const MOUSEEVENT& e);
    virtual void MOUSEBUTTONDOUBLECLICK(const MOUSEEVENT& e);
    virtual void MOUSEDRAG(const MOUSEEVENT& e);  // move with a button held
    virtual void MOUSEMOVE(const MOUSEEVENT& e);  // move with no button held
    virtual void KEYDOWN(const KEYEVENT& e);
    virtual void KEYUP(const KEYEVENT& e);
    virtual void RESIZE();
    virtual void MOVE();
    virtual void ACTIVATE();
    virtual void DEACTIVATE();
    virtual void FOCUSCHANGE(bool gotFocus);
    virtual void TIMER();
    virtual bool QUERYCLOSE();                    // true: may close
    virtual void CLOSE();                         // the close handler
    virtual void DROP(const QStringList& files);  // files dropped (ACCEPTDROPPEDFILES)
    // Files dragged into the window (ACCEPTDROPPEDFILES): false refuses them.
    // DRAGLEAVE: the drag left the window without a drop.
    virtual bool DRAGOVER(const QStringList& files);
    virtual void DRAGLEAVE();
    // Where the files of the latest drop were let go (canvas, y up).
    QPoint DROPPOSITION() const;
    // Control notifications of owned controls. The default of BUTTONCLICK
    // runs the command named as the control (upper case) when registered.
    virtual void BUTTONCLICK(const CONTROLEVENT& e);
    // A list box's selection changed / an entry was double-clicked; an edit's
    // text was changed by the user. Their defaults pass on to CONTROLNOTIFY.
    virtual void LISTBOXSELECT(const CONTROLEVENT& e);
    virtual void LISTBOXCLICK(const CONTROLEVENT& e);
    virtual void EDITCHANGE(const CONTROLEVENT& e);
    // Every other notification (combo lists, spinners, calendars, ...).
    virtual void CONTROLNOTIFY(const CONTROLEVENT& e);

    virtual void VERTICALSCROLL();                // the canvas was scrolled (DATAWINDOW::CANVASSIZE)
    virtual void HORIZONTALSCROLL();

    void ACCEPTDROPPEDFILES(bool accept);
    // Starts dragging a list of file paths from this window to any window
    // that accepts dropped files; returns when the drag has ended.
    void STARTFILEDRAG(const QStringList& paths);

protected:
    WINDOW();
    // Registers the method that carries out a named command (name upper case).
    template <class T> void registerCommand(const QString& name, void (T::*method)())
    {
        T* self = static_cast<T*>(this);
        addCommand(name, [self, method] { (self->*method)(); });
    }
    void addCommand(const QString& name, std::function<void()> run);

public:
    // Platform internals (used by src/platform only).
    WindowPrivate* priv() const { return d_.get(); }
private:
    std::unique_ptr<WindowPrivate> d_;
    friend struct WindowPrivate;
    friend class GuiLifetime::Ref;
};

// ---------------------------------------------------------------------------
// Menus

class MENU {
public:
    MENU();                                          // an empty menu
    explicit MENU(const QString& resourceName);      // from the menu template
    virtual ~MENU();
    MENU(const MENU&) = delete;
    MENU& operator=(const MENU&) = delete;

    bool ISVALID() const;                            // template found and parsed
    QString RESOURCENAME() const;

    // Binds a command number to a command label, with or without an item.
    void REGISTERITEM(int number, const HYPERLABEL& label);
    // Inserts an item before the item beforeNumber (same pop-up); its caption
    // is the label's caption. The number is registered too. False when
    // beforeNumber has no item.
    bool INSERTITEM(int number, const HYPERLABEL& label, int beforeNumber);
    // Appends an item to the pop-up popupNumber (0: the top level).
    bool APPENDITEM(int number, const HYPERLABEL& label, int popupNumber = 0);
    bool DELETEITEM(int number);                     // the item (registration stays)
    void ENABLEITEM(int number);
    void DISABLEITEM(int number);
    void CHECKITEM(int number);
    void UNCHECKITEM(int number);
    bool ISENABLED(int number) const;               // true for unknown numbers
    bool ISCHECKED(int number) const;
    bool HASITEM(int number) const;                 // a visible item exists
    QString ITEMTEXT(int number) const;
    QString COMMANDNAME(int number) const;          // "" when not registered
    HYPERLABEL LABEL(int number) const;
    int NUMBEROFCOMMAND(const QString& name) const;  // first number registered for it, 0 none
    // Numbers of the items of a pop-up in order (0 = the top level); separators are 0.
    QList<int> ITEMNUMBERS(int popupNumber = 0) const;
    bool ISPOPUP(int number) const;

    // The accelerator table (loaded with the template of the same name).
    QList<ACCELTEMPLATE> ACCELERATORS() const;
    int ACCELERATORCOMMAND(const QString& keys) const;   // "Alt+F4" -> 23955; 0 none
    void ACCELERATOR(const QString& resourceName);     // replace by another table

    // Shows the menu's (single) top-level pop-up at the mouse pointer and
    // sends the chosen item's command to owner (for a control, to the window
    // that owns it). Returns the chosen number, 0 when none.
    int SHOWASPOPUP(WINDOW* owner);
    // Detaches the menu from any window that shows it.
    void DESTROY();

    MenuPrivate* priv() const { return d_.get(); }
private:
    std::unique_ptr<MenuPrivate> d_;
};

// ---------------------------------------------------------------------------
// Status bar

class STATUSBAR {
public:
    virtual ~STATUSBAR() = default;
    virtual void SETMESSAGE(const QString& text) = 0;   // message area
    virtual QString MESSAGE() const = 0;
    virtual void PERMANENTTEXT(const QString& text) = 0;
    virtual QString PERMANENTTEXT() const = 0;
    virtual void CONTROLTEXT(const QString& text) = 0;
    virtual QString CONTROLTEXT() const = 0;
    virtual void DISPLAYTIME(bool on = true) = 0;
    virtual bool ISTIMEDISPLAYED() const = 0;
    virtual QString TIMETEXT() const = 0;               // what the clock shows now
};

// ---------------------------------------------------------------------------
// Frame and child windows

class SHELLWINDOW : public WINDOW {
public:
    explicit SHELLWINDOW(APP* owner = nullptr);
    ~SHELLWINDOW() override;

    MENU* GETMENU() const;
    void SETMENU(MENU* menu);                   // not owned; nullptr removes the bar
    TOOLBAR* GETTOOLBAR() const;
    void SETTOOLBAR(TOOLBAR* toolbar);          // not owned
    void ENABLESTATUSBAR(bool on = true);
    STATUSBAR* GETSTATUSBAR() const;            // nullptr until enabled
    void SETICON(int iconResource);             // e.g. 101; MDI children show it too
    // The available area of the screen the frame opens on (without task
    // bars), in pixels.
    QSize SCREENAVAILABLESIZE() const;
    // The size of the frame that shows an MDI child with a canvas of this
    // size whole beside the menu bar, the tool bar (when one is set, shown
    // or not) and the status bar.
    QSize FRAMESIZEFORCHILD(QSize canvas) const;
    // Gives the frame its size before it is first shown and places it on the
    // available area as the desktop places a new window.
    void OPENINGSIZE(QSize size);
    void HELPFILE(const QString& file);         // the bound help file ("" none)
    QString HELPFILE() const;

    QList<DATAWINDOW*> CHILDREN() const;        // MDI children, creation order
    DATAWINDOW* ACTIVECHILD() const;
    void ARRANGE(int how);
    void CLOSEALLCHILDREN();                    // each through its close

    // Command routing: the active child that has the command, else this
    // window, else a dialog class of that name. True when something ran.
    bool DISPATCHCOMMAND(int number);
    bool DISPATCHCOMMANDNAME(const QString& name);
    // Keyboard accelerator of the current menu, e.g. "Alt+F4".
    bool DISPATCHACCELERATOR(const QString& keys);

    virtual void MENUSELECT(const MENUEVENT& e);   // an item is highlighted
    void DESTROY() override;
};

class DATAWINDOW : public WINDOW {
public:
    // With a SHELLWINDOW owner: an MDI child of it. With another owner: a
    // child window in that owner's canvas. Without an owner: a top-level
    // window. Hidden until SHOW. resourceName: a dialog template for its form ("" none).
    explicit DATAWINDOW(WINDOW* owner, const QString& resourceName = QString(), int controlId = 0);
    ~DATAWINDOW() override;
    SHELLWINDOW* SHELL() const;                 // the MDI frame, or nullptr
    // The window's own tool bar, above its canvas (CANVASAREA excludes it); not owned.
    void SETTOOLBAR(TOOLBAR* toolbar);
    TOOLBAR* GETTOOLBAR() const;
    // Gives the window a canvas of this size with scroll bars wherever the
    // window is smaller; CANVASAREA and the y-up coordinates of controls and
    // mouse events then refer to the whole canvas. An empty size ends it.
    void CANVASSIZE(QSize size);
    QPoint SCROLLPOSITION() const;              // top-left of the visible part, y down
    // A frame the user can neither size nor maximize (no maximize box); the
    // program still sizes it with SIZE. An MDI child that the frame would
    // maximize (SHOWMAXIMIZED, or the MDI area maximizing each child it
    // activates after a maximized one) keeps its size.
    void FIXEDFRAME();
    bool ISFIXEDFRAME() const;
    // The colour shown around the canvas where the window is larger than a
    // canvas of its own size (CANVASSIZE); the canvas keeps its own colour.
    void SURROUNDCOLOR(int red, int green, int blue);
    // A band of the surround this many pixels wide always shown around a
    // canvas of its own size, the canvas placed that far inside its scroll
    // area: whoever sizes the window makes it twice that much larger.
    // CANVASAREA, controls and mouse events stay those of the canvas.
    void SURROUNDMARGIN(int pixels);
    int SURROUNDMARGIN() const;
    void DESTROY() override;
};

class DIALOGWINDOW : public WINDOW {
public:
    // Built from the dialog template; a template with style CHILD becomes a
    // child pop-up in its owner's canvas, others a top-level dialog.
    DIALOGWINDOW(WINDOW* owner, const QString& resourceName, bool modal = true);
    ~DIALOGWINDOW() override;
    bool TEMPLATEFOUND() const;
    bool ISMODAL() const;
    // Modal: runs until ENDDIALOG, then returns. Modeless: shows and returns.
    void SHOW() override;
    void ENDDIALOG(int result = 0);
    int RESULT() const;
    void DESTROY() override;
};

// The OK and Cancel buttons of a dialog, for its BUTTONCLICK: a click on ok
// ends the dialog with 1 once accept agrees (a refusal tells the user why and
// keeps the dialog open; no accept always agrees), a click on cancel ends it
// with 0. False, and
// nothing done, when the click was on neither button. A dialog that ended
// may be gone: its handler returns at once when this returns true.
bool OKCANCELCLICK(DIALOGWINDOW* dialog, const CONTROLEVENT& e, const std::function<bool()>& accept,
                   const QString& ok = QStringLiteral("PUSHBUTTON1"),
                   const QString& cancel = QStringLiteral("PUSHBUTTON2"));

// Dialog classes opened by command name (HELPABOUT).
using DIALOGFACTORY = std::function<DIALOGWINDOW*(WINDOW* owner)>;
void REGISTERDIALOGCLASS(const QString& name, DIALOGFACTORY factory);
bool ISDIALOGCLASS(const QString& name);
// Creates the dialog with the owner (the factory returns a window made with
// new, which is held at once) and shows it; a modal one is ended and freed
// after SHOW, a modeless one frees itself once it is closed.
bool OPENDIALOGCLASS(const QString& name, WINDOW* owner);

// ---------------------------------------------------------------------------
// Controls

class CONTROL : public WINDOW {
public:
    ~CONTROL() override;
    int CONTROLID() const;
    QString NAME() const;                       // upper case
    virtual QString TEXTVALUE() const;          // caption or text
    virtual void TEXTVALUE(const QString& text);
    void TOOLTIPTEXT(const QString& text);
    QString TOOLTIPTEXT() const;
protected:
    CONTROL();
};

class PUSHBUTTON : public CONTROL {
public:
    PUSHBUTTON(WINDOW* owner, int id, const QString& name, QPoint origin, QSize size, const QString& caption);
    void CLICK();                               // as if the user clicked
protected:
    PUSHBUTTON() = default;
};

class CHECKBOX : public CONTROL {
public:
    CHECKBOX(WINDOW* owner, int id, const QString& name, QPoint origin, QSize size, const QString& caption);
    bool CHECKED() const;
    void CHECKED(bool on);
};

class RADIOBUTTON : public CONTROL {
public:
    RADIOBUTTON(WINDOW* owner, int id, const QString& name, QPoint origin, QSize size, const QString& caption, bool startsGroup = false);
    bool PRESSED() const;
    void PRESSED(bool on);                      // pressing releases the others of its group
};

class GROUPBOX : public CONTROL {
public:
    GROUPBOX(WINDOW* owner, int id, const QString& name, QPoint origin, QSize size, const QString& caption);
};

class FIXEDTEXT : public CONTROL {
public:
    FIXEDTEXT(WINDOW* owner, int id, const QString& name, QPoint origin, QSize size, const QString& caption);
};

// A control that shows a bitmap resource stretched over its area.
class FIXEDBITMAP : public CONTROL {
public:
    FIXEDBITMAP(WINDOW* owner, int id, const QString& name, QPoint origin, QSize size, const QString& bitmapName);
    bool BITMAP(const QString& bitmapName);    // false when no such bitmap
    QString BITMAP() const;
};

class SINGLELINEEDIT : public CONTROL {
public:
    SINGLELINEEDIT(WINDOW* owner, int id, const QString& name, QPoint origin, QSize size);
    void SELECTALL();
    bool HASSELECTION() const;
    void READONLY(bool on);
    void LIMITTEXT(int chars);
};

class MULTILINEEDIT : public CONTROL {
public:
    MULTILINEEDIT(WINDOW* owner, int id, const QString& name, QPoint origin, QSize size, bool wordWrap = true);
    void SELECTALL();
    bool HASSELECTION() const;
    bool CANUNDO() const;
    void UNDO(); void CUT(); void COPY(); void PASTE(); void CLEAR();
    void READONLY(bool on);
    // The border around the text (on when made); without it the text has
    // the control's whole width, as the box renderer wraps it.
    void BORDER(bool on);
    bool BORDER() const;
    // Font and text look (pixel height = points at 96 dpi, times scale).
    void SETFONT(const QString& face, double points, bool bold = false, bool italic = false, bool underline = false);
    void SETCOLOR(int red, int green, int blue);
    void ALIGNMENT(int align);                  // 1 left, 2 right, 3 centre
    // Lines as the control wraps them at its current width and font.
    int LINECOUNT() const;
    QString LINE(int n) const;                  // 1-based; "" out of range
};

class LISTBOX : public CONTROL {
public:
    LISTBOX(WINDOW* owner, int id, const QString& name, QPoint origin, QSize size, bool sorted = false);
    // An entry with an optional value carried along (a format id behind a description).
    void ADDITEM(const QString& text, const QString& value = QString());
    void FILLUSING(const QStringList& texts);
    void CLEAR();
    bool DELETEITEM(int itemNo);                // 1-based
    int ITEMCOUNT() const;
    QString GETITEM(int itemNo) const;          // 1-based
    QString GETITEMVALUE(int itemNo) const;     // the value, or the text when none was given
    bool SETITEM(int itemNo, const QString& text, const QString& value = QString());
    QString CURRENTITEMVALUE() const;
    int CURRENTITEMNO() const;                  // 0 when none
    void CURRENTITEMNO(int itemNo);
    QString CURRENTITEM() const;
    bool CURRENTITEM(const QString& text);       // false when absent (selection unchanged)
    int FINDITEM(const QString& text, bool ignoreCase = true) const;   // 0 when absent
};

class COMBOBOX : public CONTROL {
public:
    // editable: a drop-down with an edit field; else a drop-down list.
    COMBOBOX(WINDOW* owner, int id, const QString& name, QPoint origin, QSize size, bool editable = false);
    void ADDITEM(const QString& text);
    void FILLUSING(const QStringList& texts);
    void CLEAR();
    int ITEMCOUNT() const;
    QString GETITEM(int itemNo) const;
    int CURRENTITEMNO() const;                  // the highlighted entry while the list is open
    void CURRENTITEMNO(int itemNo);
    QString CURRENTITEM() const;                // text of the current entry (edit text when editable)
    void CURRENTITEM(const QString& text);      // the entry with that text; editable: edit text
    bool ISDROPPEDDOWN() const;
    void SHOWLIST(bool open);
    // Width in pixels of the dropped list, which may be wider than the box.
    int LISTWIDTH() const;
    // Notifications (also sent to the owner's CONTROLNOTIFY).
    virtual void DROPDOWN() {}
    virtual void CLOSEUP() {}
    virtual void SELENDOK() {}
    virtual void HIGHLIGHTCHANGED(int itemNo) { (void)itemNo; }
protected:
    COMBOBOX() = default;
};

// Shows a swatch of the colour beside entry itemNo (from 1) of a combo box.
void COMBOBOXITEMCOLOR(COMBOBOX* box, int itemNo, int red, int green, int blue);

// The extended combo box (kind 2: drop-down with an edit field).
class COMBOBOXEX : public COMBOBOX {
public:
    COMBOBOXEX(WINDOW* owner, int id, QPoint origin, QSize size, int kind = 2, int style = 0);
    COMBOBOXEX(WINDOW* owner, int id, const QString& name, QPoint origin, QSize size, int kind = 2, int style = 0);
};

// SPINNUMBER: a number box with arrows. SPINUPDOWN and SPINLEFTRIGHT: an
// up-down control of two arrow buttons and no text (template styles VERTICAL
// and HORIZONTAL); the up and the right arrow increase the value, as do the
// Up and Right keys.
enum : int { SPINNUMBER = 0, SPINUPDOWN = 1, SPINLEFTRIGHT = 2 };

class SPINNER : public CONTROL {
public:
    SPINNER(WINDOW* owner, int id, const QString& name, QPoint origin, QSize size, int kind = SPINNUMBER);
    int VALUE() const;
    void VALUE(int v);
    void RANGE(int low, int high);
};

class MONTHCALENDAR : public CONTROL {
public:
    MONTHCALENDAR(WINDOW* owner, int id, const QString& name, QPoint origin, QSize size);
    QDate SELECTION() const;
    void SELECTION(const QDate& d);
};

// Window style bits of child windows and controls (the Windows values, so
// that styles stored or passed as numbers keep their meaning).
enum : int {
    STYLECHILD = 0x40000000,
    STYLEVISIBLE = 0x10000000,
    STYLECLIPSIBLINGS = 0x04000000,
    STYLEBORDER = 0x00800000,         // a one-pixel border around the canvas
};

// A control with its own painting and mouse handling (EXPOSE, MOUSE...).
// With STYLEBORDER in its style a one-pixel border frames it: SIZE is the
// whole control, CANVASAREA the inside (two pixels narrower and lower), and
// canvas coordinates start inside the border.
class CUSTOMCONTROL : public CONTROL {
public:
    CUSTOMCONTROL(WINDOW* owner, int id, QPoint origin, QSize size, int style = 0);
    CUSTOMCONTROL(WINDOW* owner, int id, const QString& name, QPoint origin, QSize size, int style = 0);
    int STYLE() const;
};

// Control classes made by other platform modules for template kinds
// (RICHEDIT) and CUSTOM class names.
using CONTROLFACTORY = std::function<CONTROL*(WINDOW* owner, const CONTROLTEMPLATE& t, QRect pixelsYDown)>;
void REGISTERCONTROLCLASS(const QString& kindOrClass, CONTROLFACTORY factory);

// ---------------------------------------------------------------------------
// Tool bar: a band container holding a main strip of buttons, bands with a
// control, and named second strips.

class TOOLBAR : public WINDOW {
public:
    TOOLBAR();
    ~TOOLBAR() override;

    // Appends a button (buttonNo 0: a separator). buttonNo picks the stock
    // picture unless bitmapName names a picture strip, then picturePos
    // (1-based, 16 x 16 pictures) picks in it. strip "": the main strip.
    void APPENDITEM(int buttonNo, int command = 0, const QString& bitmapName = QString(),
                    int picturePos = 0, const QString& strip = QString());
    void ADDTIPTEXT(int buttonNo, int command, const QString& text, const QString& strip = QString());
    // A band holding a control; position -1: after the last band. minWidth,
    // minHeight < 0: none. True when the band was inserted.
    bool ADDBAND(const QString& name, CONTROL* control, int position = -1, int minWidth = -1,
                 int minHeight = -1, const QString& text = QString());
    // A band holding a second button strip of that name.
    bool ADDSUBTOOLBARBAND(const QString& name, int position = -1, int width = 100, int style = 0);

    // Item state by command number; strip "" searches every strip.
    void ENABLEITEM(int command, const QString& strip = QString());
    void DISABLEITEM(int command, const QString& strip = QString());
    bool ISENABLED(int command, const QString& strip = QString()) const;
    void CLICKITEM(int command, const QString& strip = QString());     // press
    void UNCLICKITEM(int command, const QString& strip = QString());   // release
    bool ISCLICKED(int command, const QString& strip = QString()) const;
    QString TIPTEXT(int command, const QString& strip = QString()) const;
    // The caption a button shows where its picture is not shown (the
    // overflow menu): its tip once it has one, else its button number.
    QString ITEMCAPTION(int command, const QString& strip = QString()) const;

    // Inspection: command numbers of a strip's items in order, 0 for separators.
    QList<int> ITEMCOMMANDS(const QString& strip = QString()) const;
    QList<int> ITEMBUTTONS(const QString& strip = QString()) const;
    QStringList BANDNAMES() const;                // in display order, "MAINTOOLBAR" first
    CONTROL* BANDCONTROL(const QString& name) const;

    void UPDATE();
    void FLAT(bool on);
    bool FLAT() const;
    void BUTTONSTYLE(int style);
    int BUTTONSTYLE() const;
    void LOCATION(int where);
    void ENABLEDRAG(bool on);
    // A click on a button: sends the command number to the window it serves.
    void CLICKCOMMAND(int command);
};

// ---------------------------------------------------------------------------
// Message boxes, sounds, pointers and common dialogs

int WARNINGBOX(WINDOW* owner, const QString& title, const QString& text);
int ERRORBOX(WINDOW* owner, const QString& title, const QString& text);
int INFOBOX(WINDOW* owner, const QString& title, const QString& text);
int TEXTBOX(WINDOW* owner, const QString& title, const QString& text, int buttons, int icon = BOXICONQUESTIONMARK);
inline int QUESTIONBOX(WINDOW* owner, const QString& title, const QString& text, int buttons)
{ return TEXTBOX(owner, title, text, buttons, BOXICONQUESTIONMARK); }
// A box the user must answer with one of its buttons (the central error
// handler's box): Escape does nothing and it has no close box. Its default
// button is the set's first, as in every box, but Retry in place of Abort:
// Return never ends the program (and loses the windows' unsaved work).
int ANSWERBOX(WINDOW* owner, const QString& title, const QString& text, int buttons, int icon);

void BEEP();
void TONE(int hertz, int eighteenths);          // duration in 1/18 second
// The busy pointer "IDC_BUSYL" for the whole application, set or reset.
void BUSYPOINTER(bool on);
bool ISBUSYPOINTER();
// A wait of the user-interface thread for a lock held elsewhere (what the
// program plugs into BusyWaitUi): the busy pointer, and the text in the
// message area of every frame's status bar, drawn at once; "" ends the wait,
// puts the pointer and the messages back. Calls from other threads are
// ignored.
void SHOWWAITING(const QString& text);

// Colour dialog opened on (red, green, blue); true and the chosen colour when confirmed.
bool COLORDIALOG(WINDOW* owner, int& red, int& green, int& blue);
// File dialogs: "" when cancelled. filters like "Pictures (*.bmp *.jpg)".
QString OPENFILEDIALOG(WINDOW* owner, const QString& caption, const QString& folder, const QStringList& filters);
QString SAVEFILEDIALOG(WINDOW* owner, const QString& caption, const QString& fileName, const QStringList& filters);
QString FOLDERDIALOG(WINDOW* owner, const QString& caption, const QString& folder);

// ---------------------------------------------------------------------------
// Geometry conversion between the system's y-up terms and Qt's y-down ones.

// The top-left (y-down) rectangle of a window whose bottom-left corner is
// `origin` (y up) in a canvas of height canvasHeight.
QRect SystemToQtRect(QPoint origin, QSize size, int canvasHeight);
// The bottom-left origin (y up) of a y-down rectangle.
QPoint QtRectToSystemOrigin(const QRect& rect, int canvasHeight);
// Points: y_up = canvasHeight - y_down, and back.
QPoint SystemToQtPoint(QPoint p, int canvasHeight);
QPoint QtToSystemPoint(QPoint p, int canvasHeight);
// A box of a canvas given by its bottom-left corner and size, as y-down rect.
inline QRect SystemToQtBox(const QRect& boxYUp, int canvasHeight)
{ return SystemToQtRect(boxYUp.topLeft(), boxYUp.size(), canvasHeight); }

// Dialog base units of a dialog font: average character width and character
// height in pixels ("MS Shell Dlg" maps to an installed sans font; heights at 96 dpi).
QSize DialogBaseUnits(const QString& face, int points);
// x * avgCharWidth / 4, y * charHeight / 8 (rounded as Windows' MulDiv).
QRect DialogUnitsToPixels(const QRect& dialogUnits, QSize baseUnits);
// The installed face that stands for a dialog font name.
QString DialogFontFace(const QString& face);

// Bitmap resources by name ("SPLASH_BMP", "ID_B11", "IDT_CPBITMAP") and icons by number.
bool BITMAPEXISTS(const QString& name);
QSize BITMAPSIZE(const QString& name);          // empty when unknown
