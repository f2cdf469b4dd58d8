// A change of several records as one unit (PUTRECORDS, DBUNIT): a writer
// killed at any point of the change leaves the table, on its next opening,
// wholly old or wholly new; a journal that is damaged or planted writes
// nothing outside its own table; a put-back that itself fails keeps every
// memo block that a record may name; a reader's locks wait for a writer's,
// a reader holding off appends finds a unit's appended records all or
// none, and a reader holding off writers reads a unit wholly before or after
// it.
#include "fixture.h"
#include "support/fieldvalue.h"

#include "platform/dbf/dbfcore.h"
#include "platform/dbf/journal.h"
#include "platform/dbf/testhook_p.h"
#include "support/iofaults.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <fcntl.h>

using namespace dbftest;

namespace {

DBSTRUCTURE memoTable()
{
    return {{S("NAME"), QLatin1Char('C'), 20, 0}, {S("M1"), QLatin1Char('M'), 10, 0}, {S("M2"), QLatin1Char('M'), 10, 0}};
}

// One line per record: name and both memo texts (the texts shortened).
QStringList unitRows(const QString& table, QString* status = nullptr)
{
    DBSERVER t(table, true, true);
    if (status)
        *status = t.STATUS();
    QStringList out;
    for (t.GOTOP(); !t.ISEOF(); t.SKIP())
        out << S("%1|%2|%3").arg(FieldValue(t.FIELDGET(S("NAME"))).toString().trimmed(), FieldValue(t.FIELDGET(S("M1"))).toString().left(40),
                                 FieldValue(t.FIELDGET(S("M2"))).toString().left(40));
    return out;
}

QStringList unitFiles(const QString& folder)
{
    return QDir(folder).entryList({S("*.cvdunit"), S("*.cvdunitref")}, QDir::Files | QDir::Hidden);
}

DBSERVER::RECORDCHANGES fiveChanges()
{
    DBSERVER::RECORDCHANGES changes;
    for (int r = 1; r <= 5; ++r)
        changes.append({r, {{S("NAME"), S("new%1").arg(r)},
                            {S("M1"), S("new first %1 ").arg(r) + QString(700, QLatin1Char('a'))},
                            {S("M2"), S("new second %1").arg(r)}}});
    return changes;
}

// The same rows as python3-dbf reads them; empty when it is not installed.
QStringList pythonRows(const QString& folder, const QString& table)
{
    QProcess probe;
    probe.start(S("/usr/bin/python3"), {S("-c"), S("import dbf")});
    if (!probe.waitForFinished(60000) || probe.exitCode() != 0)
        return {};
    const QString script = folder + S("/rows.py");
    writeBytes(script, "import sys, dbf\n"
                       "t = dbf.Table(sys.argv[1]); t.open(dbf.READ_ONLY)\n"
                       "for r in t:\n"
                       "    print('%s|%s|%s' % (r.name.strip(), r.m1[:40], r.m2[:40]))\n");
    QProcess p;
    p.start(S("/usr/bin/python3"), {script, table});
    if (!p.waitForFinished(120000) || p.exitCode() != 0)
        return {S("<python failed: %1>").arg(QString::fromUtf8(p.readAllStandardError()))};
    return QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Turns every later write to `file` through this process's descriptors
// into a failure (a disk or share that keeps returning errors): the
// descriptors are replaced by read-only ones of the same file.
void failWritesFrom(const QString& file)
{
    const QDir fds(S("/proc/self/fd"));
    for (const QString& n : fds.entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot)) {
        if (QFileInfo(fds.filePath(n)).symLinkTarget() != QFileInfo(file).absoluteFilePath())
            continue;
        const int ro = ::open(QFile::encodeName(file).constData(), O_RDONLY);
        ::dup2(ro, n.toInt());
        ::close(ro);
    }
}

// A journal with a right sum naming each file with its old size and one
// range of 16 bytes "Z" at its start.
QByteArray plantedJournal(const QList<QPair<QString, qint64>>& files)
{
    QByteArray b = "CVDUNIT1";
    auto add32 = [&](quint32 v) {
        char c[4];
        cvd::dbfcore::put32(c, v);
        b.append(c, 4);
    };
    add32(quint32(files.size()));
    for (const auto& f : files) {
        const QByteArray p = f.first.toUtf8();
        add32(quint32(p.size()));
        b.append(p);
        add32(quint32(f.second)), add32(0);
        add32(0);
        add32(1);
        add32(0), add32(0);
        add32(16);
        b.append(QByteArray(16, 'Z'));
    }
    const quint64 h = cvd::dbfcore::journal::checksum(b.constData(), b.size());
    add32(quint32(h & 0xFFFFFFFFu)), add32(quint32(h >> 32));
    return b;
}

} // namespace

class DbfUnit : public DbfTest {
protected:
    QString table;
    QStringList before;

    void SetUp() override
    {
        DbfTest::SetUp();
        table = path(S("five.dbf"));
        ASSERT_TRUE(DBSERVER::CREATE(table, memoTable()));
        DBSERVER t(table, false);
        for (int i = 1; i <= 6; ++i) {
            ASSERT_TRUE(t.APPEND());
            t.FIELDPUT(S("NAME"), S("old%1").arg(i));
            t.FIELDPUT(S("M1"), S("old first %1").arg(i));
            t.FIELDPUT(S("M2"), S("old second %1").arg(i));
        }
        t.CLOSE();
        before = unitRows(table);
    }
};

