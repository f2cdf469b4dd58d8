// Faults of what a file call does to the disk: writes, cuts, flushes,
// removals and renames that fail, or that land and are told failed. Each is
// a fault of the table (faults/table.h), armed while its object lives; any
// of them may be armed beside any other fault.
//
//   FailingFile          one file (the same file under any name) fails for
//                        good from its n-th write on (every write, cut and
//                        flush of it fails with EIO), as on a disk that went
//                        bad under it; or only its flushes; or only its n-th
//                        write (ONCE)
//   FullFolder           the disk of a folder is full: a write to a file in
//                        it fails with ENOSPC, as does a cut that would make
//                        the file longer (files are still made, and shrink)
//   FillingFile          the disk fills under one file (and the file
//                        layer's temporary for it): a write that would take
//                        it past so many bytes fails with ENOSPC
//   UnremovableFiles     a share that lets a user write files but not delete
//                        them: unlink of a file whose name ends so fails
//                        (EROFS, or the error asked), and optionally
//                        ftruncate of one
//   UnlinkLandsButFails  the removal of a file carried out and reported
//                        failed (EIO), the share then optionally dropping
//   CutLandsButFails     cuts of a file carried out and reported failed (EIO)
//   FailingRename        renames from or onto a file name fail (EIO), every
//                        one or the n-th
//   RenameLandsButFails  renames from a file name carried out and reported
//                        failed (EIO)
//   RenameOntoFails      renames onto a file name fail (EIO), not carried out
//   RENAMEPLAN           the n-th rename of the process passes, fails, or
//                        lands and is told failed, as the plan says
//   FailingFlush         flushes of a file name fail (EIO)
//   FolderFlushAnswers   flushes of folders answered with an error (EINVAL,
//                        ENOTSUP, EOPNOTSUPP: a filesystem that cannot flush
//                        folders; EIO)
//   DiskFull             no file of the process grows past a size (EFBIG)
//
// A file is named by the last part of its path as the call gives it, unless
// a class says otherwise. The calls each fault sees are those its comment
// names (write: write, pwrite; cut: ftruncate; flush: fsync, fdatasync;
// removal: unlink; rename: rename, renameat, renameat2), no others.
#pragma once

#include "support/faults/table.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <mutex>
#include <sys/resource.h>
#include <sys/stat.h>
#include <vector>

namespace iofaults {

// Whether the call writes (write, pwrite), cuts (ftruncate) or flushes.
inline bool IsWrite(const ASKED& c)
{
    return c.WHERE == ENTRY::WRITE || c.WHERE == ENTRY::PWRITE;
}
inline bool IsWriteCutOrFlush(const ASKED& c)
{
    return IsWrite(c) || c.WHERE == ENTRY::FTRUNCATE || c.WHERE == ENTRY::FLUSH;
}

// Whether a path names the file `name` by its last part.
inline bool NamedBy(const char* path, const char* name)
{
    return path && std::strcmp(LastPart(path), name) == 0;
}

// While it lives, the file (as it is now: the same file under any name)
// fails from its fromWrite-th write on: every write, cut and flush of it
// fails with EIO; or (FLUSHES) only its flushes; or with ONCE only its
// fromWrite-th write, and every other call goes through.
class FailingFile : public FAULT {
public:
    static constexpr int FLUSHES = 0;
    enum Mode { FOR_GOOD, ONCE };

    FailingFile(const QString& file, int fromWrite, Mode mode = FOR_GOOD) : FAULT(RANK::FAILINGFILE)
    {
        struct stat st;
        if (::stat(QFile::encodeName(file).constData(), &st) != 0)
            return;
        dev_ = st.st_dev;
        ino_ = st.st_ino;
        failFrom_ = fromWrite;
        flushesOnly_ = fromWrite == FLUSHES && mode == FOR_GOOD;
        once_ = mode == ONCE;
        Arm();
        armed_ = true;
    }
    ~FailingFile() override { Disarm(); }

    bool armed() const { return armed_; }
    // The writes to the file so far, the failed ones included.
    int writes() const { return writes_; }

