// Units across workstations: while a unit lives, every other writer of its
// tables waits for it, so that its roll-back never takes back what another
// writer was told was saved; writers of one table wait for each other's
// units instead of giving up; a journal is rolled back whatever path reaches
// its folder; a unit over tables of two folders is settled from either
// folder, or kept and told where the shared folder cannot be reached, and
// holds where another workstation's own folder only looks like the writer's,
// where a copy of the writer's folder is opened first, and where the shared
// tables are packed after their roll-back (two mount namespaces with a
// folder each at one path).
#include "fixture.h"
#include "support/fieldvalue.h"

#include "platform/dbf/dbfcore.h"
#include "platform/dbf/journal.h"
#include "platform/dbf/testhook_p.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>

using namespace dbftest;

namespace wsunit {

namespace journal = cvd::dbfcore::journal;

QStringList unitAndNoteFiles(const QString& folder)
{
    return QDir(folder).entryList({S("*.cvdunit"), S("*.cvdunitref"), S("*.cvdrolledback")},
                                  QDir::Files | QDir::Hidden | QDir::System);
}

// Journals and pointers of units, without the roll-back notes (which stay).
QStringList journalsAndPointers(const QString& folder)
{
    return QDir(folder).entryList({S("*.cvdunit"), S("*.cvdunitref")}, QDir::Files | QDir::Hidden | QDir::System);
}

QStringList notesIn(const QString& folder)
{
    return QDir(folder).entryList({S("*.cvdrolledback")}, QDir::Files | QDir::Hidden | QDir::System);
}

QStringList commitNotesIn(const QString& folder)
{
    return QDir(folder).entryList({S("*.cvdcommitted")}, QDir::Files | QDir::Hidden | QDir::System);
}

void removeNotes(const QString& folder)
{
    for (const QString& n : notesIn(folder) + commitNotesIn(folder))
        QFile::remove(folder + S("/") + n);
}

// The id of the unit a journal holds; empty when it holds none.
QByteArray unitIdIn(const QString& journalPath)
{
    const std::optional<journal::Unit> u = journal::parseUnit(readBytes(journalPath), nullptr);
    return u ? u->id : QByteArray();
}

// The unit of these tests: records 1 and 2 of the first table, record 1 of
// the second, and a record appended to the first. Where the two lie in two
// folders, the second's is the one every workstation shares.
int unitChange(const QString& first, const QString& second)
{
    DBSERVER a(first, true), b(second, true);
    DBUNIT unit;
    if (!unit.BEGIN({{&a, {1, 2}}, {&b, {1}}}, &b))
        return 1;
    if (!a.PUTRECORDS({{1, {{S("NAME"), S("u1")}}}, {2, {{S("NAME"), S("u2")}, {S("M1"), S("unit text")}}}}))
        return 2;
    if (!b.PUTRECORDS({{1, {{S("NAME"), S("u-other")}}}}))
        return 3;
    if (!a.APPEND() || !a.FIELDPUT(S("NAME"), S("u-appended")))
        return 4;
    return unit.COMMIT() ? 0 : 5;
}

// Another workstation's saves, round after round, each in the ways the
// program writes: an append committed, a record changed as one change, an
// append written as one change (a layout's save), a record written back
// under its lock. After each round that all held, it tells the parent.
int otherWorkstation(const QString& first, const QString& second, int rounds, int tellFd)
{
    for (int i = 1; i <= rounds; ++i) {
        DBSERVER a(first, true), b(second, true);
        bool ok = a.APPEND() && a.FIELDPUT(S("NAME"), S("w%1").arg(i)) && a.COMMIT();
        ok = ok && a.GOTO(3) && a.RLOCK() && a.PUTRECORD({{S("NAME"), S("w%1").arg(i)}, {S("M1"), S("w text")}});
        a.UNLOCK();
        ok = ok && b.APPEND() && b.PUTRECORD({{S("NAME"), S("wb%1").arg(i)}});
        ok = ok && b.GOTO(2) && b.RLOCK() && b.FIELDPUT(S("NAME"), S("wb%1").arg(i)) && b.COMMIT();
        b.UNLOCK();
        if (!ok)
            return 10 + i;
        const char c = char(i);
        if (::write(tellFd, &c, 1) != 1)
            return 9;
    }
    return 0;
}

// The rounds the other workstation told as saved.
int roundsTold(int readFd)
{
    int n = 0;
    char c = 0;
    while (::read(readFd, &c, 1) == 1)
        n = int(uchar(c));
    return n;
}

// Every round told as saved is there, whole.
void expectRoundsThere(const QString& first, const QString& second, int told)
{
    const QStringList a = tableNames(first), b = tableNames(second);
    for (int i = 1; i <= told; ++i) {
        EXPECT_EQ(a.count(S("w%1").arg(i)), i == told ? 2 : 1) << "round " << i << ": " << a.join(S(",")).toStdString();
        EXPECT_EQ(b.count(S("wb%1").arg(i)), i == told ? 2 : 1) << "round " << i << ": " << b.join(S(",")).toStdString();
    }
    if (told > 0) {
        EXPECT_EQ(a.value(2), S("w%1").arg(told));
        EXPECT_EQ(b.value(1), S("wb%1").arg(told));
    }
}

// Whether the unit's change is wholly there (1), wholly not (0), or half (-1).
int unitState(const QString& first)
{
    const QStringList a = tableNames(first);
    const bool r1 = a.value(0) == S("u1"), r2 = a.value(1) == S("u2"), app = a.contains(S("u-appended"));
    if (r1 && r2 && app)
        return 1;
    if (!r1 && !r2 && !app)
        return 0;
    return -1;
}

} // namespace wsunit

using namespace wsunit;

class DbfWorkstations : public DbfTest {
protected:
    QString first, second;

    void SetUp() override
    {
        DbfTest::SetUp();
        first = path(S("first.dbf"));
        second = path(S("second.dbf"));
        makeNameTable(first, {S("a1"), S("a2"), S("a3")}, true);
        makeNameTable(second, {S("b1"), S("b2")}, true);
    }
};

