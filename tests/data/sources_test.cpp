// The readers of the data sources: the delivered sources read cleanly, and
// unsound sources are refused with a reason instead of making bad tables.
#include "setboxes.h"
#include "csv.h"
#include "freespot.h"
#include "sources.h"
#include "structures.h"

#include <gtest/gtest.h>

#include <QFile>

namespace {

// Reads a delivered source under the program's data folder as UTF-8. A file that cannot be opened
// is a non-fatal failure naming the path, and the reader under test is then given an empty string,
// so its own refusal shows up as a second failure.
QString sourceFile(const QString& rel)
{
    QFile f(QStringLiteral(CVD_SOURCE_DIR "/data/") + rel);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << rel.toStdString();
    return QString::fromUtf8(f.readAll());
}

// Finds the column by field name in the table's structure, then indexes the given record,
// returning the stored QVariant unchanged.
QVariant value(const mkdata::TableData& t, int rec, const char* field)
{
    return t.records[rec][mkdata::fieldIndex(t.structure, QLatin1String(field))];
}

// Scans the records in order, comparing each value's string form. It returns the first match, or
// -1 when none matches, which callers check with ASSERT_GE before indexing.
int findRecord(const mkdata::TableData& t, const char* field, const QString& v)
{
    for (int i = 0; i < t.records.size(); ++i)
        if (value(t, i, field).toString() == v)
            return i;
    return -1;
}

// The fourteen source columns in the order every row below fills them. In the base rows SHIG and
// SWID are the sheet in inches times 72, for example 11 x 72 = 792 and 8.5 x 72 = 612. BI50's two
// 5.5-high forms sit at y 5.5 and y 0 on a 396 x 612 canvas.
const QString kFormatsHeader = QStringLiteral(
    "FOID,FODE,FORI,FHIG,FWID,SUBH,SUBW,NSUB,X1UP,Y1UP,X2UP,Y2UP,SHIG,SWID\n");
// The five formats the program opens its families with; a test adds one row.
const QString kFormatsBase = QStringLiteral(
    "BI10,\"1-on\",P,11,8.5,11,8.5,1,0,0,,,792,612\n"
    "BI20,\"2-on\",L,8.5,11,8.5,11,1,0,0,,,612,792\n"
    "BI30,\"3-on\",L,8.5,11,8.5,11,1,0,0,,,612,792\n"
    "BI40,\"Pop-out\",P,11,8.5,11,8.5,1,0,0,,,792,612\n"
    "BI50,\"Custom, 2 a page\",P,11,8.5,5.5,8.5,2,0,5.5,0,0,396,612\n");

} // namespace

TEST(DataBoxSpecs, NewSetSpecsMatchTheirLiterals)
{
    // The specs are fixed-width strings, so a single column out of place changes the literal and
    // fails the comparison.
    EXPECT_EQ(mkdata::headerTextSpec(),
              QStringLiteral("!  7270000Times New Roman                   0  0255   13    9  117  126C"));
    EXPECT_EQ(mkdata::itemTextSpec(),
              QStringLiteral("!  1470000Arial                             0  0  0    4    4  136  139C"));
    EXPECT_EQ(mkdata::captionTextSpec(),
              QStringLiteral("!  1270000Arial                             0  0  0    4    4  136   29C"));
    EXPECT_EQ(mkdata::fullPictureSpec(), QString(51, QLatin1Char(' ')) + QStringLiteral("    4    4  136  139"));
    EXPECT_EQ(mkdata::upperPictureSpec(), QString(51, QLatin1Char(' ')) + QStringLiteral("    4   35  136  113"));
    // A font spec with a 40-character face name still comes to 51 characters, the same width as
    // the blank font part the picture specs start with.
    EXPECT_EQ(mkdata::fontSpec({10, 400, true, false, QString(40, QLatin1Char('x')), 255, 0, 0}).size(), 51);
}

