// The table of kinds: filled at the start of the program with the program's
// kinds, found by letter; a test's own kind goes in and out; an empty table
// is a broken soft check, not an answer.
#include "layout/descriptor.h"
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

// A picture kind of a test's own.
class PictureKind : public LETTERKIND {
public:
    using LETTERKIND::LETTERKIND;
    bool ISPICTURE() const override { return true; }
};

// The letters of the kinds in the table's order.
QString TableLetters()
{
    QString letters;
    for (const LAYOUTKIND* k : LAYOUTKINDS::ALL())
        letters += k->LETTER();
    return letters;
}

} // namespace

TEST(KindTable, TheProgramsKindsByTheirLetters)
{
    QString letters;
    for (const LAYOUTKIND* k : LAYOUTKINDS::ALL()) {
        letters += k->LETTER();
        EXPECT_EQ(LAYOUTKINDS::OF(k->LETTER()), k);
    }
    // The program's five kinds, in the order a message lists them (a kind
    // added later may stand anywhere between or after them).
    QString program;
    for (QChar c : letters)
        if (QStringLiteral("DNRBI").contains(c))
            program += c;
    EXPECT_EQ(program, QStringLiteral("DNRBI"));
    // The message's list: every letter of the table in its order, the last
    // after "and".
    const QString list = LAYOUTKINDS::LETTERLIST();
    EXPECT_TRUE(list.endsWith(QStringLiteral(" and ") + letters.back())) << list.toStdString();
    EXPECT_EQ(QString(list).remove(QStringLiteral(" and ")).remove(QStringLiteral(", ")), letters) << list.toStdString();
    EXPECT_EQ(LAYOUTKINDS::OF(QLatin1Char('Q')), nullptr);
    EXPECT_EQ(LAYOUTKINDS::OF(OBJECTSPEC()), nullptr) << "a blank descriptor is of no kind";
}

TEST(KindTable, AKindGoesInAndOutAndNoLetterIsTakenTwice)
{
    const LETTERKIND mine(QLatin1Char('Q')), again(QLatin1Char('Q')), rich(QLatin1Char('R')),
        blank(QLatin1Char(' '));
    const QString before = LAYOUTKINDS::LETTERLIST();
    ASSERT_FALSE(TableLetters().contains(QLatin1Char('Q')));
    EXPECT_FALSE(LAYOUTKINDS::ADD(rich)) << "the letter is the rich-text field's";
    EXPECT_FALSE(LAYOUTKINDS::ADD(blank));
    ASSERT_TRUE(LAYOUTKINDS::ADD(mine));
    EXPECT_FALSE(LAYOUTKINDS::ADD(again));
    EXPECT_EQ(LAYOUTKINDS::OF(QLatin1Char('Q')), &mine);
    // The new letter comes last: the one before it joins the list's commas.
    EXPECT_EQ(LAYOUTKINDS::LETTERLIST(), QString(before).replace(QStringLiteral(" and "), QStringLiteral(", ")) +
                                             QStringLiteral(" and Q"));
    EXPECT_TRUE(TestKinds::remove(QLatin1Char('Q')));
    EXPECT_FALSE(TestKinds::remove(QLatin1Char('Q')));
    EXPECT_EQ(LAYOUTKINDS::LETTERLIST(), before);
    EXPECT_EQ(LAYOUTKINDS::OF(QLatin1Char('Q')), nullptr);

    // A stand-in takes a kind's place (and order) and gives it back.
    const LAYOUTKIND* real = LAYOUTKINDS::OF(QLatin1Char('R'));
    EXPECT_EQ(TestKinds::replace(rich), real);
    EXPECT_EQ(LAYOUTKINDS::OF(QLatin1Char('R')), &rich);
    EXPECT_EQ(LAYOUTKINDS::LETTERLIST(), before);
    EXPECT_EQ(TestKinds::replace(*real), &rich);
    EXPECT_EQ(TestKinds::replace(mine), nullptr) << "no kind has the letter";
}

// The descriptor's picture rules ask the table which objects are pictures,
// never a letter: a test's own picture kind has a background and layers.
TEST(KindTable, ThePictureRulesAskTheTableWhichKindIsAPicture)
{
    OBJECTSPEC spec = NewBackgroundSpec(200, 100);
    spec.SETCOLUMN(80, QLatin1Char('Q'));
    EXPECT_FALSE(IsBackgroundImage(spec)) << "a letter of no kind";
    EXPECT_FALSE(SetImageLayer(spec, QLatin1Char('U')));
    const PictureKind mine(QLatin1Char('Q'));
    ASSERT_TRUE(LAYOUTKINDS::ADD(mine));
    EXPECT_TRUE(IsBackgroundImage(spec));
    OBJECTSPEC layered = spec;
    EXPECT_TRUE(SetImageLayer(layered, QLatin1Char('U')));
    EXPECT_EQ(ImageLayer(layered), QLatin1Char('U'));
    EXPECT_FALSE(IsBackgroundImage(layered));
    EXPECT_TRUE(TestKinds::remove(QLatin1Char('Q')));
}

TEST(KindTableDeathTest, AskingAnEmptyTableIsABrokenCheck)
{
    EXPECT_DEATH(
        {
            for (const LAYOUTKIND* k : LAYOUTKINDS::ALL())
                TestKinds::remove(k->LETTER());
            (void)LAYOUTKINDS::OF(QLatin1Char('R'));
        },
        "table of layout-object kinds");
}
