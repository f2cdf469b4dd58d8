// Faults of files for tests of writers that must be all or nothing: a disk
// that fills up, and the memo file's append lock held by another holder.
#pragma once

#include "platform/dbf/testhook_p.h"
#include "support/seams.h"

#include <QFile>
#include <QString>

#include <csignal>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace filefaults {

// No file of this process grows past `bytes` (nor is written there) while
// the object lives: writes fail with EFBIG as on a full disk.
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

// Holds a memo file's append lock (the byte at 1,000,000,000) through an open
// file description of its own, as another workstation that is writing a
// memo text at that moment; the table engine waits for it, then gives up.
// The holder never lets go, so while it holds, the engine's waits are bounded
// to a fraction of a second (LockWaitBoundMs) instead of their 10 s.
class MemoLockedElsewhere {
public:
    static constexpr int WAITBOUNDMS = 200;

    explicit MemoLockedElsewhere(const QString& memo)
        : bound_(*cvd::dbfcore::LockWaitBoundMs())
    {
        TESTSEAMS::SET(cvd::dbfcore::LockWaitBoundMs()) = WAITBOUNDMS;
        fd_ = ::open(QFile::encodeName(memo).constData(), O_RDWR | O_CLOEXEC);
        struct flock fl = {};
        fl.l_type = F_WRLCK;
        fl.l_whence = SEEK_SET;
        fl.l_start = 1000000000;
        fl.l_len = 1;
        held_ = fd_ >= 0 && ::fcntl(fd_, F_OFD_SETLK, &fl) == 0;
    }
    ~MemoLockedElsewhere()
    {
        if (fd_ >= 0)
            ::close(fd_);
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

} // namespace filefaults