TEST(DataCsv, TextsMustBePrintableWindows1252)
{
    const struct {
        QString text;
        bool fits;
    } cases[] = {
        {"Numbers (default)", true},
        {QString::fromUtf8("Caf\u00e9 \u20ac \u0178 \u2122 \u00ff"), true},
        {"two\r\nlines", true},
        {"", true},
        {"tab\there", false},
        {QString(QChar(0x7F)), false},
        {QString(QChar(0x81)), false},          // an unassigned byte's character
        {QString(QChar(0x0100)), false},        // outside the code page
        {QString::fromUtf8("\U0001F600"), false},
    };
    // Tab and DEL are refused even though they are in the code page, while CR LF passes, so line
    // breaks inside a box are allowed. 0x81 has no Windows-1252 character, and the emoji is
    // refused too.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(mkdata::fitsWindows1252(c.text), c.fits);
    }
}

TEST(DataCsv, QuotesCommentsAndErrors)
{
    // Lines starting with #, even when indented, are skipped, as are blank lines. Unquoted fields
    // are trimmed, a doubled quote inside quotes becomes one quote, and the trailing blank field
    // turns into an empty field.
    const auto rows = mkdata::parseCsv(QStringLiteral(
        "# comment\r\nA,B , C\r\n\r\n\"x, y\",\"say \"\"hi\"\"\",  \n  # indented comment\nlast,,\"\"\n"));
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), 3);
    EXPECT_EQ(rows->at(0).fields, (QStringList{"A", "B", "C"}));
    EXPECT_EQ(rows->at(0).line, 2);
    EXPECT_EQ(rows->at(1).fields, (QStringList{"x, y", "say \"hi\"", ""}));
    EXPECT_EQ(rows->at(2).fields, (QStringList{"last", "", ""}));
    EXPECT_EQ(rows->at(2).line, 6);

    QString error;
    // A quote left open is reported at the line where its field began, even though the text runs
    // on past it.
    EXPECT_FALSE(mkdata::parseCsv(QStringLiteral("a,\"open\nb\n"), &error));
    EXPECT_TRUE(error.contains(QLatin1String("line 1"))) << error.toStdString();
    // Text after a closing quote is refused as well.
    EXPECT_FALSE(mkdata::parseCsv(QStringLiteral("a,\"b\"c\n"), &error));
}

TEST(DataFormats, DeliveredFormatsAreSoundAndHoldTheDefaultCardGrids)
{
    QString error;
    const auto t = mkdata::readFormats(sourceFile(QStringLiteral("formats.csv")), &error);
    ASSERT_TRUE(t) << error.toStdString();
    // The table has 35 fields and 220-byte records, although the source has only fourteen columns.
    EXPECT_EQ(t->structure.size(), 35);
    EXPECT_EQ(mkdata::recordLength(t->structure), 220);
    for (const char* id : {"BI10", "BI11", "BI20", "BI21", "BI30", "BI31", "BI32", "BI40", "BI50"})
        EXPECT_GE(findRecord(*t, "FOID", QLatin1String(id)), 0) << id;

    // The card grids a new layout of a fixed format starts with (width x height
    // at x, y) must lie on the format's canvas.
    struct Grid {
        const char* id;
        int w, h, x, y;
    };
    // Each grid must end within its format's canvas. For example, BI20 at x 412 with width 361
    // ends at 773, which is no more than SWID 792, and 72 + 433 = 505 is no more than SHIG 612.
    const Grid grids[] = {
        {"BI10", 433, 522, 90, 107}, {"BI11", 430, 463, 170, 73}, {"BI20", 361, 433, 412, 72},
        {"BI20", 361, 433, 18, 72},  {"BI21", 328, 332, 145, 21}, {"BI21", 328, 332, 145, 356},
        {"BI30", 315, 340, 662, 96}, {"BI30", 315, 340, 343, 96}, {"BI30", 315, 340, 23, 96},
        {"BI31", 310, 300, 139, 626}, {"BI31", 310, 300, 139, 19}, {"BI31", 310, 300, 139, 322},
        {"BI32", 244, 303, 529, 111}, {"BI32", 244, 303, 273, 111}, {"BI32", 244, 303, 18, 111},
        {"BI40", 470, 525, 68, 108},
    };
    for (const Grid& g : grids) {
        const int r = findRecord(*t, "FOID", QLatin1String(g.id));
        ASSERT_GE(r, 0);
        EXPECT_LE(g.x + g.w, value(*t, r, "SWID").toInt()) << g.id;
        EXPECT_LE(g.y + g.h, value(*t, r, "SHIG").toInt()) << g.id;
    }
    // Every format is on US letter paper, and its description fits its field.
    for (int r = 0; r < t->records.size(); ++r) {
        const double h = value(*t, r, "FHIG").toDouble(), w = value(*t, r, "FWID").toDouble();
        // The sizes are compared exactly, so letter paper must be written as 11 and 8.5, in either
        // orientation.
        EXPECT_TRUE((h == 11 && w == 8.5) || (h == 8.5 && w == 11)) << r;
        EXPECT_FALSE(value(*t, r, "FODE").toString().trimmed().isEmpty());
    }
}