// A unit stopped at a write point, its tables' other writer at work
// meanwhile; the unit then dies (or goes on). The other writer waits for the
// unit (its writes are not refused), and after the next opening every round
// it was told was saved is there, whole, and the unit is wholly done or not.
TEST_F(DbfWorkstations, AKilledUnitNeverTakesBackWhatAnotherWriterSavedMeanwhile)
{
    struct CASE {
        const char* POINT;
        int HIT;
        bool DIES;
    };
    const CASE cases[] = {
        {"unit:journal-written", 1, true},     {"putrecord:record-written", 1, true},
        {"putrecord:memo-written", 1, true},   {"putrecord:record-written", 3, true},
        {"unit:data-synced", 1, true},         {"unit:committed", 1, true},
        {"putrecord:record-written", 2, false}, {"unit:data-synced", 1, false},
    };
    const QByteArray a = readBytes(first), am = readBytes(path(S("first.dbt"))), b = readBytes(second),
                     bm = readBytes(path(S("second.dbt")));
    for (const CASE& c : cases) {
        SCOPED_TRACE(std::string(c.POINT) + " #" + std::to_string(c.HIT) + (c.DIES ? ", dies" : ", goes on"));
        ASSERT_TRUE(writeBytes(first, a) && writeBytes(path(S("first.dbt")), am));
        ASSERT_TRUE(writeBytes(second, b) && writeBytes(path(S("second.dbt")), bm));
        Channel channel;
        const pid_t unitPid = startChild([&]() {
            stopAt(&channel, c.POINT, c.HIT, 400, c.DIES);
            return unitChange(first, second);
        });
        ASSERT_EQ(channel.waitChild(), 'p');
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const pid_t otherPid = startChild([&]() {
            ::close(fds[0]);
            return otherWorkstation(first, second, 3, fds[1]);
        });
        ::close(fds[1]);
        bool killed = false;
        const int unitCode = waitChild(unitPid, &killed);
        EXPECT_EQ(killed, c.DIES);
        if (!c.DIES) {
            EXPECT_EQ(unitCode, 0);
        }
        EXPECT_EQ(waitChild(otherPid), 0);
        const int told = roundsTold(fds[0]);
        ::close(fds[0]);
        EXPECT_EQ(told, 3);
        expectRoundsThere(first, second, told);
        const bool done = !c.DIES || std::string(c.POINT) == "unit:committed";
        EXPECT_EQ(unitState(first), done ? 1 : 0);
        EXPECT_TRUE(unitAndNoteFiles(dir.path()).isEmpty()) << unitAndNoteFiles(dir.path()).join(S(" ")).toStdString();
    }
}

// The same with no stop: the unit is killed at a random moment while the
// other writer saves round after round.
TEST_F(DbfWorkstations, AUnitKilledAtRandomWhileAnotherWriterSavesLosesNothingOfIt)
{
    const QByteArray a = readBytes(first), am = readBytes(path(S("first.dbt"))), b = readBytes(second),
                     bm = readBytes(path(S("second.dbt")));
    for (int trial = 0; trial < 20; ++trial) {
        SCOPED_TRACE(trial);
        ASSERT_TRUE(writeBytes(first, a) && writeBytes(path(S("first.dbt")), am));
        ASSERT_TRUE(writeBytes(second, b) && writeBytes(path(S("second.dbt")), bm));
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const pid_t otherPid = startChild([&]() {
            ::close(fds[0]);
            return otherWorkstation(first, second, 6, fds[1]);
        });
        ::close(fds[1]);
        const pid_t unitPid = startChild([&]() { return unitChange(first, second); });
        ::usleep(QRandomGenerator::global()->bounded(20000));
        ::kill(unitPid, SIGKILL);
        waitChild(unitPid);
        EXPECT_EQ(waitChild(otherPid), 0);
        const int told = roundsTold(fds[0]);
        ::close(fds[0]);
        EXPECT_EQ(told, 6);
        const QStringList an = tableNames(first), bn = tableNames(second);
        for (int i = 1; i <= told; ++i) {
            EXPECT_GE(an.count(S("w%1").arg(i)), 1) << i << ": " << an.join(S(",")).toStdString();
            EXPECT_GE(bn.count(S("wb%1").arg(i)), 1) << i << ": " << bn.join(S(",")).toStdString();
        }
        EXPECT_NE(unitState(first), -1) << an.join(S(",")).toStdString();
        EXPECT_TRUE(unitAndNoteFiles(dir.path()).isEmpty()) << unitAndNoteFiles(dir.path()).join(S(" ")).toStdString();
    }
}

// Two workstations changing different records of one table, 100 changes
// each (one as a unit of its own, one as a change of records): none fails,
// none is lost.
TEST_F(DbfWorkstations, WritersOfOneTableWaitForEachOthersChanges)
{
    auto writer = [&](bool asUnit, int rec) {
        for (int i = 1; i <= 100; ++i) {
            DBSERVER t(first, true);
            const DBSERVER::RECORDCHANGES change = {
                {rec, {{S("NAME"), S("r%1 %2").arg(rec).arg(i)}, {S("M1"), S("text %1").arg(i)}}}};
            bool ok;
            if (asUnit) {
                DBUNIT unit;
                ok = unit.BEGIN({{&t, {rec}}}) && t.PUTRECORDS(change) && unit.COMMIT();
            } else {
                ok = t.PUTRECORDS(change);
            }
            if (!ok) {
                std::fprintf(stderr, "change %d of record %d failed: %s\n", i, rec, qPrintable(t.LASTERROR()));
                return i;
            }
        }
        return 0;
    };
    const pid_t one = startChild([&]() { return writer(true, 1); });
    const pid_t two = startChild([&]() { return writer(false, 2); });
    EXPECT_EQ(waitChild(one), 0);
    EXPECT_EQ(waitChild(two), 0);
    const QStringList n = tableNames(first);
    EXPECT_EQ(n.value(0), S("r1 100"));
    EXPECT_EQ(n.value(1), S("r2 100"));
    EXPECT_TRUE(unitAndNoteFiles(dir.path()).isEmpty());
}