    int Before(const ASKED& c) override
    {
        if (!IsWriteCutOrFlush(c))
            return 0;
        struct stat st;
        if (!StatOfFd(c.FD, &st) || st.st_dev != dev_ || st.st_ino != ino_)
            return 0;
        if (once_)
            return IsWrite(c) && ++writes_ == failFrom_ ? EIO : 0;
        if (flushesOnly_)
            return c.WHERE == ENTRY::FLUSH ? EIO : 0;
        if (IsWrite(c) && ++writes_ >= failFrom_)
            failing_ = true;
        return failing_ ? EIO : 0;
    }

private:
    dev_t dev_ = 0;
    ino_t ino_ = 0;
    int failFrom_ = 1;
    bool flushesOnly_ = false;
    bool once_ = false;
    bool armed_ = false;
    std::atomic<int> writes_{0};
    std::atomic<bool> failing_{false};
};

// While it lives, the disk of `folder` is full: a write to a file in it
// fails with ENOSPC ("No space left on device"), as does a cut that would
// make the file longer. Files in its subfolders are not touched.
class FullFolder : public FAULT {
public:
    explicit FullFolder(const QString& folder) : FAULT(RANK::FULLFOLDER)
    {
        folder_ = QFile::encodeName(QDir(folder).canonicalPath());
        if (!folder_.endsWith('/'))
            folder_ += '/';
        Arm();
    }
    ~FullFolder() override { Disarm(); }

    int Before(const ASKED& c) override
    {
        if (!IsWrite(c) && c.WHERE != ENTRY::FTRUNCATE)
            return 0;
        const QByteArray p = QByteArray::fromStdString(c.FdPath());
        if (p.isEmpty() || !p.startsWith(folder_) || p.mid(folder_.size()).contains('/'))
            return 0;
        if (c.WHERE == ENTRY::FTRUNCATE) {
            struct stat st;
            if (!StatOfFd(c.FD, &st) || c.OFFSET <= st.st_size)
                return 0;
        }
        return ENOSPC;
    }

private:
    QByteArray folder_;   // canonical, with a '/' at its end
};

// While it lives, the disk fills under the file `name` (the last part of
// its path; the file layer's temporary for it, ".<name>.cvdtmp-XXXXXX",
// too): the file has room for `room` bytes, and a write that would take it
// past them fails with ENOSPC ("No space left on device"), as does every
// later write of it; the bytes before that write stay written.
class FillingFile : public FAULT {
public:
    FillingFile(const QString& name, qint64 room) : FAULT(RANK::FULLFOLDER), room_(room)
    {
        name_ = QFile::encodeName(name).toStdString();
        temporary_ = "." + name_ + ".cvdtmp-";
        Arm();
    }
    ~FillingFile() override { Disarm(); }

    // The writes failed so far.
    int failed() const { return failed_; }

    int Before(const ASKED& c) override
    {
        if (!IsWrite(c))
            return 0;
        const std::string& path = c.FdPath();
        if (path.empty())
            return 0;
        const char* last = LastPart(path.c_str());
        const bool named = name_ == last || (std::strncmp(last, temporary_.c_str(), temporary_.size()) == 0
                                             && std::strlen(last) == temporary_.size() + 6);
        if (!named)
            return 0;
        const off_t at = c.WHERE == ENTRY::PWRITE ? c.OFFSET : off_t(::syscall(SYS_lseek, c.FD, 0, SEEK_CUR));
        if (!full_.load() && (at < 0 || qint64(at) + qint64(c.LENGTH) <= room_))
            return 0;
        full_ = true;
        ++failed_;
        return ENOSPC;
    }

private:
    std::string name_;
    std::string temporary_;
    qint64 room_;
    std::atomic<bool> full_{false};
    std::atomic<int> failed_{0};
};

// A share that lets a user write files but not delete them: while it lives,
// removing (unlink) a file whose path ends with `suffix` fails (EROFS);
// with `alsoCut`, so does cutting such a file (ftruncate), as on a share
// that has gone read-only under it.
class UnremovableFiles : public FAULT {
public:
    UnremovableFiles(const char* suffix, bool alsoCut, int error = EROFS)
        : FAULT(RANK::UNREMOVABLE), suffix_(suffix), alsoCut_(alsoCut), error_(error)
    {
        Arm();
    }
    ~UnremovableFiles() override { Disarm(); }

