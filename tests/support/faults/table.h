// The table of armed faults, which every file call the injector defines
// consults (tests/support/faults/calls.h). A fault is an object of a class
// of tests/support/faults/named.h: it enters the table when it is made and
// leaves it when it goes, so that several faults, of one kind or of
// several, may be armed in one test. A call is shown to the faults in a
// fixed order of their kinds (RANK), the order in which the faults of a call
// were always asked: the first that fails the call ends it, and those after
// it do not see it.
//
// A call is told to the faults by where it came in (ENTRY: which of the C
// library's names it was called by, as far as some fault tells them apart:
// a stat and an fstatat are both looks, yet some faults fail one and not
// the other) and by its arguments as given (ASKED).
//
// Whatever the faults do themselves on the disk goes to the system
// directly (a system call, never a call the injector defines): it is never
// counted, logged or failed as a call of the program.
#pragma once

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <pthread.h>
#include <sched.h>
#include <string>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>
#include <vector>

namespace iofaults {

// Where a call came in.
enum class ENTRY : unsigned char {
    OPEN,       // open, openat and their 64-bit and checked names
    CREAT,      // creat, creat64
    MKSTEMP,    // mkstemp, mkostemp and their 64-bit names
    OPENDIR,
    READ,       // read, __read_chk
    PREAD,      // pread, pread64
    PREADCHK,   // __pread_chk, __pread64_chk
    STAT,       // stat, stat64
    LSTAT,      // lstat, lstat64
    FSTATAT,    // fstatat, fstatat64
    STATX,
    FSTAT,      // fstat, fstat64
    ACCESS,     // access, faccessat
    WRITE,
    PWRITE,     // pwrite, pwrite64
    SENDFILE,   // sendfile, sendfile64
    FLUSH,      // fsync, fdatasync
    FCNTL,      // fcntl, fcntl64
    FLOCK,
    LOCKF,      // lockf, lockf64
    CLOSE,
    RENAME,     // rename, renameat, renameat2
    LINK,       // link, linkat
    UNLINK,
    UNLINKAT,
    RMDIR,
    FTRUNCATE,  // ftruncate, ftruncate64
    TRUNCATE,   // truncate, truncate64
    MKDIR,      // mkdir, mkdirat
};

// The last part of a path (the path itself when it has no '/').
inline const char* LastPart(const char* path)
{
    const char* slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

// The path of the open file fd ("" when it cannot be told), asked of the
// system directly.
inline std::string PathOfFd(int fd)
{
    char link[64], path[4096];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const long n = ::syscall(SYS_readlinkat, AT_FDCWD, link, path, sizeof path - 1);
    if (n <= 0)
        return {};
    return std::string(path, size_t(n));
}

// What the open file fd is (false when it cannot be told), asked of the
// system directly.
inline bool StatOfFd(int fd, struct stat* st)
{
    return ::syscall(SYS_fstat, fd, st) == 0;
}

// One call, as the faults see it: its arguments as given.
struct ASKED {
    explicit ASKED(ENTRY where) : WHERE(where) {}
    ASKED(ENTRY where, int fd) : WHERE(where), FD(fd) {}
    ASKED(ENTRY where, int dir, const char* path) : WHERE(where), DIR(dir), PATH(path) {}

    ENTRY WHERE;
    int FD = -1;                  // the open file the call is on (-1 none)
    int DIR = AT_FDCWD;           // the folder PATH is taken from
    const char* PATH = nullptr;   // the path as given (a rename's source)
    const char* TO = nullptr;     // a rename's target as given
    int CMD = 0;                  // fcntl's command
    const void* ARG = nullptr;    // fcntl's argument
    size_t LENGTH = 0;            // the bytes read or written
    off_t OFFSET = 0;             // where they are read or written (pread, pwrite); the length cut to
    // An errno a fault asks to report once the call is carried out (a call
    // that lands but is told failed), 0 none.
    mutable int AFTERWARDS = 0;

    // The path of the open file FD ("" when it cannot be told), asked once.
    const std::string& FdPath() const
    {
        if (!fdPathKnown_) {
            fdPath_ = PathOfFd(FD);
            fdPathKnown_ = true;
        }
        return fdPath_;
    }

private:
    mutable std::string fdPath_;
    mutable bool fdPathKnown_ = false;
};

// The order in which the faults of a call are asked, as each call always
// asked them: a look's probe before the look's faults; a share that will not
// let a file go (EROFS) before a share that dropped, before a bad disk,
// before a full one; a file's own flush before its folder's.
enum class RANK : unsigned char {
    LOOKPROBE,
    FAILINGLOOK,
    FAILINGLOOKUP,
    RENAMEPLAN,
    FAILINGRENAME,
    RENAMEONTO,
    RENAMELANDS,
    UNREMOVABLE,
    LANDEDUNLINK,
    LANDEDCUT,
    FAILINGFILE,
    FULLFOLDER,
    FAILINGFLUSH,
    FOLDERFLUSH,
    FAILINGLOCK,
    FAILINGREAD,
};

// An armed fault. A class of fault makes itself known to the table at the
// end of its constructor (Arm) and leaves it at the start of its destructor
// (Disarm), so that no call meets it half made or half gone.
class FAULT {
public:
    FAULT(const FAULT&) = delete;
    FAULT& operator=(const FAULT&) = delete;

    // Before the call is carried out: 0, or the errno it fails with (it is
    // then not carried out).
    virtual int Before(const ASKED&) { return 0; }
    // After the call was carried out without an error: 0, or the errno it is
    // told failed with all the same.
    virtual int After(const ASKED&) { return 0; }

    const RANK ORDER;

protected:
    explicit FAULT(RANK order) : ORDER(order) {}
    virtual ~FAULT() = default;
    void Arm();
    void Disarm();

private:
    bool armed_ = false;
};

// The faults armed, in the order they are asked. The list is replaced
// whole when a fault is armed or disarmed, and an old list is let go once
// no call that may have read it is still asking it: a call reads the list
// under one of two counts (the phase it began in), and a change of the list
// moves to the other phase and waits until the old one's count is 0.
struct TABLE {
    std::mutex CHANGING;                        // one arming or disarming at a time
    std::atomic<const std::vector<FAULT*>*> LIST{nullptr};
    std::atomic<unsigned> PHASE{0};
    std::atomic<int> READING[2] = {{0}, {0}};
};

// Never destroyed: calls come in while the program ends too.
inline TABLE& Table()
{
    static TABLE* table = [] {
        auto* t = new TABLE;
        // A forked child goes on with the forking thread alone: the calls the
        // other threads were showing the faults are not going on there.
        ::pthread_atfork(nullptr, nullptr, [] {
            Table().READING[0] = 0;
            Table().READING[1] = 0;
        });
        return t;
    }();
    return *table;
}

// While it lives, the calls of this thread may read the table's list.
class READER {
public:
    READER()
    {
        TABLE& t = Table();
        for (;;) {
            phase_ = t.PHASE.load() & 1u;
            ++t.READING[phase_];
            if ((t.PHASE.load() & 1u) == phase_)
                break;
            --t.READING[phase_];
        }
    }
    ~READER() { --Table().READING[phase_]; }
    READER(const READER&) = delete;
    READER& operator=(const READER&) = delete;

private:
    unsigned phase_ = 0;
};

// The list replaced by `next`; the old one let go once no call reads it.
inline void Replace(std::vector<FAULT*>* next)
{
    TABLE& t = Table();
    const std::vector<FAULT*>* old = t.LIST.exchange(next && !next->empty() ? next : nullptr);
    if (next && next->empty())
        delete next;
    const unsigned was = t.PHASE.fetch_add(1) & 1u;
    while (t.READING[was].load() != 0)
        ::sched_yield();
    delete old;
}

inline void FAULT::Arm()
{
    TABLE& t = Table();
    std::lock_guard<std::mutex> hold(t.CHANGING);
    const std::vector<FAULT*>* now = t.LIST.load();
    auto* next = now ? new std::vector<FAULT*>(*now) : new std::vector<FAULT*>;
    // After the faults of its rank armed before it.
    next->insert(std::upper_bound(next->begin(), next->end(), this,
                                  [](const FAULT* a, const FAULT* b) { return a->ORDER < b->ORDER; }),
                 this);
    Replace(next);
    armed_ = true;
}

inline void FAULT::Disarm()
{
    if (!armed_)
        return;
    TABLE& t = Table();
    std::lock_guard<std::mutex> hold(t.CHANGING);
    auto* next = new std::vector<FAULT*>(*t.LIST.load());
    next->erase(std::remove(next->begin(), next->end(), this), next->end());
    Replace(next);
    armed_ = false;
}

// Whether any fault is armed (the calls' quick way past the table).
inline bool AnyArmed()
{
    return Table().LIST.load(std::memory_order_relaxed) != nullptr;
}

// The call shown to the armed faults before it is carried out: 0, or the
// errno the first fault that fails it gives.
inline int Before(const ASKED& call)
{
    if (!AnyArmed())
        return 0;
    const READER reading;
    if (const std::vector<FAULT*>* list = Table().LIST.load())
        for (FAULT* f : *list)
            if (const int error = f->Before(call))
                return error;
    return 0;
}

// The call, carried out without an error, shown to the armed faults: 0, or
// the errno it is told failed with all the same.
inline int After(const ASKED& call)
{
    if (call.AFTERWARDS != 0)
        return call.AFTERWARDS;
    if (!AnyArmed())
        return 0;
    const READER reading;
    if (const std::vector<FAULT*>* list = Table().LIST.load())
        for (FAULT* f : *list)
            if (const int error = f->After(call))
                return error;
    return 0;
}

} // namespace iofaults
