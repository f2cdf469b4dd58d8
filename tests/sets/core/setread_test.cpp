// A set is read whole or not at all: a reader that cannot get the set's locks
// within its wait (another workstation changing the set holds them) reads
// nothing and says so; one whose wait ends in time reads the set as the other
// workstation left it. A memo file that does not hold the set's texts as
// stored is told once per read, naming the file and the set.
#include "fixture.h"
#include "otherworkstation.h"
#include "support/iofaults.h"

#include <QElapsedTimer>

#include <random>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// While it lives, counts the bytes the reads of a file named `name` (the
// last part of its path) ask for; fails none.
class BytesRead : public iofaults::FAULT {
public:
    explicit BytesRead(const char* name) : FAULT(iofaults::RANK::FAILINGREAD), name_(name) { Arm(); }
    ~BytesRead() override { Disarm(); }
    qint64 bytes() const { return bytes_; }
    int Before(const iofaults::ASKED& c) override
    {
        using iofaults::ENTRY;
        if ((c.WHERE == ENTRY::PREAD || c.WHERE == ENTRY::READ || c.WHERE == ENTRY::PREADCHK)
            && iofaults::NamedBy(c.FdPath().c_str(), name_.c_str()))
            bytes_ += qint64(c.LENGTH);
        return 0;
    }

private:
    std::string name_;
    std::atomic<qint64> bytes_{0};
};

// The column records of the set (as the reader finds them).
QList<int> Records(DBSERVER& t, const QString& name)
{
    return SetColumnRecords(t, name, NameCase::Ignored, SetAccess::Read);
}

} // namespace

class SetRead : public SetsTest {};

