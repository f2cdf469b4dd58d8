// The recovery of a replacement (a pack) and of a move cut short, when the
// disk will not let it rename: the journal stays, the refusal is told once,
// the table is never opened beside another table's memo file, and the next
// sound opening finishes the pair whole. A move journal that names any
// table but the delivered one is refused, kept and told. A pack whose own
// renames fail says truly what the next opening does, and writes nothing
// that opening would take back; a refused opening is told once.
#include "fixture.h"
#include "support/iofaults.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstring>
#include <optional>

#include <sys/stat.h>

using namespace dbftest;

class DbfPairRecovery : public DbfTest {
protected:
    // A table of n records named <prefix><i>, each with its memo text.
    QString makeTable(const QString& file, const QString& prefix, int n)
    {
        const QString p = makeMixed(file, 0);
        DBSERVER t(p, false);
        for (int i = 1; i <= n; ++i) {
            EXPECT_TRUE(t.APPEND());
            t.FIELDPUT(S("NAME"), prefix + QString::number(i));
            t.FIELDPUT(S("M"), memoText(prefix + QString::number(i)));
        }
        return p;
    }

    // The refusals of a journal told so far (the engine's tell-once path;
    // a refused opening adds no report of its own) whose text holds `part`;
    // *file: the file the last of them names.
    int told(const QString& part, QString* file = nullptr)
    {
        int n = 0;
        for (const ERRORINFO& e : errors())
            if (e.SUBCODE == 1013 && e.DESCRIPTION.contains(part)) {
                ++n;
                if (file)
                    *file = e.FILENAME;
            }
        return n;
    }

    static qint64 inode(const QString& p)
    {
        struct stat st;
        return ::lstat(QFile::encodeName(p).constData(), &st) == 0 ? qint64(st.st_ino) : -1;
    }

    // A fresh folder of the data folder for one case: a refusal is told once
    // per process, journal and text, and each case must be told anew.
    QString caseFolder(int n)
    {
        const QString name = S("case%1").arg(n);
        EXPECT_TRUE(QDir(dir.path()).mkdir(name));
        return name + S("/");
    }

    // <sub>layout.dbf with five records, the first deleted, packed by a child
    // killed at `point`.
    void packKilledAt(const QString& sub, const char* point)
    {
        const QString layout = makeTable(sub + S("layout.dbf"), S("lay"), 5);
        {
            DBSERVER t(layout, false);
            ASSERT_TRUE(t.GOTO(1));
            ASSERT_TRUE(t.DELETE());
        }
        const pid_t pid = startChild([&]() {
            killAt(point);
            DBSERVER t(layout, false);
            return t.PACK() ? 0 : 1;
        });
        bool killed = false;
        waitChild(pid, &killed);
        ASSERT_TRUE(killed);
        ASSERT_TRUE(QFileInfo::exists(layout + S(".cvdjournal")));
    }
};

// A pack killed once its journal is on the disk (or after its memo rename),
// then an opening whose rename of the memo file or of the table fails: the
// journal stays and is told once, naming the file; no opening reads the
// table until the pair is whole; the next sound opening finishes it.
TEST_F(DbfPairRecovery, ARenameThatFailsKeepsTheJournalAndTheTableClosed)
{
    struct Case {
        const char* point;
        const char* failing;      // the name whose rename fails
    };
    const QStringList packed = {S("lay2|right"), S("lay3|right"), S("lay4|right"), S("lay5|right")};
    int n = 0;
    for (const Case c : {Case{"replace:journal", "layout.dbt"}, Case{"replace:journal", "layout.dbf"},
                         Case{"replace:memo-renamed", "layout.dbf"}}) {
        SCOPED_TRACE(std::string(c.point) + ", the rename onto " + c.failing + " fails");
        const QString sub = caseFolder(++n);
        const QString layout = path(sub + S("layout.dbf"));
        packKilledAt(sub, c.point);
        errors().clear();
        const QString journal = layout + S(".cvdjournal");
        {
            const iofaults::FailingRename failing(c.failing);
            for (int opening = 0; opening < 3; ++opening) {
                DBSERVER t(layout, opening == 1, opening == 2);
                EXPECT_FALSE(t.USED()) << opening;
                EXPECT_TRUE(t.STATUS().contains(journal)) << t.STATUS().toStdString();
                EXPECT_TRUE(t.STATUS().contains(path(sub + S(c.failing)))) << t.STATUS().toStdString();
            }
            EXPECT_GE(failing.failed(), 3);
            EXPECT_EQ(memoCheckedRecords(layout), QStringList{S("<unopened>")});
            EXPECT_TRUE(QFileInfo::exists(journal));
            // The start-up merge's move does not go over the journal meanwhile.
            QString why;
            EXPECT_FALSE(DbMoveTable(path(sub + S("_layout.dbf")), layout, &why));
            EXPECT_TRUE(why.contains(journal)) << why.toStdString();
            EXPECT_TRUE(QFileInfo::exists(journal));
        }
        // Told once through the error handler, naming the journal and the file.
        QString file;
        EXPECT_EQ(told(S("was not finished")), 1);
        EXPECT_EQ(told(S("could not be renamed to ") + path(sub + S(c.failing)), &file), 1);
        EXPECT_EQ(file, journal);
        // The next sound opening finishes the pack: the packed table with its
        // own memo file, nothing left over.
        EXPECT_EQ(memoCheckedRecords(layout), packed);
        EXPECT_EQ(recordCountOf(layout), 4);
        EXPECT_TRUE(leftovers(path(sub)).isEmpty()) << leftovers(path(sub)).join(S(" ")).toStdString();
    }
}

