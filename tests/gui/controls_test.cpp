// Standard controls: lists, edits with word wrap, check boxes, the status bar.
#include <gtest/gtest.h>

#include "platform/gui/gui_qt.h"
#include "support/scripted.h"

#include <QAbstractScrollArea>
#include <QComboBox>
#include <QListWidget>
#include <QScrollBar>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>

TEST(ListBox, SortedListsIgnoreLetterCaseAndFindByText)
{
    DIALOGWINDOW dlg(nullptr, "DlgBackup", false);
    LISTBOX sorted(&dlg, 200, "LISTBOX1", QPoint(0, 0), QSize(100, 80), true);
    sorted.FILLUSING({"numbers", "Animals", "bingo", "Zoo", "apple"});
    QStringList order;
    for (int i = 1; i <= sorted.ITEMCOUNT(); ++i)
        order << sorted.GETITEM(i);
    EXPECT_EQ(order, QStringList({"Animals", "apple", "bingo", "numbers", "Zoo"}));
    EXPECT_EQ(sorted.FINDITEM("BINGO"), 3);
    EXPECT_EQ(sorted.FINDITEM("BINGO", false), 0);
    EXPECT_EQ(sorted.CURRENTITEMNO(), 0);
    EXPECT_TRUE(sorted.CURRENTITEM("Zoo"));
    EXPECT_EQ(sorted.CURRENTITEMNO(), 5);
    EXPECT_FALSE(sorted.CURRENTITEM("missing"));
    EXPECT_EQ(sorted.CURRENTITEM(), "Zoo");
    EXPECT_TRUE(sorted.DELETEITEM(1));
    EXPECT_FALSE(sorted.DELETEITEM(9));
    EXPECT_EQ(sorted.GETITEM(1), "apple");
    EXPECT_EQ(sorted.GETITEM(0), "");

    LISTBOX plain(&dlg, 201, "LISTBOX2", QPoint(0, 0), QSize(100, 80));
    plain.FILLUSING({"b", "a"});
    EXPECT_EQ(plain.GETITEM(1), "b");
}

// Entries added one by one to a sorted list land where a walk from the top
// puts them: after every entry that sorts before or equal to them, ignoring
// letter case, so entries equal but for case keep the order they came in.
TEST(ListBox, SortedListOfManyEntriesKeepsInsertionOrderAmongEquals)
{
    DIALOGWINDOW dlg(nullptr, "DlgBackup", false);
    LISTBOX sorted(&dlg, 200, "LISTBOX1", QPoint(0, 0), QSize(100, 80), true);
    // The reference: the walk from the top over a plain list of texts.
    QStringList expected;
    auto walk = [&expected](const QString& text) {
        int at = 0;
        while (at < expected.size() && QString::compare(expected[at], text, Qt::CaseInsensitive) <= 0)
            ++at;
        expected.insert(at, text);
    };
    const QStringList stems = {"Layout", "layout", "LAYOUT", "b", "", " ", "\u00e9t\u00e9", "Zebra", "10", "9", "a-b", "a_b"};
    quint32 seed = 12345;
    for (int i = 0; i < 3000; ++i) {
        seed = seed * 1103515245u + 12345u;
        const QString& stem = stems[(seed >> 16) % stems.size()];
        const QString text = (seed >> 8) % 3 == 0 ? stem : stem + QString::number((seed >> 4) % 50);
        sorted.ADDITEM(text, QString::number(i));
        walk(text);
    }
    // An entry renamed out of order: later entries still go where the walk puts them.
    ASSERT_TRUE(sorted.SETITEM(2, "zzz rename"));
    expected[1] = "zzz rename";
    for (const char* text : {"Layout7", "a", "zzz", "LAYOUT"}) {
        sorted.ADDITEM(text);
        walk(text);
    }
    ASSERT_EQ(sorted.ITEMCOUNT(), expected.size());
    QStringList order;
    for (int i = 1; i <= sorted.ITEMCOUNT(); ++i)
        order << sorted.GETITEM(i);
    EXPECT_EQ(order, expected);
    // Equal texts keep the order they were added in: their values rise.
    int last = -1;
    for (int i = 1; i <= sorted.ITEMCOUNT(); ++i) {
        if (sorted.GETITEM(i).compare("layout", Qt::CaseInsensitive) != 0 || sorted.GETITEMVALUE(i) == sorted.GETITEM(i))
            continue;
        const int value = sorted.GETITEMVALUE(i).toInt();
        EXPECT_GT(value, last);
        last = value;
    }
    EXPECT_GE(last, 0);
    // Cleared, the list is in order again.
    sorted.CLEAR();
    sorted.FILLUSING({"b", "C", "a"});
    EXPECT_EQ(sorted.GETITEM(1), "a");
    EXPECT_EQ(sorted.GETITEM(3), "C");
}

