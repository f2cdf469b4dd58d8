// A disk that fails one file for good under a write (an I/O error from the
// n-th write on, or at the flush): what the engine then says is what the
// files hold. LASTWRITE tells what a failed change left (records as they
// were, memo blocks no record names, a journal the next opening rolls back),
// the same for one record (PUTRECORD) as for one record of PUTRECORDS; the
// flush of COMMIT names the file that failed; a journal's retirement says
// what it left.
#include "fixture.h"
#include "support/fieldvalue.h"

#include "platform/dbf/dbfcore.h"
#include "platform/disk/disk.h"
#include "support/iofaults.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <functional>
#include <memory>
#include <vector>

using namespace dbftest;
using iofaults::FailingFile;

namespace {

DBSTRUCTURE memoTable()
{
    return {{S("NAME"), QLatin1Char('C'), 20, 0}, {S("M1"), QLatin1Char('M'), 10, 0}, {S("M2"), QLatin1Char('M'), 10, 0}};
}

DBSERVER::FIELDVALUES changeOf(int r)
{
    return {{S("NAME"), S("new%1").arg(r)},
            {S("M1"), S("new first %1 ").arg(r) + QString(700, QLatin1Char('a'))},
            {S("M2"), S("new second %1").arg(r)}};
}

} // namespace

class DbfLastWrite : public DbfTest {
protected:
    QString table, memo;
    QByteArray tableBytes, memoBytes;

    void SetUp() override
    {
        DbfTest::SetUp();
        table = path(S("five.dbf"));
        memo = path(S("five.dbt"));
        ASSERT_TRUE(DBSERVER::CREATE(table, memoTable()));
        DBSERVER t(table, false);
        for (int i = 1; i <= 5; ++i) {
            ASSERT_TRUE(t.APPEND());
            t.FIELDPUT(S("NAME"), S("old%1").arg(i));
            t.FIELDPUT(S("M1"), S("old first %1").arg(i));
            t.FIELDPUT(S("M2"), S("old second %1").arg(i));
        }
        ASSERT_TRUE(t.CLOSE());
        tableBytes = readBytes(table);
        memoBytes = readBytes(memo);
    }

    void restore()
    {
        ASSERT_TRUE(writeBytes(table, tableBytes));
        ASSERT_TRUE(writeBytes(memo, memoBytes));
        for (const QString& f : QDir(dir.path()).entryList({S("*.cvdunit*")}, QDir::Files | QDir::Hidden))
            QFile::remove(path(f));
    }

    bool journalLeft() const { return QFileInfo::exists(table + S(".cvdunit")); }

    QStringList names()
    {
        DBSERVER t(table, true, true);
        QStringList out;
        for (t.GOTOP(); !t.ISEOF(); t.SKIP())
            out << FieldValue(t.FIELDGET(S("NAME"))).toString().trimmed() + S("|") + FieldValue(t.FIELDGET(S("M1"))).toString().left(20);
        return out;
    }
};

