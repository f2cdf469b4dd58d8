// The index key grammar: key texts evaluated on records, parse errors, the
// numeric key transform and SORT5.
#include "platform/dbf/dbf.h"
#include "platform/dbf/keyexpr.h"
#include "platform/sys/cp1252.h"

#include <gtest/gtest.h>

#include <QMap>

#include <algorithm>
#include <random>

using cvd::KeyExpr;
using cvd::KeyField;

namespace {

// Builds the field list that every parse in these tests checks key texts against: thirteen named
// fields of types C, N, D, L and M, then numeric cells B1 to B25. A fresh list is built on each
// call, so no test can change another's fields. The "X" entry gives keys a numeric field with two
// decimals, which the shape test reports back as length 7, decimals 2.
QList<KeyField> tableFields()
{
    QList<KeyField> f = {
        {"DSTAMP", 'C', 8, 0}, {"TSTAMP", 'C', 8, 0}, {"LODE", 'C', 40, 0}, {"FOID", 'C', 4, 0},
        {"SETN", 'C', 25, 0},  {"SETC", 'C', 3, 0},   {"CORD", 'N', 3, 0},  {"SEQ", 'N', 6, 0},
        {"X", 'N', 7, 2},      {"NAME", 'C', 10, 0},  {"D", 'D', 8, 0},     {"OK", 'L', 1, 0},
        {"OT1", 'M', 10, 0},
    };
    // The board cells are numeric and two characters wide, so each holds a value such as " 7" or
    // "75" that StrZero(Bn,2) turns into "07" or "75" for the Sort5 line keys.
    for (int i = 1; i <= 25; ++i)
        f.append({QStringLiteral("B%1").arg(i), 'N', 2, 0});
    return f;
}

using Record = QMap<QString, QByteArray>;

// Pads on the left to the given width, as numbers sit in numeric fields: "7" at width 2 gives "
// 7". A text already at or over the width is returned as it is, because the blank count is clamped
// to 0.
QByteArray rightAligned(const QByteArray& text, int width)
{
    return QByteArray(std::max<qsizetype>(0, width - text.size()), ' ') + text;
}

// Pads on the right, as texts sit in character fields: padded("Big", 40) is 40 bytes, which is
// what a C field of width 40 contributes to a key.
QByteArray padded(const QByteArray& text, int width)
{
    return text + QByteArray(std::max<qsizetype>(0, width - text.size()), ' ');
}

// Parses the key text against tableFields() and evaluates it on the record. On a parse error it
// returns a marker text holding the message, so a failing EXPECT_EQ shows why instead of
// dereferencing an empty optional.
QByteArray evaluate(const QString& text, const Record& record, QString* error = nullptr)
{
    QString why;
    const std::optional<KeyExpr> k = KeyExpr::parse(text, tableFields(), &why);
    if (!k) {
        if (error)
            *error = why;
        return "<parse error: " + why.toUtf8() + ">";
    }
    // A field missing from the record reads as an empty byte array (QMap::value's default), which
    // the "blank stamps" case expects to come out as 16 blanks.
    const QByteArray key = k->evaluate([&](const QString& field) { return record.value(field); });
    // Every key evaluated through this helper is checked to be exactly keyLength() bytes, whatever
    // the case expects.
    EXPECT_EQ(key.size(), k->keyLength()) << text.toStdString();
    return key;
}

// Stores values[i] in cell B(i+1) as right-aligned two-character text. For example {9, 3} gives B1
// " 9" and B2 " 3"; a value of three digits is not cut.
Record boardRecord(const QList<int>& values)
{
    Record r;
    for (int i = 0; i < values.size(); ++i)
        r.insert(QStringLiteral("B%1").arg(i + 1), rightAligned(QByteArray::number(values[i]), 2));
    return r;
}

// One evaluation case: a name for SCOPED_TRACE, the key text, the record it reads and the exact
// key bytes expected.
struct KeyCase {
    const char* name;
    QString text;
    Record record;
    QByteArray expected;
};

} // namespace

