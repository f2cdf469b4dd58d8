// Atomic replacement of a table with its memo file (see PairWriter in
// dbfcore.h): temporary files under fixed names, a journal of the renames,
// and the recovery that finishes, discards or refuses what a killed writer
// left (its rules: crashsafety.h); and whether another holder has a table
// open.
#include "platform/dbf/dbfcore.h"
#include "platform/dbf/journal.h"

#include "platform/disk/disk.h"
#include "platform/disk/names.h"
#include "platform/disk/stream.h"

#include <QMutex>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>
#include <fcntl.h>
#include <sys/stat.h>

namespace cvd::dbfcore {

QString unprovenText(const QString& file, const QString& done, const QString& cause)
{
    return QStringLiteral("%1 was %2, but the folder could not be flushed to the disk (%3): the change is in place "
                          "but not proven, and may be lost if the computer stops now.")
        .arg(disk::NameOf(file), done, cause);
}

namespace {

// Both answers together: no when either is no, cannot tell when either
// cannot (the first that cannot, with its why), else yes.
DiskAnswer bothYes(const DiskAnswer& a, const DiskAnswer& b)
{
    if (a.isNo())
        return a;
    if (b.isNo())
        return b;
    return a.unknown() ? a : b;
}

// What a journal's memo file is to the table: its own memo file (the very
// name memoPathFor gives in that folder, or, in a folder that ignores letter
// case, that one file under another spelling), another table's, the name of
// the table's memo file in another letter case that is not that file (a new
// file would be made beside it), or that it cannot be told.
enum class MemoNamed { Own, Another, OtherCase, Unknown };

MemoNamed memoNamed(const QString& tablePath, const journal::PairRenames& r, QString* why)
{
    const QString own = memoPathFor(tablePath);
    const QString ownName = disk::NameOf(own);
    if (r.memo == ownName)
        return MemoNamed::Own;
    if (r.memo.compare(ownName, Qt::CaseInsensitive) != 0)
        return MemoNamed::Another;
    // The same file under both names, and no other name of it: one entry.
    const QString named = disk::FolderOf(tablePath) + QLatin1Char('/') + r.memo;
    struct stat a, b;
    for (const auto& [p, st] : {std::pair{named, &a}, std::pair{own, &b}}) {
        const DiskAnswer looked = disk::Look(p, st, true);
        if (looked.isYes())
            continue;
        if (looked.isNo())
            return MemoNamed::OtherCase;
        if (why)
            *why = QStringLiteral("%1 cannot be looked at: %2").arg(p, errnoText());
        return MemoNamed::Unknown;
    }
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_nlink == 1 ? MemoNamed::Own : MemoNamed::OtherCase;
}

// The bytes of a plain journal file as an opening reads them; false (why)
// when it cannot be opened or read: it may still hold renames.
bool readJournal(const QString& journal, QByteArray* bytes, QString* why)
{
    return readPlainJournal(journal, 16384, bytes, why);
}

// Whether an opening would follow the journal as the folder shows it now:
// a plain file holding the renames of this table's memo file. One that
// cannot be looked at or read may still hold them (cannot tell); one that is
// no plain file is refused by an opening, never followed.
DiskAnswer journalFollowed(const QString& tablePath, const QString& journal)
{
    struct stat st;
    const DiskAnswer looked = disk::Look(journal, &st);
    if (!looked.isYes())
        return looked;
    if (!S_ISREG(st.st_mode))
        return DiskAnswer::no();
    QByteArray bytes;
    QString why;
    if (!readJournal(journal, &bytes, &why))
        return DiskAnswer::cannotTell(QStringLiteral("%1 cannot be read: %2").arg(journal, why));
    const std::optional<journal::PairRenames> renames = journal::parsePair(bytes);
    if (!renames)
        return DiskAnswer::no();
    switch (memoNamed(tablePath, *renames, &why)) {
    case MemoNamed::Own:
        return DiskAnswer::yes();
    case MemoNamed::Unknown:
        return DiskAnswer::cannotTell(why);
    default:
        return DiskAnswer::no();
    }
}

// Overwrites a journal's bytes with zeros and flushes them: an opening then
// reads no renames in it. True once it no longer holds them (why: the cause
// when it still may).
bool overwriteJournal(const QString& tablePath, const QString& journal, QString* why)
{
    const disk::Opened opened = disk::Open(journal, O_WRONLY | O_NOFOLLOW | O_NONBLOCK);
    const int jfd = opened.isYes() ? opened.fd : -1;
    qint64 size = -1;
    bool known = false;
    if (jfd >= 0) {
        const disk::Sized sized = disk::SizeOf(jfd, journal);
        known = sized.isYes();
        if (known)
            size = sized.size;
        else
            *why = sized.why;
    }
    const QByteArray zeros(int(std::clamp<qint64>(size, 0, 16384)), '\0');
    const bool overwritten = known && size > 0 && disk::WriteAt(jfd, zeros.constData(), zeros.size(), 0, journal).isYes()
                             && disk::SyncData(jfd, journal).isYes();
    if (!overwritten && (jfd < 0 || known))
        *why = errnoText();
    // Overwritten and flushed, or given up: the close tells nothing more.
    if (jfd >= 0)
        disk::Drop(jfd);
    return overwritten || journalFollowed(tablePath, journal).isNo();
}

// A journal whose renames are done, or that is never to be followed: retired
// (removed, or emptied: an emptied one is removed once more, as a share
// that failed the removal once may let it go now); else overwritten, so that
// no opening follows it again. False when it may still be followed (it
// stays, holding the renames).
bool retireOrVoid(const QString& tablePath, const QString& journal)
{
    if (retireJournalAt(journal, nullptr)) {
        // An empty journal is nothing: its removal need not be proven.
        if (journalHoldsBytes(journal).isNo() && pathThere(journal).isYes() && disk::Remove(journal).isYes())
            (void)flushFolderOf(journal);
        return true;
    }
    if (journalFollowed(tablePath, journal).isNo())
        return true;            // nothing in it is followed: nothing to write
    QString why;
    return overwriteJournal(tablePath, journal, &why);
}

// A journal left beside a whole pair (it names no temporary file) that a
// share refused to let go: a reader of this process does not take the
// table's exclusive lock to retire it again while it stays as it is (its
// folder entry, size and time), so that it costs other openers nothing; a
// writer retires it under its own lock.
QString retireKey(const QString& journal)
{
    struct stat st;
    if (!disk::Look(journal, &st).isYes())
        return QString();
    return QStringLiteral("%1\n%2 %3 %4 %5")
        .arg(journal)
        .arg(quint64(st.st_dev))
        .arg(quint64(st.st_ino))
        .arg(qint64(st.st_size))
        .arg(qint64(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec);
}

QMutex& retireMutex()
{
    static QMutex mutex;
    return mutex;
}

QSet<QString>& retireTried()
{
    static QSet<QString> tried;
    return tried;
}

bool retireTriedBefore(const QString& journal)
{
    const QString key = retireKey(journal);
    const QMutexLocker lock(&retireMutex());
    return !key.isEmpty() && retireTried().contains(key);
}

// After an attempt under the table's lock that the share refused: the
// journal as it stays.
void noteRetireTried(const QString& journal)
{
    const QString key = retireKey(journal);
    const QMutexLocker lock(&retireMutex());
    if (!key.isEmpty())
        retireTried().insert(key);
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
        disk::Drop(tfd_);       // flushed and in place (commit), or left for the next opening
    unlockTable();
    if (!unproven_.isEmpty())
        tellUnproven(QStringLiteral("REPLACE"), table_, unproven_);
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
        const disk::Opened opened = disk::Open(table_, O_RDWR);
        if (!opened.isYes()) {
            if (opened.error == ENOENT)
                return true;    // a new table: the temporary file's lock guards it
            return fail(QStringLiteral("cannot replace %1: %2").arg(table_, disk::CauseOf(opened.error)));
        }
        lfd_ = opened.fd;
        const LockResult lr = lockRegion(lfd_, true, kOpenLockPos, 1);
        if (lr != LockResult::Ok) {
            const QString why = errnoText();
            unlockTable();
            busy_ = lr == LockResult::Busy;
            return fail(busy_ ? QStringLiteral("%1 is in use elsewhere").arg(table_)
                              : QStringLiteral("cannot lock %1: %2").arg(table_, why));
        }
        const DiskAnswer same = fdNamesPathAnswer(lfd_, table_);
        if (same.isYes())
            return true;
        unlockTable();          // replaced between the open and the lock: lock the new one
        if (same.unknown())
            return fail(QStringLiteral("cannot replace %1: %2").arg(table_, same.why));
    }
    return fail(QStringLiteral("%1 keeps being replaced while it is locked").arg(table_));
}

void PairWriter::unlockTable()
{
    if (lfd_ >= 0)
        disk::Drop(lfd_);       // only locked, never written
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
    // this writer's, and one that cannot be looked at may.
    if (const DiskAnswer held = journalHoldsBytes(journal_); !held.isNo()) {
        if (error)
            *error = held.unknown() ? QStringLiteral("%1; nothing was written").arg(held.why)
                                    : QStringLiteral("%1 is left from an earlier replacement and cannot be removed; "
                                                     "nothing was written")
                                          .arg(journal_);
        unlockTable();
        return false;
    }
    // The new files take the mode of the table they replace; one whose mode
    // cannot be read is not replaced.
    mode_t mode = 0644;
    struct stat st;
    const DiskAnswer looked = lfd_ >= 0 ? disk::LookOpen(lfd_, &st, table_) : disk::Look(table_, &st, true);
    if (looked.isYes()) {
        mode = st.st_mode & 07777;
    } else if (lfd_ >= 0 || looked.unknown()) {
        if (error)
            *error = QStringLiteral("cannot replace %1: it cannot be looked at: %2").arg(table_, errnoText());
        unlockTable();
        return false;
    }
    for (int attempt = 0;; ++attempt) {
        const disk::Opened made = disk::Open(tableTmp_, O_RDWR | O_CREAT, 0600);
        if (!made.isYes()) {
            if (error)
                *error = QStringLiteral("cannot create %1: %2").arg(tableTmp_, disk::CauseOf(made.error));
            unlockTable();
            return false;
        }
        tfd_ = made.fd;
        if (const LockResult lr = lockRegion(tfd_, true, kOpenLockPos, 1); lr != LockResult::Ok) {
            // Held elsewhere: another writer. A lock call that failed tells
            // nothing of another writer: its cause is told.
            const QString why = errnoText();
            disk::Drop(tfd_);
            tfd_ = -1;
            busy_ = lr == LockResult::Busy;
            if (error)
                *error = busy_ ? QStringLiteral("another process is writing %1").arg(table_)
                               : QStringLiteral("cannot lock %1: %2").arg(tableTmp_, why);
            unlockTable();
            return false;
        }
        // Another process's recovery may have taken the file for a left-over
        // between its creation and the lock, and removed it.
        const DiskAnswer named = fdNamesPathAnswer(tfd_, tableTmp_);
        if (named.isYes())
            break;
        disk::Drop(tfd_);
        tfd_ = -1;
        if (named.unknown()) {
            if (error)
                *error = QStringLiteral("cannot create %1: %2").arg(tableTmp_, named.why);
            unlockTable();
            return false;
        }
        if (attempt >= 5) {
            if (error)
                *error = QStringLiteral("cannot create %1: it keeps being removed").arg(tableTmp_);
            unlockTable();
            return false;
        }
    }
    if (!disk::Truncate(tfd_, 0, tableTmp_).isYes()) {
        if (error)
            *error = QStringLiteral("cannot write %1: %2").arg(tableTmp_, errnoText());
        abort();
        return false;
    }
    // A share that keeps no permissions of its own refuses them: the new
    // files then take the share's, as every file there does.
    (void)disk::SetMode(tfd_, mode, tableTmp_);
    if (!memo_.isEmpty()) {
        const disk::Opened made = disk::Open(memoTmp_, O_RDWR | O_CREAT | O_TRUNC, 0600);
        if (!made.isYes()) {
            if (error)
                *error = QStringLiteral("cannot create %1: %2").arg(memoTmp_, disk::CauseOf(made.error));
            abort();
            return false;
        }
        mfd_ = made.fd;
        (void)disk::SetMode(mfd_, mode, memoTmp_);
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
    if (!disk::Sync(tfd_, tableTmp_).isYes())
        return fail(QStringLiteral("cannot flush %1: %2").arg(tableTmp_, errnoText()));
    if (mfd_ >= 0 && !disk::Sync(mfd_, memoTmp_).isYes())
        return fail(QStringLiteral("cannot flush %1: %2").arg(memoTmp_, errnoText()));
    writePoint("replace:written");
    if (!memo_.isEmpty()) {
        const QByteArray text = journal::encodePair({disk::NameOf(memoTmp_), disk::NameOf(memo_)});
        const disk::Opened opened = disk::Open(journal_, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_NONBLOCK, 0644);
        const int jfd = opened.isYes() ? opened.fd : -1;
        if (jfd < 0 || !disk::WriteAt(jfd, text.constData(), text.size(), 0, journal_).isYes() || !disk::Sync(jfd, journal_).isYes()) {
            const QString why = errnoText();
            if (jfd >= 0)
                disk::Drop(jfd);
            return discard(QStringLiteral("cannot write %1: %2").arg(journal_, why), error);
        }
        disk::Drop(jfd);        // flushed
        if (!flushFolderOf(journal_).isYes())
            return discard(QStringLiteral("cannot flush the folder of %1 to the disk: %2").arg(journal_, errnoText()),
                           error);
        writePoint("replace:journal");
        // A rename is proven by what the folder then shows. One that cannot
        // be told may have landed: the journal stays, and the next opening
        // finishes the replacement whichever it was.
        const DiskAnswer memoIn = renameProvenAnswer(memoTmp_, memo_, [&] { return fdNamesPathAnswer(mfd_, memo_); });
        if (memoIn.isNo())
            return discard(QStringLiteral("cannot replace %1: %2").arg(memo_, memoIn.why), error);
        if (memoIn.unknown()) {
            if (error)
                *error = QStringLiteral("cannot tell whether %1 was replaced: %2. %3 stays, and the next opening of the "
                                        "table finishes the replacement")
                             .arg(memo_, memoIn.why, journal_);
            return leavePending();
        }
        writePoint("replace:memo-renamed");
    }
    const DiskAnswer tableIn = renameProvenAnswer(tableTmp_, table_, [&] { return fdNamesPathAnswer(tfd_, table_); });
    if (tableIn.isNo()) {
        // Without a memo file there is no journal: nothing was replaced.
        if (memo_.isEmpty())
            return fail(QStringLiteral("cannot replace %1: %2. Nothing was replaced").arg(table_, tableIn.why));
        // The memo is already new: the journal stays, so that the next open
        // finishes the replacement.
        if (error)
            *error = QStringLiteral("cannot replace %1: %2. The new memo file is in place and %3 stays: the next "
                                    "opening of the table finishes the replacement")
                         .arg(table_, tableIn.why, journal_);
        return leavePending();
    }
    if (tableIn.unknown()) {
        // Either the new table or the old one stands whole: without a memo
        // file there is nothing to finish; with one, the journal finishes
        // it. The writer keeps its files for that opening.
        if (error)
            *error = memo_.isEmpty()
                         ? QStringLiteral("cannot tell whether %1 was replaced: %2. The table stands whole, new or as "
                                          "it was; the next opening of the table shows which")
                               .arg(table_, tableIn.why)
                         : QStringLiteral("cannot tell whether %1 was replaced: %2. The new memo file is in place and "
                                          "%3 stays: the next opening of the table finishes the replacement")
                               .arg(table_, tableIn.why, journal_);
        return leavePending();
    }
    // The folder's flush proves the rename on the disk; one that fails
    // leaves the new pair in place (what the folder shows) but not proven,
    // and no journal is kept for it: there is nothing left to finish. It is
    // told as it is.
    if (!flushFolderOf(table_).isYes())
        unproven_ = unprovenText(table_, QStringLiteral("replaced"), errnoText());
    unlockTable();              // the new table, in place, is held by tableFd
    writePoint("replace:table-renamed");
    // The new pair is in place for good; a journal that cannot be retired
    // is overwritten, so that no opening follows it again, and keeps every
    // later replacement of the table off (begin) while it holds bytes.
    if (!memo_.isEmpty())
        retireOrVoid(table_, journal_);
    if (mfd_ >= 0)
        disk::Drop(mfd_);       // flushed and in place
    mfd_ = -1;
    committed_ = true;
    return true;
}

// The journal stays for the next opening, which finishes the replacement:
// the writer lets go of the new files and reports the replacement as not
// finished (pending).
bool PairWriter::leavePending()
{
    // Both new files were flushed before the journal was written.
    if (mfd_ >= 0)
        disk::Drop(mfd_);
    mfd_ = -1;
    disk::Drop(tfd_);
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
// its bytes overwritten (a journal that does not read is discarded); else its
// new table removed, the new memo file staying beside the journal (an
// opening then reads a table that was never replaced, and removes that file
// once the journal goes). Each is proven by what an opening would now read;
// a look that fails proves nothing. *why: what stays on the disk (empty when
// nothing does), or, on false, why the journal still holds the renames.
bool PairWriter::voidJournal(QString* why)
{
    QString retireWhy;
    if (retireJournalAt(journal_, &retireWhy) || journalHoldsBytes(journal_).isNo())
        return true;            // an empty journal is nothing
    const DiskAnswer followed = journalFollowed(table_, journal_);
    if (followed.isNo()) {
        *why = QStringLiteral("; %1 could not be removed, and holds no renames that an opening follows").arg(journal_);
        return true;
    }
    QString overwriteWhy;
    if (overwriteJournal(table_, journal_, &overwriteWhy)) {
        *why = QStringLiteral("; %1 could not be removed and was overwritten so that it is never followed").arg(journal_);
        return true;
    }
    const DiskAnswer removed = disk::Remove(tableTmp_);
    const QString removeWhy = errnoText();
    if ((removed.isYes() || pathThere(tableTmp_).isNo()) && flushFolderOf(tableTmp_).isYes()) {
        // The new memo file stays: beside the journal it tells that the
        // table was never replaced.
        if (mfd_ >= 0)
            disk::Drop(mfd_);
        mfd_ = -1;
        *why = QStringLiteral("; %1 could not be removed, and the new table %2 that it names was removed so that it is "
                              "never followed")
                   .arg(journal_, tableTmp_);
        return true;
    }
    *why = QStringLiteral("%1 still holds the renames (%2), the new table %3 could not be removed (%4) nor the journal "
                          "overwritten (%5)")
               .arg(journal_, retireWhy, tableTmp_, removeWhy, overwriteWhy);
    if (followed.unknown())
        *why += QStringLiteral("; ") + followed.why;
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
    // What was written is given up: the closes tell nothing, and a
    // temporary file that cannot be removed is a left-over the next opening
    // of the table removes (recover).
    if (mfd_ >= 0) {
        disk::Drop(mfd_);
        mfd_ = -1;
        (void)disk::Remove(memoTmp_);
    }
    if (tfd_ >= 0) {
        (void)disk::Remove(tableTmp_);     // while the lock is still held
        disk::Drop(tfd_);
        tfd_ = -1;
    }
    unlockTable();
}

namespace {

// What a journal's recovery finds of a file it would rename: nothing, a
// plain file, anything else (a link, in or out of the folder, a folder),
// which it never renames into the place of a table or a memo file, or that
// it cannot tell (the look failed: *why).
enum class Kind { Missing, Plain, Other, Unknown };

Kind kindOf(const QString& p, struct stat* st, QString* why)
{
    const DiskAnswer there = lookAt(p, st);
    if (there.isYes())
        return S_ISREG(st->st_mode) ? Kind::Plain : Kind::Other;
    if (there.isNo())
        return Kind::Missing;
    *why = there.why;
    return Kind::Unknown;
}

QString notPlainText(const QString& journal, const QString& file)
{
    const disk::QtLook info(file);
    const QString folder = disk::FolderOf(file);
    const QString target = info.isLink() ? info.linkTarget() : QString();
    const QString resolvedFolder = disk::QtLook(folder).real();
    const QString resolved = info.real();
    const bool outside = info.isLink() && (resolved.isEmpty() || disk::FolderOf(resolved) != resolvedFolder);
    const QString what = outside ? QStringLiteral("%1 leads outside its folder %2%3")
                                       .arg(file, folder,
                                            target.isEmpty() ? QString() : QStringLiteral(" (to %1)").arg(target))
                                 : QStringLiteral("%1 is not a plain file%2")
                                       .arg(file, target.isEmpty() ? QString() : QStringLiteral(" (a link to %1)").arg(target));
    return QStringLiteral("%1 was not finished: %2. Nothing was renamed through it, and the journal was left where it "
                          "is.")
        .arg(journal, what);
}

// A look that failed: the journal may still be due, and nothing is concluded.
QString cannotTellText(const QString& journal, const QString& why)
{
    return QStringLiteral("%1 was not finished: %2. Nothing was renamed, and the journal was left where it is; the table "
                          "cannot be opened until an opening can look at it.")
        .arg(journal, why);
}

// Whether the memo file `memo` holds the texts of the table open on fd, as
// far as the bytes prove it: no when a record names a block past the memo
// file's end, or, for a table a writer has just made with its memo file
// (`fresh`: its texts laid out one after another), when its last text does
// not end where the memo file's header puts the next one; cannot tell when a
// read fails; yes otherwise (nothing more is proven).
DiskAnswer memoFits(int fd, const QString& table, const QString& memo, bool fresh)
{
    auto unread = [](const QString& file) {
        return DiskAnswer::cannotTell(QStringLiteral("%1 cannot be read: %2").arg(file, errnoText()));
    };
    qint64 size = 0;
    QString why;
    std::optional<Header> h;
    if (!readHeader(fd, table, &h, &size, &why))
        return DiskAnswer::cannotTell(why);
    if (!h)
        return DiskAnswer::yes();       // no table, or a damaged one: its opening tells
    QList<Field> memoFields;
    for (const Field& f : std::as_const(h->fields))
        if (f.type == 'M')
            memoFields << f;
    if (memoFields.isEmpty() || h->recordLen <= 0)
        return DiskAnswer::yes();
    const disk::Opened opened = disk::Open(memo, O_RDONLY);
    if (!opened.isYes())
        return DiskAnswer::cannotTell(QStringLiteral("%1 cannot be opened: %2").arg(memo, disk::CauseOf(opened.error)),
                                      opened.error);
    const int mfd = opened.fd;
    struct Closer {
        int fd;
        ~Closer() { disk::Drop(fd); }   // only read
    } closer{mfd};
    const disk::Sized sized = disk::SizeOf(mfd, memo);
    if (!sized.isYes())
        return sized;
    const qint64 memoSize = sized.size;
    char hb[4];
    if (memoSize < 4)
        return DiskAnswer::cannotTell(QStringLiteral("%1 holds no header").arg(memo));
    if (!disk::ReadExactly(mfd, hb, 4, 0, memo).isYes())
        return unread(memo);
    const quint32 next = le32(hb);
    const qint64 blocks = (memoSize + kMemoBlock - 1) / kMemoBlock;
    const qint64 count = std::min<qint64>(h->count, (size - h->headerLen) / h->recordLen);
    const qint64 chunk = std::max<qint64>(1, (1 << 20) / h->recordLen);
    qint64 last = 0;
    QByteArray buf;
    for (qint64 r = 0; r < count; r += chunk) {
        const qint64 n = std::min(chunk, count - r);
        buf.resize(qsizetype(n * h->recordLen));
        if (!disk::ReadExactly(fd, buf.data(), buf.size(), off_t(h->headerLen + r * h->recordLen), table).isYes())
            return unread(table);
        for (qint64 i = 0; i < n; ++i)
            for (const Field& f : std::as_const(memoFields)) {
                const qint64 p = parseMemoPointer(buf.constData() + i * h->recordLen + f.offset, f.len);
                if (p >= blocks) {
                    DiskAnswer a = DiskAnswer::no();
                    a.why = QStringLiteral("record %1 of %2 names block %3 of %4, which holds %5 blocks")
                                .arg(r + i + 1)
                                .arg(table)
                                .arg(p)
                                .arg(memo)
                                .arg(blocks);
                    return a;
                }
                last = std::max(last, p);
            }
    }
    if (!fresh)
        return DiskAnswer::yes();
    qint64 end = 1;
    if (last > 0) {
        QByteArray text;
        if (!readMemo(mfd, quint32(last), &text, &why))
            return DiskAnswer::cannotTell(QStringLiteral("%1: %2").arg(memo, why));
        end = last + memoBlocks(text).size() / kMemoBlock;
    }
    if (end == qint64(next))
        return DiskAnswer::yes();
    DiskAnswer a = DiskAnswer::no();
    a.why = QStringLiteral("the texts of %1 end at block %2 of %3, whose header gives block %4 as the next free one")
                .arg(table)
                .arg(end)
                .arg(memo)
                .arg(next);
    return a;
}

// Whether the file once at `was` now stands under `name`, and nothing under
// `from`: a rename proven by what the folder shows, or cannot tell.
DiskAnswer movedTo(const struct stat& was, const QString& name, const QString& from)
{
    struct stat now;
    DiskAnswer at = disk::Look(name, &now);
    if (at.isYes())
        at = DiskAnswer::of(now.st_dev == was.st_dev && now.st_ino == was.st_ino);
    const DiskAnswer left = pathThere(from);
    return bothYes(at, left.unknown() ? left : DiskAnswer::of(left.isNo()));
}

} // namespace

bool PairWriter::recover(const QString& tablePath, bool tableLocked, QString* refused)
{
    const QString tmp = tablePath + QStringLiteral(".cvdnew");
    const QString journal = tablePath + QStringLiteral(".cvdjournal");
    const QString memoTmp = memoPathFor(tablePath) + QStringLiteral(".cvdnew");
    auto refuseNow = [&](const QString& text) {
        tellJournalRefusal(journal, text, 0);
        if (refused)
            *refused = text;
        return false;
    };
    // The memo's temporary file first: a writer makes it after the table's
    // and renames it before the table's.
    const DiskAnswer memoTmpSeen = pathThere(memoTmp);
    const DiskAnswer tmpSeen = pathThere(tmp);
    const DiskAnswer journalSeen = journalHoldsBytes(journal);
    if (journalSeen.unknown()) {
        // Neither there nor proven absent: it may hold renames still to do.
        return refuseNow(QStringLiteral("%1. Nothing was renamed, and the table cannot be opened until an opening can "
                                        "read it.")
                             .arg(journalSeen.why));
    }
    // An empty journal is nothing: without one the pair in place is whole,
    // and the temporary files are left-overs, removed further on once they
    // are seen; a look at them that failed leaves them for a later opening.
    const bool haveJournal = journalSeen.isYes();
    if (!haveJournal && ((!memoTmpSeen.isYes() && !tmpSeen.isYes()) || memoTmpSeen.unknown() || tmpSeen.unknown()))
        return true;
    if (haveJournal) {
        // A move's journal: the move's recovery takes the locks of both tables itself.
        QString moveRefused;
        bool unfinished = false;
        if (recoverMove(tablePath, journal, &moveRefused, &unfinished)) {
            if (refused)
                *refused = moveRefused;
            return !unfinished;
        }
        // A temporary file that cannot be looked at is never taken for an
        // absent one: the journal may still be due.
        if (memoTmpSeen.unknown() || tmpSeen.unknown())
            return refuseNow(cannotTellText(journal, memoTmpSeen.unknown() ? memoTmpSeen.why : tmpSeen.why));
        // Beside no temporary file, a journal that holds no renames of this
        // table, or whose renames are done (its memo file there), leaves the
        // pair whole: a reader opens it without the table's exclusive lock.
        // The journal is retired under that lock by a writer (begin), and by
        // a reader unless the share refused it that before (retireTriedBefore).
        if (!tableLocked && !memoTmpSeen.isYes() && !tmpSeen.isYes()) {
            struct stat jst;
            QString why;
            QByteArray bytes;
            if (kindOf(journal, &jst, &why) == Kind::Plain && readJournal(journal, &bytes, &why)) {
                const std::optional<journal::PairRenames> renames = journal::parsePair(bytes);
                const MemoNamed named = renames ? memoNamed(tablePath, *renames, nullptr) : MemoNamed::Another;
                const bool pairWhole =
                    named == MemoNamed::Another
                    || (named == MemoNamed::Own
                        && pathThere(disk::FolderOf(tablePath) + QLatin1Char('/') + renames->memo).isYes());
                if (pairWhole && retireTriedBefore(journal))
                    return true;
            }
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
        return refuseNow(QStringLiteral("%1 was not finished: %2 cannot be opened: %3. Nothing was renamed, and "
                                        "the journal was left where it is; the table cannot be opened until an "
                                        "opening finishes the replacement.")
                             .arg(journal, file, why));
    };
    auto cannotLock = [&](const QString& file, const QString& why) {
        return refuseNow(QStringLiteral("%1 was not finished: %2 cannot be locked: %3. Nothing was renamed, and the "
                                        "journal was left where it is; the table cannot be opened until an opening "
                                        "finishes the replacement.")
                             .arg(journal, file, why));
    };
    int lfd = -1;
    if (!tableLocked) {
        const disk::Opened opened = disk::Open(tablePath, O_RDWR);
        if (!opened.isYes() && opened.error != ENOENT)
            return haveJournal ? cannotOpen(tablePath, disk::CauseOf(opened.error)) : true;
        lfd = opened.isYes() ? opened.fd : -1;
        if (lfd >= 0) {
            // Held elsewhere: its users opened a whole pair. A lock call that
            // failed tells nothing of them: with a journal beside the table
            // the replacement may be due, and the table is not opened.
            const LockResult lr = lockRegion(lfd, true, kOpenLockPos, 1);
            if (lr != LockResult::Ok) {
                const QString why = errnoText();
                disk::Drop(lfd);
                return lr == LockResult::Error && haveJournal ? cannotLock(tablePath, why) : true;
            }
        }
        if (lfd >= 0) {
            // Replaced between the open and the lock: whoever replaced it
            // finished; a look that failed proves nothing.
            const DiskAnswer same = fdNamesPathAnswer(lfd, tablePath);
            if (!same.isYes()) {
                disk::Drop(lfd);
                return same.unknown() && haveJournal ? refuseNow(cannotTellText(journal, same.why)) : true;
            }
        }
    }
    const bool haveTable = tableLocked || lfd >= 0;
    const bool haveMemoTmp = memoTmpSeen.isYes(), haveTmp = tmpSeen.isYes();
    // A left-over that cannot be removed stays for a later opening, which
    // removes it: beside no journal it is nothing.
    auto removeMemoTmp = [&]() {
        if (pathThere(memoTmp).isYes())
            (void)disk::Remove(memoTmp);
    };
    // An empty journal beside left-overs goes with them, under the locks
    // that their removal takes anyway.
    auto removeEmptyJournal = [&]() {
        if (!haveJournal && journalHoldsBytes(journal).isNo())
            retireJournalAt(journal, nullptr);
    };
    if (!haveTmp && !haveJournal) {
        // A memo's temporary file without the table's is left over: a writer
        // makes the table's first and renames it last. Without the table's
        // lock it may be a new table's writer just starting: it stays.
        if (haveTable && haveMemoTmp) {
            removeEmptyJournal();
            removeMemoTmp();
        }
        if (lfd >= 0)
            disk::Drop(lfd);
        return true;
    }
    int fd = -1;
    if (haveTmp) {
        const disk::Opened opened = disk::Open(tmp, O_RDWR | O_NOFOLLOW);
        fd = opened.isYes() ? opened.fd : -1;
        // Gone since it was seen: the journal's recovery below reads the
        // folder as it is now.
        if (!opened.isYes() && opened.error != ELOOP && opened.error != ENOENT) {
            const QString why = disk::CauseOf(opened.error);
            if (lfd >= 0)
                disk::Drop(lfd);
            return haveJournal ? cannotOpen(tmp, why) : true;
        }
        if (fd >= 0) {
            const LockResult lr = lockRegion(fd, true, kOpenLockPos, 1);
            if (lr != LockResult::Ok) {
                const QString why = errnoText();
                disk::Drop(fd);        // held: its writer is alive
                if (lfd >= 0)
                    disk::Drop(lfd);
                return lr == LockResult::Error && haveJournal ? cannotLock(tmp, why) : true;
            }
        }
    }
    // A refusal keeps the journal and every file as they are; it is told
    // once the locks are let go.
    QString refusal, unproven;
    bool whole = true;
    bool retire = false;
    QByteArray bytes;
    if (haveJournal) {
        std::optional<journal::PairRenames> renames;
        struct stat jst;
        QString lookWhy;
        const Kind journalKind = kindOf(journal, &jst, &lookWhy);
        QString unreadable;
        if (journalKind == Kind::Plain) {
            // A read that fails is not a journal cut short.
            readJournal(journal, &bytes, &unreadable);
            renames = journal::parsePair(bytes);
        }
        QString namedWhy;
        const MemoNamed named = renames ? memoNamed(tablePath, *renames, &namedWhy) : MemoNamed::Another;
        const QString folder = disk::FolderOf(tablePath) + QLatin1Char('/');
        if (journalKind == Kind::Missing) {
            // Retired since it was seen, by an opening that finished it: the
            // temporary files left are left-overs.
            if (fd >= 0) {
                removeMemoTmp();
                (void)disk::Remove(tmp);
            }
        } else if (journalKind == Kind::Unknown) {
            refusal = cannotTellText(journal, lookWhy);
            whole = false;
        } else if (journalKind == Kind::Other) {
            refusal = notPlainText(journal, journal);
            whole = !haveTmp && !haveMemoTmp;
        } else if (!unreadable.isEmpty()) {
            // Unread, it may hold renames still to do: nothing is touched.
            refusal = QStringLiteral("%1 was not finished: it cannot be read: %2. Nothing was renamed, and the "
                                     "journal was left where it is.")
                          .arg(journal, unreadable);
            whole = !haveTmp && !haveMemoTmp;
        } else if (named == MemoNamed::Unknown) {
            refusal = cannotTellText(journal, namedWhy);
            whole = false;
        } else if (named == MemoNamed::OtherCase) {
            // Only the table's own memo file is ever replaced: a name in
            // another letter case would make a second file beside it.
            refusal = QStringLiteral("%1 was not followed: it names %2 as the memo file of %3, whose memo file is %4. "
                                     "Nothing was renamed, and the journal was left where it is; the table cannot be "
                                     "opened until it is removed.")
                          .arg(journal, folder + renames->memo, tablePath, memoPathFor(tablePath));
            whole = false;
        } else if (named == MemoNamed::Own) {
            // The journal is on the disk: the writer had both new files whole,
            // and the new pair goes in, the memo file first. Each rename is
            // proven by what the folder then holds, not by what it returned.
            const QString newMemo = folder + renames->memoTmp, memo = folder + renames->memo;
            struct stat mst, tst;
            QString memoWhy, tmpWhy;
            const Kind memoKind = kindOf(newMemo, &mst, &memoWhy), tmpKind = kindOf(tmp, &tst, &tmpWhy);
            if (memoKind == Kind::Other) {
                refusal = notPlainText(journal, newMemo);
                whole = false;
            } else if (tmpKind == Kind::Other) {
                refusal = notPlainText(journal, tmp);
                whole = false;
            } else if (memoKind == Kind::Unknown || tmpKind == Kind::Unknown) {
                refusal = cannotTellText(journal, memoKind == Kind::Unknown ? memoWhy : tmpWhy);
                whole = false;
            } else if (memoKind == Kind::Plain && tmpKind == Kind::Missing) {
                // The new table is gone (its writer gave up and removed it)
                // before the memo file went in: the table in place was never
                // replaced, and its memo file stays beside it. The new memo
                // file tells that while the journal holds the renames: it
                // goes once the journal no longer does.
                if (retireOrVoid(tablePath, journal) && haveTable)
                    removeMemoTmp();
            } else if (memoKind == Kind::Missing && tmpKind == Kind::Missing) {
                // Both renames done (a writer killed before it retired the
                // journal, or one that could not retire it): the pair is
                // whole, as long as its memo file is there and holds every
                // block the table names. A new table removed from outside
                // once the memo file went in leaves the old table beside
                // the new memo file: that journal can no longer be
                // followed, and is kept.
                const DiskAnswer there = pathThere(memo);
                DiskAnswer fits = there;
                if (there.isYes()) {
                    const disk::Opened opened = disk::Open(tablePath, O_RDONLY);
                    fits = opened.isYes() ? memoFits(opened.fd, tablePath, memo, false)
                                          : DiskAnswer::cannotTell(QStringLiteral("%1 cannot be opened: %2")
                                                                       .arg(tablePath, disk::CauseOf(opened.error)),
                                                                   opened.error);
                    if (opened.isYes())
                        disk::Drop(opened.fd);   // only read
                }
                if (fits.isYes()) {
                    retire = true;
                } else {
                    refusal = fits.unknown()
                                  ? cannotTellText(journal, fits.why)
                                  : !there.isYes()
                                  ? QStringLiteral("%1 was not finished: the memo file %2 of the new table is missing. "
                                                   "Nothing was renamed, and the journal was left where it is.")
                                        .arg(journal, memo)
                                  : QStringLiteral("%1 was not finished, and can no longer be followed: the new table %2 "
                                                   "is gone, and %3 is not the table written with the memo file %4 "
                                                   "(%5). Nothing was renamed, and the journal was left where it is; "
                                                   "the table cannot be opened while it stays.")
                                        .arg(journal, tmp, tablePath, memo, fits.why);
                    whole = false;
                }
            } else if (fd >= 0) {
                auto renameFailed = [&](const QString& from, const QString& to, const DiskAnswer& a) {
                    const QString done = from != newMemo ? QStringLiteral("The new memo file is in place, the new "
                                                                          "table is not. ")
                                         : a.unknown()   ? QString()
                                                         : QStringLiteral("Nothing was renamed. ");
                    return QStringLiteral("%1 was not finished: %2 %3 to %4: %5. %6The table cannot be opened until "
                                          "an opening finishes the replacement, and the journal was left where it "
                                          "is.")
                        .arg(journal, from,
                             a.unknown() ? QStringLiteral("may or may not have been renamed")
                                         : QStringLiteral("could not be renamed"),
                             to, a.why, done);
                };
                bool memoIn = true;
                if (memoKind == Kind::Plain) {
                    const DiskAnswer a = renameProvenAnswer(newMemo, memo, [&] { return movedTo(mst, memo, newMemo); });
                    memoIn = a.isYes();
                    if (!memoIn)
                        refusal = renameFailed(newMemo, memo, a);
                } else if (const DiskAnswer there = pathThere(memo); !there.isYes()) {
                    memoIn = false;
                    refusal = there.unknown()
                                  ? cannotTellText(journal, there.why)
                                  : QStringLiteral("%1 was not finished: the memo file %2 of the new table %3 is "
                                                   "missing. Nothing was renamed, and the journal was left where it is.")
                                        .arg(journal, memo, tmp);
                } else if (const DiskAnswer fits = memoFits(fd, tmp, memo, true); !fits.isYes()) {
                    // The new memo file is gone, but not into the memo's
                    // place (removed from outside): the new table is not
                    // put beside a memo file it was not written with.
                    memoIn = false;
                    refusal = fits.unknown()
                                  ? cannotTellText(journal, fits.why)
                                  : QStringLiteral("%1 was not finished, and can no longer be followed: the new memo "
                                                   "file is gone, and %2 is not the memo file the new table %3 was "
                                                   "written with (%4). Nothing was renamed, and the journal was left "
                                                   "where it is; the table cannot be opened while it stays.")
                                        .arg(journal, memo, tmp, fits.why);
                }
                if (memoIn) {
                    const DiskAnswer a = renameProvenAnswer(tmp, tablePath, [&] {
                        const DiskAnswer left = pathThere(tmp);
                        return bothYes(fdNamesPathAnswer(fd, tablePath),
                                       left.unknown() ? left : DiskAnswer::of(left.isNo()));
                    });
                    if (!a.isYes())
                        refusal = renameFailed(tmp, tablePath, a);
                }
                whole = refusal.isEmpty();
                retire = whole;
                // The renames done are proven on the disk by the folder's
                // flush; one that fails leaves them in place, not proven,
                // and is told as such once the locks are let go.
                if (!flushFolderOf(tablePath).isYes() && whole)
                    unproven = unprovenText(tablePath, QStringLiteral("replaced (a replacement cut short was finished)"),
                                            errnoText());
            }
            // Otherwise the new table came since the first look (a new
            // table's writer starting): nothing is touched.
        } else {
            // A journal cut short (or naming another table's memo file): its
            // writer died before renaming anything.
            if (fd >= 0) {
                removeMemoTmp();
                (void)disk::Remove(tmp);
            }
            retire = true;
        }
    }
    // Once the pair is whole the journal goes; one that cannot be removed
    // nor emptied is overwritten so that no opening follows it, and keeps
    // later replacements off (begin) while it holds bytes.
    if (retire) {
        retireOrVoid(tablePath, journal);
        // Still there beside the whole pair: a share that refuses its
        // removal (not a call that failed once) is not asked again by a
        // reader of this process while the journal stays as it is.
        if (!tableLocked && !haveTmp && !haveMemoTmp && pathThere(journal).isYes()) {
            // Its removal need not be proven: the pair is whole either way.
            if (const DiskAnswer removed = disk::Remove(journal); removed.isYes())
                (void)flushFolderOf(journal);
            else if (removed.error != EIO && removed.error != ENOENT)
                noteRetireTried(journal);
        }
    }
    if (!haveJournal && fd >= 0) {
        removeEmptyJournal();
        removeMemoTmp();
        (void)disk::Remove(tmp);        // last: while it is there, the next open looks again
    }
    // Only locked and read, or renamed and flushed: the closes tell nothing.
    if (fd >= 0)
        disk::Drop(fd);
    if (lfd >= 0)
        disk::Drop(lfd);
    if (!refusal.isEmpty()) {
        tellJournalRefusal(journal, refusal, size_t(qHash(bytes)));
        if (refused)
            *refused = refusal;
    }
    if (!unproven.isEmpty())
        tellUnproven(QStringLiteral("RECOVER"), tablePath, unproven);
    return whole;
}

DiskAnswer tableInUse(const QString& path)
{
    const disk::Opened opened = disk::Open(path, O_RDONLY);
    if (!opened.isYes())
        return opened.isNo() ? DiskAnswer::no() : DiskAnswer(opened);
    const DiskAnswer used = disk::LockHeld(opened.fd, true, kOpenLockPos, 1, path);
    disk::Drop(opened.fd);   // only asked
    return used;
}

} // namespace cvd::dbfcore
