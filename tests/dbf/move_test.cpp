// DbMoveTable: a table with its memo file moved into the place of another as
// one replacement. A mover killed (SIGKILL) at any step leaves the old pair at
// the target with the source whole, or the moved pair with the source gone.
#include "fixture.h"
#include "support/fieldvalue.h"

#include <QDirIterator>
#include <QFileInfo>

#include <csignal>
#include <cstring>

using namespace dbftest;

namespace {

// Name and memo of every record, or "<unopened>".
QStringList rows(const QString& file)
{
    DBSERVER t(file, true, true);
    if (!t.USED())
        return {S("<unopened>")};
    QStringList out;
    for (t.GOTOP(); !t.ISEOF(); t.SKIP())
        out << FieldValue(t.FIELDGET(S("NAME"))).toString().trimmed() + S("|") + FieldValue(t.FIELDGET(S("M"))).toString();
    return out;
}

} // namespace

class DbfMove : public DbfTest {
protected:
    // dst.dbf with two records, _dst.dbf (its delivered table) with five whose memo texts are long
    // enough that a table read beside the other memo file shows wrong texts.
    void makePair()
    {
        makeMixed(S("dst.dbf"), 2);
        makeMixed(S("_dst.dbf"), 5);
        DBSERVER t(path(S("_dst.dbf")), false);
        for (t.GOTOP(); !t.ISEOF(); t.SKIP())
            t.FIELDPUT(S("M"), S("moved memo %1 ").arg(t.RECNO()) + QString(600, QLatin1Char('m')));
    }
};

TEST_F(DbfMove, MovesThePairAndConsumesTheSource)
{
    makePair();
    const QStringList moved = rows(path(S("_dst.dbf")));
    QString error;
    ASSERT_TRUE(DbMoveTable(S("_dst.dbf"), S("dst.dbf"), &error)) << error.toStdString();
    EXPECT_EQ(rows(path(S("dst.dbf"))), moved);
    EXPECT_FALSE(QFileInfo::exists(path(S("_dst.dbf"))));
    EXPECT_FALSE(QFileInfo::exists(path(S("_dst.dbt"))));
    EXPECT_TRUE(leftovers(dir.path()).isEmpty());
}

TEST_F(DbfMove, KilledAtEveryStepLeavesOneWholePair)
{
    const char* points[] = {"move:journal", "move:memo-renamed", "move:table-renamed"};
    for (const char* point : points) {
        SCOPED_TRACE(point);
        for (const char* f : {"_dst.dbf", "_dst.dbt", "dst.dbf", "dst.dbt"})
            QFile::remove(path(S(f)));
        makePair();
        const QStringList old = rows(path(S("dst.dbf")));
        const QStringList moved = rows(path(S("_dst.dbf")));
        const pid_t pid = startChild([&]() {
            killAt(point);
            DbMoveTable(S("_dst.dbf"), S("dst.dbf"));
            return 0;
        });
        bool killed = false;
        waitChild(pid, &killed);
        EXPECT_TRUE(killed);
        // The journal is on the disk at every point: the next open finishes the move.
        EXPECT_EQ(rows(path(S("dst.dbf"))), moved);
        EXPECT_NE(moved, old);
        EXPECT_FALSE(QFileInfo::exists(path(S("_dst.dbf"))));
        EXPECT_FALSE(QFileInfo::exists(path(S("_dst.dbt"))));
        EXPECT_TRUE(leftovers(dir.path()).isEmpty()) << leftovers(dir.path()).join(S(" ")).toStdString();
    }
}

TEST_F(DbfMove, AMoveIsRefusedWhileEitherTableIsOpen)
{
    makePair();
    const QStringList old = rows(path(S("dst.dbf")));
    for (const char* open : {"dst.dbf", "_dst.dbf"}) {
        DBSERVER t(path(S(open)), true, true);
        ASSERT_TRUE(t.USED());
        NETERR(false);
        QString error;
        EXPECT_FALSE(DbMoveTable(S("_dst.dbf"), S("dst.dbf"), &error)) << open;
        EXPECT_TRUE(NETERR());
        EXPECT_TRUE(error.contains(S("in use"))) << error.toStdString();
    }
    EXPECT_EQ(rows(path(S("dst.dbf"))), old);
    EXPECT_TRUE(QFileInfo::exists(path(S("_dst.dbt"))));
}

