// A replacement (a pack, a copy) and its recovery when a look at the folder
// fails (stat, lstat: EIO) or the folder holds what no writer of the table
// left: a rename that cannot be proven is never told "nothing was
// replaced", nor done; a temporary file that cannot be looked at is never
// taken for an absent one; a journal naming the memo file in another letter
// case is refused; and a journal with nothing to follow costs a reader's
// opening no exclusive lock and no write.
#include "dbf/fixture.h"
#include "support/fieldvalue.h"
#include "platform/dbf/dbfcore.h"
#include "platform/dbf/journal.h"
#include "support/iofaults.h"

#include <QDir>
#include <QFileInfo>

#include <cstring>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>

using namespace dbftest;

class DbfPairLooks : public DbfTest {
protected:
    // <sub>layout.dbf: five records named lay<i>, each with its memo text,
    // the first marked deleted for a pack to remove.
    QString makeLayout(const QString& sub)
    {
        const QString p = path(sub + S("layout.dbf"));
        EXPECT_TRUE(DBSERVER::CREATE(p, mixedStructure()));
        DBSERVER t(p, false);
        for (int i = 1; i <= 5; ++i) {
            EXPECT_TRUE(t.APPEND());
            t.FIELDPUT(S("NAME"), S("lay%1").arg(i));
            t.FIELDPUT(S("M"), memoText(S("lay%1").arg(i)));
        }
        EXPECT_TRUE(t.GOTO(1));
        EXPECT_TRUE(t.DELETE());
        return p;
    }

    static QStringList packed() { return {S("lay2|right"), S("lay3|right"), S("lay4|right"), S("lay5|right")}; }

    // The refusals told so far whose text holds `part`.
    int told(const QString& part)
    {
        int n = 0;
        for (const ERRORINFO& e : errors())
            n += e.SUBCODE == 1013 && e.DESCRIPTION.contains(part) ? 1 : 0;
        return n;
    }

    QString caseFolder(int n)
    {
        const QString name = S("case%1").arg(n);
        EXPECT_TRUE(QDir(dir.path()).mkdir(name));
        return name + S("/");
    }

    // <sub>layout.dbf packed by a child killed at `point`.
    QString packKilledAt(const QString& sub, const char* point)
    {
        const QString layout = makeLayout(sub);
        const pid_t pid = startChild([&]() {
            killAt(point);
            DBSERVER t(layout, false);
            return t.PACK() ? 0 : 1;
        });
        bool killed = false;
        waitChild(pid, &killed);
        EXPECT_TRUE(killed);
        EXPECT_TRUE(QFileInfo::exists(layout + S(".cvdjournal")));
        return layout;
    }

    static struct stat statOf(const QString& p)
    {
        struct stat st;
        std::memset(&st, 0, sizeof st);
        ::lstat(QFile::encodeName(p).constData(), &st);
        return st;
    }
};