TEST(MultiLineEdit, WrapsAtItsWidthEvenWhileHidden)
{
    DATAWINDOW holder(nullptr, "MHold");
    EXPECT_FALSE(holder.ISVISIBLE());
    MULTILINEEDIT narrow(&holder, 100, "MLE", QPoint(0, 0), QSize(90, 200));
    narrow.SETFONT("Arial", 12);
    const QString text = "The quick brown fox jumps over the lazy dog again and again";
    narrow.TEXTVALUE(text);
    const int lines = narrow.LINECOUNT();
    EXPECT_GT(lines, 2);
    QString joined;
    for (int i = 1; i <= lines; ++i)
        joined += narrow.LINE(i);
    EXPECT_EQ(joined, text);
    EXPECT_EQ(narrow.LINE(lines + 1), "");

    MULTILINEEDIT wide(&holder, 101, "MLE2", QPoint(0, 0), QSize(2000, 200));
    wide.SETFONT("Arial", 12);
    wide.TEXTVALUE(text + "\nsecond paragraph");
    EXPECT_EQ(wide.LINECOUNT(), 2);
    EXPECT_EQ(wide.LINE(2), "second paragraph");
    // A larger font wraps into more lines at the same width.
    narrow.SETFONT("Arial", 24);
    EXPECT_GT(narrow.LINECOUNT(), lines);
}

// Built in code, the edit can go without its border, and then wraps at its
// whole width as a template edit with NOBORDER does.
TEST(MultiLineEdit, WithoutItsBorderTheTextHasTheWholeWidth)
{
    DATAWINDOW holder(nullptr, "MHold");
    MULTILINEEDIT framed(&holder, 100, "MLE", QPoint(0, 0), QSize(120, 200));
    MULTILINEEDIT bare(&holder, 101, "MLE2", QPoint(0, 0), QSize(120, 200));
    EXPECT_TRUE(bare.BORDER());
    bare.BORDER(false);
    EXPECT_FALSE(bare.BORDER());
    EXPECT_TRUE(framed.BORDER());
    bool sawTheDifference = false;
    const QString text(100, QLatin1Char('l'));   // wraps anywhere, a few pixels a letter
    framed.TEXTVALUE(text);
    bare.TEXTVALUE(text);
    for (int width = 60; width <= 200; ++width) {
        framed.SIZE(QSize(width, 200));
        bare.SIZE(QSize(width, 200));
        // Never more lines without the border; at some widths one line less.
        EXPECT_LE(bare.LINECOUNT(), framed.LINECOUNT()) << width;
        sawTheDifference = sawTheDifference || bare.LINECOUNT() < framed.LINECOUNT();
    }
    EXPECT_TRUE(sawTheDifference);
    bare.BORDER(true);
    EXPECT_EQ(bare.LINECOUNT(), framed.LINECOUNT());
}

