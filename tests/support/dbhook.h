// The table engine's test hook, for crash and all-or-nothing tests of its
// writers: DbSetTestHook installs any callable that the engine calls at the
// named points of its writes, where a test may stop (throw out of, or kill)
// the writer or damage its files. The engine's points call its seam alone
// (platform/dbf/testhook_p.h), which the test mains put back after each
// test; the callable lives here.
//
// The named points:
//   append:record-written
//   pack:records-written, pack:files-written
//   zap:records-written, zap:files-written
//   copy:records-written, copy:files-written
//   create:files-written
//   replace:written, replace:journal, replace:memo-renamed, replace:table-renamed
//   move:journal, move:memo-renamed, move:table-renamed
//   putrecord:memo-written, putrecord:record-written
//   unit:journal-made (a journal made, still empty, its pointers written), unit:journal-written,
//     unit:data-synced, unit:committed (a change of several records);
//     over two folders also unit:commit-noted (the commit note on the disk, the deciding
//     journal still there) and unit:retired (every journal retired, the note still there)
//   rollback:written (a dead writer's change put back by its next opener, its journals
//     still there); over two folders then rollback:noted (the notes for the folders
//     other than the shared one written)
//   open:header-unfit (a shared open read a header that does not fit the file)
//   lock:waiting (a wait for a lock held elsewhere, at each try that failed)
//   settle:image-written (a dead writer's table put back, by the opener settling it)
//   settle:waiting (a reader's wait for another opener settling a dead writer's change, at each try)
//   settle:journal-found (a journal beside a table found by an opener, before it is followed to the
//     file it is: its writer may remove it at that moment, and the next writer make its own)
#pragma once

#include "platform/dbf/testhook_p.h"
#include "support/seams.h"

#include <csignal>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>

#include <sys/wait.h>
#include <unistd.h>

namespace dbhook {

inline std::function<void(const char* point)>& installed()
{
    static std::function<void(const char* point)> hook;
    return hook;
}

inline void callInstalled(const char* point)
{
    if (auto& hook = installed())
        hook(point);
}

} // namespace dbhook

// Installs the hook (none: nullptr) until the end of the test, replacing the
// one installed before.
inline void DbSetTestHook(std::function<void(const char* point)> hook)
{
    dbhook::installed() = std::move(hook);
    if (dbhook::installed())
        TESTSEAMS::SET(cvd::dbfcore::DbWriteHook()) = &dbhook::callInstalled;
    else
        TESTSEAMS::DEFAULT(cvd::dbfcore::DbWriteHook());
}

// Runs fn in a child that is killed at the hit-th pass of the point; true
// when it was killed there.
inline bool KilledAt(const std::string& point, int hit, const std::function<void()>& fn)
{
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        static std::string wanted;
        static int left = 0;
        wanted = point;
        left = hit;
        DbSetTestHook([](const char* p) {
            if (wanted == p && --left <= 0)
                ::kill(::getpid(), SIGKILL);
        });
        fn();
        ::_exit(0);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
    }
    return WIFSIGNALED(status);
}
