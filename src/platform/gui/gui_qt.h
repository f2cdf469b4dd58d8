// Qt side of the GUI layer, for src/platform only: the widgets behind the
// windows, and what other platform modules need to build controls of their
// own on top of CONTROL (the rich-edit control, card-object controls).
#pragma once

#include "platform/gui/gui.h"

#include <QColor>
#include <QCursor>
#include <QEventLoop>
#include <QIcon>
#include <QImage>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <map>
#include <memory>

class QButtonGroup;

// The widget that carries a window's frame (top-level window, MDI sub-window,
// control) and the one that is its canvas (client area). Null once destroyed.
QWidget* WindowWidget(const WINDOW* w);
QWidget* CanvasWidget(const WINDOW* w);

// Makes `widget` the widget of a control created by another platform module:
// the control's owner canvas becomes its parent, placed at `rectYDown` (pixels,
// y down in the owner's canvas). Call from the control's constructor.
void AttachControlWidget(CONTROL* control, WINDOW* owner, int id, const QString& name,
                         QWidget* widget, const QRect& rectYDown);

// Sends a control notification to the control's owner (BUTTONCLICK or CONTROLNOTIFY).
void NotifyOwner(CONTROL* control, int notify, int itemNo = 0);

// Resource pictures (drawn by this layer).
QImage BitmapResource(const QString& name);        // null image when unknown
bool HasBitmapResource(const QString& name);       // known by name; nothing is drawn
QImage StockToolbarImage(int buttonNo);            // 16 x 16; null when unknown
QImage PictureFromStrip(const QString& stripName, int position);   // 1-based, 16 x 16
QIcon IconResource(int number);
QCursor CursorResource(const QString& name);

// The font that stands for a dialog font, pixel height fixed at 96 dpi.
QFont DialogFont(const QString& face, int points);

// Where a top-level window of `frame`'s size goes so that it lies inside
// `area` (a screen's available area): moved only as far as needed; a window
// larger than the area keeps its top-left corner (title bar) inside it.
QPoint KeepInside(const QRect& frame, const QRect& area);

// Mapping helpers used by the widgets.
// Records where a drop was let go, for WINDOW::DROPPOSITION.
void SetDropPosition(WINDOW* w, QPoint position);
MOUSEEVENT MakeMouseEvent(const QWidget* canvas, const QPointF& pos, Qt::MouseButton button,
                          Qt::MouseButtons buttons, Qt::KeyboardModifiers mods);
KEYEVENT MakeKeyEvent(int qtKey, const QString& text, Qt::KeyboardModifiers mods, bool autoRepeat);

// Painting: draws the window's canvas through EXPOSE with a DC on `painter`.
class QPainter;
void ExposeWindow(WINDOW* w, QPainter& painter, const QRect& dirtyYDown);

struct WindowPrivate {
    WINDOW* q = nullptr;
    WINDOW* owner = nullptr;
    QString className;
    QPointer<QWidget> outer;      // frame: geometry lives here
    QPointer<QWidget> canvas;     // client area: painting and mouse
    std::shared_ptr<int> alive = std::make_shared<int>(1);
    bool destroyed = false;
    bool destroying = false;      // inside DESTROY: no more activation events
    bool closing = false;
    bool freeWhenDestroyed = false;   // left by its OWNED<T> (DETACH): frees itself once destroyed
    bool freeScheduled = false;
    int holds = 0;                // WINDOWHOLDs alive: the object is not freed
    bool freeHeld = false;        // to be freed once the last hold goes
    bool endQueued = false;
    std::map<QString, std::function<void()>> commands;
    QList<CONTROL*> controls;
    QList<WINDOW*> owned;
    MENU* contextMenu = nullptr;
    QPoint dropPosition;          // where the latest drop was let go (y up)
    // The window timer; a child of the frame widget, so it may go when that
    // widget is deleted after DESTROY.
    QPointer<QTimer> timer;
    bool timerOneShot = false;
    bool hasTemplate = false;
    DIALOGTEMPLATE tmpl;
    QSize baseUnits;              // dialog base units of the window's font
    QString pointerName;
    // controls
    int controlId = 0;
    int style = 0;                // window style bits given at creation (STYLEBORDER...)
    QString controlName;
    QString tooltip;
    QButtonGroup* radioGroup = nullptr;   // for a radio button starting a group
    // frames and dialogs
    bool modal = false;
    bool childPopup = false;
    bool fixedSize = false;       // a frame the user cannot size (SIZE still sets it)
    QColor surround;              // data window: shown around a canvas of its own size (invalid: the style's)
    int surroundMargin = 0;       // data window: a band of the surround always shown around such a canvas
    int result = 0;
    QEventLoop* loop = nullptr;
    MENU* menu = nullptr;         // shell menu bar
    TOOLBAR* toolbar = nullptr;   // shell / data window tool bar
    WINDOW* served = nullptr;     // tool bar: the window its commands go to (each unlinks the other when deleted)
    STATUSBAR* statusbar = nullptr;
    QString helpFile;
    bool isMainShell = false;