TEST(KeyExpr, EvaluatesTheKeysOfTheSystem)
{
    // Row 1 reads B1, B6, B11, B16 and B21 = 7, 0, 75, 31, 46. StrZero joins them to "0700753146",
    // and Sort5 orders the pairs to "00 07 31 46 75", giving the "0007314675" of both line-key
    // cases.
    QList<int> board(25, 0);
    board[0] = 7;    // B1
    board[5] = 0;    // B6
    board[10] = 75;  // B11
    board[15] = 31;  // B16
    board[20] = 46;  // B21
    const QString sort5Row1 = "Sort5(StrZero(B1,2)+StrZero(B6,2)+StrZero(B11,2)+StrZero(B16,2)+StrZero(B21,2))";

    // Numeric fields come out zero-padded ("  7" gives "007"), and a negative one gets bytes below
    // '0' so it sorts first. Upper also maps code page 1252 letters above 0x7F, and a name prefix
    // before "->" is dropped so that only the field is read.
    const QList<KeyCase> cases = {
        {"stamps", "DSTAMP+TSTAMP", {{"DSTAMP", "20261214"}, {"TSTAMP", "14:05:09"}}, "2026121414:05:09"},
        {"blank stamps", "DSTAMP+TSTAMP", {}, QByteArray(16, ' ')},
        {"layout name and format", "LODE+FOID", {{"LODE", padded("Big Game", 40)}, {"FOID", "B01 "}},
         padded("Big Game", 40) + "B01 "},
        {"short raw value is blank padded", "LODE+FOID", {{"LODE", "Big"}, {"FOID", "B01"}}, padded("Big", 40) + "B01 "},
        {"long raw value is cut", "FOID", {{"FOID", "B0123"}}, "B012"},
        {"format id", "FOID", {{"FOID", "X12 "}}, "X12 "},
        {"set name and column", "SETN+SETC", {{"SETN", padded("Animals", 25)}, {"SETC", "B  "}}, padded("Animals", 25) + "B  "},
        {"set name", "SETN", {{"SETN", padded("Animals", 25)}}, padded("Animals", 25)},
        {"call order", "CORD", {{"CORD", "  7"}}, "007"},
        {"call order 75", "CORD", {{"CORD", " 75"}}, "075"},
        {"blank call order reads 0", "CORD", {{"CORD", "   "}}, "000"},
        {"negative call order", "CORD", {{"CORD", " -5"}}, ",,'"},
        {"sequence, lower case", "seq", {{"SEQ", "  1234"}}, "001234"},
        {"sequence", "SEQ", {{"SEQ", "     1"}}, "000001"},
        {"line key", sort5Row1, boardRecord(board), "0007314675"},
        {"line key, spaces and case", " sort5( strzero(b1, 2) + strzero(b6,2)+StrZero(B11,2)+StrZero(B16,2)+StrZero(B21,2) ) ",
         boardRecord(board), "0007314675"},
        {"str width 5", "Str(X,5)", {{"X", "  12.34"}}, "   12"},
        {"str rounds half up", "Str(X,5)", {{"X", "  12.50"}}, "   13"},
        {"str negative", "Str(X,5)", {{"X", "  -3.50"}}, "   -4"},
        {"str too wide for width", "Str(X,2)", {{"X", " 123.00"}}, "**"},
        {"str with decimals", "Str(X,8,3)", {{"X", "  -1.25"}}, "  -1.250"},
        {"str of the field keeps its width", "STR(X)", {{"X", "12.345"}}, "  12.35"},
        {"strzero", "StrZero(CORD,5)", {{"CORD", " 42"}}, "00042"},
        {"strzero negative", "StrZero(CORD,5)", {{"CORD", " -5"}}, "-0005"},
        {"upper", "Upper(NAME)", {{"NAME", "abc \xe9\xff\x9a"}}, "ABC \xc9\x9f\x8a   "},
        {"upper joined", "UPPER(LODE)+FOID", {{"LODE", "mixed Case"}, {"FOID", "ab1 "}}, padded("MIXED CASE", 40) + "ab1 "},
        {"dtos", "DTOS(D)", {{"D", "20261214"}}, "20261214"},
        {"dtos of a damaged date is blank", "DTOS(D)", {{"D", "2026x214"}}, "        "},
        {"date key", "D", {{"D", "19991231"}}, "19991231"},
        {"logical key", "OK", {{"OK", "t"}}, "T"},
        {"alias prefix", "nustru->LODE+nustru->FOID", {{"LODE", "A"}, {"FOID", "B"}}, padded("A", 40) + "B   "},
        {"parentheses and text", "(FOID)+'-'+\"x\"", {{"FOID", "AB"}}, "AB  -x"},
    };
    // SCOPED_TRACE names the case, and a parse error's message is streamed with the failure.
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        EXPECT_EQ(evaluate(c.text, c.record, &error), c.expected) << error.toStdString();
    }
}

