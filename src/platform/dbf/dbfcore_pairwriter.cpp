// Atomic replacement of a table with its memo file (see PairWriter in
// dbfcore.h): temporary files under fixed names, a journal of the renames,
// and the recovery that finishes or discards what a killed writer left; and
// whether another holder has a table open.
#include "platform/dbf/dbfcore.h"
#include "platform/dbf/journal.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace cvd::dbfcore {

namespace {

void unlinkPath(const QString& p)
{
    ::unlink(QFile::encodeName(p).constData());
}

bool renamePath(const QString& from, const QString& to)
{
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// A journal's two names must be the memo file of this table and its
// temporary file, in the table's folder (whatever path the writer reached
// it by): a damaged or planted journal never renames anything else.
bool journalNamesMemoOf(const QString& tablePath, const journal::PairRenames& r)
{
    const QFileInfo table(tablePath), m(r.memo);
    return m.completeBaseName().compare(table.completeBaseName(), Qt::CaseInsensitive) == 0
           && m.suffix().compare(QStringLiteral("dbt"), Qt::CaseInsensitive) == 0;
}

} // namespace

PairWriter::PairWriter(const QString& tablePath, const QString& memoPath)
    : table_(tablePath), memo_(memoPath)
{
    tableTmp_ = table_ + QStringLiteral(".cvdnew");
    journal_ = table_ + QStringLiteral(".cvdjournal");
    if (!memo_.isEmpty())
        memoTmp_ = memo_ + QStringLiteral(".cvdnew");
}

PairWriter::~PairWriter()
{
    if (!committed_)
        abort();
    else if (tfd_ >= 0)
        ::close(tfd_);
    unlockTable();
}

// The table being replaced, when it exists, locked for exclusive use: no
// other process opens it (or its memo file) until the new pair is in place.
bool PairWriter::lockTable(QString* error)
{
    auto fail = [&](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    for (int attempt = 0; attempt < 6; ++attempt) {
        lfd_ = openFile(table_, O_RDWR);
        if (lfd_ < 0) {
            if (errno == ENOENT)
                return true;    // a new table: the temporary file's lock guards it
            return fail(QStringLiteral("cannot replace %1: %2").arg(table_, errnoText()));
        }
        const LockResult lr = lockRegion(lfd_, true, kOpenLockPos, 1);
        if (lr != LockResult::Ok) {
            const QString why = errnoText();
            unlockTable();
            busy_ = lr == LockResult::Busy;
            return fail(busy_ ? QStringLiteral("%1 is in use elsewhere").arg(table_)
                              : QStringLiteral("cannot lock %1: %2").arg(table_, why));
        }
        if (fdNamesPath(lfd_, table_))
            return true;
        unlockTable();          // replaced between the open and the lock: lock the new one
    }
    return fail(QStringLiteral("%1 keeps being replaced while it is locked").arg(table_));
}

void PairWriter::unlockTable()
{
    if (lfd_ >= 0)
        ::close(lfd_);
    lfd_ = -1;
}

bool PairWriter::begin(QString* error, bool tableLocked)
{
    busy_ = false;
    if (!tableLocked && !lockTable(error))
        return false;
    recover(table_, true);
    // A dead writer's change of the table is settled before the table is
    // replaced: its journal must never be rolled back over the new table.
    // (An exclusive user that packs or zaps settled it at its opening.)
    if (lfd_ >= 0 && hasUnitFiles(table_)) {
        QString told;
        const Settled settled = settleUnits(table_, {lfd_}, &told);
        if (settled == Settled::Refused || settled == Settled::Live || settled == Settled::Settling) {
            busy_ = settled != Settled::Refused;
            if (error)
                *error = busy_ ? QStringLiteral("%1 holds a change of another workstation that is being settled; nothing "
                                                "was written")
                                     .arg(table_)
                               : told;
            unlockTable();
            return false;
        }
    }
    // An empty journal is nothing (a share that would not let it be
    // removed); one that still holds renames would be followed in place of
    // this writer's.
    if (journalHoldsBytes(journal_)) {
        if (error)
            *error = QStringLiteral("%1 is left from an earlier replacement and cannot be removed; nothing was written")
                         .arg(journal_);
        unlockTable();
        return false;
    }
    mode_t mode = 0644;
    struct stat st;
    if (::stat(QFile::encodeName(table_).constData(), &st) == 0)
        mode = st.st_mode & 07777;
    for (int attempt = 0;; ++attempt) {
        tfd_ = openFile(tableTmp_, O_RDWR | O_CREAT, 0600);
        if (tfd_ < 0) {
            if (error)
                *error = QStringLiteral("cannot create %1: %2").arg(tableTmp_, errnoText());
            unlockTable();
            return false;
        }
        if (lockRegion(tfd_, true, kOpenLockPos, 1) != LockResult::Ok) {
            ::close(tfd_);
            tfd_ = -1;
            busy_ = true;
            if (error)
                *error = QStringLiteral("another process is writing %1").arg(table_);
            unlockTable();
            return false;
        }
        // Another process's recovery may have taken the file for a left-over
        // between its creation and the lock, and removed it.
        if (fdNamesPath(tfd_, tableTmp_))
            break;
        ::close(tfd_);
        tfd_ = -1;
        if (attempt >= 5) {
            if (error)
                *error = QStringLiteral("cannot create %1: it keeps being removed").arg(tableTmp_);
            unlockTable();
            return false;
        }
    }
    if (::ftruncate(tfd_, 0) != 0) {
        if (error)
            *error = QStringLiteral("cannot write %1: %2").arg(tableTmp_, errnoText());
        abort();
        return false;
    }
    ::fchmod(tfd_, mode);
    if (!memo_.isEmpty()) {
        mfd_ = openFile(memoTmp_, O_RDWR | O_CREAT | O_TRUNC, 0600);
        if (mfd_ < 0) {
            if (error)
                *error = QStringLiteral("cannot create %1: %2").arg(memoTmp_, errnoText());
            abort();
            return false;
        }
        ::fchmod(mfd_, mode);
    }
    return true;
}

bool PairWriter::commit(QString* error)
{
    auto fail = [&](const QString& text) {
        if (error)
            *error = text;
        abort();
        return false;
    };
    if (::fsync(tfd_) != 0)
        return fail(QStringLiteral("cannot flush %1: %2").arg(tableTmp_, errnoText()));
    if (mfd_ >= 0 && ::fsync(mfd_) != 0)
        return fail(QStringLiteral("cannot flush %1: %2").arg(memoTmp_, errnoText()));
    writePoint("replace:written");
    if (!memo_.isEmpty()) {
        const QByteArray text = journal::encodePair({QFileInfo(memoTmp_).fileName(), QFileInfo(memo_).fileName()});
        const int jfd = openFile(journal_, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW, 0644);
        if (jfd < 0 || !pwriteAll(jfd, text.constData(), text.size(), 0) || ::fsync(jfd) != 0) {
            const QString why = errnoText();
            if (jfd >= 0)
                ::close(jfd);
            retireJournalAt(journal_, nullptr);
            return fail(QStringLiteral("cannot write %1: %2").arg(journal_, why));
        }
        ::close(jfd);
        if (!fsyncDir(journal_)) {
            const QString why = errnoText();
            retireJournalAt(journal_, nullptr);
            return fail(QStringLiteral("cannot flush the folder of %1 to the disk: %2").arg(journal_, why));
        }
        writePoint("replace:journal");
        if (!renamePath(memoTmp_, memo_)) {
            const QString why = errnoText();
            retireJournalAt(journal_, nullptr);
            return fail(QStringLiteral("cannot replace %1: %2").arg(memo_, why));
        }
        writePoint("replace:memo-renamed");
    }
    if (!renamePath(tableTmp_, table_)) {
        const QString why = errnoText();
        if (error)
            *error = QStringLiteral("cannot replace %1: %2").arg(table_, why);
        // The memo is already new: the journal stays, so that the next open
        // finishes the replacement.
        if (mfd_ >= 0)
            ::close(mfd_);
        mfd_ = -1;
        ::close(tfd_);
        tfd_ = -1;
        committed_ = true;
        return false;
    }
    fsyncDir(table_);
    unlockTable();              // the new table, in place, is held by tableFd
    writePoint("replace:table-renamed");
    // The new pair is in place for good; a journal that cannot be retired
    // keeps every later replacement of the table off (begin).
    if (!memo_.isEmpty())
        retireJournalAt(journal_, nullptr);
    if (mfd_ >= 0)
        ::close(mfd_);
    mfd_ = -1;
    committed_ = true;
    return true;
}

int PairWriter::releaseTableFd()
{
    const int fd = tfd_;
    tfd_ = -1;
    return fd;
}

void PairWriter::abort()
{
    if (committed_)
        return;
    if (mfd_ >= 0) {
        ::close(mfd_);
        mfd_ = -1;
        unlinkPath(memoTmp_);
    }
    if (tfd_ >= 0) {
        unlinkPath(tableTmp_);     // while the lock is still held
        ::close(tfd_);
        tfd_ = -1;
    }
    unlockTable();
}

void PairWriter::recover(const QString& tablePath, bool tableLocked)
{
    const QString tmp = tablePath + QStringLiteral(".cvdnew");
    const QString journal = tablePath + QStringLiteral(".cvdjournal");
    const QString memoTmp = memoPathFor(tablePath) + QStringLiteral(".cvdnew");
    // The memo's temporary file first: a writer makes it after the table's
    // and renames it before the table's.
    const bool haveMemoTmp = pathExists(memoTmp);
    const bool haveTmp = pathExists(tmp);
    const bool haveJournal = pathExists(journal);
    if (!haveMemoTmp && !haveTmp && !haveJournal)
        return;
    // A move's journal: the move's recovery takes the locks of both tables itself.
    if (haveJournal && recoverMove(tablePath, journal))
        return;
    // Nothing is touched while anyone holds the table: a writer holds its
    // exclusive lock from start to end, and users holding it opened a whole
    // pair. Without a table (a new one was being made) the temporary table's
    // lock alone tells a live writer.
    int lfd = -1;
    if (!tableLocked) {
        lfd = openFile(tablePath, O_RDWR);
        if (lfd < 0 && errno != ENOENT)
            return;
        if (lfd >= 0 && (lockRegion(lfd, true, kOpenLockPos, 1) != LockResult::Ok || !fdNamesPath(lfd, tablePath))) {
            ::close(lfd);
            return;
        }
    }
    const bool haveTable = tableLocked || lfd >= 0;
    auto removeMemoTmp = [&]() {
        if (pathExists(memoTmp))
            unlinkPath(memoTmp);
    };
    if (!haveTmp && !haveJournal) {
        // A memo's temporary file without the table's is left over: a writer
        // makes the table's first and renames it last. Without the table's
        // lock it may be a new table's writer just starting: it stays.
        if (haveTable)
            removeMemoTmp();
        if (lfd >= 0)
            ::close(lfd);
        return;
    }
    int fd = -1;
    if (haveTmp) {
        fd = openFile(tmp, O_RDWR);
        if (fd < 0 || lockRegion(fd, true, kOpenLockPos, 1) != LockResult::Ok) {
            if (fd >= 0)
                ::close(fd);       // its writer is alive
            if (lfd >= 0)
                ::close(lfd);
            return;
        }
    }
    if (haveJournal) {
        QFile jf(journal);
        std::optional<journal::PairRenames> renames;
        if (jf.open(QIODevice::ReadOnly))
            renames = journal::parsePair(jf.read(16384));
        jf.close();
        if (renames && journalNamesMemoOf(tablePath, *renames)) {
            const QString folder = QFileInfo(tablePath).absolutePath() + QLatin1Char('/');
            if (pathExists(folder + renames->memoTmp))
                renamePath(folder + renames->memoTmp, folder + renames->memo);
            if (fd >= 0)
                renamePath(tmp, tablePath);
            fsyncDir(tablePath);
        } else if (fd >= 0) {
            // A journal cut short (or naming other files): its writer died
            // before renaming anything.
            removeMemoTmp();
            unlinkPath(tmp);
        }
        retireJournalAt(journal, nullptr);
    } else if (fd >= 0) {
        removeMemoTmp();
        unlinkPath(tmp);        // last: while it is there, the next open looks again
    }
    if (fd >= 0)
        ::close(fd);
    if (lfd >= 0)
        ::close(lfd);
}

bool tableInUse(const QString& path)
{
    const int fd = openFile(path, O_RDONLY);
    if (fd < 0)
        return false;
    struct flock fl;
    std::memset(&fl, 0, sizeof fl);
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = kOpenLockPos;
    fl.l_len = 1;
    bool used = false;
    if (::fcntl(fd, F_OFD_GETLK, &fl) == 0)
        used = fl.l_type != F_UNLCK;
    ::close(fd);
    return used;
}

} // namespace cvd::dbfcore
