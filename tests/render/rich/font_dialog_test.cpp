// The "Font Selection" dialog and the font sample.
#include "render/rich_field.h"
#include "support/seams.h"
#include "fixture.h"
#include "render/font_dialog.h"
#include "render/fonts.h"

#include <gtest/gtest.h>

namespace {

// NSTYLE 4 opens as "Bold Italic", the last of the four style items, and size 12 becomes 240 twips
// in the sample. SETVALUES moves the fields into the controls.
void Preset(NEWGETFONT& d)
{
    d.CFACE = QStringLiteral("Arial");
    d.NSIZE = 12;
    d.NSTYLE = 4;
    d.LULIN = true;
    d.LSTKO = false;
    d.NRED = 255;
    d.NGREEN = 0;
    d.NBLUE = 0;
    d.SETVALUES();
}

// Builds the event the dialog would get from a control, taking its id and name from the control
// itself.
CONTROLEVENT Event(CONTROL* c, int notify)
{
    CONTROLEVENT e;
    e.CONTROL_ = c;
    e.ID = c->CONTROLID();
    e.NAME = c->NAME();
    e.NOTIFY = notify;
    return e;
}

// The values a caller reads after SHOW; each lc flag tells whether that part was changed and
// should be applied.
struct Outcome {
    int result;
    QString face;
    int size;
    bool lcface, lcsize, lcstyle, lculin, lcstko, lccolor;
};

// Opens the dialog preset as a caller would, lets `act` work on it while it
// is shown, and returns what the caller reads afterwards.
Outcome RunDialog(const std::function<void(NEWGETFONT&)>& act)
{
    // SHOW is modal: the handler runs `act` while the dialog is shown, and the outcome is read
    // only once SHOW returns.
    WINDOW* owner = nullptr;
    NEWGETFONT d(owner);
    Preset(d);
    GuiTest::SetModalHandler([&](DIALOGWINDOW* w) { act(*static_cast<NEWGETFONT*>(w)); });
    d.SHOW();
    return Outcome{d.RESULT(), d.CFACE, d.NSIZE, d.LCFACE, d.LCSIZE, d.LCSTYLE, d.LCULIN, d.LCSTKO, d.LCCOLOR};
}

void Click(NEWGETFONT& d, int id) { d.BUTTONCLICK(Event(d.CONTROLBYID(id), NOTIFYCLICK)); }

// Setting the text alone sends nothing, so the edit-change notice is sent by hand; `leave` also
// sends the kill-focus notice, to test both paths before "&OK".
void Type(NEWGETFONT& d, int id, const QString& text, bool leave)
{
    CONTROL* box = d.CONTROLBYID(id);
    box->TEXTVALUE(text);
    d.EDITCHANGE(Event(box, NOTIFYEDITCHANGE));
    if (leave)
        d.CONTROLNOTIFY(Event(box, NOTIFYKILLFOCUS));
}

}  // namespace

TEST(NewGetFont, ControlsComeFromItsTemplate)
{
    NEWGETFONT d(nullptr);
    EXPECT_TRUE(d.TEMPLATEFOUND());
    // Template sizes are in dialog units and are compared after conversion to pixels, for the
    // dialog and for four of its controls.
    EXPECT_EQ(d.SIZE(), d.DIALOGUNITSTOPIXELS(QRect(0, 0, 281, 209)).size());
    struct Placed { int id; QRect units; };
    for (const Placed& p : {Placed{100, {12, 26, 120, 148}}, Placed{107, {148, 26, 60, 60}},
                            Placed{114, {139, 124, 130, 50}}, Placed{113, {165, 186, 53, 12}}}) {
        CONTROL* c = d.CONTROLBYID(p.id);
        ASSERT_NE(c, nullptr) << p.id;
        EXPECT_EQ(c->SIZE(), d.DIALOGUNITSTOPIXELS(p.units).size()) << p.id;
    }
    EXPECT_EQ(d.CONTROLBYID(105)->TEXTVALUE(), "Underlined");
    EXPECT_EQ(d.CONTROLBYID(112)->TEXTVALUE(), "&OK");
}

