// The C library's file calls, as the test program has them: each is counted
// by the IOFAULTS that lives (faults/counting.h), then shown to the faults
// of the table (faults/table.h), and passed on to the system unless one of
// them fails it. A call some fault lets land but tells failed is carried out
// first.
//
// The program's code runs unchanged: the program's libraries, linked into
// the test program statically, call these in place of the C library's
// (Qt's QFile and QFileInfo end in the same calls, through these
// definitions); every other file is passed on to the system untouched.
// glibc's internal calls (stdio, opendir's own open, realpath) are not seen.
//
// The definitions are weak: every source of a test program may include
// them (through support/iofaults.h), and the link keeps one of each.
#pragma once

#include "support/faults/counting.h"
#include "support/faults/table.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

namespace iofaults {

// The mode is read from the variadic list only when the flags create a file: O_CREAT, or every bit
// of O_TMPFILE, which includes O_DIRECTORY, so a plain O_DIRECTORY open does not match. Otherwise
// no third argument was passed, and 0 is used. Example: open(p, O_RDONLY) gives 0, and open(p,
// O_CREAT | O_WRONLY, 0644) gives 0644.
inline int openMode(int flags, va_list ap)
{
    return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? va_arg(ap, int) : 0;
}

// Looks the name up past this object in link order (RTLD_NEXT), which finds the C library's own
// definition. The calls below use it when they pass a call on through the library rather than as a
// raw system call.
template <class F>
inline F next(const char* name)
{
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

// Whether an armed fault fails the call before it is carried out (errno
// set).
inline bool Refused(const ASKED& call)
{
    // Before answers an errno value to fail with, where 0 lets the call go on. A nonzero answer
    // sets errno, so the caller sees -1 as if the system had refused.
    const int error = Before(call);
    if (error == 0)
        return false;
    errno = error;
    return true;
}

// What a call carried out answers: `done` itself, or -1 (errno set) when it
// succeeded and an armed fault tells it failed all the same.
template <class T>
inline T Landed(T done, const ASKED& call)
{
    // A call that failed on its own keeps its own result and errno; only a success can be turned
    // into a failure that is told.
    if (done < 0)
        return done;
    // At this point the change is already on the disk. A nonzero answer makes the caller see -1
    // with that errno while the change stays. Example: an unlink removes the file, yet the caller
    // gets -1.
    const int error = After(call);
    if (error == 0)
        return done;
    errno = error;
    return T(-1);
}

// The path a look at (dir, path) with these flags looks at, as the counting
// IOFAULTS names it.
inline std::string LookedPath(int dir, const char* path, int flags)
{
    // With AT_EMPTY_PATH and an empty path, the call looks at the descriptor itself, so its name
    // comes from pathOf(dir). Otherwise the path is resolved against dir. Example: fstatat(fd, "",
    // st, AT_EMPTY_PATH) is named by fd's own path.
    return (flags & AT_EMPTY_PATH) && path && !path[0] ? pathOf(dir) : absolute(dir, path);
}

// The calls each kind of call comes to, whichever of its names it came by.
inline int Open(ENTRY where, int dir, const char* path, int flags, int mode)
{
    // Every open name ends here, the plain ones with AT_FDCWD. The name-keyed fault is checked
    // first, then the armed one, and either stops the call before the system sees it, so no
    // descriptor is made. The real call goes straight to SYS_openat and never back through these
    // definitions.
    if (failsAt("open", dir, path) || Refused(ASKED(where, dir, path)))
        return -1;
    return int(::syscall(SYS_openat, dir, path, flags, mode));
}

inline ssize_t Read(ENTRY where, int fd, void* buf, size_t n, off_t at, bool positioned)
{
    // The descriptor-keyed fault is checked before the ASKED is built, so it stops the read
    // without the armed fault seeing the call.
    if (failsFd("read", fd))
        return -1;
    ASKED call(where, fd);
    // LENGTH and OFFSET let a fault match one read by where it stands, such as a record's LENGTH
    // bytes at OFFSET from FlagRecordForFileRead. A read at the file position carries OFFSET 0,
    // because its callers pass at as 0.
    call.LENGTH = n;
    call.OFFSET = at;
    if (Refused(call))
        return -1;
    // Positioned reads go to pread64 at the offset and leave the file position alone. The others
    // read at the position and move it. Reads never pass through Landed: a read is either refused
    // before it is made or answers its own result.
    return positioned ? ::syscall(SYS_pread64, fd, buf, n, at) : ::syscall(SYS_read, fd, buf, n);
}

inline ssize_t Write(ENTRY where, int fd, const void* buf, size_t n, off_t at, bool positioned)
{
    // Takes the same steps as Read. Writes also skip Landed, so a write is never carried out and
    // then told failed.
    if (failsFd("write", fd))
        return -1;
    ASKED call(where, fd);
    call.LENGTH = n;
    call.OFFSET = at;
    if (Refused(call))
        return -1;
    return positioned ? ::syscall(SYS_pwrite64, fd, buf, n, at) : ::syscall(SYS_write, fd, buf, n);
}

inline int Fstatat(ENTRY where, int dir, const char* path, struct stat* st, int flags)
{
    // The armed flag is read first, so no absolute path is built while nothing is armed. stat,
    // lstat and fstatat all end here, and lstat's AT_SYMLINK_NOFOLLOW keys the fault by the link's
    // own path.
    if (state().armed.load() && fails("stat", LookedPath(dir, path, flags)))
        return -1;
    if (Refused(ASKED(where, dir, path)))
        return -1;
    return int(::syscall(SYS_newfstatat, dir, path, st, flags));
}

inline int Fstat(int fd, struct stat* st)
{
    // fstat and fstat64 are keyed by the descriptor alone.
    if (failsFd("stat", fd) || Refused(ASKED(ENTRY::FSTAT, fd)))
        return -1;
    return int(::syscall(SYS_fstat, fd, st));
}

inline int Flush(int fd, bool dataOnly)
{
    // Serves both fsync and fdatasync; dataOnly picks fdatasync.
    if (failsFd("flush", fd) || Refused(ASKED(ENTRY::FLUSH, fd)))
        return -1;
    return int(::syscall(dataOnly ? SYS_fdatasync : SYS_fsync, fd));
}

inline int Renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned flags)
{
    // rename, renameat and renameat2 all end here, the first two with flags 0. The rename fault is
    // matched on both paths, each made absolute against its own folder.
    if (state().armed.load() && fails("rename", absolute(fromDir, from), absolute(toDir, to)))
        return -1;
    ASKED call(ENTRY::RENAME, fromDir, from);
    // TO holds the target as the caller gave it, not made absolute.
    call.TO = to;
    if (Refused(call))
        return -1;
    // Through Landed, a rename can land and still be told failed. The file then stands under its
    // new name while the caller sees -1.
    return Landed(int(::syscall(SYS_renameat2, fromDir, from, toDir, to, flags)), call);
}

inline int Unlinkat(ENTRY where, int dir, const char* path, int flags)
{
    // Serves unlink, unlinkat and rmdir (rmdir with AT_REMOVEDIR); the ENTRY tells which name the
    // call came by.
    if (failsAt("unlink", dir, path))
        return -1;
    const ASKED call(where, dir, path);
    if (Refused(call))
        return -1;
    // Like a rename, a removal can land and still be told failed: the file is gone, yet the answer
    // is -1.
    return Landed(int(::syscall(SYS_unlinkat, dir, path, flags)), call);
}

inline int Ftruncate(int fd, off_t len)
{
    if (failsFd("truncate", fd))
        return -1;
    ASKED call(ENTRY::FTRUNCATE, fd);
    // OFFSET carries the new length, so a fault can match one truncation by size.
    call.OFFSET = len;
    if (Refused(call))
        return -1;
    return Landed(int(::syscall(SYS_ftruncate, fd, len)), call);
}

inline int Fcntl(int fd, int cmd, void* arg)
{
    // Only the lock commands, both the classic and the open-file-description forms, are matched by
    // the "lock" fault. Other commands, such as F_GETFL, meet only the armed fault.
    switch (cmd) {
    case F_SETLK:
    case F_SETLKW:
    case F_GETLK:
    case F_OFD_SETLK:
    case F_OFD_SETLKW:
    case F_OFD_GETLK:
        if (failsFd("lock", fd))
            return -1;
        break;
    default:
        break;
    }
    ASKED call(ENTRY::FCNTL, fd);
    // CMD and ARG let an armed fault tell fcntl commands apart.
    call.CMD = cmd;
    call.ARG = arg;
    if (Refused(call))
        return -1;
    return int(::syscall(SYS_fcntl, fd, cmd, arg));
}

} // namespace iofaults