// A pack whose look at the memo file or the table fails right after its
// rename: whether the rename landed cannot be told, so the pack says that
// the next opening finishes the replacement (never "Nothing was replaced",
// never "it is still there"), its journal stays, and that opening shows
// the packed table with its own texts.
TEST_F(DbfPairLooks, APackWhoseRenameCannotBeProvenLeavesItToTheNextOpening)
{
    struct Case {
        const char* after;   // the point after which the look fails
        const char* looked;  // the file whose look fails once
    };
    int n = 0;
    for (const Case c : {Case{"replace:journal", "layout.dbt"}, Case{"replace:memo-renamed", "layout.dbf"}}) {
        SCOPED_TRACE(std::string(c.looked) + " cannot be looked at");
        const QString sub = caseFolder(++n);
        const QString layout = makeLayout(sub);
        errors().clear();
        std::optional<iofaults::FailingLook> failing;
        DbSetTestHook([&](const char* point) {
            if (std::strcmp(point, c.after) == 0)
                failing.emplace(c.looked, iofaults::STAT);
        });
        {
            DBSERVER t(layout, false);
            ASSERT_TRUE(t.USED());
            EXPECT_FALSE(t.PACK());
            DbSetTestHook(nullptr);
            ASSERT_TRUE(failing.has_value());
            EXPECT_EQ(failing->failed(), 1);
            failing.reset();
            const QString why = t.LASTERROR();
            EXPECT_TRUE(why.contains(S("the next opening of the table finishes the replacement"))) << why.toStdString();
            EXPECT_FALSE(why.contains(S("Nothing was replaced"))) << why.toStdString();
            EXPECT_FALSE(why.contains(S("it is still there"))) << why.toStdString();
            EXPECT_FALSE(t.USED());
            EXPECT_TRUE(QFileInfo::exists(layout + S(".cvdjournal")));
        }
        EXPECT_EQ(memoCheckedRecords(layout), packed());
        EXPECT_EQ(recordCountOf(layout), 4);
        EXPECT_TRUE(leftovers(path(sub)).isEmpty()) << leftovers(path(sub)).join(S(" ")).toStdString();
    }
}

// The board queue's fill (a copy onto boards.dbf, a table without a memo
// file) whose look at boards.dbf fails after the rename: what it tells is
// true of the folder. A rename that landed is not told "Nothing was
// replaced" (boards.dbf holds the copy); one that failed is not told done
// (boards.dbf as it was). The next opening finds a whole table either way.
TEST_F(DbfPairLooks, ACopyWhoseRenameCannotBeProvenTellsWhatIsTrue)
{
    const DBSTRUCTURE structure = {{S("CARD"), QLatin1Char('N'), 6, 0}};
    auto fill = [&](const QString& file, int from, int count) {
        EXPECT_TRUE(DBSERVER::CREATE(path(file), structure));
        DBSERVER t(path(file), false);
        for (int i = 0; i < count; ++i) {
            EXPECT_TRUE(t.APPEND());
            t.FIELDPUT(S("CARD"), from + i);
        }
    };
    auto cards = [&]() {
        DBSERVER t(path(S("boards.dbf")), true, true);
        QList<int> out;
        for (t.GOTOP(); t.USED() && !t.ISEOF(); t.SKIP())
            out << FieldValue(t.FIELDGET(S("CARD"))).toInt();
        return out;
    };
    fill(S("bboards.dbf"), 100, 3);
    for (const bool renameFails : {false, true}) {
        SCOPED_TRACE(renameFails ? "the rename fails" : "the rename lands");
        fill(S("boards.dbf"), 1, 2);
        errors().clear();
        std::optional<iofaults::FailingLook> failing;
        DbSetTestHook([&](const char* point) {
            if (std::strcmp(point, "copy:files-written") == 0)
                failing.emplace("boards.dbf", iofaults::STAT);
        });
        bool copied = true;
        {
            std::optional<iofaults::FailingRename> renames;
            if (renameFails)
                renames.emplace("boards.dbf");
            DBSERVER src(path(S("bboards.dbf")), true, true);
            copied = src.COPYTO(path(S("boards.dbf")));
            DbSetTestHook(nullptr);
            ASSERT_TRUE(failing.has_value());
            EXPECT_EQ(failing->failed(), 1);
            failing.reset();
        }
        EXPECT_FALSE(copied);
        ASSERT_EQ(errors().size(), 1);
        const QString why = errors().first().DESCRIPTION;
        EXPECT_FALSE(why.contains(S("Nothing was replaced"))) << why.toStdString();
        EXPECT_FALSE(why.contains(S("it is still there"))) << why.toStdString();
        EXPECT_TRUE(why.contains(S("cannot tell whether ") + path(S("boards.dbf")) + S(" was replaced")))
            << why.toStdString();
        EXPECT_EQ(cards(), renameFails ? (QList<int>{1, 2}) : (QList<int>{100, 101, 102}));
        EXPECT_TRUE(leftovers(dir.path()).isEmpty()) << leftovers(dir.path()).join(S(" ")).toStdString();
    }
}

