/*
 * Tests two drawing-change helpers. MatchDrawings pairs two sequences of drawing keys and returns
 * one flag per drawing on each side, and the tests check that the matched drawings read the same,
 * in the same order, on both sides. JoinRects merges rectangles that overlap or touch and drops
 * empty ones, until no result touches another.
 */
#include "platform/draw/changes.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

// Each letter becomes a one-byte key, so equal letters give equal keys and a string stands for a
// sequence of drawings.
std::vector<QByteArray> Keys(const QString& letters)
{
    std::vector<QByteArray> keys;
    for (QChar c : letters)
        keys.push_back(QByteArray(1, char(c.unicode())));
    return keys;
}

// Writes '=' for a matched drawing and 'x' for an unmatched one, so {true, false, true} reads
// "=x=".
QString Marks(const std::vector<bool>& matched)
{
    QString s;
    for (bool m : matched)
        s += m ? QLatin1Char('=') : QLatin1Char('x');
    return s;
}

}  // namespace

// The matched drawings, in order: equal on both sides.
QStringList Matched(const QString& letters, const std::vector<bool>& matched)
{
    // matched needs at least as many entries as letters has, because operator[] does no bounds
    // check.
    QStringList out;
    for (qsizetype i = 0; i < letters.size(); ++i)
        if (matched[size_t(i)])
            out << letters.mid(i, 1);
    return out;
}

TEST(DrawingChanges, MatchesTheLongestCommonSubsequence)
{
    struct Case {
        const char* before;
        const char* after;
        const char* beforeMarks;   // null: more than one longest match
        const char* afterMarks;
        int matched;
        const char* why;
    };
    const Case cases[] = {
        {"abcde", "abcde", "=====", "=====", 5, "the same drawings"},
        {"abXde", "abYde", "==x==", "==x==", 4, "one drawing in the middle changed"},
        {"aXcYe", "aPcQe", "=x=x=", "=x=x=", 3, "two changed, the one between kept"},
        {"abcd", "abXcd", "====", "==x==", 4, "one drawing more"},
        {"abXcd", "abcd", "==x==", "====", 4, "one drawing fewer"},
        {"", "ab", "", "xx", 0, "nothing before"},
        {"ab", "", "xx", "", 0, "nothing after"},
        {"abcd", "dcba", nullptr, nullptr, 1, "reordered: only an ordered part matches"},
        {"aXbYc", "aYbXc", nullptr, nullptr, 3, "swapped drawings"},
        {"XaYbZ", "aPbQ", "x=x=x", "=x=x", 2, "changes at both ends"},
    };
    for (const Case& c : cases) {
        const QString before(c.before), after(c.after);
        const DRAWINGMATCH m = MatchDrawings(Keys(before), Keys(after));
        // Where several longest matches exist, for example any one letter of "abcd" against
        // "dcba", only the count and the common order are checked.
        if (c.beforeMarks) {
            EXPECT_EQ(Marks(m.BEFORE), QString(c.beforeMarks)) << c.why;
            EXPECT_EQ(Marks(m.AFTER), QString(c.afterMarks)) << c.why;
        }
        const QStringList a = Matched(before, m.BEFORE), b = Matched(after, m.AFTER);
        EXPECT_EQ(a.size(), c.matched) << c.why;
        EXPECT_EQ(a, b) << c.why << ": the matched drawings, in the same order on both sides";
    }
}

TEST(DrawingChanges, BeyondTheLimitTheMiddleStaysUnmatchedButTheEndsMatch)
{
    // With a limit of 4, the shared ends "ab" and "ef" match, but the middle four stay unmatched
    // on both sides, even though "cd" appears in both.
    const DRAWINGMATCH m = MatchDrawings(Keys("abXcdYef"), Keys("abPcdQef"), 4);
    EXPECT_EQ(Marks(m.BEFORE), QStringLiteral("==xxxx=="));
    EXPECT_EQ(Marks(m.AFTER), QStringLiteral("==xxxx=="));
}

TEST(DrawingChanges, JoinsRectanglesThatOverlapOrTouch)
{
    struct Case {
        std::vector<QRect> in;
        std::vector<QRect> out;
        const char* why;
    };
    const Case cases[] = {
        {{QRect(0, 0, 10, 10), QRect(20, 0, 10, 10)}, {QRect(0, 0, 10, 10), QRect(20, 0, 10, 10)}, "apart"},
        {{QRect(0, 0, 10, 10), QRect(5, 5, 10, 10)}, {QRect(0, 0, 15, 15)}, "overlapping"},
        {{QRect(0, 0, 10, 10), QRect(10, 0, 10, 10)}, {QRect(0, 0, 20, 10)}, "sharing an edge"},
        {{QRect(0, 0, 10, 10), QRect(), QRect(30, 30, 0, 5)}, {QRect(0, 0, 10, 10)}, "empty ones dropped"},
        // The first two join into a rectangle that reaches the third, which
        // neither of them touched.
        {{QRect(0, 0, 10, 10), QRect(0, 20, 10, 10), QRect(20, 12, 10, 10), QRect(5, 8, 20, 14)},
         {QRect(0, 0, 30, 30)},
         "joined in a chain"},
    };
    for (const Case& c : cases) {
        std::vector<QRect> got = JoinRects(c.in);
        // Sorting by left edge makes the comparison independent of the order JoinRects returns its
        // rectangles in.
        std::sort(got.begin(), got.end(), [](const QRect& a, const QRect& b) { return a.x() < b.x(); });
        EXPECT_EQ(got, c.out) << c.why;
        // Grown by one pixel, no result may reach another, so no two results overlap or share an
        // edge.
        for (size_t a = 0; a < got.size(); ++a)
            for (size_t b = a + 1; b < got.size(); ++b)
                EXPECT_FALSE(got[a].adjusted(-1, -1, 1, 1).intersects(got[b])) << c.why;
    }
}
