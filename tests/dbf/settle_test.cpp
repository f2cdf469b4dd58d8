// How openers, readers and writers meet a dead writer's journal: one rolled
// back that can be neither removed nor emptied keeps every write of its
// tables off, so that no opening puts old records back over anything told
// done; a reader never reads a table while another opener puts its records
// back; a refusal is told only once the locks are let go; an empty journal
// (a share that would not let it go) is nothing to a reader.
#include "fixture.h"
#include "support/fieldvalue.h"

#include "platform/dbf/dbfcore.h"
#include "platform/dbf/journal.h"
#include "platform/dbf/testhook_p.h"
#include "platform/sys/sys.h"
#include "support/iofaults.h"

#include <QDir>

#include <cstring>
#include <functional>

#include <fcntl.h>
#include <sys/stat.h>

using namespace dbftest;

namespace settletest {

DBSTRUCTURE settleStructure()
{
    return {{S("NAME"), QLatin1Char('C'), 20, 0}, {S("M1"), QLatin1Char('M'), 10, 0}};
}

QStringList settleRows(const QString& table)
{
    DBSERVER t(table, true, true);
    QStringList out;
    for (t.GOTOP(); !t.ISEOF(); t.SKIP())
        out << S("%1|%2").arg(FieldValue(t.FIELDGET(S("NAME"))).toString().trimmed(), FieldValue(t.FIELDGET(S("M1"))).toString());
    return out;
}

QStringList settleJournals(const QString& folder)
{
    return QDir(folder).entryList({S("*.cvdunit"), S("*.cvdunitref")}, QDir::Files | QDir::Hidden);
}

// Whether another holder could take the table's writer lock now: a
// descriptor of its own (an open-file-description lock of another
// description meets every other, in this process too).
bool writerLockFree(const QString& table)
{
    const int fd = ::open(QFile::encodeName(table).constData(), O_RDWR);
    if (fd < 0)
        return false;
    const bool free = cvd::dbfcore::lockRegion(fd, true, cvd::dbfcore::kWriterLockPos, 1) == cvd::dbfcore::LockResult::Ok;
    ::close(fd);
    return free;
}

struct FileMark {
    bool exists = false;
    ino_t ino = 0;
    qint64 size = -1;
    qint64 mtimeNs = 0;
    qint64 ctimeNs = 0;
    bool operator==(const FileMark&) const = default;
};

FileMark settleMark(const QString& file)
{
    struct stat st;
    if (::lstat(QFile::encodeName(file).constData(), &st) != 0)
        return {};
    return {true, st.st_ino, qint64(st.st_size), qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
            qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec};
}

} // namespace settletest

using namespace settletest;

class DbfSettle : public DbfTest {
protected:
    QString table, second;
    QStringList before, secondBefore;

    void SetUp() override
    {
        DbfTest::SetUp();
        table = path(S("five.dbf"));
        second = path(S("second.dbf"));
        for (const QString& t : {table, second}) {
            ASSERT_TRUE(DBSERVER::CREATE(t, settleStructure()));
            DBSERVER w(t, false);
            for (int i = 1; i <= 4; ++i) {
                ASSERT_TRUE(w.APPEND());
                w.FIELDPUT(S("NAME"), S("%1%2").arg(t == table ? S("old") : S("other")).arg(i));
                w.FIELDPUT(S("M1"), S("text %1").arg(i));
            }
        }
        before = settleRows(table);
        secondBefore = settleRows(second);
    }

    // A writer killed with its change of records 1 to 3 (and, with
    // `twoTables`, record 1 of the second table, one unit) on the disk and
    // its journal holding it.
    void deadWriter(bool twoTables)
    {
        const pid_t pid = startChild([&]() {
            killAt("unit:data-synced");
            DBSERVER t(table, true), s(second, true);
            DBUNIT unit;
            DBUNIT::TABLERECORDS tables{{&t, {1, 2, 3}}};
            if (twoTables)
                tables.append({&s, {1}});
            if (!unit.BEGIN(tables))
                return 1;
            DBSERVER::RECORDCHANGES changes;
            for (int r = 1; r <= 3; ++r)
                changes.append({r, {{S("NAME"), S("dead%1").arg(r)}}});
            if (!t.PUTRECORDS(changes))
                return 2;
            if (twoTables && !s.PUTRECORDS({{1, {{S("NAME"), S("dead-other")}}}}))
                return 3;
            return unit.COMMIT() ? 0 : 4;
        });
        bool killed = false;
        waitChild(pid, &killed);
        ASSERT_TRUE(killed);
        ASSERT_TRUE(settleJournals(dir.path()).contains(S("five.dbf.cvdunit")));
    }

