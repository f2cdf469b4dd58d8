// The lifetime rule of the GUI layer: OWNED<T> ends (DESTROY) and frees a
// window in one step, a DETACHed window frees itself once destroyed, the
// owner frees what nobody else holds, WEAK<T> empties once a window ends.
#include <gtest/gtest.h>

#include "platform/gui/gui_qt.h"
#include "support/scripted.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

namespace {

void pump()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Counts the calls of its DESTROY override and its destruction.
struct Counts {
    int destroys = 0;
    int frees = 0;
};

class Counted : public DATAWINDOW {
public:
    Counted(WINDOW* owner, Counts* counts) : DATAWINDOW(owner), counts_(counts) {}
    ~Counted() override { ++counts_->frees; }
    void DESTROY() override
    {
        if (!ISDESTROYED())
            ++counts_->destroys;
        DATAWINDOW::DESTROY();
    }
private:
    Counts* counts_;
};

class CountedControl : public CUSTOMCONTROL {
public:
    CountedControl(WINDOW* owner, int id, Counts* counts)
        : CUSTOMCONTROL(owner, id, QPoint(id % 7 * 20, id / 7 * 20), QSize(18, 18)), counts_(counts) {}
    ~CountedControl() override { ++counts_->frees; }
    void DESTROY() override
    {
        if (!ISDESTROYED())
            ++counts_->destroys;
        CUSTOMCONTROL::DESTROY();
    }
private:
    Counts* counts_;
};

class CountedDialog : public DIALOGWINDOW {
public:
    CountedDialog(WINDOW* owner, bool modal, Counts* counts)
        : DIALOGWINDOW(owner, QStringLiteral("DlgBackup"), modal), counts_(counts) {}
    ~CountedDialog() override { ++counts_->frees; }
    void DESTROY() override
    {
        if (!ISDESTROYED())
            ++counts_->destroys;
        DIALOGWINDOW::DESTROY();
    }
private:
    Counts* counts_;
};

}  // namespace

TEST(Lifetime, AnOwningPointerEndsThroughDestroyAndThenFrees)
{
    Counts counts;
    {
        auto w = MAKEOWNED<Counted>(nullptr, &counts);
        WEAK<Counted> weak = w.WEAKREF();
        ASSERT_TRUE(w);
        EXPECT_EQ(weak, w.GET());
        w.RESET();
        EXPECT_FALSE(w);
        EXPECT_FALSE(weak);
        EXPECT_EQ(counts.destroys, 1);
        EXPECT_EQ(counts.frees, 1);
        w.RESET();   // nothing more
    }
    {
        auto w = MAKEOWNED<Counted>(nullptr, &counts);   // dropped at the end of the scope
        OWNED<WINDOW> moved = std::move(w);
        EXPECT_FALSE(w);
        EXPECT_TRUE(moved);
    }
    EXPECT_EQ(counts.destroys, 2);
    EXPECT_EQ(counts.frees, 2);
    // A window destroyed while held stays a valid object until it is reset.
    auto w = MAKEOWNED<Counted>(nullptr, &counts);
    w->DESTROY();
    EXPECT_FALSE(w);
    ASSERT_NE(w.GETOBJECT(), nullptr);
    EXPECT_TRUE(w.GETOBJECT()->ISDESTROYED());
    w = MAKEOWNED<Counted>(nullptr, &counts);   // the destroyed one is freed
    EXPECT_EQ(counts.frees, 3);
    w.RESET();
    EXPECT_EQ(counts.destroys, 4);
    EXPECT_EQ(counts.frees, 4);
    pump();
}

TEST(Lifetime, AHeldWindowWhoseOwnerWentFirstIsFreedOnce)
{
    for (const bool ownerDestroyedFirst : {false, true}) {
        Counts counts;
        auto owner = MAKEOWNED<DATAWINDOW>(nullptr);
        auto child = MAKEOWNED<Counted>(owner.GET(), &counts);
        auto control = MAKEOWNED<CountedControl>(owner.GET(), 1, &counts);
        if (ownerDestroyedFirst) {
            owner->DESTROY();
            EXPECT_FALSE(child);
            EXPECT_EQ(counts.frees, 0);
        }
        owner.RESET();
        EXPECT_EQ(counts.frees, 2);
        EXPECT_EQ(child.GETOBJECT(), nullptr);
        EXPECT_EQ(control.GETOBJECT(), nullptr);
        child.RESET();     // empty: no second delete
        control.RESET();
        EXPECT_EQ(counts.frees, 2);
        pump();
    }
}

// The layout editor makes and ends its slot controls many times over.
TEST(Lifetime, ControlsMadeAndEndedInTurnLeaveNothingBehind)
{
    DIALOGWINDOW page(nullptr, QStringLiteral("DlgBackup"), false);
    const int templateControls = page.CONTROLS().size();
    QWidget* canvas = CanvasWidget(&page);
    ASSERT_NE(canvas, nullptr);
    const int widgetsBefore = canvas->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).size();
    Counts counts;
    for (int round = 0; round < 3; ++round) {
        std::vector<OWNED<CountedControl>> held;
        for (int id = 1; id <= 42; ++id)
            held.push_back(MAKEOWNED<CountedControl>(&page, 1000 + id, &counts));
        EXPECT_EQ(page.CONTROLS().size(), templateControls + 42);
        EXPECT_NE(page.CONTROLBYID(1042), nullptr);
        held.erase(held.begin() + 10);   // one slot emptied
        EXPECT_EQ(page.CONTROLBYID(1011), nullptr);
        held.clear();
        EXPECT_EQ(page.CONTROLS().size(), templateControls);
        pump();
        EXPECT_EQ(canvas->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).size(), widgetsBefore);
    }
    EXPECT_EQ(counts.destroys, 3 * 42);
    EXPECT_EQ(counts.frees, 3 * 42);
}

