// Keys and clicks as a user gives them, for tests above the platform: sent
// to the window's own widget (a control's editor) and handled at once.
#pragma once

#include <QChar>
#include <QMimeData>
#include <QPoint>
#include <QPointer>
#include <QStringList>

#include <memory>

class QWindow;
class WINDOW;

// Return pressed and released in the window (a dialog's edit box).
void PressReturn(const WINDOW* w);
// A left press and release a few pixels into the character at a position of
// a rich-edit control's text.
void ClickCharacter(const WINDOW* richEdit, int position);
// A left press and release in the middle of a control (a push button),
// posted to the event queue as the window system delivers a click: nothing
// is handled until the program next lets events through.
void PostClick(const WINDOW* control);
// Alt and a letter or digit as the keyboard gives it to the focus widget of
// the window (its canvas when the focus is elsewhere): first as a possible
// shortcut of the application, then, when no shortcut took it, as a key.
void PressAlt(const WINDOW* w, QChar letter);
// Closes the pop-up (an opened menu) that is showing; false when none was.
bool CloseOpenPopup();

// Files dragged from another program, as the window system brings them: the
// events go to the top-level window, which hands each to the widget under
// the point that is enabled and takes drops (a leave to the one before, an
// enter to the new one), as Qt routes a real drag.
class FILEDRAG {
public:
    explicit FILEDRAG(const QStringList& files);
    ~FILEDRAG();                 // leaves the window, when not yet dropped
    FILEDRAG(const FILEDRAG&) = delete;
    FILEDRAG& operator=(const FILEDRAG&) = delete;
    // Over the middle of the window's widget (a control); over a point of
    // its canvas where no control lies. False when no such point is found,
    // or the window is gone.
    bool OVER(const WINDOW* w);
    bool OVEREMPTY(const WINDOW* w);
    // Whether the widget under the drag took it (its last enter or move).
    bool ACCEPTED() const { return accepted_; }
    // Let go where the drag is, or taken away again; the drag then ends.
    bool DROP();
    void LEAVE();

private:
    bool moveTo(QWindow* window, QPoint at);
    QMimeData mime_;
    QPointer<QWindow> window_;
    QPoint at_;
    Qt::DropAction action_ = Qt::IgnoreAction;
    bool accepted_ = false;
};