TEST_F(DbfMove, AJournalLeftBehindNeverMovesALaterTable)
{
    // A mover killed after its last rename leaves its journal; a new table
    // made later under the source's name is not the one the journal recorded.
    makePair();
    const QStringList moved = rows(path(S("_dst.dbf")));
    const pid_t pid = startChild([&]() {
        killAt("move:table-renamed");
        DbMoveTable(S("_dst.dbf"), S("dst.dbf"));
        return 0;
    });
    waitChild(pid);
    ASSERT_TRUE(QFileInfo::exists(path(S("dst.dbf.cvdjournal"))));
    makeMixed(S("_dst.dbf"), 1);
    const QStringList later = rows(path(S("_dst.dbf")));
    DbRecoverTable(S("dst.dbf"));
    EXPECT_EQ(rows(path(S("dst.dbf"))), moved);
    EXPECT_EQ(rows(path(S("_dst.dbf"))), later);
    EXPECT_FALSE(QFileInfo::exists(path(S("dst.dbf.cvdjournal"))));
}

TEST_F(DbfMove, AMoveJournalNamingOtherFilesMovesNothing)
{
    makePair();
    const QStringList old = rows(path(S("dst.dbf")));
    ASSERT_TRUE(writeBytes(path(S("victim.dbt")), "keep"));
    const QString other = QDir::tempPath() + S("/elsewhere.dbf");
    struct Case {
        QString journal;
        bool kept;       // refused and told (names that do not fit), or discarded
    };
    const QList<Case> cases = {
        // the memo of another table
        {S("move\n%1\n%2\n%3\n0 0 0\n").arg(path(S("_dst.dbf")), path(S("victim.dbt")), path(S("dst.dbt"))), true},
        // a table outside the folder
        {S("move\n%1\n%2\n%3\n0 0 0\n").arg(other, QDir::tempPath() + S("/elsewhere.dbt"), path(S("dst.dbt"))), true},
        // right names, but not the files that stand there now
        {S("move\n%1\n%2\n%3\n1 2 3\n").arg(path(S("_dst.dbf")), path(S("_dst.dbt")), path(S("dst.dbt"))), false},
        {S("move\ncut short"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.journal.toStdString());
        errors().clear();
        ASSERT_TRUE(writeBytes(path(S("dst.dbf.cvdjournal")), c.journal.toUtf8()));
        EXPECT_EQ(rows(path(S("dst.dbf"))), old);
        EXPECT_TRUE(QFileInfo::exists(path(S("_dst.dbf"))));
        EXPECT_TRUE(QFileInfo::exists(path(S("_dst.dbt"))));
        EXPECT_EQ(readBytes(path(S("victim.dbt"))), QByteArray("keep"));
        EXPECT_EQ(QFileInfo::exists(path(S("dst.dbf.cvdjournal"))), c.kept);
        EXPECT_EQ(errors().size(), c.kept ? 1 : 0);
        QFile::remove(path(S("dst.dbf.cvdjournal")));
    }
}

TEST_F(DbfMove, ATableWithoutMemoTakesTheReplacedTablesMemoFileAlong)
{
    const QString dst = makeMixed(S("dst.dbf"), 2);
    QString error;
    ASSERT_TRUE(DBSERVER::CREATE(path(S("_dst.dbf")), {{S("NAME"), QLatin1Char('C'), 10, 0}}, &error));
    ASSERT_TRUE(DbMoveTable(S("_dst.dbf"), S("dst.dbf"), &error)) << error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(path(S("dst.dbt"))));
    DBSERVER t(dst, true, true);
    EXPECT_TRUE(t.USED());
    EXPECT_EQ(t.FCOUNT(), 1);
}