// The calls, under the C library's names.
#define IOFAULTS_CALL __attribute__((weak))
extern "C" {
// Each __asm__ label gives an iofaults function the symbol of the C library call, so the linked
// program's calls to write, open and the others bind to these definitions.
IOFAULTS_CALL ssize_t iofaultsWrite(int fd, const void* buf, size_t n) __asm__("write");
IOFAULTS_CALL ssize_t iofaultsPwrite(int fd, const void* buf, size_t n, off_t at) __asm__("pwrite");
IOFAULTS_CALL ssize_t iofaultsPwrite64(int fd, const void* buf, size_t n, off_t at) __asm__("pwrite64");
IOFAULTS_CALL ssize_t iofaultsSendfile(int out, int in, off_t* at, size_t n) __asm__("sendfile");
IOFAULTS_CALL ssize_t iofaultsSendfile64(int out, int in, off_t* at, size_t n) __asm__("sendfile64");
IOFAULTS_CALL ssize_t iofaultsRead(int fd, void* buf, size_t n) __asm__("read");
IOFAULTS_CALL ssize_t iofaultsReadChk(int fd, void* buf, size_t n, size_t size) __asm__("__read_chk");
IOFAULTS_CALL ssize_t iofaultsPread(int fd, void* buf, size_t n, off_t at) __asm__("pread");
IOFAULTS_CALL ssize_t iofaultsPread64(int fd, void* buf, size_t n, off_t at) __asm__("pread64");
IOFAULTS_CALL ssize_t iofaultsPreadChk(int fd, void* buf, size_t n, off_t at, size_t size) __asm__("__pread_chk");
IOFAULTS_CALL ssize_t iofaultsPread64Chk(int fd, void* buf, size_t n, off_t at, size_t size) __asm__("__pread64_chk");
IOFAULTS_CALL int iofaultsStat(const char* path, struct stat* st) __asm__("stat");
IOFAULTS_CALL int iofaultsStat64(const char* path, struct stat* st) __asm__("stat64");
IOFAULTS_CALL int iofaultsLstat(const char* path, struct stat* st) __asm__("lstat");
IOFAULTS_CALL int iofaultsLstat64(const char* path, struct stat* st) __asm__("lstat64");
IOFAULTS_CALL int iofaultsFstat(int fd, struct stat* st) __asm__("fstat");
IOFAULTS_CALL int iofaultsFstat64(int fd, struct stat* st) __asm__("fstat64");
IOFAULTS_CALL int iofaultsFstatat(int dir, const char* path, struct stat* st, int flags) __asm__("fstatat");
IOFAULTS_CALL int iofaultsFstatat64(int dir, const char* path, struct stat* st, int flags) __asm__("fstatat64");
IOFAULTS_CALL int iofaultsStatx(int dir, const char* path, int flags, unsigned mask, struct statx* st) __asm__("statx");
IOFAULTS_CALL int iofaultsAccess(const char* path, int how) __asm__("access");
IOFAULTS_CALL int iofaultsFaccessat(int dir, const char* path, int how, int flags) __asm__("faccessat");
IOFAULTS_CALL int iofaultsFcntl(int fd, int cmd, ...) __asm__("fcntl");
IOFAULTS_CALL int iofaultsFcntl64(int fd, int cmd, ...) __asm__("fcntl64");
IOFAULTS_CALL int iofaultsFlock(int fd, int how) __asm__("flock");
IOFAULTS_CALL int iofaultsLockf(int fd, int cmd, off_t len) __asm__("lockf");
IOFAULTS_CALL int iofaultsLockf64(int fd, int cmd, off_t len) __asm__("lockf64");
IOFAULTS_CALL int iofaultsClose(int fd) __asm__("close");
IOFAULTS_CALL int iofaultsMkdir(const char* path, mode_t mode) __asm__("mkdir");
IOFAULTS_CALL int iofaultsMkdirat(int dir, const char* path, mode_t mode) __asm__("mkdirat");
IOFAULTS_CALL int iofaultsRmdir(const char* path) __asm__("rmdir");
IOFAULTS_CALL DIR* iofaultsOpendir(const char* path) __asm__("opendir");
IOFAULTS_CALL int iofaultsFsync(int fd) __asm__("fsync");
IOFAULTS_CALL int iofaultsFdatasync(int fd) __asm__("fdatasync");
IOFAULTS_CALL int iofaultsRename(const char* from, const char* to) __asm__("rename");
IOFAULTS_CALL int iofaultsRenameat(int fromDir, const char* from, int toDir, const char* to) __asm__("renameat");
IOFAULTS_CALL int iofaultsRenameat2(int fromDir, const char* from, int toDir, const char* to, unsigned flags) __asm__("renameat2");
IOFAULTS_CALL int iofaultsLink(const char* from, const char* to) __asm__("link");
IOFAULTS_CALL int iofaultsLinkat(int fromDir, const char* from, int toDir, const char* to, int flags) __asm__("linkat");
IOFAULTS_CALL int iofaultsUnlink(const char* path) __asm__("unlink");
IOFAULTS_CALL int iofaultsUnlinkat(int dir, const char* path, int flags) __asm__("unlinkat");
IOFAULTS_CALL int iofaultsFtruncate(int fd, off_t len) __asm__("ftruncate");
IOFAULTS_CALL int iofaultsFtruncate64(int fd, off_t len) __asm__("ftruncate64");
IOFAULTS_CALL int iofaultsTruncate(const char* path, off_t len) __asm__("truncate");
IOFAULTS_CALL int iofaultsTruncate64(const char* path, off_t len) __asm__("truncate64");
IOFAULTS_CALL int iofaultsStatfs(const char* path, struct statfs* st) __asm__("statfs");
IOFAULTS_CALL int iofaultsStatfs64(const char* path, struct statfs* st) __asm__("statfs64");
IOFAULTS_CALL int iofaultsOpen(const char* path, int flags, ...) __asm__("open");
IOFAULTS_CALL int iofaultsOpen64(const char* path, int flags, ...) __asm__("open64");
IOFAULTS_CALL int iofaultsOpen2(const char* path, int flags) __asm__("__open_2");
IOFAULTS_CALL int iofaultsOpen64_2(const char* path, int flags) __asm__("__open64_2");
IOFAULTS_CALL int iofaultsOpenat(int dir, const char* path, int flags, ...) __asm__("openat");
IOFAULTS_CALL int iofaultsOpenat64(int dir, const char* path, int flags, ...) __asm__("openat64");
IOFAULTS_CALL int iofaultsOpenat2(int dir, const char* path, int flags) __asm__("__openat_2");
IOFAULTS_CALL int iofaultsOpenat64_2(int dir, const char* path, int flags) __asm__("__openat64_2");
IOFAULTS_CALL int iofaultsCreat(const char* path, mode_t mode) __asm__("creat");
IOFAULTS_CALL int iofaultsCreat64(const char* path, mode_t mode) __asm__("creat64");
IOFAULTS_CALL int iofaultsMkstemp(char* tmpl) __asm__("mkstemp");
IOFAULTS_CALL int iofaultsMkstemp64(char* tmpl) __asm__("mkstemp64");
IOFAULTS_CALL int iofaultsMkostemp(char* tmpl, int flags) __asm__("mkostemp");
IOFAULTS_CALL int iofaultsMkostemp64(char* tmpl, int flags) __asm__("mkostemp64");
}