TEST(MultiLineEdit, SelectionAndUndoState)
{
    DIALOGWINDOW dlg(nullptr, "DlgBackup", false);
    MULTILINEEDIT e(&dlg, 300, "MLE", QPoint(0, 0), QSize(100, 50));
    EXPECT_FALSE(e.HASSELECTION());
    e.TEXTVALUE("abc");
    e.SELECTALL();
    EXPECT_TRUE(e.HASSELECTION());
    e.CLEAR();
    EXPECT_EQ(e.TEXTVALUE(), "");
    EXPECT_TRUE(e.CANUNDO());
    e.UNDO();
    EXPECT_EQ(e.TEXTVALUE(), "abc");
}

TEST(ComboBox, CurrentEntryWhileTheListIsOpenIsTheHighlightedOne)
{
    DIALOGWINDOW dlg(nullptr, "DlgBackup", false);
    COMBOBOX c(&dlg, 400, "COMBOBOX1", QPoint(0, 0), QSize(100, 100));
    c.FILLUSING({"one", "two", "three"});
    EXPECT_EQ(c.CURRENTITEMNO(), 0);
    c.CURRENTITEMNO(1);
    c.SHOWLIST(true);
    auto* qc = qobject_cast<QComboBox*>(WindowWidget(&c));
    emit qc->highlighted(2);
    EXPECT_EQ(c.CURRENTITEMNO(), 3);
    c.SHOWLIST(false);
    EXPECT_EQ(c.CURRENTITEMNO(), 1);
    EXPECT_EQ(c.CURRENTITEM(), "one");
}

TEST(CheckBox, StateAndClicksReachTheOwner)
{
    struct Owner : DIALOGWINDOW {
        Owner() : DIALOGWINDOW(nullptr, "SysSetDlg", true) {}
        QStringList clicks;
        void BUTTONCLICK(const CONTROLEVENT& e) override { clicks << e.NAME; DIALOGWINDOW::BUTTONCLICK(e); }
    } dlg;
    auto* box = dlg.CONTROLNAMED<CHECKBOX>("CHECKBOX1");
    EXPECT_FALSE(box->CHECKED());
    box->CHECKED(true);
    EXPECT_TRUE(box->CHECKED());
    EXPECT_TRUE(dlg.clicks.isEmpty());   // setting by code is no click
    dlg.CONTROLNAMED<PUSHBUTTON>("PushButton3")->CLICK();
    EXPECT_EQ(dlg.clicks, QStringList({"PUSHBUTTON3"}));
    dlg.CONTROLNAMED<PUSHBUTTON>("PushButton3")->DISABLE();
    dlg.CONTROLNAMED<PUSHBUTTON>("PushButton3")->CLICK();
    EXPECT_EQ(dlg.clicks.size(), 1);   // a disabled button cannot be clicked
}

TEST(StatusBar, MessageAreasAndClock)
{
    SHELLWINDOW shell;
    EXPECT_EQ(shell.GETSTATUSBAR(), nullptr);
    shell.ENABLESTATUSBAR(true);
    STATUSBAR* bar = shell.GETSTATUSBAR();
    ASSERT_NE(bar, nullptr);
    bar->SETMESSAGE("Ready");
    bar->PERMANENTTEXT("SELECT MODE - Click '?' for options");
    bar->CONTROLTEXT("X: 10 Y: 20");
    EXPECT_EQ(bar->MESSAGE(), "Ready");
    EXPECT_EQ(bar->PERMANENTTEXT(), "SELECT MODE - Click '?' for options");
    EXPECT_EQ(bar->CONTROLTEXT(), "X: 10 Y: 20");
    EXPECT_FALSE(bar->ISTIMEDISPLAYED());
    bar->DISPLAYTIME(true);
    EXPECT_TRUE(bar->ISTIMEDISPLAYED());
    EXPECT_FALSE(bar->TIMETEXT().isEmpty());
    // Hours, minutes and seconds; no time zone name.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{1,2}:\\d{2}:\\d{2}( ?[AaPp]\\.?[Mm]\\.?)?$")).match(bar->TIMETEXT()).hasMatch())
        << bar->TIMETEXT().toStdString();
    shell.ENABLESTATUSBAR(true);   // a second call keeps the same bar
    EXPECT_EQ(shell.GETSTATUSBAR(), bar);
}