// A workstation that reaches the data folder through a link (a share
// mounted at another place) leaves a unit, a replacement or a move killed
// half-way; the next opener through the folder's own path (or the other way
// round) finishes it or rolls it back whole.
TEST_F(DbfWorkstations, AJournalIsSettledWhateverPathReachesItsFolder)
{
    QTemporaryDir links;
    const QString linked = links.filePath(S("share"));
    ASSERT_TRUE(QFile::link(dir.path(), linked));
    const QByteArray a = readBytes(first), am = readBytes(path(S("first.dbt"))), b = readBytes(second),
                     bm = readBytes(path(S("second.dbt")));
    for (const bool writerThroughLink : {true, false}) {
        const QString writerFolder = writerThroughLink ? linked : dir.path();
        const QString openerFolder = writerThroughLink ? dir.path() : linked;
        const QString wFirst = writerFolder + S("/first.dbf"), wSecond = writerFolder + S("/second.dbf");
        const QString oFirst = openerFolder + S("/first.dbf"), oSecond = openerFolder + S("/second.dbf");
        for (const char* point : {"putrecord:record-written", "unit:data-synced"}) {
            for (const bool secondFirst : {false, true}) {
                SCOPED_TRACE(std::string("a unit killed at ") + point + (writerThroughLink ? ", written through the link" : ", opened through the link")
                             + (secondFirst ? ", its second table opened first" : ""));
                ASSERT_TRUE(writeBytes(first, a) && writeBytes(path(S("first.dbt")), am));
                ASSERT_TRUE(writeBytes(second, b) && writeBytes(path(S("second.dbt")), bm));
                const pid_t pid = startChild([&]() {
                    killAt(point);
                    return unitChange(wFirst, wSecond);
                });
                bool killed = false;
                waitChild(pid, &killed);
                EXPECT_TRUE(killed);
                if (secondFirst) {
                    EXPECT_EQ(tableNames(oSecond), (QStringList{S("b1"), S("b2")}));
                }
                EXPECT_EQ(unitState(oFirst), 0);
                EXPECT_EQ(tableNames(oSecond), (QStringList{S("b1"), S("b2")}));
                EXPECT_EQ(readBytes(first), a);
                EXPECT_TRUE(unitAndNoteFiles(dir.path()).isEmpty()) << unitAndNoteFiles(dir.path()).join(S(" ")).toStdString();
                EXPECT_TRUE(errors().isEmpty());
            }
        }
        // A pack (a replacement of the table with its memo file) and a move
        // killed between their two renames: finished by the other path's opener.
        for (const char* point : {"replace:memo-renamed", "move:memo-renamed"}) {
            SCOPED_TRACE(std::string(point) + (writerThroughLink ? ", written through the link" : ", opened through the link"));
            ASSERT_TRUE(writeBytes(first, a) && writeBytes(path(S("first.dbt")), am));
            const bool move = QByteArray(point).startsWith("move");
            const QString copy = path(S("_first.dbf"));
            if (move) {
                DBSERVER src(first, true, true);
                ASSERT_TRUE(src.COPYTO(copy));
            }
            const pid_t pid = startChild([&]() {
                killAt(point);
                if (move)
                    return DbMoveTable(writerFolder + S("/_first.dbf"), wFirst) ? 0 : 1;
                DBSERVER t(wFirst, false);
                t.GOTO(2);
                t.DELETE();
                return t.PACK() ? 0 : 1;
            });
            bool killed = false;
            waitChild(pid, &killed);
            EXPECT_TRUE(killed);
            DBSERVER t(oFirst, true, true);
            ASSERT_TRUE(t.USED()) << t.STATUS().toStdString();
            QStringList rows;
            for (t.GOTOP(); !t.ISEOF(); t.SKIP())
                rows << FieldValue(t.FIELDGET(S("NAME"))).toString().trimmed() + S("|") + FieldValue(t.FIELDGET(S("M1"))).toString();
            EXPECT_EQ(rows, move ? (QStringList{S("a1|text of a1"), S("a2|text of a2"), S("a3|text of a3")})
                                 : (QStringList{S("a1|text of a1"), S("a3|text of a3")}));
            EXPECT_TRUE(leftovers(dir.path()).isEmpty()) << leftovers(dir.path()).join(S(" ")).toStdString();
            t.CLOSE();
            QFile::remove(copy);
            QFile::remove(path(S("_first.dbt")));
        }
    }
}

