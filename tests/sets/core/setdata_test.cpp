/*
 * Checks how the 80 boxes of a set are numbered, labelled and reached, how the fixed-width spec
 * strings are read and written, which boxes count as blank or usable, and how SETFORM fills the
 * blank boxes. FullColumns builds a whole set that the later tests copy and change one box of. The
 * flag cvdAbortOnBrokenInvariant is shared by every test in the program: one test turns it off and
 * must turn it on again, or later tests reach blank boxes instead of stopping.
 */
#include "fixture.h"

#include "support/iofaults.h"

#include <cerrno>
#include <cstring>

// While true, a broken invariant stops the program (what the death tests expect); while false, it
// is logged and the call goes on.
extern "C" bool cvdAbortOnBrokenInvariant;

namespace {

// Every box from 1 to SETBOXCOUNT gets the text-only spec and its own number as text (box 17 holds
// "17"), so every box is usable and the set complete.
SETCOLUMNS FullColumns()
{
    SETCOLUMNS cols;
    for (int k = 1; k <= SETBOXCOUNT; ++k) {
        BoxAt(cols, k).TEXTSPEC = TextOnlyItemSpec();
        BoxAt(cols, k).TEXT = QString::number(k);
    }
    return cols;
}

} // namespace

TEST(SetBoxes, NumbersColumnsAndLabels)
{
    // Boxes run down five columns of 16, position 1 being the header. Items are numbered on across
    // columns, 15 to a column: box 48 is column 3, position 16, item 2*15+15 = 45, "Edit - N45".
    struct Case {
        int k, column, position;
        const char* label;
        const char* caption;
    } cases[] = {
        {1, 1, 1, "Header", "Edit - BHeader"}, {2, 1, 2, " 1", "Edit - B1"},   {16, 1, 16, "15", "Edit - B15"},
        {17, 2, 1, "Header", "Edit - IHeader"}, {48, 3, 16, "45", "Edit - N45"}, {49, 4, 1, "Header", "Edit - GHeader"},
        {64, 4, 16, "60", "Edit - G60"},       {80, 5, 16, "75", "Edit - O75"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.k);
        EXPECT_EQ(BoxColumn(c.k), c.column);
        EXPECT_EQ(BoxPosition(c.k), c.position);
        EXPECT_EQ(BoxNumber(c.column, c.position), c.k);
        EXPECT_EQ(GETBOXNO(c.k, c.column), QString(c.label));
        EXPECT_EQ(BoxEditorCaption(c.k), QString(c.caption));
        EXPECT_EQ(IsHeaderBox(c.k), c.position == 1);
    }
    EXPECT_EQ(GETBOXNO(5, 0), "??");
    EXPECT_EQ(GETBOXNO(5, 6), "??");
    EXPECT_EQ(BoxColumn(0), 0);
    EXPECT_EQ(BoxColumn(81), 0);
    EXPECT_EQ(ColumnLetter(6), "?");
}