// A new memo file (or a new table, or the journal) that is a link out of
// the folder is never renamed into place nor followed: the same refusal as
// a unit journal's, the journal kept; once the file is a plain file again
// the pack is finished.
TEST_F(DbfPairRecovery, ANewFileThatIsALinkOutOfTheFolderIsRefused)
{
    QTemporaryDir outside;
    ASSERT_TRUE(outside.isValid());
    int n = 0;
    for (const char* linked : {"layout.dbt.cvdnew", "layout.dbf.cvdnew", "layout.dbf.cvdjournal"}) {
        SCOPED_TRACE(linked);
        const QString sub = caseFolder(++n);
        const QString layout = path(sub + S("layout.dbf")), memo = path(sub + S("layout.dbt"));
        packKilledAt(sub, "replace:journal");
        errors().clear();
        const QString file = path(sub + S(linked));
        const QString away = outside.filePath(S(linked));
        ASSERT_TRUE(QFile::rename(file, away));
        ASSERT_TRUE(QFile::link(away, file));
        const QByteArray oldMemo = readBytes(memo);
        for (int opening = 0; opening < 2; ++opening) {
            DBSERVER t(layout, true, true);
            EXPECT_FALSE(t.USED());
            EXPECT_TRUE(t.STATUS().contains(S("leads outside its folder"))) << t.STATUS().toStdString();
        }
        EXPECT_EQ(told(S("leads outside its folder")), 1);
        EXPECT_FALSE(QFileInfo(memo).isSymLink());
        EXPECT_FALSE(QFileInfo(layout).isSymLink());
        EXPECT_EQ(readBytes(memo), oldMemo);
        EXPECT_TRUE(QFileInfo(file).isSymLink());
        EXPECT_TRUE(QFileInfo::exists(layout + S(".cvdjournal")));
        // The writer's own file back in its place: the pack is finished.
        ASSERT_TRUE(QFile::remove(file));
        ASSERT_TRUE(QFile::rename(away, file));
        EXPECT_EQ(memoCheckedRecords(layout), (QStringList{S("lay2|right"), S("lay3|right"), S("lay4|right"), S("lay5|right")}));
        EXPECT_TRUE(leftovers(path(sub)).isEmpty()) << leftovers(path(sub)).join(S(" ")).toStdString();
    }
}