TEST(DataFormats, UnsoundFormatsAreRefused)
{
    struct Case {
        const char* what;
        QString row;          // added to the five sound formats
        const char* expected; // part of the message
    };
    // Examples: an X1UP of 0.5 with an 8.5-wide form reaches 9, past the 8.5 sheet. A second form
    // at y 5 overlaps the first, which is 5.5 high. A 612 x 792 canvas swaps the form's 792 x 612.
    const Case cases[] = {
        {"form beyond the sheet", "BI11,x,P,11,8.5,11,8.5,1,0.5,0,,,792,612", "inside the sheet"},
        {"forms overlap", "BI51,x,P,11,8.5,5.5,8.5,2,0,5,0,0,396,612", "overlap"},
        {"too many forms", "BI51,x,P,11,8.5,1,1,11,0,0,,,72,72", "NSUB"},
        {"origin of an unused form", "BI51,x,P,11,8.5,5.5,8.5,1,0,0,0,5.5,396,612", "NSUB is 1"},
        {"canvas of another shape", "BI51,x,P,11,8.5,11,8.5,1,0,0,,,612,792", "shape"},
        {"landscape sheet standing", "BI51,x,L,11,8.5,11,8.5,1,0,0,,,792,612", "landscape"},
        {"id given twice", "BI10,x,P,11,8.5,11,8.5,1,0,0,,,792,612", "twice"},
        {"id not BI", "XX10,x,P,11,8.5,11,8.5,1,0,0,,,792,612", "FOID"},
        {"description too long", "BI51," + QString(41, 'd') + ",P,11,8.5,11,8.5,1,0,0,,,792,612", "40"},
        {"more decimals than kept", "BI51,x,P,11,8.5,11,8.5555,1,0,0,,,792,612", "decimals"},
        {"not a number", "BI51,x,P,11,8.5,11,eight,1,0,0,,,792,612", "not a number"},
        {"too few values", "BI51,x,P,11,8.5", "values"},
    };
    for (const Case& c : cases) {
        QString error;
        // Each case appends its one row after the five sound formats, so that row alone makes the
        // source unsound.
        EXPECT_FALSE(mkdata::readFormats(kFormatsHeader + kFormatsBase + c.row + "\n", &error)) << c.what;
        EXPECT_TRUE(error.contains(QLatin1String(c.expected))) << c.what << ": " << error.toStdString();
    }
    QString error;
    ASSERT_TRUE(mkdata::readFormats(kFormatsHeader + kFormatsBase, &error)) << error.toStdString();
    // section('\n', 1) drops the BI10 row, and the refusal names BI10, so that format must be
    // present.
    EXPECT_FALSE(mkdata::readFormats(kFormatsHeader + kFormatsBase.section('\n', 1), &error));
    EXPECT_TRUE(error.contains(QLatin1String("BI10"))) << error.toStdString();
    // A column name the reader does not know is refused, and the message names it.
    EXPECT_FALSE(mkdata::readFormats(QStringLiteral("FOID,WHAT\nBI10,1\n"), &error));
    EXPECT_TRUE(error.contains(QLatin1String("WHAT"))) << error.toStdString();
}

