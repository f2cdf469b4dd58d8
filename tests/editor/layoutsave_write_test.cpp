// The write of a layout's record (WriteLayoutRecord) decides for itself,
// under layout.dbf's writer lock, what it writes: a record it cannot read is
// never "no such layout", a SAMPLE is never written over, and a layout the
// save dialog did not ask about (another workstation saved, renamed or
// deleted one meanwhile) is never written: the write refuses with nothing
// written. Two workstations saving one new name at once leave one layout.
#include "fixture.h"

#include "editor/damagedlayouts.h"
#include "platform/dbf/dbfcore.h"
#include "support/dbhook.h"
#include "support/dbfbytes.h"
#include "support/iofaults.h"

#include <QFile>

namespace {


class LayoutWriteTest : public LayoutDialogsTest {
protected:
    void SetUp() override
    {
        LayoutDialogsTest::SetUp();
        StandardFormats();
    }

public:
    // Friday is record 2, Saturday 3, the SAMPLE "Sample 1" 4.
    void FourLayouts()
    {
        Layouts({Layout("Bingo", "BI10"), Layout("Friday", "BI10"), Layout("Saturday", "BI10"),
                 Layout("Sample 1", "BI10", -1)});
    }
    // Another workstation's change of a record, as one write of its own.
    void ChangeElsewhere(int recno, const DBSERVER::FIELDVALUES& values, bool deleting = false)
    {
        LAYOUTS other(std::nullopt, true, false);
        ASSERT_TRUE(other.GOTO(recno));
        ASSERT_TRUE(other.RLOCK());
        if (deleting) {
            ASSERT_TRUE(other.DELETE());
        }
        ASSERT_TRUE(other.PUTRECORD(values));
        other.CLOSE();
    }
    // Another workstation's save of a new layout of format BI10.
    void AppendElsewhere(const char* name, const char* set)
    {
        LAYOUTS other(std::nullopt, true, false);
        ASSERT_TRUE(other.APPEND());
        ASSERT_TRUE(other.PUTRECORD({{QStringLiteral("FOID"), QStringLiteral("BI10")},
                                     {QStringLiteral("LODE"), QString::fromLatin1(name)},
                                     {QStringLiteral("XTRA"), QString::fromLatin1(set)}}));
        other.CLOSE();
    }
    QStringList Xtras(const char* name)
    {
        QStringList out;
        for (const auto& row : ReadTable(P("layout.dbf"), {"LODE", "XTRA"}))
            if (row[0] == QLatin1String(name))
                out << row[1];
        return out;
    }
    QByteArray TableBytes() { return FileBytes(P("layout.dbf")) + FileBytes(P("layout.dbt")); }
};

// A record of layout.dbf that the write cannot read may be the layout of the
// name, or a SAMPLE: the write refuses, naming the file and the cause, and
// writes nothing, whatever the dialog asked (a name new to it: the record
// was written after it looked; or the overwrite of the record).
TEST_F(LayoutWriteTest, ARecordTheWriteCannotReadIsNeverNoSuchLayout)
{
    const struct {
        const char* NAME;
        const char* SAVED;   // the name saved
        int UNREAD;          // the record whose read fails
        int ASKED;           // the record the dialog asked about (0: none)
    } cases[] = {
        {"the layout of the name, new to the dialog", "Friday", 2, 0},
        {"the layout of the name, asked about", "Friday", 2, 2},
        {"a record before the layout of the name", "Saturday", 2, 3},
        {"a SAMPLE of the name, in other capitals", "SAMPLE 1", 4, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.NAME);
        FreshFolder(QString::fromLatin1(c.NAME).replace(QLatin1Char(' '), QLatin1Char('_')));
        StandardFormats();
        FourLayouts();
        const RECORDREAD flagged = FlagRecordForFileRead(P("layout.dbf"), c.UNREAD);
        const off_t at = off_t(flagged.OFFSET);
        const size_t length = size_t(flagged.LENGTH);
        ASSERT_GT(length, 0U);
        const QByteArray before = TableBytes();
        QString told;
        {
            const iofaults::FailingRead fails("layout.dbf", length, at);
            told = SaveLayoutRecord(c.SAVED, c.ASKED);
            ASSERT_GT(fails.failed(), 0) << "the record was never read: the test proves nothing";
        }
        EXPECT_TRUE(told.contains(QStringLiteral("could not all be read"))) << told.toStdString();
        EXPECT_TRUE(told.contains(QStringLiteral("layout.dbf"))) << told.toStdString();
        EXPECT_TRUE(told.contains(QStringLiteral("Input/output error"))) << told.toStdString();
        EXPECT_TRUE(told.contains(QStringLiteral("Nothing was written"))) << told.toStdString();
        EXPECT_EQ(TableBytes(), before);
        EXPECT_EQ(PhysicalRecords(), 4);
    }
    // The record count read again at the end of the walk: records another
    // workstation appended may hold the name.
    FreshFolder(QStringLiteral("count"));
    StandardFormats();
    FourLayouts();
    const QByteArray before = TableBytes();
    QString told;
    {
        const iofaults::FailingRead fails("layout.dbf", 4, 4);
        told = SaveLayoutRecord("Sunday", 0);
        ASSERT_GT(fails.failed(), 0) << "the count was never read: the test proves nothing";
    }
    EXPECT_TRUE(told.contains(QStringLiteral("could not all be read"))) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("cannot read the record count"))) << told.toStdString();
    EXPECT_EQ(TableBytes(), before);
}