// A move journal planted beside layout.dbf naming bsets.dbf and bsets.dbt
// with their real file numbers: nothing is renamed, the journal is kept
// and told once, layout.dbf still opens with its own records, and neither a
// pack nor the start-up merge's move goes over it.
TEST_F(DbfPairRecovery, AMoveJournalNamingAnotherTableMovesNothing)
{
    const QString layout = makeTable(S("layout.dbf"), S("lay"), 3);
    const QString bsets = makeTable(S("bsets.dbf"), S("set"), 2);
    makeTable(S("_layout.dbf"), S("new"), 2);
    const QString journal = layout + S(".cvdjournal");
    const QStringList layoutRows = memoCheckedRecords(layout), bsetsRows = memoCheckedRecords(bsets);
    const qint64 layoutNo = inode(layout), layoutMemoNo = inode(path(S("layout.dbt")));
    const QByteArray planted =
        QStringLiteral("move2\nbsets.dbf\nbsets.dbt\nlayout.dbt\n%1 %2\n").arg(inode(bsets)).arg(inode(path(S("bsets.dbt")))).toUtf8();
    ASSERT_TRUE(writeBytes(journal, planted));

    DbRecoverTable(S("layout.dbf"));          // as the start-up does first
    EXPECT_EQ(memoCheckedRecords(layout), layoutRows);
    {
        DBSERVER t(layout, false);
        EXPECT_TRUE(t.USED()) << t.STATUS().toStdString();
        EXPECT_TRUE(t.GOTO(1));
        EXPECT_TRUE(t.DELETE());
        EXPECT_FALSE(t.PACK());
        EXPECT_TRUE(t.LASTERROR().contains(journal)) << t.LASTERROR().toStdString();
    }
    QString why;
    EXPECT_FALSE(DbMoveTable(S("_layout.dbf"), S("layout.dbf"), &why));
    EXPECT_TRUE(why.contains(journal)) << why.toStdString();

    EXPECT_EQ(inode(layout), layoutNo);
    EXPECT_EQ(inode(path(S("layout.dbt"))), layoutMemoNo);
    EXPECT_EQ(memoCheckedRecords(bsets), bsetsRows);
    EXPECT_EQ(readBytes(journal), planted);
    EXPECT_TRUE(QFileInfo::exists(path(S("_layout.dbf"))));
    QString file;
    EXPECT_EQ(told(S("moves ") + bsets, &file), 1);
    EXPECT_EQ(file, journal);
}

// A move of anything but the delivered table into a table's place is refused
// before anything is written.
TEST_F(DbfPairRecovery, OnlyTheDeliveredTableIsMovedIntoATablesPlace)
{
    const QString layout = makeTable(S("layout.dbf"), S("lay"), 3);
    const QString bsets = makeTable(S("bsets.dbf"), S("set"), 2);
    const QStringList layoutRows = memoCheckedRecords(layout), bsetsRows = memoCheckedRecords(bsets);
    QString why;
    EXPECT_FALSE(DbMoveTable(S("bsets.dbf"), S("layout.dbf"), &why));
    EXPECT_TRUE(why.contains(S("_layout.dbf"))) << why.toStdString();
    EXPECT_EQ(memoCheckedRecords(layout), layoutRows);
    EXPECT_EQ(memoCheckedRecords(bsets), bsetsRows);
    EXPECT_TRUE(leftovers(dir.path()).isEmpty());
}

// The start-up merge's move (the delivered table, in any letter case, into
// the user's) killed at each step is finished by the next opening; one whose
// rename fails at that opening keeps its journal, tells it once and keeps
// the table closed, and the next sound opening finishes it.
TEST_F(DbfPairRecovery, TheDeliveredTablesMoveIsFinishedOrKeptClosed)
{
    struct Case {
        const char* point;
        const char* failing;      // nullptr: every rename works
    };
    const QStringList moved = {S("new1|right"), S("new2|right"), S("new3|right")};
    int n = 0;
    for (const Case c : {Case{"move:journal", nullptr}, Case{"move:memo-renamed", nullptr},
                         Case{"move:journal", "layout.dbt"}, Case{"move:journal", "layout.dbf"},
                         Case{"move:memo-renamed", "layout.dbf"}}) {
        SCOPED_TRACE(std::string(c.point) + ", " + (c.failing ? c.failing : "no rename") + " fails");
        const QString sub = caseFolder(++n);
        const QString layout = makeTable(sub + S("layout.dbf"), S("lay"), 2);
        const QString delivered = makeTable(sub + S("_LAYOUT.DBF"), S("new"), 3);
        const pid_t pid = startChild([&]() {
            killAt(c.point);
            return DbMoveTable(delivered, layout) ? 0 : 1;
        });
        bool killed = false;
        waitChild(pid, &killed);
        ASSERT_TRUE(killed);
        errors().clear();
        if (c.failing) {
            const iofaults::FailingRename failing(c.failing);
            for (int opening = 0; opening < 2; ++opening) {
                DBSERVER t(layout, true, true);
                EXPECT_FALSE(t.USED());
                EXPECT_TRUE(t.STATUS().contains(layout + S(".cvdjournal"))) << t.STATUS().toStdString();
                EXPECT_TRUE(t.STATUS().contains(path(sub + S(c.failing)))) << t.STATUS().toStdString();
            }
            EXPECT_TRUE(QFileInfo::exists(layout + S(".cvdjournal")));
            QString file;
            EXPECT_EQ(told(S("was not finished"), &file), 1);
            EXPECT_EQ(file, layout + S(".cvdjournal"));
        }
        EXPECT_EQ(memoCheckedRecords(layout), moved);
        EXPECT_FALSE(QFileInfo::exists(delivered));
        EXPECT_FALSE(QFileInfo::exists(path(sub + S("_LAYOUT.DBT"))));
        EXPECT_TRUE(leftovers(path(sub)).isEmpty()) << leftovers(path(sub)).join(S(" ")).toStdString();
    }
}

