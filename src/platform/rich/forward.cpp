// FORWARDCONTROLEVENTS (see rich.h): the mouse, key, focus and context-menu
// events of a control of the GUI layer built on a Qt editor, handed on as the
// rich-edit control hands on its own.
#include "platform/rich/rich.h"

#include "platform/gui/gui_qt.h"

#include <QAbstractScrollArea>
#include <QKeyEvent>
#include <QMouseEvent>

namespace {

class ControlEventForwarder : public QObject {
public:
    ControlEventForwarder(CONTROL* c, QObject* parent) : QObject(parent), c_(c), alive_(c->priv()->alive) {}

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (alive_.expired() || c_->ISDESTROYED())
            return false;
        QWidget* w = qobject_cast<QWidget*>(watched);
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease: {
            // A scroll area's mouse events arrive at its viewport; those the
            // viewport ignores come again to the area itself.
            if (qobject_cast<QAbstractScrollArea*>(watched))
                return false;
            // Let the editor handle it first, then the control.
            auto* me = static_cast<QMouseEvent*>(e);
            const MOUSEEVENT m = MakeMouseEvent(w, me->position(), me->button(), me->buttons(), me->modifiers());
            const bool press = e->type() == QEvent::MouseButtonPress;
            QMetaObject::invokeMethod(this, [this, m, press] {
                if (alive_.expired() || c_->ISDESTROYED())
                    return;
                if (press) c_->MOUSEBUTTONDOWN(m); else c_->MOUSEBUTTONUP(m);
            }, Qt::QueuedConnection);
            return false;
        }
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            auto* ke = static_cast<QKeyEvent*>(e);
            const KEYEVENT k = MakeKeyEvent(ke->key(), ke->text(), ke->modifiers(), ke->isAutoRepeat());
            if (e->type() == QEvent::KeyPress) c_->KEYDOWN(k); else c_->KEYUP(k);
            return false;
        }
        case QEvent::FocusIn:
        case QEvent::FocusOut: {
            const bool in = e->type() == QEvent::FocusIn;
            c_->FOCUSCHANGE(in);
            if (!alive_.expired())
                NotifyOwner(c_, in ? NOTIFYSETFOCUS : NOTIFYKILLFOCUS);
            return false;
        }
        case QEvent::ContextMenu:
            if (c_->CONTEXTMENU())
                c_->CONTEXTMENU()->SHOWASPOPUP(c_);
            return true;
        default:
            return false;
        }
    }

private:
    CONTROL* c_;
    std::weak_ptr<int> alive_;
};

}  // namespace

void FORWARDCONTROLEVENTS(CONTROL* control)
{
    QWidget* w = control ? WindowWidget(control) : nullptr;
    if (!w || w->property("cvdForwarded").toBool())
        return;
    w->setProperty("cvdForwarded", true);
    auto* f = new ControlEventForwarder(control, w);
    w->installEventFilter(f);
    if (auto* area = qobject_cast<QAbstractScrollArea*>(w))
        area->viewport()->installEventFilter(f);
    w->setContextMenuPolicy(Qt::DefaultContextMenu);
}
