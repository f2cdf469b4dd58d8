// The table of kinds: filled at the start of the program with the program's
// kinds, found by letter; a test's own kind goes in and out; an empty table
// is a broken soft check, not an answer.
#include "layout/kindtable.h"
#include "support/kinds.h"

#include <gtest/gtest.h>

namespace {

// A kind of no use but its letter.
class LETTERKIND : public LAYOUTKIND {
public:
    explicit LETTERKIND(QChar letter) : letter_(letter) {}
    QChar LETTER() const override { return letter_; }
    QString NAME() const override { return QStringLiteral("letter"); }
    BUILDORDER BUILDPASS() const override { return {}; }
    std::optional<LAYERPLACE> LAYER(const FORMSLOT&, bool, LAYERUSE) const override { return std::nullopt; }

private:
    QChar letter_;
};

} // namespace

TEST(KindTable, TheProgramsKindsByTheirLetters)
{
    QString letters;
    for (const LAYOUTKIND* k : LAYOUTKINDS::ALL()) {
        letters += k->LETTER();
        EXPECT_EQ(LAYOUTKINDS::OF(k->LETTER()), k);
    }
    EXPECT_EQ(letters, QStringLiteral("DNRBI"));
    EXPECT_EQ(LAYOUTKINDS::LETTERLIST(), QStringLiteral("D, N, R, B and I"));
    EXPECT_EQ(LAYOUTKINDS::OF(QLatin1Char('Q')), nullptr);
    EXPECT_EQ(LAYOUTKINDS::OF(OBJECTSPEC()), nullptr) << "a blank descriptor is of no kind";
}

TEST(KindTable, AKindGoesInAndOutAndNoLetterIsTakenTwice)
{
    const LETTERKIND mine(QLatin1Char('Q')), again(QLatin1Char('Q')), rich(QLatin1Char('R')),
        blank(QLatin1Char(' '));
    EXPECT_FALSE(LAYOUTKINDS::ADD(rich)) << "the letter is the rich-text field's";
    EXPECT_FALSE(LAYOUTKINDS::ADD(blank));
    ASSERT_TRUE(LAYOUTKINDS::ADD(mine));
    EXPECT_FALSE(LAYOUTKINDS::ADD(again));
    EXPECT_EQ(LAYOUTKINDS::OF(QLatin1Char('Q')), &mine);
    EXPECT_EQ(LAYOUTKINDS::LETTERLIST(), QStringLiteral("D, N, R, B, I and Q"));
    EXPECT_TRUE(LAYOUTKINDS::REMOVE(QLatin1Char('Q')));
    EXPECT_FALSE(LAYOUTKINDS::REMOVE(QLatin1Char('Q')));
    EXPECT_EQ(LAYOUTKINDS::OF(QLatin1Char('Q')), nullptr);

    // A stand-in takes a kind's place (and order) and gives it back.
    const LAYOUTKIND* real = LAYOUTKINDS::OF(QLatin1Char('R'));
    EXPECT_EQ(LAYOUTKINDS::REPLACE(rich), real);
    EXPECT_EQ(LAYOUTKINDS::OF(QLatin1Char('R')), &rich);
    EXPECT_EQ(LAYOUTKINDS::LETTERLIST(), QStringLiteral("D, N, R, B and I"));
    EXPECT_EQ(LAYOUTKINDS::REPLACE(*real), &rich);
    EXPECT_EQ(LAYOUTKINDS::REPLACE(mine), nullptr) << "no kind has the letter";
}

TEST(KindTableDeathTest, AskingAnEmptyTableIsABrokenCheck)
{
    EXPECT_DEATH(
        {
            for (const LAYOUTKIND* k : LAYOUTKINDS::ALL())
                LAYOUTKINDS::REMOVE(k->LETTER());
            (void)LAYOUTKINDS::OF(QLatin1Char('R'));
        },
        "table of layout-object kinds");
}