// A SAMPLE is refused by the write itself, whatever the dialog saw: one
// made a SAMPLE since the dialog asked (by another workstation) is not
// written over.
TEST_F(LayoutWriteTest, TheWriteNeverOverwritesASample)
{
    FourLayouts();
    const QByteArray sample = TableBytes();
    EXPECT_EQ(SaveLayoutRecord("sample 1", 4), QStringLiteral("SAMPLE layout can not be overwritten."));
    EXPECT_EQ(TableBytes(), sample);
    // Friday, asked about as a layout, made a SAMPLE before the write.
    ChangeElsewhere(2, {{QStringLiteral("XSIZ"), SAMPLE_LAYOUT_XSIZ}});
    const QByteArray before = TableBytes();
    EXPECT_EQ(SaveLayoutRecord("Friday", 2), QStringLiteral("SAMPLE layout can not be overwritten."));
    EXPECT_EQ(TableBytes(), before);
    EXPECT_EQ(Xtras("Friday"), QStringList({QString()}));
    // A layout that is none is written.
    EXPECT_EQ(SaveLayoutRecord("Saturday", 3), QString());
    EXPECT_EQ(Xtras("Saturday"), QStringList({QStringLiteral("Saved")}));
}

// Another workstation makes the layout a SAMPLE while this one's write waits
// for layout.dbf's writer lock (after its own first look found a plain
// layout): the write checks the record under the lock, and refuses.
TEST_F(LayoutWriteTest, ALayoutMadeASampleWhileTheWriteWaitsForTheLockIsNotOverwritten)
{
    FourLayouts();
    WorkstationAtItsLock other;
    ASSERT_TRUE(other.Start([] {
        LAYOUTS t(std::nullopt, true, false);
        if (!t.GOTO(2))
            return false;
        DBUNIT unit;
        return unit.BEGIN({{&t, {2}}}) && t.PUTRECORD({{QStringLiteral("XSIZ"), SAMPLE_LAYOUT_XSIZ}}) && unit.COMMIT();
    }));
    // Once this write waits for the writer lock, the other goes on.
    bool waited = false;
    DbSetTestHook([&](const char* point) {
        if (std::string(point) == "lock:waiting" && !waited) {
            waited = true;
            other.LetGo();
        }
    });
    const QString told = SaveLayoutRecord("Friday", 2);
    DbSetTestHook(nullptr);
    EXPECT_TRUE(other.Finish());
    EXPECT_TRUE(waited);
    EXPECT_EQ(told, QStringLiteral("SAMPLE layout can not be overwritten.")) << told.toStdString();
    EXPECT_EQ(Xtras("Friday"), QStringList({QString()}));
    EXPECT_EQ(PhysicalRecords(), 4);
}

// A lock call that fails (EIO, ENOLCK: not a lock held elsewhere) while a
// layout is written over is told as the call that failed, its file and its
// cause, never as a layout open at another workstation; nothing is written.
TEST_F(LayoutWriteTest, ALockCallThatFailsIsToldWithItsCause)
{
    using cvd::dbfcore::kLockBase;
    const struct {
        const char* FILE;
        off_t AT;
        int ERR;
        const char* TOLD;
    } cases[] = {
        {"layout.dbf", kLockBase + 2, EIO,
         "The record of the layout \"Friday\" in layout.dbf could not be locked, so it was not overwritten; nothing "
         "was written.\nlayout.dbf: cannot lock record 2: Input/output error."},
        {"layout.dbf", kLockBase + 2, ENOLCK,
         "The record of the layout \"Friday\" in layout.dbf could not be locked, so it was not overwritten; nothing "
         "was written.\nlayout.dbf: cannot lock record 2: No locks available."},
        {"layout.dbt", kLockBase, EIO,
         "The layout could not be written to layout.dbf: layout.dbt: cannot lock the memo file for writing: "
         "Input/output error."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.TOLD);
        FreshFolder(QStringLiteral("lock%1").arg(int(&c - cases)));
        StandardFormats();
        FourLayouts();
        const QByteArray before = TableBytes();
        QString told;
        {
            const iofaults::FailingLock fails(c.FILE, c.AT, 0, c.ERR);
            told = SaveLayoutRecord("Friday", 2);
            EXPECT_GT(fails.failed(), 0) << "the lock was never asked for: the test proves nothing";
        }
        EXPECT_EQ(told.toStdString(), c.TOLD);
        EXPECT_EQ(TableBytes(), before);
    }
}