// A unit over tables of two folders (the layouts of a network folder, which
// every workstation shares and which decides, and the sets of the data
// folder): killed at any point, the next opener of either table finds it
// wholly done, or rolls it back: the data folder's opener both folders, the
// network folder's only its own. Either leaves a note in the network folder
// for the data folder's part, from which the data folder is rolled back when
// it is next opened, and which stays.
TEST_F(DbfWorkstations, AUnitOverTwoFoldersIsSettledWholeFromEitherFolder)
{
    QTemporaryDir network;
    const QString far = network.filePath(S("layout.dbf"));
    makeNameTable(far, {S("l1"), S("l2")}, true);
    const QByteArray a = readBytes(first), am = readBytes(path(S("first.dbt"))), f = readBytes(far),
                     fm = readBytes(network.filePath(S("layout.dbt")));
    const QStringList farOld{S("l1"), S("l2")};
    auto reset = [&]() {
        ASSERT_TRUE(writeBytes(first, a) && writeBytes(path(S("first.dbt")), am));
        ASSERT_TRUE(writeBytes(far, f) && writeBytes(network.filePath(S("layout.dbt")), fm));
        removeNotes(network.path());
    };
    auto allFiles = [&]() { return journalsAndPointers(dir.path()) + journalsAndPointers(network.path()); };
    for (const char* point : {"unit:journal-written", "putrecord:record-written", "unit:data-synced", "unit:commit-noted",
                              "unit:committed", "unit:retired"}) {
        for (const bool farFirst : {false, true}) {
            SCOPED_TRACE(std::string(point) + (farFirst ? ", the network folder's table opened first" : ""));
            reset();
            const pid_t pid = startChild([&]() {
                killAt(point);
                return unitChange(first, far);
            });
            bool killed = false;
            waitChild(pid, &killed);
            EXPECT_TRUE(killed);
            const bool done = std::string(point) == "unit:committed" || std::string(point) == "unit:retired";
            const bool noted = done || std::string(point) == "unit:commit-noted";
            const QStringList farNew{S("u-other"), S("l2")};
            const QByteArray id = unitIdIn(first + S(".cvdunit"));
            const QStringList notes = done ? QStringList() : QStringList{journal::rolledBackName(id, 1)};
            if (farFirst) {
                EXPECT_EQ(tableNames(far), done ? farNew : farOld);
                // The data folder is left to its own opener, told by a note.
                EXPECT_EQ(unitAndNoteFiles(network.path()), notes);
            }
            EXPECT_EQ(unitState(first), done ? 1 : 0);
            EXPECT_EQ(tableNames(far), done ? farNew : farOld);
            EXPECT_TRUE(allFiles().isEmpty()) << allFiles().join(S(" ")).toStdString();
            EXPECT_EQ(notesIn(network.path()), notes);
            // A commit note stays where its writer died before removing it.
            EXPECT_EQ(commitNotesIn(network.path()).size(), noted ? 1 : 0);
            EXPECT_TRUE(errors().isEmpty());
        }
    }
    // Not killed: the writer removes its commit note once its own folder's
    // journal is retired.
    reset();
    EXPECT_EQ(unitChange(first, far), 0);
    EXPECT_EQ(unitState(first), 1);
    EXPECT_TRUE(allFiles().isEmpty() && commitNotesIn(network.path()).isEmpty() && notesIn(network.path()).isEmpty())
        << (allFiles() + commitNotesIn(network.path())).join(S(" ")).toStdString();
    // A unit of the earlier version, whose data folder decided: rolled back
    // whole by whichever opener reaches both folders, and no note is left.
    for (const bool farFirst : {false, true}) {
        SCOPED_TRACE(farFirst ? "earlier version, the network folder's table opened first" : "earlier version");
        reset();
        const pid_t pid = startChild([&]() {
            killAt("unit:data-synced");
            return unitChange(first, far);
        });
        waitChild(pid);
        for (const QString& j : {first + S(".cvdunit"), far + S(".cvdunit")}) {
            std::optional<journal::Unit> u = journal::parseUnit(readBytes(j), nullptr);
            ASSERT_TRUE(u && u->sharedDecider && u->parts.size() == 2);
            u->sharedDecider = false;
            u->parts.swapItemsAt(0, 1);
            u->part = 1 - u->part;
            ASSERT_TRUE(writeBytes(j, journal::encodeUnit(*u)));
        }
        if (farFirst) {
            EXPECT_EQ(tableNames(far), farOld);
            EXPECT_TRUE(allFiles().isEmpty()) << allFiles().join(S(" ")).toStdString();
        }
        EXPECT_EQ(unitState(first), 0);
        EXPECT_EQ(tableNames(far), farOld);
        EXPECT_TRUE(allFiles().isEmpty()) << allFiles().join(S(" ")).toStdString();
        EXPECT_TRUE(notesIn(network.path()).isEmpty());
        EXPECT_TRUE(errors().isEmpty());
    }
    // The data folder out of reach (another workstation's own): the network
    // folder's opener rolls its table back, notes it, and the table takes
    // writes at once; once the data folder is back, its opener rolls it back.
    reset();
    pid_t pid = startChild([&]() {
        killAt("putrecord:record-written", 3);
        return unitChange(first, far);
    });
    waitChild(pid);
    const QString away = dir.path() + S(".away");
    ASSERT_TRUE(QDir().rename(dir.path(), away));
    errors().clear();
    EXPECT_EQ(tableNames(far), farOld);
    {
        DBSERVER t(far, true);
        EXPECT_TRUE(t.PUTRECORDS({{2, {{S("NAME"), S("after")}}}})) << t.LASTERROR().toStdString();
    }
    EXPECT_TRUE(errors().isEmpty());
    EXPECT_EQ(unitAndNoteFiles(network.path()).size(), 1);
    ASSERT_TRUE(QDir().rename(away, dir.path()));
    EXPECT_EQ(unitState(first), 0);
    EXPECT_EQ(tableNames(far), (QStringList{S("l1"), S("after")}));
    EXPECT_TRUE(allFiles().isEmpty()) << allFiles().join(S(" ")).toStdString();
    EXPECT_EQ(notesIn(network.path()).size(), 1);
    // The network folder out of reach (no folder at its path any more): the
    // data folder's opener keeps its journal, tells it once, saying so and
    // what settles it, and neither reads nor writes its table (which holds
    // the dead change) until the unit is settled.
    reset();
    pid = startChild([&]() {
        killAt("putrecord:record-written", 3);
        return unitChange(first, far);
    });
    waitChild(pid);
    const QString netAway = network.path() + S(".away");
    ASSERT_TRUE(QDir().rename(network.path(), netAway));
    errors().clear();
    const QByteArray halfWritten = readBytes(first);
    {
        DBSERVER t(first, true);
        EXPECT_FALSE(t.USED()) << "a reader of a change that cannot be settled";
        EXPECT_TRUE(t.STATUS().contains(S("and no folder is at that path now"))) << t.STATUS().toStdString();
        EXPECT_FALSE(t.PUTRECORDS({{3, {{S("NAME"), S("refused")}}}}));
        EXPECT_TRUE(t.LASTERROR().contains(S("and no folder is at that path now"))) << t.LASTERROR().toStdString();
        EXPECT_FALSE(t.APPEND()) << "an append behind an unsettled unit";
    }
    EXPECT_EQ(readBytes(first), halfWritten);
    ASSERT_EQ(errors().size(), 1);
    EXPECT_TRUE(errors().at(0).DESCRIPTION.contains(S("first.dbf.cvdunit was not rolled back: it belongs to a change that "
                                                      "also wrote the folder ")))
        << errors().at(0).DESCRIPTION.toStdString();
    ASSERT_TRUE(QDir().rename(netAway, network.path()));
    EXPECT_EQ(unitState(first), 0);
    EXPECT_EQ(tableNames(far), farOld);
    EXPECT_TRUE(allFiles().isEmpty()) << allFiles().join(S(" ")).toStdString();
    // A note that cannot be written (a folder stands under its name): the
    // network folder's opener keeps its journal and tells it; a note that
    // cannot be read: the data folder's opener keeps its journal, keeps its
    // readers out and tells it. Neither concludes anything; once the note is
    // sound, both settle.
    reset();
    pid = startChild([&]() {
        killAt("unit:data-synced");
        return unitChange(first, far);
    });
    waitChild(pid);
    const QString note = network.filePath(journal::rolledBackName(unitIdIn(first + S(".cvdunit")), 1));
    ASSERT_TRUE(QDir().mkdir(note));
    errors().clear();
    {
        DBSERVER t(far, true);
        EXPECT_FALSE(t.PUTRECORDS({{2, {{S("NAME"), S("refused")}}}}));
    }
    ASSERT_EQ(errors().size(), 1);
    EXPECT_TRUE(errors().at(0).DESCRIPTION.contains(S("the note for the folder ")))
        << errors().at(0).DESCRIPTION.toStdString();
    EXPECT_TRUE(QFileInfo::exists(far + S(".cvdunit")));
    ASSERT_TRUE(QDir().rmdir(note));
    EXPECT_EQ(tableNames(far), farOld);
    ASSERT_TRUE(QFileInfo(note).isFile());
    const QByteArray sound = readBytes(note);
    ASSERT_TRUE(writeBytes(note, "not a note"));
    errors().clear();
    const QByteArray halfFirst = readBytes(first);
    {
        // Its table still holds the change: no reader opens it.
        DBSERVER reader(first, true, true);
        EXPECT_FALSE(reader.USED());
        EXPECT_TRUE(reader.STATUS().contains(S("the note of its roll-back "))) << reader.STATUS().toStdString();
    }
    EXPECT_EQ(readBytes(first), halfFirst);
    ASSERT_EQ(errors().size(), 1);
    EXPECT_TRUE(errors().at(0).DESCRIPTION.contains(S("the note of its roll-back ")))
        << errors().at(0).DESCRIPTION.toStdString();
    ASSERT_TRUE(writeBytes(note, sound));
    EXPECT_EQ(unitState(first), 0);
    EXPECT_TRUE(allFiles().isEmpty()) << allFiles().join(S(" ")).toStdString();
    // A unit over two folders that names neither as the shared one is
    // refused before anything is written.
    {
        DBSERVER t(first, true), l(far, true);
        DBUNIT unit;
        EXPECT_FALSE(unit.BEGIN({{&t, {1}}, {&l, {1}}}));
        EXPECT_TRUE(unit.LASTERROR().contains(S("lie in two folders"))) << unit.LASTERROR().toStdString();
    }
    EXPECT_TRUE(allFiles().isEmpty()) << allFiles().join(S(" ")).toStdString();
    EXPECT_EQ(readBytes(first), a);
}