    QStringList toldTexts() const
    {
        QStringList out;
        for (const ERRORINFO& e : errors())
            out << e.DESCRIPTION;
        return out;
    }
};

// A journal rolled back that the share lets be neither removed nor emptied
// stays, and each opening puts its records back again: every write of its
// table is refused meanwhile, naming the journal and why, so that nothing
// told done is taken back by a later opening.
TEST_F(DbfSettle, AJournalThatStaysAfterItsRollBackKeepsEveryWriteOff)
{
    deadWriter(false);
    const QString journal = path(S("five.dbf.cvdunit"));
    {
        const iofaults::UnremovableFiles share(".cvdunit", true);
        {
            DBSERVER t(table, true);
            ASSERT_TRUE(t.USED());
            ASSERT_TRUE(t.GOTO(1));
            EXPECT_EQ(FieldValue(t.FIELDGET(S("NAME"))).toString().trimmed(), S("old1"));
        }
        ASSERT_TRUE(QFileInfo(journal).size() > 0);
        struct CASE {
            const char* WHAT;
            std::function<bool(DBSERVER&)> WRITE;
        };
        const CASE cases[] = {
            {"a record written back by COMMIT",
             [](DBSERVER& w) { return w.GOTO(1) && w.FIELDPUT(S("NAME"), S("kept?")) && w.COMMIT(); }},
            {"a deletion", [](DBSERVER& w) { return w.GOTO(2) && w.DELETE() && w.COMMIT(); }},
            {"an append", [](DBSERVER& w) { return w.APPEND() && w.FIELDPUT(S("NAME"), S("added")) && w.COMMIT(); }},
            {"a change of records", [](DBSERVER& w) { return w.PUTRECORDS({{4, {{S("NAME"), S("changed")}}}}); }},
            {"a unit",
             [](DBSERVER& w) {
                 DBUNIT unit;
                 return unit.BEGIN({{&w, {1}}}) && w.PUTRECORDS({{1, {{S("NAME"), S("unit")}}}}) && unit.COMMIT();
             }},
        };
        for (const CASE& c : cases) {
            SCOPED_TRACE(c.WHAT);
            DBSERVER t(table, true);
            ASSERT_TRUE(t.USED());
            EXPECT_FALSE(c.WRITE(t));
            t.CLOSE();
            EXPECT_EQ(settleRows(table), before);
        }
        {
            // What it says names the journal and why.
            DBSERVER t(table, true);
            DBUNIT unit;
            EXPECT_FALSE(unit.BEGIN({{&t, {1}}}));
            EXPECT_TRUE(unit.LASTERROR().contains(journal)) << unit.LASTERROR().toStdString();
            EXPECT_TRUE(unit.LASTERROR().contains(S("cannot be retired"))) << unit.LASTERROR().toStdString();
            ASSERT_TRUE(t.GOTO(3));
            t.FIELDPUT(S("NAME"), S("w"));
            EXPECT_FALSE(t.COMMIT());
            EXPECT_TRUE(t.LASTERROR().contains(journal)) << t.LASTERROR().toStdString();
        }
        // Nor may a user take the table for itself (and pack or zap it).
        DBSERVER exclusive(table, false);
        EXPECT_FALSE(exclusive.USED());
        EXPECT_TRUE(exclusive.LASTERROR().contains(journal)) << exclusive.LASTERROR().toStdString();
        // The journal's own telling: once.
        int told = 0;
        for (const ERRORINFO& e : errors())
            told += e.OPERATION == S("ROLLBACK") ? 1 : 0;
        EXPECT_EQ(told, 1) << toldTexts().join(S("\n")).toStdString();
        // No write it kept off tells it again: the refusal is told once in
        // all, whichever write met it.
        int naming = 0;
        for (const ERRORINFO& e : errors())
            naming += e.DESCRIPTION.contains(journal) ? 1 : 0;
        EXPECT_EQ(naming, 1) << toldTexts().join(S("\n")).toStdString();
        EXPECT_EQ(settleRows(table), before);
    }
    // Once the share lets it go, the next opening rolls it back for the
    // last time: what it finds is what was there, nothing having been told
    // done meanwhile.
    EXPECT_EQ(settleRows(table), before);
    EXPECT_TRUE(settleJournals(dir.path()).isEmpty()) << settleJournals(dir.path()).join(S(" ")).toStdString();
    DBSERVER t(table, true);
    ASSERT_TRUE(t.GOTO(1));
    ASSERT_TRUE(t.FIELDPUT(S("NAME"), S("written")));
    EXPECT_TRUE(t.COMMIT()) << t.LASTERROR().toStdString();
}

