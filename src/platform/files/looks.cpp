/*
 * Answers questions about names on disk through the disk layer, each as yes, no or cannot tell,
 * and never treats a failed look as an absent name. RenameProven and RetireJournal first act and
 * then prove the outcome by looking again. RenameLanded judges a rename by which of the two names
 * the folder shows. JournalStillNamed compares the device and inode numbers of the open journal
 * with those its name leads to. RetireJournal falls back from removal plus a folder flush to
 * truncating and syncing the open journal, and keeps the reason each step failed for
 * JournalUnprovenText and JournalNotRetiredText.
 */
#include "platform/files/looks.h"

#include "platform/disk/disk.h"
#include "platform/disk/names.h"

#include <QByteArray>

#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>

DiskAnswer LookAt(const QString& path, struct stat* st, bool followLinks)
{
    return disk::Look(path, st, followLinks);
}

// The stat is only scratch space. The look does not follow links, so a dangling link still counts
// as there.
DiskAnswer NameThere(const QString& path)
{
    struct stat st;
    return LookAt(path, &st);
}

DiskAnswer RenameLanded(const QString& from, const QString& to)
{
    const DiskAnswer atFrom = NameThere(from);
    const DiskAnswer atTo = NameThere(to);
    // Only a definite answer on both sides decides, and only when exactly one of the two names is
    // present.
    if (atTo.isYes() && atFrom.isNo())
        return DiskAnswer::yes();
    if (atFrom.isYes() && atTo.isNo())
        return DiskAnswer::no();
    // A failed look on either side is passed on with its own cause before the both-or-neither
    // message is built.
    if (atFrom.unknown())
        return atFrom;
    if (atTo.unknown())
        return atTo;
    // Reached only when both answers are definite and agree, for instance when both names are
    // present because `to` already existed and the rename never happened.
    return DiskAnswer::cannotTell(atFrom.isYes() ? QStringLiteral("both %1 and %2 are there").arg(from, to)
                                                 : QStringLiteral("neither %1 nor %2 is there").arg(from, to));
}

DiskAnswer JournalStillNamed(int fd, const QString& path)
{
    // Filled only when fd >= 0. Every later read of `open` sits behind an fd >= 0 check.
    struct stat open;
    if (fd >= 0) {
        if (const DiskAnswer looked = disk::LookOpen(fd, &open, path); !looked.isYes())
            return DiskAnswer::cannotTell(
                QStringLiteral("%1: the open file cannot be looked at: %2").arg(path, disk::CauseOf(looked.error)),
                looked.error);
    }
    struct stat named;
    if (const DiskAnswer looked = disk::Look(path, &named); !looked.isYes()) {
        if (looked.unknown())
            return looked;
        // Without a descriptor there is nothing to compare, so an absent name is a plain No.
        if (fd < 0)
            return DiskAnswer::no();
        // With the journal open but its name gone, the folder is looked at through links. If the
        // folder now sits on another device than the open file, the name's absence from it proves
        // nothing about the journal.
        const QString folder = disk::FolderOf(path);
        struct stat dir;
        if (const DiskAnswer there = disk::Look(folder, &dir, true); !there.isYes())
            return DiskAnswer::cannotTell(
                QStringLiteral("the folder %1 cannot be looked at: %2").arg(folder, disk::CauseOf(there.error)),
                there.error);
        if (dir.st_dev != open.st_dev)
            return DiskAnswer::cannotTell(QStringLiteral("the folder %1 is no longer on the disk %2 lay on").arg(folder, path));
        return DiskAnswer::no();
    }
    if (fd < 0)
        return DiskAnswer::yes();
    // The same device and inode mean the name still leads to the very file open on fd. A new file
    // made under that name gives No.
    return DiskAnswer::of(open.st_dev == named.st_dev && open.st_ino == named.st_ino);
}

JournalRetirement RetireJournal(int fd, const QString& path)
{
    JournalRetirement r;
    const DiskAnswer removal = disk::Remove(path);
    bool removed = removal.isYes();
    if (!removed) {
        r.removeWhy = disk::CauseOf(removal.error);
        // A removal that answered a failure is checked against the folder. Only a definite No
        // counts as removed; cannot tell leaves it not removed and adds that reason to removeWhy.
        const DiskAnswer named = JournalStillNamed(fd, path);
        removed = named.isNo();
        if (named.unknown())
            r.removeWhy = QStringLiteral("%1; whether it is still there cannot be told: %2").arg(r.removeWhy, named.why);
    }
    if (removed) {
        // A removal counts only once its folder is flushed. A failed flush replaces removeWhy with
        // the flush's reason and falls through to emptying the file.
        const DiskAnswer flushed = FlushFolder(disk::FolderOf(path));
        if (flushed.isYes()) {
            r.retired = true;
            return r;
        }
        r.removeWhy = flushed.why;
    }
    // Without a descriptor there is nothing to truncate, so the emptying starts as cannot tell.
    DiskAnswer emptied = DiskAnswer::cannotTell(QStringLiteral("%1 is not open").arg(path));
    if (fd >= 0) {
        // Truncated to zero first, then its data synced. The sync is skipped when the truncation
        // failed.
        emptied = disk::Truncate(fd, 0, path);
        if (emptied.isYes())
            emptied = disk::SyncData(fd, path);
    }
    if (emptied.isYes()) {
        // Emptied: no opening takes it for a change any more. A share that
        // failed the removal once may let it go now; if not, it stays empty.
        if (!removed && disk::Remove(path).isYes())
            (void)FlushFolder(disk::FolderOf(path));
        r.retired = true;
        return r;
    }
    // The cause of the error number when there is one, otherwise the answer's own why (as for the
    // "not open" answer, which carries no error).
    r.emptyWhy = emptied.error ? disk::CauseOf(emptied.error) : emptied.why;
    // What the file holds now: a cut whose flush failed holds nothing in the
    // file all the same, and one that answered a failure may have been
    // carried out (only a size read that answers says so).
    if (fd >= 0) {
        const disk::Sized now = disk::SizeOf(fd, path);
        r.emptiedUnflushed = now.isYes() && now.size == 0;
    }
    // Gone from the folder, so no opening finds it any more: retired, only
    // not proven on the disk.
    r.retired = removed;
    r.unproven = removed;
    return r;
}