// A plain write goes at the file position: offset 0, not positioned.
IOFAULTS_CALL ssize_t iofaultsWrite(int fd, const void* buf, size_t n)
{
    return iofaults::Write(iofaults::ENTRY::WRITE, fd, buf, n, 0, false);
}

IOFAULTS_CALL ssize_t iofaultsPwrite(int fd, const void* buf, size_t n, off_t at)
{
    return iofaults::Write(iofaults::ENTRY::PWRITE, fd, buf, n, at, true);
}

IOFAULTS_CALL ssize_t iofaultsPwrite64(int fd, const void* buf, size_t n, off_t at)
{
    return iofaults::Write(iofaults::ENTRY::PWRITE, fd, buf, n, at, true);
}

IOFAULTS_CALL ssize_t iofaultsSendfile(int out, int in, off_t* at, size_t n)
{
    // The "write" fault is matched on both descriptors' paths, the output first. sendfile does not
    // go through Write, so an armed fault sees no LENGTH or OFFSET.
    if (iofaults::state().armed.load() && iofaults::fails("write", iofaults::pathOf(out), iofaults::pathOf(in)))
        return -1;
    if (iofaults::Refused(iofaults::ASKED(iofaults::ENTRY::SENDFILE, out)))
        return -1;
    return ::syscall(SYS_sendfile, out, in, at, n);
}

