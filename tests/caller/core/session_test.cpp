// The session table: the refill at opening, the picks and their order, the
// called-item lines and the shake's walk.
#include "fixture.h"

TEST_F(SessionTest, RefillWritesOneRecordPerUsableBoxColumnByColumn)
{
    // The table starts with a called record from another set, so the refill has to empty it before
    // it writes the new set's boxes.
    MakeTable("bcalled.dbf", SessionStructure(), {{{"SETNAME", "Old"}, {"COL", 3}, {"ROW", 5}, {"CALLED", true}}});
    const SESSIONRESULT r = RefillSession("Numbers (default)", FullColumns());
    ASSERT_TRUE(r.OK) << r.ERROR.toStdString();
    EXPECT_EQ(r.RECORDS, 75);
    const auto recs = Session();
    ASSERT_EQ(recs.size(), 75u);
    // Each record reads COL, ROW, CALLED, CORD and a blank. Five columns of fifteen rows (rows 2
    // to 16) give 75 records in column order. Record 15 ends column 1 at row 16, and record 16
    // starts column 2 at row 2.
    EXPECT_EQ(recs[0], (std::vector<QString>{"1", "2", "false", "0", ""}));
    EXPECT_EQ(recs[14][1], "16");
    EXPECT_EQ(recs[15], (std::vector<QString>{"2", "2", "false", "0", ""}));
    EXPECT_EQ(recs[74], (std::vector<QString>{"5", "16", "false", "0", ""}));
    if (!HavePythonDbf())
        GTEST_SKIP() << "python3-dbf is missing";
    // The same file is read back with the Python dbf package, so a second DBF reader must agree on
    // its count and fields.
    const QString out = Python(
        "import dbf, sys\n"
        "t = dbf.Table(sys.argv[1] + 'bcalled.dbf'); t.open()\n"
        "print(len(t), t[0].setname.strip(), t[15].col, t[15].row, t[74].col, t[74].row, t[0].called)\n");
    EXPECT_EQ(out.trimmed(), "75 Numbers (default) 2 2 5 16 False");
}

TEST_F(SessionTest, UsableBoxesHaveATextOrAPictureFile)
{
    SETCOLUMNS cols;
    cols[0][1] = SETBOX{TextOnlyItemSpec(), "7", {}, {}};                     // text: in
    cols[0][2] = SETBOX{TextOnlyItemSpec(), " \r\n", {}, {}};                // blank text: out
    cols[3][4] = SETBOX{{}, {}, FullBoxImageSpec(), "lion.bmp"};              // picture only: in
    cols[4][0] = SETBOX{HeaderTextSpec(), "O", {}, {}};                       // header: never a box
    ASSERT_TRUE(RefillSession("Mixed", cols).OK);
    const auto recs = Session();
    ASSERT_EQ(recs.size(), 2u);
    // The zero-based indices become one-based COL and ROW. cols[0][1] gives col 1, row 2, and
    // cols[3][4] gives col 4, row 5.
    EXPECT_EQ(recs[0][0] + recs[0][1], "12");
    EXPECT_EQ(recs[1][0] + recs[1][1], "45");
    // Blank text makes a box unusable, and so do columns given no box here.
    EXPECT_FALSE(_BOXVALID(cols, 0, 2));
    EXPECT_FALSE(_BOXVALID(cols, 6, 2));
    EXPECT_FALSE(_BOXVALID(cols, 5, 1));
}

TEST_F(SessionTest, AMissingTableIsMadeWithItsStructure)
{
    ASSERT_TRUE(RefillSession("Numbers (default)", FullColumns()).OK);
    EXPECT_EQ(FieldNames(root + "bcalled.dbf"),
              QStringList({"SETNAME", "COL", "ROW", "CALLED", "CORD", "CDAT", "CTIM"}));
    EXPECT_EQ(Session().size(), 75u);
}

TEST_F(SessionTest, ATableHeldByAnotherUserIsNeitherEmptiedNorRead)
{
    // While another DBSERVER has the table open, both the refill and a pick fail and name the
    // cause. Afterwards the single old record is unchanged.
    MakeTable("bcalled.dbf", SessionStructure(), {{{"SETNAME", "Old"}, {"COL", 3}, {"ROW", 5}}});
    {
        DBSERVER other(root + "bcalled.dbf", true, false);
        ASSERT_TRUE(other.USED());
        const SESSIONRESULT r = RefillSession("Numbers (default)", FullColumns());
        EXPECT_FALSE(r.OK);
        EXPECT_TRUE(r.ERROR.contains("bcalled.dbf"));
        const SESSIONRESULT pick = WritePick(1, 1, QDateTime::currentDateTime());
        EXPECT_FALSE(pick.OK);
        EXPECT_TRUE(pick.ERROR.contains("not recorded"));
    }
    const auto recs = Session();
    ASSERT_EQ(recs.size(), 1u);
    EXPECT_EQ(recs[0][0], "3");
    EXPECT_EQ(recs[0][2], "false");
}