// A pack whose own rename fails: of the memo file, nothing is replaced and
// nothing is left; of the table (the new memo file already in place), the
// pack says that the next opening finishes it, and that opening does.
TEST_F(DbfPairRecovery, APackWhoseRenameFailsSaysWhatTheNextOpeningDoes)
{
    const QStringList packed = {S("lay2|right"), S("lay3|right"), S("lay4|right"), S("lay5|right")};
    int n = 0;
    for (const char* failing : {"layout.dbt", "layout.dbf"}) {
        SCOPED_TRACE(failing);
        const QString sub = caseFolder(++n);
        const QString layout = makeTable(sub + S("layout.dbf"), S("lay"), 5);
        const bool memoFails = QByteArray(failing).endsWith("dbt");
        {
            const iofaults::FailingRename renames(failing);
            DBSERVER t(layout, false);
            ASSERT_TRUE(t.GOTO(1));
            ASSERT_TRUE(t.DELETE());
            EXPECT_FALSE(t.PACK());
            EXPECT_EQ(t.LASTERROR().contains(S("the next opening of the table finishes the replacement")), !memoFails)
                << t.LASTERROR().toStdString();
            EXPECT_EQ(QFileInfo::exists(layout + S(".cvdjournal")), !memoFails);
            EXPECT_GE(renames.failed(), 1);
        }
        EXPECT_EQ(memoCheckedRecords(layout), packed);
        EXPECT_EQ(recordCountOf(layout), memoFails ? 5 : 4);
        EXPECT_TRUE(leftovers(path(sub)).isEmpty()) << leftovers(path(sub)).join(S(" ")).toStdString();
    }
}

// A pack or a zap whose table rename fails (the new memo file already in
// place) closes the object: a write to the old table now would be taken
// back by the next opening, which finishes the replacement. The failure is
// one report; after the next sound opening nothing told done is missing.
TEST_F(DbfPairRecovery, APackWhoseTableRenameFailsTakesNoMoreWrites)
{
    int n = 0;
    for (const bool zap : {false, true}) {
        SCOPED_TRACE(zap ? "ZAP" : "PACK");
        const QString sub = caseFolder(++n);
        const QString layout = makeTable(sub + S("layout.dbf"), S("lay"), 5);
        errors().clear();
        bool appended = false, closed = false;
        {
            const iofaults::FailingRename renames("layout.dbf");
            DBSERVER t(layout, false);
            ASSERT_TRUE(t.GOTO(1));
            ASSERT_TRUE(t.DELETE());
            EXPECT_FALSE(zap ? t.ZAP() : t.PACK());
            EXPECT_GE(renames.failed(), 1);
            const QString told = t.LASTERROR();
            EXPECT_TRUE(told.contains(S("the next opening of the table finishes the replacement"))) << told.toStdString();
            EXPECT_TRUE(told.contains(S("The table was closed"))) << told.toStdString();
            EXPECT_FALSE(t.USED());
            // Whatever the object still says it did must survive that opening.
            appended = t.APPEND() && t.FIELDPUT(S("NAME"), S("late")) && t.FIELDPUT(S("M"), memoText(S("late")));
            closed = t.CLOSE();
            EXPECT_FALSE(appended);
            EXPECT_TRUE(QFileInfo::exists(layout + S(".cvdjournal")));
        }
        ASSERT_EQ(errors().size(), 1);
        EXPECT_EQ(errors().first().SUBCODE, 1011);
        const QStringList after = memoCheckedRecords(layout);
        EXPECT_EQ(after.contains(S("late|right")), appended && closed) << after.join(S(" ")).toStdString();
        EXPECT_EQ(after, zap ? QStringList() : (QStringList{S("lay2|right"), S("lay3|right"), S("lay4|right"), S("lay5|right")}));
        EXPECT_TRUE(leftovers(path(sub)).isEmpty()) << leftovers(path(sub)).join(S(" ")).toStdString();
    }
}