// One record written through PUTRECORD and through PUTRECORDS, with writes
// failing from the n-th on in the memo file or the table: both report the
// same, what the engine reports is so on the disk, and both leave the same
// bytes. With every file whole again both write the same bytes.
TEST_F(DbfLastWrite, AFailedChangeOfOneRecordSaysWhatItLeftTheSameForBothWrites)
{
    const QStringList before = names();
    struct CASE {
        const char* FILE;
        int FROM;
    };
    const CASE cases[] = {{"five.dbt", 1}, {"five.dbt", 2}, {"five.dbt", 3}, {"five.dbt", 4},
                          {"five.dbf", 1}};
    bool grown = false, partial = false;
    for (const CASE& c : cases) {
        QByteArray left[2][2];
        DBSERVER::WRITEOUTCOME outcome[2];
        QString why[2];
        for (int several = 0; several < 2; ++several) {
            SCOPED_TRACE(std::string(c.FILE) + " from write " + std::to_string(c.FROM) + (several ? " PUTRECORDS" : " PUTRECORD"));
            restore();
            {
                DBSERVER t(table, true);
                ASSERT_TRUE(t.GOTO(2));
                const FailingFile failing(path(S(c.FILE)), c.FROM);
                ASSERT_TRUE(failing.armed());
                EXPECT_FALSE(several ? t.PUTRECORDS({{2, changeOf(2)}}) : t.PUTRECORD(changeOf(2)));
                outcome[several] = t.LASTWRITE();
                why[several] = t.LASTERROR();
            }
            left[several][0] = readBytes(table);
            left[several][1] = readBytes(memo);
            const DBSERVER::WRITEOUTCOME& o = outcome[several];
            // What is said is so: records told as they were are; a memo file
            // not told is as it was; a journal is told when it stays.
            if (o.RECORDSASTHEYWERE) {
                EXPECT_EQ(left[several][0], tableBytes);
            }
            if (!o.MEMOUNUSEDBLOCKS) {
                EXPECT_EQ(left[several][1], memoBytes);
            }
            EXPECT_EQ(o.UNDONEATNEXTOPEN, journalLeft());
            EXPECT_EQ(o.ASITWAS(), left[several][0] == tableBytes && left[several][1] == memoBytes && !journalLeft());
            EXPECT_EQ(o.RECORDSASTHEYWERE, !why[several].contains(S("may hold part of the change")));
            // A failing memo file never touches the records.
            if (QByteArray(c.FILE) == "five.dbt") {
                EXPECT_TRUE(o.RECORDSASTHEYWERE);
                EXPECT_EQ(o.MEMOUNUSEDBLOCKS, left[several][1] != memoBytes);
            }
            grown = grown || o.MEMOUNUSEDBLOCKS;
            partial = partial || !o.RECORDSASTHEYWERE;
            EXPECT_EQ(names(), before) << why[several].toStdString();
        }
        EXPECT_EQ(outcome[0].RECORDSASTHEYWERE, outcome[1].RECORDSASTHEYWERE);
        EXPECT_EQ(outcome[0].MEMOUNUSEDBLOCKS, outcome[1].MEMOUNUSEDBLOCKS);
        EXPECT_EQ(outcome[0].UNDONEATNEXTOPEN, outcome[1].UNDONEATNEXTOPEN);
        EXPECT_EQ(left[0][0], left[1][0]);
        EXPECT_EQ(left[0][1], left[1][1]);
        EXPECT_EQ(why[0], why[1]);
    }
    // The memo file grown and the table not put back both occur above.
    EXPECT_TRUE(grown);
    EXPECT_TRUE(partial);
    QByteArray written[2][2];
    for (int several = 0; several < 2; ++several) {
        restore();
        {
            DBSERVER t(table, true);
            ASSERT_TRUE(t.GOTO(2));
            ASSERT_TRUE(several ? t.PUTRECORDS({{2, changeOf(2)}}) : t.PUTRECORD(changeOf(2)));
            EXPECT_TRUE(t.LASTWRITE().ASITWAS());
        }
        written[several][0] = readBytes(table);
        written[several][1] = readBytes(memo);
        EXPECT_FALSE(journalLeft());
    }
    EXPECT_EQ(written[0][0], written[1][0]);
    EXPECT_EQ(written[0][1], written[1][1]);
}

// Several records with the memo file failing for good part-way: the records
// are put back, and what could not be (the memo file's end, the journal) is
// told; the next opening undoes what is left.
TEST_F(DbfLastWrite, SeveralRecordsWithAFailingMemoFileTellWhatIsLeft)
{
    const QStringList before = names();
    DBSERVER::RECORDCHANGES changes;
    for (int r = 1; r <= 5; ++r)
        changes.append({r, changeOf(r)});
    bool grown = false, journal = false;
    for (const int from : {1, 2, 3, 5, 8}) {
        SCOPED_TRACE(from);
        restore();
        DBSERVER::WRITEOUTCOME o;
        {
            DBSERVER t(table, true);
            const FailingFile failing(memo, from);
            EXPECT_FALSE(t.PUTRECORDS(changes));
            o = t.LASTWRITE();
        }
        EXPECT_TRUE(o.RECORDSASTHEYWERE);
        EXPECT_EQ(readBytes(table), tableBytes);
        EXPECT_EQ(o.MEMOUNUSEDBLOCKS, readBytes(memo) != memoBytes);
        EXPECT_EQ(o.UNDONEATNEXTOPEN, journalLeft());
        grown = grown || o.MEMOUNUSEDBLOCKS;
        journal = journal || o.UNDONEATNEXTOPEN;
        EXPECT_EQ(names(), before);
        EXPECT_FALSE(journalLeft());
    }
    EXPECT_TRUE(grown);
    EXPECT_TRUE(journal);
}