TEST(DataSysset, OneRecordOfDefaults)
{
    QString error;
    const auto t = mkdata::readSysset(sourceFile(QStringLiteral("sysset.csv")), &error);
    ASSERT_TRUE(t) << error.toStdString();
    // Booleans are written as T and F, and an empty NETPATH reads as an empty string.
    ASSERT_EQ(t->records.size(), 1);
    EXPECT_EQ(value(*t, 0, "LPMFEDGE"), QVariant(true));
    EXPECT_EQ(value(*t, 0, "LRITEDGE"), QVariant(true));
    EXPECT_EQ(value(*t, 0, "LPSETSIZ"), QVariant(false));
    EXPECT_EQ(value(*t, 0, "LPJSPOOL"), QVariant(false));
    EXPECT_EQ(value(*t, 0, "NETPATH").toString(), QString());

    const QString header = QStringLiteral("LPMFEDGE,LRITEDGE,LPSETSIZ,NETPATH,LPJSPOOL\n");
    // The source must have exactly one record. Two records are refused, and so is a header with
    // none; a value other than T or F is refused naming its column.
    EXPECT_FALSE(mkdata::readSysset(header + "T,T,F,,F\nT,T,F,,F\n", &error));
    EXPECT_FALSE(mkdata::readSysset(header, &error));
    EXPECT_FALSE(mkdata::readSysset(header + "T,maybe,F,,F\n", &error));
    EXPECT_TRUE(error.contains(QLatin1String("LRITEDGE"))) << error.toStdString();
}

TEST(DataSets, DeliveredSetsMakeTheStandardSets)
{
    QList<mkdata::SetSource> sets;
    for (const char* f : {"sets/01-numbers.txt", "sets/02-words.txt", "sets/03-numbers52.txt"}) {
        QString error;
        // The second argument is the name used in error messages.
        const auto s = mkdata::readSet(sourceFile(QLatin1String(f)), QLatin1String(f), &error);
        ASSERT_TRUE(s) << error.toStdString();
        sets << *s;
    }
    QString error;
    // Each set becomes five records, one per column, in the order the sets are given: 3 sets make
    // 15 records of 2662 bytes each.
    const auto t = mkdata::makeBsets(sets, &error);
    ASSERT_TRUE(t) << error.toStdString();
    EXPECT_EQ(mkdata::recordLength(t->structure), 2662);
    ASSERT_EQ(t->records.size(), 15);

    const char* letters[] = {"B", "I", "N", "G", "O"};
    for (int c = 0; c < 5; ++c) {
        const int r = c;   // "Numbers (default)" comes first, one record a column
        EXPECT_EQ(value(*t, r, "SETN").toString(), QStringLiteral("Numbers (default)"));
        EXPECT_EQ(value(*t, r, "SETC").toString(), QString::number(c + 1));
        // SETX is "1" only on a set's first column record; the other four leave it empty.
        EXPECT_EQ(value(*t, r, "SETX").toString(), c == 0 ? QStringLiteral("1") : QString());
        EXPECT_EQ(value(*t, r, "TTH").toString(), QLatin1String(letters[c]));
        EXPECT_EQ(value(*t, r, "THD").toString(), mkdata::headerTextSpec());
        for (int i = 1; i <= 15; ++i) {
            // Item i of column c holds 15c + i, so column N (c = 2) starts at 31. Every item
            // carries the number text spec.
            EXPECT_EQ(t->records[r][mkdata::fieldIndex(t->structure, QStringLiteral("TT%1").arg(i))].toString(),
                      QString::number(15 * c + i));
            EXPECT_EQ(t->records[r][mkdata::fieldIndex(t->structure, QStringLiteral("TO%1").arg(i))].toString(),
                      mkdata::numberTextSpec());
        }
    }
    // The words set: 75 different words.
    QSet<QString> words;
    // Records 5 to 9 are the words set, the second source given.
    for (int r = 5; r < 10; ++r)
        for (int i = 1; i <= 15; ++i)
            words.insert(t->records[r][mkdata::fieldIndex(t->structure, QStringLiteral("TT%1").arg(i))].toString());
    EXPECT_EQ(words.size(), 75);
    // The 52-box set: XSIZ 52 on column 1, 11/10/10/10/11 items, the rest empty.
    const int spread[] = {11, 10, 10, 10, 11};
    int first[] = {1, 16, 31, 46, 61};
    for (int c = 0; c < 5; ++c) {
        const int r = 10 + c;
        EXPECT_EQ(value(*t, r, "SETX").toString(), c == 0 ? QStringLiteral("1") : QString());
        // XSIZ 52 is set only on the first column record, matching SETX.
        EXPECT_EQ(value(*t, r, "XSIZ").toDouble(), c == 0 ? 52.0 : 0.0);
        for (int i = 1; i <= 15; ++i) {
            const QString text =
                t->records[r][mkdata::fieldIndex(t->structure, QStringLiteral("TT%1").arg(i))].toString();
            const QString spec =
                t->records[r][mkdata::fieldIndex(t->structure, QStringLiteral("TO%1").arg(i))].toString();
            if (i <= spread[c]) {
                EXPECT_EQ(text, QString::number(first[c] + i - 1));
                EXPECT_EQ(spec, mkdata::numberTextSpec());
            } else {
                EXPECT_TRUE(text.isEmpty() && spec.isEmpty()) << c << " " << i;
            }
        }
    }
}