TEST(StatusBar, ClockTickAfterTheFrameIsGoneIsHarmless)
{
    // The frame's widgets are removed by the event loop after the frame
    // object is deleted; a clock tick in between must not reach the deleted
    // status bar.
    auto* shell = new SHELLWINDOW;
    shell->ENABLESTATUSBAR(true);
    shell->GETSTATUSBAR()->DISPLAYTIME(true);
    QPointer<QWidget> frame = WindowWidget(shell);
    ASSERT_TRUE(frame);
    delete shell;
    ASSERT_TRUE(frame);   // still waiting for the event loop
    // No clock keeps running in the leftover widgets ...
    for (QTimer* t : frame->findChildren<QTimer*>())
        EXPECT_FALSE(t->isActive());
    // ... and a tick forced now reaches nothing that is gone.
    for (QTimer* t : frame->findChildren<QTimer*>())
        t->start(0);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    EXPECT_FALSE(frame);
}

TEST(Bitmaps, FixedBitmapTakesItsPictureByName)
{
    DIALOGWINDOW splash(nullptr, "SplashScreen", false);
    auto* pic = splash.CONTROLNAMED<FIXEDBITMAP>("BITMAP1");
    ASSERT_NE(pic, nullptr);
    EXPECT_EQ(pic->BITMAP(), "SPLASH_BMP");
    EXPECT_FALSE(pic->BITMAP("NO_SUCH_BITMAP"));
    EXPECT_TRUE(pic->BITMAP("id_b11"));
}

TEST(Controls, ADisabledControlLetsMousePressesReachItsWindow)
{
    DIALOGWINDOW dlg(nullptr, "DlgBackup", false);
    auto* yes = dlg.CONTROLNAMED<PUSHBUTTON>("PUSHBUTTON2");
    QWidget* canvas = CanvasWidget(&dlg);
    const QPoint inside = WindowWidget(yes)->geometry().center();
    EXPECT_EQ(canvas->childAt(inside), WindowWidget(yes));
    yes->DISABLE();
    EXPECT_FALSE(yes->ISENABLED());
    EXPECT_EQ(canvas->childAt(inside), nullptr);
    yes->ENABLE();
    EXPECT_EQ(canvas->childAt(inside), WindowWidget(yes));
}

namespace {
class Scroller : public DATAWINDOW {
public:
    using DATAWINDOW::DATAWINDOW;
    int vertical = 0, horizontal = 0;
    void VERTICALSCROLL() override { ++vertical; }
    void HORIZONTALSCROLL() override { ++horizontal; }
};
}  // namespace