// A copy onto a table that cannot be looked at (every stat of it fails) is
// refused before anything is written, and says why: not "it keeps being
// replaced". The table stays as it was, and nothing is left beside it.
TEST_F(DbfPairLooks, ACopyOntoATableThatCannotBeLookedAtIsRefusedTruly)
{
    const DBSTRUCTURE structure = {{S("CARD"), QLatin1Char('N'), 6, 0}};
    for (const char* file : {"bboards.dbf", "boards.dbf"}) {
        ASSERT_TRUE(DBSERVER::CREATE(path(S(file)), structure));
        DBSERVER t(path(S(file)), false);
        ASSERT_TRUE(t.APPEND());
        t.FIELDPUT(S("CARD"), file[0] == 'b' && file[1] == 'b' ? 100 : 1);
    }
    const QByteArray before = readBytes(path(S("boards.dbf")));
    errors().clear();
    bool copied = true;
    {
        const iofaults::FailingLook failing("boards.dbf", iofaults::STAT, 1, iofaults::MODE::FORGOOD);
        DBSERVER src(path(S("bboards.dbf")), true, true);
        copied = src.COPYTO(path(S("boards.dbf")));
        EXPECT_GE(failing.failed(), 1);
    }
    EXPECT_FALSE(copied);
    ASSERT_EQ(errors().size(), 1);
    const QString why = errors().first().DESCRIPTION;
    EXPECT_TRUE(why.contains(S("cannot be looked at"))) << why.toStdString();
    EXPECT_FALSE(why.contains(S("keeps being replaced"))) << why.toStdString();
    EXPECT_EQ(readBytes(path(S("boards.dbf"))), before);
    EXPECT_TRUE(leftovers(dir.path()).isEmpty()) << leftovers(dir.path()).join(S(" ")).toStdString();
}

// An opening after a pack killed with a rename still to do, while every
// look at one of its new files fails: the file is never taken for an absent
// one. Every opening is refused, naming the journal and the file; the
// refusal is told once; the journal and the new files stay; and the next
// opening that can look finishes the pack whole.
TEST_F(DbfPairLooks, ATemporaryFileThatCannotBeLookedAtKeepsTheJournalAndTheTableClosed)
{
    struct Case {
        const char* point;
        const char* looked;
    };
    int n = 0;
    for (const Case c : {Case{"replace:memo-renamed", "layout.dbf.cvdnew"}, Case{"replace:journal", "layout.dbt.cvdnew"}}) {
        SCOPED_TRACE(std::string(c.point) + ", " + c.looked + " cannot be looked at");
        const QString sub = caseFolder(++n);
        const QString layout = packKilledAt(sub, c.point);
        const QString journal = layout + S(".cvdjournal");
        const QByteArray journalBytes = readBytes(journal);
        const QStringList left = leftovers(path(sub));
        errors().clear();
        {
            const iofaults::FailingLook failing(c.looked, iofaults::LSTAT, 1, iofaults::MODE::FORGOOD);
            for (int opening = 0; opening < 3; ++opening) {
                DBSERVER t(layout, opening == 1, opening == 2);
                EXPECT_FALSE(t.USED()) << opening;
                EXPECT_TRUE(t.STATUS().contains(journal)) << t.STATUS().toStdString();
                EXPECT_TRUE(t.STATUS().contains(path(sub + S(c.looked)))) << t.STATUS().toStdString();
            }
            EXPECT_GE(failing.failed(), 3);
        }
        EXPECT_EQ(told(S("cannot be looked at")), 1);
        EXPECT_EQ(errors().size(), 1);
        EXPECT_EQ(readBytes(journal), journalBytes);
        EXPECT_EQ(leftovers(path(sub)), left);
        EXPECT_EQ(memoCheckedRecords(layout), packed());
        EXPECT_EQ(recordCountOf(layout), 4);
        EXPECT_TRUE(leftovers(path(sub)).isEmpty()) << leftovers(path(sub)).join(S(" ")).toStdString();
    }
}

