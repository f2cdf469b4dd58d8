// Writes that meet another workstation's locks. A write that gives up on
// the writer lock (another workstation writes the table past the wait)
// writes nothing, then or later: the change is dropped, the record read
// again as the file holds it, and the failure told once; no sync after it
// (COMMIT, GOTO, SKIP, CLOSE) writes it once the other workstation lets go,
// and none waits or tells again. And the order of a table's locks is the
// same on every path: the append lock, then record locks, then the writer
// lock, so that workstations that each hold one and want the next (a reader
// holding off appends that wants records, a change of those records that
// wants the writer lock, a unit that appends) never wait on each other in a
// ring.
#include "fixture.h"
#include "support/fieldvalue.h"

#include "platform/dbf/dbfcore.h"
#include "support/iofaults.h"
#include "support/writerelsewhere.h"


#include <cstring>
#include <fcntl.h>

using namespace dbftest;

namespace {

class DbfGaveUp : public DbfTest {};

TEST_F(DbfGaveUp, AWriteBackThatGaveUpWritesNothingThenOrLater)
{
    // How the record is changed, and which call writes it back (and gives up).
    enum class CHANGE { FIELD, DELETE, RECALL, APPENDEDFIELD };
    enum class SYNC { COMMIT, GOTO, SKIP, GOTOP, CLOSE };
    struct CASE {
        const char* NAME;
        CHANGE HOW;
        SYNC BY;
    };
    const CASE cases[] = {
        {"a field, COMMIT", CHANGE::FIELD, SYNC::COMMIT},
        {"a field, GOTO", CHANGE::FIELD, SYNC::GOTO},
        {"a field, SKIP", CHANGE::FIELD, SYNC::SKIP},
        {"a field, GOTOP", CHANGE::FIELD, SYNC::GOTOP},
        {"a field, CLOSE", CHANGE::FIELD, SYNC::CLOSE},
        {"DELETE, COMMIT", CHANGE::DELETE, SYNC::COMMIT},
        {"DELETE, SKIP", CHANGE::DELETE, SYNC::SKIP},
        {"RECALL, COMMIT", CHANGE::RECALL, SYNC::COMMIT},
        {"RECALL, CLOSE", CHANGE::RECALL, SYNC::CLOSE},
        {"a field of an appended record, COMMIT", CHANGE::APPENDEDFIELD, SYNC::COMMIT},
        {"a field of an appended record, GOTO", CHANGE::APPENDEDFIELD, SYNC::GOTO},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.NAME);
        const QString table = makeMixed(S("t.dbf"), 3);
        int recno = 2;
        {
            DBSERVER t(table, true);
            ASSERT_TRUE(t.GOTO(3));
            ASSERT_TRUE(t.DELETE());
            if (c.HOW == CHANGE::APPENDEDFIELD) {
                // Appended and written in a batch of its own, before.
                ASSERT_TRUE(t.APPEND());
                ASSERT_TRUE(t.FIELDPUT(S("NAME"), S("appended")));
                recno = t.RECNO();
            }
            ASSERT_TRUE(t.COMMIT());
        }
        if (c.HOW == CHANGE::RECALL)
            recno = 3;
        const QByteArray before = readBytes(table);
        const QString oldName = [&] {
            DBSERVER r(table, true, true);
            r.GOTO(recno);
            return FieldValue(r.FIELDGET(S("NAME"))).toString();
        }();
        errors().clear();
        NETERR(false);

        DBSERVER t(table, true);
        ASSERT_TRUE(t.GOTO(recno));
        WriterElsewhere other(table);
        ASSERT_TRUE(other.held());
        switch (c.HOW) {
        case CHANGE::FIELD:
        case CHANGE::APPENDEDFIELD:
            ASSERT_TRUE(t.FIELDPUT(S("NAME"), S("never written")));
            break;
        case CHANGE::DELETE:
            ASSERT_TRUE(t.DELETE());
            break;
        case CHANGE::RECALL:
            ASSERT_TRUE(t.DELETED());
            ASSERT_TRUE(t.RECALL());
            break;
        }
        switch (c.BY) {
        case SYNC::COMMIT:
            EXPECT_FALSE(t.COMMIT());
            break;
        case SYNC::GOTO:
            t.GOTO(1);
            break;
        case SYNC::SKIP:
            t.SKIP(-1);
            break;
        case SYNC::GOTOP:
            t.GOTOP();
            break;
        case SYNC::CLOSE:
            EXPECT_FALSE(t.CLOSE());
            break;
        }
        ASSERT_EQ(errors().size(), 1);
        EXPECT_TRUE(errors().at(0).DESCRIPTION.contains(S("nothing was written")))
            << errors().at(0).DESCRIPTION.toStdString();
        EXPECT_TRUE(NETERR());
        // The record, read again, is the file's.
        if (t.USED() && c.BY == SYNC::COMMIT) {
            EXPECT_EQ(t.RECNO(), recno);
            EXPECT_EQ(FieldValue(t.FIELDGET(S("NAME"))).toString(), oldName);
            EXPECT_EQ(t.DELETED(), c.HOW == CHANGE::RECALL);
        }

        // The other workstation lets go: what follows writes nothing of the
        // dropped change, and neither waits nor tells again.
        other.letGo();
        if (t.USED()) {
            t.GOTO(recno);
            t.SKIP(1);
            t.GOTOP();
            EXPECT_TRUE(t.COMMIT());
            t.CLOSE();
        }
        EXPECT_EQ(errors().size(), 1);
        EXPECT_EQ(readBytes(table), before);

        // The table takes the next write as usual.
        {
            DBSERVER again(table, true);
            ASSERT_TRUE(again.GOTO(recno));
            ASSERT_TRUE(again.FIELDPUT(S("NAME"), S("written later")));
            EXPECT_TRUE(again.COMMIT());
        }
        DBSERVER check(table, true, true);
        ASSERT_TRUE(check.GOTO(recno));
        EXPECT_EQ(FieldValue(check.FIELDGET(S("NAME"))).toString().trimmed(), S("written later"));
        EXPECT_EQ(errors().size(), 1);
        check.CLOSE();
        ASSERT_TRUE(QFile::remove(table));
        QFile::remove(path(S("t.dbt")));
    }
}

