// A lock file held for as long as its holder works (lockfile.h).
#include "platform/files/lockfile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

DiskAnswer notPlainLockFile(const QString& path, int error)
{
    return DiskAnswer::cannotTell(QStringLiteral("%1 is not a plain file").arg(path), error);
}

} // namespace

bool LockFileNotPermitted(const DiskAnswer& taken)
{
    return taken.unknown() && (taken.error == EACCES || taken.error == EPERM);
}

DiskAnswer LockFileHold::take(const QString& path)
{
    letGo();
    // Never through a link, never waiting on what is no plain file (a
    // pipe opened for writing would wait for a reader). Every user who
    // works on the folder opens it for writing: the umask decides its mode
    // (a folder shared by a group, umask 002, makes it writable by the
    // group), as it decides the mode of the tables it guards.
    const disk::Opened opened = disk::Open(path, O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK, 0666);
    if (!opened.isYes()) {
        if (opened.error == ELOOP || opened.error == EISDIR)
            return notPlainLockFile(path, opened.error);
        if (LockFileNotPermitted(opened))
            return DiskAnswer::cannotTell(
                QStringLiteral("%1 may not be opened for writing by this user: %2").arg(path, disk::CauseOf(opened.error)),
                opened.error);
        if (opened.unknown())
            return opened;
        // A folder on the way is missing: no answer about the lock either.
        return DiskAnswer::cannotTell(
            QStringLiteral("%1 cannot be opened: %2").arg(path, disk::CauseOf(opened.error)), opened.error);
    }
    // Nothing is written through the descriptor: its close tells nothing.
    struct stat st;
    const DiskAnswer looked = disk::LookOpen(opened.fd, &st, path);
    if (!looked.isYes()) {
        disk::Drop(opened.fd);
        return looked;
    }
    if (!S_ISREG(st.st_mode)) {
        disk::Drop(opened.fd);
        return notPlainLockFile(path, 0);
    }
    const DiskAnswer locked = disk::Lock(opened.fd, true, 0, 0, path);
    if (!locked.isYes()) {
        disk::Drop(opened.fd);
        return locked;
    }
    fd_ = opened.fd;
    path_ = path;
    return locked;
}

void LockFileHold::letGo()
{
    if (fd_ < 0)
        return;
    // The close lets the lock go: its answer can change nothing.
    disk::Drop(fd_);
    fd_ = -1;
}
