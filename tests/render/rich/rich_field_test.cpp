// The rich-text field: the format at the caret reaches the current text
// format, formats written to a field survive its rich text, SETFONT, and the
// key and mouse reactions.
#include "support/seams.h"
#include "render/rich_field.h"
#include "support/scripted.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>

namespace {

// An owner window that counts its __REDRAW calls.
class Owner : public DATAWINDOW {
public:
    // Registering __REDRAW sends a field's redraw request to REDRAW, so the test of mouse presses
    // can count requests on redraws.
    Owner() : DATAWINDOW(nullptr) { registerCommand("__REDRAW", &Owner::REDRAW); SIZE(QSize(400, 300)); }
    void REDRAW() { ++redraws; }
    // Starts at zero for each Owner, and each test builds its own owner, so no count carries from
    // one test to the next.
    int redraws = 0;
};

// Captures what a field reports.
struct Reports {
    // Holds the last format written through WRITEFONT. READ returns it too, so a field reading the
    // current text format gets back what it last reported.
    TEXTFORMAT font;
    // Stays -1 until WRITEALIGN runs.
    int align = -1;
    // The tests compare these counts before and after a call to tell whether that call made a
    // report.
    int fontWrites = 0;
    int alignWrites = 0;
    Reports()
    {
        // Each hook captures this. In the tests rep is declared after owner, so it is destroyed
        // first, and its destructor resets the hooks; nothing written later can reach this object.
        TESTSEAMS::SET(TextFormatHooks()).READ = [this] { return font; };
        TESTSEAMS::SET(TextFormatHooks()).WRITEFONT = [this](const TEXTFORMAT& f) { font = f; ++fontWrites; };
        TESTSEAMS::SET(TextFormatHooks()).WRITEALIGN = [this](int a) { align = a; ++alignWrites; };
    }
    // Resets the hooks so that later code, or tests without a Reports, never write into a
    // destroyed object.
    ~Reports() { TESTSEAMS::DEFAULT(TextFormatHooks()); }
};

// Font 0 is Arial and font 1 is Courier New. Colour entry 0 is empty, \cf1 is 255,0,0 and \cf2 is
// 0,128,255. The body follows \pard, so only its own paragraph words such as \qc set alignment.
QString Rtf(const char* body)
{
    return QString::fromLatin1("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\fmodern Courier New;}}"
                               "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green128\\blue255;}\\viewkind4\\uc1\\pard ")
         + QString::fromLatin1(body) + QStringLiteral("\\par}");
}

}  // namespace

TEST(MultiRich, FormatNotifyReportsTheCaretFormat)
{
    struct Case {
        const char* body; int caret; const char* face; int pts; bool b, i, u; int r, g, bl; int align;
    };
    // Font sizes in RTF are in half points, so \fs24 gives 12, \fs40 gives 20 and \fs20 gives 10.
    // \fs25 is 12.5 and is expected as 12. In the last case "plain " takes positions 0..5 and
    // "bold" 6..9, so caret 9 lies in bold text.
    const Case cases[] = {
        {"\\qc\\f0\\fs24\\b\\i\\cf1 Hello", 2, "Arial", 12, true, true, false, 255, 0, 0, PFA_CENTER},
        {"\\f1\\fs25 Twelve and a half", 3, "Courier New", 12, false, false, false, 0, 0, 0, PFA_LEFT},
        {"\\qr\\f0\\fs40\\ul\\cf2 Right", 2, "Arial", 20, false, false, true, 0, 128, 255, PFA_RIGHT},
        {"\\qj\\f0\\fs20 plain \\b bold", 9, "Arial", 10, true, false, false, 0, 0, 0, PFA_JUSTIFY},
    };
    for (const Case& c : cases) {
        // A fresh owner and Reports in each pass make the expected counts of exactly one write
        // each hold per case.
        Owner owner;
        Reports rep;
        auto* field = new MULTIRICH(&owner, 4001, QPoint(10, 10), QSize(200, 80));
        field->VALUE(Rtf(c.body));
        // A failed read would leave a field whose formats mean nothing, so the case stops here.
        ASSERT_TRUE(field->LASTREAD().ok);
        field->SETSELECTION(c.caret, c.caret);
        // Sends the caret's character format through WRITEFONT and its alignment through
        // WRITEALIGN.
        field->FORMATNOTIFY();
        SCOPED_TRACE(c.body);
        EXPECT_EQ(rep.font.SFACE, QString(c.face));
        EXPECT_EQ(rep.font.NPTS, c.pts);
        EXPECT_EQ(rep.font.LBOLD, c.b);
        EXPECT_EQ(rep.font.LITALIC, c.i);
        EXPECT_EQ(rep.font.LUNDERLINE, c.u);
        EXPECT_EQ(rep.font.NRED, c.r);
        EXPECT_EQ(rep.font.NGREEN, c.g);
        EXPECT_EQ(rep.font.NBLUE, c.bl);
        EXPECT_EQ(rep.align, c.align);
        EXPECT_EQ(rep.fontWrites, 1);
        EXPECT_EQ(rep.alignWrites, 1);
    }
}

