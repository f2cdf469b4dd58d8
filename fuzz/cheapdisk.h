// For the fuzz targets that write tables (the table readers, the journals):
// each input writes a few files, and the engine flushes what it writes as
// the program must. Here nothing needs to outlive the run, so an input is
// kept off the disk: the work folder lies in memory (tmpfs at /dev/shm,
// where the machine has it), and the flushes to the disk are no-ops.
//
// Include it in exactly one file of a fuzz target: it defines fsync and
// fdatasync for the whole executable (the engine's calls and Qt's), in the
// fuzz build only; the program and its tests keep the system's.
#pragma once

#include <QDir>
#include <QString>

#include <cerrno>
#include <sys/vfs.h>
#include <unistd.h>

extern "C" int fsync(int fd)
{
    if (fd < 0) {
        errno = EBADF;
        return -1;
    }
    return 0;
}

extern "C" int fdatasync(int fd)
{
    return fsync(fd);
}

// The folder under which a target makes its work folders: /dev/shm when it
// is a tmpfs this process can write, else the system's temporary folder.
inline QString FuzzScratchRoot()
{
    constexpr long kTmpfsMagic = 0x01021994;
    struct statfs fs {};
    if (::statfs("/dev/shm", &fs) == 0 && long(fs.f_type) == kTmpfsMagic && ::access("/dev/shm", W_OK) == 0)
        return QStringLiteral("/dev/shm");
    return QDir::tempPath();
}

// A QTemporaryDir template under that folder.
inline QString FuzzScratchTemplate(const char* target)
{
    return FuzzScratchRoot() + QStringLiteral("/cvdfuzz-%1-XXXXXX").arg(QLatin1String(target));
}
