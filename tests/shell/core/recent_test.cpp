/*
 * Tests how RebuildRecent fills the five ARECENT slots from layout.dbf: records are taken newest
 * first by date and time stamp, slots beyond the records found stay blank, and a record without a
 * time stamp stops the filling. They also check the captions and selection codes derived from the
 * slots. Each test builds the table with MakeTable before the rebuild reads it.
 */
#include "support/datafolder.h"
#include "shell/core/recent.h"

namespace {

DBSTRUCTURE LayoutStructure()
{
    // Saved fills only LODE, FOID and the two stamps; OT1 is a memo field that stays empty.
    return {F("LODE", 'C', 40), F("FOID", 'C', 4), F("DSTAMP", 'C', 8), F("TSTAMP", 'C', 8), F("OT1", 'M', 10)};
}

Record Saved(const char* lode, const char* foid, const char* d, const char* t)
{
    return {{"LODE", QString::fromLatin1(lode)}, {"FOID", QString::fromLatin1(foid)},
            {"DSTAMP", QString::fromLatin1(d)}, {"TSTAMP", QString::fromLatin1(t)}};
}

std::vector<QString> Names()
{
    std::vector<QString> out;
    // LODE comes back at its stored width of 40, so it is trimmed here; a blank slot's " " becomes
    // an empty string.
    for (const auto& s : ARECENT)
        out.push_back(s.LODE.trimmed());
    return out;
}

class RecentTest : public DataFolderTest {};

TEST_F(RecentTest, EmptyTableGivesFiveBlankSlots)
{
    MakeTable(P("layout.dbf"), LayoutStructure(), {});
    RebuildRecent();
    ASSERT_EQ(ARECENT.size(), 5);
    for (const auto& s : ARECENT) {
        EXPECT_EQ(s, (RECENTSLOT{QStringLiteral(" "), QStringLiteral(" ")}));
        EXPECT_FALSE(s.USED());
    }
    // Even with no records, the rebuild leaves last5.ntx in the folder.
    EXPECT_TRUE(Has("last5.ntx"));
}

TEST_F(RecentTest, NewestFiveInOrderOfSaving)
{
    MakeTable(P("layout.dbf"), LayoutStructure(),
              {Saved("c", "BI10", "20261201", "10:00:00"), Saved("g", "BI10", "20261214", "08:00:00"),
               Saved("a", "BI20", "20251231", "23:59:59"), Saved("e", "BI10", "20261210", "09:00:00"),
               Saved("b", "BI10", "20260101", "00:00:01"), Saved("f", "BI50", "20261214", "07:59:59"),
               Saved("d", "BI10", "20261201", "10:00:01"), Saved("gone", "BI10", "20261231", "00:00:00")},
              {7});
    RebuildRecent();
    // Stamps compare as date then time. g (20261214 08:00:00) beats f (20261214 07:59:59) by one
    // second, d beats c the same way, and a and b fall outside the five. gone, though its stamp is
    // the newest, must not appear.
    EXPECT_EQ(Names(), (std::vector<QString>{"g", "f", "e", "d", "c"}));
    EXPECT_EQ(ARECENT[1].FOID, QStringLiteral("BI50"));
    EXPECT_EQ(ARECENT[0].LODE.size(), 40);   // as stored, blanks included
}

TEST_F(RecentTest, FewRecordsLeaveTrailingBlankSlots)
{
    MakeTable(P("layout.dbf"), LayoutStructure(),
              {Saved("one", "BI10", "20260101", "01:00:00"), Saved("two", "BI10", "20260102", "01:00:00"),
               Saved("three", "BI10", "20260103", "01:00:00")});
    RebuildRecent();
    EXPECT_EQ(Names(), (std::vector<QString>{"three", "two", "one", "", ""}));
}

TEST_F(RecentTest, RecordWithoutTimeStampEndsTheWalk)
{
    // Key order: "20260101..." < "20260105" (blank time) < "20260106...".
    MakeTable(P("layout.dbf"), LayoutStructure(),
              {Saved("old", "BI10", "20260101", "01:00:00"), Saved("nostamp", "BI10", "20260105", ""),
               Saved("new", "BI10", "20260106", "01:00:00")});
    RebuildRecent();
    // Walking back from the newest, new fills slot one and nostamp ends the walk. So old is never
    // reached and four slots stay blank.
    EXPECT_EQ(Names(), (std::vector<QString>{"new", "", "", "", ""}));
}

TEST_F(RecentTest, CaptionsAndSelectionCodes)
{
    MakeTable(P("layout.dbf"), LayoutStructure(),
              {Saved("  Party night", "BI1 ", "20260101", "01:00:00"), Saved("Other", "XX10", "20260102", "01:00:00"),
               Saved("Win", "BI10", "20260103", "01:00:00")});
    RebuildRecent();
    ASSERT_EQ(Names(), (std::vector<QString>{"Win", "Other", "Party night", "", ""}));
    EXPECT_EQ(RecentCaption(ARECENT[0]), QStringLiteral("Bingo - Win"));
    EXPECT_EQ(RecentCaption(ARECENT[1]), QStringLiteral("Other"));
    EXPECT_EQ(RecentCaption(ARECENT[2]), QStringLiteral("Bingo - Party night"));
    // Slot numbers here start at 1, and the code is the trimmed FOID followed by the slot number:
    // BI10 in slot 1 gives BI101. The XX family and a blank slot both give an empty code.
    EXPECT_EQ(RecentSelectionCode(1), QStringLiteral("BI101"));
    EXPECT_TRUE(RecentSelectionCode(2).isEmpty());
    EXPECT_EQ(RecentSelectionCode(3), QStringLiteral("BI13"));   // no slot digit in the fifth place
    EXPECT_TRUE(RecentSelectionCode(4).isEmpty());
}

} // namespace