namespace wsunit {

// A workstation of its own: a process holding a mount namespace of its own,
// with a fresh tmpfs mounted at the data folder's path (one path on every
// workstation, as the program makes it) and the tables made there by fill.
// Two made alike bear the same file numbers (tmpfs numbers each mount's
// files from one). A process of the workstation is forked into its
// namespace; the test's own process sees its files under /proc.
class Workstation {
public:
    Workstation() = default;
    ~Workstation() { stop(); }
    Workstation(const Workstation&) = delete;
    Workstation& operator=(const Workstation&) = delete;

    // False, with *why, where this process may not mount.
    bool start(const QString& folder, const std::function<void()>& fill, QString* why)
    {
        int fds[2];
        if (::pipe(fds) != 0)
            return false;
        const QByteArray at = QFile::encodeName(folder);
        fflush(nullptr);
        holder_ = ::fork();
        if (holder_ == 0) {
            ::close(fds[0]);
            char c = 'k';
            if (::unshare(CLONE_NEWNS) != 0)
                c = 'u';
            else if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
                c = 'p';
            else if (::mount("tmpfs", at.constData(), "tmpfs", 0, "size=16m,mode=0755") != 0)
                c = 'm';
            if (c == 'k')
                fill();
            (void)!::write(fds[1], &c, 1);
            if (c != 'k')
                _exit(1);
            ::alarm(300);   // gone by then at the latest
            for (;;)
                ::pause();
        }
        ::close(fds[1]);
        char c = 0;
        struct pollfd p = {fds[0], POLLIN, 0};
        const bool answered = ::poll(&p, 1, 20000) == 1 && ::read(fds[0], &c, 1) == 1;
        ::close(fds[0]);
        if (answered && c == 'k')
            return true;
        *why = c == 'u'   ? S("a mount namespace of its own cannot be made here (unshare)")
               : c == 'p' ? S("the mounts cannot be made private here")
               : c == 'm' ? S("a tmpfs cannot be mounted here")
                          : S("the workstation's process did not answer");
        stop();
        return false;
    }

    // fn's exit code, run in a process of this workstation (killed after a
    // minute at the latest).
    int run(const std::function<int()>& fn)
    {
        const pid_t pid = startChild([&]() {
            ::alarm(60);
            const int ns = ::open(QStringLiteral("/proc/%1/ns/mnt").arg(holder_).toLocal8Bit().constData(), O_RDONLY);
            if (ns < 0 || ::setns(ns, CLONE_NEWNS) != 0)
                return 97;
            ::close(ns);
            return fn();
        });
        return waitChild(pid);
    }

    // A path of this workstation, as the test's own process reaches it.
    QString seen(const QString& path) const { return QStringLiteral("/proc/%1/root%2").arg(holder_).arg(path); }

    void stop()
    {
        if (holder_ > 0) {
            ::kill(holder_, SIGKILL);
            waitChild(holder_);
        }
        holder_ = -1;
    }

private:
    pid_t holder_ = -1;
};

quint64 fileNo(const QString& path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? quint64(st.st_ino) : 0;
}

} // namespace wsunit

