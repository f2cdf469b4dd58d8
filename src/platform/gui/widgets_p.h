// Widgets that carry the windows of the GUI layer and hand Qt's events to
// the window's handlers (internal to src/platform/gui).
#pragma once

#include "platform/gui/gui_qt.h"

#include <QCloseEvent>
#include <QDialog>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QPushButton>
#include <QUrl>

#include <memory>

// Forwards the events of a Qt widget to its WINDOW. canvasRole: painting,
// mouse, keys, focus and drops; frameRole: close, move, resize, activation.
template <class Base>
class Forwarder : public Base {
public:
    using Base::Base;
    WINDOW* q = nullptr;
    bool canvasRole = true;
    bool frameRole = true;

    void detach() { q = nullptr; }

protected:
    bool live() const { return q && !q->ISDESTROYED(); }

    void paintEvent(QPaintEvent* e) override
    {
        if (canvasRole && live()) {
            QPainter p(this);
            ExposeWindow(q, p, e->rect());
        } else {
            Base::paintEvent(e);
        }
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        if (canvasRole && live()) {
            e->accept();
            q->MOUSEBUTTONDOWN(MakeMouseEvent(this, e->position(), e->button(), e->buttons(), e->modifiers()));
        } else {
            Base::mousePressEvent(e);
        }
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        if (canvasRole && live()) {
            e->accept();
            q->MOUSEBUTTONUP(MakeMouseEvent(this, e->position(), e->button(), e->buttons(), e->modifiers()));
        } else {
            Base::mouseReleaseEvent(e);
        }
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override
    {
        if (canvasRole && live()) {
            e->accept();
            q->MOUSEBUTTONDOUBLECLICK(MakeMouseEvent(this, e->position(), e->button(), e->buttons(), e->modifiers()));
        } else {
            Base::mouseDoubleClickEvent(e);
        }
    }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        if (canvasRole && live()) {
            e->accept();
            MOUSEEVENT me = MakeMouseEvent(this, e->position(), Qt::NoButton, e->buttons(), e->modifiers());
            if (me.BUTTONS != 0)
                q->MOUSEDRAG(me);
            else
                q->MOUSEMOVE(me);
        } else {
            Base::mouseMoveEvent(e);
        }
    }
    void keyPressEvent(QKeyEvent* e) override
    {
        if (canvasRole && live())
            q->KEYDOWN(MakeKeyEvent(e->key(), e->text(), e->modifiers(), e->isAutoRepeat()));
        Base::keyPressEvent(e);
    }
    void keyReleaseEvent(QKeyEvent* e) override
    {
        if (canvasRole && live())
            q->KEYUP(MakeKeyEvent(e->key(), e->text(), e->modifiers(), e->isAutoRepeat()));
        Base::keyReleaseEvent(e);
    }
    void focusInEvent(QFocusEvent* e) override
    {
        Base::focusInEvent(e);
        if (canvasRole && live())
            q->FOCUSCHANGE(true);
    }
    void focusOutEvent(QFocusEvent* e) override
    {
        Base::focusOutEvent(e);
        if (canvasRole && live())
            q->FOCUSCHANGE(false);
    }
    void resizeEvent(QResizeEvent* e) override
    {
        Base::resizeEvent(e);
        if (frameRole && live())
            q->RESIZE();
    }
    void moveEvent(QMoveEvent* e) override
    {
        Base::moveEvent(e);
        if (frameRole && live())
            q->MOVE();
    }
    void closeEvent(QCloseEvent* e) override
    {
        if (frameRole && live()) {
            e->ignore();
            RunCloseSequence(q);
        } else {
            Base::closeEvent(e);
        }
    }
    void changeEvent(QEvent* e) override
    {
        Base::changeEvent(e);
        if (e->type() == QEvent::ActivationChange && frameRole && live() && this->isWindow()) {
            if (this->isActiveWindow())
                q->ACTIVATE();
            else
                q->DEACTIVATE();
        }
    }
    static QStringList droppedFiles(const QMimeData* mime)
    {
        QStringList files;
        for (const QUrl& u : mime->urls())
            if (u.isLocalFile())
                files << u.toLocalFile();
        return files;
    }
    void dragEnterEvent(QDragEnterEvent* e) override
    {
        if (canvasRole && live() && e->mimeData()->hasUrls()) {
            if (q->DRAGOVER(droppedFiles(e->mimeData())))
                e->acceptProposedAction();
            else
                e->ignore();
        } else {
            Base::dragEnterEvent(e);
        }
    }
    void dragLeaveEvent(QDragLeaveEvent* e) override
    {
        if (canvasRole && live())
            q->DRAGLEAVE();
        else
            Base::dragLeaveEvent(e);
    }
    void dropEvent(QDropEvent* e) override
    {
        if (canvasRole && live() && e->mimeData()->hasUrls()) {
            const QStringList files = droppedFiles(e->mimeData());
            e->acceptProposedAction();
            SetDropPosition(q, QtToSystemPoint(e->position().toPoint(), this->height()));
            if (!files.isEmpty())
                q->DROP(files);
        } else {
            Base::dropEvent(e);
        }
    }
};

using CanvasW = Forwarder<QWidget>;

class DialogW : public Forwarder<QDialog> {
public:
    using Forwarder<QDialog>::Forwarder;
protected:
    void reject() override { close(); }   // Escape: the window's close sequence
    // Return presses the default button (a template's DEFAULT push button),
    // also while the dialog runs without being shown (scripted answers).
    void keyPressEvent(QKeyEvent* e) override
    {
        const bool plain = !(e->modifiers() & ~Qt::KeypadModifier);
        if (plain && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)) {
            for (QPushButton* b : findChildren<QPushButton*>()) {
                if (b->isDefault() && b->isEnabled() && b->isVisibleTo(this)) {
                    e->accept();
                    b->click();
                    return;
                }
            }
        }
        Forwarder<QDialog>::keyPressEvent(e);
    }
};

using MainW = Forwarder<QMainWindow>;
using FrameW = Forwarder<QFrame>;   // a bordered control's frame around its canvas
using SubW = Forwarder<QMdiSubWindow>;

// Detaches whichever forwarder the widget is.
void DetachForwarder(QWidget* w);

// The application's style with the pictures of the tool-bar extension
// buttons (which every menu bar and tool bar makes when it is built) read
// only when one is first drawn: reading them at once would load every
// picture-format plug-in of Qt while the main window is still being built.
// Its scroll bars draw a light track and a darker thumb, whatever the
// platform's style. Installed on an application the GUI layer creates
// (toolbar.cpp).
void InstallProgramStyle();

// The faces the program's windows draw with (the three families the system
// maps, in the ways the drawing surface and the rich text ask for them) made
// ready soon after the main window `window` is on the screen, while the
// program waits for the user, so that the first window that draws text
// does not wait for the font database's first look-ups (fontwarm.cpp).
// Nothing is made once `alive` (the frame's) has expired.
void WarmFontsWhenShown(QWidget* window, std::weak_ptr<int> alive);
