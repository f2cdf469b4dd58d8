// Tool bar: strips, bands, pressed and enabled states by command number,
// clicks sent as commands, font boxes with their list notifications.
#include <gtest/gtest.h>

#include "platform/gui/gui_qt.h"
#include "platform/gui/widgets_p.h"

#include <QAction>
#include <QApplication>
#include <QMenuBar>
#include <QProxyStyle>
#include <QStyle>
#include <QComboBox>
#include <QLineEdit>
#include <QKeyEvent>
#include <QCoreApplication>
#include <QToolBar>
#include <QScrollBar>

namespace {

QStringList g_ran;

class ToolbarFrame : public SHELLWINDOW {
public:
    ToolbarFrame()
    {
        registerCommand("SAVE", &ToolbarFrame::SAVE);
        registerCommand("FONTBOLD", &ToolbarFrame::FONTBOLD);
    }
    void SAVE() { g_ran << "SAVE"; }
    // Toggles its own button, as the layout window's style commands do.
    void FONTBOLD()
    {
        TOOLBAR* tb = GETTOOLBAR();
        if (tb->ISCLICKED(13130, "SUBTOOLBAR"))
            tb->UNCLICKITEM(13130, "SUBTOOLBAR");
        else
            tb->CLICKITEM(13130, "SUBTOOLBAR");
        g_ran << "FONTBOLD";
    }
};

class FaceBox : public COMBOBOXEX {
public:
    using COMBOBOXEX::COMBOBOXEX;
    QStringList seen;
    void DROPDOWN() override { seen << "dropdown"; }
    void CLOSEUP() override { seen << "closeup"; }
    void SELENDOK() override { seen << "selendok:" + CURRENTITEM(); }
};

class Bar : public TOOLBAR {
public:
    QList<int> notes;
    void CONTROLNOTIFY(const CONTROLEVENT& e) override { notes << e.NOTIFY; }
};

QAction* actionFor(TOOLBAR* tb, const QString& strip, int command)
{
    auto* s = WindowWidget(tb)->findChild<QToolBar*>(strip);
    if (!s)
        return nullptr;
    for (QAction* a : s->actions())
        if (a->data().toInt() == command && !a->isSeparator())
            return a;
    return nullptr;
}

struct ToolbarTest : ::testing::Test {
    void SetUp() override
    {
        g_ran.clear();
        menu.REGISTERITEM(13115, HYPERLABEL{"SAVE", "&Save changes", "", ""});
        menu.REGISTERITEM(13130, HYPERLABEL{"FONTBOLD", "&Bold", "", ""});
        shell.SETMENU(&menu);
        tb = new Bar();
        // The main window's layout: main strip, two font boxes, a second strip.
        const int mainStrip[][2] = {{0, 0}, {4, 13115}, {5, 13117}, {0, 0}, {136, 13121}, {135, 13122},
                                    {140, 13124}, {137, 13123}, {27, 13119}, {0, 0}};
        const int picture[] = {0, 0, 0, 0, 4, 3, 8, 5, 0, 0};
        for (int i = 0; i < 10; ++i) {
            tb->APPENDITEM(mainStrip[i][0], mainStrip[i][1], picture[i] ? "IDT_CPBITMAP" : "", picture[i]);
            tb->ADDTIPTEXT(mainStrip[i][0], mainStrip[i][1], QString("tip %1").arg(mainStrip[i][1]));
        }
        shell.SETTOOLBAR(tb);
        face = new FaceBox(tb, 4711, QPoint(0, 0), QSize(22, 250), 2, 256);
        face->FILLUSING({"Arial", "Courier New", "Times New Roman"});
        size = new COMBOBOXEX(tb, 4712, QPoint(0, 0), QSize(22, 140), 2, 256);
        size->FILLUSING({"5", "6", "72"});
        EXPECT_TRUE(tb->ADDBAND("FNAME", face, -1, 160, 22, "Font:"));
        EXPECT_TRUE(tb->ADDBAND("FSIZE", size, -1, 40, 22, "size:"));
        EXPECT_TRUE(tb->ADDSUBTOOLBARBAND("SUBTOOLBAR", -1, 230, 2304));
        const int sub[][2] = {{0, 0}, {85, 13133}, {8, 13130}, {9, 13131}, {10, 13132}, {0, 0},
                              {21, 13111}, {22, 13112}, {23, 13113}, {24, 13114}, {120, 13116}};
        for (const auto& s : sub) {
            tb->APPENDITEM(s[0], s[1], "", 0, "SUBTOOLBAR");
            tb->ADDTIPTEXT(s[0], s[1], "tip", "SUBTOOLBAR");
        }
        tb->FLAT(true);
        tb->BUTTONSTYLE(1);
        tb->ENABLEDRAG(false);
        tb->HIDE();
    }
    void TearDown() override
    {
        shell.SETTOOLBAR(nullptr);
        delete tb;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    ToolbarFrame shell;
    MENU menu{"StandardShellMenu"};
    Bar* tb = nullptr;
    FaceBox* face = nullptr;
    COMBOBOXEX* size = nullptr;
};

}  // namespace

TEST_F(ToolbarTest, StripsAndBandsInOrder)
{
    EXPECT_EQ(tb->BANDNAMES(), QStringList({"MAINTOOLBAR", "FNAME", "FSIZE", "SUBTOOLBAR"}));
    EXPECT_EQ(tb->ITEMCOMMANDS(), QList<int>({0, 13115, 13117, 0, 13121, 13122, 13124, 13123, 13119, 0}));
    EXPECT_EQ(tb->ITEMCOMMANDS("subtoolbar"),
              QList<int>({0, 13133, 13130, 13131, 13132, 0, 13111, 13112, 13113, 13114, 13116}));
    EXPECT_EQ(tb->ITEMBUTTONS().count(0), 3);
    EXPECT_EQ(tb->BANDCONTROL("FNAME"), face);
    EXPECT_EQ(tb->TIPTEXT(13121), "tip 13121");
    EXPECT_FALSE(tb->ADDSUBTOOLBARBAND("SUBTOOLBAR"));   // a strip name is used once
    EXPECT_FALSE(tb->ADDBAND("NOCONTROL", nullptr));
    // Every button has a picture.
    for (int c : {13115, 13121, 13124, 13119})
        EXPECT_FALSE(actionFor(tb, "MAINTOOLBAR", c)->icon().isNull()) << c;
    for (int c : {13133, 13130, 13114, 13116})
        EXPECT_FALSE(actionFor(tb, "SUBTOOLBAR", c)->icon().isNull()) << c;
}

TEST_F(ToolbarTest, PicturesAreTheStockAndStripPicturesWhenDrawn)
{
    // The pictures are played when first drawn: what a button draws is the
    // stock picture of its number, or its picture of the strip.
    auto drawn = [](QAction* a) { return a->icon().pixmap(QSize(16, 16)).toImage().convertToFormat(QImage::Format_ARGB32); };
    const QImage save = drawn(actionFor(tb, "MAINTOOLBAR", 13115));
    EXPECT_EQ(save, StockToolbarImage(4).convertToFormat(QImage::Format_ARGB32));
    const QImage mode = drawn(actionFor(tb, "MAINTOOLBAR", 13121));
    EXPECT_EQ(mode, PictureFromStrip("IDT_CPBITMAP", 4).convertToFormat(QImage::Format_ARGB32));
    EXPECT_NE(save, mode);
    // A button without a picture shows its number.
    tb->APPENDITEM(9999, 13999, QStringLiteral("NO_SUCH_STRIP"), 1);
    QAction* none = actionFor(tb, "MAINTOOLBAR", 13999);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->text(), "9999");
    EXPECT_TRUE(none->icon().pixmap(QSize(16, 16)).isNull());
    EXPECT_TRUE(none->icon().isNull());
}

