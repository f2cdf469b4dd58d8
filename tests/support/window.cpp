/*
 * Drives and reads windows in the tests through their Qt widgets, looked up through the GUI layer;
 * each helper does nothing, or returns an empty image or false, when the window has no widget. Key
 * presses, clicks and Alt letters are sent straight to the widget and the event queue is run after
 * them, so a test sees their effects on return; PostClick only queues its click. FILEDRAG plays a
 * file drag from the window system: an enter as it comes into a window, a move at each point, then
 * a drop or a leave, keeping the window and point between calls.
 */
#include "support/window.h"
#include "support/input.h"

#include "platform/gui/gui_qt.h"

QImage CaptureWindow(const WINDOW* w)
{
    QWidget* widget = WindowWidget(w);
    if (!widget)
        return QImage();
    // Converted to RGB32, the format the picture helpers build, so captured pixels compare
    // directly with theirs.
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

QWidget* WidgetOf(const WINDOW* w) { return WindowWidget(w); }
QWidget* CanvasOf(const WINDOW* w) { return CanvasWidget(w); }
QImage ProgramBitmap(const QString& name) { return BitmapResource(name); }

#include <QAbstractScrollArea>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QUrl>
#include <QWindow>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTextCursor>
#include <QTextEdit>

void PressReturn(const WINDOW* w)
{
    QWidget* widget = WindowWidget(w);
    if (!widget)
        return;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QCoreApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QCoreApplication::sendEvent(widget, &release);
    // Runs what the key's handlers posted, so the test sees their result on return.
    QCoreApplication::processEvents();
}

void ClickCharacter(const WINDOW* richEdit, int position)
{
    auto* edit = qobject_cast<QTextEdit*>(WindowWidget(richEdit));
    if (!edit)
        return;
    QTextCursor c(edit->document());
    c.setPosition(position);
    // A few pixels into the character, half way down its line.
    const QRect caret = edit->cursorRect(c);
    const QPointF at(caret.left() + 3, caret.center().y());
    const QPointF global = edit->viewport()->mapToGlobal(at);
    // QTextEdit takes the mouse on its viewport, in viewport coordinates; a caret at x 10 spanning
    // rows 4 to 19 gives a click at (13, 11).
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(edit->viewport(), &press);
    // The release carries no buttons still held, as a real release does.
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(edit->viewport(), &release);
    QCoreApplication::processEvents();
}

void PostClick(const WINDOW* control)
{
    QWidget* widget = WindowWidget(control);
    if (!widget)
        return;
    const QPointF at = QRectF(widget->rect()).center();
    const QPointF global = widget->mapToGlobal(at);
    // Posted, not sent, and the queue is not run: the click lands only when an event loop next
    // runs, such as a modal dialog's own loop started after this returns.
    QCoreApplication::postEvent(widget, new QMouseEvent(QEvent::MouseButtonPress, at, global, Qt::LeftButton,
                                                        Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(widget, new QMouseEvent(QEvent::MouseButtonRelease, at, global, Qt::LeftButton,
                                                        Qt::NoButton, Qt::NoModifier));
}

// Qt's own entry for a key that may be a shortcut (what its test library
// calls): the override to the focus widget, then the shortcuts of the
// application; true when a shortcut took the key.
Q_GUI_EXPORT bool qt_sendShortcutOverrideEvent(QObject* o, ulong timestamp, int k, Qt::KeyboardModifiers mods,
                                               const QString& text, bool autorep, ushort count);

void PressAlt(const WINDOW* w, QChar letter)
{
    QWidget* widget = WindowWidget(w);
    if (!widget || !letter.isLetterOrNumber())
        return;
    // The key goes to the focus widget when it lies inside the window; otherwise the canvas is
    // given focus and takes it.
    QWidget* target = QApplication::focusWidget();
    if (!target || !widget->isAncestorOf(target)) {
        target = CanvasWidget(w);
        target->setFocus(Qt::OtherFocusReason);
    }
    const QChar upper = letter.toUpper();
    // Digits map from Key_0 and letters from Key_A: 'k' becomes 'K', Key_A + 10; '7' becomes Key_0
    // + 7. The text is the lower-case letter, as typed with Alt.
    const int key = upper.isDigit() ? Qt::Key_0 + upper.digitValue() : Qt::Key_A + (upper.unicode() - 'A');
    const QString text(letter.toLower());
    // Only when no shortcut took the key is it delivered as a plain press and release.
    if (!qt_sendShortcutOverrideEvent(target, 0, key, Qt::AltModifier, text, false, 1)) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::AltModifier, text);
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::AltModifier, text);
        QApplication::sendEvent(target, &release);
    }
    QCoreApplication::processEvents();
}