// A key's shape is checked separately from its value: Str() turns a number into text (type C),
// while parentheses keep a numeric key numeric with its decimals. text() must give back the key
// text exactly as typed, case and all.
TEST(KeyExpr, ReportsLengthDecimalsAndKind)
{
    struct Shape {
        QString text;
        int length;
        int decimals;
        bool numeric;
        QChar type;
    };
    const QList<Shape> shapes = {
        {"DSTAMP+TSTAMP", 16, 0, false, 'C'},
        {"LODE+FOID", 44, 0, false, 'C'},
        {"SETN", 25, 0, false, 'C'},
        {"CORD", 3, 0, true, 'N'},
        {"seq", 6, 0, true, 'N'},
        {"X", 7, 2, true, 'N'},
        {"(X)", 7, 2, true, 'N'},
        {"Str(X,5)", 5, 0, false, 'C'},
        {"D", 8, 0, false, 'D'},
        {"Sort5(StrZero(B1,2)+StrZero(B2,2)+StrZero(B3,2)+StrZero(B4,2)+StrZero(B5,2))", 10, 0, false, 'C'},
    };
    for (const Shape& s : shapes) {
        SCOPED_TRACE(s.text.toStdString());
        QString error;
        const auto k = KeyExpr::parse(s.text, tableFields(), &error);
        ASSERT_TRUE(k) << error.toStdString();
        EXPECT_EQ(k->keyLength(), s.length);
        EXPECT_EQ(k->keyDecimals(), s.decimals);
        EXPECT_EQ(k->isNumeric(), s.numeric);
        EXPECT_EQ(k->type(), s.type);
        EXPECT_EQ(k->text(), s.text);
    }
    // fieldNames() lists each field once, in upper case and in first-use order. The prefix, the
    // letter case and the Upper() wrapper make no difference, so FOID, used twice, appears once.
    const auto k = KeyExpr::parse("nustru->lode+FOID+Upper(foid)", tableFields(), nullptr);
    ASSERT_TRUE(k);
    EXPECT_EQ(k->fieldNames(), QStringList({"LODE", "FOID"}));
}

TEST(KeyExpr, RejectsBadKeysWithAMessage)
{
    struct Bad {
        QString text;
        QString messagePart;
    };
    // Each message is matched as a case-insensitive part of the parser's text. "+" joins character
    // values only, so a numeric or date operand is refused. Seven LODEs make a 280-byte key, over
    // the 256 limit, while 300 letters exceed the 255-character limit on the text itself.
    const QList<Bad> cases = {
        {"NOPE", "Unknown field \"NOPE\""},
        {"LODE+Nope", "Unknown field \"Nope\""},
        {"Foo(LODE)", "Unknown function \"Foo\""},
        {"Sort5(StrZero(B1,2)", "Unbalanced parentheses"},
        {"Sort5(LODE))", "Unbalanced parentheses"},
        {"(LODE", "Unbalanced parentheses"},
        {")", "Unbalanced parentheses"},
        {"", "empty"},
        {"   ", "empty"},
        {"LODE+", "ends"},
        {"LODE FOID", "Unexpected"},
        {"LODE+@", "unexpected character"},
        {"'abc", "unterminated"},
        {"''", "empty"},
        {"CORD+LODE", "joins texts only"},
        {"CORD+SEQ", "joins texts only"},
        {"D+LODE", "joins texts only"},
        {"UPPER(CORD)", "needs a text"},
        {"STR(LODE)", "needs a numeric"},
        {"STRZERO(LODE,2)", "needs a numeric"},
        {"DTOS(LODE)", "needs a date"},
        {"Sort5(CORD)", "needs a text"},
        {"Sort5(LODE,2)", "one argument"},
        {"STR(X,0)", "out of range"},
        {"STR(X,300)", "out of range"},
        {"STR(X,5,5)", "do not fit"},
        {"STR(X,5,LODE)", "whole number"},
        {"STR(X,99999)", "too large"},
        {"OT1", "Memo field"},
        {"LODE+LODE+LODE+LODE+LODE+LODE+LODE", "longer than 256"},
        {"nustru->", "field name expected"},
        {QString(300, 'A'), "longer than 255"},
        {QString(40, '(') + "LODE" + QString(40, ')'), "nested too deeply"},
        {QString::fromUtf8("LODE+\xe2\x82\xac"), "cannot store"},
    };
    for (const Bad& b : cases) {
        SCOPED_TRACE(b.text.toStdString());
        QString error;
        EXPECT_FALSE(KeyExpr::parse(b.text, tableFields(), &error));
        EXPECT_TRUE(error.contains(b.messagePart, Qt::CaseInsensitive)) << error.toStdString();
    }
    // A null message pointer must only drop the message; the parse still fails.
    EXPECT_FALSE(KeyExpr::parse("NOPE", tableFields(), nullptr));  // no message slot: no crash
}