// A box number outside 1 to 80 is a fault of the caller: the test programs
// stop on it; the program logs it and reaches a blank box of its own, so the
// set is neither read nor changed through it.
TEST(SetBoxes, ABoxNumberOutsideTheSetStopsTheTestsAndReachesNoBoxOfTheSet)
{
    // Under this style each death test runs the test again from its start in a new process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    SETCOLUMNS cols = FullColumns();
    // Through a const reference the const overload of BoxAt is reached, so both overloads are
    // checked.
    const SETCOLUMNS& readOnly = cols;
    for (const int k : {0, -1, 81, 1 << 30}) {
        SCOPED_TRACE(k);
        EXPECT_DEATH((void)BoxAt(cols, k), "invariant broken: a box number from 1 to 80");
        EXPECT_DEATH((void)BoxAt(readOnly, k), "invariant broken: a box number from 1 to 80");
    }
    QTemporaryDir logs;
    TESTSEAMS::SET(ErrorLogFolder()) = logs.path();
    // From here a bad box number is logged to the folder set just above and gives a blank box of
    // its own.
    cvdAbortOnBrokenInvariant = false;
    for (const int k : {0, -1, 81, 1 << 30}) {
        SCOPED_TRACE(k);
        // The write lands in that box of its own; the reads below still find it empty, so it never
        // reaches the set.
        BoxAt(cols, k).TEXT = QStringLiteral("written outside");
        EXPECT_EQ(BoxAt(readOnly, k), SETBOX{});
        EXPECT_EQ(BoxAt(cols, k), SETBOX{});
    }
    // Turned on again before the ASSERT below, which would otherwise leave the test with the flag
    // still off.
    cvdAbortOnBrokenInvariant = true;
    EXPECT_EQ(cols, FullColumns());
    QFile log(logs.filePath(QStringLiteral("RTERROR.LOG")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("a box number from 1 to 80"));
}

TEST(SetBoxes, DefaultSpecsReadAsWritten)
{
    EXPECT_EQ(HeaderTextSpec().size(), 72);
    EXPECT_EQ(TextOnlyItemSpec().size(), 72);
    EXPECT_EQ(CaptionTextSpec().size(), 72);
    EXPECT_EQ(FullBoxImageSpec().size(), 71);
    struct Case {
        QString spec;
        int x, y, w, h;
        QChar align;
    } cases[] = {
        {HeaderTextSpec(), 13, 9, 117, 126, 'C'}, {TextOnlyItemSpec(), 4, 4, 136, 139, 'C'},
        {CaptionTextSpec(), 4, 4, 136, 29, 'C'},  {FullBoxImageSpec(), 4, 4, 136, 139, ' '},
        {UpperImageSpec(), 4, 35, 136, 113, ' '},
    };
    for (const Case& c : cases) {
        // x, y, w and h are five-character numbers at positions 52, 57, 62 and 67, with the align
        // character at 72.
        EXPECT_EQ(SpecNumber(c.spec, 52), c.x);
        EXPECT_EQ(SpecNumber(c.spec, 57), c.y);
        EXPECT_EQ(SpecNumber(c.spec, 62), c.w);
        EXPECT_EQ(SpecNumber(c.spec, 67), c.h);
        EXPECT_EQ(SpecAlign(c.spec), c.align);
    }
    const SPECRGB blue = SpecColour(HeaderTextSpec());
    EXPECT_EQ(blue.R, 0);
    EXPECT_EQ(blue.B, 255);
    // A zero-padded spec is written back blank-padded with the same numbers.
    const QString zero = QString(51, ' ') + "00004000350013600113 ";
    // In the zero-padded spec, "00004" is read as 4, "00035" as 35, "00136" as 136 and "00113" as
    // 113; they are written back as "    4   35  136  113", and the 72nd character stays a blank.
    const QString moved = SpecWithRect(zero, 4, 35, 136, 113);
    EXPECT_EQ(moved, UpperImageSpec() + " ");
    // The rectangle is written over positions 52 to 71, so the header's align 'C' at 72 stays.
    EXPECT_EQ(SpecWithRect(HeaderTextSpec(), 1, 2, 3, 4).right(21), "    1    2    3    4C");
}

using SetBoxTests = SetsTest;

TEST_F(SetBoxTests, BlankAndUsableBoxes)
{
    // Only freespot.bmp exists in assets, so "lion.bmp" is the missing picture.
    Touch("assets/freespot.bmp");
    const QString blanks(72, ' ');
    struct Case {
        const char* what;
        SETBOX box;
        bool blank, usable;
    } cases[] = {
        {"nothing", {}, true, false},
        {"72 blanks, no picture spec", {blanks, "", "", ""}, true, false},
        {"text without any spec", {"", "Lion", "", ""}, true, true},
        {"text of line breaks only", {TextOnlyItemSpec(), "\r\n\t ", "", ""}, false, false},
        {"text spec, empty text", {TextOnlyItemSpec(), "", "", ""}, false, false},
        {"picture in assets", {"", "", FullBoxImageSpec(), "freespot.bmp"}, false, true},
        {"picture name with blanks", {"", "", FullBoxImageSpec(), "  FREESPOT.BMP "}, false, true},
        {"picture missing", {"", "", FullBoxImageSpec(), "lion.bmp"}, false, false},
        {"picture without spec", {"", "", "", "freespot.bmp"}, true, false},
        {"picture in another folder", {"", "", FullBoxImageSpec(), "/tmp/freespot.bmp"}, false, false},
        {"name climbing out", {"", "", FullBoxImageSpec(), "..\\assets\\freespot.bmp"}, false, true},
        {"name leaving the data folder", {"", "", FullBoxImageSpec(), "..\\..\\x.bmp"}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Blank means both specs are empty or blanks, whatever the text; usable needs a non-blank
        // text, or a picture spec with a file found under assets (names are trimmed and matched in
        // any case).
        EXPECT_EQ(IsBlankBox(c.box), c.blank);
        EXPECT_EQ(IsUsableBox(c.box), c.usable);
    }
}

TEST_F(SetBoxTests, EmptyBoxAndCompleteOverTheEightyBoxes)
{
    SETCOLUMNS cols = FullColumns();
    EXPECT_FALSE(_ISEMPTYBOX(cols));
    EXPECT_TRUE(_ISCOMPLETE(cols));
    EXPECT_EQ(FirstUnusableBox(cols), 0);

    // One header with neither spec: a blank box, and the set is incomplete.
    SETCOLUMNS header = cols;
    BoxAt(header, 49) = SETBOX{};
    EXPECT_TRUE(_ISEMPTYBOX(header));
    EXPECT_FALSE(_ISCOMPLETE(header));
    EXPECT_EQ(FirstUnusableBox(header), 49);

    // A last item with a spec but an empty text: not blank, not usable.
    SETCOLUMNS last = cols;
    BoxAt(last, 80).TEXT.clear();
    EXPECT_FALSE(_ISEMPTYBOX(last));
    EXPECT_EQ(FirstUnusableBox(last), 80);

    // A picture box counts through its file in "assets\".
    SETCOLUMNS pic = cols;
    BoxAt(pic, 2) = SETBOX{"", "", FullBoxImageSpec(), "freespot.bmp"};
    EXPECT_FALSE(_ISCOMPLETE(pic));
    // The picture is not there yet: it is unusable, but no look failed, so there is no cause to
    // tell.
    EXPECT_EQ(UnusableBoxCause(pic), QString()) << "a missing picture is no failed look";
    Touch("assets/freespot.bmp");
    EXPECT_TRUE(_ISCOMPLETE(pic));
    // A picture whose look fails: not usable, and the cause is there to tell.
    {
        // Each look at freespot.bmp fails with EIO while this lives; once it is gone the cause is
        // empty again.
        const iofaults::FailingLookup fault("freespot.bmp", iofaults::LOOK);
        EXPECT_FALSE(_ISCOMPLETE(pic));
        const QString cause = UnusableBoxCause(pic);
        EXPECT_TRUE(cause.contains("freespot.bmp") && cause.contains(QString::fromLocal8Bit(std::strerror(EIO))))
            << cause.toStdString();
    }
    EXPECT_EQ(UnusableBoxCause(pic), QString());
}

TEST(SetForm, FormatsBlankBoxesOnly)
{
    SETCOLUMNS cols;
    const QString t = CaptionTextSpec();
    const QString p = QString(51, 'x') + "    4   35  136  113 ";   // columns 1-51 are dropped
    BoxAt(cols, 1) = SETBOX{"", "kept text", "", "kept.bmp"};           // blank: text and file kept
    BoxAt(cols, 2) = SETBOX{"", "", FullBoxImageSpec(), "lion.bmp"};   // only a picture spec
    BoxAt(cols, 3) = SETBOX{TextOnlyItemSpec(), "A", "", ""};          // only a text spec
    BoxAt(cols, 4) = SETBOX{QString(72, ' '), "", "", ""};              // blanks count as empty

    // Only boxes 2 and 3 have a spec, so 80 - 2 = 78 boxes are filled, headers included.
    const QList<int> changed = SETFORM(cols, t, p);
    EXPECT_EQ(changed.size(), 78);
    EXPECT_FALSE(changed.contains(2));
    EXPECT_FALSE(changed.contains(3));
    EXPECT_TRUE(changed.contains(1));
    EXPECT_TRUE(changed.contains(17));   // headers too
    // The picture spec's first 51 characters are dropped as blanks; its numbers are kept.
    const QString wantImage = QString(51, ' ') + "    4   35  136  113 ";
    EXPECT_EQ(BoxAt(cols, 1), (SETBOX{t, "kept text", wantImage, "kept.bmp"}));
    EXPECT_EQ(BoxAt(cols, 4), (SETBOX{t, "", wantImage, ""}));
    EXPECT_EQ(BoxAt(cols, 2), (SETBOX{"", "", FullBoxImageSpec(), "lion.bmp"}));
    EXPECT_EQ(BoxAt(cols, 3), (SETBOX{TextOnlyItemSpec(), "A", "", ""}));
    EXPECT_FALSE(_ISEMPTYBOX(cols));

    // No blank box left: nothing changes.
    const SETCOLUMNS before = cols;
    // No box is blank any more, so nothing is filled and no number is given back.
    EXPECT_TRUE(SETFORM(cols, HeaderTextSpec(), "").isEmpty());
    EXPECT_EQ(cols, before);
}

TEST(SetForm, EmptyPictureSpecStaysEmptyAndShortSpecKeepsColumns)
{
    SETCOLUMNS a;
    SETFORM(a, TextOnlyItemSpec(), "");
    // An empty picture spec becomes 51 blanks, which still reads as blank text.
    EXPECT_EQ(BoxAt(a, 5).IMAGESPEC, QString(51, ' '));
    EXPECT_TRUE(IsBlankText(BoxAt(a, 5).IMAGESPEC));
    EXPECT_EQ(BoxAt(a, 5).TEXTSPEC, TextOnlyItemSpec());

    // A picture spec of 71 characters (as a new set writes it) keeps its numbers.
    SETCOLUMNS b;
    SETFORM(b, "", FullBoxImageSpec());
    // The 71-character spec is filled as it is, x 4 at position 52 and h 139 at position 67, and
    // the empty text spec stays empty.
    EXPECT_EQ(SpecNumber(BoxAt(b, 7).IMAGESPEC, 52), 4);
    EXPECT_EQ(SpecNumber(BoxAt(b, 7).IMAGESPEC, 67), 139);
    EXPECT_TRUE(BoxAt(b, 7).TEXTSPEC.isEmpty());
}
