/*
 * Tests the fixed-column font specs. It covers reading both forms: the current one, marked by '!'
 * in column 0, and an older one that carries a cell height. It also covers building 51-column
 * specs, turning them into logical fonts (ROTFONT) and font objects (FONTOBJECT), and the dialog
 * round trip through FONTSELECT with the dialog replaced through a test seam. The last groups
 * check the installed face list and the height a card-grid font measures once drawn. The
 * conversion cases are parameterised rows, each named for the rule it pins.
 */
#include "support/seams.h"
#include "render/fonts.h"

#include <gtest/gtest.h>

#include <QSet>

namespace {

// Blank padding of n spaces, used to fill the 32-column face field after a shorter name, e.g.
// "Arial" + B(27).
QString B(int n) { return QString(n, ' '); }
// Card grid scale, half of 13/15 or about 0.433, matching the (value / 2) x 13 / 15 card scale of
// the box renderer.
const double kCard = 0.5 * 13 / 15;

}  // namespace

// --- reading ------------------------------------------------------------------

TEST(FontSpec, ColumnsReadByTheNumericRule)
{
    // Current form layout as these checks read it: '!' in column 0, points in columns 1-4 ("
    // 72"), weight in 5-7 ("700"), italic and underline flags in 8 and 9, face in the 32 columns
    // 10-41, then red, green and blue in three columns each from 42, 51 columns in all.
    const QString s = "!  7270000Times New Roman" + B(17) + "  0000255";
    EXPECT_TRUE(FontSpecIsCurrent(s));
    EXPECT_EQ(FontSpecPoints(s), 72);
    EXPECT_EQ(FontSpecWeight(s), 700);
    EXPECT_EQ(FontSpecFace(s), "Times New Roman");
    EXPECT_EQ(FontSpecRed(s), 0);
    EXPECT_EQ(FontSpecGreen(s), 0);
    EXPECT_EQ(FontSpecBlue(s), 255);
    EXPECT_EQ(FontSpecColour(s), RGBCOLOR(0, 0, 255));
    // colour columns "000", "  0" and blanks all read 0
    EXPECT_EQ(FontSpecColour(DefaultCardGridFontSpec()), RGBCOLOR(0, 0, 0));
    // The default control spec is the older form: it has no '!' and carries a cell height (-13)
    // beside its points and weight.
    const QString old = DefaultControlFontSpec();
    EXPECT_FALSE(FontSpecIsCurrent(old));
    EXPECT_EQ(FontSpecPoints(old), 10);
    EXPECT_EQ(FontSpecHeight(old), -13);
    EXPECT_EQ(FontSpecWeight(old), 800);
    // A face needs non-blank face columns; an empty spec, one that ends before them and one whose
    // face columns are all blank all report none.
    EXPECT_FALSE(FontSpecHasFace(""));
    EXPECT_FALSE(FontSpecHasFace("!  12400"));
    EXPECT_FALSE(FontSpecHasFace("!  1240000" + B(41)));
    // FontSpecNumber takes a 1-based start and a width: (1, 3) of "x12" is "x12", which starts
    // with a non-digit and so reads 0.
    EXPECT_EQ(FontSpecNumber("x12", 1, 3), 0);
    EXPECT_EQ(FontSpecNumber(" 12x", 1, 4), 12);
}

// The column reader every fixed-column spec shares (font specs and object
// descriptors).
TEST(FontSpec, ColumnNumbers)
{
    // Rules the table pins: leading blanks are skipped, one sign may stand right before the
    // digits, reading stops at the first non-digit, a sign followed by a blank or by nothing reads
    // 0, and at most ten digits are taken.
    const struct {
        const char* columns;
        int number;
    } cases[] = {
        {"", 0},
        {"   ", 0},
        {"  42", 42},
        {"0042", 42},
        {" -17", -17},
        {" +17", 17},
        {"-", 0},
        {"12 3", 12},
        {"7x9", 7},
        {" - 5", 0},
        {"123456789012", 1234567890},   // read as far as ten digits
        {"-123456789012", -1234567890},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.columns);
        EXPECT_EQ(SpecColumnNumber(QString::fromLatin1(c.columns)), c.number);
    }
    // Columns 2 to 5 (1-based) of "!  12400" are "  12", so both readers agree on 12, not 124.
    EXPECT_EQ(FontSpecNumber("!  12400", 2, 4), SpecColumnNumber("  12"));
}