// COMMIT's flush to the disk: the message and the error name the file whose
// flush failed.
TEST_F(DbfLastWrite, ACommitWhoseFlushFailsNamesTheFileThatFailed)
{
    for (const char* failed : {"five.dbt", "five.dbf"}) {
        SCOPED_TRACE(failed);
        errors().clear();
        DBSERVER t(table, false);
        ASSERT_TRUE(t.GOTO(1));
        ASSERT_TRUE(t.FIELDPUT(S("M1"), S("a new text, %1 failing").arg(S(failed))));
        const FailingFile failing(path(S(failed)), FailingFile::FLUSHES);
        EXPECT_FALSE(t.COMMIT());
        EXPECT_TRUE(t.LASTERROR().startsWith(path(S(failed)) + S(": cannot flush to the disk")))
            << t.LASTERROR().toStdString();
        ASSERT_EQ(errors().size(), 1);
        EXPECT_EQ(errors().at(0).FILENAME, path(S(failed)));
        EXPECT_EQ(errors().at(0).DESCRIPTION, t.LASTERROR());
    }
}

// A change refused before any write (the memo file locked elsewhere) drops
// the current record's pending edits in both writes, as PUTRECORD always did:
// nothing of them reaches the disk afterwards.
TEST_F(DbfLastWrite, ARefusedChangeDropsTheCurrentRecordsPendingEditsInBothWrites)
{
    for (int several = 0; several < 2; ++several) {
        SCOPED_TRACE(several ? "PUTRECORDS" : "PUTRECORD");
        restore();
        {
            DBSERVER t(table, true);
            ASSERT_TRUE(t.GOTO(3));
            ASSERT_TRUE(t.FIELDPUT(S("NAME"), S("pending")));
            const iofaults::MemoLockedElsewhere lock(memo);
            ASSERT_TRUE(lock.held());
            EXPECT_FALSE(several ? t.PUTRECORDS({{3, changeOf(3)}}) : t.PUTRECORD(changeOf(3)));
            EXPECT_TRUE(t.LASTWRITE().ASITWAS());
            EXPECT_EQ(FieldValue(t.FIELDGET(S("NAME"))).toString().trimmed(), S("old3"));
            t.CLOSE();
        }
        EXPECT_EQ(readBytes(table), tableBytes);
        EXPECT_EQ(readBytes(memo), memoBytes);
    }
}

// A share that lets a user write but not delete: the journal of a change
// cannot be removed at its end. Emptied on the disk, it no longer holds the
// change: the change is done and stays done at the next opening, and the
// empty file serves the next change. Where it cannot be emptied either, the
// change is not done: it is put back at once, the writer is told so, and the
// journal the next opening meets puts back only what is there already.
TEST_F(DbfLastWrite, AChangeIsDoneOnlyOnceItsJournalNoLongerHoldsIt)
{
    const DBSERVER::RECORDCHANGES change = {{2, changeOf(2)}, {4, changeOf(4)}};
    const QStringList before = names();
    QStringList after;
    {
        DBSERVER t(table, true);
        ASSERT_TRUE(t.PUTRECORDS(change));
        t.CLOSE();
        after = names();
        restore();
    }
    for (const bool asUnit : {false, true}) {
        SCOPED_TRACE(asUnit ? "a unit" : "a change of records");
        auto save = [&](DBSERVER& t, QString* why) {
            if (!asUnit) {
                const bool ok = t.PUTRECORDS(change);
                *why = t.LASTERROR();
                return ok;
            }
            DBUNIT unit;
            if (!unit.BEGIN({{&t, {2, 4}}}) || !t.PUTRECORDS(change)) {
                *why = unit.LASTERROR() + t.LASTERROR();
                return false;
            }
            if (unit.COMMIT())
                return true;
            *why = unit.LASTERROR();
            EXPECT_TRUE(unit.ROLLBACK()) << unit.LASTERROR().toStdString();
            return false;
        };
        {
            const iofaults::UnremovableFiles share(".cvdunit", false);
            for (int round = 0; round < 2; ++round) {
                restore();
                DBSERVER t(table, true);
                QString why;
                EXPECT_TRUE(save(t, &why)) << why.toStdString();
                t.CLOSE();
                EXPECT_EQ(names(), after);
                EXPECT_EQ(QFileInfo(table + S(".cvdunit")).size(), 0);
                EXPECT_EQ(names(), after);
            }
        }
        {
            const iofaults::UnremovableFiles share(".cvdunit", true);
            restore();
            errors().clear();
            DBSERVER t(table, true);
            QString why;
            EXPECT_FALSE(save(t, &why));
            EXPECT_TRUE(why.contains(table + S(".cvdunit could be neither removed"))) << why.toStdString();
            if (!asUnit) {
                const DBSERVER::WRITEOUTCOME left = t.LASTWRITE();
                EXPECT_TRUE(left.RECORDSASTHEYWERE);
                // The journal stays, but it holds only what the records hold again.
                EXPECT_FALSE(left.UNDONEATNEXTOPEN);
            }
            t.CLOSE();
            // The next opening meets the journal: it puts back what is there
            // already, and says that it cannot take the journal away.
            EXPECT_EQ(names(), before);
            for (const ERRORINFO& e : errors())
                EXPECT_TRUE(e.DESCRIPTION.contains(S(".cvdunit was rolled back, but cannot be retired"))) << e.DESCRIPTION.toStdString();
            errors().clear();
        }
        // The share lets go: the next opening takes the journal away and
        // nothing changes.
        EXPECT_EQ(names(), before);
        EXPECT_FALSE(journalLeft());
        EXPECT_TRUE(errors().isEmpty());
    }
}