// A format applied from the current text format, attribute by attribute as
// the tool bar does, is kept in the field's rich text: a new field built from
// that text reports the same format.
TEST(MultiRich, AppliedFormatSurvivesTheRichText)
{
    Owner owner;
    Reports rep;
    auto* field = new MULTIRICH(&owner, 4001, QPoint(10, 10), QSize(300, 80));
    // Gives the empty field its starting format, Arial at 10 points, which the checks at the end
    // expect for the untouched words.
    SETFONT(field);
    field->REPLACESELECTION(QStringLiteral("Bingo night tonight"));
    // "Bingo " is six characters, so 6..11 is exactly "night".
    field->SETSELECTION(6, 11);   // "night"

    CHARFORMAT cf;
    // The mask also names italic, offset, strikeout, protected and charset, but dwEffects sets
    // only bold and underline. The masked effects left out are therefore turned off, which the
    // italic check relies on.
    cf.dwMask = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_SIZE | CFM_COLOR | CFM_FACE | CFM_OFFSET | CFM_STRIKEOUT
              | CFM_PROTECTED | CFM_CHARSET;
    cf.dwEffects = CFE_BOLD | CFE_UNDERLINE;
    // CHARFORMAT heights are in twips, 20 to a point: 18 * 20 = 360 twips is 18 points.
    cf.yHeight = 18 * 20;
    cf.crTextColor = RGBCOLOR(12, 34, 56);
    cf.szFaceName = QStringLiteral("Times New Roman");
    cf.bCharSet = 1;
    ASSERT_TRUE(field->SETCHARFORMAT(cf, SCF_SELECTION | SCF_WORD));
    field->ALIGNMENT(PFA_RIGHT);
    // Reading VALUE gives the rich text, which carries both the character and the paragraph format
    // into the second field.
    const QString text = field->VALUE();

    auto* again = new MULTIRICH(&owner, 4002, QPoint(10, 100), QSize(300, 80));
    again->VALUE(text);
    ASSERT_TRUE(again->LASTREAD().ok);
    EXPECT_EQ(again->TEXTVALUE(), QStringLiteral("Bingo night tonight"));
    // Position 8 is inside "night". Position 2 below is inside "Bingo".
    again->SETSELECTION(8, 8);
    again->FORMATNOTIFY();
    EXPECT_EQ(rep.font.SFACE, QStringLiteral("Times New Roman"));
    EXPECT_EQ(rep.font.NPTS, 18);
    EXPECT_TRUE(rep.font.LBOLD);
    EXPECT_FALSE(rep.font.LITALIC);
    EXPECT_TRUE(rep.font.LUNDERLINE);
    EXPECT_EQ(rep.font.NRED, 12);
    EXPECT_EQ(rep.font.NGREEN, 34);
    EXPECT_EQ(rep.font.NBLUE, 56);
    EXPECT_EQ(rep.align, PFA_RIGHT);

    // The untouched words keep the starting format.
    again->SETSELECTION(2, 2);
    again->FORMATNOTIFY();
    EXPECT_EQ(rep.font.SFACE, QStringLiteral("Arial"));
    EXPECT_EQ(rep.font.NPTS, 10);
    EXPECT_FALSE(rep.font.LBOLD);
    // A sum of zero means every component is 0, that is black.
    EXPECT_EQ(rep.font.NRED + rep.font.NGREEN + rep.font.NBLUE, 0);
}