TEST_F(DbfUnit, FiveRecordsKilledAtEveryWritePointAreWhollyOldOrWhollyNew)
{
    struct POINT {
        const char* NAME;
        int HIT;
        bool COMMITTED;
    };
    QList<POINT> points = {{"unit:journal-written", 1, false}};
    for (int hit = 1; hit <= 5; ++hit) {
        points.append({"putrecord:memo-written", hit, false});
        points.append({"putrecord:record-written", hit, false});
    }
    points.append({"unit:data-synced", 1, false});
    points.append({"unit:committed", 1, true});
    const QByteArray dbf = readBytes(table), dbt = readBytes(path(S("five.dbt")));
    QStringList after;
    {
        DBSERVER probe(table, true);
        ASSERT_TRUE(probe.PUTRECORDS(fiveChanges()));
        probe.CLOSE();
        after = unitRows(table);
        ASSERT_NE(after, before);
    }
    for (const POINT& point : points) {
        SCOPED_TRACE(std::string(point.NAME) + " #" + std::to_string(point.HIT));
        ASSERT_TRUE(writeBytes(table, dbf));
        ASSERT_TRUE(writeBytes(path(S("five.dbt")), dbt));
        const pid_t pid = startChild([&]() {
            killAt(point.NAME, point.HIT);
            DBSERVER t(table, true);
            t.PUTRECORDS(fiveChanges());
            return 0;
        });
        bool killed = false;
        waitChild(pid, &killed);
        EXPECT_TRUE(killed);
        // python3-dbf reads the files as the killed writer left them only
        // once the engine has opened them (the opener rolls back).
        QString status;
        EXPECT_EQ(unitRows(table, &status), point.COMMITTED ? after : before);
        EXPECT_TRUE(status.isEmpty()) << status.toStdString();
        EXPECT_TRUE(unitFiles(dir.path()).isEmpty()) << unitFiles(dir.path()).join(S(" ")).toStdString();
        const QStringList py = pythonRows(dir.path(), table);
        if (!py.isEmpty()) {
            EXPECT_EQ(py, point.COMMITTED ? after : before);
        }
        // And the table takes the change afterwards.
        DBSERVER again(table, true);
        EXPECT_TRUE(again.PUTRECORDS(fiveChanges()));
        again.CLOSE();
        EXPECT_EQ(unitRows(table), after);
    }
}

// One record (PUTRECORD, an existing record or one just appended) is the
// change of several with one record: killed at any point of its write, the
// table is on its next opening byte for byte as it was or wholly changed.
TEST_F(DbfUnit, OneRecordKilledAtEveryWritePointIsWhollyOldOrWhollyNew)
{
    const char* points[] = {"unit:journal-written", "putrecord:memo-written", "putrecord:record-written",
                            "unit:data-synced", "unit:committed"};
    const QByteArray dbf = readBytes(table), dbt = readBytes(path(S("five.dbt")));
    for (const bool appended : {false, true}) {
        auto change = [&](DBSERVER& t) {
            if (appended)
                t.APPEND();
            else
                t.GOTO(2);
            return t.PUTRECORD(fiveChanges().at(1).second);
        };
        ASSERT_TRUE(writeBytes(table, dbf));
        ASSERT_TRUE(writeBytes(path(S("five.dbt")), dbt));
        QByteArray after;
        {
            DBSERVER probe(table, true);
            ASSERT_TRUE(change(probe));
        }
        after = readBytes(table);
        ASSERT_NE(after, dbf);
        for (const char* point : points) {
            SCOPED_TRACE(std::string(point) + (appended ? " (appended)" : " (existing)"));
            ASSERT_TRUE(writeBytes(table, dbf));
            ASSERT_TRUE(writeBytes(path(S("five.dbt")), dbt));
            const pid_t pid = startChild([&]() {
                killAt(point);
                DBSERVER t(table, true);
                change(t);
                return 0;
            });
            bool killed = false;
            waitChild(pid, &killed);
            EXPECT_TRUE(killed);
            unitRows(table);
            const QByteArray now = readBytes(table);
            // The date of the last update is the day's in both.
            EXPECT_TRUE(now == dbf || now.mid(4) == after.mid(4)) << now.size() << " " << dbf.size();
            EXPECT_TRUE(unitFiles(dir.path()).isEmpty());
        }
    }
}

// A change takes its journal before the memo file's lock, as a unit does:
// a change with memo texts that meets another workstation's unit in
// progress waits for it without holding the memo file, so the unit writes
// its texts and ends, and then the change is written too. (Taken the other
// way round, each would wait for the other until one gave up.)
TEST_F(DbfUnit, AChangeWaitsForAUnitInProgressWithoutHoldingTheMemoFile)
{
    TESTSEAMS::SET(cvd::dbfcore::LockWaitBoundMs()) = 4000;
    for (const bool several : {false, true}) {
        SCOPED_TRACE(several ? "PUTRECORDS" : "PUTRECORD");
        Channel channel;
        const pid_t pid = startChild([&]() {
            DBSERVER t(table, true);
            DBUNIT unit;
            if (!unit.BEGIN({{&t, {1, 2}}}))
                return 1;
            channel.tellParent('b');
            // The other change is under way meanwhile.
            ::usleep(500 * 1000);
            if (!t.PUTRECORDS({{1, {{S("M1"), S("unit text 1")}}}, {2, {{S("M1"), S("unit text 2")}}}}))
                return 2;
            return unit.COMMIT() ? 0 : 3;
        });
        ASSERT_EQ(channel.waitChild(), 'b');
        bool written = false;
        {
            DBSERVER t(table, true);
            ASSERT_TRUE(t.GOTO(5));
            written = several ? t.PUTRECORDS({{5, fiveChanges().at(4).second}}) : t.PUTRECORD(fiveChanges().at(4).second);
            EXPECT_TRUE(written) << t.LASTERROR().toStdString();
        }
        EXPECT_EQ(waitChild(pid), 0);
        const QStringList rows = unitRows(table);
        ASSERT_EQ(rows.size(), 6);
        EXPECT_TRUE(rows.at(0).contains(S("unit text 1"))) << rows.at(0).toStdString();
        EXPECT_TRUE(rows.at(1).contains(S("unit text 2"))) << rows.at(1).toStdString();
        EXPECT_TRUE(rows.at(4).startsWith(S("new5|new first 5"))) << rows.at(4).toStdString();
        EXPECT_TRUE(unitFiles(dir.path()).isEmpty());
    }
}