// A pack whose memo rename fails (or whose journal cannot be written) on a
// share that will not let its journal go: the failure is reported only once
// no opening can follow the journal (removed, emptied, its new table
// removed, or its bytes overwritten).
// Where none of that can be done, the report says that the next opening
// finishes the pack, and the object takes no more writes. Either way the
// next sound opening shows what was told: the old table, or the packed one.
TEST_F(DbfPairRecovery, APackThatFailsBeforeItsMemoFileIsInPlaceIsNeverFinishedLaterUnlessItSaysSo)
{
    struct Case {
        const char* name;
        const char* unremovable;   // the suffix of the files that cannot be removed (nor cut)
        bool journalUnwritable;    // writes and flushes of the journal fail besides
        bool folderFull;           // the journal cannot be written at all
        bool finishedLater;
    };
    const QStringList packed = {S("lay2|right"), S("lay3|right"), S("lay4|right"), S("lay5|right")};
    int n = 0;
    for (const Case c : {Case{"the journal stays", ".cvdjournal", false, false, false},
                         Case{"no file can be removed nor cut", "", false, false, false},
                         Case{"no file can be removed nor cut, nor the journal written", "", true, false, true},
                         Case{"the folder is full and no file can be removed nor cut", "", false, true, false}}) {
        SCOPED_TRACE(c.name);
        const QString sub = caseFolder(++n);
        const QString layout = makeTable(sub + S("layout.dbf"), S("lay"), 5);
        const QString journal = layout + S(".cvdjournal");
        errors().clear();
        std::optional<iofaults::UnremovableFiles> unremovable;
        std::optional<iofaults::FailingFile> unwritable;
        std::optional<iofaults::FullFolder> full;
        // Armed once the new files are written (and the journal too, unless
        // the folder is full before it).
        DbSetTestHook([&](const char* point) {
            if (std::strcmp(point, c.folderFull ? "replace:written" : "replace:journal") != 0)
                return;
            unremovable.emplace(c.unremovable, true);
            if (c.journalUnwritable)
                unwritable.emplace(journal, 1);
            if (c.folderFull)
                full.emplace(path(sub));
        });
        bool appended = false;
        QString told;
        {
            const iofaults::FailingRename renames("layout.dbt");
            DBSERVER t(layout, false);
            ASSERT_TRUE(t.GOTO(1));
            ASSERT_TRUE(t.DELETE());
            EXPECT_FALSE(t.PACK());
            full.reset();
            unwritable.reset();
            unremovable.reset();
            DbSetTestHook(nullptr);
            EXPECT_EQ(renames.failed(), c.folderFull ? 0 : 1);
            told = t.LASTERROR();
            EXPECT_TRUE(told.contains(c.folderFull ? journal : path(sub + S("layout.dbt")))) << told.toStdString();
            EXPECT_EQ(told.contains(S("the next opening of the table finishes the replacement")), c.finishedLater)
                << told.toStdString();
            EXPECT_EQ(told.contains(S("Nothing was replaced")), !c.finishedLater) << told.toStdString();
            EXPECT_EQ(t.USED(), !c.finishedLater);
            appended = t.APPEND() && t.FIELDPUT(S("NAME"), S("late")) && t.FIELDPUT(S("M"), memoText(S("late")));
            appended = t.CLOSE() && appended;
        }
        EXPECT_EQ(errors().size(), 1);
        // The next sound opening: what was told, and every write told done.
        const QStringList after = memoCheckedRecords(layout);
        EXPECT_EQ(after, c.finishedLater ? packed : packed + (appended ? QStringList{S("late|right")} : QStringList()))
            << told.toStdString();
        EXPECT_EQ(recordCountOf(layout), c.finishedLater ? 4 : 5 + int(appended));
        EXPECT_TRUE(leftovers(path(sub)).isEmpty()) << leftovers(path(sub)).join(S(" ")).toStdString();
    }
}

