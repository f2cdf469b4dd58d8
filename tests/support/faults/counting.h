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
// without the letters drawn for its name (Identity). Or by its kind and its
// file alone (picking; PICKEDFAULT): "the 1st flush of layout.dbf".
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
// One IOFAULTS counts at a time (a second one made starts the count
// afresh). It is asked before the faults of the table (faults/table.h), and
// counts the calls they fail too.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <unistd.h>
#include <utility>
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
    char killWhich[2048] = {}; // the call before which the process is killed, by what it is ("" none)
    int killNth = 0;           // ... the killNth of the calls it names
    int killMet = 0;           // the calls it names met so far
    char spared[256] = {};     // a file name whose calls never fail ("" none)
    char failWhich[2048] = {}; // the call to fail by what it is (Identity; "" none)
    int failNth = 0;           // ... the failNth of the calls it names
    int met = 0;               // the calls it names met so far
    char pickKind[16] = {};    // the call to fail by its kind and file (picking; "" none)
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
    if (s.killWhich[0] != '\0'
        && Identity(kind, other.empty() ? path : path + " -> " + other, std::string(s.folder, s.folderLen)) == s.killWhich
        && ++s.killMet == s.killNth)
        ::kill(::getpid(), SIGKILL);
    if (ChangesTheDisk(kind))
        ++s.changes;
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
// file of the folder named `spared` are counted but pass. The process may be
// killed before a call named by what it is (killing).
class IOFAULTS {
public:
    IOFAULTS(const QString& folder, int failAt, MODE mode, const char* spared = "", int error = EIO)
        : IOFAULTS(CanonicalFolder(folder), failAt, mode, spared, error)
    {
    }
    // The folder given as CanonicalFolder gives it.
    IOFAULTS(const std::string& canonical, int failAt, MODE mode, const char* spared = "", int error = EIO)
    {
        State& s = state();
        std::snprintf(s.folder, sizeof s.folder, "%s", canonical.c_str());
        s.folderLen = std::strlen(s.folder);
        s.failAt = failAt;
        s.mode = mode;
        s.error = error;
        s.failKind[0] = '\0';
        s.killWhich[0] = '\0';
        s.killNth = 0;
        s.killMet = 0;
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
    // The process killed (SIGKILL) before the call named by what it is
    // (Identity, in this folder): the nth of the calls it names.
    void killing(const std::string& which, int nth)
    {
        State& s = state();
        std::snprintf(s.killWhich, sizeof s.killWhich, "%s", which.c_str());
        s.killNth = nth;
        s.killMet = 0;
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

// A call by what it is: the NTH (from 1) call of KIND ("flush", "stat", …,
// as named above) on FILE, counted from the start of the
// PICKEDFAULT. FILE is a name, matched against the last component of the
// call's path (either side of a rename), or an absolute path, matched whole
// (a folder's own calls: its canonical path, without a '/' at its end).
struct PICK {
    std::string KIND;
    std::string FILE;
    int NTH = 1;
};

// "the 1st flush of layout.dbf", for the messages of a test.
inline std::string Describe(const PICK& p)
{
    const int n = p.NTH;
    const char* th = (n % 100 >= 11 && n % 100 <= 13) ? "th"
                     : n % 10 == 1                    ? "st"
                     : n % 10 == 2                    ? "nd"
                     : n % 10 == 3                    ? "rd"
                                                      : "th";
    return "the " + std::to_string(n) + th + " " + p.KIND + " of " + p.FILE;
}

// Whether a call of `kind` on the path(s) is of the kind and the file the
// pick counts.
inline bool IsOf(const PICK& p, const char* kind, const std::string& path, const std::string& other)
{
    return p.KIND == kind && (NamesFile(path, p.FILE.c_str()) || (!other.empty() && NamesFile(other, p.FILE.c_str())));
}

// The same for a call of a log (a rename's PATH is "from -> to").
inline bool IsOf(const PICK& p, const CALL& c)
{
    const size_t arrow = c.PATH.find(" -> ");
    if (arrow == std::string::npos)
        return IsOf(p, c.KIND.c_str(), c.PATH, std::string());
    return IsOf(p, c.KIND.c_str(), c.PATH.substr(0, arrow), c.PATH.substr(arrow + 4));
}

// The place (from 1) of the picked call in a log, 0 when it holds none.
inline int Find(const std::vector<CALL>& log, const PICK& p)
{
    int seen = 0;
    for (size_t i = 0; i < log.size(); ++i)
        if (IsOf(p, log[i]) && ++seen == p.NTH)
            return int(i) + 1;
    return 0;
}

// While it lives, the file calls under `folder` are counted (as an IOFAULTS
// with nothing to fail counts them) and the picked call fails with `error`,
// once or for good; calls on the file of the folder named `spared` are
// counted but pass.
class PICKEDFAULT {
public:
    PICKEDFAULT(const QString& folder, PICK pick, MODE mode, const char* spared = "", int error = EIO)
        : pick_(std::move(pick)), faults_(folder, 0, mode, spared, error)
    {
        faults_.picking(pick_.KIND.c_str(), pick_.FILE.c_str(), pick_.NTH);
    }
    PICKEDFAULT(const PICKEDFAULT&) = delete;
    PICKEDFAULT& operator=(const PICKEDFAULT&) = delete;

    // Whether the picked call came, and failed.
    bool met() const
    {
        const int at = place();
        if (at == 0)
            return false;
        const std::vector<CALL> all = faults_.log();
        return size_t(at) <= all.size() && all[size_t(at) - 1].FAILED;
    }
    // The picked call as the log shows a call ("flush /…/layout.dbf"),
    // "" when it did not come.
    std::string picked() const { return place() == 0 ? std::string() : faults_.call(place()); }
    // What was picked, and what came of it, for the message of a test.
    std::string told() const
    {
        const std::string pick = Describe(pick_);
        if (place() == 0)
            return pick + ": no such call among the " + std::to_string(faults_.calls()) + " counted";
        return pick + ": call " + std::to_string(place()) + ", " + picked() + (met() ? ", failed" : ", not failed");
    }
    const IOFAULTS& faults() const { return faults_; }

private:
    int place() const { return faults_.picked(); }

    PICK pick_;
    IOFAULTS faults_;
};

} // namespace iofaults

