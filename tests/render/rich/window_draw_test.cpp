// Each control of this folder draws its content in a real window under the
// offscreen platform: the caller's and the box editor's multi-line panels,
// the rich-text field, the font sample and the "Font Selection" dialog.
#include "support/seams.h"
#include "render/font_dialog.h"
#include "render/rich_field.h"
#include "render/text_controls.h"

#include "fixture.h"
#include "support/pictures.h"
#include "support/window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>

#include <functional>

namespace {

class DrawOwner : public DATAWINDOW {
public:
    DrawOwner() : DATAWINDOW(nullptr) { SIZE(QSize(420, 320)); }
};

QImage Grab(const WINDOW* w)
{
    QApplication::processEvents();
    return CaptureWindow(w);
}

bool Dark(QRgb p) { return qGray(p) < 100; }
bool Red(QRgb p) { return qRed(p) > 180 && qGreen(p) < 90 && qBlue(p) < 90; }
bool Blue(QRgb p) { return qBlue(p) > 140 && qRed(p) < 90 && qGreen(p) < 90; }

QString RedRtf(const char* text)
{
    return QString::fromLatin1("{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}}"
                               "{\\colortbl ;\\red255\\green0\\blue0;}\\viewkind4\\uc1\\pard\\cf1\\b\\f0\\fs36 ")
         + QString::fromLatin1(text) + QStringLiteral("\\par}");
}

}  // namespace

// Text put into either multi-line panel shows as ink in its window; the
// empty panel shows none.
TEST(ControlsInAWindow, MultiLinePanelsDrawTheirText)
{
    struct Case { const char* name; std::function<MULTILINE*(WINDOW*)> make; };
    const Case cases[] = {
        {"MULTILINE", [](WINDOW* o) { return new MULTILINE(o, 4001, QPoint(10, 10), QSize(220, 90)); }},
        {"BBMULTILINE", [](WINDOW* o) -> MULTILINE* { return new BBMULTILINE(o, 4002, QPoint(10, 10), QSize(220, 90)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DrawOwner owner;
        owner.SHOW();
        MULTILINE* panel = c.make(&owner);
        panel->SHOW();
        const int blank = CountPixels(Grab(panel), Dark);
        panel->TEXTVALUE(QStringLiteral("B 12\r\nEleven plus one"));
        const QImage shown = Grab(panel);
        ASSERT_FALSE(shown.isNull());
        EXPECT_GT(CountPixels(shown, Dark), blank + 40);
    }
}

// A rich-text field shows its red bold text in its window.
TEST(ControlsInAWindow, RichTextFieldDrawsItsFormattedText)
{
    DrawOwner owner;
    owner.SHOW();
    auto* field = new MULTIRICH(&owner, 4010, QPoint(10, 10), QSize(260, 80));
    field->SHOW();
    EXPECT_EQ(CountPixels(Grab(field), Red), 0);
    field->VALUE(RedRtf("Free game tonight"));
    EXPECT_GT(CountPixels(Grab(field), Red), 40);
}

// The font sample pop-up shows its sample text in the current text colour,
// larger for a larger size.
TEST(ControlsInAWindow, FontSampleDrawsTheSampleText)
{
    Scripted s;
    TEXTFORMAT current;
    current.SFACE = QStringLiteral("Arial");
    current.NBLUE = 255;
    TESTSEAMS::SET(TextFormatHooks()).READ = [&] { return current; };
    DrawOwner owner;
    owner.SHOW();
    auto* sample = new FONTSAMPLE(&owner);
    sample->SHOW();
    ASSERT_NE(sample->SAMPLE(), nullptr);
    sample->FONTSET(QStringLiteral("Arial"), 8);
    const int small = CountPixels(Grab(sample), Blue);
    sample->FONTSET(QStringLiteral("Arial"), 20);
    const int large = CountPixels(Grab(sample), Blue);
    EXPECT_GT(small, 10);
    EXPECT_GT(large, small * 2);
}

// The "Font Selection" dialog draws its sample in the preset colour (a
// scripted modal loop does not show the window itself: the test does).
TEST(ControlsInAWindow, FontDialogDrawsItsSample)
{
    Scripted s;
    NEWGETFONT d(nullptr);
    d.CFACE = QStringLiteral("Arial");
    d.NSIZE = 20;
    d.NSTYLE = 3;
    d.NRED = 255;
    d.SETVALUES();
    int red = -1;
    bool visible = false;
    GuiTest::SetModalHandler([&](DIALOGWINDOW* w) {
        QWidget* widget = WidgetOf(w);
        ASSERT_NE(widget, nullptr);
        widget->show();
        visible = widget->isVisible();
        red = CountPixels(Grab(w), Red);
        widget->hide();
        w->ENDDIALOG(0);
    });
    d.SHOW();
    EXPECT_TRUE(visible);
    EXPECT_GT(red, 40);
}