// On a share that lets users write but not delete, the emptied journal stays
// and every writer of the table, whichever user of the group it is, opens it
// again for its own change: the umask decides its mode, never a fixed 0644,
// so that in a folder shared by a group (umask 002) it is group-writable.
TEST_F(DbfLastWrite, TheJournalAShareKeepsIsMadeWithTheModeTheUmaskGives)
{
    const DBSERVER::RECORDCHANGES change = {{2, changeOf(2)}};
    for (const mode_t mask : {mode_t(002), mode_t(022)}) {
        SCOPED_TRACE(testing::Message() << "umask 0" << std::oct << mask);
        restore();
        ASSERT_TRUE(!QFile::exists(table + S(".cvdunit")) || QFile::remove(table + S(".cvdunit")));
        const iofaults::UnremovableFiles share(".cvdunit", false);
        const mode_t was = ::umask(mask);
        {
            DBSERVER t(table, true);
            DBUNIT unit;
            EXPECT_TRUE(unit.BEGIN({{&t, {2}}}) && t.PUTRECORDS(change) && unit.COMMIT())
                << unit.LASTERROR().toStdString() << t.LASTERROR().toStdString();
            t.CLOSE();
        }
        ::umask(was);
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(table + S(".cvdunit")).constData(), &st), 0);
        EXPECT_EQ(st.st_size, 0);
        EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
    }
}

// The journal of a replacement (a pack of a table with its memo file) that
// a share will not let go: the pack is done. Emptied, the journal is nothing
// and the next pack goes ahead; where it keeps its renames, the next pack is
// refused before it writes anything, so that a pack killed half-way never
// has its half-written files renamed into place by an old journal.
TEST_F(DbfLastWrite, AReplacementsJournalThatStaysKeepsTheNextReplacementOff)
{
    // The first record marked deleted, for a pack to remove.
    auto deleteFirst = [&]() {
        DBSERVER t(table, false);
        ASSERT_TRUE(t.GOTOP());
        ASSERT_TRUE(t.DELETE());
    };
    auto pack = [&](QString* why) {
        DBSERVER t(table, false);
        const bool ok = t.PACK();
        *why = t.LASTERROR();
        return ok;
    };
    auto records = [&]() {
        DBSERVER t(table, true, true);
        return t.RECCOUNT();
    };
    for (const bool alsoCut : {false, true}) {
        SCOPED_TRACE(alsoCut ? "neither emptied nor removed" : "emptied, not removed");
        restore();
        QFile::remove(table + S(".cvdjournal"));
        {
            const iofaults::UnremovableFiles share(".cvdjournal", alsoCut);
            deleteFirst();
            QString why;
            EXPECT_TRUE(pack(&why)) << why.toStdString();
            EXPECT_EQ(records(), 4);
            const QStringList packed = names();
            // The next pack, killed after writing its new files.
            deleteFirst();
            const pid_t pid = startChild([&]() {
                killAt("pack:records-written");
                QString ignored;
                return pack(&ignored) ? 0 : 7;
            });
            bool killed = false;
            const int code = waitChild(pid, &killed);
            EXPECT_EQ(killed, !alsoCut);
            if (alsoCut) {
                EXPECT_EQ(code, 7);
                EXPECT_FALSE(pack(&why));
                EXPECT_TRUE(why.contains(S("five.dbf.cvdjournal is left from an earlier replacement"))) << why.toStdString();
            }
            // The first pack's table, its first record marked deleted, nothing else.
            EXPECT_EQ(records(), 4);
            EXPECT_EQ(names(), packed.mid(1));
        }
        QString why;
        EXPECT_TRUE(pack(&why)) << why.toStdString();
        EXPECT_EQ(records(), 3);
        EXPECT_TRUE(leftovers(dir.path()).isEmpty()) << leftovers(dir.path()).join(S(" ")).toStdString();
    }
}