// Two workstations, each with its own data folder at one path whose tables
// bear the same file numbers (two machines installed alike), share the
// layouts of a network folder. X's change of its sets and the shared layouts
// (one unit, as a set's rename) is killed at each write point, and the first
// opener after it at each write point of its roll-back; then either
// workstation opens first (Y writes the layouts once it has put them back,
// before X's folder is settled). Afterwards the sets and the layouts agree,
// Y's write is kept, no journal or note is left, and Y's own folder was
// never written.
TEST_F(DbfWorkstations, AUnitOverTwoFoldersHoldsWhereAnotherWorkstationsFolderOnlyLooksAlike)
{
    const QString local = path(S("Calloverdyne")), net = path(S("net"));
    ASSERT_TRUE(QDir().mkpath(local) && QDir().mkpath(net));
    const QString sets = local + S("/bsets.dbf"), layouts = net + S("/layout.dbf");
    auto fill = [&]() { makeNameTable(sets, {S("a1"), S("a2"), S("a3")}, true); };
    auto opens = [](const QString& table) {
        return [table]() {
            DBSERVER t(table, true, true);
            return t.USED() ? 0 : 1;
        };
    };
    struct CASE {
        const char* POINT;
        int HIT;
    };
    const CASE writerPoints[] = {{"unit:journal-written", 1},     {"putrecord:record-written", 1},
                                 {"putrecord:record-written", 3}, {"unit:data-synced", 1},
                                 {"unit:commit-noted", 1},        {"unit:committed", 1}};
    bool numbersTold = false;
    for (const CASE& w : writerPoints) {
        for (const char* settlerPoint : {"", "rollback:written", "rollback:noted"}) {
            for (const bool sharedFirst : {true, false}) {
                SCOPED_TRACE(std::string("X killed at ") + w.POINT + " #" + std::to_string(w.HIT)
                             + (sharedFirst ? ", Y opens the layouts first" : ", X opens its sets first")
                             + (*settlerPoint ? std::string(", that opener killed at ") + settlerPoint : std::string()));
                for (const QString& f : QDir(net).entryList(QDir::Files))
                    ASSERT_TRUE(QFile::remove(net + S("/") + f));
                makeNameTable(layouts, {S("l1"), S("l2")}, true);
                Workstation x, y;
                QString why;
                if (!x.start(local, fill, &why) || !y.start(local, fill, &why))
                    GTEST_SKIP() << "two workstations' folders at one path need a mount namespace: " << why.toStdString();
                const quint64 xNo = fileNo(x.seen(sets)), yNo = fileNo(y.seen(sets));
                ASSERT_NE(xNo, 0u);
                if (!numbersTold) {
                    numbersTold = true;
                    std::fprintf(stderr, "bsets.dbf bears file number %llu on X and %llu on Y%s\n", (unsigned long long)xNo,
                                 (unsigned long long)yNo, xNo == yNo ? "" : " (not alike here: a weaker test)");
                }
                const QByteArray yBefore = readBytes(y.seen(sets));
                ASSERT_FALSE(yBefore.isEmpty());
                EXPECT_EQ(x.run([&]() {
                    killAt(w.POINT, w.HIT);
                    return unitChange(sets, layouts);
                }),
                          128 + SIGKILL);
                const QByteArray id = unitIdIn(x.seen(sets) + S(".cvdunit"));
                // Each opener killed at a point of its roll-back, then
                // opening again: the first, and X after the layouts were
                // put back by Y (its sets then from Y's note, which X
                // leaves as it is: no note is written then).
                const bool done = std::string(w.POINT) == "unit:committed";
                auto openKilled = [&](Workstation& ws, const QString& table, bool hits) {
                    const int code = ws.run([&]() {
                        if (*settlerPoint)
                            killAt(settlerPoint);
                        return opens(table)();
                    });
                    EXPECT_EQ(code, *settlerPoint && hits ? 128 + SIGKILL : 0) << table.toStdString();
                    EXPECT_EQ(ws.run(opens(table)), 0);
                };
                const bool noted = std::string(settlerPoint) == "rollback:noted";
                if (sharedFirst) {
                    openKilled(y, layouts, !done);
                    // The layouts take Y's writes before X's folder is settled.
                    EXPECT_EQ(y.run([&]() {
                        DBSERVER t(layouts, true);
                        return t.PUTRECORDS({{2, {{S("NAME"), S("y-wrote")}}}}) ? 0 : 1;
                    }),
                              0);
                    openKilled(x, sets, !done && !noted);
                } else {
                    openKilled(x, sets, !done);
                    EXPECT_EQ(y.run(opens(layouts)), 0);
                }
                EXPECT_EQ(x.run(opens(layouts)), 0);
                const int state = x.run([&]() { return 10 + unitState(sets); });
                EXPECT_EQ(state, done ? 11 : 10) << "the sets are " << (state == 11 ? "new" : state == 10 ? "old" : "half");
                const QString second = sharedFirst ? S("y-wrote") : S("l2");
                EXPECT_EQ(tableNames(layouts), (QStringList{done ? S("u-other") : S("l1"), second}));
                EXPECT_TRUE(journalsAndPointers(net).isEmpty()) << journalsAndPointers(net).join(S(" ")).toStdString();
                EXPECT_EQ(notesIn(net), done ? QStringList() : QStringList{journal::rolledBackName(id, 1)});
                EXPECT_TRUE(unitAndNoteFiles(x.seen(local)).isEmpty()) << unitAndNoteFiles(x.seen(local)).join(S(" ")).toStdString();
                EXPECT_TRUE(unitAndNoteFiles(y.seen(local)).isEmpty());
                EXPECT_EQ(readBytes(y.seen(sets)), yBefore) << "Y's own folder was written";
            }
        }
    }
}

