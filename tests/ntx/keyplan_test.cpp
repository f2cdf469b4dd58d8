// Compiled keys: for every record, KeyPlan gives the bytes evaluate() gives,
// or declines and leaves the record to evaluate().
#include "platform/dbf/keyexpr.h"

#include <gtest/gtest.h>

#include <QList>

#include <random>

using cvd::KeyExpr;
using cvd::KeyField;
using cvd::KeyPlan;

namespace {

// Describes each field's place in a record: `offsets` is parallel to `fields`, and `recordLen`
// starts at 1, so the first field begins at byte 1 and byte 0 stays outside every field.
struct Layout {
    QList<KeyField> fields;
    QList<int> offsets;
    int recordLen = 1;
};

// Packs the fields one after another from byte 1. NAME starts at 1, CODE at 11, SEQ at 14, X at
// 19, WIDE at 26, D at 44, and B1 to B5 at 52, 54, 56, 58 and 60. The record length comes to 62.
Layout layout()
{
    Layout l;
    l.fields = {{"NAME", 'C', 10, 0}, {"CODE", 'C', 3, 0}, {"SEQ", 'N', 5, 0}, {"X", 'N', 7, 2},
                {"WIDE", 'N', 18, 0}, {"D", 'D', 8, 0}};
    // Five two-digit numeric fields, B1 to B5, that the Sort5 expressions combine.
    for (int i = 1; i <= 5; ++i)
        l.fields.append({QStringLiteral("B%1").arg(i), 'N', 2, 0});
    for (const KeyField& f : l.fields) {
        l.offsets.append(l.recordLen);
        l.recordLen += f.len;
    }
    return l;
}

// Raw bytes of a numeric field: plain numbers, leading zeros, blanks, signs,
// fractions, garbage, overflow stars and NULs.
QByteArray numberText(std::mt19937& rng, int width)
{
    // Each format is used with one random value. "%0*d" also takes the field width, so it fills
    // the whole field with zero-padded digits. "" gives an all-blank field, and "***" ignores the
    // value.
    static const char* const kinds[] = {"%d", "%0*d", "", "-%d", "%d.5", "x%d", "***", "0", "-0", "%d "};
    const char* kind = kinds[rng() % (sizeof kinds / sizeof *kinds)];
    char buf[64];
    const int value = int(rng() % 100000);
    if (std::string(kind) == "%0*d")
        std::snprintf(buf, sizeof buf, kind, width, value % 1000);
    else
        std::snprintf(buf, sizeof buf, kind, value);
    QByteArray t(buf);
    // About one time in twenty, zero to two NUL bytes go in front of the text.
    if (rng() % 20 == 0)
        t = QByteArray(int(rng() % 3), '\0') + t;
    // Text wider than the field keeps its rightmost bytes. For example, "12345.5" in a width of 5
    // becomes "345.5".
    if (t.size() > width)
        t = t.right(width);
    // Right-justifies with blanks, so every result is exactly `width` bytes.
    return QByteArray(width - t.size(), ' ') + t;
}

} // namespace

// Each expression must parse and yield a plan. Then, for 3000 random records each, any record the
// plan accepts must get exactly the bytes that evaluate() gives.
TEST(KeyPlan, GivesTheBytesOfEvaluateOrDeclines)
{
    const Layout l = layout();
    const QStringList texts = {
        "NAME",
        "NAME+CODE",
        "StrZero(SEQ,5)",
        "Str(SEQ,5)",
        "StrZero(B1,2)+StrZero(SEQ,5)",
        "Str(SEQ,3)+NAME",                 // too narrow: stars
        "StrZero(SEQ,8)+'-'+CODE",
        "Str(WIDE,18)",                   // more digits than a double holds exactly
        "Sort5(StrZero(B1,2)+StrZero(B2,2)+StrZero(B3,2)+StrZero(B4,2)+StrZero(B5,2))",
        "Sort5(NAME)",
        "Sort5(CODE)",                    // shorter than ten: padded
        "Str(X,7)",                       // a field with decimals
    };
    std::mt19937 rng(7);
    int planned = 0, declined = 0;
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        QString why;
        const std::optional<KeyExpr> expr = KeyExpr::parse(text, l.fields, &why);
        ASSERT_TRUE(expr) << why.toStdString();
        // Resolves a field name to its (offset, length) in the record, or (-1, 0) for a name not
        // in the layout.
        const std::optional<KeyPlan> plan = KeyPlan::make(*expr, [&](const QString& name) {
            for (int i = 0; i < l.fields.size(); ++i)
                if (l.fields.at(i).name == name)
                    return std::pair<int, int>(l.offsets.at(i), l.fields.at(i).len);
            return std::pair<int, int>(-1, 0);
        });
        ASSERT_TRUE(plan);
        // For a Sort5 key whose plan reports ten or fewer bytes, the expression's length must be
        // 10. Every other plan must report the expression's own length.
        ASSERT_EQ(plan->keyLength() > 10 || !text.startsWith("Sort5") ? plan->keyLength() : 10, expr->keyLength());
        for (int n = 0; n < 3000; ++n) {
            // The record starts as blanks, so byte 0, which no field covers, is a blank.
            QByteArray record(l.recordLen, ' ');
            for (int i = 0; i < l.fields.size(); ++i) {
                const KeyField& f = l.fields.at(i);
                QByteArray raw;
                if (f.type == 'N') {
                    raw = numberText(rng, f.len);
                } else {
                    // A character field gets a blank one time in four and otherwise a byte from
                    // 'A' up to 'A' + 59.
                    for (int k = 0; k < f.len; ++k)
                        raw.append(char(rng() % 4 == 0 ? ' ' : 'A' + int(rng() % 60)));
                }
                record.replace(l.offsets.at(i), f.len, raw);
            }
            const QByteArray expected = expr->evaluate([&](const QString& name) {
                for (int i = 0; i < l.fields.size(); ++i)
                    if (l.fields.at(i).name == name)
                        return record.mid(l.offsets.at(i), l.fields.at(i).len);
                return QByteArray();
            });
            // Pre-filled with 0x01, a byte the generated field text never holds, so a key byte
            // that run() leaves unwritten cannot pass as correct.
            QByteArray got(expr->keyLength(), '\x01');
            if (plan->run(record.constData(), got.data())) {
                ++planned;
                ASSERT_EQ(got, expected) << record.toStdString();
            } else {
                ++declined;
            }
        }
    }
    // Both paths must be taken: most records planned, and at least one declined.
    EXPECT_GT(planned, declined);
    EXPECT_GT(declined, 0);
}

// These expressions parse, but make() must return no plan for them, which leaves every record to
// evaluate().
TEST(KeyPlan, KeysItDoesNotCoverAreLeftToEvaluate)
{
    const Layout l = layout();
    const auto at = [&](const QString& name) {
        for (int i = 0; i < l.fields.size(); ++i)
            if (l.fields.at(i).name == name)
                return std::pair<int, int>(l.offsets.at(i), l.fields.at(i).len);
        return std::pair<int, int>(-1, 0);
    };
    // A bare numeric field, Upper(), DTOS(), a bare date field, and Str() with a decimals
    // argument.
    for (const char* text : {"SEQ", "Upper(NAME)", "DTOS(D)", "D", "Str(X,7,2)"}) {
        const std::optional<KeyExpr> expr = KeyExpr::parse(QString::fromLatin1(text), l.fields, nullptr);
        ASSERT_TRUE(expr) << text;
        EXPECT_FALSE(KeyPlan::make(*expr, at)) << text;
    }
}