TEST_F(DbfUnit, AWriterThatLocksTheRecordsRollsBackADeadWritersChangeFirst)
{
    // A table object open before the writer died: its next lock (or change)
    // finds the journal and rolls the change back before it reads or writes.
    DBSERVER user(table, true);
    ASSERT_TRUE(user.USED());
    const pid_t pid = startChild([&]() {
        killAt("putrecord:record-written", 3);
        DBSERVER t(table, true);
        t.PUTRECORDS(fiveChanges());
        return 0;
    });
    waitChild(pid);
    ASSERT_FALSE(unitFiles(dir.path()).isEmpty());
    ASSERT_TRUE(user.LOCKRECORDS({1, 2, 3}, true));
    ASSERT_TRUE(user.GOTO(2));
    EXPECT_EQ(FieldValue(user.FIELDGET(S("NAME"))).toString().trimmed(), S("old2"));
    EXPECT_TRUE(unitFiles(dir.path()).isEmpty());
    user.UNLOCK();
    user.CLOSE();
    EXPECT_EQ(unitRows(table), before);
}

// A journal that is damaged or planted writes nothing outside its own table.
// Bytes that never were a whole journal (cut short, garbage) are left over
// from a writer that died before writing: removed without a word. A journal
// with a right sum (the sum is no secret) whose fields do not hold, or do not
// fit the file they name, is refused whole: told once, kept, its table kept
// from every reader, and nothing is written, nor is any file grown. One that
// names tables without a pointer
// naming it, or files of another folder, writes none of them.
TEST_F(DbfUnit, ADamagedOrPlantedJournalWritesNothingOutsideItsTable)
{
    // A victim table beside ours and a file outside the folder.
    const QString victim = path(S("victim.dbf"));
    ASSERT_TRUE(DBSERVER::CREATE(victim, memoTable()));
    {
        DBSERVER v(victim, false);
        ASSERT_TRUE(v.APPEND());
        v.FIELDPUT(S("NAME"), S("victim"));
    }
    QTemporaryDir outside;
    const QString far = outside.filePath(S("far.dbf"));
    ASSERT_TRUE(writeBytes(far, QByteArray(4096, 'k')));
    const QByteArray victimBytes = readBytes(victim);
    const QByteArray tableBytes = readBytes(table);
    const qint64 tableSize = tableBytes.size();
    namespace j = cvd::dbfcore::journal;
    // A journal of this version for our own table, with one range.
    auto ours = [&](qint64 oldSize, quint64 at, int len) {
        j::Unit u;
        u.id = QByteArray(16, 'u');
        u.parts = {{dir.path(), S("five.dbf.cvdunit"), {{S("five.dbf"), 0}}}};
        u.images = {{S("five.dbf"), oldSize, false, {{qint64(at), QByteArray(len, 'Z')}}}};
        return j::encodeUnit(u);
    };
    const qint64 bigSize = qint64(1) << 32;
    struct CASE {
        const char* NAME;
        QByteArray BYTES;
        const char* TOLD;   // nullptr: removed without a word
    };
    const CASE cases[] = {
        {"names a table without a pointer and a file outside", plantedJournal({{victim, 16}, {far, 16}}), nullptr},
        {"names a file up the folder", plantedJournal({{path(S("../") + QFileInfo(far).fileName()), 16}}), nullptr},
        {"cut short", plantedJournal({{victim, 1}}).left(40), nullptr},
        {"garbage", QByteArray("CVDUNIT1") + QByteArray(64, '\xff'), nullptr},
        {"a range past its file's old size", plantedJournal({{victim, 1}, {far, 1}}), "outside the 1 bytes"},
        {"a range starting near the largest offset", ours(tableSize, 0x7FFFFFFFFFFFFFF8ULL, 16), "outside the"},
        {"a range whose end wraps around", ours(tableSize, 0xFFFFFFFFFFFFFFF0ULL, 32), "outside the"},
        {"an old size larger than any table", ours(qint64(1) << 41, 0, 16), "more than a table holds"},
        {"an old size larger than the file", ours(bigSize, 0, 16),
         "as 4294967296 bytes long before the change, but the file holds"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.NAME);
        errors().clear();
        ASSERT_TRUE(writeBytes(table + S(".cvdunit"), c.BYTES));
        // Opened twice and written to: nothing is written anywhere. A
        // journal refused keeps every reader out (the table may hold its
        // change); bytes that never were a whole journal go, and the table
        // reads as before.
        for (int i = 0; i < 2; ++i) {
            QString status;
            const QStringList rows = unitRows(table, &status);
            if (c.TOLD) {
                EXPECT_TRUE(rows.isEmpty());
                EXPECT_TRUE(status.contains(table + S(".cvdunit was not rolled back: "))) << status.toStdString();
            } else {
                EXPECT_EQ(rows, before);
            }
        }
        {
            DBSERVER t(table, true);
            const bool written = t.PUTRECORDS({{1, {{S("NAME"), S("after")}}}});
            EXPECT_EQ(written, c.TOLD == nullptr) << t.LASTERROR().toStdString();
            if (c.TOLD) {
                EXPECT_FALSE(t.USED());
                EXPECT_TRUE(t.LASTERROR().contains(S("was not rolled back"))) << t.LASTERROR().toStdString();
            }
        }
        EXPECT_EQ(readBytes(victim), victimBytes);
        EXPECT_EQ(readBytes(far), QByteArray(4096, 'k'));
        if (c.TOLD) {
            EXPECT_EQ(readBytes(table), tableBytes);
            EXPECT_EQ(readBytes(table + S(".cvdunit")), c.BYTES);
            ASSERT_EQ(errors().size(), 1);
            const QString told = errors().at(0).DESCRIPTION;
            EXPECT_TRUE(told.startsWith(table + S(".cvdunit was not rolled back: "))) << told.toStdString();
            EXPECT_TRUE(told.contains(S(c.TOLD))) << told.toStdString();
            EXPECT_TRUE(told.contains(S("the journal was left where it is"))) << told.toStdString();
        } else {
            EXPECT_TRUE(errors().isEmpty());
            EXPECT_TRUE(unitFiles(dir.path()).isEmpty());
            EXPECT_EQ(unitRows(table).at(0).section(QLatin1Char('|'), 0, 0), S("after"));
        }
        ASSERT_TRUE(writeBytes(table, tableBytes));
        QFile::remove(table + S(".cvdunit"));
    }
    // A pointer beside the victim naming a journal that is not there is
    // left over: removed, nothing written.
    ASSERT_TRUE(writeBytes(victim + S(".cvdunitref"), "CVDUREF1\n" + (table + S(".cvdunit\n")).toUtf8()));
    DBSERVER v(victim, true);
    EXPECT_TRUE(v.USED());
    EXPECT_TRUE(unitFiles(dir.path()).isEmpty());
    EXPECT_EQ(readBytes(victim), victimBytes);
}