// X's change of its sets and the shared layouts (one unit) is killed; then,
// before X's own folder is opened, a copy of it (a backup, a cloned disk:
// C, a workstation whose folder at the same path holds X's files and
// journal) is opened, or the layouts are, or X's folder first and the copy
// after; and the layouts may be packed meanwhile (a new file number). Each
// step in its order; afterwards X's sets and the layouts agree (both old,
// or both new where X was killed once the deciding journal was gone, known
// by the commit note whatever the pack did), so do C's, X's sets take
// writes, no journal is left, and the notes stay in the network folder: a
// roll-back note for X's part where the unit was rolled back (it outweighs
// a commit note written before the deciding journal went), and the commit
// note wherever X wrote one.
TEST_F(DbfWorkstations, AUnitOverTwoFoldersIsSettledInTheWritersFolderAsDecidedWhateverACopyOrAPackDidFirst)
{
    const QString local = path(S("Calloverdyne")), net = path(S("net"));
    ASSERT_TRUE(QDir().mkpath(local) && QDir().mkpath(net));
    const QString sets = local + S("/bsets.dbf"), layouts = net + S("/layout.dbf");
    auto opens = [](const QString& table) {
        return [table]() {
            DBSERVER t(table, true, true);
            return t.USED() ? 0 : 1;
        };
    };
    struct CASE {
        const char* POINT;
        int HIT;
        const char* STEPS;   // C: the copy opens its sets; S: the layouts are opened; P: packed; X: X opens its sets
    };
    const CASE cases[] = {{"unit:data-synced", 1, "CX"},          {"unit:data-synced", 1, "SCX"},
                          {"unit:data-synced", 1, "XC"},          {"unit:data-synced", 1, "SPX"},
                          {"unit:data-synced", 1, "CPX"},         {"putrecord:record-written", 3, "CX"},
                          {"putrecord:record-written", 3, "SPX"}, {"putrecord:record-written", 3, "SCPX"},
                          {"unit:committed", 1, "PX"},            {"unit:committed", 1, "PXC"},
                          {"unit:committed", 1, "PCX"},           {"unit:committed", 1, "XPC"},
                          {"unit:committed", 1, "SPCX"},          {"unit:commit-noted", 1, "CX"},
                          {"unit:commit-noted", 1, "SPX"},        {"unit:commit-noted", 1, "XPC"}};
    for (const CASE& c : cases) {
        SCOPED_TRACE(std::string("X killed at ") + c.POINT + " #" + std::to_string(c.HIT) + ", then " + c.STEPS);
        const bool done = std::string(c.POINT) == "unit:committed";
        const bool noted = done || std::string(c.POINT) == "unit:commit-noted";
        for (const QString& f : QDir(net).entryList(QDir::Files))
            ASSERT_TRUE(QFile::remove(net + S("/") + f));
        makeNameTable(layouts, {S("l1"), S("l2")}, true);
        Workstation x, copy;
        QString why;
        if (!x.start(local, [&]() { makeNameTable(sets, {S("a1"), S("a2"), S("a3")}, true); }, &why))
            GTEST_SKIP() << "a workstation's folder of its own needs a mount namespace: " << why.toStdString();
        EXPECT_EQ(x.run([&]() {
            killAt(c.POINT, c.HIT);
            return unitChange(sets, layouts);
        }),
                  128 + SIGKILL);
        const QByteArray id = unitIdIn(x.seen(sets) + S(".cvdunit"));
        ASSERT_FALSE(id.isEmpty());
        // The copy: every file of X's folder, journal and pointers included.
        QMap<QString, QByteArray> files;
        for (const QString& f : QDir(x.seen(local)).entryList(QDir::Files | QDir::Hidden))
            files.insert(f, readBytes(x.seen(local) + S("/") + f));
        auto fillCopy = [&]() {
            for (auto it = files.cbegin(); it != files.cend(); ++it)
                writeBytes(local + S("/") + it.key(), it.value());
        };
        const bool copied = QByteArray(c.STEPS).contains('C');
        ASSERT_TRUE(!copied || copy.start(local, fillCopy, &why)) << why.toStdString();
        for (const char* step = c.STEPS; *step; ++step) {
            switch (*step) {
            case 'C':
                EXPECT_EQ(copy.run(opens(sets)), 0);
                break;
            case 'S':
                EXPECT_EQ(opens(layouts)(), 0);
                break;
            case 'P': {
                const quint64 before = fileNo(layouts);
                DBSERVER t(layouts, false);
                ASSERT_TRUE(t.USED());
                EXPECT_TRUE(t.PACK()) << t.LASTERROR().toStdString();
                t.CLOSE();
                EXPECT_NE(fileNo(layouts), before) << "the pack left layout.dbf its file number: a weaker test";
                break;
            }
            case 'X':
                EXPECT_EQ(x.run(opens(sets)), 0);
                break;
            }
        }
        EXPECT_EQ(tableNames(layouts), (QStringList{done ? S("u-other") : S("l1"), S("l2")}));
        for (Workstation* ws : {&x, &copy}) {
            if (ws == &copy && !copied)
                continue;
            const char* who = ws == &x ? "X's" : "the copy's";
            const int state = ws->run([&]() { return 10 + unitState(sets); });
            EXPECT_EQ(state, done ? 11 : 10) << who << " sets are " << (state == 11 ? "new" : state == 10 ? "old" : "half")
                                             << " beside the " << (done ? "new" : "old") << " layouts";
            EXPECT_TRUE(unitAndNoteFiles(ws->seen(local)).isEmpty()) << who << " folder keeps "
                                                                      << unitAndNoteFiles(ws->seen(local)).join(S(" ")).toStdString();
        }
        EXPECT_EQ(x.run([&]() {
            DBSERVER t(sets, true);
            return t.PUTRECORDS({{3, {{S("NAME"), S("x-wrote")}}}}) ? 0 : 1;
        }),
                  0) << "X's sets refuse writes";
        EXPECT_TRUE(journalsAndPointers(net).isEmpty()) << journalsAndPointers(net).join(S(" ")).toStdString();
        EXPECT_EQ(notesIn(net), done ? QStringList() : QStringList{journal::rolledBackName(id, 1)});
        EXPECT_EQ(commitNotesIn(net), noted ? QStringList{journal::committedName(id)} : QStringList());
        EXPECT_TRUE(errors().isEmpty()) << errors().value(0).DESCRIPTION.toStdString();
    }
}