// A dead writer's change put back under an object that had the table open:
// what the object held of the header before is not taken for the table's
// when the header cannot be read again. The lock or write that met the
// roll-back refuses, naming the file and the cause, and reads or writes
// nothing; once the header reads, the same object goes on from the table as
// it is.
TEST_F(DbfSettle, AnObjectWhoseHeaderCannotBeReadAfterARollBackUnderItGoesNoFurther)
{
    const QString eio = QString::fromLocal8Bit(std::strerror(EIO));
    const QByteArray a = readBytes(table), am = readBytes(path(S("five.dbt")));
    struct CASE {
        const char* WHAT;
        bool READONLY;
        std::function<bool(DBSERVER&)> ACT;
        const char* NOTHING;
    };
    const CASE cases[] = {
        {"a reader's hold of the appends", true, [](DBSERVER& t) { return t.HOLDAPPENDS(); }, "nothing was read"},
        {"a reader's record locks", true, [](DBSERVER& t) { return t.LOCKRECORDS({1, 2}, true); }, "nothing was read"},
        {"a hold of the writers", true, [](DBSERVER& t) { return t.HOLDWRITERS(); }, "nothing was read"},
        {"a change of records", false,
         [](DBSERVER& t) { return t.PUTRECORDS({{4, {{S("NAME"), S("changed")}}}}); }, "nothing was written"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.WHAT);
        ASSERT_TRUE(writeBytes(table, a));
        ASSERT_TRUE(writeBytes(path(S("five.dbt")), am));
        DBSERVER t(table, true, c.READONLY);
        ASSERT_TRUE(t.USED());
        deadWriter(false);
        bool done = true;
        int failed = 0;
        {
            // Every read of the header fails (EIO) meanwhile.
            const iofaults::FailingRead header("five.dbf", 32, 0);
            done = c.ACT(t);
            failed = header.failed();
        }
        EXPECT_GE(failed, 1);
        EXPECT_FALSE(done);
        const QString told = t.LASTERROR();
        EXPECT_TRUE(told.contains(table) && told.contains(S("header")) && told.contains(eio)
                    && told.contains(QLatin1String(c.NOTHING)))
            << told.toStdString();
        // The change was put back, and nothing more written.
        EXPECT_EQ(settleRows(table), before);
        EXPECT_TRUE(settleJournals(dir.path()).isEmpty()) << settleJournals(dir.path()).join(S(" ")).toStdString();
        EXPECT_TRUE(c.ACT(t)) << t.LASTERROR().toStdString();
        EXPECT_EQ(t.RECCOUNT(), 4);
        ASSERT_TRUE(t.GOTO(1));
        EXPECT_EQ(FieldValue(t.FIELDGET(S("NAME"))).toString().trimmed(), S("old1"));
    }
}

// A reader holding off writers (HOLDWRITERS) of a table whose rolled-back
// journal stays: the hold is had at once (the journal keeps every write off,
// its records put back), the table reads as before the dead writer's change,
// and the holder's record and append locks meanwhile do not wait on its own
// hold to settle the journal again.
TEST_F(DbfSettle, AReaderHoldsOffWritersOfATableWhoseJournalStays)
{
    deadWriter(false);
    const iofaults::UnremovableFiles share(".cvdunit", true);
    TESTSEAMS::SET(cvd::dbfcore::LockWaitBoundMs()) = 200;
    DBSERVER holder(table, true, true);
    ASSERT_TRUE(holder.USED());
    NETERR(false);
    ASSERT_TRUE(holder.HOLDWRITERS()) << holder.LASTERROR().toStdString();
    EXPECT_FALSE(settleJournals(dir.path()).isEmpty());
    EXPECT_TRUE(holder.LOCKRECORDS({1, 2, 3}, true)) << holder.LASTERROR().toStdString();
    EXPECT_TRUE(holder.HOLDAPPENDS()) << holder.LASTERROR().toStdString();
    EXPECT_TRUE(holder.RLOCK(4)) << holder.LASTERROR().toStdString();
    EXPECT_FALSE(NETERR());
    QStringList names;
    for (holder.GOTOP(); !holder.ISEOF(); holder.SKIP())
        names << FieldValue(holder.FIELDGET(S("NAME"))).toString().trimmed();
    holder.UNLOCK();
    holder.CLOSE();
    QStringList old;
    for (const QString& row : before)
        old << row.section(QLatin1Char('|'), 0, 0);
    EXPECT_EQ(names, old);
}

