// Folders whose flush is answered with an error, as some filesystems answer
// it: while a FolderFlushAnswers lives, every flush (fsync, fdatasync) of a
// folder (an open descriptor of a directory) under the folder given, or of
// any folder when none is given, fails with the error given: EINVAL, as
// Linux answers for a filesystem that has no flush for folders (CIFS shares
// before Linux 4.17, some Ceph volumes); ENOTSUP or EOPNOTSUPP, as FUSE
// folders (gocryptfs) answer; or EIO, a disk that cannot take it. Files
// are flushed as always.
//
// It defines no call: the flushes that tests/support/iofaults.h,
// tests/support/diskfaults.h and tests/support/renameflushfaults.h define
// ask it first, so a test program that includes any one of them may use it.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace folderflushfaults {

struct State {
    std::atomic<bool> armed{false};
    int error = EINVAL;
    char folder[4096] = {};   // "" any folder; else with no '/' at its end
    size_t folderLen = 0;
    std::atomic<int> answered{0};
};

inline State& state()
{
    static State s;
    return s;
}

// Whether the flush of fd is to fail (errno set): fd is a folder under the
// folder given. Asked without any call that a fault header counts.
inline bool fails(int fd)
{
    State& s = state();
    if (!s.armed.load())
        return false;
    struct stat st;
    if (::syscall(SYS_newfstatat, fd, "", &st, AT_EMPTY_PATH) != 0 || !S_ISDIR(st.st_mode))
        return false;
    if (s.folderLen > 0) {
        char link[64], path[4096];
        std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
        const ssize_t n = ::syscall(SYS_readlinkat, AT_FDCWD, link, path, sizeof path - 1);
        if (n <= 0)
            return false;
        path[n] = '\0';
        const bool under = std::strncmp(path, s.folder, s.folderLen) == 0
                           && (path[s.folderLen] == '\0' || path[s.folderLen] == '/');
        if (!under)
            return false;
    }
    ++s.answered;
    errno = s.error;
    return true;
}

// While it lives, the flushes of the folders under `folder` (every folder
// when it is empty) fail with `error`.
class FolderFlushAnswers {
public:
    explicit FolderFlushAnswers(int error, const QString& folder = QString())
    {
        State& s = state();
        QByteArray path = folder.isEmpty() ? QByteArray() : QFile::encodeName(QDir(folder).canonicalPath());
        while (path.endsWith('/'))
            path.chop(1);
        std::snprintf(s.folder, sizeof s.folder, "%s", path.constData());
        s.folderLen = std::strlen(s.folder);
        s.error = error;
        s.answered = 0;
        s.armed = true;
    }
    ~FolderFlushAnswers() { state().armed = false; }
    FolderFlushAnswers(const FolderFlushAnswers&) = delete;
    FolderFlushAnswers& operator=(const FolderFlushAnswers&) = delete;

    // How many flushes of a folder were failed.
    int answered() const { return state().answered; }
};

} // namespace folderflushfaults
