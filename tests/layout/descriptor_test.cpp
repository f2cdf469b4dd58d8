/*
 * Tests the 80-column object descriptor, OBJECTSPEC, and the free functions that read and write
 * its fields. Each test builds a record from raw text, through Spec, or through a New…Spec
 * constructor, then reads or sets column ranges and compares them with exact strings. Columns are
 * numbered from 1 to 80. Column 0 and column 81 lie outside the record. The tests show four parts:
 * style in columns 1–51, geometry in 52–71, flags in 72–79 and kind in 80.
 */
#include "fixture.h"

#include "layout/descriptor.h"

#include <gtest/gtest.h>

namespace {

// A descriptor from its parts: style (cut/padded to 51), geometry text (20),
// flags (8) and kind.
QString Spec(const QString& style, const char* geometry, const char* flags, char kind)
{
    // leftJustified with truncation makes the style exactly 51 characters, padding or cutting it.
    // Geometry and flags are appended unchecked, so callers must pass exactly 20 and 8 characters
    // for the kind to land in column 80.
    return style.leftJustified(51, QLatin1Char(' '), true) + L(geometry) + L(flags) + QLatin1Char(kind);
}

TEST(ObjectSpec, AnyTextBecomesEightyColumns)
{
    const struct { QString in; QString out; } cases[] = {
        {QString(), QString(80, ' ')},
        {L("abc"), L("abc") + QString(77, ' ')},
        {QString(100, 'x'), QString(80, 'x')},
        // A character beyond the 16-bit plane is one column "?", a lone
        // surrogate too; Windows-1252 letters stay.
        {QString::fromUtf8("\xF0\x9F\x98\x80") + L("\xe9"), L("?\xe9") + QString(78, ' ')},
        {QString(QChar(0xD800)) + L("z"), L("?z") + QString(78, ' ')},
    };
    for (const auto& c : cases) {
        const OBJECTSPEC s(c.in);
        EXPECT_EQ(s.TEXT(), c.out) << c.in.toStdString();
        EXPECT_EQ(s.TEXT().size(), 80);
    }
    // Only a fully blank record is blank. A lone 'I' in the kind column, or text with a blank kind
    // column, counts as used.
    EXPECT_TRUE(OBJECTSPEC().ISBLANK());
    EXPECT_FALSE(OBJECTSPEC(QString(79, ' ') + L("I")).ISBLANK());
    // A blank kind column with anything else filled is a used descriptor.
    EXPECT_FALSE(OBJECTSPEC(L("x")).ISBLANK());
}

TEST(ObjectSpec, GeometryReadsBothPaddingsAndNeverANegativeSize)
{
    // Geometry is four 5-column fields: x, y, width, height. A field reads its leading number and
    // stops at the first other character, so "12ab " gives 12 and "xx   " gives 0. Negative sizes
    // become 0, while x and y keep their sign.
    const struct { const char* geometry; CANVASBOX box; } cases[] = {
        {"00050001000043300522", {50, 100, 433, 522}},
        {"   50  100  433  522", {50, 100, 433, 522}},
        {"  -12  -30  -40  -50", {-12, -30, 0, 0}},
        {"5 0  xx   12ab  7 8 ", {5, 0, 12, 7}},
        {"                    ", {0, 0, 0, 0}},
        {"+0007-0003+0010-0000", {7, -3, 10, 0}},
    };
    for (const auto& c : cases) {
        const OBJECTSPEC s(Spec(QString(), c.geometry, "        ", 'I'));
        EXPECT_EQ(s.GEOMETRY(), c.box) << c.geometry;
    }
}

TEST(ObjectSpec, GeometryIsWrittenInPlaceBlankOrZeroPadded)
{
    const QString before = Spec(L("!  7270000Times New Roman"), "00090001070043300522", "V0000000", 'B');
    OBJECTSPEC s(before);
    // SETGEOMETRY touches only columns 52–71, padding with blanks unless its second argument asks
    // for zeros.
    s.SETGEOMETRY({50, 103, 100, 40});
    EXPECT_EQ(s.COLUMNS(52, 20), L("   50  103  100   40"));
    EXPECT_EQ(s.TEXT().left(51), before.left(51));
    EXPECT_EQ(s.TEXT().mid(71), before.mid(71));
    s.SETGEOMETRY({50, 103, 100, 40}, true);
    EXPECT_EQ(s.COLUMNS(52, 20), L("00050001030010000040"));
    // Values that do not fit, and negative sizes, keep the columns.
    s.SETGEOMETRY({-123456, 1234567, -5, 99999});
    // Each field clamps to its width: 1234567 becomes "99999" and -123456 becomes "-9999". The
    // negative width -5 is written as "    0".
    EXPECT_EQ(s.COLUMNS(52, 20), L("-999999999    099999"));
    EXPECT_EQ(s.TEXT().size(), 80);
    s.SETGEOMETRY({-12, 0, 0, 0}, true);
    EXPECT_EQ(s.COLUMNS(52, 10), L("-001200000"));
}

TEST(ObjectSpec, ColumnsOutsideTheRecordAreBlankAndUntouched)
{
    OBJECTSPEC s(QString(80, 'a'));
    EXPECT_EQ(s.COLUMN(0), QLatin1Char(' '));
    EXPECT_EQ(s.COLUMN(81), QLatin1Char(' '));
    // Reads are clipped to the record. COLUMNS(78, 10) yields only columns 78–80, and COLUMNS(-3,
    // 5) covers −3..1, so only column 1 is read.
    EXPECT_EQ(s.COLUMNS(78, 10), L("aaa"));
    EXPECT_EQ(s.COLUMNS(-3, 5), L("a"));
    EXPECT_EQ(s.COLUMNS(10, -2), QString());
    // Writes are clipped as well: 'x' and 'y' go to columns 79 and 80, and "zuv" is dropped.
    s.SETCOLUMNS(79, 5, L("xyzuv"));
    EXPECT_EQ(s.TEXT().right(3), L("axy"));
    s.SETCOLUMN(0, 'q');
    s.SETCOLUMN(81, 'q');
    EXPECT_FALSE(s.TEXT().contains('q'));
    EXPECT_EQ(s.TEXT().size(), 80);
}

TEST(ObjectSpec, RichFieldColumns)
{
    // The rich background is three 3-column channels in columns 43–51. All blanks mean no colour,
    // and a blank channel among filled ones reads 0. Each channel clamps to 0..255, so "999"
    // becomes 255 and "-1" becomes 0.
    const struct { const char* colour; std::optional<RGBVALUE> rgb; } cases[] = {
        {"         ", std::nullopt},
        {"  0  0  0", RGBVALUE{0, 0, 0}},     // black is a colour
        {"255  0  0", RGBVALUE{255, 0, 0}},
        {"999 -1 12", RGBVALUE{255, 0, 12}},
        {"      1  ", RGBVALUE{0, 0, 1}},
    };
    for (const auto& c : cases) {
        // The text ".RTF" plus 38 blanks fills columns 1–42, which puts the colour in columns
        // 43–51.
        const OBJECTSPEC s(Spec(L(".RTF") + QString(38, ' ') + L(c.colour), "00010000100005000050", "C0000000", 'R'));
        EXPECT_EQ(RichBackground(s), c.rgb) << c.colour;
    }
    OBJECTSPEC s = NewRichSpec(22, 446);
    // The geometry "00022004460005000050" holds x=22 and y=446 with a default 50×50 size, followed
    // by flags "C0000000" and kind 'R'.
    EXPECT_EQ(s.TEXT(), L(".RTF") + QString(47, ' ') + L("00022004460005000050C0000000R"));
    SetRichBackground(s, RGBVALUE{255, 0, 7});
    EXPECT_EQ(s.COLUMNS(43, 9), L("255  0  7"));
    EXPECT_EQ(s.COLUMNS(1, 42), L(".RTF") + QString(38, ' '));
    SetRichBackground(s, std::nullopt);
    EXPECT_EQ(s.COLUMNS(43, 9), QString(9, ' '));

    // Column 72 gives rich alignment: 'R' and 'C' map to their values, and every other character
    // falls back to LEFT.
    const struct { char c; RICHALIGN a; } aligns[] = {
        {'R', RICHALIGN::RIGHT}, {'C', RICHALIGN::CENTER}, {'L', RICHALIGN::LEFT}, {'V', RICHALIGN::LEFT}, {' ', RICHALIGN::LEFT},
    };
    for (const auto& a : aligns) {
        OBJECTSPEC t = NewRichSpec(0, 0);
        t.SETCOLUMN(72, QLatin1Char(a.c));
        EXPECT_EQ(RichAlignment(t), a.a) << a.c;
    }
}

TEST(ObjectSpec, ImageColumnsAndCommands)
{
    OBJECTSPEC p = NewImageSpec(12, 34);
    // A new image has layer 'O' in column 72, fit 'B' in column 73 and rotation "000" in columns
    // 77–79.
    EXPECT_EQ(p.TEXT(), QString(51, ' ') + L("0001200034000500005") + L("0OB      I"));
    EXPECT_EQ(ImageLayer(p), QLatin1Char('O'));
    EXPECT_TRUE(ImageFits(p));
    EXPECT_FALSE(ImageIsFrame(p));
    EXPECT_EQ(ImageRotation(p), 0);

    const OBJECTSPEC b = NewBackgroundSpec(560, 442);
    EXPECT_EQ(b.TEXT(), QString(51, ' ') + L("00040000400056000442B       I"));
    EXPECT_TRUE(IsBackgroundImage(b));
    // A background has 'B' in column 72 and a blank column 73, so it does not count as fitted.
    EXPECT_FALSE(ImageFits(b));

    OBJECTSPEC frame = b;
    frame.SETCOLUMN(74, QLatin1Char('T'));
    EXPECT_FALSE(IsBackgroundImage(frame));   // a frame picture is no background

    // Four turns come back to "000", a fifth gives "090".
    const char* turns[] = {"090", "180", "270", "000", "090"};
    for (const char* t : turns) {
        RotateImage(p);
        EXPECT_EQ(p.COLUMNS(77, 3), L(t));
    }
    OBJECTSPEC odd = p;
    // A rotation that is not a quarter-turn step does not advance by 90. "300" comes back as
    // "000", not "030".
    odd.SETCOLUMNS(77, 3, L("300"));
    RotateImage(odd);
    EXPECT_EQ(odd.COLUMNS(77, 3), L("000"));
    ResetImageRotation(p);
    EXPECT_EQ(p.COLUMNS(77, 3), L("000"));

    // A rotation turns the picture on load only from 1 to 359. "000", "360", blanks and negatives
    // do not.
    const struct { const char* rot; bool turns; } loads[] = {
        {"090", true}, {"  1", true}, {"359", true}, {"000", false}, {"360", false}, {"   ", false}, {"-90", false},
    };
    for (const auto& l : loads) {
        OBJECTSPEC s = NewImageSpec(0, 0);
        s.SETCOLUMNS(77, 3, L(l.rot));
        EXPECT_EQ(ImageTurnsOnLoad(s), l.turns) << l.rot;
    }

    // Column 73 alternates between 'B' and 'S'. A blank column 73 becomes 'B' on the first toggle.
    ToggleImageFit(p);
    EXPECT_EQ(p.COLUMN(73), QLatin1Char('S'));
    ToggleImageFit(p);
    EXPECT_EQ(p.COLUMN(73), QLatin1Char('B'));
    OBJECTSPEC blank73 = b;
    ToggleImageFit(blank73);
    EXPECT_EQ(blank73.COLUMN(73), QLatin1Char('B'));

    // Changing the layer succeeds only on an image record. A number record refuses it and keeps
    // its column 72.
    EXPECT_TRUE(SetImageLayer(p, QLatin1Char('U')));
    EXPECT_EQ(p.COLUMN(72), QLatin1Char('U'));
    OBJECTSPEC n = NewNumberSpec(0, 0, QLatin1Char('C'));
    EXPECT_FALSE(SetImageLayer(n, QLatin1Char('U')));
    EXPECT_EQ(n.COLUMN(72), QLatin1Char('C'));
}

TEST(ObjectSpec, RotatableTextAndNumberFieldColumns)
{
    const OBJECTSPEC d = NewDescSpec(10, 20, L("CRD"));
    EXPECT_EQ(d.TEXT(), L("10-1370000Arial") + QString(27, ' ') + L("000000000") + L("00010000200005000050CRD00000D"));
    EXPECT_EQ(FieldFontSpec(d), NewFieldFontSpec());
    EXPECT_EQ(DescRotation(d), QLatin1Char('R'));
    EXPECT_EQ(DescRotation(NewDescSpec(0, 0, L("CLD"))), QLatin1Char('L'));

    // Both rotations are read from column 73. Number rotation keeps C, R or L and maps anything
    // else to 'C'. Description rotation keeps only 'R' and maps every other character to 'L'.
    const struct { char rot; QChar numberRot; QChar descRot; } rots[] = {
        {'C', 'C', 'L'}, {'R', 'R', 'R'}, {'L', 'L', 'L'}, {'x', 'C', 'L'}, {' ', 'C', 'L'},
    };
    for (const auto& r : rots) {
        OBJECTSPEC s = NewNumberSpec(0, 0, QLatin1Char('C'));
        s.SETCOLUMN(73, QLatin1Char(r.rot));
        EXPECT_EQ(NumberRotation(s), r.numberRot) << r.rot;
        EXPECT_EQ(DescRotation(s), r.descRot) << r.rot;
    }
    // Field alignment keeps L, R or C and maps any other character to 'C', unlike the LEFT default
    // of rich alignment.
    const struct { char a; QChar align; } aligns[] = {{'L', 'L'}, {'R', 'R'}, {'C', 'C'}, {'V', 'C'}, {' ', 'C'}};
    for (const auto& a : aligns) {
        OBJECTSPEC s = NewNumberSpec(0, 0, QLatin1Char('C'));
        s.SETCOLUMN(72, QLatin1Char(a.a));
        EXPECT_EQ(FieldAlignment(s), a.align) << a.a;
    }

    OBJECTSPEC n = NewNumberSpec(7, 8, QLatin1Char('L'));
    // Columns 72–80 read "CLA00000N": alignment 'C', the rotation passed in, Roman flag 'A' in
    // column 74, random flag '0' in column 75, and kind 'N'.
    EXPECT_EQ(n.COLUMNS(52, 29), L("0000700008000500005") + L("0CLA00000N"));
    EXPECT_FALSE(NumberIsRoman(n));
    EXPECT_FALSE(NumberIsRandom(n));
    // Roman clears random, random clears Roman; each toggles back.
    ToggleNumberRandom(n);
    EXPECT_EQ(n.COLUMNS(74, 2), L("AR"));
    ToggleNumberRoman(n);
    // Setting Roman writes 'R' to column 74 and clears column 75 back to '0'.
    EXPECT_EQ(n.COLUMNS(74, 2), L("R0"));
    ToggleNumberRoman(n);
    EXPECT_EQ(n.COLUMNS(74, 2), L("A0"));
    ToggleNumberRandom(n);
    ToggleNumberRandom(n);
    EXPECT_EQ(n.COLUMNS(74, 2), L("A0"));
    SetFieldAlignment(n, QLatin1Char('R'));
    EXPECT_EQ(FieldAlignment(n), QLatin1Char('R'));
    EXPECT_EQ(n.TEXT().size(), 80);
}

TEST(ObjectSpec, CardGridDescriptorAndSlotText)
{
    const OBJECTSPEC b = NewBoardSpec({90, 107, 433, 522});
    EXPECT_EQ(b.TEXT(), L("!  7270000Times New Roman") + QString(26, ' ') + L("00090001070043300522V0000000B"));

    const QString font = NewBoardFontSpec();
    // The slot text is the trimmed picture name, then CRLF, then the font header.
    EXPECT_EQ(BoardSlotText(L("  C:\\data\\assets\\freespot.bmp "), font),
              L("C:\\data\\assets\\freespot.bmp\r\n!  7270000Times New Roman"));

    const QString longName = QString(150, 'p') + L(".bmp");
    // The free picture is the trimmed first line. The header is the second line, which ends at
    // either CRLF or LF. Text with no line break has an empty header.
    const struct { QString text; QString free; QString header; } cases[] = {
        {L("star.bmp\r\n") + font, L("star.bmp"), font},
        // The whole first line, however long.
        {longName + L("\r\n") + font, longName, font},
        {L("  pic.bmp  "), L("pic.bmp"), QString()},
        {L("a.bmp\nHEAD\r\nmore"), L("a.bmp"), L("HEAD")},
        {L("\r\nHEAD"), QString(), L("HEAD")},
        {QString(), QString(), QString()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BoardFreePicture(c.text), c.free) << c.text.toStdString();
        EXPECT_EQ(BoardHeaderFont(c.text), c.header) << c.text.toStdString();
    }
}

TEST(ObjectSpec, NumberTextsHoldTheirWidth)
{
    // Numbers clamp to their width: positives to all 9s, negatives to '-' followed by 9s. Zero
    // padding goes after the sign. At width 1 a negative number has no room for its sign and
    // becomes "0".
    const struct { int v; int width; bool zero; const char* text; } cases[] = {
        {50, 5, false, "   50"}, {50, 5, true, "00050"}, {0, 5, true, "00000"}, {-12, 5, false, "  -12"},
        {-12, 5, true, "-0012"}, {123456, 5, false, "99999"}, {-123456, 5, true, "-9999"}, {255, 3, false, "255"},
        {7, 3, true, "007"}, {5, 1, false, "5"}, {-5, 1, false, "0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SpecNumberText(c.v, c.width, c.zero), L(c.text)) << c.v << " " << c.width;
    // Only space characters are trimmed from the two ends. CR and LF stay, and so does the space
    // before them.
    EXPECT_EQ(TrimBlanks(L("  a b \r\n ")), L("a b \r\n"));
}

} // namespace