IOFAULTS_CALL ssize_t iofaultsSendfile64(int out, int in, off_t* at, size_t n)
{
    return iofaultsSendfile(out, in, at, n);
}

IOFAULTS_CALL ssize_t iofaultsRead(int fd, void* buf, size_t n)
{
    return iofaults::Read(iofaults::ENTRY::READ, fd, buf, n, 0, false);
}

// This fortified form has an extra buffer-size argument, which is dropped; the read then goes on
// as a plain read.
IOFAULTS_CALL ssize_t iofaultsReadChk(int fd, void* buf, size_t n, size_t)
{
    return iofaults::Read(iofaults::ENTRY::READ, fd, buf, n, 0, false);
}

IOFAULTS_CALL ssize_t iofaultsPread(int fd, void* buf, size_t n, off_t at)
{
    return iofaults::Read(iofaults::ENTRY::PREAD, fd, buf, n, at, true);
}

IOFAULTS_CALL ssize_t iofaultsPread64(int fd, void* buf, size_t n, off_t at)
{
    return iofaults::Read(iofaults::ENTRY::PREAD, fd, buf, n, at, true);
}

IOFAULTS_CALL ssize_t iofaultsPreadChk(int fd, void* buf, size_t n, off_t at, size_t)
{
    // The fortified pread forms carry their own ENTRY, PREADCHK, so a fault can tell them apart
    // from plain preads.
    return iofaults::Read(iofaults::ENTRY::PREADCHK, fd, buf, n, at, true);
}