// A writer's own change rolled back whose journal cannot go: its tables
// refuse every write after, in exclusive use too (where nobody else's
// opening would have settled it first).
TEST_F(DbfSettle, AChangeRolledBackWhoseJournalStaysRefusesTheWritesAfterIt)
{
    for (const bool shared : {true, false}) {
        SCOPED_TRACE(shared ? "shared" : "exclusive");
        {
            const iofaults::UnremovableFiles share(".cvdunit", true);
            DBSERVER t(table, shared);
            ASSERT_TRUE(t.USED()) << t.STATUS().toStdString();
            DBUNIT unit;
            ASSERT_TRUE(unit.BEGIN({{&t, {1}}}));
            ASSERT_TRUE(t.PUTRECORDS({{1, {{S("NAME"), S("undone")}}}}));
            EXPECT_TRUE(unit.ROLLBACK());
            EXPECT_TRUE(unit.LASTERROR().contains(S("nothing is written"))) << unit.LASTERROR().toStdString();
            if (!shared) {
                // Nor is the table replaced under it.
                EXPECT_FALSE(t.PACK());
                EXPECT_TRUE(t.LASTERROR().contains(S("five.dbf.cvdunit"))) << t.LASTERROR().toStdString();
                EXPECT_FALSE(t.ZAP());
                EXPECT_TRUE(t.LASTERROR().contains(S("five.dbf.cvdunit"))) << t.LASTERROR().toStdString();
            }
            EXPECT_FALSE(t.APPEND() && t.FIELDPUT(S("NAME"), S("after")) && t.COMMIT());
            EXPECT_FALSE(t.GOTO(2) && t.FIELDPUT(S("NAME"), S("after")) && t.COMMIT());
            EXPECT_TRUE(t.LASTERROR().contains(S("five.dbf.cvdunit"))) << t.LASTERROR().toStdString();
        }
        EXPECT_EQ(settleRows(table), before);
        EXPECT_TRUE(settleJournals(dir.path()).isEmpty());
    }
}

// A refusal is told only once every lock of the settling, and the writer
// lock of the caller, are let go: while the box is up, another holder takes
// the table's writer lock at once (and is not told the table is being
// changed).
TEST_F(DbfSettle, ARefusalIsToldAfterTheLocksAreLetGo)
{
    struct CASE {
        const char* WHAT;
        bool TWOTABLES;
        bool OPEN_FIRST;   // the table open before the journal is found, written through
        bool CUT;          // the table cut shorter than the journal says it was: refused before any write
    };
    const CASE cases[] = {
        {"stays, found by the opening", false, false, false},
        {"stays, found by a write", false, true, false},
        {"stays, a unit of two tables, found by a write", true, true, false},
        {"does not fit its table, found by the opening", false, false, true},
        {"does not fit its table, a unit of two tables, found by a write", true, true, true},
    };
    const QByteArray a = readBytes(table), am = readBytes(path(S("five.dbt"))), b = readBytes(second);
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.WHAT);
        ASSERT_TRUE(writeBytes(table, a));
        ASSERT_TRUE(writeBytes(path(S("five.dbt")), am));
        ASSERT_TRUE(writeBytes(second, b));
        for (const QString& f : settleJournals(dir.path()))
            QFile::remove(path(f));
        std::optional<DBSERVER> early;
        if (c.OPEN_FIRST)
            early.emplace(table, true);
        deadWriter(c.TWOTABLES);
        if (c.CUT) {
            ASSERT_EQ(::truncate(QFile::encodeName(table).constData(), 200), 0);
        }
        errors().clear();
        QList<bool> freeWhileTold;
        const QString t1 = table, t2 = second;
        const bool two = c.TWOTABLES;
        TESTSEAMS::SET(ErrorUi()) = [&freeWhileTold, t1, t2, two](const ERRORINFO& e) {
            errors().append(e);
            freeWhileTold << (writerLockFree(t1) && (!two || writerLockFree(t2)));
            return ErrorChoice::Ignore;
        };
        {
            std::optional<iofaults::UnremovableFiles> share;
            if (!c.CUT)
                share.emplace(".cvdunit", true);
            if (c.OPEN_FIRST) {
                ASSERT_TRUE(early->GOTO(1));
                early->FIELDPUT(S("NAME"), S("w"));
                EXPECT_FALSE(early->COMMIT());
                early.reset();
            } else {
                DBSERVER t(table, true);
                // (A table cut short is not opened.)
                EXPECT_EQ(t.USED(), !c.CUT);
            }
        }
        int journalTold = 0;
        for (const ERRORINFO& e : errors())
            journalTold += e.OPERATION == S("ROLLBACK") ? 1 : 0;
        EXPECT_EQ(journalTold, 1) << toldTexts().join(S("\n")).toStdString();
        EXPECT_FALSE(freeWhileTold.contains(false)) << toldTexts().join(S("\n")).toStdString();
        if (!c.CUT) {
            EXPECT_EQ(settleRows(table), before);
        }
    }
}

