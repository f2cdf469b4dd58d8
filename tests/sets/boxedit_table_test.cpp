// One box through the whole way: read from bsets.dbf into the set editor's
// columns, edited in the box editor, saved into the columns and written back
// to the table by the set store.
#include "fixture.h"

#include <QProcess>

class BoxTableTest : public BoxEditTest {
protected:
    void SetUp() override
    {
        BoxEditTest::SetUp();
        std::vector<Record> recs;
        for (int c = 1; c <= 5; ++c) {
            Record f;
            f["SETN"] = QStringLiteral("Fruit");
            f["SETC"] = QString::number(c);
            f["THD"] = HeaderTextSpec();
            f["TTH"] = ColumnLetter(c);
            for (int i = 1; i <= 15; ++i) {
                f["TO" + QString::number(i)] = TextOnlyItemSpec();
                f["TT" + QString::number(i)] = QStringLiteral("Fruit\r\n%1").arg(15 * (c - 1) + i);
            }
            f["IM3"] = UpperImageSpec();
            f["IT3"] = QStringLiteral("apple.bmp");
            recs.push_back(f);
        }
        MakeTable(root + "bsets.dbf", BsetsStructure(), recs);
        Picture("assets/apple.bmp");
    }
    QByteArray Bytes(const QString& rel)
    {
        QFile f(root + rel);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void Load()
    {
        loaded = GETSET(QStringLiteral("Fruit"));
        ASSERT_EQ(loaded.FOUND, 5);
        host->cols = loaded.COLUMNS;
    }
    // The set editor's save of the set as Load read it.
    bool Save() { return bool(SAVESET(loaded.SETN, loaded.RECORDS, host->cols, loaded.COLUMNS)); }

    LOADEDSET loaded;
};

TEST_F(BoxTableTest, ABoxSavedWithoutAnEditLeavesTheTableByteForByte)
{
    Load();
    const QByteArray dbf = Bytes("bsets.dbf"), dbt = Bytes("bsets.dbt");
    // Item 3 of column I: a text and a picture; item 5: a text only.
    for (int n : {20, 22, 1}) {
        Open(n);
        ASSERT_TRUE(box->SAVE());
    }
    ASSERT_TRUE(Save());
    EXPECT_EQ(Bytes("bsets.dbf"), dbf);
    EXPECT_EQ(Bytes("bsets.dbt"), dbt);
}

TEST_F(BoxTableTest, ATypedLineReachesTheTableWithTheSetsLineBreaks)
{
    Load();
    BINGOBOX* b = Open(20);   // item 3 of column I: a text and a picture
    b->EDITFORM();
    b->OEDIT1()->TEXTVALUE(QStringLiteral("Apple\nPie"));
    b->LCHANGE = true;
    ASSERT_TRUE(b->SAVE());
    ASSERT_TRUE(Save());

    const LOADEDSET back = GETSET(QStringLiteral("Fruit"));
    const SETBOX& box20 = BoxAt(back.COLUMNS, 20);
    EXPECT_EQ(box20.TEXT, QStringLiteral("Apple\r\nPie"));
    EXPECT_EQ(box20.TEXTSPEC.trimmed(), TextOnlyItemSpec().trimmed());
    EXPECT_EQ(box20.IMAGESPEC.trimmed(), UpperImageSpec().trimmed());
    EXPECT_EQ(box20.IMAGEFILE.trimmed(), QStringLiteral("apple.bmp"));
    // Every other box is as it was.
    for (int k = 1; k <= SETBOXCOUNT; ++k) {
        if (k != 20) {
            EXPECT_EQ(BoxAt(back.COLUMNS, k), BoxAt(host->cols, k)) << k;
        }
    }
}

TEST_F(BoxTableTest, AMovedTextGetsItsNewPlaceInTheTable)
{
    Load();
    BINGOBOX* b = Open(22);   // item 5 of column I: text only
    b->EDITLAYOUT();
    // The whole-box text: made lower by the top handle and narrower by the
    // right one, then moved 10 right and 20 up.
    LeftClick({70, 70});
    ASSERT_TRUE(b->ORECT.has_value());
    const BOXHANDLES h = *b->HANDLES();
    LeftDrag(h.TOP.topLeft() + QPoint(1, 1), h.TOP.topLeft() + QPoint(1, -59));
    const BOXHANDLES h2 = *b->HANDLES();
    LeftDrag(h2.RIGHT.topLeft() + QPoint(1, 1), h2.RIGHT.topLeft() + QPoint(-39, 1));
    LeftDrag({70, 40}, {80, 60});
    EXPECT_EQ(RectOf(b->OEDIT1()), QRect(14, 24, 96, 79));
    EXPECT_TRUE(b->LCHANGE);
    ASSERT_TRUE(b->SAVE());
    ASSERT_TRUE(Save());
    const LOADEDSET back = GETSET(QStringLiteral("Fruit"));
    EXPECT_EQ(BoxAt(back.COLUMNS, 22).TEXTSPEC.mid(51), QStringLiteral("   14   24   96   79C"));

    // python3-dbf reads the same spec.
    QProcess probe;
    probe.start("/usr/bin/python3", {"-c", "import dbf"});
    if (!probe.waitForFinished(60000) || probe.exitCode() != 0)
        GTEST_SKIP() << "python3-dbf is not installed";
    QFile script(root + "check.py");
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("import dbf, sys\n"
                 "t = dbf.Table(sys.argv[1] + 'bsets.dbf'); t.open(dbf.READ_ONLY)\n"
                 "r = t[1]\n"
                 "print(r.to5[51:] + '|' + r.tt5.replace('\\r\\n', '/'))\n");
    script.close();
    QProcess p;
    p.start("/usr/bin/python3", {root + "check.py", root});
    ASSERT_TRUE(p.waitForFinished(120000));
    EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()).trimmed(), QStringLiteral("14   24   96   79C|Fruit/20"));
}