IOFAULTS_CALL ssize_t iofaultsPread64Chk(int fd, void* buf, size_t n, off_t at, size_t)
{
    return iofaults::Read(iofaults::ENTRY::PREADCHK, fd, buf, n, at, true);
}

IOFAULTS_CALL int iofaultsFstatat(int dir, const char* path, struct stat* st, int flags)
{
    return iofaults::Fstatat(iofaults::ENTRY::FSTATAT, dir, path, st, flags);
}

IOFAULTS_CALL int iofaultsFstatat64(int dir, const char* path, struct stat* st, int flags)
{
    return iofaults::Fstatat(iofaults::ENTRY::FSTATAT, dir, path, st, flags);
}

IOFAULTS_CALL int iofaultsStat(const char* path, struct stat* st)
{
    return iofaults::Fstatat(iofaults::ENTRY::STAT, AT_FDCWD, path, st, 0);
}

IOFAULTS_CALL int iofaultsStat64(const char* path, struct stat* st)
{
    return iofaults::Fstatat(iofaults::ENTRY::STAT, AT_FDCWD, path, st, 0);
}

IOFAULTS_CALL int iofaultsLstat(const char* path, struct stat* st)
{
    return iofaults::Fstatat(iofaults::ENTRY::LSTAT, AT_FDCWD, path, st, AT_SYMLINK_NOFOLLOW);
}

IOFAULTS_CALL int iofaultsLstat64(const char* path, struct stat* st)
{
    return iofaults::Fstatat(iofaults::ENTRY::LSTAT, AT_FDCWD, path, st, AT_SYMLINK_NOFOLLOW);
}

IOFAULTS_CALL int iofaultsFstat(int fd, struct stat* st)
{
    return iofaults::Fstat(fd, st);
}

IOFAULTS_CALL int iofaultsFstat64(int fd, struct stat* st)
{
    return iofaults::Fstat(fd, st);
}

IOFAULTS_CALL int iofaultsStatx(int dir, const char* path, int flags, unsigned mask, struct statx* st)
{
    // statx has the same checks as Fstatat but is kept apart, since its arguments come in another
    // order and it fills a struct statx.
    if (iofaults::state().armed.load() && iofaults::fails("stat", iofaults::LookedPath(dir, path, flags)))
        return -1;
    if (iofaults::Refused(iofaults::ASKED(iofaults::ENTRY::STATX, dir, path)))
        return -1;
    return int(::syscall(SYS_statx, dir, path, flags, mask, st));
}