    void buildControlsFromTemplate();
    void endScreen();             // the one teardown of the widgets (DESTROY and destructor)
    void scheduleFree();          // deletes the window once the event loop has control again
    static WindowPrivate* of(const WINDOW* w) { return w ? w->priv() : nullptr; }
};

// The frame of a top-level dialog for its template's style flags: no frame
// without CAPTION; a close box only with SYSMENU; minimise and maximise boxes
// only with MINIMIZEBOX and MAXIMIZEBOX.
Qt::WindowFlags DialogFrameFlags(const QStringList& style);

// The stand-in for the user that a harness may put in place: it answers the
// layer's modal questions (message boxes, common dialogs, modal dialogs,
// pop-up menus) and is told of what the user would otherwise hear or see
// (sounds, file drags). None is put in place in the program.
class GuiAnswerer {
public:
    virtual ~GuiAnswerer() = default;
    // True while it answers everything: no box, dialog or menu is shown, no
    // sound played, no drag run. The questions below marked "while answering"
    // are asked only then.
    virtual bool Answering() const = 0;
    // While answering: the reply of a message box with the caption it
    // carries; `unanswered` is the reply of a box nobody answers (its escape
    // reply, or the default button of a box that must be answered).
    virtual int Box(const QString& caption, const QString& text, int buttons, int icon, bool mustAnswer,
                    int unanswered) = 0;
    // While answering: the colour chosen, false when the dialog is cancelled.
    virtual bool Color(int& red, int& green, int& blue) = 0;
    // While answering: the path a file or folder dialog returns ("" when
    // cancelled), given its caption and the folder or file it proposes.
    virtual QString File(const QString& caption, const QString& proposed) = 0;
    // While answering: a modal dialog starts its loop; it may set controls
    // and call ENDDIALOG (without that the dialog ends with 0).
    virtual void Modal(DIALOGWINDOW* dialog) = 0;
    // A pop-up menu (by resource name) is about to show: the item number
    // picked (0: none), or -1 to show the menu to the user.
    virtual int Popup(const QString& menuName) = 0;
    // What the user would hear or see: a beep, a tone, a file drag.
    virtual void Beep() = 0;
    virtual void Tone(int hertz, int eighteenths) = 0;
    virtual void FileDrag(const QStringList& paths) = 0;
    // Milliseconds a window timer counts for each of its seconds.
    virtual int TimerMillisecondsPerSecond() const = 0;
};
// Puts an answerer in place (null: none); the caller keeps it alive while it is.
void SetGuiAnswerer(GuiAnswerer* answerer);
GuiAnswerer* CurrentGuiAnswerer();
// True while an answerer answers everything.
bool GuiScripted();

// Enables or disables a window's widget; a disabled control passes mouse
// presses through to its window.
void SetControlEnabled(WINDOW* w, QWidget* widget, bool on);

// Runs the close sequence (QUERYCLOSE, CLOSE, DESTROY); false when refused.
bool RunCloseSequence(WINDOW* w);
