// Every file call failed in turn, as SQLite tests its pager: while an
// IOFAULTS lives, each call of the covered kinds that touches a file under
// one folder (the folder itself included) is counted, and the n-th fails,
// either that call alone (ONCE) or from then on (FORGOOD), as on a disk that
// went bad under the writer. With n = 0 nothing fails and the calls are only
// counted, to learn how many a clean run makes. A file of the folder may be
// spared (the error log, where a failure is told): its calls are counted but
// never fail.
//
// The kinds, and the errors each may fail with (EIO for every kind):
//   open      open, openat, creat, mkstemp, opendir and their 64-bit and
//             checked names; also EACCES (a folder the user may not use) and
//             EMFILE (no descriptor left)
//   read      read, pread and their checked names
//   stat      stat, lstat, fstat, fstatat (the kernel's newfstatat), statx,
//             access, faccessat, with their 64-bit names (glibc 2.33 and
//             later exports these as functions; Qt 6 asks statx first)
//   write     write, pwrite, sendfile (Qt's copy); also ENOSPC (a full disk)
//   flush     fsync, fdatasync
//   lock      fcntl's F_SETLK, F_SETLKW, F_GETLK and their F_OFD_ forms,
//             flock, lockf; also ENOLCK (no lock left on a share)
//   close     close (the descriptor is let go, as Linux does, and EIO told)
//   rename    rename, renameat, renameat2, link, linkat
//   unlink    unlink, unlinkat, rmdir
//   truncate  ftruncate, truncate
//   mkdir     mkdir, mkdirat
// FORGOOD with EIO fails every later call of every kind (the disk is gone);
// FORGOOD with another error fails every later call of the same kind with it
// (the disk stays full, the folder forbidden, the descriptors or locks used
// up) while the other kinds pass.
//
// The call to fail may instead be named by what it is (failing): its kind,
// its file (by its path in the folder) and which of the calls of that kind
// on that file it is, counted in the run itself. A temporary file is named
// without the letters drawn for its name (Identity).
//
// A test may also have the file system under a folder told as one whose
// folder times cannot be trusted (a network file system, to statfs:
// UnsettledUnder): the file layer then keeps no listing of a folder there
// from one look-up to the next. It keeps one only when it was made long
// enough after the folder's last change, so that otherwise the number of
// calls a change makes would depend on how fast the machine runs.
//
// An IOFAULTS may instead kill the process (SIGKILL) before the n-th call
// that changes the disk (write, flush, rename, unlink, truncate, mkdir):
// the write points of a change that has no table engine's hook of its own.
//
// The program's code runs unchanged: the calls are defined for the test
// program, and the program's libraries, linked into it statically, call
// them in place of the C library's (Qt's QFile ends in the same calls,
// through these definitions); every other file is passed on to the system
// untouched. glibc's internal calls (stdio, opendir's own open) are not seen.
//
// The definitions themselves are compiled where IOFAULTS_CALLS is defined
// before this header is included: in ONE source file of ONE test program.
// They replace some of the calls tests/support/diskfaults.h defines (pwrite,
// write, ftruncate, fsync, fdatasync, unlink): a program uses one of the two.
#ifndef CVD_TESTS_SUPPORT_IOFAULTS_H
#define CVD_TESTS_SUPPORT_IOFAULTS_H

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include "support/folderflushfaults.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/file.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>
#include <vector>