TEST(NewGetFont, OpensOnThePresetValues)
{
    Scripted s;
    NEWGETFONT d(nullptr);
    Preset(d);
    EXPECT_EQ(d.CAPTION(), QStringLiteral("Font Selection"));
    auto* styles = d.CONTROLWITHID<LISTBOX>(107);
    auto* sizes = d.CONTROLWITHID<LISTBOX>(103);
    ASSERT_TRUE(styles && sizes);
    EXPECT_EQ(styles->ITEMCOUNT(), 4);
    EXPECT_EQ(styles->CURRENTITEM(), QStringLiteral("Bold Italic"));
    EXPECT_EQ(sizes->ITEMCOUNT(), 26);
    EXPECT_EQ(sizes->CURRENTITEM(), QStringLiteral("12"));
    // Box 110 shows the size and box 111 the style; checkbox 105 mirrors LULIN and 106 mirrors
    // LSTKO.
    EXPECT_EQ(d.CONTROLBYID(110)->TEXTVALUE(), QStringLiteral("12"));
    EXPECT_EQ(d.CONTROLBYID(111)->TEXTVALUE(), QStringLiteral("Bold Italic"));
    EXPECT_TRUE(d.CONTROLWITHID<CHECKBOX>(105)->CHECKED());
    EXPECT_FALSE(d.CONTROLWITHID<CHECKBOX>(106)->CHECKED());
    // The sample shows the format.
    ASSERT_NE(d.SAMPLE(), nullptr);
    EXPECT_EQ(d.SAMPLE()->TEXTVALUE(), QStringLiteral("AaBbCcDd..."));
    d.SAMPLE()->SELECTALL();
    const CHARFORMAT cf = d.SAMPLE()->GETCHARFORMAT(true);
    // 12 points x 20 = 240 twips.
    EXPECT_EQ(cf.yHeight, 240);
    EXPECT_EQ(cf.dwEffects & (CFE_BOLD | CFE_ITALIC | CFE_UNDERLINE), unsigned(CFE_BOLD | CFE_ITALIC | CFE_UNDERLINE));
    EXPECT_EQ(cf.crTextColor, RGBCOLOR(255, 0, 0));
    EXPECT_EQ(cf.szFaceName, QStringLiteral("Arial"));
    // Opening on preset values marks nothing as changed.
    EXPECT_FALSE(d.LCFACE); EXPECT_FALSE(d.LCSIZE); EXPECT_FALSE(d.LCSTYLE);
    EXPECT_FALSE(d.LCULIN); EXPECT_FALSE(d.LCSTKO); EXPECT_FALSE(d.LCCOLOR);
}

