// Renames that go wrong as a test plans them, for writers that must prove
// each rename by what the folder then shows: while a RENAMEPLAN lives, the
// renames of the process are counted, and the n-th one passes, fails (EIO,
// nothing renamed), or is carried out and still reports EIO, as a rename on
// a share may. Renames past the plan's end take its last outcome.
//
// It defines rename, renameat and renameat2 for the test program (the
// program's libraries, linked into it statically, call these in place of the
// C library's). Include it in ONE source file of a test program that
// includes neither iofaults.h nor diskfaults.h, which define them too.
#pragma once

#include <atomic>
#include <cerrno>
#include <initializer_list>
#include <mutex>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

#include <fcntl.h>

namespace renameplan {

enum class OUTCOME { PASSES, FAILS, LANDSBUTFAILS };

struct State {
    std::atomic<bool> armed{false};
    std::mutex lock;
    std::vector<OUTCOME> plan;
    int count = 0;
};

inline State& state()
{
    static State s;
    return s;
}

// The outcome of the next rename (PASSES while no plan lives).
inline OUTCOME next()
{
    State& s = state();
    if (!s.armed.load())
        return OUTCOME::PASSES;
    std::lock_guard<std::mutex> hold(s.lock);
    const size_t n = size_t(s.count++);
    if (s.plan.empty())
        return OUTCOME::PASSES;
    return n < s.plan.size() ? s.plan[n] : s.plan.back();
}

class RENAMEPLAN {
public:
    RENAMEPLAN(std::initializer_list<OUTCOME> plan)
    {
        State& s = state();
        std::lock_guard<std::mutex> hold(s.lock);
        s.plan = plan;
        s.count = 0;
        s.armed = true;
    }
    ~RENAMEPLAN() { state().armed = false; }
    RENAMEPLAN(const RENAMEPLAN&) = delete;
    RENAMEPLAN& operator=(const RENAMEPLAN&) = delete;

    // The renames tried so far.
    int renames() const
    {
        std::lock_guard<std::mutex> hold(state().lock);
        return state().count;
    }
};

} // namespace renameplan

extern "C" {
int renameplanRename(const char* from, const char* to) __asm__("rename");
int renameplanRenameat(int fromDir, const char* from, int toDir, const char* to) __asm__("renameat");
int renameplanRenameat2(int fromDir, const char* from, int toDir, const char* to, unsigned flags) __asm__("renameat2");
}

int renameplanRenameat2(int fromDir, const char* from, int toDir, const char* to, unsigned flags)
{
    const renameplan::OUTCOME o = renameplan::next();
    if (o == renameplan::OUTCOME::FAILS) {
        errno = EIO;
        return -1;
    }
    const int r = int(::syscall(SYS_renameat2, fromDir, from, toDir, to, flags));
    if (r == 0 && o == renameplan::OUTCOME::LANDSBUTFAILS) {
        errno = EIO;
        return -1;
    }
    return r;
}

int renameplanRenameat(int fromDir, const char* from, int toDir, const char* to)
{
    return renameplanRenameat2(fromDir, from, toDir, to, 0);
}

int renameplanRename(const char* from, const char* to)
{
    return renameplanRenameat2(AT_FDCWD, from, AT_FDCWD, to, 0);
}
