// Faults of what a file call tells: looks, opens, reads and locks that fail
// while the file is there, as on a disk or a share that fails the call. Each
// picks its calls by what they are (the file, the bytes asked for), never by
// their place among other calls; each is a fault of the table
// (faults/table.h), armed while its object lives, and may be armed beside
// any other fault.
//
//   FailingLookup  looks (stat, lstat, fstatat, statx and their 64-bit
//                  names) and/or opens (open, openat and their 64-bit and
//                  checked names) of a file name or a whole path: every one
//                  fails, or the n-th; or they are only counted
//   FailingLook    looks by stat, lstat or fstat alone (Qt's own looks,
//                  through statx, are not among them) at a file name: the
//                  n-th fails, once or from then on
//   LookProbe      a probe that runs before every stat, lstat or fstat of a
//                  file name, to see what the program holds at that moment
//   FailingRead    preads (pread, pread64) of a file name of a length at an
//                  offset
//   FailingLock    open-file-description locks (fcntl's F_OFD_SETLK,
//                  F_OFD_SETLKW) of a file name on a region that begins at a
//                  byte; letting a lock go never fails
//   UnseenAfterRename  looks by name at a folder and at the names in it,
//                  from the first rename into that folder on (a share that
//                  dropped as it answered the rename)
//   MemoLockedElsewhere  a memo file's append lock held by another holder
//                  (where the test program reaches the table engine)
#pragma once

#include "support/faults/counting.h"
#include "support/faults/disk.h"
#include "support/faults/table.h"

#include <QDir>
#include <QFile>
#include <QString>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace iofaults {

// Which calls a FailingLookup fails.
enum LOOKUPS : unsigned { LOOK = 1, OPEN = 2, BOTH = 3 };

// While it lives, the calls of `kinds` on files named `name` (a last part,
// or a whole path when it begins with '/', as the call gives it; or several
// such, each on a line of its own) fail with `err`: every one, or with
// nth > 0 only the n-th (a passing fault); with nth < 0 they are only
// counted (how many a clean run makes).
class FailingLookup : public FAULT {
public:
    FailingLookup(const char* name, unsigned kinds, int nth = 0, int err = EIO)
        : FAULT(RANK::FAILINGLOOKUP), name_(name), kinds_(kinds), nth_(nth), err_(err)
    {
        Arm();
    }
    ~FailingLookup() override { Disarm(); }

    int counted() const { return counted_; }
    int failed() const { return failed_; }

    int Before(const ASKED& c) override
    {
        unsigned kind = 0;
        switch (c.WHERE) {
        case ENTRY::STAT:
        case ENTRY::LSTAT:
        case ENTRY::FSTATAT:
            kind = LOOK;
            break;
        case ENTRY::STATX:
            // An empty path looks at an open file (fstat): not a look-up by name.
            kind = c.PATH && c.PATH[0] != '\0' ? unsigned(LOOK) : 0u;
            break;
        case ENTRY::OPEN:
            kind = OPEN;
            break;
        default:
            break;
        }
        if (!(kinds_ & kind) || !c.PATH || !Names(c.PATH))
            return 0;
        const int n = ++counted_;
        if (nth_ < 0 || (nth_ != 0 && n != nth_))
            return 0;
        ++failed_;
        return err_;
    }

private:
    bool Names(const char* path) const
    {
        const char* last = LastPart(path);
        for (size_t at = 0; at < name_.size();) {
            size_t end = name_.find('\n', at);
            if (end == std::string::npos)
                end = name_.size();
            const char* against = name_[at] == '/' ? path : last;
            if (name_.compare(at, end - at, against) == 0)
                return true;
            at = end + 1;
        }
        return false;
    }

    std::string name_;
    unsigned kinds_;
    int nth_;   // 0: every counted call fails; < 0: count only
    int err_;
    std::atomic<int> counted_{0};
    std::atomic<int> failed_{0};
};

// Which looks a FailingLook fails.
enum LOOKS : int { STAT = 1, LSTAT = 2, FSTAT = 4 };

// The last part of the file a stat, lstat or fstat looks at ("" for another
// call, or when it cannot be told).
inline std::string LookedAt(const ASKED& c, int* kind)
{
    switch (c.WHERE) {
    case ENTRY::STAT:
        *kind = STAT;
        return c.PATH ? LastPart(c.PATH) : "";
    case ENTRY::LSTAT:
        *kind = LSTAT;
        return c.PATH ? LastPart(c.PATH) : "";
    case ENTRY::FSTAT:
        *kind = FSTAT;
        return LastPart(c.FdPath().c_str());
    default:
        *kind = 0;
        return {};
    }
}