// A pack killed with a rename still to do, one of whose new files is then
// removed from outside: the new table once the new memo file went in (the
// old table stands beside the new memo file), or the new memo file before
// it went in (the new table would go beside the old one). Either journal can
// no longer be followed: every opening is refused, the journal and the
// files are kept as they are, and the refusal is told once.
TEST_F(DbfPairLooks, AJournalThatCanNoLongerBeFollowedIsKeptAndTheTableClosed)
{
    struct Case {
        const char* point;
        const char* removed;
    };
    int n = 0;
    for (const Case c : {Case{"replace:memo-renamed", "layout.dbf.cvdnew"}, Case{"replace:journal", "layout.dbt.cvdnew"}}) {
        SCOPED_TRACE(std::string(c.point) + ", " + c.removed + " removed");
        const QString sub = caseFolder(++n);
        const QString layout = packKilledAt(sub, c.point);
        const QString journal = layout + S(".cvdjournal");
        ASSERT_TRUE(QFile::remove(path(sub + S(c.removed))));
        const QByteArray journalBytes = readBytes(journal), table = readBytes(layout),
                         memo = readBytes(path(sub + S("layout.dbt")));
        const QStringList left = leftovers(path(sub));
        errors().clear();
        for (int opening = 0; opening < 3; ++opening) {
            DBSERVER t(layout, opening == 1, opening == 2);
            EXPECT_FALSE(t.USED()) << opening;
            EXPECT_TRUE(t.STATUS().contains(journal)) << t.STATUS().toStdString();
        }
        EXPECT_EQ(memoCheckedRecords(layout), QStringList{S("<unopened>")});
        EXPECT_EQ(told(S("can no longer be followed")), 1);
        EXPECT_EQ(errors().size(), 1);
        EXPECT_EQ(readBytes(journal), journalBytes);
        EXPECT_EQ(readBytes(layout), table);
        EXPECT_EQ(readBytes(path(sub + S("layout.dbt"))), memo);
        EXPECT_EQ(leftovers(path(sub)), left);
    }
}

// A pair journal naming the table's memo file in another letter case
// (LAYOUT.DBT beside layout.dbt), its new files in place: nothing is renamed
// through it (no second memo file is made beside the table's), the journal
// is kept and told once, and the table is not opened beside a memo file
// that is not its own.
TEST_F(DbfPairLooks, AJournalNamingTheMemoFileInAnotherLetterCaseIsRefused)
{
    const QString layout = packKilledAt(QString(), "replace:journal");
    const QString journal = layout + S(".cvdjournal");
    ASSERT_TRUE(QFile::rename(path(S("layout.dbt.cvdnew")), path(S("LAYOUT.DBT.cvdnew"))));
    const QByteArray planted = cvd::dbfcore::journal::encodePair({S("LAYOUT.DBT.cvdnew"), S("LAYOUT.DBT")});
    ASSERT_TRUE(writeBytes(journal, planted));
    const QByteArray oldTable = readBytes(layout), oldMemo = readBytes(path(S("layout.dbt")));
    errors().clear();
    for (int opening = 0; opening < 2; ++opening) {
        DBSERVER t(layout, opening == 0, true);
        EXPECT_FALSE(t.USED()) << opening;
        EXPECT_TRUE(t.STATUS().contains(journal)) << t.STATUS().toStdString();
    }
    EXPECT_EQ(told(path(S("LAYOUT.DBT"))), 1);
    EXPECT_FALSE(QFileInfo::exists(path(S("LAYOUT.DBT"))));
    EXPECT_TRUE(QFileInfo::exists(path(S("LAYOUT.DBT.cvdnew"))));
    EXPECT_TRUE(QFileInfo::exists(layout + S(".cvdnew")));
    EXPECT_EQ(readBytes(journal), planted);
    EXPECT_EQ(readBytes(layout), oldTable);
    EXPECT_EQ(readBytes(path(S("layout.dbt"))), oldMemo);
}