// A journal is never rolled back through a symbolic link out of its folder:
// not when the table it lies beside is a link to a file outside, nor when
// the journal itself is, nor when another table it names is. Nothing is
// written (the files outside stay byte for byte, so does every table of the
// folder), the refusal is told once naming the file, and the journal stays.
TEST_F(DbfUnit, AJournalIsNeverRolledBackThroughALinkOutOfItsFolder)
{
    QTemporaryDir outside;
    ASSERT_TRUE(outside.isValid());
    const QString far = outside.filePath(S("far.dbf"));
    const QString farJournal = outside.filePath(S("far.cvdunit"));
    const QByteArray tableBytes = readBytes(table);
    struct CASE {
        const char* NAME;
        const char* OPENED;   // the table opened, in the folder
        const char* LINK;     // the link in the folder, to the far file
        const char* TOLD;     // the file the refusal names
    };
    const CASE cases[] = {
        {"the table is a link out", "evil.dbf", "evil.dbf", "evil.dbf"},
        {"the journal is a link out", "five.dbf", "five.dbf.cvdunit", "five.dbf.cvdunit"},
        {"a table the journal names is a link out", "five.dbf", "other.dbf", "other.dbf"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.NAME);
        errors().clear();
        // The far file: a table, so that the link opens as one.
        ASSERT_TRUE(writeBytes(far, tableBytes));
        const QString opened = path(S(c.OPENED)), link = path(S(c.LINK));
        const QString journal = opened + S(".cvdunit");
        QByteArray planted;
        if (QByteArray(c.NAME).startsWith("the journal")) {
            planted = plantedJournal({{opened, 16}});
            ASSERT_TRUE(writeBytes(farJournal, planted));
            ASSERT_TRUE(QFile::link(farJournal, link));
        } else {
            ASSERT_TRUE(QFile::link(far, link));
            ASSERT_TRUE(writeBytes(link.chopped(4) + S(".dbt"), readBytes(path(S("five.dbt")))));
            QList<QPair<QString, qint64>> named{{opened, 16}};
            if (link != opened) {
                named.append({link, 16});
                ASSERT_TRUE(writeBytes(link + S(".cvdunitref"), "CVDUREF1\n" + (journal + S("\n")).toUtf8()));
            }
            planted = plantedJournal(named);
            ASSERT_TRUE(writeBytes(journal, planted));
        }
        const QByteArray farJournalBytes = readBytes(farJournal);
        // Opened twice, and written: refused each time (the table may hold
        // the change), told once.
        for (int i = 0; i < 2; ++i) {
            QString status;
            EXPECT_TRUE(unitRows(opened, &status).isEmpty());
            EXPECT_TRUE(status.contains(S("leads outside its folder"))) << status.toStdString();
        }
        {
            DBSERVER t(opened, true);
            EXPECT_FALSE(t.PUTRECORDS(fiveChanges()));
            EXPECT_TRUE(t.LASTERROR().contains(S("was not rolled back"))) << t.LASTERROR().toStdString();
        }
        EXPECT_EQ(readBytes(far), tableBytes);
        EXPECT_EQ(readBytes(farJournal), farJournalBytes);
        EXPECT_EQ(readBytes(table), tableBytes);
        EXPECT_TRUE(QFileInfo(journal).isSymLink() || readBytes(journal) == planted);
        ASSERT_EQ(errors().size(), 1);
        const QString told = errors().at(0).DESCRIPTION;
        EXPECT_TRUE(told.contains(path(S(c.TOLD)) + S(" leads outside its folder"))) << told.toStdString();
        EXPECT_TRUE(told.contains(S("was left where it is"))) << told.toStdString();
        for (const QString& f : QDir(dir.path()).entryList(QDir::Files | QDir::System | QDir::Hidden))
            if (f != S("five.dbf") && f != S("five.dbt"))
                QFile::remove(path(f));
    }
}

