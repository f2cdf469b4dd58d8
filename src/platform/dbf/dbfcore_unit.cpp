// The writer's side of a unit (UnitJournal in dbfcore.h): its journals and
// pointers written and on the disk before the first data write, the commit
// point, and the roll-back in the writer's own process. What a dead
// writer's unit becomes is dbfcore_recover.cpp's.
//
// The writer holds the writer lock of every table of the unit (the caller
// takes them) and an open-file-description lock on each journal while it
// lives: a journal whose lock can be taken is a dead writer's, or one being
// made (then still empty, under the writer lock of its table).
#include "platform/dbf/dbfcore.h"
#include "platform/dbf/journal.h"

#include "platform/disk/disk.h"
#include "platform/disk/names.h"
#include "platform/files/looks.h"

#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

namespace cvd::dbfcore {

namespace {

struct FolderId {
    dev_t dev = 0;
    ino_t ino = 0;
    bool operator==(const FolderId&) const = default;
};

// The folder a file lies in, known by what it is (two paths may lead to
// one folder): Yes with *id, or cannot tell when the folder cannot be looked
// at. Two look-ups that failed are not one folder: the caller refuses.
DiskAnswer folderOf(const QString& path, FolderId* id)
{
    const QString folder = disk::FolderOf(path);
    struct stat st;
    if (const DiskAnswer looked = disk::Look(folder, &st, true); !looked.isYes())
        return DiskAnswer::cannotTell(QStringLiteral("the folder %1 cannot be looked at: %2").arg(folder, errnoText()),
                                      looked.error);
    *id = {st.st_dev, st.st_ino};
    return DiskAnswer::yes();
}

// The file number of an open table: Yes with *no, or cannot tell (a
// number recorded as 0 would be checked by no reader).
DiskAnswer fileNoOf(int fd, const QString& path, quint64* no)
{
    struct stat st;
    if (fd < 0 || !disk::LookOpen(fd, &st, path).isYes())
        return DiskAnswer::cannotTell(QStringLiteral("%1: the open file cannot be looked at: %2")
                                          .arg(path, fd < 0 ? QStringLiteral("it is not open") : errnoText()));
    *no = quint64(st.st_ino);
    return DiskAnswer::yes();
}

// Whether the journal open on fd still lies under its name: No once the
// name leads to nothing or to another file (its removal was carried out,
// whatever the call answered), Yes while it leads to that file (or to any
// file, when none is open), else cannot tell. A name that leads to nothing
// proves the removal only while its folder is on the journal's disk: a
// share gone from under its mount point shows no file at all.
DiskAnswer journalStillNamed(int fd, const QString& path)
{
    return JournalStillNamed(fd, path);
}

// Whether the journal open on fd still lies under its name holding the
// whole unit it was written with: Yes, or cannot tell (gone meanwhile, cut,
// or a look or read that failed). Only Yes proves the unit uncommitted.
DiskAnswer journalStillWhole(int fd, const QString& path)
{
    const DiskAnswer named = journalStillNamed(fd, path);
    if (named.unknown())
        return named;
    if (named.isNo())
        return DiskAnswer::cannotTell(QStringLiteral("%1 is no longer there").arg(path));
    const disk::Sized sized = disk::SizeOf(fd, path);
    if (!sized.isYes())
        return sized;
    const qint64 size = sized.size;
    QString why;
    if (size <= 0 || size > journal::kMaxFileSize)
        return DiskAnswer::cannotTell(QStringLiteral("%1 no longer holds the whole change (%2 bytes)").arg(path).arg(size));
    QByteArray bytes(qsizetype(size), '\0');
    if (!disk::ReadExactly(fd, bytes.data(), size, 0, path).isYes())
        return DiskAnswer::cannotTell(QStringLiteral("%1 cannot be read: %2").arg(path, errnoText()));
    if (!journal::parseUnit(bytes, &why))
        return DiskAnswer::cannotTell(QStringLiteral("%1 no longer holds the whole change: %2").arg(path, why));
    return DiskAnswer::yes();
}

QByteArray newUnitId()
{
    QByteArray id(journal::kUnitIdSize, '\0');
    QRandomGenerator::system()->generate(reinterpret_cast<quint32*>(id.data()),
                                         reinterpret_cast<quint32*>(id.data() + id.size()));
    return id;
}

} // namespace

bool retireJournal(int fd, const QString& path, QString* why)
{
    // Removed and flushed with its folder, else emptied on the disk, as
    // RetireJournal (platform/files/looks.h) does for every journal.
    const JournalRetirement r = RetireJournal(fd, path);
    if (r.unproven) {
        // Gone from the folder, so no opener finds it any more: retired.
        // Only that its removal reached the disk is not known; that goes to
        // the error log, without a box (the writer may still hold locks).
        ERRORINFO e;
        e.GENCODE = EG_WRITE;
        e.SUBSYSTEM = QStringLiteral("DBFNTX");
        e.SUBCODE = 1011;
        e.OPERATION = QStringLiteral("WRITE");
        e.FILENAME = path;
        e.DESCRIPTION = JournalUnprovenText(path, r);
        e.CANDEFAULT = true;
        AppendErrorLog(e);
    }
    if (!r.retired && why)
        *why = JournalNotRetiredText(path, r);
    return r.retired;
}

bool retireJournalAt(const QString& path, QString* why)
{
    // Only a name proven free is retired already; one that cannot be looked
    // at is retired as one that is there (its removal proves itself).
    if (pathThere(path).isNo())
        return true;
    // One that cannot be opened is removed without being emptied first.
    const disk::Opened opened = disk::Open(path, O_RDWR | O_NOFOLLOW);
    const int fd = opened.isYes() ? opened.fd : -1;
    const bool ok = retireJournal(fd, path, why);
    if (fd >= 0)
        disk::Drop(fd);         // emptied and flushed, or removed: nothing to tell
    return ok;
}

DiskAnswer journalHoldsBytes(const QString& path)
{
    // Only a name that leads to nothing, or an empty plain file, holds none.
    struct stat st;
    const DiskAnswer looked = disk::Look(path, &st);
    if (!looked.isYes())
        return looked;
    return DiskAnswer::of(!S_ISREG(st.st_mode) || st.st_size > 0);
}

UnitJournal::~UnitJournal()
{
    release();
}

bool UnitJournal::writeFile(const QString& path, const QByteArray& bytes, bool pointer, QString* error)
{
    // The caller holds the writer lock of the file's table: nobody else
    // makes this file meanwhile. An empty file of the name is a journal a
    // share would not let go of (retireJournal): used again.
    // A file this writer makes and then cannot fill is removed again: a
    // change that never began leaves nothing behind (one found empty stays
    // as it was found). Every user who writes the table may open it again,
    // so the umask decides its mode (group-writable in a folder a group
    // shares), never a fixed one.
    bool made = true;
    disk::Opened opened = disk::Open(path, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, 0666);
    if (!opened.isYes() && opened.error == EEXIST) {
        made = false;
        opened = disk::Open(path, O_RDWR | O_NOFOLLOW | (pointer ? O_TRUNC : 0), 0666);
    }
    if (!opened.isYes()) {
        *error = QStringLiteral("cannot create %1: %2").arg(path, disk::CauseOf(opened.error));
        return false;
    }
    const int fd = opened.fd;
    // A file made here and given up goes again; one whose removal fails is
    // empty (or not whole), which no opener takes for a change.
    auto fail = [&](const QString& why) {
        *error = why;
        if (made)
            (void)disk::Remove(path);
        disk::Drop(fd);
        return false;
    };
    if (!pointer) {
        // An opener settling the table may be looking at it: a moment.
        const LockResult locked = lockRegionWait(fd, true, 0, 1, 2000);
        if (locked != LockResult::Ok)
            return fail(locked == LockResult::Busy
                            ? QStringLiteral("cannot lock %1: another opener holds it").arg(path)
                            : QStringLiteral("cannot lock %1: %2").arg(path, errnoText()));
        const DiskAnswer same = fdNamesPathAnswer(fd, path);
        if (!same.isYes())
            return fail(same.unknown() ? QStringLiteral("cannot lock %1: %2").arg(path, same.why)
                                       : QStringLiteral("cannot lock %1: it was replaced while it was opened").arg(path));
        const disk::Sized size = disk::SizeOf(fd, path);
        if (!size.isYes())
            return fail(QStringLiteral("cannot begin the change: %1").arg(size.why));
        if (size.size != 0) {
            made = false;       // another change's journal: never removed here
            return fail(QStringLiteral("%1 already holds a change that was not finished").arg(path));
        }
        writePoint("unit:journal-made");
    }
    if (!disk::WriteAt(fd, bytes.constData(), bytes.size(), 0, path).isYes() || !disk::Sync(fd, path).isYes()) {
        *error = QStringLiteral("cannot write %1: %2").arg(path, errnoText());
        (void)disk::Remove(path);
        disk::Drop(fd);
        return false;
    }
    (pointer ? pointers_ : journals_).append({path, fd});
    return true;
}

bool UnitJournal::removeWritten()
{
    // The deciding journal is made last and so goes first. Pointers left
    // over by a crash are harmless (their journal is gone): their removal
    // need not reach the disk. True when every journal was retired.
    bool retired = true;
    for (const Written& w : std::as_const(journals_))
        retired = retireJournal(w.fd, w.path, nullptr) && retired;
    for (const Written& w : std::as_const(pointers_))
        (void)disk::Remove(w.path);
    release();
    return retired;
}

// The commit note on the disk, its folder too. Made anew under the unit's
// random id: a file already under that name is none of this writer's and is
// refused. Once the open was tried the note may be there (a create reported
// failed may have been carried out on a share): rollBack removes it.
bool UnitJournal::writeCommitNote(QString* why)
{
    // A commit tried again after one that failed: the note it made goes first.
    // One that cannot be removed fails the make below (O_EXCL), told.
    if (commitNoted_)
        (void)disk::Remove(commitNote_);
    const disk::Opened opened = disk::Open(commitNote_, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0644);
    if (!opened.isYes()) {
        commitNoted_ = commitNoted_ || opened.error != EEXIST;
        *why = QStringLiteral("cannot write the note of the commit %1: %2").arg(commitNote_, disk::CauseOf(opened.error));
        return false;
    }
    const int fd = opened.fd;
    commitNoted_ = true;
    const bool written = disk::WriteAt(fd, commitNoteBytes_.constData(), commitNoteBytes_.size(), 0, commitNote_).isYes()
                         && disk::Sync(fd, commitNote_).isYes();
    if (!written)
        *why = QStringLiteral("cannot write the note of the commit %1: %2").arg(commitNote_, errnoText());
    disk::Drop(fd);             // flushed, or failed and told
    if (written && !flushFolderOf(commitNote_).isYes()) {
        *why = QStringLiteral("cannot flush the folder of the note of the commit %1 to the disk: %2").arg(commitNote_, errnoText());
        return false;
    }
    return written;
}

// The deciding journal, retired already, closed and dropped from the list.
void UnitJournal::dropDecider()
{
    if (journals_.isEmpty())
        return;
    disk::Drop(journals_.first().fd);
    journals_.removeFirst();
}

bool UnitJournal::begin(const QList<UnitImage>& images, QString* error, const QString& sharedTable)
{
    images_ = images;
    commitNote_.clear();
    commitNoteBytes_.clear();
    commitNoted_ = false;
    undecided_ = false;
    if (images_.isEmpty())
        return true;
    // One part per folder, known by what the folder is (two paths may lead
    // to one folder); the first table's folder first.
    struct PartImages {
        FolderId folder;
        journal::Part part;
        QList<journal::Image> images;
        QStringList tablePaths;
    };
    QList<PartImages> parts;
    for (const UnitImage& im : std::as_const(images_)) {
        FolderId f;
        DiskAnswer looked = folderOf(im.path, &f);
        if (!looked.isYes()) {
            *error = QStringLiteral("%1: which folder it lies in cannot be told: %2").arg(im.path, looked.why);
            return false;
        }
        int p = 0;
        while (p < parts.size() && !(parts.at(p).folder == f))
            ++p;
        if (p == parts.size()) {
            if (im.memo || parts.size() == journal::kMaxParts) {
                *error = QStringLiteral("%1: the change spans more folders than a journal holds").arg(im.path);
                return false;
            }
            PartImages fresh;
            fresh.folder = f;
            fresh.part.folder = disk::FolderOf(im.path);
            fresh.part.journal = disk::NameOf(im.path) + QStringLiteral(".cvdunit");
            parts.append(fresh);
        }
        const QString name = disk::NameOf(im.path);
        journal::Image ji{name, im.oldSize, im.memo, {}};
        for (const auto& r : im.ranges)
            ji.ranges.append({r.first, r.second});
        parts[p].images.append(ji);
        if (!im.memo) {
            quint64 no = 0;
            looked = fileNoOf(im.fd, im.path, &no);
            if (!looked.isYes()) {
                *error = looked.why;
                return false;
            }
            parts[p].part.tables.append({name, no});
            parts[p].tablePaths << im.path;
        }
    }
    // Over two folders the shared one decides: a workstation whose own
    // folder only looks like the writer's (same path, same file numbers)
    // must never take a missing journal there for a commit.
    journal::Unit unit;
    if (parts.size() > 1) {
        FolderId shared;
        if (!sharedTable.isEmpty()) {
            const DiskAnswer looked = folderOf(sharedTable, &shared);
            if (!looked.isYes()) {
                *error = QStringLiteral("%1: which folder it lies in cannot be told: %2").arg(sharedTable, looked.why);
                return false;
            }
        }
        qsizetype s = sharedTable.isEmpty() ? parts.size() : 0;
        while (s < parts.size() && !(parts.at(s).folder == shared))
            ++s;
        if (s == parts.size()) {
            *error = QStringLiteral("%1 and %2 lie in two folders, and the change names neither as the folder every "
                                    "workstation shares")
                         .arg(parts.at(0).tablePaths.first(), parts.at(1).tablePaths.first());
            return false;
        }
        parts.move(s, 0);
        unit.sharedDecider = true;
    }
    unit.id = newUnitId();
    // Over two folders the commit is noted in the shared folder too, under
    // the unit's id (finish): the other folders' openers know the commit by
    // it, whatever the shared tables' file numbers become.
    if (unit.sharedDecider) {
        commitNote_ = disk::FolderOf(parts.first().tablePaths.first()) + QLatin1Char('/')
                      + journal::committedName(unit.id);
        commitNoteBytes_ = journal::encodeCommitted(unit.id);
    }
    for (const PartImages& p : std::as_const(parts))
        unit.parts.append(p.part);
    // The other folders' journals first, the deciding one last: a writer
    // that dies before it exists wrote no data, and its other journals are
    // left over.
    for (int i = int(parts.size()) - 1; i >= 0; --i) {
        const PartImages& p = parts.at(i);
        unit.part = i;
        unit.images = p.images;
        const QString folder = disk::FolderOf(p.tablePaths.first());
        // The pointers first: a journal on the disk always has them.
        for (int t = 1; t < p.tablePaths.size(); ++t) {
            const QString pointer = p.tablePaths.at(t) + QStringLiteral(".cvdunitref");
            if (!writeFile(pointer, journal::encodePointer({p.part.journal, unit.id}), true, error)) {
                removeWritten();
                return false;
            }
        }
        if (!writeFile(folder + QLatin1Char('/') + p.part.journal, journal::encodeUnit(unit), false, error)) {
            removeWritten();
            return false;
        }
        if (!flushFolderOf(folder + QLatin1Char('/') + p.part.journal).isYes()) {
            *error = QStringLiteral("cannot flush the folder %1 to the disk: %2").arg(folder, errnoText());
            removeWritten();
            return false;
        }
    }
    // journals_ holds them in the order made: the deciding one goes first.
    std::reverse(journals_.begin(), journals_.end());
    writePoint("unit:journal-written");
    return true;
}

bool UnitJournal::finish(QString* error)
{
    if (journals_.isEmpty())
        return true;
    for (const UnitImage& im : std::as_const(images_)) {
        // A memo file is only ever appended to: one of the same length was
        // not written.
        if (im.memo) {
            // One whose length cannot be read is flushed, as one written.
            const disk::Sized size = disk::SizeOf(im.fd, im.path);
            if (size.isYes() && size.size == im.oldSize)
                continue;
        }
        if (im.fd >= 0 && !disk::SyncData(im.fd, im.path).isYes()) {
            if (error)
                *error = QStringLiteral("%1: cannot flush to the disk: %2").arg(im.path, errnoText());
            return false;
        }
    }
    writePoint("unit:data-synced");
    QString why;
    // Over two folders, the commit noted in the shared folder first: once
    // the deciding journal is gone, it tells the other folders' openers that
    // the unit was committed (a roll-back note, which an opener leaves only
    // while the deciding journal holds the unit, outweighs it). A note that
    // cannot be written leaves the unit uncommitted: the deciding journal
    // still holds it, and the caller rolls it back.
    if (!commitNote_.isEmpty()) {
        if (!writeCommitNote(&why)) {
            if (error)
                *error = why;
            return false;
        }
        writePoint("unit:commit-noted");
    }
    // The commit point: the deciding journal no longer holds the unit. A
    // retirement reported failed is proven by what the folder shows: a
    // journal gone is retired (retireJournal), one still there whole holds
    // the unit, which the caller rolls back. Anything else cannot be told:
    // nothing more is written, and the journals, the pointers, the commit
    // note and the tables stay as they are, for the next opening to keep
    // or undo the change whole.
    const Written& decider = journals_.first();
    if (!retireJournal(decider.fd, decider.path, &why)) {
        const DiskAnswer whole = journalStillWhole(decider.fd, decider.path);
        if (!whole.isYes()) {
            undecided_ = true;
            QStringList tables;
            for (const UnitImage& im : std::as_const(images_))
                if (!im.memo)
                    tables << disk::NameOf(im.path);
            why = QStringLiteral("whether the change was saved cannot be told: %1, and %2. Nothing more was written; "
                                 "the next opening of %3 keeps the change or undoes it, whole")
                      .arg(why, whole.why, tables.join(QStringLiteral(" or ")));
        }
        if (error)
            *error = why;
        return false;
    }
    writePoint("unit:committed");
    // The rest is left over: the other folders' journals are decided by the
    // deciding one's absence (and the commit note), the pointers by their
    // journal's.
    dropDecider();
    const bool retired = removeWritten();
    // With every other journal of the unit retired, the commit note has
    // told all it had to: it goes, but only as a tidy-up. The change is done
    // whatever becomes of it: a note that stays (a removal that failed, a
    // kill before it) is a small file naming one unit, which no opener
    // takes for anything but that unit's commit. A copy of this folder made
    // while the change was under way (a backup holding its journal) is, once
    // the note is gone, settled as any journal whose deciding folder holds
    // neither journal nor note: committed while the shared tables are the
    // ones the writer recorded, refused and told once they are not.
    if (!commitNote_.isEmpty() && retired) {
        writePoint("unit:retired");
        if (disk::Remove(commitNote_).isYes())
            (void)flushFolderOf(commitNote_);
    }
    return true;
}

bool UnitJournal::rollBack(QStringList* failedFiles, bool* journalStays)
{
    if (journalStays)
        *journalStays = false;
    // Whether the unit was committed could not be told (finish): nothing is
    // written back, and every journal, pointer and note stays, so that the
    // next opening settles the unit whole, one way or the other.
    if (undecided_) {
        if (journalStays)
            *journalStays = true;
        release();
        return false;
    }
    bool all = true;
    for (const UnitImage& im : std::as_const(images_)) {
        if (im.memo || im.fd < 0)
            continue;
        bool ok = true;
        for (const auto& range : im.ranges)
            ok = disk::WriteAt(im.fd, range.second.constData(), range.second.size(), off_t(range.first), im.path).isYes() && ok;
        // A length that cannot be read is never taken for one that needs no
        // cut: the cut is made whatever the file's length.
        const disk::Sized now = disk::SizeOf(im.fd, im.path);
        if (!now.isYes() || now.size > im.oldSize)
            ok = disk::Truncate(im.fd, im.oldSize, im.path).isYes() && ok;
        ok = disk::SyncData(im.fd, im.path).isYes() && ok;
        if (!ok) {
            all = false;
            if (failedFiles)
                *failedFiles << im.path;
        }
    }
    if (!all) {
        release();   // the journals stay on the disk: the next opener rolls back
        return false;
    }
    // A commit note this writer may have made goes before the deciding
    // journal: with the journal gone it would say committed. One whose
    // removal cannot be proven keeps the journal, from which the next opener
    // rolls the unit back again and leaves a roll-back note, which outweighs
    // it.
    bool noteGone = true;
    if (commitNoted_) {
        // A removal reported failed is proven by the name gone (a share
        // whose reply was lost); a look that fails proves nothing.
        noteGone = (disk::Remove(commitNote_).isYes() || pathThere(commitNote_).isNo()) && flushFolderOf(commitNote_).isYes();
        commitNoted_ = !noteGone;
    }
    if (!journals_.isEmpty() && (!noteGone || !retireJournal(journals_.first().fd, journals_.first().path, nullptr))) {
        if (journalStays)
            *journalStays = true;
        release();
        return true;
    }
    dropDecider();
    removeWritten();
    return true;
}

void UnitJournal::release()
{
    // Each was flushed when it was written (writeFile), and what became of
    // it since is proven by what the folder shows, never by a close.
    for (const Written& w : std::as_const(journals_))
        disk::Drop(w.fd);
    for (const Written& w : std::as_const(pointers_))
        disk::Drop(w.fd);
    journals_.clear();
    pointers_.clear();
}

} // namespace cvd::dbfcore