    int Before(const ASKED& c) override
    {
        if (c.WHERE == ENTRY::UNLINK)
            return EndsWithSuffix(c.PATH) ? error_ : 0;
        if (c.WHERE == ENTRY::FTRUNCATE && alsoCut_) {
            const std::string& p = c.FdPath();
            return !p.empty() && EndsWithSuffix(p.c_str()) ? error_ : 0;
        }
        return 0;
    }

private:
    bool EndsWithSuffix(const char* path) const
    {
        const size_t n = std::strlen(path);
        return n >= suffix_.size() && suffix_.compare(0, std::string::npos, path + n - suffix_.size()) == 0;
    }

    std::string suffix_;
    bool alsoCut_;
    int error_;
};

// A removal whose answer was lost, and then the share gone: while it lives,
// the removal (unlink) of the file (by its last part, in its folder) is
// carried out and then reported failed (EIO), as on a share whose reply was
// lost; with `thenDrops`, from that removal on every write, cut and flush of
// a file of that folder, and the flush of the folder itself, fails with
// EIO, as once the share dropped (looks at names still answer; a
// FailingLookup beside it takes those away too).
class UnlinkLandsButFails : public FAULT {
public:
    UnlinkLandsButFails(const QString& file, bool thenDrops) : FAULT(RANK::LANDEDUNLINK), thenDrops_(thenDrops)
    {
        const QFileInfo info(file);
        name_ = QFile::encodeName(info.fileName()).toStdString();
        folder_ = QFile::encodeName(QDir(info.absolutePath()).canonicalPath());
        Arm();
    }
    ~UnlinkLandsButFails() override { Disarm(); }

    int reported() const { return reported_; }

    int Before(const ASKED& c) override
    {
        if (!dropped_.load() || !IsWriteCutOrFlush(c))
            return 0;
        const QByteArray p = QByteArray::fromStdString(c.FdPath());
        if (p.isEmpty())
            return 0;
        const bool onShare = p == folder_ || (p.startsWith(folder_ + '/') && !p.mid(folder_.size() + 1).contains('/'));
        return onShare ? EIO : 0;
    }

    int After(const ASKED& c) override
    {
        if (c.WHERE != ENTRY::UNLINK || !NamedBy(c.PATH, name_.c_str()))
            return 0;
        const char* slash = std::strrchr(c.PATH, '/');
        const std::string folder = slash ? std::string(c.PATH, size_t(slash - c.PATH)) : std::string(".");
        // The folder as it is now (realpath asks the system directly).
        char* canonical = ::realpath(folder.empty() ? "/" : folder.c_str(), nullptr);
        const bool same = canonical && folder_ == canonical;
        std::free(canonical);
        if (!same)
            return 0;
        ++reported_;
        if (thenDrops_)
            dropped_ = true;
        return EIO;
    }

private:
    std::string name_;
    QByteArray folder_;   // canonical, without a '/' at its end
    bool thenDrops_;
    std::atomic<int> reported_{0};
    std::atomic<bool> dropped_{false};
};

// A fault that counts the calls it names and fails every one of them, or
// with nth > 0 only the n-th.
class COUNTED : public FAULT {
public:
    int failed() const { return failed_; }

protected:
    COUNTED(RANK order, int nth) : FAULT(order), nth_(nth) {}
    // A call on an open file named `name` (the last part of its path):
    // counted, and `err` when it is to fail; 0 for any other call.
    int FailsNamed(const ASKED& c, const std::string& name, int err = EIO)
    {
        const std::string& p = c.FdPath();
        if (p.empty() || !NamedBy(p.c_str(), name.c_str()))
            return 0;
        return Counts() ? err : 0;
    }
    // Counts a call the fault names: whether it is to fail.
    bool Counts()
    {
        const int n = ++counted_;
        if (nth_ != 0 && n != nth_)
            return false;
        ++failed_;
        return true;
    }

private:
    int nth_;
    std::atomic<int> counted_{0};
    std::atomic<int> failed_{0};
};

// While it lives, the cuts (ftruncate) of a file named `name` (the last
// part of the open file's path) are carried out and then reported failed
// (EIO), as on a share whose reply was lost: every one, or with nth > 0
// only the n-th.
class CutLandsButFails : public COUNTED {
public:
    explicit CutLandsButFails(const char* name, int nth = 0) : COUNTED(RANK::LANDEDCUT, nth), name_(name) { Arm(); }
    ~CutLandsButFails() override { Disarm(); }