// The retirement of a journal says what it left, in the error log (a
// journal gone from the folder whose removal is not proven on the disk) or
// in its answer (one still named): an emptying that was carried out but not
// flushed is told as such, never as one that was not made.
TEST_F(DbfLastWrite, AJournalsRetirementTellsWhatItLeft)
{
    const QString folder = dir.path();
    const QString journal = path(S("t.dbf.cvdunit"));
    // The log lies in a folder of its own: the journal's share may drop.
    QTemporaryDir logs;
    ASSERT_TRUE(logs.isValid());
    TESTSEAMS::SET(ErrorLogFolder()) = logs.path();
    const auto logged = [&] {
        QFile log(ErrorLogPath());
        return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
    };
    using Faults = std::vector<std::shared_ptr<iofaults::FAULT>>;
    struct CASE {
        const char* what;
        std::function<Faults()> arm;
        bool retired;
        QString told;   // the answer's why, or else the error log's line ("" none)
    };
    const QString eio = disk::CauseOf(EIO), erofs = disk::CauseOf(EROFS);
    const QString unflushed = S("Cannot flush the folder ") + folder + S(": ") + eio;
    const CASE cases[] = {
        {"removed and flushed", [] { return Faults{}; }, true, QString()},
        {"removal carried out and told failed, the share dropped after it",
         [&] { return Faults{std::make_shared<iofaults::UnlinkLandsButFails>(journal, true)}; }, true,
         journal + S(" was removed, but neither the removal could be written to the disk (") + unflushed
             + S(") nor the file emptied (") + eio + S(")")},
        {"removal carried out, the folder and the emptying could not be flushed",
         [&] {
             return Faults{std::make_shared<iofaults::FolderFlushAnswers>(EIO, folder),
                           std::make_shared<iofaults::FailingFile>(journal, iofaults::FailingFile::FLUSHES)};
         },
         true,
         journal + S(" was removed, but neither the removal could be written to the disk (")
             + unflushed + S(") nor the emptying of the file proven there (")
             + eio + S(")")},
        {"removal refused, the emptying landed but could not be flushed",
         [&] {
             return Faults{std::make_shared<iofaults::UnremovableFiles>(".cvdunit", false),
                           std::make_shared<iofaults::FailingFlush>("t.dbf.cvdunit")};
         },
         false,
         journal + S(" could not be removed (") + erofs
             + S("), and it was emptied in the file, but the emptying is not proven on the disk (") + eio + S(")")},
        {"removal and emptying refused",
         [&] { return Faults{std::make_shared<iofaults::UnremovableFiles>(".cvdunit", true)}; }, false,
         journal + S(" could be neither removed (") + erofs + S(") nor emptied (") + erofs + S(")")},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(journal);
        QFile::remove(ErrorLogPath());
        ASSERT_TRUE(writeBytes(journal, QByteArray(64, 'j')));
        const disk::Opened opened = disk::Open(journal, O_RDWR);
        ASSERT_TRUE(opened.isYes());
        QString why;
        bool retired = false;
        {
            const Faults armed = c.arm();
            retired = cvd::dbfcore::retireJournal(opened.fd, journal, &why);
        }
        disk::Drop(opened.fd);
        EXPECT_EQ(retired, c.retired) << why.toStdString();
        if (c.retired) {
            EXPECT_TRUE(why.isEmpty()) << why.toStdString();
            EXPECT_FALSE(QFileInfo::exists(journal));
            if (c.told.isEmpty()) {
                EXPECT_TRUE(logged().isEmpty()) << logged().toStdString();
            } else {
                EXPECT_TRUE(logged().contains(c.told)) << logged().toStdString() << "\n  lacks: " << c.told.toStdString();
            }
        } else {
            EXPECT_EQ(why, c.told);
            EXPECT_TRUE(logged().isEmpty()) << logged().toStdString();
        }
        EXPECT_TRUE(errors().isEmpty()) << errors().value(0).DESCRIPTION.toStdString();
    }
}