TEST_F(ToolbarTest, ADisabledButtonLooksDisabledWhateverItsColours)
{
    // Black-and-white pictures (the arrow of "Select object", the grid of
    // "Select Set") as much as coloured ones: a disabled button shows its
    // strokes grey on no ground, never its black strokes and white fill.
    for (int command : {13121, 13119, 13115, 13122}) {
        QAction* a = actionFor(tb, "MAINTOOLBAR", command);
        ASSERT_NE(a, nullptr) << command;
        const QImage normal = a->icon().pixmap(QSize(16, 16), QIcon::Normal).toImage().convertToFormat(QImage::Format_ARGB32);
        const QImage off = a->icon().pixmap(QSize(16, 16), QIcon::Disabled).toImage().convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(off.size(), normal.size()) << command;
        int black = 0, grey = 0, whiteOnGround = 0;
        for (int y = 0; y < off.height(); ++y)
            for (int x = 0; x < off.width(); ++x) {
                const QRgb c = off.pixel(x, y);
                if (qAlpha(c) < 128)
                    continue;
                if (qGray(c) < 100)
                    ++black;
                else if (qGray(c) < 200)
                    ++grey;
                else if (qAlpha(normal.pixel(x, y)) >= 128 && qGray(normal.pixel(x, y)) >= 160 &&
                         !(x > 0 && y > 0 && qGray(normal.pixel(x - 1, y - 1)) < 160))
                    ++whiteOnGround;
            }
        EXPECT_EQ(black, 0) << command;
        EXPECT_GT(grey, 8) << command;
        EXPECT_EQ(whiteOnGround, 0) << command;   // the white ground is left out
    }
}