// A write that gave up under an index: the order keeps the record where the
// file has it, and is saved so.
TEST_F(DbfGaveUp, TheOrderFollowsTheRecordReadAgain)
{
    const QString table = makeMixed(S("t.dbf"), 4);
    const QString index = path(S("t.ntx"));
    {
        DBSERVER t(table, true);
        ASSERT_TRUE(t.CREATEINDEX(index, S("NAME")));
    }
    errors().clear();
    DBSERVER t(table, true);
    ASSERT_TRUE(t.SETINDEX(index));
    ASSERT_TRUE(t.GOTO(2));
    {
        WriterElsewhere other(table);
        ASSERT_TRUE(other.held());
        ASSERT_TRUE(t.FIELDPUT(S("NAME"), S("aaa first")));
        EXPECT_FALSE(t.COMMIT());
    }
    ASSERT_EQ(errors().size(), 1);
    QStringList names;
    for (t.GOTOP(); !t.ISEOF(); t.SKIP())
        names << FieldValue(t.FIELDGET(S("NAME"))).toString().trimmed();
    EXPECT_EQ(names, (QStringList{S("name1"), S("name2"), S("name3"), S("name4")}));
    t.CLOSE();
    EXPECT_EQ(errors().size(), 1);
}

// APPENDFROM that cannot store a record's memo text (another workstation
// holds the memo file's lock past the wait) appends the records before it
// and not that one, then or later.
TEST_F(DbfGaveUp, ARecordCopiedWithoutItsTextIsNotAppended)
{
    const QString src = makeMixed(S("src.dbf"), 2);
    const QString dst = path(S("dst.dbf"));
    ASSERT_TRUE(DBSERVER::CREATE(dst, mixedStructure()));
    const QByteArray before = readBytes(dst);
    DBSERVER d(dst, true);
    {
        iofaults::MemoLockedElsewhere other(path(S("dst.dbt")));
        ASSERT_TRUE(other.held());
        EXPECT_FALSE(d.APPENDFROM(src));
        EXPECT_EQ(d.RECCOUNT(), 0);
        EXPECT_TRUE(d.ISEOF());
    }
    d.GOTOP();
    EXPECT_TRUE(d.COMMIT());
    d.CLOSE();
    EXPECT_EQ(readBytes(dst), before);
    DBSERVER check(dst, true, true);
    EXPECT_EQ(check.RECCOUNT(), 0);
}