TEST(DataSets, UnsoundSetFilesAreRefused)
{
    // Builds a set source with the five bracketed columns in order, 15 numbers each. Only column
    // B's count can be changed, through bCount.
    auto full = [](const QString& head, int bCount = 15) {
        QString s = head;
        const char* letters[] = {"B", "I", "N", "G", "O"};
        for (int c = 0; c < 5; ++c) {
            s += QStringLiteral("[%1]\n").arg(QLatin1String(letters[c]));
            for (int i = 1; i <= (c == 0 ? bCount : 15); ++i)
                s += QStringLiteral("%1\n").arg(15 * c + i);
        }
        return s;
    };
    const QString ok = QStringLiteral("name = Test\nstandard = no\n");
    QString error;
    ASSERT_TRUE(mkdata::readSet(full(ok), "t", &error)) << error.toStdString();

    struct Case {
        const char* what;
        QString text;
        const char* expected;
    };
    // A set not declared with 52 boxes needs exactly 15 items in each column, so 14 is refused. A
    // 52-box set with the full 15-item spread is refused naming the 11 items expected in column B.
    const Case cases[] = {
        {"16 items", full(ok, 16), "at most 15"},
        {"14 items in a full set", full(ok, 14), "15 items"},
        {"column missing", ok + "[B]\n1\n", "[I] is missing"},
        {"column twice", ok + "[B]\n[B]\n", "twice"},
        {"unknown column", ok + "[X]\n", "unknown column"},
        {"name too long", full("name = " + QString(26, 'n') + "\nstandard = no\n"), "25"},
        {"no name", full(QStringLiteral("standard = no\n")), "no name"},
        {"boxes other than 52", full(ok + "boxes = 40\n"), "52"},
        {"52 boxes with another spread", full(ok + "boxes = 52\n"), "11 items in column [B]"},
        {"unknown key", full(ok + "colour = red\n"), "unknown key"},
        {"text outside Windows-1252", full(ok).replace("\n7\n", "\n\u4e03\n"), "Windows-1252"},
    };
    for (const Case& c : cases) {
        // error is reused across cases; each check reads only the message of the call just made.
        EXPECT_FALSE(mkdata::readSet(c.text, "t", &error)) << c.what;
        EXPECT_TRUE(error.contains(QLatin1String(c.expected))) << c.what << ": " << error.toStdString();
    }

    // "\n" in an item is a line break inside the box.
    const auto s = mkdata::readSet(full(ok).replace("\n7\n", "\nLucky\\nseven\n"), "t", &error);
    ASSERT_TRUE(s);
    // items[0][6] is column B's seventh item, the one that held "7". The two characters backslash
    // and n became CR LF.
    EXPECT_EQ(s->items[0][6], QStringLiteral("Lucky\r\nseven"));

    // Names are unique without regard to case, and the default set must exist.
    auto a = *mkdata::readSet(full(QStringLiteral("name = Numbers (default)\nstandard = yes\n")), "a", &error);
    // b is a copy of a that differs only in its name, so only the name decides what happens.
    auto b = a;
    b.name = QStringLiteral("NUMBERS (DEFAULT)");
    // Set names are compared without regard to case, so these two collide.
    EXPECT_FALSE(mkdata::makeBsets({a, b}, &error));
    EXPECT_TRUE(error.contains(QLatin1String("two sets"))) << error.toStdString();
    b.name = QStringLiteral("Other");
    // A set list that lacks "Numbers (default)" is refused, and the message names it.
    EXPECT_FALSE(mkdata::makeBsets({b}, &error));
    EXPECT_TRUE(error.contains(QLatin1String("Numbers (default)"))) << error.toStdString();
}

