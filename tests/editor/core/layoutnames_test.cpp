#include "fixture.h"

#include "editor/core/layoutnames.h"

#include <gtest/gtest.h>

namespace {

LAYOUTROW Row(const char* foid, const QString& lode, int xsiz = 0, const char* d = "", const char* t = "")
{
    return {L(foid), lode.leftJustified(40, QLatin1Char(' '), true), xsiz, L(d), L(t)};
}

const QString kLong = L("A very long layout name that goes on beyond forty");   // 50 characters

QList<LAYOUTROW> Rows()
{
    return {
        Row("BI10", L("Bingo 2")),                       // 0
        Row("BI10", L("Bingo")),                         // 1
        Row("BI10", L("Standard 1-on"), -1),             // 2 SAMPLE
        Row("BI20", L("Bingo")),                         // 3 another format
        Row("BI10", kLong),                              // 4 stored cut to 40
        Row("BI10", L("bingo")),                         // 5 same name, other case, stored later
    };
}

TEST(LayoutNames, KeyIsTrimmedAndCutToForty)
{
    EXPECT_EQ(LayoutNameKey(L("  Party  ")), L("Party"));
    EXPECT_EQ(LayoutNameKey(kLong), kLong.left(40));
    // A cut that ends in a blank loses it.
    EXPECT_EQ(LayoutNameKey(QString(39, 'x') + L(" tail")), QString(39, 'x'));
    EXPECT_TRUE(SameLayoutName(L(" BINGO "), L("bingo")));
    EXPECT_FALSE(SameLayoutName(L("Bingo"), L("Bingo 2")));
    EXPECT_TRUE(IsSampleLayout(-1));
    EXPECT_FALSE(IsSampleLayout(0));
}

TEST(LayoutNames, SaveDialog)
{
    const struct { const char* cfor; QString typed; SAVENAME result; int row; QString clay; } cases[] = {
        {"BI10", L("   "), SAVENAME::BLANK, -1, QString()},
        {"BI10", QString(), SAVENAME::BLANK, -1, QString()},
        {"BI10", L("New one"), SAVENAME::NEW, -1, L("New one")},
        {"BI10", L("  BINGO "), SAVENAME::OVERWRITE, 1, L("BINGO")},   // first in table order
        // A name stored in the typed letter case first, as the write finds it.
        {"BI10", L("bingo"), SAVENAME::OVERWRITE, 5, L("bingo")},
        {"BI10", L(" Bingo"), SAVENAME::OVERWRITE, 1, L("Bingo")},
        {"BI10", L("Bingo 2"), SAVENAME::OVERWRITE, 0, L("Bingo 2")},
        {"BI10", L("Bing"), SAVENAME::NEW, -1, L("Bing")},              // a beginning is new
        {"BI10", L("standard 1-ON"), SAVENAME::SAMPLE, 2, L("standard 1-ON")},
        {"BI20", L("Standard 1-on"), SAVENAME::NEW, -1, L("Standard 1-on")},
        {"BI20  ", L("bingo"), SAVENAME::OVERWRITE, 3, L("bingo")},
        // A long name finds the record it was stored as.
        {"BI10", kLong, SAVENAME::OVERWRITE, 4, kLong.left(40)},
        {"BI10", kLong + L(" and more"), SAVENAME::OVERWRITE, 4, kLong.left(40)},
    };
    for (const auto& c : cases) {
        const SAVECHECK got = CheckSaveName(Rows(), L(c.cfor), c.typed);
        EXPECT_EQ(got.RESULT, c.result) << c.typed.toStdString();
        EXPECT_EQ(got.ROW, c.row) << c.typed.toStdString();
        EXPECT_EQ(got.CLAY, c.clay) << c.typed.toStdString();
    }
    EXPECT_EQ(FindLayoutForSave(Rows(), L("BI10"), L("bingo 2")), 0);
    EXPECT_EQ(FindLayoutForSave({}, L("BI10"), L("Bingo")), -1);
}

TEST(LayoutNames, RenameRefusesOnlyAnotherLayoutsName)
{
    const struct { int renamed; const char* cfor; QString typed; RENAMENAME result; } cases[] = {
        // "Bingo" exists beside "Bingo 2": a beginning of another name is free.
        {4, "BI10", L("Bing"), RENAMENAME::ACCEPTED},
        {4, "BI10", L("bingo 2"), RENAMENAME::DUPLICATE},
        {0, "BI10", L("Bingo"), RENAMENAME::DUPLICATE},
        // Its own name in other capitals, or unchanged.
        {0, "BI10", L("BINGO 2"), RENAMENAME::ACCEPTED},
        {0, "BI10", L("Bingo 2"), RENAMENAME::ACCEPTED},
        // Rows 1 and 5 share a name: neither can take the other's.
        {1, "BI10", L("BINGO"), RENAMENAME::DUPLICATE},
        {3, "BI20", L("Bingo 2"), RENAMENAME::ACCEPTED},
        {0, "BI10", L("   "), RENAMENAME::BLANK},
        {0, "BI10", kLong + L("xyz"), RENAMENAME::DUPLICATE},
    };
    for (const auto& c : cases) {
        const RENAMECHECK got = CheckRenameName(Rows(), L(c.cfor), c.renamed, c.typed);
        EXPECT_EQ(got.RESULT, c.result) << c.renamed << " " << c.typed.toStdString();
    }
    EXPECT_EQ(CheckRenameName(Rows(), L("BI10"), 0, L("  New  ")).CNEWNAME, L("New"));
    EXPECT_EQ(CheckRenameName(Rows(), L("BI10"), 0, QString(45, 'n')).CNEWNAME, QString(40, 'n'));
}

TEST(LayoutNames, ChooserFindsExactlyTheSelectedName)
{
    // "Bingo" selected acts on "Bingo", never on "Bingo 2" stored before it.
    EXPECT_EQ(FindChooserLayout(Rows(), L("BI10"), L("Bingo")), 1);
    EXPECT_EQ(FindChooserLayout(Rows(), L("BI10"), L("Bingo 2")), 0);
    EXPECT_EQ(FindChooserLayout(Rows(), L("BI20"), L("Bingo 2")), -1);
    // Of two names that differ in letter case only, the one the list shows.
    EXPECT_EQ(FindChooserLayout(Rows(), L("BI10"), L("bingo")), 5);
    EXPECT_EQ(FindChooserLayout(Rows(), L("BI10"), L("BINGO")), 1);
    EXPECT_TRUE(ChooserRowMatches(Rows()[4], L("BI10"), kLong.left(40) + L("   ")));
    EXPECT_EQ(SampleRefusalText(false), L("This SAMPLE layout can not be renamed."));
    EXPECT_EQ(SampleRefusalText(true), L("This SAMPLE layout can not be deleted."));
}

TEST(LayoutNames, PreselectionOfTheChooser)
{
    const QList<LAYOUTROW> rows = {
        Row("BI10", L("a"), 0, "20260101", "10:00:00"),   // 0
        Row("BI20", L("b"), 0, "20261201", "10:00:00"),   // 1 other family
        Row("BI11", L("c"), 0, "20260601", "09:00:00"),   // 2
        Row("BI10", L("d"), 0, "20260601", "09:00:00"),   // 3 same stamp, stored later
        Row("BI10", L("e"), 0, "", ""),                   // 4 blank stamps
    };
    EXPECT_EQ(NewestLayoutOfFamily(rows, L("BI1")), 3);
    EXPECT_EQ(NewestLayoutOfFamily(rows, L("BI2")), 1);
    EXPECT_EQ(NewestLayoutOfFamily(rows, L("BI5")), -1);
    // All stamps blank: the row stored last.
    const QList<LAYOUTROW> blank = {Row("BI10", L("x")), Row("BI11", L("y")), Row("BI20", L("z"))};
    EXPECT_EQ(NewestLayoutOfFamily(blank, L("BI1")), 1);

    const QList<QString> formats = {L("BI11"), L("BI10 "), L("BI12")};
    EXPECT_EQ(PreselectFormat(formats, L("BI10")), 1);
    EXPECT_EQ(PreselectFormat(formats, L("BI19")), 0);
    EXPECT_EQ(PreselectFormat(formats, QString()), 0);
    EXPECT_EQ(PreselectFormat({}, L("BI10")), -1);
}

// The chooser tells the layouts that it cannot list: those of its family
// under formats formats.dbf lacks, and those of no family; how many, and
// under which formats.
TEST(LayoutNames, LayoutsWhoseFormatIsNotListedAreCountedByFormat)
{
    const QList<QString> listed = {L("BI50 "), L("BI51")};
    struct Case {
        const char* name;
        QList<LAYOUTROW> rows;
        QString text;
    } cases[] = {
        {"every format listed", {Row("BI50", L("a")), Row("BI51 ", L("b"))}, QString()},
        {"none at all", {}, QString()},
        {"one layout",
         {Row("BI50", L("a")), Row("BI59", L("Gone"))},
         L("layout.dbf holds 1 layout whose sheet format is not in formats.dbf:\n"
           "format BI59: \"Gone\"\n"
           "It cannot be listed or opened until its format is added again.")},
        {"two formats, names kept in table order",
         {Row("BI59", L("Gone")), Row("BI5X", L("Other")), Row("BI50", L("a")), Row("BI59", L("Old"))},
         L("layout.dbf holds 3 layouts whose sheet format is not in formats.dbf:\n"
           "format BI59: \"Gone\", \"Old\"\n"
           "format BI5X: \"Other\"\n"
           "They cannot be listed or opened until their formats are added again.")},
        {"a format of no family, a blank format",
         {Row("BI50", L("a")), Row("BIZZ", L("Far")), Row("", L("Blank")), Row("BIZZ", L("Away"))},
         L("layout.dbf holds 3 layouts whose sheet format is in no family of the layout chooser:\n"
           "format BIZZ (no family): \"Far\", \"Away\"\n"
           "format (blank) (no family): \"Blank\"\n"
           "They cannot be listed or opened: the chooser offers the families BI1 to BI5 only.")},
        {"another family's missing format is its own chooser's to tell",
         {Row("BI19", L("Elsewhere")), Row("BI50", L("a"))}, QString()},
        {"many names of one format",
         {Row("BI59", L("1")), Row("BI59", L("2")), Row("BI59", L("3")), Row("BI59", L("4")), Row("BI59", L("5")),
          Row("BI59", L("6")), Row("BI59", L("7"))},
         L("layout.dbf holds 7 layouts whose sheet format is not in formats.dbf:\n"
           "format BI59: \"1\", \"2\", \"3\", \"4\", \"5\" and 2 more\n"
           "They cannot be listed or opened until their formats are added again.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(UnlistedLayoutsText(c.rows, L("BI5"), &listed).toStdString(), c.text.toStdString());
    }
    // formats.dbf unread: the missing formats are not counted, the formats
    // of no family are.
    EXPECT_EQ(UnlistedLayoutsText({Row("BI59", L("Gone"))}, L("BI5"), nullptr), QString());
    EXPECT_TRUE(
        UnlistedLayoutsText({Row("BIZZ", L("Far"))}, L("BI5"), nullptr).startsWith(L("layout.dbf holds 1 layout")));
}

} // namespace