namespace iofaults {

enum class MODE { ONCE, FORGOOD };

struct CALL {
    std::string KIND;   // "open", "read", "stat", "write", "flush", "lock", "close", "rename", ...
    std::string PATH;   // the file (for a rename: "from -> to")
    bool FAILED = false;
};

// The errors a call of the kind is failed with, EIO first.
inline std::vector<int> ErrorsOf(const std::string& kind)
{
    if (kind == "open")
        return {EIO, EACCES, EMFILE};
    if (kind == "write")
        return {EIO, ENOSPC};
    if (kind == "lock")
        return {EIO, ENOLCK};
    return {EIO};
}

// The kinds that change the disk: the write points a kill is put before.
inline bool ChangesTheDisk(const char* kind)
{
    for (const char* k : {"write", "flush", "rename", "unlink", "truncate", "mkdir"})
        if (std::strcmp(kind, k) == 0)
            return true;
    return false;
}

struct State {
    std::atomic<bool> armed{false};
    char folder[4096] = {};    // with a '/' at its end
    size_t folderLen = 0;
    int failAt = 0;            // 0: count only
    MODE mode = MODE::ONCE;
    int error = EIO;           // the errno of a failed call
    char failKind[16] = {};    // the kind of the failAt-th call (for FORGOOD with an error other than EIO)
    int killAt = 0;            // >0: killed before the killAt-th call that changes the disk
    char spared[256] = {};     // a file name whose calls never fail ("" none)
    char failWhich[2048] = {}; // the call to fail by what it is (Identity; "" none)
    int failNth = 0;           // ... the failNth of the calls it names
    int met = 0;               // the calls it names met so far
    char pickKind[16] = {};    // the call to fail by its kind and file (iofaultpick.h; "" none)
    char pickFile[4096] = {};  // ... a name (the last part of a path) or a path whole
    int pickNth = 0;           // ... the pickNth of those
    int pickSeen = 0;          // ... met so far
    int pickAt = 0;            // ... its place among the calls counted (0: not met)
    char unsettled[4096] = {}; // statfs tells a network file system under it ("" none)
    std::atomic<int> count{0};
    std::atomic<int> changes{0};
    std::mutex logLock;
    std::vector<CALL> log;
};

inline State& state()
{
    static State s;
    return s;
}

// From now on, statfs tells every folder under `root` (and root itself) as
// one on a network file system, whose folder times cannot be trusted.
inline void UnsettledUnder(const QString& root)
{
    QByteArray path = QFile::encodeName(QDir(root).canonicalPath());
    if (!path.endsWith('/'))
        path += '/';
    std::snprintf(state().unsettled, sizeof state().unsettled, "%s", path.constData());
}

// Whether the absolute path lies in the folder (or is the folder).
inline bool inFolder(const char* path)
{
    const State& s = state();
    if (!path || path[0] != '/')
        return false;
    if (std::strncmp(path, s.folder, s.folderLen) == 0)
        return true;
    // The folder itself, without its '/'.
    return std::strlen(path) == s.folderLen - 1 && std::strncmp(path, s.folder, s.folderLen - 1) == 0;
}

// The absolute path of path taken from dirfd (AT_FDCWD: the current folder).
inline std::string absolute(int dirfd, const char* path)
{
    if (!path)
        return {};
    if (path[0] == '/')
        return path;
    char base[4096];
    if (dirfd == AT_FDCWD) {
        if (!::getcwd(base, sizeof base))
            return {};
    } else {
        char link[64];
        std::snprintf(link, sizeof link, "/proc/self/fd/%d", dirfd);
        const ssize_t n = ::readlink(link, base, sizeof base - 1);
        if (n <= 0)
            return {};
        base[n] = '\0';
    }
    if (path[0] == '\0')
        return base;
    return std::string(base) + '/' + path;
}

// The path of the open file fd ("" when it cannot be told).
inline std::string pathOf(int fd)
{
    char link[64], path[4096];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = ::readlink(link, path, sizeof path - 1);
    if (n <= 0)
        return {};
    return std::string(path, size_t(n));
}

// What a call is, as a run of a change in one folder and a run of it in
// another both name it: its kind and its path(s) in the folder ("." the
// folder itself; a path elsewhere whole), with the letters drawn at random
// for a temporary file's name (".cvdtmp-" and the six letters after it)
// left out. folder: the canonical folder with its '/' at its end.
inline std::string Identity(const std::string& kind, const std::string& path, const std::string& folder)
{
    auto one = [&](std::string p) {
        if (p.size() + 1 == folder.size() && folder.compare(0, p.size(), p) == 0)
            p = ".";
        else if (p.compare(0, folder.size(), folder) == 0)
            p.erase(0, folder.size());
        for (size_t at = p.find(".cvdtmp-"); at != std::string::npos; at = p.find(".cvdtmp-", at + 8)) {
            size_t end = at + 8;
            while (end < p.size() && end < at + 14 && p[end] != '/')
                ++end;
            p.replace(at + 8, end - (at + 8), "*");
        }
        // A file opened without a name (O_TMPFILE, as Qt's temporary files
        // are) shows as "#<inode> (deleted)": the number differs from run
        // to run.
        for (size_t at = p.find('#'); at != std::string::npos; at = p.find('#', at + 1)) {
            if (at != 0 && p[at - 1] != '/')
                continue;
            size_t end = at + 1;
            while (end < p.size() && p[end] >= '0' && p[end] <= '9')
                ++end;
            if (end > at + 1)
                p.replace(at + 1, end - (at + 1), "*");
        }
        return p;
    };
    const size_t arrow = path.find(" -> ");
    if (arrow == std::string::npos)
        return kind + ' ' + one(path);
    return kind + ' ' + one(path.substr(0, arrow)) + " -> " + one(path.substr(arrow + 4));
}

// Whether the path is the file `file` names: a name is matched against the
// path's last part, a path (with a '/') whole.
inline bool NamesFile(const std::string& path, const char* file)
{
    if (std::strchr(file, '/'))
        return path == file;
    const size_t slash = path.rfind('/');
    return path.compare(slash == std::string::npos ? 0 : slash + 1, std::string::npos, file) == 0;
}

// Counts a call of `kind` on the path(s); true (errno set) when it is to
// fail. Before a call that changes the disk, the process may be killed.
inline bool fails(const char* kind, const std::string& path, const std::string& other = std::string())
{
    State& s = state();
    if (!s.armed.load())
        return false;
    if (!inFolder(path.c_str()) && (other.empty() || !inFolder(other.c_str())))
        return false;
    if (s.killAt > 0 && ChangesTheDisk(kind) && ++s.changes == s.killAt)
        ::kill(::getpid(), SIGKILL);
    const int n = ++s.count;
    const size_t m = std::strlen(s.spared);
    const bool spared = m > 0 && path.size() > m && path.compare(path.size() - m, m, s.spared) == 0
                        && path[path.size() - m - 1] == '/';
    // (A call on the spared file is taken as named too: it passes, and
    // FORGOOD fails the calls after it.)
    if (s.failWhich[0] != '\0' && s.failAt == 0
        && Identity(kind, other.empty() ? path : path + " -> " + other, std::string(s.folder, s.folderLen)) == s.failWhich
        && ++s.met == s.failNth)
        s.failAt = n;
    if (s.pickKind[0] != '\0' && s.failAt == 0 && std::strcmp(kind, s.pickKind) == 0
        && (NamesFile(path, s.pickFile) || (!other.empty() && NamesFile(other, s.pickFile))) && ++s.pickSeen == s.pickNth) {
        s.failAt = n;
        s.pickAt = n;
    }
    bool fail = false;
    if (!spared && s.failAt > 0) {
        if (n == s.failAt) {
            fail = true;
            if (s.mode == MODE::FORGOOD)
                std::snprintf(s.failKind, sizeof s.failKind, "%s", kind);
        } else if (s.mode == MODE::FORGOOD && n > s.failAt) {
            fail = s.error == EIO || std::strcmp(kind, s.failKind) == 0;
        }
    }
    {
        std::lock_guard<std::mutex> hold(s.logLock);
        s.log.push_back({kind, other.empty() ? path : path + " -> " + other, fail});
    }
    if (fail)
        errno = s.error;
    return fail;
}

inline bool failsFd(const char* kind, int fd)
{
    if (!state().armed.load())
        return false;
    return fails(kind, pathOf(fd));
}

inline bool failsAt(const char* kind, int dirfd, const char* path)
{
    if (!state().armed.load())
        return false;
    return fails(kind, absolute(dirfd, path));
}

// While it lives, the file calls under `folder` are counted, and the
// failAt-th (0: none) fails in the mode given with `error`; the calls on the
// file of the folder named `spared` are counted but pass. With killAt > 0
// the process is killed before the killAt-th call that changes the disk.
class IOFAULTS {
public:
    IOFAULTS(const QString& folder, int failAt, MODE mode, const char* spared = "", int error = EIO, int killAt = 0)
        : IOFAULTS(CanonicalFolder(folder), failAt, mode, spared, error, killAt)
    {
    }
    // The folder given as CanonicalFolder gives it.
    IOFAULTS(const std::string& canonical, int failAt, MODE mode, const char* spared = "", int error = EIO, int killAt = 0)
    {
        State& s = state();
        std::snprintf(s.folder, sizeof s.folder, "%s", canonical.c_str());
        s.folderLen = std::strlen(s.folder);
        s.failAt = failAt;
        s.mode = mode;
        s.error = error;
        s.failKind[0] = '\0';
        s.killAt = killAt;
        std::snprintf(s.spared, sizeof s.spared, "%s", spared);
        s.failWhich[0] = '\0';
        s.failNth = 0;
        s.met = 0;
        s.pickKind[0] = '\0';
        s.pickFile[0] = '\0';
        s.pickNth = 0;
        s.pickSeen = 0;
        s.pickAt = 0;
        s.count = 0;
        s.changes = 0;
        {
            std::lock_guard<std::mutex> hold(s.logLock);
            s.log.clear();
            s.log.reserve(4096);
        }
        s.armed = true;
    }
    // The folder's canonical path with a '/' at its end.
    static std::string CanonicalFolder(const QString& folder)
    {
        QByteArray path = QFile::encodeName(QDir(folder).canonicalPath());
        if (!path.endsWith('/'))
            path += '/';
        return path.toStdString();
    }
    // The call to fail named by what it is (Identity, in this folder): the
    // nth of the calls it names, once or for good as the mode given says (in
    // place of the failAt-th call; failAt must be 0).
    void failing(const std::string& which, int nth)
    {
        State& s = state();
        std::snprintf(s.failWhich, sizeof s.failWhich, "%s", which.c_str());
        s.failNth = nth;
        s.met = 0;
    }
    // The call to fail named by its kind and its file (a name, matched
    // against the last part of a path, either side of a rename; or a path
    // whole): the nth of those (in place of the failAt-th call; failAt must
    // be 0).
    void picking(const char* kind, const char* file, int nth)
    {
        State& s = state();
        std::snprintf(s.pickFile, sizeof s.pickFile, "%s", file);
        s.pickNth = nth;
        s.pickSeen = 0;
        s.pickAt = 0;
        std::snprintf(s.pickKind, sizeof s.pickKind, "%s", kind);
    }
    // The picked call's place among the calls counted, 0 while it has not come.
    int picked() const { return state().pickAt; }
    ~IOFAULTS() { state().armed = false; }
    IOFAULTS(const IOFAULTS&) = delete;
    IOFAULTS& operator=(const IOFAULTS&) = delete;