// Only bold differs across "plain bold", so only CFM_BOLD drops out of the mask. \fs24 is 12
// points, which is 240 twips.
TEST(MultiRich, MixedSelectionMasksWhatDiffers)
{
    Owner owner;
    auto* field = new MULTIRICH(&owner, 4001, QPoint(10, 10), QSize(300, 80));
    field->VALUE(Rtf("\\f0\\fs24\\cf1 plain \\b bold"));
    field->SELECTALL();
    const CHARFORMAT cf = field->GETCHARFORMAT(true);
    EXPECT_FALSE(cf.dwMask & CFM_BOLD);
    EXPECT_TRUE(cf.dwMask & CFM_SIZE);
    EXPECT_TRUE(cf.dwMask & CFM_COLOR);
    EXPECT_TRUE(cf.dwMask & CFM_FACE);
    EXPECT_EQ(cf.yHeight, 240);

    // Applying only the colour keeps the mix of bold and regular.
    CHARFORMAT colour;
    colour.dwMask = CFM_COLOR;
    colour.crTextColor = RGBCOLOR(0, 0, 255);
    // With only CFM_COLOR in the mask, bold stays unchanged on both words.
    field->SETCHARFORMAT(colour, SCF_SELECTION | SCF_WORD);
    // "plain " is 0..5 and "bold" 6..9, so 1 reads plain text and 8 reads bold text.
    field->SETSELECTION(1, 1);
    EXPECT_FALSE(field->GETCHARFORMAT(true).dwEffects & CFE_BOLD);
    field->SETSELECTION(8, 8);
    const CHARFORMAT b = field->GETCHARFORMAT(true);
    EXPECT_TRUE(b.dwEffects & CFE_BOLD);
    EXPECT_EQ(b.crTextColor, RGBCOLOR(0, 0, 255));
}

TEST(MultiRich, WordAtTheCaretTakesTheFormatWhenNothingIsSelected)
{
    Owner owner;
    auto* field = new MULTIRICH(&owner, 4001, QPoint(10, 10), QSize(300, 80));
    field->VALUE(Rtf("\\f0\\fs20 one two three"));
    // "two" occupies 4..6. With an empty selection, SCF_WORD applies the format to the whole word
    // at the caret.
    field->SETSELECTION(5, 5);   // inside "two"
    CHARFORMAT bold;
    bold.dwMask = CFM_BOLD;
    bold.dwEffects = CFE_BOLD;
    field->SETCHARFORMAT(bold, SCF_SELECTION | SCF_WORD);
    for (int pos : {1, 10}) {
        // Position 1 is in "one" and 10 in "three". Neither may have turned bold.
        field->SETSELECTION(pos, pos + 1);
        EXPECT_FALSE(field->GETCHARFORMAT(true).dwEffects & CFE_BOLD) << pos;
    }
    field->SETSELECTION(4, 7);
    const CHARFORMAT two = field->GETCHARFORMAT(true);
    // Both the mask bit and the effect are required, so bold must cover all of 4..7, not just part
    // of it.
    EXPECT_TRUE((two.dwMask & CFM_BOLD) && (two.dwEffects & CFE_BOLD));
}

TEST(MultiRich, SetFontGivesTheStartingFormatOfAnEmptyField)
{
    Owner owner;
    Reports rep;
    auto* field = new MULTIRICH(&owner, 4001, QPoint(10, 10), QSize(200, 80));
    CHARFORMAT odd;
    odd.dwMask = CFM_FACE | CFM_SIZE | CFM_BOLD;
    odd.szFaceName = QStringLiteral("Courier New");
    odd.yHeight = 480;
    odd.dwEffects = CFE_BOLD;
    // A large bold Courier New format set on the empty selection, which SETFONT must replace.
    field->SETCHARFORMAT(odd, SCF_SELECTION);
    SETFONT(field);
    field->REPLACESELECTION(QStringLiteral("x"));
    field->SETSELECTION(0, 1);
    const CHARFORMAT cf = field->GETCHARFORMAT(true);
    EXPECT_EQ(cf.szFaceName, QStringLiteral("Arial"));
    // 200 twips is 10 points.
    EXPECT_EQ(cf.yHeight, 200);
    // CFE_AUTOCOLOR must also be clear, or crTextColor would not be the colour in use.
    EXPECT_EQ(cf.dwEffects & (CFE_BOLD | CFE_ITALIC | CFE_UNDERLINE | CFE_STRIKEOUT | CFE_PROTECTED | CFE_AUTOCOLOR), 0u);
    EXPECT_EQ(cf.crTextColor, RGBCOLOR(0, 0, 0));

    // A control that is not a rich-edit control is left alone.
    SETFONT(nullptr);
    auto* edit = new SINGLELINEEDIT(&owner, 5, QStringLiteral("E"), QPoint(0, 0), QSize(50, 20));
    SETFONT(edit);
}