    int reported() const { return failed(); }

    int After(const ASKED& c) override
    {
        return c.WHERE == ENTRY::FTRUNCATE ? FailsNamed(c, name_) : 0;
    }

private:
    std::string name_;
};

// While it lives, renames fail with EIO and are not carried out: those from
// or onto a file named `name` (nullptr or "" for any rename), every one of
// them or, with nth > 0, only the nth.
class FailingRename : public COUNTED {
public:
    explicit FailingRename(const char* name, int nth = 0) : COUNTED(RANK::FAILINGRENAME, nth), name_(name ? name : "")
    {
        Arm();
    }
    ~FailingRename() override { Disarm(); }

    int Before(const ASKED& c) override
    {
        if (c.WHERE != ENTRY::RENAME || !c.PATH || !c.TO)
            return 0;
        if (!name_.empty() && !NamedBy(c.PATH, name_.c_str()) && !NamedBy(c.TO, name_.c_str()))
            return 0;
        return Counts() ? EIO : 0;
    }

private:
    std::string name_;
};

// While it lives, the renames onto a file named `to` (every one, or with
// nth > 0 only the n-th) fail with EIO and are not carried out.
class RenameOntoFails : public COUNTED {
public:
    explicit RenameOntoFails(const char* to, int nth = 0) : COUNTED(RANK::RENAMEONTO, nth), to_(to) { Arm(); }
    ~RenameOntoFails() override { Disarm(); }

    int Before(const ASKED& c) override
    {
        if (c.WHERE != ENTRY::RENAME || !NamedBy(c.TO, to_.c_str()))
            return 0;
        return Counts() ? EIO : 0;
    }

private:
    std::string to_;
};

// While it lives, the renames from a file named `from` that are carried out
// (every one, or with nth > 0 only the n-th) are reported failed (EIO).
class RenameLandsButFails : public COUNTED {
public:
    explicit RenameLandsButFails(const char* from, int nth = 0) : COUNTED(RANK::RENAMELANDS, nth), from_(from)
    {
        Arm();
    }
    ~RenameLandsButFails() override { Disarm(); }

    int reported() const { return failed(); }

    int After(const ASKED& c) override
    {
        if (c.WHERE != ENTRY::RENAME || !NamedBy(c.PATH, from_.c_str()))
            return 0;
        return Counts() ? EIO : 0;
    }

private:
    std::string from_;
};

// Renames that go wrong as a test plans them, for writers that must prove
// each rename by what the folder then shows: while a RENAMEPLAN lives, the
// renames of the process are counted, and the n-th one passes, fails (EIO,
// nothing renamed), or is carried out and still reports EIO, as a rename on
// a share may. Renames past the plan's end take its last outcome.
enum class OUTCOME { PASSES, FAILS, LANDSBUTFAILS };

class RENAMEPLAN : public FAULT {
public:
    RENAMEPLAN(std::initializer_list<OUTCOME> plan) : FAULT(RANK::RENAMEPLAN), plan_(plan) { Arm(); }
    ~RENAMEPLAN() override { Disarm(); }

    // The renames tried so far.
    int renames() const
    {
        std::lock_guard<std::mutex> hold(lock_);
        return count_;
    }