TEST_F(DbfMove, AMissingMemoFileOrAnotherFolderIsRefused)
{
    makePair();
    ASSERT_TRUE(QFile::remove(path(S("_dst.dbt"))));
    QString error;
    EXPECT_FALSE(DbMoveTable(S("_dst.dbf"), S("dst.dbf"), &error));
    EXPECT_TRUE(error.contains(S("memo"))) << error.toStdString();
    QDir(dir.path()).mkdir(S("sub"));
    EXPECT_FALSE(DbMoveTable(S("dst.dbf"), path(S("sub/dst.dbf")), &error));
    EXPECT_EQ(rows(path(S("dst.dbf"))).size(), 2);
}

namespace {

qint64 linkNo(const QString& p)
{
    struct stat st;
    return ::lstat(QFile::encodeName(p).constData(), &st) == 0 ? qint64(st.st_ino) : -1;
}

} // namespace

// Journals a mover never wrote, and a move whose recorded table was replaced
// after its memo file went in: none is followed or retired. Each is refused,
// kept and told once; the target opens with its old pair where nothing of
// the move went in, and stays closed where the moved memo file is in place.
TEST_F(DbfMove, AJournalThatCannotBeFollowedIsRefusedKeptAndTold)
{
    struct Case {
        const char* what;
        std::function<void(const QString& journal)> plant;
        bool opens;   // the target opens with its old pair
    };
    const QList<Case> cases = {
        {"sources that are links to another table of the folder",
         [this](const QString& journal) {
             makeMixed(S("other.dbf"), 3);
             for (const char* f : {"_dst.dbf", "_dst.dbt"})
                 QFile::remove(path(S(f)));
             ASSERT_TRUE(QFile::link(path(S("other.dbf")), path(S("_dst.dbf"))));
             ASSERT_TRUE(QFile::link(path(S("other.dbt")), path(S("_dst.dbt"))));
             ASSERT_TRUE(writeBytes(journal, S("move2\n_dst.dbf\n_dst.dbt\ndst.dbt\n%1 %2\n")
                                                  .arg(linkNo(path(S("_dst.dbf"))))
                                                  .arg(linkNo(path(S("_dst.dbt"))))
                                                  .toUtf8()));
         },
         true},
        {"the target memo named in other letter case",
         [this](const QString& journal) {
             ASSERT_TRUE(writeBytes(journal, S("move2\n_dst.dbf\n_dst.dbt\nDST.DBT\n%1 %2\n")
                                                  .arg(linkNo(path(S("_dst.dbf"))))
                                                  .arg(linkNo(path(S("_dst.dbt"))))
                                                  .toUtf8()));
         },
         true},
        {"the moved table replaced by a new delivery after the memo file went in",
         [this](const QString& journal) {
             const pid_t pid = startChild([&]() {
                 killAt("move:memo-renamed");
                 DbMoveTable(S("_dst.dbf"), S("dst.dbf"));
                 return 0;
             });
             waitChild(pid);
             ASSERT_TRUE(QFileInfo::exists(journal));
             // Made before the recorded one goes, so that it is another file
             // number (a freed one may be given again).
             makeMixed(S("new.dbf"), 1);
             ASSERT_EQ(::rename(QFile::encodeName(path(S("new.dbf"))).constData(),
                                QFile::encodeName(path(S("_dst.dbf"))).constData()),
                       0);
             ASSERT_TRUE(QFile::rename(path(S("new.dbt")), path(S("_dst.dbt"))));
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const QString& f : QDir(dir.path()).entryList(QDir::Files | QDir::System | QDir::Hidden))
            QFile::remove(path(f));
        makePair();
        const QStringList old = rows(path(S("dst.dbf")));
        const QString journal = path(S("dst.dbf.cvdjournal"));
        c.plant(journal);
        const QByteArray planted = readBytes(journal);
        const QStringList other = QFileInfo::exists(path(S("other.dbf"))) ? rows(path(S("other.dbf"))) : QStringList();
        errors().clear();
        DbRecoverTable(S("dst.dbf"));
        EXPECT_EQ(rows(path(S("dst.dbf"))), c.opens ? old : QStringList{S("<unopened>")});
        EXPECT_EQ(readBytes(journal), planted);
        EXPECT_EQ(errors().size(), 1);
        EXPECT_FALSE(QFileInfo::exists(path(S("DST.DBT"))));
        if (!other.isEmpty()) {
            EXPECT_EQ(rows(path(S("other.dbf"))), other);
        }
    }
}

#include "support/iofaults.h"

// Every look-up and every open of the four files of a move failed in turn,
// once: a move told done stands; one told not done leaves the old pair or a
// journal that the next (sound) opening finishes; never the moved table
// without its memo file, nor the user's memo file removed.
TEST_F(DbfMove, EveryFailingLookUpOrOpenOnceLeavesOneWholePair)
{
    makePair();
    const QStringList old = rows(path(S("dst.dbf")));
    const QStringList moved = rows(path(S("_dst.dbf")));
    for (const char* name : {"dst.dbf", "dst.dbt", "_dst.dbf", "_dst.dbt"}) {
        for (const unsigned kind : {unsigned(iofaults::LOOK), unsigned(iofaults::OPEN)}) {
            for (int nth = 1;; ++nth) {
                SCOPED_TRACE(std::string(name) + (kind == iofaults::LOOK ? " look-up #" : " open #")
                             + std::to_string(nth));
                for (const QString& f : QDir(dir.path()).entryList(QDir::Files | QDir::Hidden))
                    QFile::remove(path(f));
                makePair();
                QString error;
                bool done = false;
                int failed = 0;
                {
                    const iofaults::FailingLookup fault(name, kind, nth);
                    done = DbMoveTable(S("_dst.dbf"), S("dst.dbf"), &error);
                    failed = fault.failed();
                }
                if (failed == 0)
                    break;
                if (done) {
                    EXPECT_EQ(rows(path(S("dst.dbf"))), moved);
                } else {
                    EXPECT_FALSE(error.isEmpty());
                    const QStringList seen = rows(path(S("dst.dbf")));
                    EXPECT_TRUE(seen == old || seen == moved) << error.toStdString();
                }
            }
        }
    }
}

// A move killed once its memo file went in, opened with each look at its
// journal failing in turn: the opening refuses (the table stays closed) or
// finishes the move, and the next sound opening finds the moved pair; the
// old table is never opened beside the moved memo file, nor the journal
// retired so.
TEST_F(DbfMove, AJournalThatCannotBeLookedAtAfterAKillIsNeverPassedOver)
{
    for (int nth = 1;; ++nth) {
        SCOPED_TRACE("journal look-up #" + std::to_string(nth));
        for (const QString& f : QDir(dir.path()).entryList(QDir::Files | QDir::Hidden))
            QFile::remove(path(f));
        makePair();
        const QStringList old = rows(path(S("dst.dbf")));
        const QStringList moved = rows(path(S("_dst.dbf")));
        const pid_t pid = startChild([&]() {
            killAt("move:memo-renamed");
            DbMoveTable(S("_dst.dbf"), S("dst.dbf"));
            return 0;
        });
        bool killed = false;
        waitChild(pid, &killed);
        ASSERT_TRUE(killed);
        QStringList seen;
        int failed = 0;
        {
            const iofaults::FailingLookup fault("dst.dbf.cvdjournal", iofaults::LOOK, nth);
            seen = rows(path(S("dst.dbf")));
            failed = fault.failed();
        }
        if (failed == 0)
            break;
        EXPECT_TRUE(seen == QStringList{S("<unopened>")} || seen == moved) << seen.join(S(",")).toStdString();
        EXPECT_EQ(rows(path(S("dst.dbf"))), moved);
        EXPECT_NE(moved, old);
    }
}