TEST(MultiRich, ArrowKeysAndLeftClicksReportOthersDoNot)
{
    Owner owner;
    Reports rep;
    auto* field = new MULTIRICH(&owner, 4001, QPoint(10, 10), QSize(200, 80));
    field->VALUE(Rtf("\\f0\\fs20 text"));
    struct Key { int code; bool reports; };
    const Key keys[] = {{KEYLEFT, true}, {KEYUP, true}, {KEYRIGHT, true}, {KEYDOWN, true},
                        {KEYHOME, false}, {'A', false}, {KEYRETURN, false}};
    for (const Key& k : keys) {
        // Reports are counted as the difference from this value, because earlier keys in the loop
        // add writes.
        const int before = rep.fontWrites;
        KEYEVENT e;
        e.KEYCODE = k.code;
        field->KEYUP(e);
        EXPECT_EQ(rep.fontWrites - before, k.reports ? 1 : 0) << k.code;
    }
    MOUSEEVENT left;
    left.BUTTON = MOUSELEFT;
    MOUSEEVENT right;
    right.BUTTON = MOUSERIGHT;
    int before = rep.fontWrites;
    // A left release reports once and a right release not at all.
    field->MOUSEBUTTONUP(left);
    EXPECT_EQ(rep.fontWrites - before, 1);
    before = rep.fontWrites;
    field->MOUSEBUTTONUP(right);
    EXPECT_EQ(rep.fontWrites - before, 0);
    // Any press asks the owner to redraw its object controls.
    field->MOUSEBUTTONDOWN(left);
    field->MOUSEBUTTONDOWN(right);
    // The total is 2, so none of the key or release calls above asked for a redraw; only the two
    // presses did.
    EXPECT_EQ(owner.redraws, 2);
}

TEST(MultiRich, FieldOptionsAndUndo)
{
    Owner owner;
    auto* field = new MULTIRICH(&owner, 4001, QPoint(10, 10), QSize(200, 80));
    EXPECT_FALSE(field->ISAUTOURL());
    EXPECT_TRUE(field->ISWANTRETURN());
    EXPECT_TRUE(field->ISCLIENTEDGE());
    EXPECT_TRUE(field->ISADVANCEDTYPOGRAPHY());
    EXPECT_TRUE(field->CTEXT.isEmpty());
    // With no history, UNDO returns false.
    EXPECT_FALSE(field->UNDO());
    field->REPLACESELECTION(QStringLiteral("typed"));
    EXPECT_TRUE(field->CANUNDO());
    EXPECT_TRUE(field->UNDO());
    // One undo removes the typed word completely.
    EXPECT_EQ(field->TEXTVALUE(), QString());
    // A new value starts a new history.
    field->VALUE(Rtf("loaded"));
    EXPECT_FALSE(field->CANUNDO());
    EXPECT_EQ(field->TEXTVALUE(), QStringLiteral("loaded"));
    // Plain text is taken as text.
    field->VALUE(QStringLiteral("no rich text here"));
    EXPECT_EQ(field->TEXTVALUE(), QStringLiteral("no rich text here"));
}

TEST(MultiRich, RightPressSetsTheMenuItems)
{
    Owner owner;
    auto* field = new MULTIRICH(&owner, 4001, QPoint(10, 10), QSize(200, 80));
    MENU* menu = field->CONTEXTMENU();
    ASSERT_NE(menu, nullptr);
    // Without the menu resource the item checks cannot run.
    if (!menu->ISVALID())
        GTEST_SKIP() << "menu resource BBTMenu not available";
    EXPECT_FALSE(menu->HASITEM(RICHMENUMERGE));
    field->VALUE(Rtf("some text"));
    MOUSEEVENT right;
    right.BUTTON = MOUSERIGHT;
    // The field has text but no selection, and VALUE cleared the history, so cut, copy, delete and
    // undo are all expected disabled.
    field->MOUSEBUTTONDOWN(right);
    for (int item : {int(RICHMENUCUT), int(RICHMENUCOPY), int(RICHMENUDELETE), int(RICHMENUUNDO)})
        EXPECT_FALSE(menu->ISENABLED(item)) << item;
    field->SETSELECTION(0, 4);
    // The replacement gives an undo step. Reselecting 0..4 gives a selection, so all four items
    // should turn on at the next right press.
    field->REPLACESELECTION(QStringLiteral("more"));
    field->SETSELECTION(0, 4);
    field->MOUSEBUTTONDOWN(right);
    for (int item : {int(RICHMENUCUT), int(RICHMENUCOPY), int(RICHMENUDELETE), int(RICHMENUUNDO)})
        EXPECT_TRUE(menu->ISENABLED(item)) << item;
}