TEST(FontSpec, DefaultsAreFiftyOneColumns)
{
    // Every default spec, of either form, is exactly 51 columns, so the fixed offsets hold in all
    // of them.
    for (const QString& s : {DefaultControlFontSpec(), DefaultCardGridFontSpec(), DefaultFieldFontSpec(),
                             DefaultBoxTextFontSpec(), DefaultSetHeaderFontSpec(), DefaultSetItemFontSpec(14),
                             DefaultSetItemFontSpec(12)})
        EXPECT_EQ(s.size(), 51) << s.toStdString();
    // The point size argument lands in columns 1-4 as "  12", with weight 700 and black written as
    // "  0" three times.
    EXPECT_EQ(DefaultSetItemFontSpec(12), "!  1270000Arial" + B(27) + "  0  0  0");
    EXPECT_EQ(FontSpecWeight(DefaultFieldFontSpec()), 700);
    EXPECT_EQ(FontSpecWeight(DefaultBoxTextFontSpec()), 400);
}

TEST(FontSpec, MakeFontSpecCutsLongFacesToKeepTheWidth)
{
    // The 5-letter face is padded with 27 blanks to fill its 32 columns.
    EXPECT_EQ(MakeFontSpec(12, 700, '0', '0', "Arial", 0, 0, 0), "!  1270000Arial" + B(27) + "  0  0  0");
    // A 40-letter face is cut to its first 32 letters, so the spec stays 51 columns and the colour
    // columns stay in place.
    const QString longFace = QString(40, 'F');
    const QString s = MakeFontSpec(9, 400, '1', '0', longFace, 255, 12, 3);
    EXPECT_EQ(s.size(), 51);
    EXPECT_EQ(FontSpecFace(s), QString(32, 'F'));
    EXPECT_EQ(FontSpecColour(s), RGBCOLOR(255, 12, 3));
    // Column 8 holds the italic flag exactly as given ('1').
    EXPECT_EQ(s.mid(8, 1), "1");
}

// --- ROTFONT ------------------------------------------------------------------

struct RotCase {
    // Row name, used as the test suffix by the name generator below.
    const char* name;
    QString spec;
    // Angle passed to ROTFONT and expected back as escapement; 900 and 2700 are used here.
    int angle;
    int dpi;
    // Size scale; the scale_zero_is_one row shows that 0 is taken as 1.
    double scale;
    // Expected LOGFONT height: negative when derived from points, positive in the older-form row
    // that stores a positive cell height (15 at scale 2 gives 30).
    int height;
    int weight;
    // Expected flag values: 0 for a '0' column, otherwise the column's own character (' ' or '1').
    int italic;
    int underline;
    QString face;
    int escapement;
};

class RotFont : public ::testing::TestWithParam<RotCase> {};

TEST_P(RotFont, MakesTheLogicalFont)
{
    const RotCase& c = GetParam();
    const LOGFONT lf = ROTFONT(c.spec, c.angle, c.dpi, c.scale);
    EXPECT_EQ(lf.HEIGHT, c.height);
    EXPECT_EQ(lf.WEIGHT, c.weight);
    EXPECT_EQ(lf.ITALIC, c.italic);
    EXPECT_EQ(lf.UNDERLINE, c.underline);
    EXPECT_EQ(lf.FACENAME, c.face);
    EXPECT_EQ(lf.ESCAPEMENT, c.escapement);
    // Orientation equals escapement in every row, and strikeout is never set.
    EXPECT_EQ(lf.ORIENTATION, c.escapement);
    EXPECT_EQ(lf.STRIKEOUT, 0);
}

// Worked heights: printer_dpi gives 10 x 300 / 72 = 41.67, rounded to -42; halves_round_upward
// gives 1 x 108 / 72 = 1.5, becoming -2; scale_zero_is_one gives 12 x 96 / 72 = 16, as at scale 1.
// A spec with no face yields height, weight and escapement 0 whatever the angle, and a 32-letter
// face is cut to 31.
INSTANTIATE_TEST_SUITE_P(
    Cases, RotFont,
    ::testing::Values(
        RotCase{"older_turned_left", "10-1370000Arial" + B(27) + "000000000", 900, 96, 1, -13, 700, 0, 0, "Arial", 900},
        RotCase{"older_scale_rounds_up", DefaultControlFontSpec(), 0, 96, kCard, -5, 800, 0, 0, "Arial", 0},
        RotCase{"card_grid_header", "!  7270000Times New Roman" + B(17) + "000000000", 0, 96, kCard, -41, 700, 0, 0,
                "Times New Roman", 0},
        RotCase{"scale_zero_is_one", "!  1240000Arial" + B(27) + "  0  0  0", 2700, 96, 0, -16, 400, 0, 0, "Arial", 2700},
        RotCase{"halves_round_upward", "!   140000Arial" + B(27), 0, 108, 1, -2, 400, 0, 0, "Arial", 0},
        RotCase{"printer_dpi", "!  1040000Arial" + B(27), 0, 300, 1, -42, 400, 0, 0, "Arial", 0},
        RotCase{"older_positive_cell_height", "10 15400" + QString("10") + "Arial" + B(27), 0, 96, 2, 30, 400, '1', 0,
                "Arial", 0},
        RotCase{"zero_flags_are_off", "!  1240000Arial" + B(27), 0, 96, 1, -16, 400, 0, 0, "Arial", 0},
        RotCase{"blank_flags", "!  12400  Arial" + B(27), 0, 96, 1, -16, 400, ' ', ' ', "Arial", 0},
        RotCase{"no_face_default_unturned", "!  1270000" + B(32) + "  0  0  0", 900, 96, 1, 0, 0, 0, 0, "", 0},
        RotCase{"face_cut_to_31", "!  1040000" + QString(32, 'N'), 0, 96, 1, -13, 400, 0, 0, QString(31, 'N'), 0}),
    [](const auto& info) { return std::string(info.param.name); });