// Keys built from empty, overlong, non-numeric, infinite or NUL-filled raw values must still be
// exactly keyLength() bytes long. So must a key evaluated with no lookup function at all.
TEST(KeyExpr, MissingOrOddRawValuesNeverBreakTheKeyLength)
{
    const auto k = KeyExpr::parse("LODE+STR(X,5)+DTOS(D)+Sort5(NAME)", tableFields(), nullptr);
    ASSERT_TRUE(k);
    const QList<QByteArray> raws = {QByteArray(), QByteArray(500, 'z'), QByteArray("nan"), QByteArray("1e308"),
                                    QByteArray("\0\0\0", 3), QByteArray("-inf")};
    for (const QByteArray& raw : raws) {
        EXPECT_EQ(k->evaluate([&](const QString&) { return raw; }).size(), k->keyLength());
    }
    EXPECT_EQ(k->evaluate(nullptr).size(), k->keyLength());
    const auto n = KeyExpr::parse("X", tableFields(), nullptr);
    ASSERT_TRUE(n);
    // X alone is a numeric key of width 7, so each odd raw value still yields 7 bytes.
    for (const QByteArray& raw : raws)
        EXPECT_EQ(n->evaluate([&](const QString&) { return raw; }).size(), 7);
}

TEST(KeyExpr, NumericKeysSortInNumericOrder)
{
    // Keys of one width and decimals compare as bytes in the order of the numbers.
    std::vector<double> values = {0, 1, -1, 2, -2, 9, -9, 10, -10, 99.99, -99.99, 0.01, -0.01, 0.5, -0.5,
                                  123.45, -123.45, 1234.56, -999.99, 9999.99, -1e9, 12.3, 12.25, -12.25, -12.3};
    std::vector<std::pair<QByteArray, double>> keyed;
    for (double v : values)
        keyed.emplace_back(cvd::numericKey(v, 7, 2), v);
    // The pairs are ordered by key bytes alone, then compared position by position with the values
    // sorted as numbers.
    std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<double> sorted = values;
    std::sort(sorted.begin(), sorted.end());
    for (size_t i = 0; i < sorted.size(); ++i) {
        // -1e9 does not fit 7 characters: it takes the lowest key.
        EXPECT_EQ(keyed[i].second, sorted[i]) << "position " << i << " key " << keyed[i].first.constData();
    }

    struct Expect {
        double value;
        int width, decimals;
        QByteArray key;
    };
    // Values too large for the width clamp to all nines, and negative values too large clamp to
    // '#' bytes, the lowest key. -0.001 rounds to zero and keys like 0, with no separate negative
    // zero.
    const QList<Expect> exact = {
        {5, 3, 0, "005"},           {-5, 3, 0, ",,'"},        {-12, 3, 0, ",+*"},       {0, 4, 0, "0000"},
        {-0.001, 5, 2, "00.00"},    {12.5, 7, 2, "0012.50"},  {-12.5, 7, 2, ",,+*.',"}, {1000, 3, 0, "999"},
        {-1000, 3, 0, "###"},       {1e12, 6, 2, "999.99"},   {-1e12, 6, 2, "###.##"},
    };
    for (const Expect& e : exact)
        EXPECT_EQ(cvd::numericKey(e.value, e.width, e.decimals), e.key) << e.value;
}