// What another workstation holds past the reader's wait: the set's records
// while it writes some of its columns (a save stopped half-way, its locks
// still held), one column's record, or the append lock of an add under way.
// The reader reads nothing, whatever the table holds of the set meanwhile.
TEST_F(SetRead, LocksHeldPastTheWaitReadNothing)
{
    const struct {
        const char* NAME;
        QList<int> LOCKED;       // columns whose records the other workstation locks
        bool APPENDS;            // it holds the append lock instead
    } cases[] = {
        {"the five records, columns B and I written", {1, 2, 3, 4, 5}, false},
        {"the record of column G alone", {4}, false},
        {"the append lock", {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.NAME);
        MakeSets({SetRecords("Numbers (default)"), SetRecords("Numbers")});
        const SETCOLUMNS old = GETSET("Numbers").COLUMNS;
        warnings.clear();
        errors.clear();
        std::optional<iofaults::MemoLockedElsewhere> appends;
        DBSERVER other(root + "bsets.dbf", true);
        if (c.APPENDS) {
            // The append lock is the byte at 1,000,000,000 of the table.
            appends.emplace(root + "bsets.dbf");
            ASSERT_TRUE(appends->held());
        } else {
            const QList<int> records = Records(other, "Numbers");
            QList<int> locked;
            for (int col : c.LOCKED)
                locked << records[col - 1];
            ASSERT_TRUE(other.LOCKRECORDS(locked, false));
            if (c.LOCKED.size() == 5) {
                ASSERT_TRUE(WriteColumns(other, records, Marked(old, "new "), {1, 2}));
            }
            // The other holder never lets go: the reader's 10 s wait is bounded.
            TESTSEAMS::SET(cvd::dbfcore::LockWaitBoundMs()) = iofaults::MemoLockedElsewhere::WAITBOUNDMS;
        }
        const LOADEDSET set = GETSET("Numbers");
        EXPECT_EQ(set.STATE, SETREADSTATE::BUSY);
        EXPECT_EQ(set.FOUND, 0);
        EXPECT_TRUE(set.COLUMNS == SETCOLUMNS{});
        EXPECT_TRUE(set.MISSING.isEmpty());
        // A read of another set is not held up by the records' locks.
        appends.reset();
        const LOADEDSET second = GETSET("Numbers (default)");
        EXPECT_EQ(second.STATE, SETREADSTATE::READ);
        EXPECT_EQ(second.FOUND, 5);
        EXPECT_TRUE(warnings.isEmpty()) << warnings.join(" | ").toStdString();
        EXPECT_TRUE(errors.isEmpty()) << errors.join(" | ").toStdString();
        other.CLOSE();
        TESTSEAMS::DEFAULT(cvd::dbfcore::LockWaitBoundMs());
    }
}

// A read that gives up says what it waited for, each held by a second
// workstation in another process: the set's records (a save under way), the
// table's appends (a set being added or copied), or records that kept moving
// under the locks (sets renamed meanwhile). Nothing of the set is read.
TEST_F(SetRead, AReadThatGivesUpSaysWhatItWaitedFor)
{
    const struct {
        const char* NAME;
        HELDBY HELD;
        SETWAIT WAITED;
        const char* TEXT;
        int WAITS;   // the waits the reader began (the other workstation steps on at each)
    } cases[] = {
        {"the set's records", HELDBY::RECORDS, SETWAIT::RECORDS,
         "The set \"Numbers\" is being changed at another workstation: bsets.dbf kept its records locked past the "
         "wait, so nothing of it was read. Try again once that workstation has saved it.",
         1},
        {"the table's appends", HELDBY::APPENDS, SETWAIT::APPENDS,
         "Another workstation is adding a set to bsets.dbf (a new set or a copy): the table stayed locked for "
         "appending past the wait, so nothing of the set \"Numbers\" was read. Try again once that set is written.",
         1},
        {"records that kept moving", HELDBY::MOVING, SETWAIT::MOVING,
         "The records of the set \"Numbers\" kept moving in bsets.dbf while they were being locked (sets are being "
         "renamed or changed at another workstation), so nothing of it was read. Try again in a moment.",
         3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.NAME);
        std::vector<std::vector<Fields>> sets;
        for (const char* name : kHeldSets)
            sets.push_back(SetRecords(name));
        MakeSets(sets);
        warnings.clear();
        errors.clear();
        HeldElsewhere other;
        ASSERT_TRUE(StartHolding(other, root + "bsets.dbf", c.HELD));
        // What the other workstation holds it never lets go while the reader
        // waits: the 10 s waits are bounded. (The moving records are let go
        // at each wait, after the move: those waits keep their length.)
        if (c.HELD != HELDBY::MOVING)
            TESTSEAMS::SET(cvd::dbfcore::LockWaitBoundMs()) = iofaults::MemoLockedElsewhere::WAITBOUNDMS;
        int waits = 0;
        TESTSEAMS::SET(BusyWaitUi()) = [&](const QString& text) {
            if (!text.isEmpty()) {
                ++waits;
                other.Poke();
            }
        };
        const LOADEDSET set = GETSET("Numbers");
        TESTSEAMS::DEFAULT(BusyWaitUi());
        TESTSEAMS::DEFAULT(cvd::dbfcore::LockWaitBoundMs());
        EXPECT_TRUE(other.Finish());
        EXPECT_EQ(set.STATE, SETREADSTATE::BUSY);
        EXPECT_EQ(set.FOUND, 0);
        EXPECT_TRUE(set.COLUMNS == SETCOLUMNS{});
        EXPECT_EQ(int(set.HOLD.WAITED), int(c.WAITED));
        EXPECT_EQ(waits, c.WAITS);
        EXPECT_EQ(SetBusyTitle(set.HOLD), "Set in use at another workstation");
        EXPECT_EQ(SetBusyText("Numbers", set.HOLD), c.TEXT);
        EXPECT_TRUE(warnings.isEmpty()) << warnings.join(" | ").toStdString();
        EXPECT_TRUE(errors.isEmpty()) << errors.join(" | ").toStdString();
    }
    // A lock refused for another cause than another holder is told with it.
    const SETHOLD failed{SETWAIT::FAILED, "bsets.dbf: cannot lock record 7: No locks available"};
    EXPECT_EQ(SetBusyTitle(failed), "Set not read");
    EXPECT_EQ(SetBusyText("Numbers", failed), "The records of the set \"Numbers\" in bsets.dbf could not be locked, so "
                                              "nothing of it was read.\nbsets.dbf: cannot lock record 7: No locks "
                                              "available.");
}

// Another process (a second workstation) locks the set's five records, writes
// columns B and I, stops a while and writes N, G and O, then lets go: a reader
// that starts meanwhile waits, telling the wait, and reads the set whole as
// the other workstation left it.
TEST_F(SetRead, AHoldWithinTheWaitIsWaitedForAndTheSetReadWhole)
{
    MakeSets({SetRecords("Numbers (default)"), SetRecords("Numbers")});
    const SETCOLUMNS changed = Marked(GETSET("Numbers").COLUMNS, "new ");
    QStringList waits;
    TESTSEAMS::SET(BusyWaitUi()) = [&](const QString& text) { waits << text; };
    SetWriterElsewhere other;
    ASSERT_TRUE(other.Start(root + "bsets.dbf", "Numbers", changed, 1200));
    QElapsedTimer clock;
    clock.start();
    const LOADEDSET set = GETSET("Numbers");
    const qint64 waited = clock.elapsed();
    EXPECT_TRUE(other.Finish());
    EXPECT_GE(waited, 500);
    EXPECT_EQ(set.STATE, SETREADSTATE::READ);
    EXPECT_EQ(set.FOUND, 5);
    EXPECT_TRUE(set.COLUMNS == changed);
    ASSERT_FALSE(waits.isEmpty());
    EXPECT_TRUE(waits[0].startsWith("Waiting for bsets.dbf")) << waits[0].toStdString();
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(" | ").toStdString();
}

// bsets.dbt garbled from its first byte, or one text of the set cut of its
// end mark: the read tells it once, as one error naming the memo file, the set
// and the first column that shows it, and leaves the file as it was. Another
// set whose texts are whole in the same file, and an intact file, tell nothing.
TEST_F(SetRead, AMemoFileThatDoesNotHoldTheSetsTextsIsToldOncePerRead)
{
    const struct {
        const char* NAME;
        std::function<void(QByteArray& memo, qint64 block)> DAMAGE;   // block: a text of column I
        QString TOLD;                                                  // the start of the one error
    } cases[] = {
        {"an intact file", [](QByteArray&, qint64) {}, {}},
        {"garbled throughout",
         [](QByteArray& m, qint64) {
             std::mt19937 random(7);
             for (char& ch : m)
                 ch = char(random() & 0xFF);
         },
         "bsets.dbt does not hold the texts of column B of the set \"Numbers\" as they were stored"},
        {"one text of column I without its end mark",
         [](QByteArray& m, qint64 block) {
             const qint64 at = m.indexOf('\x1A', block * 512);
             m[at + 1] = 'x';
         },
         "bsets.dbt does not hold the texts of column I of the set \"Numbers\" as they were stored"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.NAME);
        DBCLOSEALL();
        MakeSets({SetRecords("Numbers"), SetRecords("Animals")});
        // The block of Numbers' first text of column I ("16"; Animals' texts
        // stand after Numbers' ones).
        qint64 block = 0;
        {
            const QByteArray memo = Bytes("bsets.dbt");
            for (qint64 b = 1; b * 512 < memo.size() && block == 0; ++b)
                if (memo.mid(b * 512, 4) == QByteArray("16\x1A\x1A"))
                    block = b;
            ASSERT_GT(block, 0);
        }
        QByteArray memo = Bytes("bsets.dbt");
        c.DAMAGE(memo, block);
        WriteFile(root + "bsets.dbt", memo);
        errors.clear();
        (void)GETSET("Numbers");
        if (c.TOLD.isEmpty()) {
            EXPECT_TRUE(errors.isEmpty()) << errors.join(" | ").toStdString();
        } else {
            ASSERT_EQ(errors.size(), 1) << errors.join(" | ").toStdString();
            EXPECT_TRUE(errors[0].startsWith(c.TOLD)) << errors[0].toStdString();
        }
        EXPECT_EQ(Bytes("bsets.dbt"), memo);
        if (std::string(c.NAME) == "one text of column I without its end mark") {
            errors.clear();
            (void)GETSET("Animals");
            EXPECT_TRUE(errors.isEmpty()) << errors.join(" | ").toStdString();
        }
    }
}

// A memo file of some megabytes whose texts lack their end mark (each runs on
// into the next text and the last to the end of the file): a read of the set
// reads no more of it than it holds, once for each column record and once for
// the check of the file, and keeps none of what the damaged texts run over.
// The damage is told once; the set's texts read as no text.
TEST_F(SetRead, TextsWithoutTheirEndMarkReadNoMoreThanTheMemoFileHolds)
{
    MakeSets({SetRecords("Numbers")});
    const LOADEDSET whole = GETSET("Numbers");
    ASSERT_EQ(whole.STATE, SETREADSTATE::READ);
    QByteArray memo = Bytes("bsets.dbt");
    memo.replace('\x1A', 'x');
    memo.append(QByteArray(2 * 1024 * 1024, 'y'));
    WriteFile(root + "bsets.dbt", memo);
    const qint64 size = memo.size();
    errors.clear();
    LOADEDSET set;
    qint64 bytes = 0;
    {
        const BytesRead counted("bsets.dbt");
        set = GETSET("Numbers");
        bytes = counted.bytes();
    }
    EXPECT_LE(bytes, (SETCOLUMNCOUNT + 1) * size);
    ASSERT_EQ(errors.size(), 1) << errors.join(" | ").toStdString();
    EXPECT_TRUE(errors[0].startsWith("bsets.dbt does not hold the texts of column B of the set \"Numbers\""))
        << errors[0].toStdString();
    EXPECT_TRUE(errors[0].contains("lack the end mark")) << errors[0].toStdString();
    EXPECT_EQ(set.STATE, SETREADSTATE::READ);
    EXPECT_EQ(set.FOUND, 5);
    // Each text is what the file holds from its block up to the record's
    // next text (its own words first), or up to the end of the file: a
    // record's texts keep no more than the file holds.
    for (int c = 0; c < SETCOLUMNCOUNT; ++c) {
        qint64 kept = 0;
        for (int b = 0; b < int(set.COLUMNS[c].size()); ++b) {
            const SETBOX& box = set.COLUMNS[c][b];
            kept += box.TEXT.size() + box.IMAGEFILE.size();
            EXPECT_TRUE(box.TEXT.startsWith(whole.COLUMNS[c][b].TEXT)) << c << " " << b;
        }
        EXPECT_GT(kept, 0);
        EXPECT_LE(kept, size);
    }
    EXPECT_EQ(Bytes("bsets.dbt"), memo);
}

// A bsets.dbf without a field the columns are read from (TT5, the text of a
// column's fifth box): nothing of the set is read, and the reader names the
// table and the field; never a set read with that box empty.
TEST_F(SetRead, ATableWithoutAFieldOfTheColumnsReadsNothingOfTheSet)
{
    DBSTRUCTURE lacking = BsetsStructure();
    lacking.removeIf([](const DBSTRUCTROW& f) { return f.NAME == "TT5"; });
    ASSERT_EQ(lacking.size() + 1, BsetsStructure().size());
    std::vector<Fields> records = SetRecords("Numbers");
    for (Fields& r : records)
        r.erase("TT5");
    MakeTable("bsets.dbf", lacking, records);
    const QByteArray before = Bytes("bsets.dbf");
    const LOADEDSET set = GETSET("Numbers");
    EXPECT_EQ(set.STATE, SETREADSTATE::NOTREAD);
    EXPECT_TRUE(set.CAUSE.contains("bsets.dbf has no field TT5")) << set.CAUSE.toStdString();
    EXPECT_TRUE(set.COLUMNS == SETCOLUMNS{});
    EXPECT_EQ(set.READCOLUMNS(), nullptr);
    EXPECT_EQ(Bytes("bsets.dbf"), before);
}