// The text laid out into a box of a surface: only full lines that fit are
// drawn, and the position after them is returned.
TEST(MultiRich, FormatRangeStopsAtTheBox)
{
    Owner owner;
    auto* field = new MULTIRICH(&owner, 4001, QPoint(10, 10), QSize(200, 80));
    field->VALUE(Rtf("\\f0\\fs20 line one\\par line two\\par line three\\par line four"));
    METAFILE meta;
    DC dc(&meta, QSize(400, 400));
    const int len = field->TEXTLENGTH();
    int bottom = 0;
    // Room for all lines.
    EXPECT_EQ(field->FORMATRANGE(dc, QRect(0, 0, 4000, 4000), 0, -1, false, &bottom), len);
    EXPECT_GT(bottom, 0);
    // Room for about two lines of 10 points (a line is about 230 twips).
    const int two = field->FORMATRANGE(dc, QRect(0, 0, 4000, 500), 0, -1, false, &bottom);
    EXPECT_EQ(two, QStringLiteral("line one\nline two\n").size());
    EXPECT_LE(bottom, 500);
    // No room for one line.
    EXPECT_EQ(field->FORMATRANGE(dc, QRect(0, 0, 4000, 20), 0, -1, true, &bottom), 0);
    // Drawing records something.
    EXPECT_GT(field->FORMATRANGE(dc, QRect(0, 0, 4000, 4000), 0, -1, true), 0);
    // Recording must be finished before the metafile is checked.
    dc.End();
    EXPECT_FALSE(meta.IsEmpty());
}

// Rendering onto an image: the text lands inside the box and nothing of the
// lines that do not fit spills below it.
TEST(MultiRich, FormatRangeDrawsInsideTheBoxOnly)
{
    Owner owner;
    auto* field = new MULTIRICH(&owner, 4001, QPoint(10, 10), QSize(200, 80));
    // Five paragraphs of 20-point capitals, more than the box below can hold.
    field->VALUE(Rtf("\\f0\\fs40 WWWW\\par WWWW\\par WWWW\\par WWWW\\par WWWW"));
    QImage img(400, 400, QImage::Format_RGB32);
    img.fill(Qt::white);
    int next = 0;
    {
        DC dc(&img);
        // The pixel box in the next comment assumes 96 dots per inch: 1440 twips is one inch, or
        // 96 pixels. So the box width of 2880 twips is 192 pixels and its height of 1080 twips is
        // 72 pixels.
        ASSERT_EQ(dc.LogPixelsY(), 96);
        // Box: x 96..288, y 96..168 pixels (1440..4320 x 1440..2520 twips).
        next = field->FORMATRANGE(dc, QRect(1440, 1440, 2880, 1080), 0, -1, true);
        dc.End();
    }
    EXPECT_GT(next, 0);
    // A position short of the end shows that some lines did not fit.
    EXPECT_LT(next, field->TEXTLENGTH());
    int inside = 0, outside = 0;
    // Pixels with a grey level below 128 count as drawn text. Any such pixel outside the box fails
    // the test, and more than 20 inside shows text was really drawn.
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qGray(img.pixel(x, y)) < 128)
                (x >= 96 && x < 288 && y >= 96 && y < 168 ? inside : outside)++;
    EXPECT_GT(inside, 20);
    EXPECT_EQ(outside, 0);
}

