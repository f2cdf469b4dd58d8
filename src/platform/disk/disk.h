// The disk layer: every call the program makes on files and folders goes
// through here, and nowhere else (CTest layering_file_calls holds it). Each
// call answers in three (DiskAnswer): yes (done, or: there), no (the name
// leads to nothing, or - for a lock - another holder has it), or, when the
// call failed, that it cannot tell, with `why` naming the file and the cause
// and `error` the error number (errno) the call failed with. A failed call is
// never an answer: whoever asked refuses what depended on it and tells `why`
// (or words its own text from `error`).
//
// The calls are the system's own, one each, in the order the caller makes
// them: a function here makes exactly the call it is named for (a whole
// transfer repeats it over a short one, and a call interrupted by a signal,
// EINTR, is made again where the comment says so). After a failed call errno
// still holds its error, for callers that word their text from it. A call
// that succeeds allocates nothing but the encoding of a path it is given;
// the texts of a failure are made when it fails. Two calls answer nothing:
// Drop (a close whose answer can change nothing) and Unmap.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <sys/types.h>

struct stat;
struct statfs;
struct timespec;

// The answer to a question asked of the disk: yes, no, or - when a call
// failed - that it cannot tell. A failed stat, open or read is never taken
// for "absent", "empty" or "not done": whoever asked refuses what depended
// on it and tells `why` (which names the file and the cause).
struct DiskAnswer {
    enum Value { No, Yes, CannotTell };
    Value value = CannotTell;
    QString why;
    // The error number of the failed call (errno): for CannotTell, and for a
    // No that a failed call gave (ENOENT, ENOTDIR; a lock's EAGAIN); 0 for
    // answers no call failed for.
    int error = 0;

    static DiskAnswer yes() { return {Yes, QString()}; }
    static DiskAnswer no() { return {No, QString()}; }
    static DiskAnswer cannotTell(const QString& why, int error = 0) { return {CannotTell, why, error}; }
    static DiskAnswer of(bool v) { return v ? yes() : no(); }
    bool isYes() const { return value == Yes; }
    bool isNo() const { return value == No; }
    bool unknown() const { return value == CannotTell; }
};

// Whether an errno of a folder's fsync says that its filesystem cannot
// flush folders: EINVAL (a share whose filesystem has no flush for
// folders), ENOTSUP or EOPNOTSUPP (FUSE folders).
bool FolderFlushUnsupported(int error);