TEST(DataWindow, ACanvasLargerThanTheWindowScrolls)
{
    SHELLWINDOW shell;
    WindowWidget(&shell)->resize(600, 400);
    WindowWidget(&shell)->show();
    auto* w = new Scroller(&shell);
    w->SIZE(QSize(300, 200));
    w->SHOW();
    w->CANVASSIZE(QSize(800, 900));
    EXPECT_EQ(w->CANVASAREA(), QRect(0, 0, 800, 900));
    CUSTOMCONTROL c(w, 1, QPoint(10, 5), QSize(20, 20));
    EXPECT_EQ(WindowWidget(&c)->geometry(), QRect(10, 900 - 5 - 20, 20, 20));
    QCoreApplication::processEvents();
    auto* area = WindowWidget(w)->findChild<QAbstractScrollArea*>("cvdCanvasScroll");
    ASSERT_NE(area, nullptr);
    area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
    EXPECT_EQ(w->vertical, 1);
    EXPECT_GT(w->SCROLLPOSITION().y(), 0);
    // Controls keep their canvas positions while scrolled.
    EXPECT_EQ(c.ORIGIN(), QPoint(10, 5));
    w->CANVASSIZE(QSize());
    EXPECT_EQ(w->SCROLLPOSITION(), QPoint(0, 0));
    shell.DESTROY();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(CommonDialogs, FileDragsThroughTheHooks)
{
    GuiTest::SetScripted(true);
    DIALOGWINDOW dlg(nullptr, "DlgBackup", false);
    dlg.STARTFILEDRAG({"/tmp/a.bmp", "/tmp/b.jpg"});
    dlg.STARTFILEDRAG({});
    ASSERT_FALSE(GuiTest::FileDragsStarted().isEmpty());
    EXPECT_EQ(GuiTest::FileDragsStarted().last(), QStringList({"/tmp/a.bmp", "/tmp/b.jpg"}));
    GuiTest::SetScripted(false);
}

TEST(ListBox, ValuesTravelWithEntriesAndOnlyTheUsersChoiceNotifies)
{
    struct Owner : DIALOGWINDOW {
        Owner() : DIALOGWINDOW(nullptr, "DlgBackup", false) {}
        QList<int> selects, clicks;
        void LISTBOXSELECT(const CONTROLEVENT& e) override { selects << e.ITEMNO; }
        void LISTBOXCLICK(const CONTROLEVENT& e) override { clicks << e.ITEMNO; }
    } dlg;
    LISTBOX formats(&dlg, 108, "LISTBOX2", QPoint(0, 0), QSize(100, 80), true);
    formats.ADDITEM("Three-on stationery", "BI31");
    formats.ADDITEM("one-on stationery", "BI11");
    formats.ADDITEM("plain");
    EXPECT_EQ(formats.GETITEM(1), "one-on stationery");
    EXPECT_EQ(formats.GETITEMVALUE(1), "BI11");
    EXPECT_EQ(formats.GETITEMVALUE(2), "plain");
    formats.CURRENTITEMNO(3);
    EXPECT_EQ(formats.CURRENTITEMVALUE(), "BI31");
    EXPECT_TRUE(formats.SETITEM(3, "Renamed", "BI32"));
    EXPECT_EQ(formats.CURRENTITEMVALUE(), "BI32");
    formats.DELETEITEM(1);
    formats.CLEAR();
    EXPECT_TRUE(dlg.selects.isEmpty());   // the program's own changes notify nobody
    formats.ADDITEM("x", "X1");
    auto* lw = qobject_cast<QListWidget*>(WindowWidget(&formats));
    lw->setCurrentRow(0);                  // as a user's click does
    emit lw->itemDoubleClicked(lw->item(0));
    EXPECT_EQ(dlg.selects, QList<int>({1}));
    EXPECT_EQ(dlg.clicks, QList<int>({1}));
}

// An up-down control: the right or upper arrow increases, the other
// decreases, within the range; the owner is told of each step.
TEST(Spinner, ArrowsOnlyStepTheValueAndTellTheOwner)
{
    struct Owner : DATAWINDOW {
        Owner() : DATAWINDOW(nullptr) {}
        void CONTROLNOTIFY(const CONTROLEVENT& e) override
        {
            if (e.NOTIFY == NOTIFYVALUECHANGE)
                names << e.NAME;
        }
        QStringList names;
    } owner;
    struct Case {
        int kind;
        QPoint up, down;   // where the increasing and the decreasing arrow lie (y down)
        int upKey, downKey;
    } cases[] = {
        {SPINLEFTRIGHT, QPoint(45, 6), QPoint(5, 6), Qt::Key_Right, Qt::Key_Left},
        {SPINUPDOWN, QPoint(6, 4), QPoint(6, 26), Qt::Key_Up, Qt::Key_Down},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        owner.names.clear();
        const QSize size = c.kind == SPINLEFTRIGHT ? QSize(50, 12) : QSize(12, 30);
        SPINNER spin(&owner, 300 + c.kind, "SPIN", QPoint(0, 0), size, c.kind);
        spin.RANGE(-2, 2);
        spin.VALUE(0);
        QWidget* w = WindowWidget(&spin);
        ASSERT_NE(w, nullptr);
        w->resize(size);
        auto press = [w](QPoint at) {
            QMouseEvent down(QEvent::MouseButtonPress, QPointF(at), w->mapToGlobal(QPointF(at)), Qt::LeftButton,
                             Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(w, &down);
            QMouseEvent up(QEvent::MouseButtonRelease, QPointF(at), w->mapToGlobal(QPointF(at)), Qt::LeftButton,
                           Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(w, &up);
        };
        press(c.up);
        EXPECT_EQ(spin.VALUE(), 1);
        press(c.up);
        press(c.up);
        EXPECT_EQ(spin.VALUE(), 2);   // held at the top of the range
        press(c.down);
        EXPECT_EQ(spin.VALUE(), 1);
        QKeyEvent key(QEvent::KeyPress, c.downKey, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &key);
        EXPECT_EQ(spin.VALUE(), 0);
        QKeyEvent keyUp(QEvent::KeyPress, c.upKey, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &keyUp);
        EXPECT_EQ(spin.VALUE(), 1);
        EXPECT_EQ(owner.names, QStringList({"SPIN", "SPIN", "SPIN", "SPIN", "SPIN"}));
    }
}

TEST(DialogButtons, OkEndsOnceAcceptedAndCancelEndsWithZero)
{
    struct Rename : DIALOGWINDOW {
        explicit Rename(QList<bool> answers) : DIALOGWINDOW(nullptr, "DlgRename", false), answers(std::move(answers)) {}
        QList<bool> answers;      // what accept says, in turn
        int asked = 0;
        QStringList handled;      // the clicks the helper took
        void BUTTONCLICK(const CONTROLEVENT& e) override
        {
            DIALOGWINDOW::BUTTONCLICK(e);
            if (OKCANCELCLICK(this, e, [this] { return answers.value(asked++, true); }))
                handled << e.NAME;
        }
    };
    struct Case {
        QStringList clicks;
        QList<bool> answers;
        bool ended;
        int result;
        int asked;
        int handled;
    };
    const Case cases[] = {
        {{"PUSHBUTTON2"}, {}, true, 0, 0, 1},                             // Cancel asks nothing
        {{"PUSHBUTTON1"}, {true}, true, 1, 1, 1},                         // OK accepted
        {{"PUSHBUTTON1"}, {false}, false, 0, 1, 1},                       // refused: stays open
        {{"PUSHBUTTON1", "PUSHBUTTON1"}, {false, true}, true, 1, 2, 2},   // refused, then accepted
        {{"PUSHBUTTON1", "PUSHBUTTON2"}, {false}, true, 0, 1, 2},         // refused, then cancelled
    };
    for (const Case& c : cases) {
        Rename dlg(c.answers);
        for (const QString& b : c.clicks)
            dlg.CONTROLNAMED<PUSHBUTTON>(b)->CLICK();
        SCOPED_TRACE(c.clicks.join(' ').toStdString());
        EXPECT_EQ(dlg.ISDESTROYED(), c.ended);
        EXPECT_EQ(dlg.RESULT(), c.result);
        EXPECT_EQ(dlg.asked, c.asked);
        EXPECT_EQ(dlg.handled.size(), c.handled);
    }
    // A click on any other control is not the helper's.
    Rename other({});
    CONTROLEVENT e;
    e.NAME = "SINGLELINEEDIT1";
    EXPECT_FALSE(OKCANCELCLICK(&other, e, [] { return true; }));
    EXPECT_FALSE(other.ISDESTROYED());
}
