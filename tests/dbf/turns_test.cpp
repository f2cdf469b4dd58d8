// The waits of readers and writers of one shared table, for the append lock
// and the writer lock alike: a writer that waits goes before every reader
// that asks after it, a reader that waited goes before every writer that
// comes after it, and a wait that gives up tells who kept it out, once.
// Each workstation is a process of its own (or a table object of its own,
// whose locks are its own); each step waits for the one before through a
// pipe, so no outcome depends on how fast anything runs. A table object of
// the parent lets its locks go by UNLOCK or the end of its change, not by
// closing: a child holds the parent's descriptors, and with them their
// locks, until it ends.
#include "fixture.h"
#include "support/fieldvalue.h"

#include "platform/dbf/testhook_p.h"
#include "platform/sys/sys.h"

#include <QDir>

#include <string>

using namespace dbftest;

namespace {

// Another workstation, in a child process: `run` there, its result the
// child's exit code; the parent is told 'w' through `channel` the first time
// it waits for a lock held elsewhere, and 'd' once `run` is done (so that a
// parent waiting for a wait that never comes hears of it). Its waits last
// as long as the engine's.
pid_t WaitingWorkstation(Channel& channel, const std::function<int()>& run)
{
    return startChild([&channel, run]() {
        TESTSEAMS::DEFAULT(cvd::dbfcore::LockWaitBoundMs());
        bool told = false;
        DbSetTestHook([&](const char* p) {
            if (!told && std::string(p) == "lock:waiting") {
                told = true;
                channel.tellParent('w');
            }
        });
        const int code = run();
        channel.tellParent('d');
        return code;
    });
}

// The names of records 3 to the last, as a reader holding the lock reads
// them: a writer renames record 3, an appender appends a record.
QString NamesFrom3(DBSERVER& t)
{
    QStringList names;
    for (int r = 3; r <= t.RECCOUNT(); ++r)
        names << (t.GOTO(r) ? FieldValue(t.FIELDGET(S("NAME"))).toString().trimmed() : S("?"));
    return names.join(QLatin1Char(','));
}

// One of the two locks readers share and writers take whole: a reader's
// hold of it, and a writer's change under it (begun: the lock held and the
// change made, not yet committed), which names record 3 `mark` or appends
// a record so named.
struct TurnSide {
    const char* NAME;
    bool (*HOLD)(DBSERVER& t, int waitMs);
    bool (*BEGIN)(DBUNIT& unit, DBSERVER& t, const QString& mark);
    // What a reader sees after the changes marked so, in turn.
    QString (*AFTER)(const QStringList& marks);
};

const TurnSide kTurnSides[] = {
    {"the writer lock", [](DBSERVER& t, int waitMs) { return t.HOLDWRITERS(waitMs); },
     [](DBUNIT& unit, DBSERVER& t, const QString& mark) {
         return unit.BEGIN({{&t, {3}}}) && t.GOTO(3) && t.FIELDPUT(S("NAME"), mark);
     },
     [](const QStringList& marks) { return (marks.isEmpty() ? S("name3") : marks.last()) + S(",name4,name5"); }},
    {"the append lock", [](DBSERVER& t, int waitMs) { return t.HOLDAPPENDS(waitMs); },
     [](DBUNIT& unit, DBSERVER& t, const QString& mark) {
         return unit.BEGIN({{&t, {}}}) && t.APPEND() && t.FIELDPUT(S("NAME"), mark);
     },
     [](const QStringList& marks) { return (QStringList{S("name3"), S("name4"), S("name5")} + marks).join(','); }},
};

const TurnSide& kTurnWriterLock = kTurnSides[0];
const TurnSide& kTurnAppendLock = kTurnSides[1];

// A writer's whole change, committed.
bool CommittedChange(const TurnSide& side, DBSERVER& t, const QString& mark)
{
    DBUNIT unit;
    return side.BEGIN(unit, t, mark) && unit.COMMIT();
}

class DbfTurns : public DbfTest {
protected:
    // A table of its own for each case, named t.dbf as every case tells it.
    QString freshTable(int n)
    {
        const QString folder = S("case%1").arg(n);
        EXPECT_TRUE(QDir(dir.path()).mkpath(folder));
        return makeMixed(folder + S("/t.dbf"), 5);
    }
};

TEST_F(DbfTurns, AWaitingWriterGoesBeforeEveryReaderThatAsksAfterIt)
{
    int n = 0;
    for (const TurnSide& side : kTurnSides) {
        SCOPED_TRACE(side.NAME);
        const QString table = freshTable(++n);
        DBSERVER holder(table, true, true);
        ASSERT_TRUE(side.HOLD(holder, 50)) << holder.LASTERROR().toStdString();
        Channel toWriter;
        const pid_t writer = WaitingWorkstation(toWriter, [&]() {
            DBSERVER t(table, true);
            return CommittedChange(side, t, S("written")) ? 0 : 1;
        });
        ASSERT_EQ(toWriter.waitChild(), 'w');
        // A reader that asks now waits for the writer, then reads its change.
        Channel toReader;
        const pid_t reader = WaitingWorkstation(toReader, [&]() {
            DBSERVER t(table, true, true);
            if (!side.HOLD(t, 10000))
                return 1;
            return NamesFrom3(t) == side.AFTER({S("written")}) ? 0 : 2;
        });
        EXPECT_EQ(toReader.waitChild(), 'w') << "the reader was let in before the writer that waited";
        holder.UNLOCK();
        EXPECT_EQ(waitChild(writer), 0);
        EXPECT_EQ(waitChild(reader), 0) << "the reader did not read after the writer";
    }
    EXPECT_TRUE(errors().isEmpty());
}

TEST_F(DbfTurns, AReaderThatWaitedGoesBeforeTheNextWriter)
{
    int n = 0;
    for (const TurnSide& side : kTurnSides) {
        SCOPED_TRACE(side.NAME);
        const QString table = freshTable(++n);
        // The first writer's change is under way.
        DBSERVER first(table, true);
        DBUNIT unit;
        ASSERT_TRUE(side.BEGIN(unit, first, S("first"))) << unit.LASTERROR().toStdString();
        // A reader waits for it, then a second writer comes.
        Channel toReader;
        const pid_t reader = WaitingWorkstation(toReader, [&]() {
            DBSERVER t(table, true, true);
            if (!side.HOLD(t, 10000))
                return 1;
            return NamesFrom3(t) == side.AFTER({S("first")}) ? 0 : 2;
        });
        ASSERT_EQ(toReader.waitChild(), 'w');
        Channel toWriter;
        const pid_t writer = WaitingWorkstation(toWriter, [&]() {
            DBSERVER t(table, true);
            return CommittedChange(side, t, S("second")) ? 0 : 1;
        });
        ASSERT_EQ(toWriter.waitChild(), 'w');
        // The first change ends: the reader goes in before the second writer.
        ASSERT_TRUE(unit.COMMIT()) << unit.LASTERROR().toStdString();
        first.CLOSE();
        EXPECT_EQ(waitChild(reader), 0) << "the reader did not read the first change alone";
        EXPECT_EQ(waitChild(writer), 0);
        DBSERVER check(table, true, true);
        EXPECT_EQ(NamesFrom3(check), side.AFTER({S("first"), S("second")}));
    }
    EXPECT_TRUE(errors().isEmpty());
}

// What a wait that gives up says names the lock and who kept it out: a
// writer at work, readers, or a writer waiting its turn before new readers.
// A wait behind readers that wait their turn names what keeps them waiting.
// It is told once, in the error the waiter returns, and the status bar told
// of the one wait.
TEST_F(DbfTurns, AWaitThatGivesUpTellsWhoKeptItOut)
{
    // What one workstation holds while the others wait: a reader's hold, or
    // a writer's change under way.
    struct Held {
        std::optional<DBSERVER> t;
        std::optional<DBUNIT> unit;
    };
    const struct {
        const char* NAME;
        const TurnSide* SIDE;
        bool HELD_BY_READER;     // else a writer's change under way
        int BEHIND;              // a workstation that waits behind it: 0 none, 1 a reader, 2 a writer
        bool WAITER_READS;       // the waiter that gives up: a reader's hold, else a writer's change
        const char* TOLD;
    } cases[] = {
        {"an add kept out by a reader", &kTurnAppendLock, true, 0, false,
         "t.dbf is being read at another workstation, which holds off its appends while it reads; it stayed so past "
         "the wait, and nothing was written"},
        {"an add kept out by another add", &kTurnAppendLock, false, 0, false,
         "t.dbf is being appended to at another workstation; it stayed so past the wait, and nothing was written"},
        {"an add kept out by a reader waiting its turn behind another add", &kTurnAppendLock, false, 1, false,
         "t.dbf is being appended to at another workstation; it stayed so past the wait, and nothing was written"},
        {"a reader kept out by an add", &kTurnAppendLock, false, 0, true,
         "t.dbf is being appended to at another workstation; it stayed so past the wait, and nothing was read"},
        {"a reader kept out by an add waiting behind another reader", &kTurnAppendLock, true, 2, true,
         "t.dbf is about to be appended to at another workstation, which waits for its turn and goes before new "
         "readers; it stayed so past the wait, and nothing was read"},
        {"a reader kept out by a change", &kTurnWriterLock, false, 0, true,
         "t.dbf is being changed at another workstation; it stayed so past the wait, and nothing was read"},
        {"a reader kept out by a writer waiting behind another reader", &kTurnWriterLock, true, 2, true,
         "t.dbf is about to be changed at another workstation, which waits for its turn and goes before new readers; "
         "it stayed so past the wait, and nothing was read"},
        {"a writer kept out by a reader waiting its turn behind a change", &kTurnWriterLock, false, 1, false,
         "t.dbf is being changed at another workstation; it stayed so past the wait, and nothing was written"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.NAME);
        const TurnSide& side = *c.SIDE;
        const QString table = freshTable(++n);
        Held held;
        held.t.emplace(table, true, c.HELD_BY_READER);
        if (c.HELD_BY_READER) {
            ASSERT_TRUE(side.HOLD(*held.t, 50)) << held.t->LASTERROR().toStdString();
        } else {
            held.unit.emplace();
            ASSERT_TRUE(side.BEGIN(*held.unit, *held.t, S("held"))) << held.unit->LASTERROR().toStdString();
        }
        Channel toBehind;
        pid_t behind = -1;
        if (c.BEHIND != 0) {
            const bool reads = c.BEHIND == 1;
            behind = WaitingWorkstation(toBehind, [&]() {
                DBSERVER t(table, true, reads);
                return (reads ? side.HOLD(t, 10000) : CommittedChange(side, t, S("behind"))) ? 0 : 1;
            });
            ASSERT_EQ(toBehind.waitChild(), 'w');
        }
        TESTSEAMS::SET(cvd::dbfcore::LockWaitBoundMs()) = 200;
        QStringList told;
        TESTSEAMS::SET(BusyWaitUi()) = [&told](const QString& text) { told << text; };
        DBSERVER waiter(table, true, c.WAITER_READS);
        NETERR(false);
        QString why;
        if (c.WAITER_READS) {
            EXPECT_FALSE(side.HOLD(waiter, 10000));
            why = waiter.LASTERROR();
        } else {
            DBUNIT unit;
            EXPECT_FALSE(side.BEGIN(unit, waiter, S("waiter")));
            why = unit.LASTERROR();
        }
        EXPECT_TRUE(NETERR());
        EXPECT_EQ(why.toStdString(), c.TOLD);
        EXPECT_EQ(told, QStringList({S("Waiting for t.dbf, locked by another workstation …"), S("")}));
        TESTSEAMS::DEFAULT(BusyWaitUi());
        TESTSEAMS::DEFAULT(cvd::dbfcore::LockWaitBoundMs());
        waiter.CLOSE();
        // Let go explicitly: the child holds the parent's descriptors too,
        // and with them their locks, until it ends.
        held.unit.reset();
        held.t->UNLOCK();
        held.t.reset();
        if (behind > 0) {
            EXPECT_EQ(waitChild(behind), 0);
        }
    }
    EXPECT_TRUE(errors().isEmpty());
}

// The two locks have turns of their own: a reader waiting its turn for the
// append lock keeps no writer of records out. Here a reader holding off
// appends waits for a record a save holds, an add waits behind that reader,
// and a second reader waits its turn behind the add; the save, which holds
// its record and has not begun its change, writes at once.
TEST_F(DbfTurns, AReaderWaitingForTheAppendLockKeepsNoSaveOfRecordsOut)
{
    const QString table = freshTable(1);
    DBSERVER saver(table, true);
    ASSERT_TRUE(saver.LOCKRECORDS({3}, false, 50)) << saver.LASTERROR().toStdString();
    Channel toLister, toAdder, toReader;
    const pid_t lister = WaitingWorkstation(toLister, [&]() {
        DBSERVER t(table, true, true);
        return t.HOLDAPPENDS(10000) && t.LOCKRECORDS({3}, true, 10000) ? 0 : 1;
    });
    ASSERT_EQ(toLister.waitChild(), 'w');
    const pid_t adder = WaitingWorkstation(toAdder, [&]() {
        DBSERVER t(table, true);
        return CommittedChange(kTurnAppendLock, t, S("added")) ? 0 : 1;
    });
    ASSERT_EQ(toAdder.waitChild(), 'w');
    const pid_t reader = WaitingWorkstation(toReader, [&]() {
        DBSERVER t(table, true, true);
        return t.HOLDAPPENDS(10000) ? 0 : 1;
    });
    ASSERT_EQ(toReader.waitChild(), 'w');
    TESTSEAMS::SET(cvd::dbfcore::LockWaitBoundMs()) = 200;
    QStringList told;
    TESTSEAMS::SET(BusyWaitUi()) = [&told](const QString& text) { told << text; };
    EXPECT_TRUE(saver.PUTRECORDS({{3, {{S("NAME"), S("saved")}}}})) << saver.LASTERROR().toStdString();
    EXPECT_TRUE(told.isEmpty()) << told.join(S(" / ")).toStdString();
    TESTSEAMS::DEFAULT(BusyWaitUi());
    TESTSEAMS::DEFAULT(cvd::dbfcore::LockWaitBoundMs());
    saver.UNLOCK();
    EXPECT_EQ(waitChild(lister), 0);
    EXPECT_EQ(waitChild(adder), 0);
    EXPECT_EQ(waitChild(reader), 0);
    DBSERVER check(table, true, true);
    EXPECT_EQ(NamesFrom3(check), S("saved,name4,name5,added"));
    EXPECT_TRUE(errors().isEmpty());
}

} // namespace
