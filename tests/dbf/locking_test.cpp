// Shared and exclusive opens and record locks between table objects of one
// process and between processes; concurrent appends.
#include "fixture.h"
#include "support/fieldvalue.h"
#include "support/iofaults.h"

#include <QFileInfo>
#include <QSet>

#include <fcntl.h>

using namespace dbftest;

namespace {
}

class DbfLocking : public DbfTest {
protected:
    bool noErrorReported() { return errors().isEmpty() && !QFileInfo::exists(ErrorLogPath()); }
};

TEST_F(DbfLocking, SharedOpensCoexistAndExclusiveIsRefused)
{
    const QString p = makeMixed(S("s.dbf"), 3);
    Channel ch;
    const pid_t pid = startChild([&]() {
        DBSERVER t(p, true);
        ch.tellParent(t.USED() ? 'r' : 'f');
        ch.waitParent();
        return t.USED() && t.RECCOUNT() == 3 ? 0 : 1;
    });
    ASSERT_EQ(ch.waitChild(), 'r');
    {
        DBSERVER shared(p, true);
        EXPECT_TRUE(shared.USED());
        EXPECT_FALSE(NETERR());
        DBSERVER excl(p, false);
        EXPECT_FALSE(excl.USED());
        EXPECT_TRUE(NETERR());
        EXPECT_FALSE(excl.STATUS().isEmpty());
        EXPECT_TRUE(excl.ISEOF());
        EXPECT_FALSE(excl.CLOSE());
        EXPECT_TRUE(noErrorReported());
        EXPECT_FALSE(DBUSEAREA(true, S("DBFNTX"), p, S("x"), false));
        EXPECT_TRUE(NETERR());
        EXPECT_TRUE(noErrorReported());
    }
    ch.tellChild('q');
    EXPECT_EQ(waitChild(pid), 0);
    DBSERVER excl(p, false);
    EXPECT_TRUE(excl.USED());
    EXPECT_FALSE(NETERR());
}

TEST_F(DbfLocking, ExclusiveOpenKeepsOtherProcessesOut)
{
    const QString p = makeMixed(S("x.dbf"), 1);
    Channel ch;
    const pid_t pid = startChild([&]() {
        DBSERVER t(p, false);
        ch.tellParent(t.USED() ? 'r' : 'f');
        ch.waitParent();
        return 0;
    });
    ASSERT_EQ(ch.waitChild(), 'r');
    DBSERVER a(p, true, true);
    EXPECT_FALSE(a.USED());
    EXPECT_TRUE(NETERR());
    DBSERVER b(p, false);
    EXPECT_FALSE(b.USED());
    EXPECT_TRUE(noErrorReported());
    ch.tellChild('q');
    EXPECT_EQ(waitChild(pid), 0);
    DBSERVER c(p, true, true);
    EXPECT_TRUE(c.USED());
}

TEST_F(DbfLocking, RecordLocksBetweenObjectsOfOneProcess)
{
    const QString p = makeMixed(S("r.dbf"), 4);
    DBSERVER a(p, true), b(p, true);
    ASSERT_TRUE(a.RLOCK(1));
    EXPECT_TRUE(a.RLOCK(1));          // held already
    EXPECT_FALSE(b.RLOCK(1));
    EXPECT_TRUE(NETERR());
    EXPECT_TRUE(b.RLOCK(2));
    EXPECT_FALSE(a.RLOCK(2));
    EXPECT_EQ(a.DBRLOCKLIST(), (QList<int>{1}));
    EXPECT_TRUE(a.RLOCK(3));
    EXPECT_EQ(a.DBRLOCKLIST(), (QList<int>{1, 3}));
    EXPECT_FALSE(b.FLOCK());
    // RLOCK() on the current record releases the object's other locks.
    a.GOTO(4);
    ASSERT_TRUE(a.RLOCK());
    EXPECT_EQ(a.DBRLOCKLIST(), (QList<int>{4}));
    EXPECT_TRUE(b.RLOCK(1));
    EXPECT_TRUE(b.RLOCK(3));
    EXPECT_TRUE(b.UNLOCK());
    EXPECT_TRUE(b.DBRLOCKLIST().isEmpty());
    EXPECT_TRUE(a.UNLOCK());
    EXPECT_TRUE(b.FLOCK());
    EXPECT_FALSE(a.RLOCK(2));
    EXPECT_FALSE(a.FLOCK());
    // Appends by others wait for a file lock: a short one ends in time.
    b.UNLOCK();
    EXPECT_TRUE(a.APPEND());
    EXPECT_TRUE(noErrorReported());
    // Exclusive use needs no locks.
    a.CLOSE();
    b.CLOSE();
    DBSERVER e(p, false);
    EXPECT_TRUE(e.RLOCK(1));
    EXPECT_TRUE(e.FLOCK());
}

