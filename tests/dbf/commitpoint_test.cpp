// The commit point of a change whose deciding journal's removal is reported
// failed: a removal may still have been carried out (a share whose reply was
// lost), so what the folder then shows decides. The journal gone is the
// commit, told as done; still there whole, the change is not done and is
// rolled back whole; where neither can be told, nothing more is written and
// the next opening keeps or undoes the change whole. Each over one folder
// (a save of the sets alone) and over two (the sets of the data folder, the
// layouts of the shared network folder, whose journal decides), the end
// state read by a sound opening in another process.
#include "fixture.h"

#include "support/iofaults.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <optional>
#include <unistd.h>

using namespace dbftest;

namespace commitpointtest {

QStringList unitFilesIn(const QString& folder)
{
    return QDir(folder).entryList({S("*.cvdunit"), S("*.cvdunitref")}, QDir::Files | QDir::Hidden | QDir::System);
}

QStringList commitNotesIn(const QString& folder)
{
    return QDir(folder).entryList({S("*.cvdcommitted")}, QDir::Files | QDir::Hidden | QDir::System);
}

// The names of a name table's records as an opening in another process
// reads them (it settles whatever the change left), or "<failed>".
QStringList namesReadElsewhere(const QString& table)
{
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return {S("<failed>")};
    const pid_t pid = startChild([&]() {
        ::close(pipeFds[0]);
        const QByteArray out = tableNames(table).join(S("|")).toUtf8();
        const bool sent = ::write(pipeFds[1], out.constData(), size_t(out.size())) == out.size();
        ::close(pipeFds[1]);
        return sent ? 0 : 1;
    });
    ::close(pipeFds[1]);
    QByteArray got;
    char buf[256];
    ssize_t n = 0;
    while ((n = ::read(pipeFds[0], buf, sizeof buf)) > 0)
        got.append(buf, int(n));
    ::close(pipeFds[0]);
    if (waitChild(pid) != 0)
        return {S("<failed>")};
    return QString::fromUtf8(got).split(S("|"));
}

} // namespace commitpointtest

using namespace commitpointtest;

class DbfCommitPoint : public DbfTest {
protected:
    QTemporaryDir network;
    QString sets, layouts;
    QByteArray sets0, setsMemo0, layouts0, layoutsMemo0;
    DBSERVER::WRITEOUTCOME lastWrite;   // the one-folder save's

    void SetUp() override
    {
        DbfTest::SetUp();
        ASSERT_TRUE(network.isValid());
        sets = path(S("bsets.dbf"));
        layouts = network.filePath(S("layout.dbf"));
        makeNameTable(sets, {S("a1"), S("a2")});
        makeNameTable(layouts, {S("l1"), S("l2")});
        sets0 = readBytes(sets);
        setsMemo0 = readBytes(path(S("bsets.dbt")));
        layouts0 = readBytes(layouts);
        layoutsMemo0 = readBytes(network.filePath(S("layout.dbt")));
    }

    void reset()
    {
        ASSERT_TRUE(writeBytes(sets, sets0) && writeBytes(path(S("bsets.dbt")), setsMemo0));
        ASSERT_TRUE(writeBytes(layouts, layouts0) && writeBytes(network.filePath(S("layout.dbt")), layoutsMemo0));
        for (const QString& f : QDir(network.path()).entryList({S("*.cvdcommitted"), S("*.cvdrolledback")}, QDir::Files))
            ASSERT_TRUE(QFile::remove(network.filePath(f)));
    }

    // The change: over one folder a save of the first set record as one
    // change; over two a unit of that record and the first layout record,
    // the layouts' folder the shared one, rolled back when its commit fails
    // (as the program's rename does). armed runs once the data is on the
    // disk, just before the commit note and the commit point; lifted lifts
    // its faults before the tables are closed. *why: what was told.
    bool change(bool twoFolders, const std::function<void()>& armed, const std::function<void()>& lifted,
                QString* why, bool* rolledBack = nullptr)
    {
        DBSERVER s(sets, true), l(layouts, true);
        bool once = false;
        DbSetTestHook([&](const char* point) {
            if (!once && std::string(point) == "unit:data-synced") {
                once = true;
                armed();
            }
        });
        bool ok = false;
        if (!twoFolders) {
            ok = s.PUTRECORDS({{1, {{S("NAME"), S("s-new")}}}});
            *why = s.LASTERROR();
            lastWrite = s.LASTWRITE();
        } else {
            DBUNIT unit;
            if (!unit.BEGIN({{&s, {1}}, {&l, {1}}}, &l)) {
                DbSetTestHook(nullptr);
                *why = unit.LASTERROR();
                return false;
            }
            ok = s.PUTRECORDS({{1, {{S("NAME"), S("s-new")}}}}) && l.PUTRECORDS({{1, {{S("NAME"), S("l-new")}}}})
                 && unit.COMMIT();
            *why = unit.LASTERROR();
            if (!ok) {
                const bool back = unit.ROLLBACK();
                if (rolledBack)
                    *rolledBack = back;
                if (!unit.LASTERROR().isEmpty())
                    *why = unit.LASTERROR();
            }
        }
        DbSetTestHook(nullptr);
        lifted();
        return ok;
    }