// A journal beside a whole pair with nothing to follow: an empty one (a
// share that would not let a retired journal be removed), or one whose
// renames are done on a share that lets it be neither removed, emptied nor
// overwritten. A reader's opening never holds the table's exclusive open
// lock for it (another workstation's shared opening would be refused
// meanwhile), past at most the first opening that tries to retire it; an
// empty one is not written. Every opening reads the whole pair.
TEST_F(DbfPairLooks, AJournalWithNothingToFollowCostsAReaderNoExclusiveLock)
{
    int n = 0;
    for (const bool empty : {true, false}) {
        SCOPED_TRACE(empty ? "an empty journal" : "a journal whose renames are done, that cannot be retired");
        const QString sub = caseFolder(++n);
        QString layout;
        if (empty) {
            layout = makeLayout(sub);
            {
                DBSERVER t(layout, false);
                ASSERT_TRUE(t.PACK());
            }
            ASSERT_TRUE(writeBytes(layout + S(".cvdjournal"), QByteArray()));
        } else {
            layout = packKilledAt(sub, "replace:table-renamed");
        }
        const QString journal = layout + S(".cvdjournal");
        const struct stat before = statOf(journal);
        int looks = 0, heldAt = 0;   // the openings during which a look saw the lock held
        bool held = false;
        {
            std::optional<iofaults::UnremovableFiles> share;
            std::optional<iofaults::FailingFile> unwritable;
            if (!empty) {
                share.emplace(".cvdjournal", true);
                unwritable.emplace(journal, 1);
            }
            const QByteArray table = QFile::encodeName(layout);
            const iofaults::LookProbe probe("layout.dbf.cvdjournal", [&] {
                ++looks;
                const int fd = ::open(table.constData(), O_RDONLY | O_CLOEXEC);
                struct flock fl;
                std::memset(&fl, 0, sizeof fl);
                fl.l_type = F_RDLCK;
                fl.l_whence = SEEK_SET;
                fl.l_start = cvd::dbfcore::kOpenLockPos;
                fl.l_len = 1;
                if (fd >= 0 && ::fcntl(fd, F_OFD_GETLK, &fl) == 0 && fl.l_type != F_UNLCK)
                    held = true;
                if (fd >= 0)
                    ::close(fd);
            });
            for (int opening = 0; opening < 4; ++opening) {
                SCOPED_TRACE(opening);
                held = false;
                EXPECT_EQ(memoCheckedRecords(layout), packed());
                EXPECT_TRUE(!held || (opening == 0 && !empty));
                heldAt += held ? 1 : 0;
            }
        }
        EXPECT_GE(looks, 4);
        EXPECT_LE(heldAt, empty ? 0 : 1);
        const struct stat after = statOf(journal);
        EXPECT_EQ(after.st_ino, before.st_ino);
        if (empty) {
            EXPECT_EQ(after.st_size, 0);
            EXPECT_EQ(after.st_ctim.tv_sec, before.st_ctim.tv_sec);
            EXPECT_EQ(after.st_ctim.tv_nsec, before.st_ctim.tv_nsec);
        }
        // A writer retires it under its own lock, and replaces the pair.
        {
            DBSERVER t(layout, false);
            ASSERT_TRUE(t.USED());
            EXPECT_TRUE(t.PACK()) << t.LASTERROR().toStdString();
        }
        EXPECT_EQ(memoCheckedRecords(layout), packed());
        EXPECT_TRUE(leftovers(path(sub)).isEmpty()) << leftovers(path(sub)).join(S(" ")).toStdString();
    }
}