// A journal its writer removes at its commit just as an opening follows it,
// and the next writer's journal made under the same name at once, is no
// link out of the folder: the name is looked at again, and the opening goes
// on as beside any journal there (none: nothing to settle; a live writer's:
// passed by, untouched). A link out of the folder put there instead is
// still refused, told once naming the journal.
TEST_F(DbfUnit, AJournalReplacedAsItIsFollowedIsLookedAtAgainNeverTakenForALink)
{
    QTemporaryDir outside;
    ASSERT_TRUE(outside.isValid());
    const QString journal = table + S(".cvdunit");
    const QString farJournal = outside.filePath(S("far.cvdunit"));
    const QByteArray tableBytes = readBytes(table);
    const QByteArray planted = plantedJournal({{table, 16}});
    enum class MADE { NONE, LIVE, LINK };
    struct CASE {
        const char* NAME;
        MADE MADE_AGAIN;   // what is there once the journal is gone
        bool OPENS;
    };
    const CASE cases[] = {
        {"gone", MADE::NONE, true},
        {"made anew by the next writer", MADE::LIVE, true},
        {"a link out put in its place", MADE::LINK, false},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.NAME);
        errors().clear();
        ASSERT_TRUE(writeBytes(journal, planted));
        ASSERT_TRUE(writeBytes(farJournal, planted));
        // The next writer holds its journal's first byte while it lives.
        int liveFd = -1;
        bool removed = false, looked = false;
        // The writer's commit: the journal goes as the opener has found it,
        // before it is followed.
        DbSetTestHook([&](const char* point) {
            if (!removed && std::string(point) == "settle:journal-found")
                removed = QFile::remove(journal);
        });
        // The next writer's journal: there by the time the opener looks at
        // the name that led nowhere.
        const iofaults::LookProbe probe("five.dbf.cvdunit", [&] {
            if (!removed || looked)
                return;
            looked = true;
            if (c.MADE_AGAIN == MADE::LIVE) {
                ASSERT_TRUE(writeBytes(journal, planted));
                liveFd = ::open(QFile::encodeName(journal).constData(), O_RDWR | O_CLOEXEC);
                struct flock fl = {};
                fl.l_type = F_WRLCK;
                fl.l_whence = SEEK_SET;
                fl.l_start = 0;
                fl.l_len = 1;
                ASSERT_EQ(::fcntl(liveFd, F_OFD_SETLK, &fl), 0);
            } else if (c.MADE_AGAIN == MADE::LINK) {
                ASSERT_TRUE(QFile::link(farJournal, journal));
            }
        });
        QString status;
        bool used = false;
        {
            DBSERVER t(table, true);
            used = t.USED();
            status = t.STATUS();
        }
        DbSetTestHook(nullptr);
        EXPECT_TRUE(removed);
        EXPECT_TRUE(looked);
        EXPECT_EQ(used, c.OPENS) << status.toStdString();
        // Nothing was written: the table, the live writer's journal and the
        // file outside are as they were.
        EXPECT_EQ(readBytes(table), tableBytes);
        EXPECT_EQ(readBytes(farJournal), planted);
        if (c.MADE_AGAIN == MADE::LIVE) {
            EXPECT_EQ(readBytes(journal), planted);
        }
        if (c.OPENS) {
            EXPECT_TRUE(errors().isEmpty()) << errors().value(0).DESCRIPTION.toStdString();
        } else {
            EXPECT_TRUE(status.contains(S("leads outside its folder"))) << status.toStdString();
            ASSERT_EQ(errors().size(), 1);
            EXPECT_TRUE(errors().at(0).DESCRIPTION.contains(journal + S(" leads outside its folder")))
                << errors().at(0).DESCRIPTION.toStdString();
            EXPECT_TRUE(QFileInfo(journal).isSymLink());
        }
        if (liveFd >= 0)
            ::close(liveFd);
        QFile::remove(journal);
        EXPECT_EQ(unitRows(table), before);
    }
}

// A journal that is a symbolic link to a name of its folder that nothing
// has leads nowhere, and is told so, naming the journal and the name the
// link ends at (written out, or through another link of the folder): never
// as a link out of its folder. A link to a name outside the folder that
// nothing has is one out, told as before. Either way nothing is written,
// the refusal is told once (per journal and reason: each case's link ends
// at a name of its own), and the link stays.
TEST_F(DbfUnit, AJournalLinkToNothingInItsFolderIsToldAsLeadingNowhere)
{
    QTemporaryDir outside;
    ASSERT_TRUE(outside.isValid());
    const QString journal = table + S(".cvdunit");
    const QString hop = path(S("hop.cvdunit"));
    const QByteArray tableBytes = readBytes(table);
    struct CASE {
        const char* NAME;
        QString LINKED;   // what the journal's link says
        QString HOP;      // what a second link, hop.cvdunit, says ("" none)
        QString TOLD;     // the name the refusal says the link leads to
        bool NOWHERE;
    };
    const CASE cases[] = {
        {"a missing name of the folder", path(S("gone.cvdunit")), QString(), path(S("gone.cvdunit")), true},
        {"a missing name of the folder, written from it", S("lost.cvdunit"), QString(), path(S("lost.cvdunit")), true},
        {"a link of the folder to a missing name of it", S("hop.cvdunit"), S("away.cvdunit"), path(S("away.cvdunit")),
         true},
        {"a missing name in a missing folder of the folder", path(S("sub/gone.cvdunit")), QString(),
         path(S("sub/gone.cvdunit")), true},
        {"a missing name two missing folders down, written from the folder", S("sub/deeper/gone.cvdunit"), QString(),
         path(S("sub/deeper/gone.cvdunit")), true},
        {"a missing name outside the folder", outside.filePath(S("gone.cvdunit")), QString(),
         outside.filePath(S("gone.cvdunit")), false},
        // A folder of the name that is a link out, or to nothing, takes the
        // name out of the folder.
        {"a missing name in a folder of the folder that links out", path(S("hop.cvdunit/gone.cvdunit")),
         outside.path(), path(S("hop.cvdunit/gone.cvdunit")), false},
        {"a missing name in a folder of the folder that links to nothing", path(S("hop.cvdunit/lost.cvdunit")),
         outside.filePath(S("none")), path(S("hop.cvdunit/lost.cvdunit")), false},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.NAME);
        errors().clear();
        ASSERT_EQ(::symlink(QFile::encodeName(c.LINKED).constData(), QFile::encodeName(journal).constData()), 0);
        if (!c.HOP.isEmpty()) {
            ASSERT_EQ(::symlink(QFile::encodeName(c.HOP).constData(), QFile::encodeName(hop).constData()), 0);
        }
        const char* said = c.NOWHERE ? "leads nowhere" : "leads outside its folder";
        for (int i = 0; i < 2; ++i) {
            QString status;
            EXPECT_TRUE(unitRows(table, &status).isEmpty());
            EXPECT_TRUE(status.contains(S(said))) << status.toStdString();
        }
        {
            DBSERVER t(table, true);
            EXPECT_FALSE(t.PUTRECORDS(fiveChanges()));
            EXPECT_TRUE(t.LASTERROR().contains(S("was not rolled back"))) << t.LASTERROR().toStdString();
        }
        EXPECT_EQ(readBytes(table), tableBytes);
        EXPECT_TRUE(QFileInfo(journal).isSymLink());
        EXPECT_FALSE(QFileInfo::exists(c.TOLD));
        ASSERT_EQ(errors().size(), 1);
        const QString told = errors().at(0).DESCRIPTION;
        if (c.NOWHERE) {
            EXPECT_TRUE(told.contains(journal + S(" leads nowhere: it is a symbolic link to ") + c.TOLD + S(",")))
                << told.toStdString();
            EXPECT_FALSE(told.contains(S("outside"))) << told.toStdString();
        } else {
            EXPECT_TRUE(told.contains(journal + S(" leads outside its folder"))) << told.toStdString();
            EXPECT_TRUE(told.contains(S(" (to ") + c.TOLD + S(")"))) << told.toStdString();
        }
        EXPECT_TRUE(told.contains(S("was left where it is"))) << told.toStdString();
        QFile::remove(journal);
        QFile::remove(hop);
    }
    EXPECT_EQ(unitRows(table), before);
}