bool CloseOpenPopup()
{
    QWidget* popup = QApplication::activePopupWidget();
    if (!popup)
        return false;
    // Closing one popup can leave another active beneath it, so they are closed until none is
    // left.
    while (QWidget* p = QApplication::activePopupWidget())
        p->close();
    return true;
}

FILEDRAG::FILEDRAG(const QStringList& files)
{
    QList<QUrl> urls;
    for (const QString& f : files)
        urls << QUrl::fromLocalFile(f);
    // The paths travel as local file URLs in the drag's MIME data.
    mime_.setUrls(urls);
}

FILEDRAG::~FILEDRAG() { LEAVE(); }

bool FILEDRAG::moveTo(QWindow* window, QPoint at)
{
    // Moving onto another window first leaves the one the drag was over.
    if (window_ && window_ != window)
        LEAVE();
    const bool entering = !window_;
    window_ = window;
    at_ = at;
    // As Qt's own handling of a drag from the window system: an enter when
    // the drag comes into the window, a move at each point, which carries
    // the action the window took last.
    if (entering) {
        action_ = Qt::IgnoreAction;
        QDragEnterEvent enter(at, Qt::CopyAction, &mime_, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &enter);
        if (enter.isAccepted() && enter.dropAction() != Qt::IgnoreAction)
            action_ = enter.dropAction();
    }
    QDragMoveEvent move(at, Qt::CopyAction, &mime_, Qt::LeftButton, Qt::NoModifier);
    // The move starts accepted with the window's last action, so a window that ignores the move
    // keeps its earlier answer; the result becomes the action carried by the next move.
    if (action_ != Qt::IgnoreAction) {
        move.setDropAction(action_);
        move.accept();
    }
    QCoreApplication::sendEvent(window, &move);
    action_ = move.isAccepted() ? move.dropAction() : Qt::IgnoreAction;
    accepted_ = move.isAccepted();
    QCoreApplication::processEvents();
    // True even when the window refused the drag; accepted_ holds the answer.
    return true;
}

bool FILEDRAG::OVER(const WINDOW* w)
{
    QWidget* widget = WindowWidget(w);
    if (!widget || !widget->window()->windowHandle())
        return false;
    QWidget* top = widget->window();
    // Events go to the top-level window, so the widget's centre is given in its coordinates.
    return moveTo(top->windowHandle(), widget->mapTo(top, widget->rect().center()));
}

bool FILEDRAG::OVEREMPTY(const WINDOW* w)
{
    QWidget* canvas = CanvasWidget(w);
    if (!canvas || !canvas->window()->windowHandle())
        return false;
    // Points 4 pixels apart from (2, 2) are tried: (2, 2), (6, 2), ..., until one has no child
    // widget; false when every point is covered.
    for (int y = 2; y < canvas->height(); y += 4)
        for (int x = 2; x < canvas->width(); x += 4)
            if (!canvas->childAt(x, y)) {
                QWidget* top = canvas->window();
                return moveTo(top->windowHandle(), canvas->mapTo(top, QPoint(x, y)));
            }
    return false;
}

bool FILEDRAG::DROP()
{
    if (!window_)
        return false;
    QDropEvent drop(at_, Qt::CopyAction, &mime_, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window_, &drop);
    // Cleared so that a later LEAVE, or the destructor, sends nothing after the drop.
    window_ = nullptr;
    QCoreApplication::processEvents();
    // True only when the window accepted the drop.
    return drop.isAccepted();
}

void FILEDRAG::LEAVE()
{
    if (!window_)
        return;
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(window_, &leave);
    window_ = nullptr;
    QCoreApplication::processEvents();
}