// ---------------------------------------------------------------------------
// The order of the locks: three workstations that each hold one and want
// the next never wait in a ring: each goes through, and the append is
// written.


class DbfLockOrder : public DbfTest {};

// In a workstation's process: its parent is told 'w' once the workstation
// waits for a lock (the engine's wait point), or 'n' by toldNeverWaited()
// when it got through without waiting.
namespace {
Channel* g_waitTold = nullptr;
void tellWhenWaiting(Channel* channel)
{
    g_waitTold = channel;
    DbSetTestHook([](const char* p) {
        if (std::strcmp(p, "lock:waiting") == 0 && g_waitTold) {
            g_waitTold->tellParent('w');
            g_waitTold = nullptr;
        }
    });
}
void toldNeverWaited()
{
    if (g_waitTold)
        g_waitTold->tellParent('n');
}
} // namespace

TEST_F(DbfLockOrder, AReaderASaveAndAnAppendingUnitNeverWaitInARing)
{
    // Every wait gives up after 4 s: a ring would hold all three that long,
    // and end with a failure.
    TESTSEAMS::SET(cvd::dbfcore::LockWaitBoundMs()) = 4000;
    const QString table = makeMixed(S("t.dbf"), 5);
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
        Channel toReader, toSaver, toAdder;
        // The reader: appends held off, then (told to go) the records.
        const pid_t reader = startChild([&]() {
            DBSERVER t(table, true, true);
            if (!t.HOLDAPPENDS())
                return 1;
            toReader.tellParent('h');
            toReader.waitParent();
            if (!t.LOCKRECORDS({1, 2}, true, 10000))
                return 2;
            t.UNLOCK();
            return 0;
        });
        ASSERT_EQ(toReader.waitChild(), 'h');
        // The save: the records locked, then (told to go) written.
        const pid_t saver = startChild([&]() {
            DBSERVER t(table, true);
            if (!t.LOCKRECORDS({1, 2}, false, 10000))
                return 1;
            toSaver.tellParent('h');
            toSaver.waitParent();
            const bool ok = t.PUTRECORDS({{1, {{S("NAME"), S("saved%1").arg(round)}}},
                                          {2, {{S("NAME"), S("saved%1").arg(round)}}}});
            t.UNLOCK();
            return ok ? 0 : 2;
        });
        ASSERT_EQ(toSaver.waitChild(), 'h');
        // The add: a unit that appends a record, started while the reader
        // holds appends off.
        const pid_t adder = startChild([&]() {
            DBSERVER t(table, true);
            tellWhenWaiting(&toAdder);
            DBUNIT unit;
            if (!unit.BEGIN({{&t, {}}}))
                return 1;
            if (!t.APPEND() || !t.FIELDPUT(S("NAME"), S("added%1").arg(round)))
                return 2;
            const bool committed = unit.COMMIT();
            toldNeverWaited();
            return committed ? 0 : 3;
        });
        ASSERT_EQ(toAdder.waitChild(), 'w');   // the add is waiting now
        toReader.tellChild('g');
        toSaver.tellChild('g');
        // A ring would hold all three until a wait gives up, and the one
        // that gave up fails.
        EXPECT_EQ(waitChild(saver), 0);
        EXPECT_EQ(waitChild(reader), 0);
        EXPECT_EQ(waitChild(adder), 0);
        DBSERVER t(table, true, true);
        EXPECT_EQ(t.RECCOUNT(), 5 + round);
        ASSERT_TRUE(t.GOTO(5 + round));
        EXPECT_EQ(FieldValue(t.FIELDGET(S("NAME"))).toString().trimmed(), S("added%1").arg(round));
        ASSERT_TRUE(t.GOTO(1));
        EXPECT_EQ(FieldValue(t.FIELDGET(S("NAME"))).toString().trimmed(), S("saved%1").arg(round));
    }
    EXPECT_TRUE(errors().isEmpty());
}