TEST_F(SessionTest, PicksAreWrittenWithOrderDateAndTimeAndReadBackInCallOrder)
{
    ASSERT_TRUE(RefillSession("Numbers (default)", FullColumns()).OK);
    const QDateTime when(QDate(2026, 3, 4), QTime(21, 5, 9));
    ASSERT_TRUE(WritePick(40, 1, when).OK);
    // 61 seconds after 21:05:09 is 21:06:10. The third pick, an hour later, is 22:05:09 on the
    // same date.
    ASSERT_TRUE(WritePick(3, 2, when.addSecs(61)).OK);
    ASSERT_TRUE(WritePick(75, 3, when.addSecs(3600)).OK);
    // A called record and one beyond the table are refused.
    EXPECT_FALSE(WritePick(3, 4, when).OK);
    EXPECT_FALSE(WritePick(76, 4, when).OK);
    EXPECT_FALSE(WritePick(0, 4, when).OK);
    // Records come back in call order (CORD 1, 2, 3), not in record-number order.
    const QList<SESSIONRECORD> called = CalledRecords();
    ASSERT_EQ(called.size(), 3);
    EXPECT_EQ(called[0].RECNO, 40);
    EXPECT_EQ(called[1].RECNO, 3);
    EXPECT_EQ(called[2].RECNO, 75);
    EXPECT_EQ(called[1].CTIM, "21:06:10");
    EXPECT_EQ(called[2].CDAT, QDate(2026, 3, 4));
    EXPECT_TRUE(FileThere("bord.ntx").isYes());
    EXPECT_EQ(Uncalled().size(), 72);
    EXPECT_FALSE(Uncalled().contains(40));
    const SETCOLUMNS cols = FullColumns();
    // Record 40 lies in column 3 (records 31 to 45), whose header is N. The line is header, text,
    // picture file, then the date as MM/DD/YYYY and the time.
    EXPECT_EQ(CalledItemLine(cols, called[0]), "N - 40 - , 03/04/2026, 21:05:09");
}

TEST_F(SessionTest, CalledItemLines)
{
    SETCOLUMNS cols = FullColumns();
    cols[3][2] = SETBOX{{}, {}, FullBoxImageSpec(), "lion.bmp"};
    // Leading and trailing blanks and the CR LF collapse, so the line shows "Two lines".
    cols[1][5].TEXT = "  Two\r\n lines  ";
    SESSIONRECORD rec;
    rec.CDAT = QDate(2026, 12, 1);
    rec.CTIM = "08:00:01";
    const struct {
        int col, row;
        const char* line;
    } cases[] = {
        {1, 2, "B - 1 - , 12/01/2026, 08:00:01"},
        {4, 3, "G -  - lion.bmp, 12/01/2026, 08:00:01"},
        {2, 6, "I - Two lines - , 12/01/2026, 08:00:01"},
    };
    for (const auto& c : cases) {
        rec.COL = c.col;
        rec.ROW = c.row;
        EXPECT_EQ(CalledItemLine(cols, rec), c.line) << c.col << "/" << c.row;
    }
}

TEST_F(SessionTest, TheShakeWalksTheListAndWrapsAround)
{
    SHAKESTATE s;
    // An unstarted shake ticks 0, and an empty list does not start it.
    EXPECT_EQ(ShakeTick(s), 0);
    EXPECT_FALSE(StartShake(s, {}));
    EXPECT_FALSE(s.LRUNNING);
    ASSERT_TRUE(StartShake(s, {7, 3, 9}));
    // A pick before the first tick takes nothing.
    EXPECT_EQ(PickedRecord(s), 0);
    QList<int> shown;
    for (int i = 0; i < 7; ++i)
        shown << ShakeTick(s);
    // Seven ticks over three entries wrap twice, so tick 7 lands on the first entry again.
    EXPECT_EQ(shown, QList<int>({7, 3, 9, 7, 3, 9, 7}));
    EXPECT_EQ(PickedRecord(s), 7);
    // A new, shorter list after a pick from a later position.
    ShakeTick(s);
    ShakeTick(s);
    // Two more ticks reach positions 8 and 9, which show 3 and then 9, so 9 is picked. The
    // one-entry list that follows starts over and must not keep that position.
    EXPECT_EQ(PickedRecord(s), 9);
    ASSERT_TRUE(StartShake(s, {4}));
    EXPECT_EQ(PickedRecord(s), 0);
    EXPECT_EQ(ShakeTick(s), 4);
    EXPECT_EQ(ShakeTick(s), 4);
    EXPECT_EQ(PickedRecord(s), 4);
}

TEST_F(SessionTest, TheCallArrayIsAPermutationOfTheUncalledRecords)
{
    ASSERT_TRUE(RefillSession("Numbers (default)", FullColumns()).OK);
    ASSERT_TRUE(WritePick(10, 1, QDateTime::currentDateTime()).OK);
    // A fixed seed makes the shuffle repeatable, so the check that the order is not the sorted one
    // is stable.
    RandSeed(0.25);
    const CALLSREAD read = _GETCALLARRAY();
    ASSERT_TRUE(read.isRead()) << read.cause().toStdString();
    QList<int> calls = *read.RECORDS();
    // 75 records less the one already picked leave 74.
    ASSERT_EQ(calls.size(), 74);
    QList<int> sorted = calls;
    std::sort(sorted.begin(), sorted.end());
    QList<int> expected;
    for (int n = 1; n <= 75; ++n)
        if (n != 10)
            expected << n;
    EXPECT_EQ(sorted, expected);
    EXPECT_NE(calls, expected);
}
