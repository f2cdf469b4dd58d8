// The set library's windows under test: a temporary data folder (with
// "assets\" and "qhfiles\"), a scripted GUI layer, a main window with a
// status bar, and a stand-in set editor that holds the columns and records
// what the box editor asks of it.
#pragma once

#include "support/seams.h"
#include "platform/draw/draw.h"
#include "platform/files/files.h"
#include "platform/gui/gui.h"
#include "platform/rich/rich.h"
#include "platform/sys/error.h"
#include "render/fonts.h"
#include "render/picture_controls.h"
#include "render/text_controls.h"
#include "sets/boxedit.h"
#include "sets/core/setscore.h"
#include "support/datafolder.h"
#include "support/scripted.h"
#include "tables/structures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

// The set editor as the box editor sees it.
class HOSTSETEDITOR : public DATAWINDOW, public BOXEDITHOST {
public:
    explicit HOSTSETEDITOR(WINDOW* owner) : DATAWINDOW(owner) {}
    // The columns the box editor edits; BOXCOLUMNS hands out this field by reference, so the
    // editor's changes land here and tests read them straight from it.
    SETCOLUMNS cols;
    // Open sets it to the box being edited, and BOXEDITORCLOSING puts it back to 0.
    int nsel = 0;
    bool lchange = false;
    // Box numbers in call order, so a test can check which boxes the editor asked to remake or
    // repaint, and how often.
    QList<int> remade, repainted;
    QList<QPair<QString, QString>> setforms;
    int closing = 0;
    WEAK<BINGOBOX> oboxwin;

    WINDOW* HOSTWINDOW() override { return this; }
    SETCOLUMNS& BOXCOLUMNS() override { return cols; }
    int SELECTEDBOX() const override { return nsel; }
    void SETCHANGED() override { lchange = true; }
    void REMAKEGRIDPICTURE(int n) override { remade << n; }
    void REPAINTRECT(int n) override { repainted << n; }
    void SETFORM(const QString& t, const QString& i) override { setforms.append({t, i}); }
    // Counts each close and clears the selection and the weak link, so the host no longer points
    // at the closing editor.
    void BOXEDITORCLOSING() override
    {
        ++closing;
        nsel = 0;
        oboxwin = nullptr;
    }
};

class BoxEditTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The trailing slash lets paths be built by appending, as in root + "assets".
        root = dir.path() + QLatin1Char('/');
        SetDataFolder(root);
        TESTSEAMS::SET(ErrorLogFolder()) = root;
        SETDELETED(true);
        // An error that can take a default is ignored and any other quits, so no test waits on an
        // error dialog.
        TESTSEAMS::SET(ErrorUi()) = [](const ERRORINFO& e) { return e.CANDEFAULT ? ErrorChoice::Ignore : ErrorChoice::Quit; };
        QDir().mkpath(root + "assets");
        QDir().mkpath(root + "qhfiles");
        shell = std::make_unique<SHELLWINDOW>();
        shell->SIZE(QSize(900, 700));
        shell->ENABLESTATUSBAR();
        shell->SHOW();
        host = new HOSTSETEDITOR(shell.get());
        hostHeld = OWNED<HOSTSETEDITOR>(host);
        // Every box starts as text only, reading "T" and its number: box 3 reads "T3".
        for (int k = 1; k <= SETBOXCOUNT; ++k) {
            SETBOX& b = BoxAt(host->cols, k);
            b.TEXTSPEC = TextOnlyItemSpec();
            b.TEXT = QStringLiteral("T%1").arg(k);
        }
    }
    void TearDown() override
    {
        // The editor goes first because it was made with a pointer to the host; then the host, and
        // last the shell both were made under.
        box.RESET();
        hostHeld.RESET();
        shell.reset();
    }

    // Opens the box editor on box n as the set editor does.
    BINGOBOX* Open(int n)
    {
        host->nsel = n;
        // The editor is made once and reused: a later Open on another box only moves the selection
        // and runs SETUP and SHOW again.
        if (!box.GET()) {
            box = OWNED<BINGOBOX>(new BINGOBOX(shell.get(), host));
            host->oboxwin = box.GET();
        }
        box->SETUP();
        box->SHOW();
        return box.GET();
    }

    // A picture file of w x h pixels of one colour.
    QString Picture(const QString& rel, int w = 8, int h = 8, COLORREF c = RGBCOLOR(200, 30, 30))
    {
        QDir().mkpath(QFileInfo(root + rel).absolutePath());
        EXPECT_TRUE(WriteBmp(root + rel, w, h, c)) << rel.toStdString();
        return root + rel;
    }
    // A 24-bit BMP file of one colour.
    static bool WriteBmp(const QString& path, int w, int h, COLORREF c)
    {
        // Each pixel row is padded to a multiple of 4 bytes: w 8 gives 24 bytes, w 5 gives 15
        // rounded up to 16, with 1 padding byte added below.
        const int row = (w * 3 + 3) / 4 * 4;
        QByteArray b;
        auto put = [&b](quint32 v, int bytes) {
            for (int i = 0; i < bytes; ++i)
                b.append(char((v >> (8 * i)) & 0xFF));
        };
        b.append("BM");
        // The file size is the 54 header bytes (14 file and 40 info) plus the pixel rows: 8 x 8
        // gives 54 + 24 * 8 = 246.
        put(quint32(54 + row * h), 4);
        put(0, 4);
        put(54, 4);
        put(40, 4);
        put(quint32(w), 4);
        // A positive height stores rows bottom-up; with one colour the row order does not show.
        put(quint32(h), 4);
        put(1, 2);
        put(24, 2);
        put(0, 4);
        put(quint32(row * h), 4);
        // 2835 pixels per metre is about 72 dots per inch, both ways.
        put(2835, 4);
        put(2835, 4);
        put(0, 4);
        put(0, 4);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                // COLORREF keeps red in its low byte, so the bytes are taken high to low to give
                // the BMP's order.
                b.append(char((c >> 16) & 0xFF));   // blue
                b.append(char((c >> 8) & 0xFF));    // green
                b.append(char(c & 0xFF));           // red
            }
            b.append(QByteArray(row - w * 3, '\0'));
        }
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write(b) == b.size();
    }

    // BUTTON is the button that changed and BUTTONS those held; a drag step passes 0 with the left
    // button held.
    static MOUSEEVENT Mouse(QPoint p, int button, int buttons = 0)
    {
        MOUSEEVENT e;
        e.POSITION = p;
        e.BUTTON = button;
        e.BUTTONS = buttons;
        return e;
    }
    // A left press, drag steps and release, as the user drags.
    void LeftDrag(QPoint from, QPoint to)
    {
        box->MOUSEBUTTONDOWN(Mouse(from, MOUSELEFT, MOUSELEFT));
        // The drag passes through the midpoint before the end: from (10,10) to (30,50) it goes by
        // (20,30).
        const QPoint mid = (from + to) / 2;
        box->MOUSEDRAG(Mouse(mid, 0, MOUSELEFT));
        box->MOUSEDRAG(Mouse(to, 0, MOUSELEFT));
        box->MOUSEBUTTONUP(Mouse(to, MOUSELEFT));
    }
    void LeftClick(QPoint p)
    {
        box->MOUSEBUTTONDOWN(Mouse(p, MOUSELEFT, MOUSELEFT));
        box->MOUSEBUTTONUP(Mouse(p, MOUSELEFT));
    }
    void RightClick(QPoint p)
    {
        box->MOUSEBUTTONDOWN(Mouse(p, MOUSERIGHT, MOUSERIGHT));
        box->MOUSEBUTTONUP(Mouse(p, MOUSERIGHT));
    }
    QString Message() const { return shell->GETSTATUSBAR()->MESSAGE(); }
    QString Permanent() const { return shell->GETSTATUSBAR()->PERMANENTTEXT(); }
    static QRect RectOf(const WINDOW* w) { return QRect(w->ORIGIN(), w->SIZE()); }

    ScriptedGui scripted;
    // The folder and all it holds are removed when the fixture is destroyed, so each test starts
    // on an empty data folder.
    QTemporaryDir dir;
    QString root;
    std::unique_ptr<SHELLWINDOW> shell;
    HOSTSETEDITOR* host = nullptr;
    OWNED<HOSTSETEDITOR> hostHeld;
    OWNED<BINGOBOX> box;
};

// A picture spec of the given place.
inline QString ImageSpec(int x, int y, int w, int h)
{
    return SpecWithRect(QString(51, QLatin1Char(' ')), x, y, w, h);
}