    QString decider(bool twoFolders) const { return (twoFolders ? layouts : sets) + S(".cvdunit"); }
};

// The deciding journal's removal carried out but reported failed (EIO),
// and then the share dropped: every write, cut and flush in its folder
// fails, the roll-back's included. The journal is gone, so the change is
// done: told as done, and found whole by the next opening, in both folders.
TEST_F(DbfCommitPoint, ADecidingJournalRemovedThoughReportedFailedIsTheCommit)
{
    for (const bool twoFolders : {false, true}) {
        SCOPED_TRACE(twoFolders ? "over two folders" : "over one folder");
        reset();
        std::optional<iofaults::UnlinkLandsButFails> lost;
        int reported = 0;
        QString why;
        const bool done = change(
            twoFolders, [&]() { lost.emplace(decider(twoFolders), true); },
            [&]() {
                reported = lost ? lost->reported() : 0;
                lost.reset();
            },
            &why);
        EXPECT_EQ(reported, 1) << "the deciding journal's removal was not reported failed";
        EXPECT_TRUE(done) << why.toStdString();
        EXPECT_TRUE(why.isEmpty()) << why.toStdString();
        EXPECT_EQ(namesReadElsewhere(sets), (QStringList{S("s-new"), S("a2")}));
        EXPECT_EQ(namesReadElsewhere(layouts), twoFolders ? (QStringList{S("l-new"), S("l2")}) : (QStringList{S("l1"), S("l2")}));
        EXPECT_TRUE(unitFilesIn(dir.path()).isEmpty() && unitFilesIn(network.path()).isEmpty())
            << (unitFilesIn(dir.path()) + unitFilesIn(network.path())).join(S(" ")).toStdString();
        EXPECT_TRUE(errors().isEmpty()) << errors().value(0).DESCRIPTION.toStdString();
        errors().clear();
    }
}

// The deciding journal's removal reported failed, then neither its
// emptying nor a look at its name answers: whether the change was saved
// cannot be told. The writer says so and writes nothing more (no roll-back
// half done over two folders, the commit note left); the next opening
// settles it whole: kept where the removal was carried out, undone where
// it was not.
TEST_F(DbfCommitPoint, ACommitPointThatCannotBeToldIsLeftToTheNextOpeningWhole)
{
    struct CASE {
        bool TWOFOLDERS;
        bool LANDED;
        const char* NAME;
    };
    const CASE cases[] = {{false, true, "one folder, the removal carried out"},
                          {false, false, "one folder, the removal not carried out"},
                          {true, true, "two folders, the removal carried out"},
                          {true, false, "two folders, the removal not carried out"}};
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.NAME);
        reset();
        std::optional<iofaults::UnlinkLandsButFails> lost;
        std::optional<iofaults::UnremovableFiles> kept;
        std::optional<iofaults::FailingLookup> blind;
        const QString deciding = decider(c.TWOFOLDERS);
        const QByteArray decidingName = QFile::encodeName(QFileInfo(deciding).fileName());
        QString why;
        bool rolledBack = true;
        const bool done = change(
            c.TWOFOLDERS,
            [&]() {
                if (c.LANDED)
                    lost.emplace(deciding, true);
                else
                    kept.emplace(".cvdunit", true);
                blind.emplace(decidingName.constData(), iofaults::LOOK);
            },
            [&]() {
                blind.reset();
                kept.reset();
                lost.reset();
            },
            &why, &rolledBack);
        EXPECT_FALSE(done);
        EXPECT_TRUE(why.contains(S("whether the change was saved cannot be told")) && why.contains(S("next opening")))
            << why.toStdString();
        if (c.TWOFOLDERS) {
            EXPECT_FALSE(rolledBack) << "a roll-back was told done";
        } else {
            // Neither "as they were" nor "undone at the next opening".
            EXPECT_TRUE(lastWrite.UNDECIDED);
            EXPECT_FALSE(lastWrite.RECORDSASTHEYWERE);
            EXPECT_FALSE(lastWrite.UNDONEATNEXTOPEN);
        }
        // Nothing more was written: the journals stay where they could, and
        // over two folders the commit note too.
        EXPECT_TRUE(unitFilesIn(dir.path()).contains(S("bsets.dbf.cvdunit")) || (c.LANDED && !c.TWOFOLDERS))
            << unitFilesIn(dir.path()).join(S(" ")).toStdString();
        if (c.TWOFOLDERS) {
            EXPECT_EQ(commitNotesIn(network.path()).size(), 1);
        }
        const QStringList setsNow = namesReadElsewhere(sets), layoutsNow = namesReadElsewhere(layouts);
        EXPECT_EQ(setsNow, c.LANDED ? (QStringList{S("s-new"), S("a2")}) : (QStringList{S("a1"), S("a2")}));
        EXPECT_EQ(layoutsNow, c.LANDED && c.TWOFOLDERS ? (QStringList{S("l-new"), S("l2")}) : (QStringList{S("l1"), S("l2")}));
        EXPECT_TRUE(unitFilesIn(dir.path()).isEmpty() && unitFilesIn(network.path()).isEmpty())
            << (unitFilesIn(dir.path()) + unitFilesIn(network.path())).join(S(" ")).toStdString();
        errors().clear();
    }
}
