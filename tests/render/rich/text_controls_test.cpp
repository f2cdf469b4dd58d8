// The multi-line text controls: every press gives the focus, a right press
// sets the edit items of the control's menu.
#include "render/text_controls.h"

#include "support/window.h"

#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QMouseEvent>
#include <QTextEdit>

namespace {

class TextOwner : public DATAWINDOW {
public:
    // A window with a size and no registered commands, to own the controls.
    TextOwner() : DATAWINDOW(nullptr) { SIZE(QSize(400, 300)); }
};

// A real mouse press on the control's editor.
void Press(CONTROL* c, Qt::MouseButton button)
{
    // Mouse input of a scroll-area editor goes to its viewport, so events are sent there rather
    // than to the area. processEvents lets anything posted during the press run before the caller
    // checks counts or focus.
    auto* area = qobject_cast<QAbstractScrollArea*>(WidgetOf(c));
    ASSERT_NE(area, nullptr);
    QWidget* target = area->viewport();
    const QPointF at(5, 5);
    QMouseEvent press(QEvent::MouseButtonPress, at, target->mapToGlobal(at), button, button, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, target->mapToGlobal(at), button, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(target, &release);
    QApplication::processEvents();
}

// Inherits the wrapped control's constructors and counts each MOUSEBUTTONDOWN before passing it
// on, so the control's own handling still runs.
template <class T>
class Counting : public T {
public:
    using T::T;
    int downs = 0;
    int rightDowns = 0;
    void MOUSEBUTTONDOWN(const MOUSEEVENT& e) override
    {
        ++downs;
        if (e.ISRIGHTBUTTON())
            ++rightDowns;
        T::MOUSEBUTTONDOWN(e);
    }
};

}  // namespace

TEST(TextControls, PressesReachTheControlAfterTheEditor)
{
    TextOwner owner;
    auto* m = new Counting<MULTILINE>(&owner, 4001, QPoint(10, 10), QSize(150, 60));
    auto* b = new Counting<BBMULTILINE>(&owner, 4002, QPoint(10, 100), QSize(150, 60));
    // Real widget presses, not direct calls: two on m, one of them right, and one left press on b.
    Press(m, Qt::LeftButton);
    Press(m, Qt::RightButton);
    Press(b, Qt::LeftButton);
    EXPECT_EQ(m->downs, 2);
    EXPECT_EQ(m->rightDowns, 1);
    EXPECT_EQ(b->downs, 1);
}

// A press of either button moves the focus to the pressed panel.
TEST(TextControls, EveryPressGivesTheFocus)
{
    TextOwner owner;
    // Qt gives focus only to widgets in the active window, so the owner is shown and activated
    // before any press.
    owner.SHOW();
    QWidget* top = WidgetOf(&owner)->window();
    top->activateWindow();
    QApplication::setActiveWindow(top);
    auto* m = new MULTILINE(&owner, 4001, QPoint(10, 10), QSize(150, 60));
    auto* b = new BBMULTILINE(&owner, 4002, QPoint(10, 100), QSize(150, 60));
    m->SHOW();
    b->SHOW();
    // The steps alternate control and button, so every press must take the focus away from the
    // other control.
    struct Step { CONTROL* pressed; Qt::MouseButton button; CONTROL* other; } steps[] = {
        {m, Qt::RightButton, b},
        {b, Qt::LeftButton, m},
        {m, Qt::LeftButton, b},
        {b, Qt::RightButton, m},
    };
    for (const Step& s : steps) {
        Press(s.pressed, s.button);
        EXPECT_TRUE(s.pressed->HASFOCUS()) << s.pressed->CONTROLID() << " button " << int(s.button);
        EXPECT_FALSE(s.other->HASFOCUS()) << s.other->CONTROLID();
    }
}

TEST(TextControls, RightPressSetsTheEditItems)
{
    struct Case { const char* name; std::function<MULTILINE*(WINDOW*)> make; int cut, copy, del, undo; };
    const Case cases[] = {
        {"MULTILINE", [](WINDOW* o) { return new MULTILINE(o, 4001, QPoint(10, 10), QSize(150, 60)); }, 28370, 28371, 28373, 28368},
        {"BBMULTILINE", [](WINDOW* o) -> MULTILINE* { return new BBMULTILINE(o, 4002, QPoint(10, 10), QSize(150, 60)); }, 24614, 24615, 24617, 24604},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextOwner owner;
        MULTILINE* ctl = c.make(&owner);
        MENU* menu = ctl->MENU_();
        ASSERT_EQ(ctl->CONTEXTMENU(), menu);
        // Without the menu resource there are no items to check for this class.
        if (!menu->ISVALID())
            continue;   // the menu resource is not among the templates
        MOUSEEVENT right;
        right.BUTTON = MOUSERIGHT;
        // With no text nor selection, all four items are expected disabled.
        ctl->MOUSEBUTTONDOWN(right);
        for (int item : {c.cut, c.copy, c.del, c.undo})
            EXPECT_FALSE(menu->ISENABLED(item)) << item;
        ctl->TEXTVALUE(QStringLiteral("some text"));
        // Selecting the new text enables cut, copy and delete. Undo is not checked after this.
        ctl->SELECTALL();
        ctl->MOUSEBUTTONDOWN(right);
        for (int item : {c.cut, c.copy, c.del})
            EXPECT_TRUE(menu->ISENABLED(item)) << item;
    }
}
