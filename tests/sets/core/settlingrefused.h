// A read of bsets.dbf that cannot be made, for the tests of the set readers:
// a dead writer's journal lies beside the table, and the settling of it that
// every opening makes first is refused, either by a lock call that fails
// (ENOLCK, as a share out of locks answers) or by another workstation whose
// roll-back of the same change stays under way past the wait.
#pragma once

#include "platform/dbf/dbf.h"
#include "support/dbhook.h"
#include "support/iofaults.h"
#include "support/seams.h"

#include <QFile>
#include <QList>
#include <QString>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/wait.h>
#include <unistd.h>

// A writer of a table killed with `records` changed on the disk (`field`
// set to "Dead" in each), its journal holding the change; true when it was
// killed so.
inline bool DeadWriterOf(const QString& table, const QList<int>& records, const QString& field)
{
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        DbSetTestHook([](const char* p) {
            if (std::strcmp(p, "unit:data-synced") == 0)
                ::kill(::getpid(), SIGKILL);
        });
        DBSERVER t(table, true);
        DBUNIT unit;
        if (!unit.BEGIN({{&t, records}}))
            _exit(1);
        DBSERVER::RECORDCHANGES changes;
        for (int r : records)
            changes.append({r, {{field, QStringLiteral("Dead")}}});
        if (!t.PUTRECORDS(changes))
            _exit(2);
        _exit(unit.COMMIT() ? 0 : 3);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
    }
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL && QFile::exists(table + ".cvdunit");
}

// A writer of bsets.dbf killed with records 1 to 5 changed on the disk (SETN
// "Dead"), its journal holding the change; true when it was killed so.
inline bool DeadWriterOfSets(const QString& bsets)
{
    return DeadWriterOf(bsets, {1, 2, 3, 4, 5}, QStringLiteral("SETN"));
}

// What refuses the settling of the dead writer's change while a
// SettlingRefused lives.
enum class REFUSAL {
    LOCKFAILS,           // the n-th lock call on the journal fails with ENOLCK, once
    ROLLBACKELSEWHERE,   // another workstation settling the change holds the journal past the wait
};

// While it lives, the openings of bsets.dbf (beside a dead writer's journal,
// DeadWriterOfSets) are refused as `how` says: the `nth` lock call on the
// journal fails (every one with nth 0), or a roll-back elsewhere holds the journal's two lock bytes,
// and the engine's 10 s waits are cut short (200 ms) meanwhile. At its end
// the journal is free again.
class SettlingRefused {
public:
    SettlingRefused(const QString& bsets, REFUSAL how, int nth = 1)
    {
        if (how == REFUSAL::LOCKFAILS) {
            failing_.emplace("bsets.dbf.cvdunit", 0, nth, ENOLCK);
            armed_ = true;
            return;
        }
        TESTSEAMS::SET(cvd::dbfcore::LockWaitBoundMs()) = 200;
        bounded_ = true;
        fd_ = ::open(QFile::encodeName(bsets + ".cvdunit").constData(), O_RDWR | O_CLOEXEC);
        struct flock fl = {};
        fl.l_type = F_WRLCK;
        fl.l_whence = SEEK_SET;
        fl.l_start = 0;
        fl.l_len = 2;
        armed_ = fd_ >= 0 && ::fcntl(fd_, F_OFD_SETLK, &fl) == 0;
    }
    ~SettlingRefused()
    {
        if (fd_ >= 0)
            ::close(fd_);
        if (bounded_)
            TESTSEAMS::DEFAULT(cvd::dbfcore::LockWaitBoundMs());
    }
    SettlingRefused(const SettlingRefused&) = delete;
    SettlingRefused& operator=(const SettlingRefused&) = delete;
    bool armed() const { return armed_; }
    // What the table engine's one telling of the refusal holds.
    static QString Told(REFUSAL how)
    {
        return how == REFUSAL::LOCKFAILS ? QString::fromLocal8Bit(std::strerror(ENOLCK))
                                         : QStringLiteral("is being undone");
    }

private:
    std::optional<iofaults::FailingLock> failing_;
    int fd_ = -1;
    bool armed_ = false;
    bool bounded_ = false;
};