namespace disk {

// What an open gave: Yes with the descriptor (which the caller closes).
struct Opened : DiskAnswer {
    int fd = -1;
};

// What a read or a write moved: Yes with the number of bytes.
struct Moved : DiskAnswer {
    qint64 bytes = 0;
};

// The size of an open file: Yes with it.
struct Sized : DiskAnswer {
    qint64 size = 0;
};

// The text of an error number, as the system words it ("No such file or
// directory").
QString CauseOf(int error);

// ---------------------------------------------------------------------------
// Names.

// Opens a file (O_CLOEXEC is always added: no descriptor reaches a program
// the program starts). An open interrupted by a signal is made again. No for
// a name that leads to nothing (ENOENT, ENOTDIR; error says which); why:
// "<path> cannot be opened: <cause>".
[[nodiscard]] Opened Open(const QString& path, int flags, mode_t mode = 0644);
// Opens a folder to flush it or list it (O_RDONLY | O_DIRECTORY); as Open.
[[nodiscard]] Opened OpenFolder(const QString& path);
// A new file of a unique name made from a template whose last six
// characters are "XXXXXX" (mkostemp), which it fills in: Yes with the open
// descriptor, close-on-exec as Open's. why: "Cannot create a temporary file in <folder>: <cause>".
[[nodiscard]] Opened MakeTemporary(QByteArray* pathTemplate);
// A look at the name (lstat; stat when followLinks): Yes with *st filled,
// No when nothing has that name (or a folder on the way is missing: ENOENT,
// ENOTDIR), else cannot tell ("<path> cannot be looked at: <cause>").
[[nodiscard]] DiskAnswer Look(const QString& path, struct stat* st, bool followLinks = false);
// Whether the name may be used as asked (access: R_OK, W_OK, X_OK): Yes;
// No when it may not (EACCES, EROFS, EPERM) or leads to nothing (ENOENT,
// ENOTDIR); else cannot tell.
[[nodiscard]] DiskAnswer Access(const QString& path, int mode);
// Renames (replacing the target). Yes when the call answered done; else
// cannot tell ("Cannot rename <from> to <to>: <cause>"): a rename that
// answered a failure may still have been carried out (a share), and one
// that answered done proves nothing until the folder shows it (looks.h,
// RenameProven).
[[nodiscard]] DiskAnswer Rename(const QString& from, const QString& to);
// Removes a name (unlink). Yes when removed; No when nothing had that name
// (ENOENT); else cannot tell ("Cannot remove <path>: <cause>").
[[nodiscard]] DiskAnswer Remove(const QString& path);
// Makes a folder (mkdir). Yes when made; else cannot tell ("Cannot make the
// folder <path>: <cause>"; error EEXIST when the name is taken).
[[nodiscard]] DiskAnswer MakeFolder(const QString& path, mode_t mode = 0755);
// The file system a name lies on (statfs): Yes with *fs filled.
[[nodiscard]] DiskAnswer FileSystemOf(const QString& path, struct statfs* fs);
// The names a folder holds, as given, all but "." and "..", in the order
// the folder gives them: Yes with the names, No when there is no such
// folder, else cannot tell ("<folder> cannot be listed: <cause>"): a folder
// that could not be opened or read through is not an empty one.
[[nodiscard]] DiskAnswer ListNames(const QString& dir, QStringList* names);
// Flushes a folder to the disk (what it names: files made, renamed or
// removed in it): opened, flushed (fsync) and closed. Yes when flushed, and
// also when the folder's filesystem cannot flush folders at all
// (FolderFlushUnsupported); else cannot tell, error from the failing call:
// the open ("Cannot open the folder <dir>: <cause>") or the flush ("Cannot
// flush the folder <dir>: <cause>").
[[nodiscard]] DiskAnswer SyncFolder(const QString& dir);

// ---------------------------------------------------------------------------
// Open files. `name` names the file in the texts of a failure (the caller's
// path of it); it is only read when the call fails.

// One read (read) of up to n bytes, made again when interrupted: Yes with
// the bytes read (0 at the end), else cannot tell ("<name> cannot be read:
// <cause>"). On a descriptor that does not block, an empty channel (EAGAIN)
// cannot tell too, with that error.
[[nodiscard]] Moved Read(int fd, char* data, qint64 n, const QString& name);
// Reads n bytes (read, again and again): Yes with the bytes read, fewer
// only at the end of the file; else cannot tell, as Read.
[[nodiscard]] Moved ReadFull(int fd, char* data, qint64 n, const QString& name);
// Reads n bytes from the offset (pread, again and again): Yes with the bytes
// read, fewer only at the end of the file; else cannot tell, as Read.
[[nodiscard]] Moved ReadAt(int fd, char* data, qint64 n, off_t offset, const QString& name);
// Reads exactly n bytes from the offset (pread, as ReadAt): Yes when all
// were read; No when the file ends before (error 0: the file is shorter
// than the caller holds it to be); else cannot tell, as Read.
[[nodiscard]] DiskAnswer ReadExactly(int fd, char* data, qint64 n, off_t offset, const QString& name);
// Writes n bytes (write, again and again over short writes): Yes once all
// are written, else cannot tell ("<name> cannot be written: <cause>"); a
// write that moves nothing fails with EIO.
[[nodiscard]] DiskAnswer Write(int fd, const char* data, qint64 n, const QString& name);
// Writes n bytes at the offset (pwrite, again and again); as Write.
[[nodiscard]] DiskAnswer WriteAt(int fd, const char* data, qint64 n, off_t offset, const QString& name);
// Flushes the file's data and its size and times to the disk (fsync):
// "<name> cannot be flushed to the disk: <cause>".
[[nodiscard]] DiskAnswer Sync(int fd, const QString& name);
// Flushes the file's data and its size (fdatasync); as Sync.
[[nodiscard]] DiskAnswer SyncData(int fd, const QString& name);
// Cuts or extends the file to the size (ftruncate): "<name> cannot be cut
// to <size> bytes: <cause>".
[[nodiscard]] DiskAnswer Truncate(int fd, qint64 size, const QString& name);
// A look at the open file (fstat): Yes with *st; "<name> cannot be looked
// at: <cause>".
[[nodiscard]] DiskAnswer LookOpen(int fd, struct stat* st, const QString& name);
// The size of the open file (fstat): "<name>: its size cannot be read:
// <cause>".
[[nodiscard]] Sized SizeOf(int fd, const QString& name);
// The file system the open file lies on (fstatfs).
[[nodiscard]] DiskAnswer FileSystemOfOpen(int fd, struct statfs* fs, const QString& name);
// The open file's permissions set (fchmod): "Cannot set the permissions of
// <name>: <cause>".
[[nodiscard]] DiskAnswer SetMode(int fd, mode_t mode, const QString& name);
// The open file's times set (futimens; times[0] the last access, times[1]
// the last change).
[[nodiscard]] DiskAnswer SetTimes(int fd, const struct timespec times[2], const QString& name);
// A second descriptor of the same open file description (fcntl
// F_DUPFD_CLOEXEC: close-on-exec as Open's), which shares its locks.
[[nodiscard]] Opened Duplicate(int fd, const QString& name);
// Closes the descriptor (close, never made again: the descriptor is let go
// whatever it answers). Cannot tell when the close reports a failure (a
// write that failed on its way to the disk): "<name> cannot be written:
// <cause>".
[[nodiscard]] DiskAnswer Close(int fd, const QString& name);
// Lets go of a descriptor whose outcome is settled already (only read from,
// flushed and proven, or failed and being given up): its close can change
// nothing the caller does, and is not asked. The one call here that answers
// nothing.
void Drop(int fd);

// ---------------------------------------------------------------------------
// Locks on byte ranges of an open file, held by the open file description
// (F_OFD_ locks: let go when its last descriptor closes).

// Takes a lock over [start, start + len) (len 0: to the end, however far),
// a write lock or a read lock, without waiting: Yes when taken; No when
// another holder's lock meets it (EAGAIN, EACCES: error says which); else
// cannot tell ("<name> cannot be locked: <cause>").
[[nodiscard]] DiskAnswer Lock(int fd, bool write, off_t start, off_t len, const QString& name);
// Lets go of the locks over the range: "<name> cannot be unlocked: <cause>".
[[nodiscard]] DiskAnswer Unlock(int fd, off_t start, off_t len, const QString& name);
// Whether another holder has a lock over the range that a write lock (or,
// with write false, a read lock) would meet (F_OFD_GETLK): Yes with its kind
// in *kind (F_WRLCK, F_RDLCK), No when none does; else cannot tell
// ("<name>: its locks cannot be asked: <cause>").
[[nodiscard]] DiskAnswer LockHeld(int fd, bool write, off_t start, off_t len, const QString& name, short* kind = nullptr);

// ---------------------------------------------------------------------------
// Mappings of files into memory.

struct Mapped : DiskAnswer {
    const char* at = nullptr;
};

// The first `size` bytes of the open file mapped for reading, shared with
// its page cache (mmap, MAP_SHARED): "<name> cannot be mapped: <cause>".
[[nodiscard]] Mapped MapShared(int fd, qint64 size, const QString& name);
// Lets go of a mapping MapShared made.
void Unmap(const char* at, qint64 size);

} // namespace disk