// A reader that finds another opener putting a dead writer's records back
// waits for it as for a lock: it reads the set whole as it was before the
// dead change, never part old and part new, nor the dead change itself.
TEST_F(DbfSettle, AReaderNeverReadsAHalfRollBack)
{
    const QByteArray a = readBytes(table), am = readBytes(path(S("five.dbt"))), b = readBytes(second);
    for (const bool readerOpensFirst : {false, true}) {
        SCOPED_TRACE(readerOpensFirst ? "reader open before" : "reader opens during the roll-back");
        ASSERT_TRUE(writeBytes(table, a));
        ASSERT_TRUE(writeBytes(path(S("five.dbt")), am));
        ASSERT_TRUE(writeBytes(second, b));
        std::optional<DBSERVER> r1, r2;
        if (readerOpensFirst) {
            r1.emplace(table, true, true);
            r2.emplace(second, true, true);
        }
        deadWriter(true);
        // Another workstation puts the records back, slowly: it stops for
        // 4.5 s after the first table's records are back (longer than two
        // moments of a reader that would read anyway after one).
        Channel channel;
        const pid_t settler = startChild([&]() {
            stopAt(&channel, "settle:image-written", 1, 4500, false);
            DBSERVER t(table, true, true);
            return t.USED() ? 0 : 1;
        });
        ASSERT_EQ(channel.waitChild(), 'p');
        if (!readerOpensFirst) {
            r1.emplace(table, true, true);
            r2.emplace(second, true, true);
        }
        QStringList seen;
        bool read = true;
        // The second table first: its records are put back last.
        for (DBSERVER* r : {&*r2, &*r1}) {
            read = read && r->USED() && r->HOLDAPPENDS() && r->LOCKRECORDS({1, 2}, true);
            if (read && r->GOTO(1))
                seen << FieldValue(r->FIELDGET(S("NAME"))).toString().trimmed();
        }
        EXPECT_EQ(waitChild(settler), 0);
        EXPECT_TRUE(read) << r1->LASTERROR().toStdString() << r2->LASTERROR().toStdString();
        EXPECT_EQ(seen, QStringList({S("other1"), S("old1")}));
        r1.reset();
        r2.reset();
        EXPECT_EQ(settleRows(table), before);
        EXPECT_EQ(settleRows(second), secondBefore);
        EXPECT_TRUE(settleJournals(dir.path()).isEmpty()) << settleJournals(dir.path()).join(S(" ")).toStdString();
    }
}