TEST(Lifetime, ADetachedWindowFreesItselfOnceDestroyedAndItsLoopRuns)
{
    Counts counts;
    auto owner = MAKEOWNED<DATAWINDOW>(nullptr);
    Counted* w = MAKEOWNED<Counted>(owner.GET(), &counts).DETACH();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(counts.frees, 0);   // still open: held by its owner
    WEAK<Counted> weak(w);
    // Destroyed by a handler that then runs a loop of its own: the window
    // stays an object until the loop it was destroyed in has control again.
    bool sawItDuringTheHandler = false;
    QTimer::singleShot(0, [&] {
        w->DESTROY();
        QEventLoop nested;
        QTimer::singleShot(0, &nested, [&] { nested.quit(); });
        nested.exec();
        sawItDuringTheHandler = counts.frees == 0 && w->ISDESTROYED();
    });
    QEventLoop outer;
    QTimer::singleShot(20, &outer, [&] { outer.quit(); });
    outer.exec();
    EXPECT_TRUE(sawItDuringTheHandler);
    pump();
    EXPECT_EQ(counts.destroys, 1);
    EXPECT_EQ(counts.frees, 1);
    EXPECT_FALSE(weak);
    EXPECT_TRUE(owner->OWNEDWINDOWS().isEmpty());

    // One that is still open when its owner goes is freed with the owner,
    // and a DETACH of one already destroyed frees it as well.
    MAKEOWNED<Counted>(owner.GET(), &counts).DETACH();
    auto destroyed = MAKEOWNED<Counted>(owner.GET(), &counts);
    destroyed->DESTROY();
    destroyed.DETACH();
    pump();
    EXPECT_EQ(counts.frees, 2);
    owner.RESET();
    EXPECT_EQ(counts.frees, 3);
    pump();
}

TEST(Lifetime, AWeakReferenceEmptiesWhenItsWindowEnds)
{
    Counts counts;
    auto w = MAKEOWNED<Counted>(nullptr, &counts);
    WEAK<Counted> weak(w.GET());
    WINDOWREF base = weak;
    EXPECT_EQ(base.GET(), static_cast<WINDOW*>(w.GET()));
    EXPECT_EQ(weak.AS<DATAWINDOW>(), w.GET());
    w->DESTROY();
    EXPECT_EQ(weak, nullptr);
    EXPECT_FALSE(base);
    w.RESET();
    EXPECT_EQ(weak.GET(), nullptr);
    pump();
}

// A dialog class opened by name goes through its DESTROY: a modal one when
// SHOW returns, a modeless one once it is closed.
TEST(Lifetime, DialogClassesOpenedByNameEndThroughDestroyAndAreFreed)
{
    GuiTest::SetScripted(true);
    Counts modal, modeless;
    REGISTERDIALOGCLASS(QStringLiteral("LIFETIMEMODAL"),
                        [&](WINDOW* owner) -> DIALOGWINDOW* { return new CountedDialog(owner, true, &modal); });
    REGISTERDIALOGCLASS(QStringLiteral("LIFETIMEMODELESS"),
                        [&](WINDOW* owner) -> DIALOGWINDOW* { return new CountedDialog(owner, false, &modeless); });
    DATAWINDOW owner(nullptr);
    EXPECT_TRUE(OPENDIALOGCLASS(QStringLiteral("LIFETIMEMODAL"), &owner));
    EXPECT_EQ(modal.destroys, 1);
    EXPECT_EQ(modal.frees, 1);
    EXPECT_TRUE(OPENDIALOGCLASS(QStringLiteral("LIFETIMEMODELESS"), &owner));
    ASSERT_EQ(owner.OWNEDWINDOWS().size(), 1);
    EXPECT_EQ(modeless.frees, 0);
    EXPECT_TRUE(owner.OWNEDWINDOWS().first()->CLOSEWINDOW());
    pump();
    EXPECT_EQ(modeless.destroys, 1);
    EXPECT_EQ(modeless.frees, 1);
    EXPECT_TRUE(owner.OWNEDWINDOWS().isEmpty());
    GuiTest::SetScripted(false);
}

// A window's parts (controls made for its whole life, owned windows) end
// through their own DESTROY when their window ends, and are freed with it,
// whether the window is destroyed first or only deleted.
TEST(Lifetime, AWindowEndsAndFreesItsPartsThroughTheirDestroy)
{
    for (const bool destroyFirst : {true, false}) {
        Counts counts;
        auto* owner = new DATAWINDOW(nullptr);
        new CountedControl(owner, 1, &counts);
        new CountedControl(owner, 2, &counts);
        new Counted(owner, &counts);
        if (destroyFirst) {
            owner->DESTROY();
            EXPECT_EQ(counts.destroys, 3);
            EXPECT_EQ(counts.frees, 0);
        }
        delete owner;
        EXPECT_EQ(counts.destroys, 3);
        EXPECT_EQ(counts.frees, 3);
        pump();
    }
}