    // The calls counted so far.
    int calls() const { return state().count; }
    // The calls that change the disk counted so far.
    int changes() const { return state().changes; }
    // The calls counted so far, in order.
    std::vector<CALL> log() const
    {
        std::lock_guard<std::mutex> hold(state().logLock);
        return state().log;
    }
    // The n-th call counted (1-based), "" when there is none.
    std::string call(int n) const
    {
        const std::vector<CALL> all = log();
        if (n < 1 || size_t(n) > all.size())
            return {};
        return all[size_t(n) - 1].KIND + " " + all[size_t(n) - 1].PATH;
    }
    // Whether a call failed.
    bool anyFailed() const
    {
        for (const CALL& c : log())
            if (c.FAILED)
                return true;
        return false;
    }
};

inline int openMode(int flags, va_list ap)
{
    return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? va_arg(ap, int) : 0;
}

template <class F>
inline F next(const char* name)
{
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

} // namespace iofaults

#endif // CVD_TESTS_SUPPORT_IOFAULTS_H

#if defined(IOFAULTS_CALLS) && !defined(CVD_TESTS_SUPPORT_IOFAULTS_CALLS)
#define CVD_TESTS_SUPPORT_IOFAULTS_CALLS

// The calls, under the C library's names.
extern "C" {
ssize_t iofaultsWrite(int fd, const void* buf, size_t n) __asm__("write");
ssize_t iofaultsPwrite(int fd, const void* buf, size_t n, off_t at) __asm__("pwrite");
ssize_t iofaultsPwrite64(int fd, const void* buf, size_t n, off_t at) __asm__("pwrite64");
ssize_t iofaultsSendfile(int out, int in, off_t* at, size_t n) __asm__("sendfile");
ssize_t iofaultsSendfile64(int out, int in, off_t* at, size_t n) __asm__("sendfile64");
ssize_t iofaultsRead(int fd, void* buf, size_t n) __asm__("read");
ssize_t iofaultsReadChk(int fd, void* buf, size_t n, size_t size) __asm__("__read_chk");
ssize_t iofaultsPread(int fd, void* buf, size_t n, off_t at) __asm__("pread");
ssize_t iofaultsPread64(int fd, void* buf, size_t n, off_t at) __asm__("pread64");
ssize_t iofaultsPreadChk(int fd, void* buf, size_t n, off_t at, size_t size) __asm__("__pread_chk");
ssize_t iofaultsPread64Chk(int fd, void* buf, size_t n, off_t at, size_t size) __asm__("__pread64_chk");
int iofaultsStat(const char* path, struct stat* st) __asm__("stat");
int iofaultsStat64(const char* path, struct stat* st) __asm__("stat64");
int iofaultsLstat(const char* path, struct stat* st) __asm__("lstat");
int iofaultsLstat64(const char* path, struct stat* st) __asm__("lstat64");
int iofaultsFstat(int fd, struct stat* st) __asm__("fstat");
int iofaultsFstat64(int fd, struct stat* st) __asm__("fstat64");
int iofaultsFstatat(int dir, const char* path, struct stat* st, int flags) __asm__("fstatat");
int iofaultsFstatat64(int dir, const char* path, struct stat* st, int flags) __asm__("fstatat64");
int iofaultsStatx(int dir, const char* path, int flags, unsigned mask, struct statx* st) __asm__("statx");
int iofaultsAccess(const char* path, int how) __asm__("access");
int iofaultsFaccessat(int dir, const char* path, int how, int flags) __asm__("faccessat");
int iofaultsFcntl(int fd, int cmd, ...) __asm__("fcntl");
int iofaultsFcntl64(int fd, int cmd, ...) __asm__("fcntl64");
int iofaultsFlock(int fd, int how) __asm__("flock");
int iofaultsLockf(int fd, int cmd, off_t len) __asm__("lockf");
int iofaultsLockf64(int fd, int cmd, off_t len) __asm__("lockf64");
int iofaultsClose(int fd) __asm__("close");
int iofaultsMkdir(const char* path, mode_t mode) __asm__("mkdir");
int iofaultsMkdirat(int dir, const char* path, mode_t mode) __asm__("mkdirat");
int iofaultsRmdir(const char* path) __asm__("rmdir");
DIR* iofaultsOpendir(const char* path) __asm__("opendir");
int iofaultsFsync(int fd) __asm__("fsync");
int iofaultsFdatasync(int fd) __asm__("fdatasync");
int iofaultsRename(const char* from, const char* to) __asm__("rename");
int iofaultsRenameat(int fromDir, const char* from, int toDir, const char* to) __asm__("renameat");
int iofaultsRenameat2(int fromDir, const char* from, int toDir, const char* to, unsigned flags) __asm__("renameat2");
int iofaultsLink(const char* from, const char* to) __asm__("link");
int iofaultsLinkat(int fromDir, const char* from, int toDir, const char* to, int flags) __asm__("linkat");
int iofaultsUnlink(const char* path) __asm__("unlink");
int iofaultsUnlinkat(int dir, const char* path, int flags) __asm__("unlinkat");
int iofaultsFtruncate(int fd, off_t len) __asm__("ftruncate");
int iofaultsFtruncate64(int fd, off_t len) __asm__("ftruncate64");
int iofaultsTruncate(const char* path, off_t len) __asm__("truncate");
int iofaultsTruncate64(const char* path, off_t len) __asm__("truncate64");
int iofaultsStatfs(const char* path, struct statfs* st) __asm__("statfs");
int iofaultsStatfs64(const char* path, struct statfs* st) __asm__("statfs64");
int iofaultsOpen(const char* path, int flags, ...) __asm__("open");
int iofaultsOpen64(const char* path, int flags, ...) __asm__("open64");
int iofaultsOpen2(const char* path, int flags) __asm__("__open_2");
int iofaultsOpen64_2(const char* path, int flags) __asm__("__open64_2");
int iofaultsOpenat(int dir, const char* path, int flags, ...) __asm__("openat");
int iofaultsOpenat64(int dir, const char* path, int flags, ...) __asm__("openat64");
int iofaultsOpenat2(int dir, const char* path, int flags) __asm__("__openat_2");
int iofaultsOpenat64_2(int dir, const char* path, int flags) __asm__("__openat64_2");
int iofaultsCreat(const char* path, mode_t mode) __asm__("creat");
int iofaultsCreat64(const char* path, mode_t mode) __asm__("creat64");
int iofaultsMkstemp(char* tmpl) __asm__("mkstemp");
int iofaultsMkstemp64(char* tmpl) __asm__("mkstemp64");
int iofaultsMkostemp(char* tmpl, int flags) __asm__("mkostemp");
int iofaultsMkostemp64(char* tmpl, int flags) __asm__("mkostemp64");
}

ssize_t iofaultsWrite(int fd, const void* buf, size_t n)
{
    if (iofaults::failsFd("write", fd))
        return -1;
    return ::syscall(SYS_write, fd, buf, n);
}

ssize_t iofaultsPwrite(int fd, const void* buf, size_t n, off_t at)
{
    if (iofaults::failsFd("write", fd))
        return -1;
    return ::syscall(SYS_pwrite64, fd, buf, n, at);
}

ssize_t iofaultsPwrite64(int fd, const void* buf, size_t n, off_t at)
{
    return iofaultsPwrite(fd, buf, n, at);
}

ssize_t iofaultsSendfile(int out, int in, off_t* at, size_t n)
{
    if (iofaults::state().armed.load() && iofaults::fails("write", iofaults::pathOf(out), iofaults::pathOf(in)))
        return -1;
    return ::syscall(SYS_sendfile, out, in, at, n);
}

ssize_t iofaultsSendfile64(int out, int in, off_t* at, size_t n)
{
    return iofaultsSendfile(out, in, at, n);
}

ssize_t iofaultsRead(int fd, void* buf, size_t n)
{
    if (iofaults::failsFd("read", fd))
        return -1;
    return ::syscall(SYS_read, fd, buf, n);
}

ssize_t iofaultsReadChk(int fd, void* buf, size_t n, size_t)
{
    return iofaultsRead(fd, buf, n);
}

ssize_t iofaultsPread(int fd, void* buf, size_t n, off_t at)
{
    if (iofaults::failsFd("read", fd))
        return -1;
    return ::syscall(SYS_pread64, fd, buf, n, at);
}

ssize_t iofaultsPread64(int fd, void* buf, size_t n, off_t at)
{
    return iofaultsPread(fd, buf, n, at);
}

ssize_t iofaultsPreadChk(int fd, void* buf, size_t n, off_t at, size_t)
{
    return iofaultsPread(fd, buf, n, at);
}

ssize_t iofaultsPread64Chk(int fd, void* buf, size_t n, off_t at, size_t)
{
    return iofaultsPread(fd, buf, n, at);
}

int iofaultsFstatat(int dir, const char* path, struct stat* st, int flags)
{
    if (iofaults::state().armed.load()) {
        const std::string p = (flags & AT_EMPTY_PATH) && path && !path[0] ? iofaults::pathOf(dir)
                                                                          : iofaults::absolute(dir, path);
        if (iofaults::fails("stat", p))
            return -1;
    }
    return int(::syscall(SYS_newfstatat, dir, path, st, flags));
}

int iofaultsFstatat64(int dir, const char* path, struct stat* st, int flags)
{
    return iofaultsFstatat(dir, path, st, flags);
}

int iofaultsStat(const char* path, struct stat* st)
{
    return iofaultsFstatat(AT_FDCWD, path, st, 0);
}

int iofaultsStat64(const char* path, struct stat* st)
{
    return iofaultsFstatat(AT_FDCWD, path, st, 0);
}

int iofaultsLstat(const char* path, struct stat* st)
{
    return iofaultsFstatat(AT_FDCWD, path, st, AT_SYMLINK_NOFOLLOW);
}

int iofaultsLstat64(const char* path, struct stat* st)
{
    return iofaultsFstatat(AT_FDCWD, path, st, AT_SYMLINK_NOFOLLOW);
}

int iofaultsFstat(int fd, struct stat* st)
{
    if (iofaults::failsFd("stat", fd))
        return -1;
    return int(::syscall(SYS_fstat, fd, st));
}

int iofaultsFstat64(int fd, struct stat* st)
{
    return iofaultsFstat(fd, st);
}

int iofaultsStatx(int dir, const char* path, int flags, unsigned mask, struct statx* st)
{
    if (iofaults::state().armed.load()) {
        const std::string p = (flags & AT_EMPTY_PATH) && path && !path[0] ? iofaults::pathOf(dir)
                                                                          : iofaults::absolute(dir, path);
        if (iofaults::fails("stat", p))
            return -1;
    }
    return int(::syscall(SYS_statx, dir, path, flags, mask, st));
}

int iofaultsFaccessat(int dir, const char* path, int how, int flags)
{
    if (iofaults::failsAt("stat", dir, path))
        return -1;
    using FN = int (*)(int, const char*, int, int);
    static const FN real = iofaults::next<FN>("faccessat");
    return real(dir, path, how, flags);
}

int iofaultsAccess(const char* path, int how)
{
    return iofaultsFaccessat(AT_FDCWD, path, how, 0);
}

int iofaultsStatfs(const char* path, struct statfs* st)
{
    const int done = int(::syscall(SYS_statfs, path, st));
    const char* root = iofaults::state().unsettled;
    const size_t n = std::strlen(root);
    if (done == 0 && n > 0) {
        const std::string p = iofaults::absolute(AT_FDCWD, path);
        if (p.compare(0, n, root) == 0 || p + '/' == root)
            st->f_type = 0x6969;   // NFS
    }
    return done;
}

int iofaultsStatfs64(const char* path, struct statfs* st)
{
    return iofaultsStatfs(path, st);
}

int iofaultsFcntl(int fd, int cmd, ...)
{
    va_list ap;
    va_start(ap, cmd);
    void* arg = va_arg(ap, void*);
    va_end(ap);
    switch (cmd) {
    case F_SETLK:
    case F_SETLKW:
    case F_GETLK:
    case F_OFD_SETLK:
    case F_OFD_SETLKW:
    case F_OFD_GETLK:
        if (iofaults::failsFd("lock", fd))
            return -1;
        break;
    default:
        break;
    }
    return int(::syscall(SYS_fcntl, fd, cmd, arg));
}

int iofaultsFcntl64(int fd, int cmd, ...)
{
    va_list ap;
    va_start(ap, cmd);
    void* arg = va_arg(ap, void*);
    va_end(ap);
    return iofaultsFcntl(fd, cmd, arg);
}

int iofaultsFlock(int fd, int how)
{
    if (iofaults::failsFd("lock", fd))
        return -1;
    return int(::syscall(SYS_flock, fd, how));
}

int iofaultsLockf(int fd, int cmd, off_t len)
{
    if (iofaults::failsFd("lock", fd))
        return -1;
    using FN = int (*)(int, int, off_t);
    static const FN real = iofaults::next<FN>("lockf64");
    return real(fd, cmd, len);
}

int iofaultsLockf64(int fd, int cmd, off_t len)
{
    return iofaultsLockf(fd, cmd, len);
}

int iofaultsClose(int fd)
{
    // The descriptor goes whatever is told (Linux never keeps it).
    const bool fail = iofaults::failsFd("close", fd);
    const int saved = errno;
    const int done = int(::syscall(SYS_close, fd));
    if (fail) {
        errno = saved;
        return -1;
    }
    return done;
}

int iofaultsMkdirat(int dir, const char* path, mode_t mode)
{
    if (iofaults::failsAt("mkdir", dir, path))
        return -1;
    return int(::syscall(SYS_mkdirat, dir, path, mode));
}

int iofaultsMkdir(const char* path, mode_t mode)
{
    return iofaultsMkdirat(AT_FDCWD, path, mode);
}

int iofaultsRmdir(const char* path)
{
    if (iofaults::failsAt("unlink", AT_FDCWD, path))
        return -1;
    return int(::syscall(SYS_unlinkat, AT_FDCWD, path, AT_REMOVEDIR));
}

DIR* iofaultsOpendir(const char* path)
{
    if (iofaults::failsAt("open", AT_FDCWD, path))
        return nullptr;
    using FN = DIR* (*)(const char*);
    static const FN real = iofaults::next<FN>("opendir");
    return real(path);
}

int iofaultsFsync(int fd)
{
    if (iofaults::failsFd("flush", fd))
        return -1;
    if (folderflushfaults::fails(fd))
        return -1;
    return int(::syscall(SYS_fsync, fd));
}

int iofaultsFdatasync(int fd)
{
    if (iofaults::failsFd("flush", fd))
        return -1;
    if (folderflushfaults::fails(fd))
        return -1;
    return int(::syscall(SYS_fdatasync, fd));
}

int iofaultsRenameat2(int fromDir, const char* from, int toDir, const char* to, unsigned flags)
{
    if (iofaults::state().armed.load()
        && iofaults::fails("rename", iofaults::absolute(fromDir, from), iofaults::absolute(toDir, to)))
        return -1;
    return int(::syscall(SYS_renameat2, fromDir, from, toDir, to, flags));
}

int iofaultsRenameat(int fromDir, const char* from, int toDir, const char* to)
{
    return iofaultsRenameat2(fromDir, from, toDir, to, 0);
}

int iofaultsRename(const char* from, const char* to)
{
    return iofaultsRenameat2(AT_FDCWD, from, AT_FDCWD, to, 0);
}

int iofaultsLinkat(int fromDir, const char* from, int toDir, const char* to, int flags)
{
    if (iofaults::state().armed.load()
        && iofaults::fails("rename", iofaults::absolute(fromDir, from), iofaults::absolute(toDir, to)))
        return -1;
    return int(::syscall(SYS_linkat, fromDir, from, toDir, to, flags));
}

int iofaultsLink(const char* from, const char* to)
{
    return iofaultsLinkat(AT_FDCWD, from, AT_FDCWD, to, 0);
}

int iofaultsUnlinkat(int dir, const char* path, int flags)
{
    if (iofaults::failsAt("unlink", dir, path))
        return -1;
    return int(::syscall(SYS_unlinkat, dir, path, flags));
}

int iofaultsUnlink(const char* path)
{
    return iofaultsUnlinkat(AT_FDCWD, path, 0);
}

int iofaultsFtruncate(int fd, off_t len)
{
    if (iofaults::failsFd("truncate", fd))
        return -1;
    return int(::syscall(SYS_ftruncate, fd, len));
}

int iofaultsFtruncate64(int fd, off_t len)
{
    return iofaultsFtruncate(fd, len);
}

int iofaultsTruncate(const char* path, off_t len)
{
    if (iofaults::failsAt("truncate", AT_FDCWD, path))
        return -1;
    return int(::syscall(SYS_truncate, path, len));
}

int iofaultsTruncate64(const char* path, off_t len)
{
    return iofaultsTruncate(path, len);
}

int iofaultsOpenat2(int dir, const char* path, int flags)
{
    return iofaultsOpenat(dir, path, flags);
}

int iofaultsOpenat64_2(int dir, const char* path, int flags)
{
    return iofaultsOpenat(dir, path, flags);
}

int iofaultsOpenat(int dir, const char* path, int flags, ...)
{
    va_list ap;
    va_start(ap, flags);
    const int mode = iofaults::openMode(flags, ap);
    va_end(ap);
    if (iofaults::failsAt("open", dir, path))
        return -1;
    return int(::syscall(SYS_openat, dir, path, flags, mode));
}

int iofaultsOpenat64(int dir, const char* path, int flags, ...)
{
    va_list ap;
    va_start(ap, flags);
    const int mode = iofaults::openMode(flags, ap);
    va_end(ap);
    return iofaultsOpenat(dir, path, flags, mode);
}

int iofaultsOpen(const char* path, int flags, ...)
{
    va_list ap;
    va_start(ap, flags);
    const int mode = iofaults::openMode(flags, ap);
    va_end(ap);
    return iofaultsOpenat(AT_FDCWD, path, flags, mode);
}

int iofaultsOpen64(const char* path, int flags, ...)
{
    va_list ap;
    va_start(ap, flags);
    const int mode = iofaults::openMode(flags, ap);
    va_end(ap);
    return iofaultsOpenat(AT_FDCWD, path, flags, mode);
}

int iofaultsOpen2(const char* path, int flags)
{
    return iofaultsOpenat(AT_FDCWD, path, flags);
}

int iofaultsOpen64_2(const char* path, int flags)
{
    return iofaultsOpenat(AT_FDCWD, path, flags);
}

int iofaultsCreat(const char* path, mode_t mode)
{
    return iofaultsOpenat(AT_FDCWD, path, O_CREAT | O_WRONLY | O_TRUNC, int(mode));
}

int iofaultsCreat64(const char* path, mode_t mode)
{
    return iofaultsCreat(path, mode);
}

int iofaultsMkostemp(char* tmpl, int flags)
{
    if (iofaults::failsAt("open", AT_FDCWD, tmpl))
        return -1;
    using FN = int (*)(char*, int);
    static const FN real = iofaults::next<FN>("mkostemp");
    return real(tmpl, flags);
}

int iofaultsMkostemp64(char* tmpl, int flags)
{
    return iofaultsMkostemp(tmpl, flags);
}

int iofaultsMkstemp(char* tmpl)
{
    return iofaultsMkostemp(tmpl, 0);
}

int iofaultsMkstemp64(char* tmpl)
{
    return iofaultsMkostemp(tmpl, 0);
}

#endif // IOFAULTS_CALLS