// Dialog templates' rich-edit lines: the quick-help page is a MULTIRICH,
// the font sample a plain RICHEDIT20.
TEST(MultiRich, TemplatesBuildTheRightClass)
{
    GuiTest::SetScripted(true);
    {
        DIALOGWINDOW help(nullptr, QStringLiteral("QuickHelp"), false);
        if (!help.TEMPLATEFOUND())
            GTEST_SKIP() << "QuickHelp template not available";
        auto* page = dynamic_cast<MULTIRICH*>(help.CONTROLBYID(100));
        ASSERT_NE(page, nullptr);
        EXPECT_TRUE(page->ISREADONLY());
        EXPECT_FALSE(page->ISAUTOURL());
    }
    {
        DIALOGWINDOW sample(nullptr, QStringLiteral("FontSample"), false);
        ASSERT_TRUE(sample.TEMPLATEFOUND());
        CONTROL* c = sample.CONTROLBYID(100);
        EXPECT_NE(dynamic_cast<RICHEDIT20*>(c), nullptr);
        // Checking both casts tells the plain rich-edit class apart from MULTIRICH.
        EXPECT_EQ(dynamic_cast<MULTIRICH*>(c), nullptr);
    }
    GuiTest::SetScripted(false);
}

TEST(MultiRich, AlignmentOfTheParagraphsTheSelectionTouches)
{
    Owner owner;
    auto* field = new MULTIRICH(&owner, 4001, QPoint(10, 10), QSize(300, 120));
    // Positions count each paragraph break as one character: "one" is 0..2, "two" 4..6 and "three"
    // 8..12. So 1..5 touches the first two paragraphs and 9 lies in the third.
    field->VALUE(QStringLiteral("one\r\ntwo\r\nthree"));
    EXPECT_EQ(field->TEXTVALUE(), QStringLiteral("one\r\ntwo\r\nthree"));
    field->SETSELECTION(1, 5);   // "one" and "two"
    field->ALIGNMENT(PFA_CENTER);
    field->SETSELECTION(9, 9);   // in "three"
    field->ALIGNMENT(PFA_JUSTIFY);
    const struct { int pos; int align; } at[] = {{0, PFA_CENTER}, {5, PFA_CENTER}, {9, PFA_JUSTIFY}};
    for (const auto& a : at) {
        field->SETSELECTION(a.pos, a.pos);
        EXPECT_EQ(field->GETPARAFORMAT().wAlignment, a.align) << a.pos;
    }
    field->SELECTALL();
    // Mixed alignment clears PFM_ALIGNMENT from the mask but leaves wAlignment at the first
    // paragraph's value.
    const PARAFORMAT mixed = field->GETPARAFORMAT();
    EXPECT_FALSE(mixed.dwMask & PFM_ALIGNMENT);
    EXPECT_EQ(mixed.wAlignment, PFA_CENTER);   // the first paragraph's
    // Kept in the rich text.
    auto* again = new MULTIRICH(&owner, 4002, QPoint(10, 150), QSize(300, 120));
    // Copying the rich text into a new field checks that each paragraph's alignment is stored in
    // the text itself.
    again->VALUE(field->VALUE());
    again->SETSELECTION(9, 9);
    EXPECT_EQ(again->ALIGNMENT(), PFA_JUSTIFY);
    again->SETSELECTION(0, 0);
    EXPECT_EQ(again->ALIGNMENT(), PFA_CENTER);
}

// The control's text recorded, and painted over its background colour.
TEST(MultiRich, MetafileAndBackgroundFill)
{
    Owner owner;
    auto* field = new MULTIRICH(&owner, 4001, QPoint(10, 10), QSize(200, 80));
    field->VALUE(Rtf("\\f0\\fs24 Recorded"));
    const HMETAFILE meta = field->GETMETA();
    ASSERT_TRUE(meta);
    // The expected frame is 6 narrower and 6 shorter than the 200 by 80 control.
    EXPECT_EQ(meta->Frame(), QSize(194, 74));
    EXPECT_FALSE(meta->IsEmpty());

    field->BACKGROUND(0, 0, 255);
    QImage img(100, 50, QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        DC dc(&img);
        // The box spans x 10..89 and y 10..39, so (12,37) is inside it near its lower left and
        // (5,5) lies above and to the left of it.
        RICHEDIT20::SETFORMAT(field, dc, QRect(10, 10, 80, 30));
        dc.End();
    }
    EXPECT_EQ(img.pixelColor(12, 37), QColor(0, 0, 255));   // inside the box, below the text line
    EXPECT_EQ(img.pixelColor(5, 5), QColor(Qt::white));      // outside
}