// A unit over two folders committed, its writer killed before its data
// folder's journal went, and the layouts packed since (new file numbers):
// the network folder holds neither the deciding journal nor a roll-back
// note. Its commit note proves the commit: the data folder's opening retires
// its journal and the sets take writes. Without the note (removed by its
// writer once done: what a backup of the data folder, taken while the change
// was under way, meets) nothing proves that the folder is the one the writer
// wrote: the opening keeps its journal and tells why truly (the folder is
// reached, its tables are other files), reads nothing and writes nothing
// into the sets.
TEST_F(DbfWorkstations, ACommitIsKnownByItsNoteWhateverBecameOfTheSharedTables)
{
    QTemporaryDir network;
    const QString far = network.filePath(S("layout.dbf"));
    const QByteArray a = readBytes(first), am = readBytes(path(S("first.dbt")));
    for (const bool noteGone : {false, true}) {
        SCOPED_TRACE(noteGone ? "the commit note gone" : "the commit note there");
        ASSERT_TRUE(writeBytes(first, a) && writeBytes(path(S("first.dbt")), am));
        removeNotes(network.path());
        QFile::remove(far);
        QFile::remove(network.filePath(S("layout.dbt")));
        makeNameTable(far, {S("l1"), S("l2")}, true);
        const pid_t pid = startChild([&]() {
            killAt("unit:committed");
            return unitChange(first, far);
        });
        ASSERT_EQ(waitChild(pid), 128 + SIGKILL);
        ASSERT_TRUE(QFileInfo::exists(first + S(".cvdunit")));
        EXPECT_EQ(commitNotesIn(network.path()).size(), 1);
        if (noteGone)
            removeNotes(network.path());
        const quint64 before = fileNo(far);
        {
            DBSERVER t(far, false);
            ASSERT_TRUE(t.PACK()) << t.LASTERROR().toStdString();
        }
        ASSERT_NE(fileNo(far), before) << "the pack left layout.dbf its file number: a weaker test";
        errors().clear();
        const QByteArray sets = readBytes(first);
        {
            // Unproven, the change keeps every reader out too.
            DBSERVER t(first, true);
            EXPECT_EQ(t.USED(), !noteGone) << t.STATUS().toStdString();
            EXPECT_EQ(t.PUTRECORDS({{3, {{S("NAME"), S("x-wrote")}}}}), !noteGone) << t.LASTERROR().toStdString();
        }
        EXPECT_EQ(QFileInfo::exists(first + S(".cvdunit")), noteGone);
        EXPECT_EQ(tableNames(far), (QStringList{S("u-other"), S("l2")}));
        if (!noteGone) {
            EXPECT_EQ(tableNames(first), (QStringList{S("u1"), S("u2"), S("x-wrote"), S("u-appended")}));
            EXPECT_TRUE(errors().isEmpty()) << errors().value(0).DESCRIPTION.toStdString();
            continue;
        }
        EXPECT_EQ(readBytes(first), sets);
        ASSERT_EQ(errors().size(), 1);
        const QString told = errors().at(0).DESCRIPTION;
        EXPECT_TRUE(told.contains(S("holds neither its deciding journal nor a note of its roll-back")) && told.contains(far)
                    && !told.contains(S("cannot be reached")))
            << told.toStdString();
    }
}

// A table replaced (made anew over the old one, or another moved into its
// place) while a dead writer's change of it is left: the change is settled
// first, so that its journal is never rolled back over the new table.
TEST_F(DbfWorkstations, AReplacedTableSettlesADeadWritersChangeFirst)
{
    for (const bool move : {false, true}) {
        SCOPED_TRACE(move ? "another table moved into its place" : "made anew");
        makeNameTable(first, {S("a1"), S("a2"), S("a3")}, true);
        const QString other = path(S("_first.dbf"));
        makeNameTable(other, {S("n1")}, true);
        const pid_t pid = startChild([&]() {
            killAt("putrecord:record-written", 2);
            DBSERVER t(first, true);
            return t.PUTRECORDS({{1, {{S("NAME"), S("x1")}}}, {2, {{S("NAME"), S("x2")}}}}) ? 0 : 1;
        });
        bool killed = false;
        waitChild(pid, &killed);
        ASSERT_TRUE(killed);
        ASSERT_FALSE(unitAndNoteFiles(dir.path()).isEmpty());
        QString why;
        if (move) {
            EXPECT_TRUE(DbMoveTable(other, first, &why)) << why.toStdString();
        } else {
            EXPECT_TRUE(DBSERVER::CREATE(first, nameMemoStructure(), &why)) << why.toStdString();
        }
        EXPECT_TRUE(unitAndNoteFiles(dir.path()).isEmpty()) << unitAndNoteFiles(dir.path()).join(S(" ")).toStdString();
        EXPECT_EQ(tableNames(first), move ? QStringList{S("n1")} : QStringList{});
        EXPECT_TRUE(errors().isEmpty());
    }
}

// A roll-back that cannot open one of the unit's tables writes nothing at
// all (no table is put back half), keeps the journal and every reader out,
// and tells it once; once the table can be opened again, the next opening
// rolls the unit back whole.
TEST_F(DbfWorkstations, ARollBackThatCannotOpenATableKeepsTheJournalAndTellsIt)
{
    const pid_t pid = startChild([&]() {
        killAt("unit:data-synced");
        return unitChange(first, second);
    });
    bool killed = false;
    waitChild(pid, &killed);
    ASSERT_TRUE(killed);
    const QByteArray halfFirst = readBytes(first);
    // The second table, out of reach: a folder stands under its name.
    const QString aside = path(S("second.aside"));
    ASSERT_TRUE(QFile::rename(second, aside));
    ASSERT_TRUE(QDir().mkdir(second));
    errors().clear();
    // The table still holds the dead change: no reader opens it.
    for (int i = 0; i < 2; ++i) {
        DBSERVER t(first, true, true);
        EXPECT_FALSE(t.USED());
        EXPECT_TRUE(t.STATUS().contains(S("second.dbf cannot be opened for writing"))) << t.STATUS().toStdString();
    }
    {
        DBSERVER t(first, true);
        EXPECT_FALSE(t.PUTRECORDS({{3, {{S("NAME"), S("refused")}}}}));
        EXPECT_TRUE(t.LASTERROR().contains(S("second.dbf cannot be opened for writing"))) << t.LASTERROR().toStdString();
    }
    EXPECT_EQ(readBytes(first), halfFirst);
    EXPECT_EQ(unitAndNoteFiles(dir.path()).size(), 2);
    ASSERT_EQ(errors().size(), 1);
    EXPECT_TRUE(errors().at(0).DESCRIPTION.contains(S("first.dbf.cvdunit was not rolled back: ")))
        << errors().at(0).DESCRIPTION.toStdString();
    EXPECT_TRUE(errors().at(0).DESCRIPTION.contains(S("the journal was left where it is")));
    ASSERT_TRUE(QDir().rmdir(second));
    ASSERT_TRUE(QFile::rename(aside, second));
    EXPECT_EQ(unitState(first), 0);
    EXPECT_EQ(tableNames(second), (QStringList{S("b1"), S("b2")}));
    EXPECT_TRUE(unitAndNoteFiles(dir.path()).isEmpty());
}