TEST(DataDelivery, DateIsRequiredAndFitsTheHeader)
{
    QString error;
    const auto d = mkdata::readDelivery(sourceFile(QStringLiteral("delivery.ini")), &error);
    ASSERT_TRUE(d) << error.toStdString();
    EXPECT_TRUE(d->isValid());
    // A file without a date key is refused, and so is one that names it otherwise ("when"). A
    // month of 13 is refused, and so is the year 2300.
    EXPECT_FALSE(mkdata::readDelivery(QStringLiteral("# nothing\n"), &error));
    EXPECT_FALSE(mkdata::readDelivery(QStringLiteral("date = 2026-13-01\n"), &error));
    EXPECT_FALSE(mkdata::readDelivery(QStringLiteral("date = 2300-01-01\n"), &error));
    EXPECT_FALSE(mkdata::readDelivery(QStringLiteral("when = 2026-01-01\n"), &error));
}

TEST(DataFreespot, IsA150Square24BitBmpWithStarAndWord)
{
    const QByteArray b = mkdata::freespotBmp();
    auto u32 = [&](int at) {
        return quint32(quint8(b[at])) | quint32(quint8(b[at + 1])) << 8 | quint32(quint8(b[at + 2])) << 16
            | quint32(quint8(b[at + 3])) << 24;
    };
    // Each pixel row is 150 x 3 = 450 bytes, padded to 452, a multiple of four, after a 54-byte
    // header.
    ASSERT_EQ(b.size(), 54 + 452 * 150);
    EXPECT_EQ(b.left(2), QByteArray("BM"));
    // Fields of the BMP header are little-endian: the file size at 2, the pixel offset at 10,
    // width at 18, height at 22, bits per pixel at 28, and compression at 30, where 0 means none.
    EXPECT_EQ(u32(2), quint32(b.size()));
    EXPECT_EQ(u32(10), 54u);
    EXPECT_EQ(u32(18), 150u);
    EXPECT_EQ(u32(22), 150u);
    EXPECT_EQ(quint8(b[28]), 24);
    EXPECT_EQ(u32(30), 0u);
    auto pixel = [&](int x, int yFromTop) {   // red, green, blue
        // The height is positive, so rows are stored bottom-up, and the row index is 149 minus the
        // row from the top. Each pixel is stored blue, green, red.
        const int at = 54 + (149 - yFromTop) * 452 + x * 3;
        return std::array<int, 3>{quint8(b[at + 2]), quint8(b[at + 1]), quint8(b[at])};
    };
    EXPECT_EQ(pixel(0, 0), (std::array<int, 3>{255, 255, 255}));     // white corner
    EXPECT_EQ(pixel(75, 12), (std::array<int, 3>{255, 196, 0}));     // the star's upper arm
    int red = 0;
    for (int y = 0; y < 150; ++y)
        for (int x = 0; x < 150; ++x)
            red += pixel(x, y) == std::array<int, 3>{176, 0, 0};
    // 14 + 18 + 18 + 18 = 68 blocks of 16 pixels each, so 1088 pixels must be exactly this red.
    EXPECT_EQ(red, (14 + 18 + 18 + 18) * 4 * 4);   // the blocks of F, R, E, E, 4 x 4 pixels each
}
