// The print dialog's arithmetic and checks, and the pool of random numbers.
#include "printing/core/printchecks.h"

#include "platform/sys/sys.h"

#include <gtest/gtest.h>

#include <QSet>

TEST(PrintChecks, MaximumSheets)
{
    struct Case {
        qint64 records;
        int grids, nsub;
        qint64 maxSheets, byQuotient;
    };
    // MaxSheets divides the records by grids times forms per page, with NSUB outside 1..10 counted
    // as 1. For example, 1000 / (2 × 4) = 125 and 1296 / (3 × 2) = 216. No grid allows one form,
    // and no records give 0.
    const Case cases[] = {
        {1000, 2, 4, 125, 500},
        {1296, 3, 2, 216, 1296},
        {1296, 3, 1, 432, 432},
        {1296, 0, 4, 1, 1},           // no card grid: one form at most
        {1296, 1, 0, 1296, 1296},     // NSUB 0 counts as 1
        {1296, 1, 11, 1296, 1296},
        {1296, 2, 4, 162, 648},       // fewer grids than forms a page: records / grids
        {0, 3, 1, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MaxSheets(c.records, c.grids, c.nsub), c.maxSheets) << c.records << "/" << c.grids << "/" << c.nsub;
        EXPECT_EQ(MaxSheetsByQuotient(c.records, c.grids, c.nsub), c.byQuotient)
            << c.records << "/" << c.grids << "/" << c.nsub;
    }
}

TEST(PrintChecks, WholeValueReadsLikeTheBoxes)
{
    struct Case {
        const char* text;
        qint64 value;
        int digits;
        bool tooLong;
    };
    // WholeValue skips leading spaces, reads up to the first non-digit and keeps a minus sign.
    // Digits count from the first non-zero digit, so 0007 has 1 and 12.9 has 2. Twenty nines
    // report 20 digits and tooLong, with the value held to eighteen nines.
    const Case cases[] = {
        {"", 0, 0, false},        {"  125", 125, 3, false},   {"12.9", 12, 2, false},
        {"abc", 0, 0, false},     {"0007", 7, 1, false},      {"-3", -3, 1, false},
        {"99999999999999999999", 999999999999999999LL, 20, true},
    };
    for (const Case& c : cases) {
        int digits = -1;
        bool tooLong = false;
        EXPECT_EQ(WholeValue(QString::fromLatin1(c.text), &digits, &tooLong), c.value) << c.text;
        EXPECT_EQ(digits, c.digits) << c.text;
        EXPECT_EQ(tooLong, c.tooLong) << c.text;
    }
    EXPECT_EQ(StartSerial(QString()), 0);
    EXPECT_EQ(StartSerial(QStringLiteral("0007")), 7);
}

TEST(PrintChecks, SerialLimit)
{
    // After trimming, a start of two or more characters that begins with zero fixes its width, at
    // most a million: 0001 allows 10^4 and " 01 " allows 100. A lone 0, a 1 or empty text gives a
    // million.
    const std::pair<const char*, qint64> cases[] = {
        {"0001", 10000}, {"0", 1000000}, {"00", 100}, {"000000", 1000000}, {"0000000", 1000000},
        {"1", 1000000},  {"", 1000000}, {" 01 ", 100},
    };
    for (auto [text, want] : cases)
        EXPECT_EQ(SerialLimit(QString::fromLatin1(text)), want) << text;
}

