/*
 * Tests the plain helpers that sit under the GUI ones. These are the seeded shuffles _SHAKEARRAY
 * and _SHAKEARRAYLONG, and the status text chosen from disabled mode buttons. They also include
 * the save prompt's title and reply mapping, the case-kept prefix search over list items, and
 * SORT5's ordering of two-character pieces. The helpers take callbacks or plain values instead of
 * windows, so these cases run without any tool bar or list box.
 */
#include "render/helpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// Values 1 to n in order: the array before shuffling.
QList<int> Range(int n)
{
    QList<int> a;
    for (int i = 1; i <= n; ++i)
        a << i;
    return a;
}

// Independent replay of the shuffle from a seeded sequence of draws.
QList<int> Replay(QList<int> a, double seed, int constant)
{
    // Replays the shuffle draw by draw: ceil(Rand() x constant) + n swaps, each between two
    // 1-based positions ceil(Rand() x n). A draw of 0 would give position 0, so it is raised to 1
    // before indexing.
    RandSeed(seed);
    const int n = int(a.size());
    const int swaps = int(std::ceil(Rand() * constant)) + n;
    for (int s = 0; s < swaps; ++s) {
        int m = int(std::ceil(Rand() * n));
        int u = int(std::ceil(Rand() * n));
        std::swap(a[std::max(m, 1) - 1], a[std::max(u, 1) - 1]);
    }
    return a;
}

}  // namespace

TEST(Shake, FollowsTheSeededSequenceAndKeepsTheElements)
{
    // 50 and 500 are the replay constants matching _SHAKEARRAY and _SHAKEARRAYLONG.
    for (int constant : {50, 500}) {
        QList<int> a = Range(75);
        RandSeed(1234.5);
        if (constant == 50)
            _SHAKEARRAY(a);
        else
            _SHAKEARRAYLONG(a);
        EXPECT_EQ(a, Replay(Range(75), 1234.5, constant));
        // With at least 76 swaps the order is expected to change, and sorting back must give
        // 1..75, so no element is lost or doubled.
        EXPECT_NE(a, Range(75));
        QList<int> sorted = a;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(sorted, Range(75));
    }
    // A std::vector is shuffled with the same draws as a list.
    std::vector<int> v{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    RandSeed(9);
    _SHAKEARRAY(v);
    EXPECT_EQ(QList<int>(v.begin(), v.end()), Replay(Range(10), 9, 50));
}

TEST(Shake, EmptyDrawsNothingAndOneElementConsumesDraws)
{
    // An empty array draws nothing: the first Rand after the shuffle equals the fresh seed's first
    // draw.
    RandSeed(77);
    const double first = Rand();
    RandSeed(77);
    QList<int> empty;
    _SHAKEARRAY(empty);
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_EQ(Rand(), first);

    // One element still draws the swap count plus two positions per swap, 1 + 2 x swaps values in
    // all, so the draw after the shuffle must match the one counted here.
    RandSeed(77);
    const int swaps = int(std::ceil(Rand() * 50)) + 1;
    for (int i = 0; i < 2 * swaps; ++i)
        Rand();
    const double after = Rand();
    RandSeed(77);
    QList<int> one{42};
    _SHAKEARRAY(one);
    EXPECT_EQ(one, QList<int>{42});
    EXPECT_EQ(Rand(), after);
}

TEST(WinStatus, FirstDisabledModeButtonDecides)
{
    struct Case {
        QList<int> disabled;
        const char* text;
    } cases[] = {
        {{CMDFORMVIEW}, "PREVIEW MODE - Click '?' for options"},
        {{CMDEDITFORM}, "TEXT MODE - Click '?' for options"},
        {{CMDEDITLAYOUT}, "SELECT MODE - Click '?' for options"},
        {{CMDEDITBACK}, "BACKGROUND MODE - Click '?' for options"},
        {{CMDEDITLAYOUT, CMDFORMVIEW}, "PREVIEW MODE - Click '?' for options"},
        {{}, " "},
        {{13115}, " "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WinStatusText([&](int cmd) { return c.disabled.contains(cmd); }), c.text);
    // An empty function stands for a frame without a tool bar.
    EXPECT_EQ(WinStatusText({}), " ");   // no tool bar
}

TEST(Saver, TitleAndAnswers)
{
    // A blank or null title falls back to the default; any other title is trimmed.
    EXPECT_EQ(SaverTitle("   "), "Changes have been made.");
    EXPECT_EQ(SaverTitle(QString()), "Changes have been made.");
    EXPECT_EQ(SaverTitle(" Changes to Bingo card "), "Changes to Bingo card");
    EXPECT_STREQ(SaverText(), "Save those changes?");
    // SaverAnswer(yes, no) gives 1 for yes, 2 for no, and 3 when neither (cancel).
    EXPECT_EQ(SaverAnswer(true, false), 1);
    EXPECT_EQ(SaverAnswer(false, true), 2);
    EXPECT_EQ(SaverAnswer(false, false), 3);
}

TEST(FindItemCs, PrefixMatchCaseKeptSelectionMoves)
{
    // "Numbers t" finds the third item despite its leading blanks, and " Words " finds "Words", so
    // blanks around the search text and ahead of an item do not count.
    const QStringList items{"Animals", "Numbers (default)", "  Numbers two", "Words"};
    struct Case {
        QString text;
        int expect;
    } cases[] = {{"Numbers", 2}, {"numbers", 0}, {"", 1}, {" Words ", 4}, {"Numbers t", 3}, {"Zoo", 0}};
    for (const Case& c : cases) {
        QList<int> visited;
        int selected = -1;
        // The callback selects item i and returns its text; i = 0 clears the selection and returns
        // nothing.
        const int got = FindItemCs(int(items.size()), [&](int i) {
            selected = i;
            if (i > 0)
                visited << i;
            return i > 0 ? items[i - 1] : QString();
        }, c.text);
        EXPECT_EQ(got, c.expect) << c.text.toStdString();
        EXPECT_EQ(selected, c.expect) << "selection left on the match, or none";
        // On a miss every item is tried once and the selection is left cleared.
        if (c.expect == 0) {
            EXPECT_EQ(visited.size(), items.size());
        }
    }
    int calls = 0;
    // With no items only the clearing call is made.
    EXPECT_EQ(FindItemCs(0, [&](int) { ++calls; return QString(); }, "x"), 0);
    EXPECT_EQ(calls, 1);   // only the clearing of the selection
}

TEST(Sort5, SortsTheFivePiecesAsTexts)
{
    // The key takes the first ten characters as five two-character pieces sorted as texts:
    // "0700753146" splits into 07 00 75 31 46 and joins as 00 07 31 46 75. A short input leaves
    // empty pieces, which sort first, so "0705" gives "0507".
    struct Case { const char* in; const char* out; } cases[] = {
        {"0700753146", "0007314675"},   // the free centre's "00" first
        {"7546310700", "0007314675"},   // any order of the same values: the same key
        {"0101010101", "0101010101"},
        {"1A0Ba09b00", "000B1A9ba0"},   // as texts: digits, then upper case, then lower case
        {"07007531461234", "0007314675"},   // past the tenth character: dropped
        {"0705", "0507"},               // short: empty pieces sort first
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SORT5(QString::fromLatin1(c.in)), QString::fromLatin1(c.out)) << c.in;
}