// A plain append (no unit) takes the append lock before the writer lock
// too: while a reader holds appends off, it waits holding no writer lock,
// so another workstation's change of records is written meanwhile.
TEST_F(DbfLockOrder, AnAppendWaitingForTheAppendLockHoldsNoWriterLock)
{
    TESTSEAMS::SET(cvd::dbfcore::LockWaitBoundMs()) = 4000;
    const QString table = makeMixed(S("t.dbf"), 3);
    DBSERVER reader(table, true, true);
    ASSERT_TRUE(reader.HOLDAPPENDS());
    Channel channel;
    const pid_t adder = startChild([&]() {
        DBSERVER t(table, true);
        tellWhenWaiting(&channel);
        const bool added = t.APPEND() && t.FIELDPUT(S("NAME"), S("added")) && t.COMMIT();
        toldNeverWaited();
        return added ? 0 : 1;
    });
    ASSERT_EQ(channel.waitChild(), 'w');   // the append is waiting now
    {
        // (Were the writer lock held by the waiting append, this change
        // would wait for it until its wait gave up, and not be written.)
        DBSERVER writer(table, true);
        ASSERT_TRUE(writer.GOTO(2));
        ASSERT_TRUE(writer.FIELDPUT(S("NAME"), S("changed")));
        EXPECT_TRUE(writer.COMMIT());
    }
    reader.UNLOCK();
    reader.CLOSE();
    EXPECT_EQ(waitChild(adder), 0);
    DBSERVER t(table, true, true);
    EXPECT_EQ(t.RECCOUNT(), 4);
    EXPECT_TRUE(errors().isEmpty());
}

// A unit that appends keeps its append lock until it ends: a record lock
// taken meanwhile (RLOCK of the current record, which lets go of the
// object's other locks) must not let another workstation append behind
// records that a roll-back of the unit would cut off.
TEST_F(DbfLockOrder, ARecordLockTakenDuringAUnitsAppendsKeepsTheAppendLock)
{
    const QString table = makeMixed(S("t.dbf"), 3);
    DBSERVER t(table, true);
    DBUNIT unit;
    ASSERT_TRUE(unit.BEGIN({{&t, {}}}));
    ASSERT_TRUE(t.APPEND());
    ASSERT_TRUE(t.FIELDPUT(S("NAME"), S("added")));
    ASSERT_TRUE(t.GOTO(2));
    ASSERT_TRUE(t.RLOCK());
    // Another workstation's appender: an open file description of its own.
    const int other = ::open(QFile::encodeName(table).constData(), O_RDWR);
    ASSERT_GE(other, 0);
    EXPECT_EQ(cvd::dbfcore::lockRegion(other, true, cvd::dbfcore::kLockBase, 1), cvd::dbfcore::LockResult::Busy);
    ASSERT_TRUE(unit.ROLLBACK());
    EXPECT_EQ(cvd::dbfcore::lockRegion(other, true, cvd::dbfcore::kLockBase, 1), cvd::dbfcore::LockResult::Ok);
    ::close(other);
    t.CLOSE();
    DBSERVER check(table, true, true);
    EXPECT_EQ(check.RECCOUNT(), 3);
    EXPECT_TRUE(errors().isEmpty());
}

} // namespace