TEST(KeyExpr, Sort5SortsFivePairs)
{
    // sort5 orders five two-character pairs as text: "07 00 75 31 46" becomes "00 07 31 46 75".
    EXPECT_EQ(cvd::sort5("0700753146"), "0007314675");
    EXPECT_EQ(cvd::sort5("0000000000"), "0000000000");
    EXPECT_EQ(cvd::sort5("7574737271"), "7172737475");
    // "0907" is padded on the left to "      0709", so its three blank pairs sort before 07 and
    // 09.
    EXPECT_EQ(cvd::sort5("0907"), "      0709");        // short: blank padded first
    EXPECT_EQ(cvd::sort5("0700753146xx"), "0007314675");  // long: cut to ten
}

// The built-in SORT5 of a key works on the field's bytes; its result must be
// what sort5() gives on the same text, for every byte of the code page (the
// bytes 0x80 to 0x9F decode above the bytes 0xA0 to 0xFF).
TEST(KeyExpr, Sort5InAKeyOrdersAsTheTextFunction)
{
    const auto k = KeyExpr::parse("Sort5(NAME)", tableFields(), nullptr);
    ASSERT_TRUE(k);
    // The fixed seed makes the 2000 random rounds repeat on every run. Lengths of 0 to 12 reach
    // both below and above the ten characters Sort5 takes.
    std::mt19937 rng(7);
    const QByteArray alphabet("09 aZ\x80\x81\x9f\xa0\xe9\xff\0", 12);  // NUL included
    for (int round = 0; round < 2000; ++round) {
        QByteArray raw(std::uniform_int_distribution<int>(0, 12)(rng), ' ');
        for (char& c : raw)
            c = alphabet.at(std::uniform_int_distribution<int>(0, int(alphabet.size()) - 1)(rng));
        // The expected key comes from the text function applied to the decoded bytes, then encoded
        // back, so both paths must agree for the bytes 0x80 to 0x9F as well.
        const QByteArray expected = cp1252::Encode(cvd::sort5(cp1252::Decode(raw)));
        SCOPED_TRACE(raw.toHex().toStdString());
        EXPECT_EQ(k->evaluate([&](const QString&) { return raw; }), expected);
    }
}

// A numeric key reads its field as FIELDGET does: a text that is no plain
// decimal number (an exponent, a second sign, letters) is 0.
TEST(KeyExpr, NumericFieldsInKeysReadAsTheirValues)
{
    // STRZERO(X,8,2) writes eight characters with two decimals, zero-padded after any sign: "
    // -1.50" gives "-0001.50". A trailing blank still reads as 7, and " 12.345" rounds to 12.35.
    struct Case {
        QByteArray raw;
        QByteArray key;   // STRZERO(X,8,2)
    } const cases[] = {
        {"   1.50", "00001.50"}, {"  -1.50", "-0001.50"}, {"     7 ", "00007.00"}, {"   1e2", "00000.00"},
        {"  --1", "00000.00"},   {"   abc", "00000.00"},   {"       ", "00000.00"}, {" 12.345", "00012.35"},
    };
    const auto k = KeyExpr::parse("STRZERO(X,8,2)", tableFields(), nullptr);
    ASSERT_TRUE(k);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.raw.toStdString());
        EXPECT_EQ(k->evaluate([&](const QString&) { return c.raw; }), c.key);
    }
}

TEST(KeyExpr, RegisteredFunctionsAreFoundInAnyCase)
{
    // Registered names match in any letter case. The function works on decoded text, and its
    // result is encoded back, so the byte 0x80 survives the reversal unchanged.
    DbRegisterKeyFunction("Rev", [](const QString& s) {
        QString r = s;
        std::reverse(r.begin(), r.end());
        return r;
    });
    Record rec{{"FOID", "ab\x80 "}};
    EXPECT_EQ(evaluate("rev(FOID)", rec), QByteArray(" \x80" "ba"));
    EXPECT_EQ(evaluate("REV(FOID)+FOID", rec), QByteArray(" \x80" "baab\x80 "));

    // The key length is the result's length for a blank argument: longer
    // results are cut to it, and an empty one is refused.
    DbRegisterKeyFunction("hash", [](const QString& s) { return s.trimmed() + "#"; });
    // A blank FOID of four blanks trims to "", so Hash gives "#", a key length of 1. "ab\x80" +
    // "#" is then cut to "a", and FOID adds "ab\x80 ", giving "aab\x80 ".
    EXPECT_EQ(evaluate("Hash(FOID)+FOID", rec), QByteArray("aab\x80 "));
    // Twice returns an empty text for a blank argument, so its key length would be 0. The parse is
    // refused with a message naming TWICE().
    DbRegisterKeyFunction("twice", [](const QString& s) { return s.trimmed() + s.trimmed(); });
    QString error;
    EXPECT_FALSE(KeyExpr::parse("TWICE(FOID)", tableFields(), &error));
    EXPECT_TRUE(error.contains("TWICE()")) << error.toStdString();

    // Registering nullptr withdraws a function under any letter case, even though it was
    // registered as "Rev". After that the name is unknown again.
    DbRegisterKeyFunction("REV", nullptr);
    EXPECT_FALSE(KeyExpr::parse("Rev(FOID)", tableFields(), &error));
    EXPECT_TRUE(error.contains("Unknown function")) << error.toStdString();
    DbRegisterKeyFunction("twice", nullptr);
    DbRegisterKeyFunction("hash", nullptr);
}