// A reader that finds the settling stay under way past the usual wait
// gives up, reading nothing, and says why.
TEST_F(DbfSettle, AReaderGivesUpTrulyWhenTheRollBackStaysUnderWay)
{
    DBSERVER reader(table, true, true);
    ASSERT_TRUE(reader.USED());
    deadWriter(false);
    // Another holder settling the journal: both its bytes held.
    const int j = ::open(QFile::encodeName(path(S("five.dbf.cvdunit"))).constData(), O_RDWR);
    ASSERT_GE(j, 0);
    ASSERT_EQ(cvd::dbfcore::lockRegion(j, true, 0, 2), cvd::dbfcore::LockResult::Ok);
    TESTSEAMS::SET(cvd::dbfcore::LockWaitBoundMs()) = 100;
    QStringList shown;
    TESTSEAMS::SET(BusyWaitUi()) = [&shown](const QString& text) { shown << text; };
    NETERR(false);
    EXPECT_FALSE(reader.HOLDAPPENDS());
    // Told in the status bar while it waited, and no more after.
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_TRUE(shown.first().contains(S("five.dbf"))) << shown.first().toStdString();
    EXPECT_EQ(shown.last(), QString());
    EXPECT_TRUE(NETERR());
    EXPECT_TRUE(reader.LASTERROR().contains(S("being undone"))) << reader.LASTERROR().toStdString();
    EXPECT_FALSE(reader.LOCKRECORDS({1}, true));
    EXPECT_TRUE(reader.DBRLOCKLIST().isEmpty());
    DBSERVER opener(table, true, true);
    EXPECT_FALSE(opener.USED());
    ::close(j);
    EXPECT_TRUE(reader.HOLDAPPENDS()) << reader.LASTERROR().toStdString();
    ASSERT_TRUE(reader.GOTO(1));
    EXPECT_EQ(FieldValue(reader.FIELDGET(S("NAME"))).toString().trimmed(), S("old1"));
}

// An emptied journal (a share that would not let it go) is nothing to a
// reader: it neither waits for the table's writer lock nor writes the
// journal or the folder, whether or not that lock is free. With a pointer
// naming it (a writer killed after its pointer, before its journal held
// anything) the reader never waits either: while the writer locks are held
// elsewhere (a live writer may be making the journal) it touches nothing;
// once they are free the journal and the pointer are removed.
TEST_F(DbfSettle, AnEmptyJournalIsNothingToAReader)
{
    const QString journal = path(S("five.dbf.cvdunit"));
    const QString pointer = path(S("second.dbf.cvdunitref"));
    ASSERT_TRUE(writeBytes(journal, QByteArray()));
    int waits = 0;
    static int* counter = nullptr;
    counter = &waits;
    DbSetTestHook([](const char* point) {
        if (QByteArray(point) == "settle:waiting" || QByteArray(point) == "lock:waiting")
            ++*counter;
    });
    const struct {
        const char* WHAT;
        bool POINTER;
        bool WRITERBUSY;
        bool REMOVED;
    } cases[] = {
        {"the journal alone, the writer lock free", false, false, false},
        {"the journal alone, the writer lock held elsewhere", false, true, false},
        {"with a pointer, the writer lock held elsewhere", true, true, false},
        {"with a pointer, the writer lock free", true, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.WHAT);
        if (c.POINTER) {
            ASSERT_TRUE(writeBytes(pointer, cvd::dbfcore::journal::encodePointer(
                                                {S("five.dbf.cvdunit"), QByteArray("0123456789abcdef")})));
        }
        const FileMark j = settleMark(journal), p = settleMark(pointer);
        ASSERT_TRUE(j.exists);
        ASSERT_EQ(p.exists, c.POINTER);
        QList<int> holders;
        if (c.WRITERBUSY)
            for (const QString& t : {table, second}) {
                holders << ::open(QFile::encodeName(t).constData(), O_RDWR);
                ASSERT_EQ(cvd::dbfcore::lockRegion(holders.last(), true, cvd::dbfcore::kWriterLockPos, 1),
                          cvd::dbfcore::LockResult::Ok);
            }
        for (const QString& t : {table, second}) {
            DBSERVER r(t, true, true);
            ASSERT_TRUE(r.USED());
            EXPECT_TRUE(r.HOLDAPPENDS()) << r.LASTERROR().toStdString();
            EXPECT_TRUE(r.LOCKRECORDS({1, 2}, true)) << r.LASTERROR().toStdString();
            EXPECT_TRUE(r.RLOCK(3));
        }
        for (int h : std::as_const(holders))
            ::close(h);
        EXPECT_EQ(waits, 0);
        if (c.REMOVED) {
            EXPECT_FALSE(settleMark(journal).exists);
            EXPECT_FALSE(settleMark(pointer).exists);
        } else {
            EXPECT_TRUE(settleMark(journal) == j);
            EXPECT_TRUE(settleMark(pointer) == p);
        }
    }
    DbSetTestHook(nullptr);
    EXPECT_TRUE(errors().isEmpty());
    EXPECT_EQ(settleRows(table), before);
}