TEST(PrintChecks, PrintRefusalsAndTheOverflowQuestion)
{
    struct Case {
        const char* what;
        PRINTREQUEST req;
        PRINTVERDICT verdict;
        const char* title;
        int ncards;
    };
    // The parameters are the quantity text, the maximum, the starting number, whether a number
    // field and a random field are used, and the two random range ends.
    auto req = [](const char* qty, qint64 max, const char* start, bool num, bool rnd, const char* a = "",
                  const char* b = "") {
        PRINTREQUEST r;
        r.QUANTITY = QString::fromLatin1(qty);
        r.MAXIMUM = max;
        r.NSTART = QString::fromLatin1(start);
        r.ISNUM = num;
        r.ISRAND = rnd;
        r.RANDA = QString::fromLatin1(a);
        r.RANDB = QString::fromLatin1(b);
        return r;
    };
    // With HASMAXIMUM false, even one form is refused.
    PRINTREQUEST noMax = req("1", 0, "", false, false);
    noMax.HASMAXIMUM = false;
    // The last serial is start + quantity − 1, so 0001 + 9999 ends at 9999 and fits 10^4, while
    // 10000, or 0100 + 9901, reaches 10000 and asks. A start of a million or more asks, and a last
    // serial past nine digits (999999999 + 1) is refused. A range given as 50..1 holds 50 numbers,
    // so 51 is refused.
    const Case cases[] = {
        {"125 of 125 passes", req("125", 125, "", false, false), PRINTVERDICT::PRINT, "", 125},
        {"126 of 125 refused", req("126", 125, "", false, false), PRINTVERDICT::REFUSED, "Insufficient board configurations", 126},
        {"no grid: 2 of 1 refused", req("2", 1, "", false, false), PRINTVERDICT::REFUSED, "Insufficient board configurations", 2},
        {"empty quantity passes as 0", req("", 125, "", true, true, "5", "1"), PRINTVERDICT::PRINT, "", 0},
        {"no maximum shown: refused", noMax, PRINTVERDICT::REFUSED, "Insufficient board configurations", 1},
        {"0001 + 9999 fits", req("9999", 99999, "0001", true, false), PRINTVERDICT::PRINT, "", 9999},
        {"0001 + 10000 asks", req("10000", 99999, "0001", true, false), PRINTVERDICT::ASKOVERFLOW, "Warning! Overflow will occur", 10000},
        {"1 + 99999 fits", req("99999", 99999, "1", true, false), PRINTVERDICT::PRINT, "", 99999},
        {"no number field skips the serial checks", req("10000", 99999, "0001", false, false), PRINTVERDICT::PRINT, "", 10000},
        {"a start of a million asks", req("1", 9, "1000000", true, false), PRINTVERDICT::ASKOVERFLOW, "Warning! Overflow will occur", 1},
        {"a seven-digit start asks", req("1", 9, "1234567", true, false), PRINTVERDICT::ASKOVERFLOW, "Warning! Overflow will occur", 1},
        {"0100 for 9901 passes its four places: asks", req("9901", 99999, "0100", true, false), PRINTVERDICT::ASKOVERFLOW, "Warning! Overflow will occur", 9901},
        {"012345 fits its six places", req("1", 9, "012345", true, false), PRINTVERDICT::PRINT, "", 1},
        {"a nine-digit start asks", req("1", 9, "999999999", true, false), PRINTVERDICT::ASKOVERFLOW, "Warning! Overflow will occur", 1},
        {"a run past nine digits refused", req("2", 9, "999999999", true, false), PRINTVERDICT::REFUSED, "Starting number too long", 2},
        {"a ten-digit start refused", req("1", 9, "1000000000", true, false), PRINTVERDICT::REFUSED, "Starting number too long", 1},
        {"start with 40 digits", req("1", 9, "1234567890123456789012345678901234567890", true, false), PRINTVERDICT::REFUSED, "Starting number too long", 1},
        {"seven zeros still use a million", req("5", 9, "0000000", true, false), PRINTVERDICT::PRINT, "", 5},
        {"random range 50..1 for 50", req("50", 99, "", false, true, "50", "1"), PRINTVERDICT::PRINT, "", 50},
        {"random range 50..1 for 51", req("51", 99, "", false, true, "50", "1"), PRINTVERDICT::REFUSED, "Insufficient random numbers available", 51},
        {"random range of ten digits", req("1", 9, "", false, true, "1", "1234567890"), PRINTVERDICT::REFUSED, "Random number too long", 1},
        {"random range of nine digits", req("1", 9, "", false, true, "1", "999999999"), PRINTVERDICT::PRINT, "", 1},
    };
    for (const Case& c : cases) {
        const PRINTCHECK r = CheckPrint(c.req);
        EXPECT_EQ(r.VERDICT, c.verdict) << c.what;
        EXPECT_EQ(r.TITLE, QString::fromLatin1(c.title)) << c.what;
        EXPECT_EQ(r.NCARDS, c.ncards) << c.what;
        // Only refusals must carry a text; the other verdicts are checked by title alone.
        if (c.verdict == PRINTVERDICT::REFUSED) {
            EXPECT_FALSE(r.TEXT.isEmpty()) << c.what;
        }
    }
    // The range ends come back ordered from 1 to 50, and the start text is kept as typed even
    // without a number field.
    const PRINTCHECK r = CheckPrint(req("3", 9, "0001", false, true, "50", "1"));
    EXPECT_TRUE(r.RANDOMSET);
    EXPECT_EQ(r.NRANDFROM, 1);
    EXPECT_EQ(r.NRANDTO, 50);
    EXPECT_EQ(r.NSTART, QStringLiteral("0001"));
}

TEST(RandomPool, DistinctNumbersOfTheRange)
{
    // Under a fixed seed, asking for as many numbers as the range holds gives the whole range
    // 5..9.
    RandSeed(7);
    const QList<qint64> all = RandomPool(5, 9, 5);
    EXPECT_EQ(QSet<qint64>(all.begin(), all.end()), (QSet<qint64>{5, 6, 7, 8, 9}));

    // A range of a billion for a thousand forms: distinct, inside the range.
    const QList<qint64> big = RandomPool(1, 1000000000, 1000);
    ASSERT_EQ(big.size(), 1000);
    EXPECT_EQ(QSet<qint64>(big.begin(), big.end()).size(), 1000);
    for (qint64 v : big)
        EXPECT_TRUE(v >= 1 && v <= 1000000000);

    // Edges: a generator at its top value, too small a range, nothing asked.
    const QList<qint64> top = RandomPool(10, 12, 3, [] { return 0.999999999; });
    EXPECT_EQ(QSet<qint64>(top.begin(), top.end()), (QSet<qint64>{10, 11, 12}));
    EXPECT_TRUE(RandomPool(1, 4, 5).isEmpty());
    EXPECT_TRUE(RandomPool(1, 4, 0).isEmpty());

    // Every number of a small range shows up in every position over many runs.
    QSet<qint64> firsts;
    // Over 200 draws of two from 1..4, each of the four must come first at least once, so the
    // first place is not tied to one part of the range.
    for (int i = 0; i < 200; ++i)
        firsts.insert(RandomPool(1, 4, 2).first());
    EXPECT_EQ(firsts, (QSet<qint64>{1, 2, 3, 4}));
}
