// The printer adjustments dialog: the texts and the diagram it opens with,
// the spinners, OK with and without the save box, and Cancel.
#include "support/scripted.h"

#include "printing/core/placement.h"
#include "printing/printadjust.h"

#include <gtest/gtest.h>

namespace {

QString Text(WINDOW* w, int id)
{
    CONTROL* c = w->CONTROLBYID(id);
    return c ? c->TEXTVALUE() : QStringLiteral("<none>");
}

// Moves a spinner as the user's click does: the value, then the notification.
void Spin(PRINTADJUST& dlg, const char* name, int value)
{
    // An ASSERT in a void helper only returns from Spin, so the calling test carries on after a
    // missing spinner.
    auto* spin = dlg.CONTROLNAMED<SPINNER>(QLatin1String(name));
    ASSERT_NE(spin, nullptr);
    // The value is set before the notification so the dialog reads the new value when it handles
    // the event.
    spin->VALUE(value);
    CONTROLEVENT e;
    e.CONTROL_ = spin;
    e.ID = spin->CONTROLID();
    e.NAME = spin->NAME();
    e.NOTIFY = NOTIFYVALUECHANGE;
    dlg.CONTROLNOTIFY(e);
}

// Only the three adjustments and the form description are set; the rest of the input keeps its
// defaults.
PRINTADJUSTINPUT Input(int h, int v, int s)
{
    PRINTADJUSTINPUT in;
    in.NHADJ = h;
    in.NVADJ = v;
    in.NSADJ = s;
    in.FODE = QStringLiteral("1-on fixed 8.5 x 11                     ");
    return in;
}

// Each case's sizes follow from the 40 x 60 reference scaled by (100 + s) percent and cut to whole
// units: -5 gives 38 x 57, 12 gives 44.8 x 67.2 cut to 44 x 67, and -20 gives 32 x 48. The offsets
// h and v move neither rectangle off 320,190.
TEST(PrintAdjustTest, OpensWithTheTextsAndDiagramOfTheAdjustments)
{
    ScriptedGui gui;
    struct Case {
        int h, v, s;
        const char* across;
        const char* up;
        const char* scale;
        int w, ht;
    } cases[] = {
        {0, 3, -5, "0", "Up 3/32 Inch", "5% smaller than normal", 38, 57},
        {-5, -32, 12, "Left 5/32 Inch", "Down 32/32 Inch", "12% larger than normal", 44, 67},
        {7, 0, 0, "Right 7/32 Inch", "0", "0%", 40, 60},
        {48, 0, -20, "Right 48/32 Inch", "0", "20% smaller than normal", 32, 48},
    };
    // A zero offset shows as plain "0" and a zero scale as "0%", with no direction word.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.h) + "," + std::to_string(c.v) + "," + std::to_string(c.s));
        PRINTADJUST dlg(nullptr, Input(c.h, c.v, c.s));
        EXPECT_EQ(dlg.CAPTION(), QStringLiteral("Print adjustments"));
        EXPECT_EQ(Text(&dlg, 102), QLatin1String(c.across));
        EXPECT_EQ(Text(&dlg, 104), QLatin1String(c.up));
        EXPECT_EQ(Text(&dlg, 109), QLatin1String(c.scale));
        // Input pads FODE with trailing spaces; box 115 shows it trimmed.
        EXPECT_EQ(Text(&dlg, 115), QStringLiteral("1-on fixed 8.5 x 11"));
        EXPECT_EQ(dlg.REFERENCERECT(), QRect(320, 190, 40, 60));
        EXPECT_EQ(dlg.SCALEDRECT(), QRect(320, 190, c.w, c.ht));
        // The save box opens unticked, whatever the input holds.
        EXPECT_FALSE(dlg.CONTROLNAMED<CHECKBOX>(QStringLiteral("CHECKBOX1"))->CHECKED());
    }
}

TEST(PrintAdjustTest, SpinnersShowTheirValuesAndRedrawTheDiagram)
{
    ScriptedGui gui;
    PRINTADJUST dlg(nullptr, Input(0, 0, 0));
    Spin(dlg, "HORIZONTALSPINNER1", -3);
    EXPECT_EQ(Text(&dlg, 102), QStringLiteral("Left 3/32 Inch"));
    Spin(dlg, "VERTICALSPINNER1", 2);
    EXPECT_EQ(Text(&dlg, 104), QStringLiteral("Up 2/32 Inch"));
    EXPECT_EQ(dlg.SCALEDRECT(), QRect(320, 190, 40, 60));
    Spin(dlg, "VERTICALSPINNER2", 12);
    EXPECT_EQ(Text(&dlg, 109), QStringLiteral("12% larger than normal"));
    EXPECT_EQ(dlg.SCALEDRECT(), QRect(320, 190, 44, 67));
    // The spinners hold to the ranges the print run applies.
    Spin(dlg, "VERTICALSPINNER2", 35);
    EXPECT_EQ(Text(&dlg, 109), QStringLiteral("20% larger than normal"));
    // -100 is held to MAXOFFSETADJ and still shows as a move to the left.
    Spin(dlg, "HORIZONTALSPINNER1", -100);
    EXPECT_EQ(Text(&dlg, 102), QStringLiteral("Left %1/32 Inch").arg(MAXOFFSETADJ));
    // Nothing is taken before OK.
    EXPECT_EQ(dlg.NADJH, 0);
    EXPECT_EQ(dlg.NADJS, 0);
}

// PUSHBUTTON1 (OK) returns 1 with the spinner values, and LUPDT follows the tick. PUSHBUTTON2
// (Cancel) and a close without a button both return 0 with the input's 1, 2, 3, and LUPDT stays
// false even when ticked.
TEST(PrintAdjustTest, OkTakesTheSpinnersCancelKeepsTheOwnersValues)
{
    ScriptedGui gui;
    struct Case {
        const char* button;
        bool tick;
        int result;
        int h, v, s;
        bool lupdt;
    } cases[] = {
        {"PUSHBUTTON1", false, 1, 4, -6, 10, false},
        {"PUSHBUTTON1", true, 1, 4, -6, 10, true},
        {"PUSHBUTTON2", true, 0, 1, 2, 3, false},
        {nullptr, false, 0, 1, 2, 3, false},   // the system menu
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.button ? c.button : "close") + (c.tick ? " ticked" : ""));
        // The handler runs once RunPrintAdjust shows the dialog modally; it moves all three
        // spinners and sets the tick before any button, so every case starts from the same changed
        // state.
        GuiTest::SetModalHandler([&](DIALOGWINDOW* d) {
            auto& dlg = static_cast<PRINTADJUST&>(*d);
            Spin(dlg, "HORIZONTALSPINNER1", 4);
            Spin(dlg, "VERTICALSPINNER1", -6);
            Spin(dlg, "VERTICALSPINNER2", 10);
            dlg.CONTROLNAMED<CHECKBOX>(QStringLiteral("CHECKBOX1"))->CHECKED(c.tick);
            // A null button clicks nothing; the dialog then ends without OK or Cancel, which the
            // case list calls the system menu.
            if (c.button)
                dlg.CONTROLNAMED<PUSHBUTTON>(QLatin1String(c.button))->CLICK();
        });
        const PRINTADJUSTOUTCOME out = RunPrintAdjust(nullptr, Input(1, 2, 3));
        EXPECT_EQ(out.RESULT, c.result);
        EXPECT_EQ(out.NADJH, c.h);
        EXPECT_EQ(out.NADJV, c.v);
        EXPECT_EQ(out.NADJS, c.s);
        EXPECT_EQ(out.LUPDT, c.lupdt);
    }
}

} // namespace