// A folder reached through a link (a data folder that is a link to where
// its files are) is no way out: a killed writer's change is rolled back.
TEST_F(DbfUnit, ATableInAFolderReachedThroughALinkIsRolledBack)
{
    QTemporaryDir links;
    const QString folder = links.filePath(S("data"));
    ASSERT_TRUE(QFile::link(dir.path(), folder));
    const QString linked = folder + S("/five.dbf");
    const pid_t pid = startChild([&]() {
        killAt("putrecord:record-written", 3);
        DBSERVER t(linked, true);
        t.PUTRECORDS(fiveChanges());
        return 0;
    });
    bool killed = false;
    waitChild(pid, &killed);
    EXPECT_TRUE(killed);
    EXPECT_FALSE(unitFiles(dir.path()).isEmpty());
    EXPECT_EQ(unitRows(linked), before);
    EXPECT_TRUE(unitFiles(dir.path()).isEmpty());
    EXPECT_TRUE(errors().isEmpty());
}

// Writes to the table that fail for good from the n-th on: the records that
// cannot be put back may name the new memo texts, so the memo file keeps
// every block; the message says the table may hold part of the change, and
// the journal brings the records back at the next opening.
TEST_F(DbfUnit, APutBackThatFailsKeepsTheMemoBlocksAndSaysSo)
{
    for (const int from : {1, 2, 3}) {
        SCOPED_TRACE(from);
        const QByteArray dbf = readBytes(table), dbt = readBytes(path(S("five.dbt")));
        {
            DBSERVER t(table, true);
            int seen = 0;
            DbSetTestHook([&](const char* point) {
                if (QByteArray(point) == "putrecord:memo-written" && ++seen == from)
                    failWritesFrom(table);
            });
            EXPECT_FALSE(t.PUTRECORDS(fiveChanges()));
            DbSetTestHook(nullptr);
            EXPECT_TRUE(t.LASTERROR().contains(S("five.dbf may hold part of the change"))) << t.LASTERROR().toStdString();
            EXPECT_FALSE(t.LASTERROR().contains(S("as it was."))) << t.LASTERROR().toStdString();
            // No text cut away under a record that may name it.
            EXPECT_GT(QFileInfo(path(S("five.dbt"))).size(), dbt.size());
            t.CLOSE();
        }
        // The next opener rolls the records back; every text they name is there.
        EXPECT_EQ(unitRows(table), before);
        EXPECT_TRUE(unitFiles(dir.path()).isEmpty());
        EXPECT_TRUE(writeBytes(table, dbf));
        EXPECT_TRUE(writeBytes(path(S("five.dbt")), dbt));
    }
}

TEST_F(DbfUnit, ASingleRecordWhosePutBackFailsKeepsItsMemoBlocks)
{
    const qint64 dbtSize = QFileInfo(path(S("five.dbt"))).size();
    DBSERVER t(table, true);
    ASSERT_TRUE(t.GOTO(2));
    DbSetTestHook([&](const char* point) {
        if (QByteArray(point) == "putrecord:memo-written")
            failWritesFrom(table);
    });
    EXPECT_FALSE(t.PUTRECORD(fiveChanges().at(1).second));
    DbSetTestHook(nullptr);
    EXPECT_TRUE(t.LASTERROR().contains(S("may hold part of the change"))) << t.LASTERROR().toStdString();
    EXPECT_GT(QFileInfo(path(S("five.dbt"))).size(), dbtSize);
}

TEST_F(DbfUnit, AReadersLocksWaitForAWriterAndAWritersForAReader)
{
    // A writer holding records 2 and 3 for its change; a reader asking for
    // them waits, then gives up naming the record; the writer's end frees them.
    DBSERVER writer(table, true), reader(table, true, true);
    ASSERT_TRUE(writer.LOCKRECORDS({2, 3}, false));
    int busy = 0;
    EXPECT_FALSE(reader.LOCKRECORDS({1, 2, 3}, true, 50, &busy));
    EXPECT_EQ(busy, 2);
    EXPECT_TRUE(reader.LASTERROR().contains(S("locked by another workstation")));
    EXPECT_TRUE(reader.DBRLOCKLIST().isEmpty());   // record 1 was let go again
    writer.UNLOCK();
    ASSERT_TRUE(reader.LOCKRECORDS({1, 2, 3}, true, 50));
    // Readers share; a writer waits for them.
    DBSERVER reader2(table, true, true);
    EXPECT_TRUE(reader2.LOCKRECORDS({2}, true, 50));
    EXPECT_FALSE(writer.LOCKRECORDS({2}, false, 50));
}