IOFAULTS_CALL int iofaultsFaccessat(int dir, const char* path, int how, int flags)
{
    // access is keyed under the "stat" kind, so a fault set on a stat of a path also fails an
    // access check of it. The call is passed to the library's faccessat, found once, rather than
    // made as a raw system call.
    if (iofaults::failsAt("stat", dir, path) || iofaults::Refused(iofaults::ASKED(iofaults::ENTRY::ACCESS, dir, path)))
        return -1;
    using FN = int (*)(int, const char*, int, int);
    // A static local is set up once, on the first call, even when several threads make that call.
    static const FN real = iofaults::next<FN>("faccessat");
    return real(dir, path, how, flags);
}

IOFAULTS_CALL int iofaultsAccess(const char* path, int how)
{
    // access is faccessat from the working folder with no flags.
    return iofaultsFaccessat(AT_FDCWD, path, how, 0);
}

IOFAULTS_CALL int iofaultsStatfs(const char* path, struct statfs* st)
{
    // No fault can fail statfs. It only changes what a successful call reports; a failed call is
    // returned unchanged.
    const int done = int(::syscall(SYS_statfs, path, st));
    const char* root = iofaults::state().unsettled;
    const size_t n = std::strlen(root);
    // When a folder is set as unsettled, any path at or below it reports file system type 0x6969.
    // Example: with unsettled "/d/", "/d" matches by the added slash and "/d/t.dbf" matches by
    // prefix. An empty setting changes nothing.
    if (done == 0 && n > 0) {
        const std::string p = iofaults::absolute(AT_FDCWD, path);
        if (p.compare(0, n, root) == 0 || p + '/' == root)
            st->f_type = 0x6969;   // NFS
    }
    return done;
}

IOFAULTS_CALL int iofaultsStatfs64(const char* path, struct statfs* st)
{
    return iofaultsStatfs(path, st);
}

IOFAULTS_CALL int iofaultsFcntl(int fd, int cmd, ...)
{
    va_list ap;
    va_start(ap, cmd);
    // The third argument is taken as a void* for every command, with or without one, and is only
    // handed on.
    void* arg = va_arg(ap, void*);
    va_end(ap);
    return iofaults::Fcntl(fd, cmd, arg);
}

IOFAULTS_CALL int iofaultsFcntl64(int fd, int cmd, ...)
{
    va_list ap;
    va_start(ap, cmd);
    void* arg = va_arg(ap, void*);
    va_end(ap);
    return iofaults::Fcntl(fd, cmd, arg);
}

IOFAULTS_CALL int iofaultsFlock(int fd, int how)
{
    // flock is keyed under the same "lock" kind as the fcntl lock commands.
    if (iofaults::failsFd("lock", fd) || iofaults::Refused(iofaults::ASKED(iofaults::ENTRY::FLOCK, fd)))
        return -1;
    return int(::syscall(SYS_flock, fd, how));
}

IOFAULTS_CALL int iofaultsLockf(int fd, int cmd, off_t len)
{
    // lockf and lockf64 share this one check, and the library's lockf64, found once, does the
    // work.
    if (iofaults::failsFd("lock", fd) || iofaults::Refused(iofaults::ASKED(iofaults::ENTRY::LOCKF, fd)))
        return -1;
    using FN = int (*)(int, int, off_t);
    static const FN real = iofaults::next<FN>("lockf64");
    return real(fd, cmd, len);
}

IOFAULTS_CALL int iofaultsLockf64(int fd, int cmd, off_t len)
{
    return iofaultsLockf(fd, cmd, len);
}

IOFAULTS_CALL int iofaultsClose(int fd)
{
    // The descriptor goes whatever is told (Linux never keeps it).
    const bool fail = iofaults::failsFd("close", fd) || iofaults::Refused(iofaults::ASKED(iofaults::ENTRY::CLOSE, fd));
    // errno is saved before the real close, so a close told to fail returns the errno the fault
    // left and not the close's own.
    const int saved = errno;
    const int done = int(::syscall(SYS_close, fd));
    if (fail) {
        errno = saved;
        return -1;
    }
    return done;
}