TEST(ToolbarStyle, ExtensionButtonPicturesAreTheBaseStylesReadWhenDrawn)
{
    QStyle* before = QApplication::style();
    const QImage want = before->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton).pixmap(QSize(16, 16)).toImage();
    InstallProgramStyle();
    auto* proxy = qobject_cast<QProxyStyle*>(QApplication::style());
    ASSERT_NE(proxy, nullptr);
    for (const auto which : {QStyle::SP_ToolBarHorizontalExtensionButton, QStyle::SP_ToolBarVerticalExtensionButton}) {
        const QIcon icon = proxy->standardIcon(which);
        EXPECT_FALSE(icon.isNull());
        EXPECT_EQ(icon.pixmap(QSize(16, 16)).toImage(),
                  proxy->baseStyle()->standardIcon(which).pixmap(QSize(16, 16)).toImage());
    }
    EXPECT_EQ(proxy->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton).pixmap(QSize(16, 16)).toImage(), want);
    // Other standard pictures are the base style's as they are.
    EXPECT_EQ(proxy->standardIcon(QStyle::SP_DialogOkButton).pixmap(QSize(16, 16)).toImage(),
              proxy->baseStyle()->standardIcon(QStyle::SP_DialogOkButton).pixmap(QSize(16, 16)).toImage());
    // A menu bar made under it works as before.
    QMenuBar bar;
    bar.addMenu(QStringLiteral("&Selection"));
    EXPECT_GT(bar.sizeHint().height(), 0);
}

// A scroll bar under the program's style: its thumb is darker than its
// track, at the top with the start in view and at the bottom with the end
// in view, for either direction and whatever the base style.
TEST(ToolbarStyle, AScrollBarsThumbIsDarkerThanItsTrackAndStandsWhereTheViewIs)
{
    InstallProgramStyle();
    struct CASE { Qt::Orientation orientation; int value; bool thumbAtStart; };
    for (const CASE c : {CASE{Qt::Vertical, 0, true}, CASE{Qt::Vertical, 300, false},
                         CASE{Qt::Horizontal, 0, true}, CASE{Qt::Horizontal, 300, false}}) {
        QScrollBar bar(c.orientation);
        bar.setRange(0, 300);
        bar.setPageStep(400);
        bar.resize(c.orientation == Qt::Vertical ? QSize(16, 300) : QSize(300, 16));
        bar.setValue(c.value);
        const QImage picture = bar.grab().toImage();
        // Grey levels along the middle of the bar, a quarter and three
        // quarters of the way.
        auto level = [&](double at) {
            const QPoint p = c.orientation == Qt::Vertical ? QPoint(8, int(300 * at)) : QPoint(int(300 * at), 8);
            return qGray(picture.pixel(p));
        };
        const int start = level(0.25), end = level(0.75);
        const int thumb = c.thumbAtStart ? start : end, track = c.thumbAtStart ? end : start;
        EXPECT_LT(thumb + 30, track) << "orientation " << int(c.orientation) << " value " << c.value;
    }
}

TEST_F(ToolbarTest, HiddenUntilShownAndSetAsTheFramesToolbar)
{
    EXPECT_EQ(shell.GETTOOLBAR(), tb);
    EXPECT_FALSE(tb->ISVISIBLE());
    tb->SHOW();
    EXPECT_TRUE(tb->ISVISIBLE());
    shell.SETTOOLBAR(tb);   // setting it again keeps it as it is
    EXPECT_TRUE(tb->ISVISIBLE());
    tb->HIDE();
    EXPECT_FALSE(tb->ISVISIBLE());
}