    int Before(const ASKED& c) override
    {
        if (c.WHERE != ENTRY::RENAME)
            return 0;
        OUTCOME o = OUTCOME::PASSES;
        {
            std::lock_guard<std::mutex> hold(lock_);
            const size_t n = size_t(count_++);
            if (!plan_.empty())
                o = n < plan_.size() ? plan_[n] : plan_.back();
        }
        if (o == OUTCOME::LANDSBUTFAILS)
            c.AFTERWARDS = EIO;
        return o == OUTCOME::FAILS ? EIO : 0;
    }

private:
    mutable std::mutex lock_;
    std::vector<OUTCOME> plan_;
    int count_ = 0;
};

// While it lives, the flushes of a file named `name` (the last part of the
// open file's path) fail with EIO: every one, or with nth > 0 only the n-th.
class FailingFlush : public COUNTED {
public:
    explicit FailingFlush(const char* name, int nth = 0) : COUNTED(RANK::FAILINGFLUSH, nth), name_(name) { Arm(); }
    ~FailingFlush() override { Disarm(); }

    int Before(const ASKED& c) override
    {
        return c.WHERE == ENTRY::FLUSH ? FailsNamed(c, name_) : 0;
    }

private:
    std::string name_;
};

// Folders whose flush is answered with an error, as some filesystems answer
// it: while a FolderFlushAnswers lives, every flush of a folder (an open
// descriptor of a directory) under the folder given, or of any folder when
// none is given, fails with the error given: EINVAL, as Linux answers for a
// filesystem that has no flush for folders (CIFS shares before Linux 4.17,
// some Ceph volumes); ENOTSUP or EOPNOTSUPP, as FUSE folders (gocryptfs)
// answer; or EIO, a disk that cannot take it. Files are flushed as always.
class FolderFlushAnswers : public FAULT {
public:
    explicit FolderFlushAnswers(int error, const QString& folder = QString()) : FAULT(RANK::FOLDERFLUSH), error_(error)
    {
        QByteArray path = folder.isEmpty() ? QByteArray() : QFile::encodeName(QDir(folder).canonicalPath());
        while (path.endsWith('/'))
            path.chop(1);
        folder_ = path.toStdString();
        Arm();
    }
    ~FolderFlushAnswers() override { Disarm(); }

    // How many flushes of a folder were failed.
    int answered() const { return answered_; }

    int Before(const ASKED& c) override
    {
        if (c.WHERE != ENTRY::FLUSH)
            return 0;
        struct stat st;
        if (!StatOfFd(c.FD, &st) || !S_ISDIR(st.st_mode))
            return 0;
        if (!folder_.empty()) {
            const std::string& p = c.FdPath();
            const bool under = p.compare(0, folder_.size(), folder_) == 0
                               && (p.size() == folder_.size() || p[folder_.size()] == '/');
            if (p.empty() || !under)
                return 0;
        }
        ++answered_;
        return error_;
    }

private:
    int error_;
    std::string folder_;   // "" any folder; else with no '/' at its end
    std::atomic<int> answered_{0};
};

// No file of this process grows past `bytes` (nor is written there) while
// the object lives: writes fail with EFBIG as on a full disk. (The system
// fails them: RLIMIT_FSIZE, its signal ignored.)
class DiskFull {
public:
    explicit DiskFull(qint64 bytes)
    {
        oldSignal_ = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &old_);
        rlimit now = old_;
        now.rlim_cur = rlim_t(bytes);
        setrlimit(RLIMIT_FSIZE, &now);
    }
    ~DiskFull()
    {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldSignal_);
    }
    DiskFull(const DiskFull&) = delete;
    DiskFull& operator=(const DiskFull&) = delete;

private:
    rlimit old_{};
    void (*oldSignal_)(int) = nullptr;
};

} // namespace iofaults

// The name the I/O-fault loop knows the folders' flushes by.
namespace folderflushfaults {
using iofaults::FolderFlushAnswers;
}