IOFAULTS_CALL int iofaultsMkdirat(int dir, const char* path, mode_t mode)
{
    // Serves both mkdir and mkdirat, the plain one from the working folder.
    if (iofaults::failsAt("mkdir", dir, path) || iofaults::Refused(iofaults::ASKED(iofaults::ENTRY::MKDIR, dir, path)))
        return -1;
    return int(::syscall(SYS_mkdirat, dir, path, mode));
}

IOFAULTS_CALL int iofaultsMkdir(const char* path, mode_t mode)
{
    return iofaultsMkdirat(AT_FDCWD, path, mode);
}

IOFAULTS_CALL int iofaultsRmdir(const char* path)
{
    return iofaults::Unlinkat(iofaults::ENTRY::RMDIR, AT_FDCWD, path, AT_REMOVEDIR);
}

IOFAULTS_CALL DIR* iofaultsOpendir(const char* path)
{
    // opendir is keyed under the "open" kind, so a fault on opening a folder's path also fails
    // listing it. On a fault it answers nullptr, as opendir does on an error. The library's own
    // open inside opendir is not seen, which is why the check is made here.
    if (iofaults::failsAt("open", AT_FDCWD, path) || iofaults::Refused(iofaults::ASKED(iofaults::ENTRY::OPENDIR, AT_FDCWD, path)))
        return nullptr;
    using FN = DIR* (*)(const char*);
    static const FN real = iofaults::next<FN>("opendir");
    return real(path);
}

IOFAULTS_CALL int iofaultsFsync(int fd)
{
    // fsync flushes data and metadata.
    return iofaults::Flush(fd, false);
}

IOFAULTS_CALL int iofaultsFdatasync(int fd)
{
    return iofaults::Flush(fd, true);
}

IOFAULTS_CALL int iofaultsRenameat2(int fromDir, const char* from, int toDir, const char* to, unsigned flags)
{
    return iofaults::Renameat2(fromDir, from, toDir, to, flags);
}

IOFAULTS_CALL int iofaultsRenameat(int fromDir, const char* from, int toDir, const char* to)
{
    return iofaults::Renameat2(fromDir, from, toDir, to, 0);
}

IOFAULTS_CALL int iofaultsRename(const char* from, const char* to)
{
    return iofaults::Renameat2(AT_FDCWD, from, AT_FDCWD, to, 0);
}

IOFAULTS_CALL int iofaultsLinkat(int fromDir, const char* from, int toDir, const char* to, int flags)
{
    // Links are matched under the "rename" kind on both absolute paths, so a fault on a rename
    // between two paths also fails a link between them. Links skip Landed, so a link is never told
    // failed after it lands.
    if (iofaults::state().armed.load()
        && iofaults::fails("rename", iofaults::absolute(fromDir, from), iofaults::absolute(toDir, to)))
        return -1;
    iofaults::ASKED call(iofaults::ENTRY::LINK, fromDir, from);
    call.TO = to;
    if (iofaults::Refused(call))
        return -1;
    return int(::syscall(SYS_linkat, fromDir, from, toDir, to, flags));
}

IOFAULTS_CALL int iofaultsLink(const char* from, const char* to)
{
    return iofaultsLinkat(AT_FDCWD, from, AT_FDCWD, to, 0);
}

IOFAULTS_CALL int iofaultsUnlinkat(int dir, const char* path, int flags)
{
    return iofaults::Unlinkat(iofaults::ENTRY::UNLINKAT, dir, path, flags);
}

IOFAULTS_CALL int iofaultsUnlink(const char* path)
{
    return iofaults::Unlinkat(iofaults::ENTRY::UNLINK, AT_FDCWD, path, 0);
}

IOFAULTS_CALL int iofaultsFtruncate(int fd, off_t len)
{
    return iofaults::Ftruncate(fd, len);
}

IOFAULTS_CALL int iofaultsFtruncate64(int fd, off_t len)
{
    return iofaults::Ftruncate(fd, len);
}

IOFAULTS_CALL int iofaultsTruncate(const char* path, off_t len)
{
    // A truncation by path is keyed by its path under "truncate", while ftruncate is keyed by
    // descriptor. It skips Landed, so it never lands and then fails.
    if (iofaults::failsAt("truncate", AT_FDCWD, path) || iofaults::Refused(iofaults::ASKED(iofaults::ENTRY::TRUNCATE, AT_FDCWD, path)))
        return -1;
    return int(::syscall(SYS_truncate, path, len));
}