// While it lives, looks of the given kinds at a file named `name` fail with
// EIO: the nth only (ONCE), or the nth and every later one (FORGOOD).
class FailingLook : public FAULT {
public:
    FailingLook(const char* name, int kinds, int nth = 1, MODE mode = MODE::ONCE)
        : FAULT(RANK::FAILINGLOOK), name_(name), kinds_(kinds), nth_(nth), mode_(mode)
    {
        Arm();
    }
    ~FailingLook() override { Disarm(); }

    // The looks counted so far.
    int counted() const { return counted_; }
    int failed() const { return failed_; }

    int Before(const ASKED& c) override
    {
        int kind = 0;
        const std::string looked = LookedAt(c, &kind);
        if (!(kinds_ & kind) || looked != name_)
            return 0;
        const int n = ++counted_;
        if (n < nth_ || (mode_ == MODE::ONCE && n != nth_))
            return 0;
        ++failed_;
        return EIO;
    }

private:
    std::string name_;
    int kinds_;
    int nth_;
    MODE mode_;
    std::atomic<int> counted_{0};
    std::atomic<int> failed_{0};
};

// While it lives, `probe` runs before every stat or lstat of a file named
// `name` (and every fstat of one open under that name), before the faults
// of the look. (Not again for the looks the probe itself makes.)
class LookProbe : public FAULT {
public:
    LookProbe(const char* name, std::function<void()> probe)
        : FAULT(RANK::LOOKPROBE), name_(name), probe_(std::move(probe))
    {
        Arm();
    }
    ~LookProbe() override { Disarm(); }

    int Before(const ASKED& c) override
    {
        static thread_local bool probing = false;
        int kind = 0;
        if (probing || LookedAt(c, &kind) != name_ || !probe_)
            return 0;
        probing = true;
        probe_();
        probing = false;
        return 0;
    }

private:
    std::string name_;
    std::function<void()> probe_;
};

// While it lives, preads of `length` bytes at `offset` from a file named
// `name` fail with EIO: every one, or with nth > 0 only the n-th. Made with
// the name alone, every read of the file fails (read and pread, any length,
// anywhere): what a reader through Qt's QFile meets.
class FailingRead : public COUNTED {
public:
    FailingRead(const char* name, size_t length, off_t offset, int nth = 0)
        : COUNTED(RANK::FAILINGREAD, nth), name_(name), length_(length), offset_(offset)
    {
        Arm();
    }
    explicit FailingRead(const char* name) : COUNTED(RANK::FAILINGREAD, 0), name_(name), any_(true) { Arm(); }
    ~FailingRead() override { Disarm(); }

    int Before(const ASKED& c) override
    {
        if (any_ ? (c.WHERE != ENTRY::PREAD && c.WHERE != ENTRY::READ && c.WHERE != ENTRY::PREADCHK)
                 : (c.WHERE != ENTRY::PREAD || c.LENGTH != length_ || c.OFFSET != offset_))
            return 0;
        return FailsNamed(c, name_);
    }

private:
    std::string name_;
    size_t length_ = 0;
    off_t offset_ = 0;
    bool any_ = false;
};

// While it lives, a file named `name` (its last part) cannot be looked at
// (how "look"), opened ("open") or read ("read"): each such call fails with
// EIO. For tests that take each of the three in turn.
class FailingAccess {
public:
    FailingAccess(const std::string& how, const char* name)
    {
        if (how == "read")
            reads_.emplace(name);
        else
            lookup_.emplace(name, how == "look" ? unsigned(LOOK) : unsigned(OPEN));
    }

private:
    std::optional<FailingLookup> lookup_;
    std::optional<FailingRead> reads_;
};

// While it lives, the locks (F_OFD_SETLK, F_OFD_SETLKW) of a file named
// `name` on a region that begins at `start` fail with `err` (EIO, ENOLCK: a
// share's lock manager that fails, rather than "held by another"): every
// one, or with nth > 0 only the n-th. Letting a lock go (F_UNLCK) never
// fails.
class FailingLock : public COUNTED {
public:
    FailingLock(const char* name, off_t start, int nth = 0, int err = EIO)
        : COUNTED(RANK::FAILINGLOCK, nth), name_(name), start_(start), err_(err)
    {
        Arm();
    }
    ~FailingLock() override { Disarm(); }