// A face or size typed into the boxes and confirmed with "&OK" is taken and
// marked as changed, so the caller applies it; whether or not the box was
// left before "&OK".
TEST(NewGetFont, TypedFaceAndSizeCountOnOk)
{
    Scripted s;
    struct Case {
        const char* name;
        std::function<void(NEWGETFONT&)> act;
        Outcome want;
    };
    // Ids used: 112 "&OK", 113 "&Cancel", 110 size box, 109 face box, 105 underline.
    const std::vector<Case> cases = {
        {"nothing touched", [](NEWGETFONT& d) { Click(d, 112); },
         {1, "Arial", 12, false, false, false, false, false, false}},
        {"size typed, box left", [](NEWGETFONT& d) { Type(d, 110, "19", true); Click(d, 112); },
         {1, "Arial", 19, false, true, false, false, false, false}},
        {"size typed, box not left", [](NEWGETFONT& d) { Type(d, 110, "19", false); Click(d, 112); },
         {1, "Arial", 19, false, true, false, false, false, false}},
        {"face typed, box left", [](NEWGETFONT& d) { Type(d, 109, "Courier New", true); Click(d, 112); },
         {1, "Courier New", 12, true, false, false, false, false, false}},
        {"face typed, box not left", [](NEWGETFONT& d) { Type(d, 109, "Cou", false); Click(d, 112); },
         {1, "Cou", 12, true, false, false, false, false, false}},
        {"same size typed again", [](NEWGETFONT& d) { Type(d, 110, "12", false); Click(d, 112); },
         {1, "Arial", 12, false, false, false, false, false, false}},
        {"not a number", [](NEWGETFONT& d) { Type(d, 110, "big", true); Click(d, 112); },
         {1, "Arial", 0, false, false, false, false, false, false}},
        {"typed then cancelled", [](NEWGETFONT& d) { Type(d, 110, "30", true); Type(d, 109, "Courier New", false); Click(d, 113); },
         {0, "Arial", 30, false, true, false, false, false, false}},
        {"underline twice", [](NEWGETFONT& d) { Click(d, 105); Click(d, 105); Click(d, 112); },
         {1, "Arial", 12, false, false, false, true, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome o = RunDialog(c.act);
        EXPECT_EQ(o.result, c.want.result);
        if (o.result == 0)
            continue;   // the caller reads nothing after "&Cancel"
        EXPECT_EQ(o.face, c.want.face);
        EXPECT_EQ(o.size, c.want.size);
        EXPECT_EQ(o.lcface, c.want.lcface);
        EXPECT_EQ(o.lcsize, c.want.lcsize);
        EXPECT_EQ(o.lcstyle, c.want.lcstyle);
        EXPECT_EQ(o.lculin, c.want.lculin);
        EXPECT_EQ(o.lcstko, c.want.lcstko);
        EXPECT_EQ(o.lccolor, c.want.lccolor);
    }
}

TEST(NewGetFont, TypedSizeIsShownInTheSample)
{
    Scripted s;
    NEWGETFONT d(nullptr);
    Preset(d);
    Type(d, 110, "19", true);
    EXPECT_EQ(d.CONTROLBYID(110)->TEXTVALUE(), QStringLiteral("19"));
    d.SAMPLE()->SELECTALL();
    // 19 points x 20 = 380 twips.
    EXPECT_EQ(d.SAMPLE()->GETCHARFORMAT(true).yHeight, 19 * 20);
}

// A size far beyond what the sample can show (up to nine digits may be
// typed) shows at the largest size the rich-edit control takes, and keeps
// the typed number for the opener; the twips never overflow.
TEST(NewGetFont, HugeTypedSizeShowsAtTheLargestSampleSize)
{
    Scripted s;
    NEWGETFONT d(nullptr);
    Preset(d);
    Type(d, 110, "999999999", true);
    // The opener gets the full typed number. 999999999 x 20 would not fit in a 32-bit int, whereas
    // 1638 x 20 = 32760.
    EXPECT_EQ(d.NSIZE, 999999999);
    d.SAMPLE()->SELECTALL();
    EXPECT_EQ(d.SAMPLE()->GETCHARFORMAT(true).yHeight, 1638 * 20);
}

TEST(NewGetFont, ListPicksSetValuesAndFlags)
{
    Scripted s;
    NEWGETFONT d(nullptr);
    Preset(d);
    auto* styles = d.CONTROLWITHID<LISTBOX>(107);
    styles->CURRENTITEMNO(3);   // "Bold"
    d.LISTBOXSELECT(Event(styles, NOTIFYSELCHANGE));
    EXPECT_EQ(d.NSTYLE, 3);
    EXPECT_TRUE(d.LCSTYLE);
    auto* sizes = d.CONTROLWITHID<LISTBOX>(103);
    // Picking a size from the list also writes it into box 110.
    sizes->CURRENTITEMNO(sizes->FINDITEM("36"));
    d.LISTBOXSELECT(Event(sizes, NOTIFYSELCHANGE));
    EXPECT_EQ(d.NSIZE, 36);
    EXPECT_TRUE(d.LCSIZE);
    EXPECT_EQ(d.CONTROLBYID(110)->TEXTVALUE(), QStringLiteral("36"));
    EXPECT_FALSE(d.LCFACE);
}

TEST(NewGetFont, ColourChoice)
{
    Scripted s;
    NEWGETFONT d(nullptr);
    Preset(d);
    // A declined colour choice leaves the colour and its flag as they were; an accepted one sets
    // all three channels and the flag.
    GuiTest::QueueColor(false);
    Click(d, 102);
    EXPECT_FALSE(d.LCCOLOR);
    EXPECT_EQ(d.NRED, 255);
    GuiTest::QueueColor(true, 1, 2, 3);
    Click(d, 102);
    EXPECT_TRUE(d.LCCOLOR);
    EXPECT_EQ(d.NRED, 1);
    EXPECT_EQ(d.NGREEN, 2);
    EXPECT_EQ(d.NBLUE, 3);
}

TEST(FontSample, ShowsFaceAndSizeWithTheCurrentStyle)
{
    Scripted s;
    TEXTFORMAT current;
    current.SFACE = QStringLiteral("Times New Roman");
    current.LBOLD = true;
    current.LUNDERLINE = true;
    current.NBLUE = 200;
    // The hook captures `current` by reference, so the sample reads the format through it when it
    // is made.
    TESTSEAMS::SET(TextFormatHooks()).READ = [&] { return current; };
    DATAWINDOW owner(nullptr);
    auto* sample = new FONTSAMPLE(&owner);
    ASSERT_NE(sample->SAMPLE(), nullptr);
    EXPECT_EQ(sample->SAMPLE()->TEXTVALUE(), QStringLiteral("AaBbCc..."));
    auto formatOf = [&] { sample->SAMPLE()->SELECTALL(); return sample->SAMPLE()->GETCHARFORMAT(true); };
    CHARFORMAT cf = formatOf();
    EXPECT_EQ(cf.szFaceName, QStringLiteral("Times New Roman"));
    EXPECT_EQ(cf.yHeight, 240);
    sample->FONTSET(QStringLiteral("Courier New"), 20);
    cf = formatOf();
    EXPECT_EQ(cf.szFaceName, QStringLiteral("Courier New"));
    EXPECT_EQ(cf.yHeight, 400);
    // FONTSET changes only face and size; bold, underline and the blue of 200 still come from the
    // current format.
    EXPECT_TRUE(cf.dwEffects & CFE_BOLD);
    EXPECT_FALSE(cf.dwEffects & CFE_ITALIC);
    EXPECT_TRUE(cf.dwEffects & CFE_UNDERLINE);
    EXPECT_EQ(cf.crTextColor, RGBCOLOR(0, 0, 200));
    sample->FONTSET(QStringLiteral("Arial"), 0);
    // A size of 0 shows at 240 twips, the same as when the sample first opened.
    EXPECT_EQ(formatOf().yHeight, 240);
}