TEST_F(DbfUnit, AUnitOverTwoTablesKilledAtEveryPointIsWhollyDoneOrNot)
{
    // Records of two tables and an append, one unit: the journal beside the
    // first, a pointer beside the second; the opener of either rolls back.
    const QString second = path(S("second.dbf"));
    ASSERT_TRUE(DBSERVER::CREATE(second, memoTable()));
    {
        DBSERVER s(second, false);
        ASSERT_TRUE(s.APPEND());
        s.FIELDPUT(S("NAME"), S("other1"));
    }
    const QByteArray a = readBytes(table), am = readBytes(path(S("five.dbt"))), b = readBytes(second);
    auto change = [&]() {
        DBSERVER t(table, true), s(second, true);
        DBUNIT unit;
        if (!unit.BEGIN({{&t, {1, 2}}, {&s, {1}}}))
            return 1;
        t.PUTRECORDS({{1, {{S("NAME"), S("u1")}}}, {2, {{S("NAME"), S("u2")}, {S("M1"), S("unit text")}}}});
        s.GOTO(1);
        s.FIELDPUT(S("NAME"), S("u-other"));
        t.APPEND();
        t.FIELDPUT(S("NAME"), S("u-appended"));
        return unit.COMMIT() ? 0 : 2;
    };
    const QStringList firstBefore = unitRows(table), secondBefore = unitRows(second);
    ASSERT_EQ(change(), 0);
    const QStringList firstAfter = unitRows(table), secondAfter = unitRows(second);
    ASSERT_EQ(firstAfter.size(), firstBefore.size() + 1);
    for (const char* point : {"unit:journal-written", "putrecord:record-written", "unit:data-synced", "unit:committed"}) {
        for (const bool openSecondFirst : {false, true}) {
            SCOPED_TRACE(std::string(point) + (openSecondFirst ? ", second table opened first" : ""));
            ASSERT_TRUE(writeBytes(table, a));
            ASSERT_TRUE(writeBytes(path(S("five.dbt")), am));
            ASSERT_TRUE(writeBytes(second, b));
            const pid_t pid = startChild([&]() {
                killAt(point);
                return change();
            });
            bool killed = false;
            waitChild(pid, &killed);
            EXPECT_TRUE(killed);
            const bool done = QByteArray(point) == "unit:committed";
            if (openSecondFirst) {
                EXPECT_EQ(unitRows(second), done ? secondAfter : secondBefore);
            }
            EXPECT_EQ(unitRows(table), done ? firstAfter : firstBefore);
            EXPECT_EQ(unitRows(second), done ? secondAfter : secondBefore);
            EXPECT_TRUE(unitFiles(dir.path()).isEmpty()) << unitFiles(dir.path()).join(S(" ")).toStdString();
        }
    }
    // A unit that fails part-way is rolled back by its writer: the append too.
    {
        ASSERT_TRUE(writeBytes(table, a));
        ASSERT_TRUE(writeBytes(second, b));
        DBSERVER t(table, true), s(second, true);
        DBUNIT unit;
        ASSERT_TRUE(unit.BEGIN({{&t, {1}}, {&s, {1}}}));
        ASSERT_TRUE(t.PUTRECORDS({{1, {{S("NAME"), S("gone")}}}}));
        ASSERT_TRUE(t.APPEND());
        t.FIELDPUT(S("NAME"), S("gone too"));
        t.COMMIT();
        EXPECT_TRUE(unit.ROLLBACK());
        EXPECT_EQ(t.RECCOUNT(), 6);
        t.CLOSE();
        s.CLOSE();
        EXPECT_EQ(unitRows(table), firstBefore);
        EXPECT_EQ(readBytes(table), a);
        EXPECT_TRUE(unitFiles(dir.path()).isEmpty());
    }
}

TEST_F(DbfUnit, AReaderHoldingOffAppendsFindsAUnitsAppendedRecordsAllOrNone)
{
    // A unit appends five records, with a COMMIT of the table half-way (its
    // count then on the disk); its writer stops at a point and then goes on
    // or dies. A reader holding off appends meanwhile waits for the unit's
    // end: it finds all five once the unit is committed, none when the
    // writer died (the reader's hold rolls the unit back).
    struct CASE {
        const char* POINT;
        int HIT;
        bool DIES;
    };
    const CASE cases[] = {
        {"append:record-written", 1, false}, {"append:record-written", 1, true},
        {"append:record-written", 4, false}, {"append:record-written", 4, true},
        {"unit:data-synced", 1, false},      {"unit:data-synced", 1, true},
    };
    const QByteArray dbf = readBytes(table), dbt = readBytes(path(S("five.dbt")));
    auto appended = [](DBSERVER& t) {
        int n = 0;
        for (t.GOTOP(); !t.ISEOF(); t.SKIP())
            n += FieldValue(t.FIELDGET(S("NAME"))).toString().startsWith(S("added")) ? 1 : 0;
        return n;
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(std::string(c.POINT) + " #" + std::to_string(c.HIT) + (c.DIES ? ", dies" : ", goes on"));
        ASSERT_TRUE(writeBytes(table, dbf));
        ASSERT_TRUE(writeBytes(path(S("five.dbt")), dbt));
        Channel channel;
        const pid_t pid = startChild([&]() {
            stopAt(&channel, c.POINT, c.HIT, 300, c.DIES);
            DBSERVER t(table, true);
            DBUNIT unit;
            if (!unit.BEGIN({{&t, {}}}))
                return 1;
            for (int i = 1; i <= 5; ++i) {
                if (!t.APPEND() || !t.FIELDPUT(S("NAME"), S("added%1").arg(i))
                    || !t.FIELDPUT(S("M1"), S("added text %1").arg(i)))
                    return 2;
                if (i == 3 && !t.COMMIT())
                    return 3;
            }
            return unit.COMMIT() ? 0 : 4;
        });
        ASSERT_EQ(channel.waitChild(), 'p');
        DBSERVER reader(table, true, true);
        EXPECT_TRUE(reader.HOLDAPPENDS());
        const int found = appended(reader);
        const int count = reader.RECCOUNT();
        reader.CLOSE();
        bool killed = false;
        const int code = waitChild(pid, &killed);
        EXPECT_EQ(killed, c.DIES);
        if (!c.DIES) {
            EXPECT_EQ(code, 0);
        }
        EXPECT_EQ(found, c.DIES ? 0 : 5);
        EXPECT_EQ(count, c.DIES ? 6 : 11);
        EXPECT_EQ(unitRows(table).size(), c.DIES ? 6 : 11);
        EXPECT_TRUE(unitFiles(dir.path()).isEmpty()) << unitFiles(dir.path()).join(S(" ")).toStdString();
    }
    // In one process: a unit that appends keeps the append lock through a
    // COMMIT, an UNLOCK and a hold of its own table until the unit ends; a
    // reader asking meanwhile gives up after its wait (NETERR set) and gets
    // it afterwards.
    ASSERT_TRUE(writeBytes(table, dbf));
    DBSERVER writer(table, true), other(table, true, true);
    DBUNIT unit;
    ASSERT_TRUE(unit.BEGIN({{&writer, {}}}));
    ASSERT_TRUE(writer.APPEND());
    ASSERT_TRUE(writer.COMMIT());
    ASSERT_TRUE(writer.UNLOCK());
    ASSERT_TRUE(writer.HOLDAPPENDS(50));
    NETERR(false);
    EXPECT_FALSE(other.HOLDAPPENDS(50));
    EXPECT_TRUE(NETERR());
    ASSERT_TRUE(unit.COMMIT());
    EXPECT_TRUE(other.HOLDAPPENDS(50));
    EXPECT_EQ(other.RECCOUNT(), 7);
}