IOFAULTS_CALL int iofaultsTruncate64(const char* path, off_t len)
{
    return iofaultsTruncate(path, len);
}

IOFAULTS_CALL int iofaultsOpenat(int dir, const char* path, int flags, ...)
{
    va_list ap;
    va_start(ap, flags);
    // The mode is read only for a call that creates a file; see openMode.
    const int mode = iofaults::openMode(flags, ap);
    va_end(ap);
    return iofaults::Open(iofaults::ENTRY::OPEN, dir, path, flags, mode);
}

IOFAULTS_CALL int iofaultsOpenat64(int dir, const char* path, int flags, ...)
{
    va_list ap;
    va_start(ap, flags);
    const int mode = iofaults::openMode(flags, ap);
    va_end(ap);
    return iofaults::Open(iofaults::ENTRY::OPEN, dir, path, flags, mode);
}

IOFAULTS_CALL int iofaultsOpenat2(int dir, const char* path, int flags)
{
    // The fortified forms take no mode argument, so 0 is passed.
    return iofaults::Open(iofaults::ENTRY::OPEN, dir, path, flags, 0);
}

IOFAULTS_CALL int iofaultsOpenat64_2(int dir, const char* path, int flags)
{
    return iofaults::Open(iofaults::ENTRY::OPEN, dir, path, flags, 0);
}

IOFAULTS_CALL int iofaultsOpen(const char* path, int flags, ...)
{
    va_list ap;
    va_start(ap, flags);
    const int mode = iofaults::openMode(flags, ap);
    va_end(ap);
    return iofaults::Open(iofaults::ENTRY::OPEN, AT_FDCWD, path, flags, mode);
}

IOFAULTS_CALL int iofaultsOpen64(const char* path, int flags, ...)
{
    va_list ap;
    va_start(ap, flags);
    const int mode = iofaults::openMode(flags, ap);
    va_end(ap);
    return iofaults::Open(iofaults::ENTRY::OPEN, AT_FDCWD, path, flags, mode);
}

IOFAULTS_CALL int iofaultsOpen2(const char* path, int flags)
{
    return iofaults::Open(iofaults::ENTRY::OPEN, AT_FDCWD, path, flags, 0);
}

IOFAULTS_CALL int iofaultsOpen64_2(const char* path, int flags)
{
    return iofaults::Open(iofaults::ENTRY::OPEN, AT_FDCWD, path, flags, 0);
}

IOFAULTS_CALL int iofaultsCreat(const char* path, mode_t mode)
{
    // creat is an open with O_CREAT, O_WRONLY and O_TRUNC, but it carries its own ENTRY so a fault
    // can single it out.
    return iofaults::Open(iofaults::ENTRY::CREAT, AT_FDCWD, path, O_CREAT | O_WRONLY | O_TRUNC, int(mode));
}

IOFAULTS_CALL int iofaultsCreat64(const char* path, mode_t mode)
{
    return iofaultsCreat(path, mode);
}

IOFAULTS_CALL int iofaultsMkostemp(char* tmpl, int flags)
{
    // The fault is matched on the template as given, its placeholder letters still in it, because
    // the library makes the real name. The library's mkostemp then does the work.
    if (iofaults::failsAt("open", AT_FDCWD, tmpl) || iofaults::Refused(iofaults::ASKED(iofaults::ENTRY::MKSTEMP, AT_FDCWD, tmpl)))
        return -1;
    using FN = int (*)(char*, int);
    static const FN real = iofaults::next<FN>("mkostemp");
    return real(tmpl, flags);
}

IOFAULTS_CALL int iofaultsMkostemp64(char* tmpl, int flags)
{
    return iofaultsMkostemp(tmpl, flags);
}

IOFAULTS_CALL int iofaultsMkstemp(char* tmpl)
{
    // mkstemp is mkostemp with no extra flags, so all four names share one fault check.
    return iofaultsMkostemp(tmpl, 0);
}

IOFAULTS_CALL int iofaultsMkstemp64(char* tmpl)
{
    return iofaultsMkostemp(tmpl, 0);
}