// An opening refused by a journal it cannot finish (a rename that fails, a
// new file that leads out of the folder) is told once, through the handler,
// for the first opening; no opening adds a report of its own, and each says
// why in LASTERROR, without NETERR (the table is not in use elsewhere).
TEST_F(DbfPairRecovery, ARefusedOpeningIsToldOnce)
{
    QTemporaryDir outside;
    ASSERT_TRUE(outside.isValid());
    int n = 0;
    for (const bool linked : {false, true}) {
        SCOPED_TRACE(linked ? "a new file leads out of the folder" : "the memo rename fails");
        const QString sub = caseFolder(++n);
        const QString layout = path(sub + S("layout.dbf"));
        packKilledAt(sub, "replace:journal");
        const QString memoTmp = path(sub + S("layout.dbt.cvdnew")), away = outside.filePath(S("layout.dbt.cvdnew"));
        if (linked) {
            ASSERT_TRUE(QFile::rename(memoTmp, away));
            ASSERT_TRUE(QFile::link(away, memoTmp));
        }
        errors().clear();
        {
            const iofaults::FailingRename failing(linked ? "nothing.dbt" : "layout.dbt");
            for (int opening = 0; opening < 3; ++opening) {
                DBSERVER t(layout, opening == 1, opening == 2);
                EXPECT_FALSE(t.USED()) << opening;
                EXPECT_FALSE(NETERR()) << opening;
                EXPECT_TRUE(t.LASTERROR().contains(layout + S(".cvdjournal"))) << t.LASTERROR().toStdString();
                EXPECT_EQ(errors().size(), 1) << opening;
            }
        }
        ASSERT_EQ(errors().size(), 1);
        EXPECT_EQ(errors().first().SUBCODE, 1013);
        EXPECT_EQ(errors().first().FILENAME, layout + S(".cvdjournal"));
        if (linked) {
            ASSERT_TRUE(QFile::remove(memoTmp));
            ASSERT_TRUE(QFile::rename(away, memoTmp));
        }
        EXPECT_EQ(recordCountOf(layout), 4);
        EXPECT_TRUE(leftovers(path(sub)).isEmpty()) << leftovers(path(sub)).join(S(" ")).toStdString();
    }
}

// A FIFO planted as the journal of a replacement or a move (both lie under
// <table>.cvdjournal), beside the new files of a pack killed past its commit
// point or alone: a FIFO opened for reading waits for a writer for ever. The
// opening, in a process of its own that may not outlive 10 s, neither hangs
// nor follows it: nothing is renamed, the FIFO is kept, and the refusal is
// told naming the journal and what it is.
TEST_F(DbfPairRecovery, AFifoPlantedAsAJournalIsRefusedWithoutHanging)
{
    int n = 0;
    for (const bool besideNewFiles : {true, false}) {
        SCOPED_TRACE(besideNewFiles ? "beside the new files of a killed pack" : "alone");
        const QString sub = caseFolder(++n);
        const QString layout = path(sub + S("layout.dbf")), journal = layout + S(".cvdjournal");
        if (besideNewFiles) {
            packKilledAt(sub, "replace:journal");
        } else {
            makeTable(sub + S("layout.dbf"), S("lay"), 5);
        }
        const QByteArray table = readBytes(layout), memo = readBytes(path(sub + S("layout.dbt")));
        ::unlink(QFile::encodeName(journal).constData());
        ASSERT_EQ(::mkfifo(QFile::encodeName(journal).constData(), 0644), 0);
        for (const bool shared : {true, false}) {
            SCOPED_TRACE(shared ? "a shared opening" : "an exclusive opening");
            const pid_t pid = startChild([&]() {
                ::alarm(10);
                errors().clear();
                {
                    DBSERVER t(layout, shared);
                    // Beside the new files the table stays closed: the
                    // journal may still be due.
                    if (besideNewFiles && t.USED())
                        return 1;
                }
                for (const ERRORINFO& e : errors())
                    if (e.DESCRIPTION.contains(journal) && e.DESCRIPTION.contains(S("is not a plain file")))
                        return 0;
                return 2;
            });
            bool killed = false;
            EXPECT_EQ(waitChild(pid, &killed), 0);
            EXPECT_FALSE(killed) << "the opening hung";
            struct stat st;
            ASSERT_EQ(::lstat(QFile::encodeName(journal).constData(), &st), 0);
            EXPECT_TRUE(S_ISFIFO(st.st_mode));
            EXPECT_EQ(readBytes(layout), table);
            EXPECT_EQ(readBytes(path(sub + S("layout.dbt"))), memo);
        }
        ::unlink(QFile::encodeName(journal).constData());
    }
}