// A reader holding off every writer (HOLDWRITERS) reads a unit of another
// process stopped part way through its writes (after its first, third or
// last record, after its flush: all before its commit) wholly as before it
// or, once it is committed, wholly as after it: it waits for the writer, and
// a writer that died meanwhile is rolled back before the hold is taken.
TEST_F(DbfUnit, AReaderHoldingOffWritersReadsAUnitWhollyBeforeOrAfterIt)
{
    TESTSEAMS::SET(cvd::dbfcore::LockWaitBoundMs()) = 4000;
    const QByteArray dbf = readBytes(table), dbt = readBytes(path(S("five.dbt")));
    struct CASE {
        const char* POINT;
        int HIT;
    };
    const CASE cases[] = {{"putrecord:record-written", 1},
                          {"putrecord:record-written", 3},
                          {"putrecord:record-written", 5},
                          {"unit:data-synced", 1}};
    for (const CASE& c : cases) {
        for (const bool dies : {false, true}) {
            SCOPED_TRACE(std::string(c.POINT) + " #" + std::to_string(c.HIT) + (dies ? ", dies" : ", goes on"));
            ASSERT_TRUE(writeBytes(table, dbf));
            ASSERT_TRUE(writeBytes(path(S("five.dbt")), dbt));
            Channel channel;
            const pid_t pid = startChild([&]() {
                stopAt(&channel, c.POINT, c.HIT, 300, dies);
                DBSERVER t(table, true);
                return t.PUTRECORDS(fiveChanges()) ? 0 : 2;
            });
            ASSERT_EQ(channel.waitChild(), 'p');
            DBSERVER reader(table, true, true);
            NETERR(false);
            EXPECT_TRUE(reader.HOLDWRITERS()) << reader.LASTERROR().toStdString();
            QStringList names;
            for (reader.GOTOP(); !reader.ISEOF(); reader.SKIP())
                names << FieldValue(reader.FIELDGET(S("NAME"))).toString().trimmed();
            reader.UNLOCK();
            reader.CLOSE();
            bool killed = false;
            const int code = waitChild(pid, &killed);
            EXPECT_EQ(killed, dies);
            if (!dies) {
                EXPECT_EQ(code, 0);
            }
            EXPECT_EQ(names.join(S(",")), dies ? S("old1,old2,old3,old4,old5,old6") : S("new1,new2,new3,new4,new5,old6"));
            EXPECT_TRUE(unitFiles(dir.path()).isEmpty()) << unitFiles(dir.path()).join(S(" ")).toStdString();
        }
    }
    EXPECT_TRUE(errors().isEmpty());
}

// While a reader holds off writers, a writer elsewhere waits and gives up
// past its wait, writing nothing; readers hold it together; the holder's
// own write keeps the hold; UNLOCK lets writers on. A dead writer's change
// found when the hold is asked for is rolled back first.
TEST_F(DbfUnit, HoldingOffWritersKeepsEveryOtherWriterOutUntilUnlock)
{
    TESTSEAMS::SET(cvd::dbfcore::LockWaitBoundMs()) = 200;
    auto nameOf = [&](int recno) {
        DBSERVER t(table, true, true);
        return t.GOTO(recno) ? FieldValue(t.FIELDGET(S("NAME"))).toString().trimmed() : QString();
    };
    DBSERVER holder(table, true), second(table, true, true), writer(table, true);
    ASSERT_TRUE(holder.HOLDWRITERS(50)) << holder.LASTERROR().toStdString();
    EXPECT_TRUE(second.HOLDWRITERS(50)) << second.LASTERROR().toStdString();
    second.UNLOCK();
    NETERR(false);
    ASSERT_TRUE(writer.GOTO(2));
    EXPECT_FALSE(writer.PUTRECORD({{S("NAME"), S("elsewhere")}}));
    EXPECT_TRUE(NETERR());
    EXPECT_EQ(nameOf(2), S("old2"));
    // The holder writes: its hold is taken whole and given back shared.
    ASSERT_TRUE(holder.GOTO(1));
    EXPECT_TRUE(holder.PUTRECORD({{S("NAME"), S("held")}})) << holder.LASTERROR().toStdString();
    EXPECT_EQ(nameOf(1), S("held"));
    NETERR(false);
    EXPECT_FALSE(writer.PUTRECORD({{S("NAME"), S("elsewhere")}}));
    EXPECT_TRUE(NETERR());
    EXPECT_EQ(nameOf(2), S("old2"));
    holder.UNLOCK();
    EXPECT_TRUE(writer.PUTRECORD({{S("NAME"), S("elsewhere")}})) << writer.LASTERROR().toStdString();
    EXPECT_EQ(nameOf(2), S("elsewhere"));
    writer.CLOSE();
    errors().clear();

    // A dead writer's change, left on the disk.
    const pid_t pid = startChild([&]() {
        killAt("putrecord:record-written", 3);
        DBSERVER t(table, true);
        t.PUTRECORDS(fiveChanges());
        return 0;
    });
    waitChild(pid);
    ASSERT_FALSE(unitFiles(dir.path()).isEmpty());
    DBSERVER reader(table, true, true);
    ASSERT_TRUE(reader.HOLDWRITERS(50)) << reader.LASTERROR().toStdString();
    EXPECT_TRUE(unitFiles(dir.path()).isEmpty()) << unitFiles(dir.path()).join(S(" ")).toStdString();
    ASSERT_TRUE(reader.GOTO(3));
    EXPECT_EQ(FieldValue(reader.FIELDGET(S("NAME"))).toString().trimmed(), S("old3"));
    EXPECT_TRUE(reader.LOCKRECORDS({1, 2, 3}, true, 50)) << reader.LASTERROR().toStdString();
    reader.UNLOCK();
    EXPECT_TRUE(errors().isEmpty());
}