// The write writes only what the dialog asked about: a name new to it that
// another workstation has given a layout since, or the overwrite of a
// record that another workstation has renamed or deleted since (another
// layout perhaps taking its name), is refused, saying so, with nothing
// written, and every layout stays as the other workstation left it.
TEST_F(LayoutWriteTest, ALayoutTheDialogDidNotAskAboutIsNeverWritten)
{
    const QString renamed = QStringLiteral("has been renamed or deleted since the name was checked");
    const struct {
        const char* NAME;
        int ASKED;   // Friday is record 2
        std::function<void(LayoutWriteTest&)> MEANWHILE;
        QString TOLD;
        QStringList FRIDAYS;   // XTRA of each layout named Friday afterwards
    } cases[] = {
        // (Friday was renamed before the dialog looked: the name was new.)
        {"a new name saved elsewhere", 0,
         [](LayoutWriteTest& t) {
             t.ChangeElsewhere(2, {{QStringLiteral("LODE"), QStringLiteral("Thursday")}});
             t.AppendElsewhere("Friday", "theirs");
         },
         QStringLiteral("Another layout has been given the name \"Friday\""), {QStringLiteral("theirs")}},
        {"the layout asked about renamed", 2,
         [](LayoutWriteTest& t) { t.ChangeElsewhere(2, {{QStringLiteral("LODE"), QStringLiteral("Sunday")}}); },
         renamed, {}},
        {"the layout asked about deleted", 2, [](LayoutWriteTest& t) { t.ChangeElsewhere(2, {}, true); }, renamed,
         {}},
        {"the layout asked about renamed, another given its name", 2,
         [](LayoutWriteTest& t) {
             t.ChangeElsewhere(2, {{QStringLiteral("LODE"), QStringLiteral("Sunday")}});
             t.ChangeElsewhere(3, {{QStringLiteral("LODE"), QStringLiteral("FRIDAY")},
                                   {QStringLiteral("XTRA"), QStringLiteral("theirs")}});
         },
         QStringLiteral("is not the one that was to be overwritten"), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.NAME);
        FreshFolder(QString::fromLatin1(c.NAME).replace(QLatin1Char(' '), QLatin1Char('_')));
        StandardFormats();
        FourLayouts();
        c.MEANWHILE(*this);
        const QByteArray before = TableBytes();
        const QStringList names = LayoutNames();
        const QString told = SaveLayoutRecord("Friday", c.ASKED);
        EXPECT_TRUE(told.contains(c.TOLD)) << told.toStdString();
        EXPECT_TRUE(told.contains(QStringLiteral("othing was written"))) << told.toStdString();
        EXPECT_EQ(TableBytes(), before);
        EXPECT_EQ(LayoutNames(), names);
        EXPECT_EQ(Xtras("Friday"), c.FRIDAYS);
    }
    // What the dialog asked about is written: the record, or a new one.
    FreshFolder(QStringLiteral("asked"));
    StandardFormats();
    FourLayouts();
    int written = 0;
    EXPECT_EQ(SaveLayoutRecord("friday", 2, "Saved", &written), QString());
    EXPECT_EQ(written, 2);
    EXPECT_EQ(SaveLayoutRecord("Sunday", 0, "Saved", &written), QString());
    EXPECT_EQ(written, 5);
    EXPECT_EQ(LayoutNames(), QStringList({"Bingo", "Friday", "Saturday", "Sample 1", "Sunday"}));
    EXPECT_EQ(Xtras("Friday"), QStringList({QStringLiteral("Saved")}));
}

// Two workstations save a layout under one new name at once: the second
// one's write waits for the first one's at layout.dbf's writer lock, finds
// the layout the first one wrote, and refuses; one layout of the name.
TEST_F(LayoutWriteTest, TwoWorkstationsSavingOneNewNameAtOnceLeaveOneLayout)
{
    FourLayouts();
    WorkstationAtItsLock other;
    ASSERT_TRUE(other.Start([] { return SaveLayoutRecord("Evening", 0, "theirs").isEmpty(); }));
    bool waited = false;
    DbSetTestHook([&](const char* point) {
        if (std::string(point) == "lock:waiting" && !waited) {
            waited = true;
            other.LetGo();
        }
    });
    const QString told = SaveLayoutRecord("EVENING", 0, "mine");
    DbSetTestHook(nullptr);
    EXPECT_TRUE(other.Finish());
    EXPECT_TRUE(waited);
    EXPECT_TRUE(told.contains(QStringLiteral("Another layout has been given the name \"EVENING\""))) << told.toStdString();
    EXPECT_EQ(LayoutNames(), QStringList({"Bingo", "Friday", "Saturday", "Sample 1", "Evening"}));
    EXPECT_EQ(Xtras("Evening"), QStringList({QStringLiteral("theirs")}));
    EXPECT_EQ(PhysicalRecords(), 5);
}

} // namespace