QString JournalUnprovenText(const QString& journal, const JournalRetirement& r)
{
    // Picks the wording by whether the file was found empty in spite of the failed emptying.
    return r.emptiedUnflushed
               ? QStringLiteral("%1 was removed, but neither the removal could be written to the disk (%2) nor the "
                                "emptying of the file proven there (%3)")
                     .arg(journal, r.removeWhy, r.emptyWhy)
               : QStringLiteral("%1 was removed, but neither the removal could be written to the disk (%2) nor the "
                                "file emptied (%3)")
                     .arg(journal, r.removeWhy, r.emptyWhy);
}

QString JournalNotRetiredText(const QString& journal, const JournalRetirement& r)
{
    return r.emptiedUnflushed
               ? QStringLiteral("%1 could not be removed (%2), and it was emptied in the file, but the emptying is not "
                                "proven on the disk (%3)")
                     .arg(journal, r.removeWhy, r.emptyWhy)
               : QStringLiteral("%1 could be neither removed (%2) nor emptied (%3)").arg(journal, r.removeWhy, r.emptyWhy);
}

DiskAnswer RenameProven(const QString& from, const QString& to, const std::function<DiskAnswer()>& landed)
{
    const DiskAnswer renamed = disk::Rename(from, to);
    // Without the caller's proof, a rename that answered done is trusted at once. Every other case
    // is decided by looking.
    if (renamed.isYes() && !landed)
        return DiskAnswer::yes();
    // The reason a No will carry: for a rename that answered done the file simply stayed at
    // `from`, otherwise it is the rename's own cause.
    const QString why = renamed.isYes() ? QStringLiteral("it is still there") : disk::CauseOf(renamed.error);
    DiskAnswer a = landed ? landed() : RenameLanded(from, to);
    // Only a No takes the rename's cause and error. Yes needs none, and cannot tell keeps the why
    // and error of the look that failed.
    if (a.isNo()) {
        a.why = why;
        a.error = renamed.error;
    }
    return a;
}

DiskAnswer SameBytes(const QString& a, const QString& b)
{
    const QString paths[2] = {a, b};
    int fds[2] = {-1, -1};
    qint64 sizes[2] = {0, 0};
    // Both files are only read: their closes tell nothing of the answer.
    const auto answer = [&](DiskAnswer r) {
        for (const int fd : fds)
            if (fd >= 0)
                disk::Drop(fd);
        return r;
    };
    for (int i = 0; i < 2; ++i) {
        // Without blocking: the name may lead to a pipe.
        const disk::Opened opened = disk::Open(paths[i], O_RDONLY | O_NONBLOCK);
        // A missing file makes the two differ. Any other failed open is cannot tell.
        if (opened.isNo())
            return answer(DiskAnswer::no());
        if (!opened.isYes())
            return answer(DiskAnswer::cannotTell(
                QStringLiteral("%1 cannot be opened: %2").arg(paths[i], disk::CauseOf(opened.error)), opened.error));
        fds[i] = opened.fd;
        struct stat st;
        const DiskAnswer looked = disk::LookOpen(fds[i], &st, paths[i]);
        if (!looked.isYes())
            return answer(looked);
        // A folder, pipe or device has no stable byte content to compare.
        if (!S_ISREG(st.st_mode))
            return answer(DiskAnswer::cannotTell(QStringLiteral("%1 is not a plain file").arg(paths[i])));
        sizes[i] = st.st_size;
    }
    // Sizes from the looks settle a difference without reading, for example 10 bytes against 12.
    if (sizes[0] != sizes[1])
        return answer(DiskAnswer::no());
    // Both files are read in 64 KiB chunks, one buffer each.
    constexpr qint64 Chunk = 1 << 16;
    QByteArray bufs[2] = {QByteArray(Chunk, Qt::Uninitialized), QByteArray(Chunk, Qt::Uninitialized)};
    for (;;) {
        qint64 got[2];
        for (int i = 0; i < 2; ++i) {
            // ReadFull fills the chunk unless the file ends first, so a short count marks the end
            // of the file.
            const disk::Moved read = disk::ReadFull(fds[i], bufs[i].data(), Chunk, paths[i]);
            if (!read.isYes())
                return answer(read);
            got[i] = read.bytes;
        }
        // The sizes matched when looked at, so reads of different length mean a file changed
        // meanwhile. The one that gave fewer bytes is named.
        if (got[0] != got[1])
            return answer(DiskAnswer::cannotTell(QStringLiteral("%1 changed while it was read").arg(got[0] < got[1] ? a : b)));
        if (std::memcmp(bufs[0].constData(), bufs[1].constData(), size_t(got[0])) != 0)
            return answer(DiskAnswer::no());
        // A short chunk is the last one. Equal files whose size is a whole number of chunks end
        // with one more read of 0 bytes each, which compares equal.
        if (got[0] < Chunk)
            return answer(DiskAnswer::yes());
    }
}