    int Before(const ASKED& c) override
    {
        if (c.WHERE != ENTRY::FCNTL || (c.CMD != F_OFD_SETLK && c.CMD != F_OFD_SETLKW))
            return 0;
        const auto* fl = static_cast<const struct flock*>(c.ARG);
        if (!fl || fl->l_type == F_UNLCK || fl->l_start != start_)
            return 0;
        return FailsNamed(c, name_, err_);
    }

private:
    std::string name_;
    off_t start_;
    int err_;
};

// A share that drops as it answers a rename into it: while it lives, from
// the first rename onto a name in `folder` on (whatever that rename does,
// as the other faults armed have it), every look by name (stat, lstat,
// fstatat, statx) at the folder or at a name in it fails with EIO. The
// files held open are still looked at through their descriptors (fstat).
// The folder is matched as the calls give their paths: absolute, as given
// here or as the system resolves it.
class UnseenAfterRename : public FAULT {
public:
    explicit UnseenAfterRename(const QString& folder) : FAULT(RANK::FAILINGLOOKUP)
    {
        for (const QString& f : {QDir(folder).absolutePath(), QDir(folder).canonicalPath()}) {
            std::string path = QFile::encodeName(f).toStdString();
            while (path.size() > 1 && path.back() == '/')
                path.pop_back();
            if (!path.empty())
                folders_.push_back(path);
        }
        Arm();
    }
    ~UnseenAfterRename() override { Disarm(); }

    // Whether a rename into the folder has come (and the folder is unseen).
    bool unseen() const { return unseen_; }
    // The looks failed so far.
    int failed() const { return failed_; }

    int Before(const ASKED& c) override
    {
        if (c.WHERE == ENTRY::RENAME) {
            if (c.TO && In(c.TO, false))
                unseen_ = true;
            return 0;
        }
        const bool look = c.WHERE == ENTRY::STAT || c.WHERE == ENTRY::LSTAT || c.WHERE == ENTRY::FSTATAT
                          || c.WHERE == ENTRY::STATX;
        if (!look || !unseen_.load() || !c.PATH || c.PATH[0] == '\0' || !In(c.PATH, true))
            return 0;
        ++failed_;
        return EIO;
    }

private:
    // Whether the path names a name in the folder (or, with itself, the
    // folder itself).
    bool In(const char* path, bool itself) const
    {
        const std::string p(path);
        for (const std::string& f : folders_) {
            if (itself && p == f)
                return true;
            if (p.size() > f.size() + 1 && p.compare(0, f.size(), f) == 0 && p[f.size()] == '/'
                && p.find('/', f.size() + 1) == std::string::npos)
                return true;
        }
        return false;
    }

    std::vector<std::string> folders_;
    std::atomic<bool> unseen_{false};
    std::atomic<int> failed_{0};
};

} // namespace iofaults

#if __has_include("platform/dbf/testhook_p.h")
#include "platform/dbf/testhook_p.h"
#include "support/seams.h"

#include <QFile>
#include <QString>

namespace iofaults {

// Holds a memo file's append lock (the byte at 1,000,000,000) through an open
// file description of its own, as another workstation that is writing a
// memo text at that moment; the table engine waits for it, then gives up.
// The holder never lets go, so while it holds, the engine's waits are bounded
// to a fraction of a second (LockWaitBoundMs) instead of their 10 s. Its own
// calls go to the system directly: they are not the program's.
class MemoLockedElsewhere {
public:
    static constexpr int WAITBOUNDMS = 200;

    explicit MemoLockedElsewhere(const QString& memo) : bound_(*cvd::dbfcore::LockWaitBoundMs())
    {
        TESTSEAMS::SET(cvd::dbfcore::LockWaitBoundMs()) = WAITBOUNDMS;
        fd_ = int(::syscall(SYS_openat, AT_FDCWD, QFile::encodeName(memo).constData(), O_RDWR | O_CLOEXEC, 0));
        struct flock fl = {};
        fl.l_type = F_WRLCK;
        fl.l_whence = SEEK_SET;
        fl.l_start = 1000000000;
        fl.l_len = 1;
        held_ = fd_ >= 0 && ::syscall(SYS_fcntl, fd_, F_OFD_SETLK, &fl) == 0;
    }
    ~MemoLockedElsewhere()
    {
        if (fd_ >= 0)
            ::syscall(SYS_close, fd_);
        TESTSEAMS::SET(cvd::dbfcore::LockWaitBoundMs()) = bound_;
    }
    MemoLockedElsewhere(const MemoLockedElsewhere&) = delete;
    MemoLockedElsewhere& operator=(const MemoLockedElsewhere&) = delete;
    bool held() const { return held_; }

private:
    int bound_;
    int fd_ = -1;
    bool held_ = false;
};

} // namespace iofaults
#endif
