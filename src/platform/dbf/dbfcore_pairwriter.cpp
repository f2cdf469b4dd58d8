// Atomic replacement of a table with its memo file (see PairWriter in
// dbfcore.h): temporary files under fixed names, a journal of the renames,
// and the recovery that finishes, discards or refuses what a killed writer
// left (its rules: crashsafety.h); and whether another holder has a table
// open.
#include "platform/dbf/dbfcore.h"
#include "platform/dbf/journal.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace cvd::dbfcore {

namespace {

// A journal's two names must be the memo file of this table and its
// temporary file, in the table's folder (whatever path the writer reached
// it by): a damaged or planted journal never renames anything else.
bool journalNamesMemoOf(const QString& tablePath, const journal::PairRenames& r)
{
    const QFileInfo table(tablePath), m(r.memo);
    return m.completeBaseName().compare(table.completeBaseName(), Qt::CaseInsensitive) == 0
           && m.suffix().compare(QStringLiteral("dbt"), Qt::CaseInsensitive) == 0;
}

// Whether an opening would follow the journal as the folder shows it now:
// a plain file holding the renames of this table's memo file. One that
// cannot be read is kept by an opening, and may still hold them.
bool journalFollowed(const QString& tablePath, const QString& journal)
{
    struct stat st;
    if (::lstat(QFile::encodeName(journal).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    QFile jf(journal);
    if (!jf.open(QIODevice::ReadOnly))
        return true;
    const std::optional<journal::PairRenames> renames = journal::parsePair(jf.read(16384));
    return renames && journalNamesMemoOf(tablePath, *renames);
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
    // A replacement that a killed writer left unfinished, or a journal
    // refused, keeps this one off: its journal would be followed in place
    // of this writer's.
    QString refused;
    recover(table_, true, &refused);
    if (!refused.isEmpty()) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(table_, refused);
        unlockTable();
        return false;
    }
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
    pending_ = false;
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
            return discard(QStringLiteral("cannot write %1: %2").arg(journal_, why), error);
        }
        ::close(jfd);
        if (!fsyncDir(journal_))
            return discard(QStringLiteral("cannot flush the folder of %1 to the disk: %2").arg(journal_, errnoText()),
                           error);
        writePoint("replace:journal");
        if (const QString why = renameProven(memoTmp_, memo_, [&] { return fdNamesPath(mfd_, memo_); });
            !why.isEmpty())
            return discard(QStringLiteral("cannot replace %1: %2").arg(memo_, why), error);
        writePoint("replace:memo-renamed");
    }
    if (const QString why = renameProven(tableTmp_, table_, [&] { return fdNamesPath(tfd_, table_); });
        !why.isEmpty()) {
        // Without a memo file there is no journal: nothing was replaced.
        if (memo_.isEmpty())
            return fail(QStringLiteral("cannot replace %1: %2. Nothing was replaced").arg(table_, why));
        // The memo is already new: the journal stays, so that the next open
        // finishes the replacement.
        if (error)
            *error = QStringLiteral("cannot replace %1: %2. The new memo file is in place and %3 stays: the next "
                                    "opening of the table finishes the replacement")
                         .arg(table_, why, journal_);
        return leavePending();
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

// The journal stays for the next opening, which finishes the replacement:
// the writer lets go of the new files and reports the replacement as not
// finished (pending).
bool PairWriter::leavePending()
{
    if (mfd_ >= 0)
        ::close(mfd_);
    mfd_ = -1;
    ::close(tfd_);
    tfd_ = -1;
    committed_ = true;
    pending_ = true;
    return false;
}

// A failure once the journal may be on the disk, before the memo file is in
// place: the change is reported as failed only once no opening can follow
// the journal any more. Otherwise the journal still holds the renames, the
// new files stay for it, and the failure says that the next opening finishes
// the replacement.
bool PairWriter::discard(const QString& text, QString* error)
{
    QString voided;
    if (voidJournal(&voided)) {
        if (error)
            *error = QStringLiteral("%1. Nothing was replaced%2").arg(text, voided);
        abort();
        return false;
    }
    if (error)
        *error = QStringLiteral("%1. %2: the new files stay, and the next opening of the table finishes the "
                                "replacement")
                     .arg(text, voided);
    return leavePending();
}

// Makes the journal one that no opening follows: removed or emptied; else
// its new table removed (the journal then tells a table never replaced);
// else its bytes overwritten (a journal that does not read is discarded).
// Each is proven by what an opening would now read. *why: what stays on the
// disk (empty when nothing does), or, on false, why the journal still holds
// the renames.
bool PairWriter::voidJournal(QString* why)
{
    QString retireWhy;
    if (retireJournalAt(journal_, &retireWhy) || !journalHoldsBytes(journal_))
        return true;            // an empty journal is nothing
    if (!journalFollowed(table_, journal_)) {
        *why = QStringLiteral("; %1 could not be removed, and holds no renames that an opening follows").arg(journal_);
        return true;
    }
    const int removed = ::unlink(QFile::encodeName(tableTmp_).constData());
    const QString removeWhy = errnoText();
    if ((removed == 0 || !pathExists(tableTmp_)) && fsyncDir(tableTmp_)) {
        *why = QStringLiteral("; %1 could not be removed, and the new table %2 that it names was removed so that it is "
                              "never followed")
                   .arg(journal_, tableTmp_);
        return true;
    }
    const int jfd = openFile(journal_, O_WRONLY | O_NOFOLLOW);
    const qint64 size = jfd >= 0 ? fileSizeOf(jfd) : -1;
    const QByteArray zeros(int(std::clamp<qint64>(size, 0, 16384)), '\0');
    const bool overwritten = jfd >= 0 && size > 0 && pwriteAll(jfd, zeros.constData(), zeros.size(), 0)
                             && ::fdatasync(jfd) == 0;
    const QString overwriteWhy = errnoText();
    if (jfd >= 0)
        ::close(jfd);
    if (overwritten || !journalFollowed(table_, journal_)) {
        *why = QStringLiteral("; %1 could not be removed and was overwritten so that it is never followed").arg(journal_);
        return true;
    }
    *why = QStringLiteral("%1 still holds the renames (%2), the new table %3 could not be removed (%4) nor the journal "
                          "overwritten (%5)")
               .arg(journal_, retireWhy, tableTmp_, removeWhy, overwriteWhy);
    return false;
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

namespace {

// What a journal's recovery finds of a file it would rename: nothing, a
// plain file, or anything else (a link, in or out of the folder, a folder),
// which it never renames into the place of a table or a memo file.
enum class Kind { Missing, Plain, Other };

Kind kindOf(const QString& p, struct stat* st)
{
    if (::lstat(QFile::encodeName(p).constData(), st) != 0)
        return Kind::Missing;
    return S_ISREG(st->st_mode) ? Kind::Plain : Kind::Other;
}

QString notPlainText(const QString& journal, const QString& file)
{
    const QFileInfo info(file);
    const QString folder = info.absolutePath();
    const QString target = info.isSymLink() ? info.symLinkTarget() : QString();
    const QString resolvedFolder = QFileInfo(folder).canonicalFilePath();
    const QString resolved = info.canonicalFilePath();
    const bool outside = info.isSymLink()
                         && (resolved.isEmpty() || QFileInfo(resolved).absolutePath() != resolvedFolder);
    const QString what = outside ? QStringLiteral("%1 leads outside its folder %2%3")
                                       .arg(file, folder,
                                            target.isEmpty() ? QString() : QStringLiteral(" (to %1)").arg(target))
                                 : QStringLiteral("%1 is not a plain file%2")
                                       .arg(file, target.isEmpty() ? QString() : QStringLiteral(" (a link to %1)").arg(target));
    return QStringLiteral("%1 was not finished: %2. Nothing was renamed through it, and the journal was left where it "
                          "is.")
        .arg(journal, what);
}

} // namespace

bool PairWriter::recover(const QString& tablePath, bool tableLocked, QString* refused)
{
    const QString tmp = tablePath + QStringLiteral(".cvdnew");
    const QString journal = tablePath + QStringLiteral(".cvdjournal");
    const QString memoTmp = memoPathFor(tablePath) + QStringLiteral(".cvdnew");
    // The memo's temporary file first: a writer makes it after the table's
    // and renames it before the table's.
    const bool haveMemoTmp = pathExists(memoTmp);
    const bool haveTmp = pathExists(tmp);
    struct stat jseen;
    const bool haveJournal = ::lstat(QFile::encodeName(journal).constData(), &jseen) == 0;
    if (!haveJournal && errno != ENOENT) {
        // Neither there nor proven absent: it may hold renames still to do.
        const QString text = QStringLiteral("%1 cannot be looked at: %2. Nothing was renamed, and the table cannot be "
                                            "opened until an opening can read it.")
                                 .arg(journal, errnoText());
        tellJournalRefusal(journal, text, 0);
        if (refused)
            *refused = text;
        return false;
    }
    if (!haveMemoTmp && !haveTmp && !haveJournal)
        return true;
    // A move's journal: the move's recovery takes the locks of both tables itself.
    if (haveJournal) {
        QString moveRefused;
        bool unfinished = false;
        if (recoverMove(tablePath, journal, &moveRefused, &unfinished)) {
            if (refused)
                *refused = moveRefused;
            return !unfinished;
        }
    }
    // Nothing is touched while anyone holds the table: a writer holds its
    // exclusive lock from start to end, and users holding it opened a whole
    // pair. Without a table (a new one was being made) the temporary table's
    // lock alone tells a live writer.
    // A file that is there but cannot be opened proves nothing: with a
    // journal beside it, the replacement may still be due, and the old table
    // must not be written (its next opening would rename the new one over
    // it). Refused, kept and told; the opening is refused. Without a journal
    // the temporary files are only left-overs: they stay for a later opening.
    auto cannotOpen = [&](const QString& file, const QString& why) {
        const QString text = QStringLiteral("%1 was not finished: %2 cannot be opened: %3. Nothing was renamed, and "
                                            "the journal was left where it is; the table cannot be opened until an "
                                            "opening finishes the replacement.")
                                 .arg(journal, file, why);
        tellJournalRefusal(journal, text, 0);
        if (refused)
            *refused = text;
        return false;
    };
    int lfd = -1;
    if (!tableLocked) {
        lfd = openFile(tablePath, O_RDWR);
        if (lfd < 0 && errno != ENOENT)
            return haveJournal ? cannotOpen(tablePath, errnoText()) : true;
        if (lfd >= 0 && (lockRegion(lfd, true, kOpenLockPos, 1) != LockResult::Ok || !fdNamesPath(lfd, tablePath))) {
            ::close(lfd);
            return true;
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
        return true;
    }
    int fd = -1;
    if (haveTmp) {
        fd = openFile(tmp, O_RDWR | O_NOFOLLOW);
        if (fd < 0 && errno != ELOOP) {
            const bool absent = errno == ENOENT;
            const QString why = errnoText();
            if (lfd >= 0)
                ::close(lfd);
            return haveJournal && !absent ? cannotOpen(tmp, why) : true;
        }
        if (fd >= 0 && lockRegion(fd, true, kOpenLockPos, 1) != LockResult::Ok) {
            ::close(fd);           // its writer is alive
            if (lfd >= 0)
                ::close(lfd);
            return true;
        }
    }
    // A refusal keeps the journal and every file as they are; it is told
    // once the locks are let go.
    QString refusal;
    bool whole = true;
    if (haveJournal) {
        std::optional<journal::PairRenames> renames;
        struct stat jst;
        const Kind journalKind = kindOf(journal, &jst);
        QByteArray bytes;
        QString unreadable;
        if (journalKind == Kind::Plain) {
            // A read that fails is not a journal cut short.
            QFile jf(journal);
            if (jf.open(QIODevice::ReadOnly))
                bytes = jf.read(16384);
            if (jf.error() != QFileDevice::NoError)
                unreadable = jf.errorString();
            renames = journal::parsePair(bytes);
        }
        const QString folder = QFileInfo(tablePath).absolutePath() + QLatin1Char('/');
        if (journalKind == Kind::Other) {
            refusal = notPlainText(journal, journal);
            whole = !haveTmp && !haveMemoTmp;
        } else if (!unreadable.isEmpty()) {
            // Unread, it may hold renames still to do: nothing is touched.
            refusal = QStringLiteral("%1 was not finished: it cannot be read: %2. Nothing was renamed, and the "
                                     "journal was left where it is.")
                          .arg(journal, unreadable);
            whole = !haveTmp && !haveMemoTmp;
        } else if (renames && journalNamesMemoOf(tablePath, *renames)) {
            // The journal is on the disk: the writer had both new files whole,
            // and the new pair goes in, the memo file first. Each rename is
            // proven by what the folder then holds, not by what it returned.
            const QString newMemo = folder + renames->memoTmp, memo = folder + renames->memo;
            struct stat mst, tst;
            const Kind memoKind = kindOf(newMemo, &mst), tmpKind = kindOf(tmp, &tst);
            if (memoKind == Kind::Other) {
                refusal = notPlainText(journal, newMemo);
                whole = false;
            } else if (tmpKind == Kind::Other) {
                refusal = notPlainText(journal, tmp);
                whole = false;
            } else if (memoKind == Kind::Plain && fd < 0) {
                // The new table is gone (its writer gave up and removed it):
                // the table in place was never replaced, and its memo file
                // stays beside it.
                if (haveTable)
                    removeMemoTmp();
            } else if (fd >= 0) {
                auto renameFailed = [&](const QString& from, const QString& to, const QString& why) {
                    return QStringLiteral("%1 was not finished: %2 could not be renamed to %3: %4. %5 The table "
                                          "cannot be opened until an opening finishes the replacement, and the "
                                          "journal was left where it is.")
                        .arg(journal, from, to, why,
                             from == newMemo ? QStringLiteral("Nothing was renamed.")
                                             : QStringLiteral("The new memo file is in place, the new table is not."));
                };
                bool memoIn = true;
                if (memoKind == Kind::Plain) {
                    const QString why = renameProven(newMemo, memo, [&] {
                        struct stat now;
                        return ::lstat(QFile::encodeName(memo).constData(), &now) == 0 && now.st_dev == mst.st_dev
                               && now.st_ino == mst.st_ino && !pathExists(newMemo);
                    });
                    memoIn = why.isEmpty();
                    if (!memoIn)
                        refusal = renameFailed(newMemo, memo, why);
                } else if (!pathExists(memo)) {
                    memoIn = false;
                    refusal = QStringLiteral("%1 was not finished: the memo file %2 of the new table %3 is missing. "
                                             "Nothing was renamed, and the journal was left where it is.")
                                  .arg(journal, memo, tmp);
                }
                if (memoIn) {
                    const QString why = renameProven(tmp, tablePath,
                                                     [&] { return fdNamesPath(fd, tablePath) && !pathExists(tmp); });
                    if (!why.isEmpty())
                        refusal = renameFailed(tmp, tablePath, why);
                }
                whole = refusal.isEmpty();
                fsyncDir(tablePath);
            }
        } else if (fd >= 0) {
            // A journal cut short (or naming other files): its writer died
            // before renaming anything.
            removeMemoTmp();
            unlinkPath(tmp);
        }
        // Once the pair is whole the journal goes; one that cannot be
        // removed names no temporary file, and keeps later replacements off
        // (begin) until it goes.
        if (refusal.isEmpty())
            retireJournalAt(journal, nullptr);
        if (fd >= 0)
            ::close(fd);
        if (lfd >= 0)
            ::close(lfd);
        if (!refusal.isEmpty()) {
            tellJournalRefusal(journal, refusal, size_t(qHash(bytes)));
            if (refused)
                *refused = refusal;
        }
        return whole;
    }
    if (fd >= 0) {
        removeMemoTmp();
        unlinkPath(tmp);        // last: while it is there, the next open looks again
    }
    if (fd >= 0)
        ::close(fd);
    if (lfd >= 0)
        ::close(lfd);
    return true;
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