TEST(KeyExpr, ARegisteredSort5ReplacesTheBuiltInAndCanBeWithdrawn)
{
    const QString text = "Sort5(StrZero(B1,2)+StrZero(B2,2)+StrZero(B3,2)+StrZero(B4,2)+StrZero(B5,2))";
    const Record rec = boardRecord({9, 3, 7, 1, 5});
    // B1 to B5 = 9, 3, 7, 1, 5 sort to "0103050709" while the built-in Sort5 is in force. A
    // registered "sort5" then takes its place until it is withdrawn.
    EXPECT_EQ(evaluate(text, rec), "0103050709");
    DbRegisterKeyFunction("sort5", [](const QString& s) { return QString(s.size(), 'z'); });
    EXPECT_EQ(evaluate(text, rec), "zzzzzzzzzz");
    DbRegisterKeyFunction("SORT5", nullptr);
    EXPECT_EQ(evaluate(text, rec), "0103050709");
}

TEST(KeyExpr, AParsedKeyKeepsItsFunction)
{
    // The key keeps the function it was parsed with: withdrawing MARK afterwards leaves the
    // evaluation at four 'a's for the four-character value "1234".
    DbRegisterKeyFunction("MARK", [](const QString& s) { return QString(s.size(), 'a'); });
    const auto k = KeyExpr::parse("MARK(FOID)", tableFields(), nullptr);
    ASSERT_TRUE(k);
    DbRegisterKeyFunction("MARK", nullptr);
    EXPECT_EQ(k->evaluate([](const QString&) { return QByteArray("1234"); }), "aaaa");
}

TEST(KeyExpr, TheFourteenBoardIndexKeysGiveLineKeys)
{
    // Rows, diagonals, corners and columns of a board, as the board builders index them.
    const QList<QList<int>> lines = {
        {1, 6, 11, 16, 21}, {2, 7, 12, 17, 22}, {3, 8, 13, 18, 23}, {4, 9, 14, 19, 24}, {5, 10, 15, 20, 25},
        {1, 7, 13, 19, 25}, {5, 9, 13, 17, 21}, {1, 5, 13, 21, 25},
        {1, 2, 3, 4, 5},    {6, 7, 8, 9, 10},   {11, 12, 13, 14, 15}, {16, 17, 18, 19, 20}, {21, 22, 23, 24, 25},
    };
    // A fixed seed fills the board with values 1 to 75, and cell 13 (index 12) is set to 0.
    std::mt19937 rng(1);
    QList<int> board;
    for (int i = 0; i < 25; ++i)
        board.append(i == 12 ? 0 : std::uniform_int_distribution<int>(1, 75)(rng));
    const Record rec = boardRecord(board);
    for (const QList<int>& line : lines) {
        QStringList parts;
        QList<int> values;
        for (int b : line) {
            parts.append(QStringLiteral("StrZero(B%1,2)").arg(b));
            values.append(board[b - 1]);
        }
        // Each line key is checked against its cells' values sorted numerically and written as two
        // digits, so a 0 becomes "00" and sorts first.
        const QString text = "Sort5(" + parts.join('+') + ")";
        std::sort(values.begin(), values.end());
        QByteArray expected;
        for (int v : values)
            expected += QByteArray::number(v).rightJustified(2, '0');
        EXPECT_EQ(evaluate(text, rec), expected) << text.toStdString();
    }
    // The sequence key is checked alongside the line keys: "   812" gives "000812".
    EXPECT_EQ(evaluate("seq", {{"SEQ", "   812"}}), "000812");
}