TEST_F(DbfLocking, RecordLockAfterAFileLockLetsOthersAppend)
{
    // RLOCK() releases every other lock of the object, the file lock's first
    // byte (the append lock) included.
    const QString p = makeMixed(S("fr.dbf"), 3);
    DBSERVER a(p, true), b(p, true);
    ASSERT_TRUE(a.FLOCK());
    a.GOTO(2);
    ASSERT_TRUE(a.RLOCK());
    EXPECT_EQ(a.DBRLOCKLIST(), (QList<int>{2}));
    ASSERT_TRUE(b.APPEND());
    EXPECT_EQ(b.RECNO(), 4);
    EXPECT_TRUE(b.COMMIT());
    EXPECT_FALSE(b.RLOCK(2));
    EXPECT_TRUE(b.RLOCK(1));
    EXPECT_TRUE(noErrorReported());
}

TEST_F(DbfLocking, AppendFromFailsWhenAMemoTextCannotBeStored)
{
    // The memo file's block counter is held by another holder for longer than
    // an appender waits: the copy of a memo text fails, and so does APPENDFROM.
    const QString src = makeMixed(S("msrc.dbf"), 2);
    const QString dst = path(S("mdst.dbf"));
    ASSERT_TRUE(DBSERVER::CREATE(dst, mixedStructure()));
    const int mfd = ::open(QFile::encodeName(path(S("mdst.dbt"))).constData(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(mfd, 0);
    struct flock fl = {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = 1000000000;
    fl.l_len = 1;
    ASSERT_EQ(::fcntl(mfd, F_OFD_SETLK, &fl), 0);
    // The holder never lets go: the engine's 10 s wait is bounded.
    TESTSEAMS::SET(cvd::dbfcore::LockWaitBoundMs()) = iofaults::MemoLockedElsewhere::WAITBOUNDMS;
    DBSERVER d(dst, true);
    EXPECT_FALSE(d.APPENDFROM(src));
    ::close(mfd);
}

TEST_F(DbfLocking, RecordLockRefusedToAnotherProcess)
{
    const QString p = makeMixed(S("rp.dbf"), 3);
    Channel ch;
    const pid_t pid = startChild([&]() {
        DBSERVER t(p, true);
        t.GOTO(2);
        const bool ok = t.RLOCK();
        ch.tellParent(ok ? 'r' : 'f');
        ch.waitParent();
        return 0;
    });
    ASSERT_EQ(ch.waitChild(), 'r');
    DBSERVER t(p, true);
    EXPECT_FALSE(t.RLOCK(2));
    EXPECT_TRUE(NETERR());
    EXPECT_TRUE(t.RLOCK(1));
    EXPECT_TRUE(t.RLOCK(3));
    EXPECT_FALSE(t.FLOCK());
    ch.tellChild('q');
    EXPECT_EQ(waitChild(pid), 0);
    EXPECT_TRUE(t.RLOCK(2));
    EXPECT_TRUE(noErrorReported());
}

TEST_F(DbfLocking, LockSurvivesAnotherObjectOpeningAndClosingTheFile)
{
    const QString p = makeMixed(S("sv.dbf"), 2);
    DBSERVER a(p, true);
    ASSERT_TRUE(a.RLOCK(1));
    {
        DBSERVER b(p, true);
        EXPECT_TRUE(b.USED());
        b.GOTOP();
        FieldValue(b.FIELDGET(S("NAME")));
        b.CLOSE();
    }
    DBSERVER c(p, true);
    EXPECT_FALSE(c.RLOCK(1));
    const pid_t pid = startChild([&]() {
        DBSERVER t(p, true);
        return t.USED() && !t.RLOCK(1) && t.RLOCK(2) ? 0 : 1;
    });
    EXPECT_EQ(waitChild(pid), 0);
    a.CLOSE();
    EXPECT_TRUE(c.RLOCK(1));
}

TEST_F(DbfLocking, AppendsFromTwoProcessesLoseNoRecord)
{
    const QString p = path(S("ap.dbf"));
    ASSERT_TRUE(DBSERVER::CREATE(p, {{S("ID"), QLatin1Char('N'), 6, 0}, {S("TXT"), QLatin1Char('C'), 12, 0}, {S("M"), QLatin1Char('M'), 10, 0}}));
    constexpr int kEach = 400;
    Channel ch;
    auto worker = [&](int who) {
        return [&, who]() {
            DBSERVER t(p, true);
            if (!t.USED())
                return 2;
            ch.waitParent();
            for (int i = 0; i < kEach; ++i) {
                if (!t.APPEND())
                    return 3;
                t.FIELDPUT(S("ID"), who * 1000 + i);
                t.FIELDPUT(S("TXT"), S("w%1 r%2").arg(who).arg(i));
                if (i % 7 == 0)
                    t.FIELDPUT(S("M"), S("memo of %1").arg(who * 1000 + i));
                if (i % 25 == 0)
                    t.COMMIT();      // ends the batch: the other process gets its turn
                if (i % 40 == 0)
                    t.GOBOTTOM();
            }
            return t.CLOSE() ? 0 : 4;
        };
    };
    const pid_t a = startChild(worker(1));
    const pid_t b = startChild(worker(2));
    // A reader in this process while they write.
    DBSERVER reader(p, true, true);
    ch.tellChild('g');
    ch.tellChild('g');
    int seen = 0;
    for (int k = 0; k < 200 && seen < 2 * kEach; ++k) {
        reader.GOBOTTOM();
        seen = std::max(seen, reader.RECCOUNT());
        if (!reader.ISEOF()) {
            EXPECT_GT(FieldValue(reader.FIELDGET(S("ID"))).toInt(), 0);
        }
        usleep(1000);
    }
    EXPECT_EQ(waitChild(a), 0);
    EXPECT_EQ(waitChild(b), 0);
    reader.GOBOTTOM();
    EXPECT_EQ(reader.RECCOUNT(), 2 * kEach);
    QSet<int> ids;
    for (reader.GOTOP(); !reader.ISEOF(); reader.SKIP()) {
        const int id = FieldValue(reader.FIELDGET(S("ID"))).toInt();
        ids.insert(id);
        EXPECT_EQ(FieldValue(reader.FIELDGET(S("TXT"))).toString().trimmed(), S("w%1 r%2").arg(id / 1000).arg(id % 1000));
        if ((id % 1000) % 7 == 0) {
            EXPECT_EQ(FieldValue(reader.FIELDGET(S("M"))).toString(), S("memo of %1").arg(id));
        }
    }
    EXPECT_EQ(ids.size(), 2 * kEach);
    const QByteArray bytes = readBytes(p);
    EXPECT_EQ(uchar(bytes.at(bytes.size() - 1)), 0x1A);
}

TEST_F(DbfLocking, AnAppendWaitsForTheAppendLockOfAnotherProcess)
{
    const QString p = makeMixed(S("wait.dbf"), 1);
    Channel ch;
    const pid_t pid = startChild([&]() {
        DBSERVER t(p, true);
        if (!t.APPEND())          // holds the append lock: a batch goes on
            return 2;
        t.FIELDPUT(S("NAME"), S("child"));
        ch.tellParent('r');
        usleep(300000);
        t.COMMIT();               // ends the batch
        ch.waitParent();
        return 0;
    });
    ASSERT_EQ(ch.waitChild(), 'r');
    DBSERVER t(p, true);
    // The child's batch holds the append lock: this append waits for it and
    // then counts the child's record (the order of the names below shows it).
    ASSERT_TRUE(t.APPEND());
    EXPECT_EQ(t.RECNO(), 3);
    t.FIELDPUT(S("NAME"), S("parent"));
    t.COMMIT();
    ch.tellChild('q');
    EXPECT_EQ(waitChild(pid), 0);
    QStringList names;
    for (t.GOTOP(); !t.ISEOF(); t.SKIP())
        names << FieldValue(t.FIELDGET(S("NAME"))).toString().trimmed();
    EXPECT_EQ(names, (QStringList{S("name1"), S("child"), S("parent")}));

    // A file lock held elsewhere holds appends off in the same way.
    DBSERVER holder(p, true);
    ASSERT_TRUE(holder.FLOCK());
    const pid_t second = startChild([&]() {
        DBSERVER u(p, true);
        return u.APPEND() ? 0 : 1;
    });
    usleep(300000);
    holder.UNLOCK();
    EXPECT_EQ(waitChild(second), 0);
}

TEST_F(DbfLocking, CountersIncrementedUnderLocksLoseNoUpdate)
{
    // Each process reads the counter once, then increments it again and again
    // under a lock: what it holds after the lock is granted is the record as
    // the file has it, not as it was read before.
    struct Case {
        const char* lock;
        int processes;
    };
    const QList<Case> cases = {{"RLOCK()", 2}, {"RLOCK()", 4}, {"RLOCK(1)", 2}, {"FLOCK()", 2}};
    for (int k = 0; k < cases.size(); ++k) {
        const Case& c = cases.at(k);
        SCOPED_TRACE(c.lock);
        SCOPED_TRACE(c.processes);
        const QString p = path(S("counter%1.dbf").arg(k));
        ASSERT_TRUE(DBSERVER::CREATE(p, {{S("N"), QLatin1Char('N'), 8, 0}, {S("WHO"), QLatin1Char('C'), 4, 0}}));
        {
            DBSERVER t(p, false);
            ASSERT_TRUE(t.APPEND());
            ASSERT_TRUE(t.FIELDPUT(S("N"), 0));
        }
        constexpr int kEach = 1000;
        const std::string lock = c.lock;
        Channel ch;
        QList<pid_t> pids;
        for (int w = 0; w < c.processes; ++w) {
            pids << startChild([&, w]() {
                DBSERVER t(p, true);
                if (!t.USED() || !t.GOTO(1))
                    return 2;
                ch.waitParent();
                for (int i = 0; i < kEach; ++i) {
                    for (;;) {
                        const bool got = lock == "RLOCK()" ? t.RLOCK() : lock == "RLOCK(1)" ? t.RLOCK(1) : t.FLOCK();
                        if (got)
                            break;
                        usleep(20);
                    }
                    if (!t.FIELDPUT(S("N"), FieldValue(t.FIELDGET(S("N"))).toInt() + 1) || !t.FIELDPUT(S("WHO"), S("w%1").arg(w)))
                        return 3;
                    if (!t.UNLOCK())
                        return 4;
                    if (i % 16 == 0)
                        usleep(100);   // let the others in
                }
                return 0;
            });
        }
        for (int w = 0; w < c.processes; ++w)
            ch.tellChild('g');
        for (const pid_t pid : pids)
            EXPECT_EQ(waitChild(pid), 0);
        DBSERVER t(p, true, true);
        t.GOTO(1);
        EXPECT_EQ(FieldValue(t.FIELDGET(S("N"))).toInt(), c.processes * kEach);
    }
}

TEST_F(DbfLocking, ARecordReadAgainUnderALockKeepsItsPlaceInTheOrder)
{
    // Another process changed the key of the current record: once the lock
    // reads it again, the controlling order holds it once, under its new key.
    const QString p = makeMixed(S("ord.dbf"), 3);
    DBSERVER a(p, true);
    ASSERT_TRUE(a.CREATEINDEX(path(S("ord.ntx")), S("NAME")));
    ASSERT_EQ(a.RECNO(), 1);
    const pid_t pid = startChild([&]() {
        DBSERVER b(p, true);
        return b.GOTO(1) && b.RLOCK() && b.FIELDPUT(S("NAME"), S("zzz")) && b.UNLOCK() ? 0 : 1;
    });
    ASSERT_EQ(waitChild(pid), 0);
    ASSERT_TRUE(a.RLOCK());
    EXPECT_EQ(FieldValue(a.FIELDGET(S("NAME"))).toString().trimmed(), S("zzz"));
    ASSERT_TRUE(a.FIELDPUT(S("N"), 7));
    ASSERT_TRUE(a.UNLOCK());
    QStringList order;
    for (a.GOTOP(); !a.ISEOF(); a.SKIP())
        order << FieldValue(a.FIELDGET(S("NAME"))).toString().trimmed();
    EXPECT_EQ(order, (QStringList{S("name2"), S("name3"), S("zzz")}));
}