// --- FONTOBJECT -----------------------------------------------------------------

struct ObjCase {
    const char* name;
    QString spec;
    double scale;
    // Expected point size after scaling, rounded half up: 72 x 0.4 = 28.8 gives 29, and 5 x 0.5 =
    // 2.5 gives 3.
    int size;
    QString face;
    // In each row exactly one of bold, normal and light is expected true.
    bool bold, normal, light, italic, underline;
};

class FontObject : public ::testing::TestWithParam<ObjCase> {};

TEST_P(FontObject, MakesTheWindowsFont)
{
    const ObjCase& c = GetParam();
    const FONT f = FONTOBJECT(c.spec, c.scale);
    EXPECT_EQ(f.SIZE, c.size);
    EXPECT_EQ(f.FACE, c.face);
    EXPECT_EQ(f.BOLD, c.bold);
    EXPECT_EQ(f.NORMAL, c.normal);
    EXPECT_EQ(f.LIGHT, c.light);
    EXPECT_EQ(f.ITALIC, c.italic);
    EXPECT_EQ(f.UNDERLINE, c.underline);
}

// Weight picks the class: above 500 bold, below 300 light, 300 through 500 normal. Flags are on
// only for the digit '1', and a blank column is off. A spec without a face gets Arial, and both
// 101 and -2 are taken as a scale of 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, FontObject,
    ::testing::Values(
        ObjCase{"header_at_set_grid", "!  7270000Times New Roman" + B(17) + "000000000", 0.4, 29, "Times New Roman", true,
                false, false, false, false},
        ObjCase{"older_bold", DefaultControlFontSpec(), 1, 10, "Arial", true, false, false, false, false},
        ObjCase{"weight_500_normal", "!  1250000Arial", 1, 12, "Arial", false, true, false, false, false},
        ObjCase{"weight_501_bold", "!  1250100Arial", 1, 12, "Arial", true, false, false, false, false},
        ObjCase{"weight_300_normal", "!  1230000Arial", 1, 12, "Arial", false, true, false, false, false},
        ObjCase{"weight_299_light", "!  1229900Arial", 1, 12, "Arial", false, false, true, false, false},
        ObjCase{"digit_flags_on", "!  1240011Arial", 1, 12, "Arial", false, true, false, true, true},
        ObjCase{"blank_flags_off", "!  12400  Arial", 1, 12, "Arial", false, true, false, false, false},
        ObjCase{"no_face", "!  7270000" + B(32), 0.4, 4, "Arial", false, true, false, false, false},
        ObjCase{"bad_scales_are_one", "!  1240000Arial", 101, 12, "Arial", false, true, false, false, false},
        ObjCase{"negative_scale_is_one", "!  1240000Arial", -2, 12, "Arial", false, true, false, false, false},
        ObjCase{"halves_up", "!   540000Arial", 0.5, 3, "Arial", false, true, false, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FontObject, ToLogFontIsAScreenFont)
{
    const FONT f = FONTOBJECT("!  1270000Arial", 1);
    const LOGFONT lf = f.ToLogFont();
    // Screen height of 12 points is 12 x 96 / 72 = 16, negated; weight 700 maps to FW_BOLD.
    EXPECT_EQ(lf.HEIGHT, -16);
    EXPECT_EQ(lf.WEIGHT, FW_BOLD);
    EXPECT_EQ(lf.FACENAME, "Arial");
}

// --- FONTSELECT -----------------------------------------------------------------

TEST(FontSelect, ResultRules)
{
    FONTCHOICE c;
    c.FACE = "Arial";
    // The size is given in tenths: 120 tenths writes "  12" in columns 1-4.
    c.POINTTENTHS = 120;
    c.WEIGHT = 700;
    EXPECT_EQ(FontSelectResult(c), "!  1270000Arial" + B(27) + "  0  0  0");
    // 30, 5000 and 105 tenths each come back as 10 points, while 40 tenths below gives 4.
    for (int tenths : {30, 5000, 105}) {
        c.POINTTENTHS = tenths;
        EXPECT_EQ(FontSelectResult(c).mid(1, 4), "  10") << tenths;
    }
    c.POINTTENTHS = 40;
    EXPECT_EQ(FontSelectResult(c).mid(1, 4), "   4");
    // A blank face is written as Arial.
    c.FACE = "  ";
    c.ITALIC = 255;
    c.RED = 255;
    const QString r = FontSelectResult(c);
    EXPECT_EQ(FontSpecFace(r), "Arial");
    // A nonzero italic is written as the character of its value, while the unset underline is
    // written '0'.
    EXPECT_EQ(r.at(8), QChar(255));
    EXPECT_EQ(r.at(9), QChar('0'));
    EXPECT_EQ(r.mid(42, 9), "255  0  0");
}

TEST(FontSelect, PresetFromEitherForm)
{
    // From the current form, 12 points become a height of -16 (12 x 96 / 72), the italic '0' reads
    // as 0, and the underline keeps the character '1'.
    const FONTCHOICE p = FontSelectPreset("!  1270001Arial" + B(27) + "  1  2  3");
    EXPECT_EQ(p.FACE, "Arial");
    EXPECT_EQ(p.HEIGHT, -16);
    EXPECT_EQ(p.WEIGHT, 700);
    EXPECT_EQ(p.ITALIC, 0);
    EXPECT_EQ(p.UNDERLINE, '1');
    EXPECT_EQ(p.RED, 1);
    EXPECT_EQ(p.BLUE, 3);
    // From the older form the stored cell height -13 is taken as it is.
    EXPECT_EQ(FontSelectPreset(DefaultControlFontSpec()).HEIGHT, -13);
    // With no face the height stays 0, but the colour is still read.
    const FONTCHOICE none = FontSelectPreset("!  1270000" + B(32) + "  9  0  0");
    EXPECT_TRUE(none.FACE.isEmpty());
    EXPECT_EQ(none.HEIGHT, 0);
    EXPECT_EQ(none.RED, 9);
}

TEST(FontSelect, DialogConfirmedOrCancelled)
{
    const QString old = DefaultFieldFontSpec();
    // FontDialog() gives the seam that holds the dialog function; it holds one before any
    // replacement.
    EXPECT_TRUE(bool(*FontDialog()));   // by default the font dialog itself
    bool confirm = false;
    FONTCHOICE seen;
    // Replacement dialog: records the preset it was given, hands back that preset at 14 points,
    // and reports confirm as OK or cancel.
    TESTSEAMS::SET(FontDialog()) = [&](WINDOW*, const FONTCHOICE& preset, FONTCHOICE& chosen) {
        seen = preset;
        chosen = preset;
        chosen.POINTTENTHS = 140;
        return confirm;
    };
    // Cancelled: the spec passed in comes back unchanged, and the preset carried the old spec's
    // height -13.
    EXPECT_EQ(FONTSELECT(old, nullptr), old);
    EXPECT_EQ(seen.HEIGHT, -13);
    confirm = true;
    // Confirmed: the result is rebuilt in the current 51-column form, so 140 tenths give 14 points
    // and the weight 700 from the preset survives.
    const QString now = FONTSELECT(old, nullptr);
    EXPECT_TRUE(FontSpecIsCurrent(now));
    EXPECT_EQ(FontSpecPoints(now), 14);
    EXPECT_EQ(FontSpecWeight(now), 700);
    EXPECT_EQ(now.size(), 51);
}

// --- face list ------------------------------------------------------------------

TEST(FaceList, PaddedSortedWithoutCaseAndRebuiltNotDoubled)
{
    // _FILLAFONTS fills the global AFONTNAMES from the installed families, each name
    // left-justified to 40 columns and ordered by upper-cased name.
    ASSERT_TRUE(_FILLAFONTS());
    const QStringList first = AFONTNAMES;
    ASSERT_FALSE(first.isEmpty());
    for (const QString& n : first)
        EXPECT_GE(n.size(), 40);
    for (int i = 1; i < first.size(); ++i)
        EXPECT_LE(first[i - 1].toUpper(), first[i].toUpper());
    // This check needs Liberation Sans installed on the machine running the test.
    EXPECT_TRUE(first.contains(QString("Liberation Sans").leftJustified(40)));
    // A second fill replaces the list instead of appending, so its size must not change.
    ASSERT_TRUE(_FILLAFONTS());
    EXPECT_EQ(AFONTNAMES.size(), first.size());
}

TEST(FaceList, FamilyNamesOnceEachWithoutFoundryTagsAndTheSpecsFacesUnderTheirOwnNames)
{
    // Each case lists the reported families and the exact list FaceNamesOffered must return, order
    // included.
    struct Case {
        QStringList families;
        QStringList offered;   // in this order
    };
    const Case cases[] = {
        // Two makers of one family: one entry, without the tags.
        {{"C059 [UKWN]", "C059 [URW ]", "Nimbus Sans [URW ]", "Nimbus Sans [UKWN]", "DejaVu Sans"},
         {"C059", "Nimbus Sans", "DejaVu Sans"}},
        // Names differing only in case, or reported twice (Latin and symbol), once.
        {{"Standard Symbols PS", "DejaVu Serif", "dejavu serif", "Standard Symbols PS"},
         {"Standard Symbols PS", "DejaVu Serif"}},
        // The generic substitutions are no faces.
        {{"Sans Serif", "Serif", "Monospace", "DejaVu Sans Mono"}, {"DejaVu Sans Mono"}},
        // Metric-compatible stand-ins bring the faces the specs name.
        {{"Liberation Sans", "Liberation Serif", "Liberation Mono", "Liberation Sans Narrow"},
         {"Liberation Sans", "Liberation Serif", "Liberation Mono", "Liberation Sans Narrow", "Arial",
          "Times New Roman", "Courier New", "Arial Narrow"}},
        {{"Arimo [GOOG]", "Tinos"}, {"Arimo", "Tinos", "Arial", "Times New Roman"}},
        // An installed face of that name is listed once, not added again.
        {{"Arial", "Liberation Sans"}, {"Arial", "Liberation Sans"}},
        // No stand-in: no such name.
        {{"DejaVu Sans"}, {"DejaVu Sans"}},
    };
    // The cases pin these rules. A bracketed maker tag is dropped, and each name is kept once,
    // ignoring case, in first-seen order. The generic names Sans Serif, Serif and Monospace are
    // dropped. Metric-compatible families add Arial, Times New Roman, Courier New and Arial Narrow
    // after the installed names, unless a face of that name is already present.
    for (const Case& c : cases)
        EXPECT_EQ(FaceNamesOffered(c.families), c.offered) << c.families.join(", ").toStdString();
}

TEST(FaceList, InstalledListOffersTheSpecsFacesOnceAndNoFoundryTags)
{
    // Relies on metric-compatible faces being installed, so that each spec face appears exactly
    // once.
    ASSERT_TRUE(_FILLAFONTS());
    for (const char* face : {"Arial", "Times New Roman", "Courier New", "Liberation Sans"})
        EXPECT_EQ(AFONTNAMES.count(QString::fromLatin1(face).leftJustified(40)), 1) << face;
    QSet<QString> seen;
    for (const QString& n : AFONTNAMES) {
        EXPECT_FALSE(n.contains('[')) << n.toStdString();
        // Duplicates are compared upper-cased, matching the case-blind merging of names.
        EXPECT_FALSE(seen.contains(n.toUpper())) << n.toStdString();
        seen.insert(n.toUpper());
    }
    EXPECT_FALSE(AFONTNAMES.contains(QString("Sans Serif").leftJustified(40)));
}

// --- fonts drawn ------------------------------------------------------------------

TEST(FontsDrawn, CardGridHeightHoldsOnEveryDevice)
{
    // The card grid's header font (-41) measures the same in an image at the
    // screen's resolution and at a printer's.
    const LOGFONT lf = ROTFONT(DefaultCardGridFontSpec(), 0, SCREENLOGPIXELS, kCard);
    // The 72-point header at the card scale and screen resolution; asserted before drawing so the
    // measurement below rests on -41.
    ASSERT_EQ(lf.HEIGHT, -41);
    METAFILE mf;
    // A recording DC on a metafile, so the text is measured as it is recorded.
    DC rec(&mf, QSize(326, 392));
    rec.SelectFont(lf);
    const QSize recorded = rec.GetTextExtent("B");
    // The line's extent exceeds the 41 requested, and GETTXHGT must report that same extent height
    // rather than the requested one.
    EXPECT_GT(recorded.height(), 41);
    EXPECT_EQ(GETTXHGT(&rec, "B"), recorded.height());
}