TEST_F(ToolbarTest, PressedAndEnabledByCommandNumber)
{
    EXPECT_FALSE(tb->ISCLICKED(13130, "SUBTOOLBAR"));
    tb->CLICKITEM(13130, "SUBTOOLBAR");
    EXPECT_TRUE(tb->ISCLICKED(13130, "SUBTOOLBAR"));
    EXPECT_TRUE(actionFor(tb, "SUBTOOLBAR", 13130)->isChecked());
    tb->UNCLICKITEM(13130, "SUBTOOLBAR");
    EXPECT_FALSE(actionFor(tb, "SUBTOOLBAR", 13130)->isChecked());
    // The main strip does not hold 13130.
    tb->CLICKITEM(13130, "MAINTOOLBAR");
    EXPECT_FALSE(tb->ISCLICKED(13130, "SUBTOOLBAR"));
    // Without a strip name, enabling reaches the second strip too.
    tb->DISABLEITEM(13111);
    EXPECT_FALSE(tb->ISENABLED(13111));
    EXPECT_FALSE(actionFor(tb, "SUBTOOLBAR", 13111)->isEnabled());
    tb->ENABLEITEM(13111);
    EXPECT_TRUE(tb->ISENABLED(13111, "SUBTOOLBAR"));
    // A number without a button changes nothing.
    tb->DISABLEITEM(13109);
    EXPECT_FALSE(tb->ISENABLED(13109));
    EXPECT_TRUE(tb->ISENABLED(13115));
}

TEST_F(ToolbarTest, ClickSendsTheCommandAndLeavesThePressedStateToIt)
{
    actionFor(tb, "MAINTOOLBAR", 13115)->trigger();
    EXPECT_EQ(g_ran, QStringList({"SAVE"}));
    EXPECT_FALSE(tb->ISCLICKED(13115));
    actionFor(tb, "SUBTOOLBAR", 13130)->trigger();
    EXPECT_TRUE(tb->ISCLICKED(13130, "SUBTOOLBAR"));
    actionFor(tb, "SUBTOOLBAR", 13130)->trigger();
    EXPECT_FALSE(tb->ISCLICKED(13130, "SUBTOOLBAR"));
    EXPECT_FALSE(actionFor(tb, "SUBTOOLBAR", 13130)->isChecked());
    EXPECT_EQ(g_ran, QStringList({"SAVE", "FONTBOLD", "FONTBOLD"}));
}

TEST_F(ToolbarTest, FontBoxReportsItsListAndChoice)
{
    face->SHOWLIST(true);
    EXPECT_TRUE(face->ISDROPPEDDOWN());
    face->SHOWLIST(false);
    EXPECT_FALSE(face->ISDROPPEDDOWN());
    auto* qc = qobject_cast<QComboBox*>(WindowWidget(face));
    ASSERT_NE(qc, nullptr);
    qc->setCurrentIndex(1);
    emit qc->activated(1);
    EXPECT_EQ(face->seen, QStringList({"dropdown", "closeup", "selendok:Courier New"}));
    tb->notes.removeAll(NOTIFYSELCHANGE);   // the open list may report its highlight
    EXPECT_EQ(tb->notes, QList<int>({NOTIFYDROPDOWN, NOTIFYCLOSEUP, NOTIFYSELENDOK}));
    // Setting a text the list does not hold leaves it in the edit field.
    size->CURRENTITEM("11");
    EXPECT_EQ(size->CURRENTITEM(), "11");
    EXPECT_EQ(size->CURRENTITEMNO(), 0);
    size->CURRENTITEM("72");
    EXPECT_EQ(size->CURRENTITEMNO(), 3);
    EXPECT_EQ(size->ITEMCOUNT(), 3);
}

TEST_F(ToolbarTest, TypingAnEntryAndReturnIsNoChoice)
{
    auto* qc = qobject_cast<QComboBox*>(WindowWidget(face));
    ASSERT_NE(qc, nullptr);
    ASSERT_NE(qc->lineEdit(), nullptr);
    // A typed face that the list holds, then Return: no "selection ended".
    qc->lineEdit()->setText(QStringLiteral("Courier New"));
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(qc->lineEdit(), &press);
    QCoreApplication::processEvents();
    EXPECT_TRUE(face->seen.filter(QStringLiteral("selendok")).isEmpty()) << face->seen.join(',').toStdString();
    EXPECT_FALSE(tb->notes.contains(NOTIFYSELENDOK));
    // A choice from the list still ends a selection.
    qc->setCurrentIndex(2);
    emit qc->activated(2);
    EXPECT_EQ(face->seen.filter(QStringLiteral("selendok")), QStringList({"selendok:Times New Roman"}));
}

