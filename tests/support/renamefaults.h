// Renames that fail, for tests of what a recovery does when the disk will
// not let it rename (EIO): the n-th rename, or every (or the n-th) rename
// from or onto a file of a given name. Header only; any test source of a
// program may include it to arm the guard. The renames themselves are
// caught where diskfaults.h is included (one source of the program), which
// defines rename, renameat and renameat2 and asks renameFails() first.
#pragma once

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace diskfaults {

struct RenameFault {
    std::atomic<bool> armed{false};
    char name[256] = {};        // empty: every rename counts
    int nth = 0;                // 0: every counted rename fails
    std::atomic<int> counted{0};
    std::atomic<int> failed{0};
};

inline RenameFault& renameFault()
{
    static RenameFault f;
    return f;
}

// The last component of a path.
inline const char* lastComponent(const char* path)
{
    const char* slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

// Whether a rename from `from` to `to` fails (errno EIO).
inline bool renameFails(const char* from, const char* to)
{
    RenameFault& f = renameFault();
    if (!f.armed.load() || !from || !to)
        return false;
    if (f.name[0] != '\0' && std::strcmp(lastComponent(from), f.name) != 0 && std::strcmp(lastComponent(to), f.name) != 0)
        return false;
    const int n = ++f.counted;
    if (f.nth != 0 && n != f.nth)
        return false;
    ++f.failed;
    errno = EIO;
    return true;
}

// While it lives, renames fail with EIO: those from or onto a file named
// `name` (its last component; nullptr or "" for any rename), every one of
// them or, with nth > 0, only the nth.
class FailingRename {
public:
    explicit FailingRename(const char* name, int nth = 0)
    {
        RenameFault& f = renameFault();
        std::snprintf(f.name, sizeof f.name, "%s", name ? name : "");
        f.nth = nth;
        f.counted = 0;
        f.failed = 0;
        f.armed = true;
    }
    ~FailingRename() { renameFault().armed = false; }
    FailingRename(const FailingRename&) = delete;
    FailingRename& operator=(const FailingRename&) = delete;

    int failed() const { return renameFault().failed; }
};

} // namespace diskfaults