TEST(Toolbar, ADataWindowsOwnToolbarRunsItsCommandsFirst)
{
    g_ran.clear();
    ToolbarFrame shell;
    MENU menu("StandardShellMenu");
    menu.REGISTERITEM(13115, HYPERLABEL{"SAVE", "&Save changes", "", ""});
    menu.REGISTERITEM(13116, HYPERLABEL{"QUICKHELP", "&Help", "", ""});
    shell.SETMENU(&menu);
    struct Editor : DATAWINDOW {
        explicit Editor(WINDOW* o) : DATAWINDOW(o) { registerCommand("QUICKHELP", &Editor::QUICKHELP); }
        void QUICKHELP() { g_ran << "editor:QUICKHELP"; }
    };
    auto* ed = new Editor(&shell);
    TOOLBAR bar;
    bar.APPENDITEM(4, 13115);
    bar.APPENDITEM(120, 13116);
    ed->SETTOOLBAR(&bar);
    EXPECT_EQ(ed->GETTOOLBAR(), &bar);
    bar.CLICKCOMMAND(13116);
    bar.CLICKCOMMAND(13115);   // the editor has no SAVE: the frame's
    EXPECT_EQ(g_ran, QStringList({"editor:QUICKHELP", "SAVE"}));
    ed->SETTOOLBAR(nullptr);
}

TEST(Toolbar, AToolbarAndTheWindowItServesMayGoInEitherOrder)
{
    g_ran.clear();
    ToolbarFrame shell;
    MENU menu("StandardShellMenu");
    menu.REGISTERITEM(13115, HYPERLABEL{"SAVE", "&Save changes", "", ""});
    shell.SETMENU(&menu);
    // The window goes first: its former tool bar sends nothing.
    {
        TOOLBAR bar;
        bar.APPENDITEM(4, 13115);
        auto* ed = new DATAWINDOW(&shell);
        ed->SETTOOLBAR(&bar);
        delete ed;
        bar.CLICKCOMMAND(13115);
        EXPECT_TRUE(g_ran.isEmpty());
    }
    // The tool bar goes first: the window no longer has one and takes another.
    auto* ed = new DATAWINDOW(&shell);
    auto* first = new TOOLBAR();
    ed->SETTOOLBAR(first);
    delete first;
    EXPECT_EQ(ed->GETTOOLBAR(), nullptr);
    TOOLBAR second;
    second.APPENDITEM(4, 13115);
    ed->SETTOOLBAR(&second);
    second.CLICKCOMMAND(13115);
    EXPECT_EQ(g_ran, QStringList({"SAVE"}));
    ed->SETTOOLBAR(nullptr);
    // The same for the frame's own tool bar.
    auto* frameBar = new TOOLBAR();
    shell.SETTOOLBAR(frameBar);
    delete frameBar;
    EXPECT_EQ(shell.GETTOOLBAR(), nullptr);
    shell.SETTOOLBAR(&second);
    shell.SETTOOLBAR(nullptr);
}

TEST(Toolbar, ABandControlOwnedElsewhereMayGoFirst)
{
    auto* owner = new DATAWINDOW(nullptr);
    auto* box = new COMBOBOXEX(owner, 4711, QPoint(0, 0), QSize(100, 22));
    auto* bar = new TOOLBAR();
    ASSERT_TRUE(bar->ADDBAND("FNAME", box, -1, 160, 22, "Font:"));
    EXPECT_EQ(bar->BANDCONTROL("FNAME"), box);
    delete owner;   // the box goes with its owner
    EXPECT_EQ(bar->BANDCONTROL("FNAME"), nullptr);
    delete bar;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Where a button's picture is not shown (the overflow menu of a window too
// narrow for the bar) it reads as its tip; a button without a tip shows its
// number.
TEST(Toolbar, AButtonReadsAsItsTipWhereItsPictureIsNotShown)
{
    TOOLBAR tb;
    tb.APPENDITEM(27, 13109);
    tb.APPENDITEM(120, 13116);
    tb.APPENDITEM(4, 13115);
    tb.ADDTIPTEXT(27, 13109, "Format Set");
    tb.ADDTIPTEXT(120, 13116, "Help");
    EXPECT_EQ(tb.ITEMCAPTION(13109), "Format Set");
    EXPECT_EQ(tb.ITEMCAPTION(13116), "Help");
    EXPECT_EQ(tb.ITEMCAPTION(13115), "4");
    EXPECT_EQ(tb.ITEMCAPTION(99999), "");
}
