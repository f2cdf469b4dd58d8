// A file call failed by what it is, on top of iofaults.h: while a PICKEDFAULT
// lives, the file calls under a folder are counted as an IOFAULTS counts
// them, and the n-th call of one kind on one file ("the 1st flush of
// layout.dbf") fails, that call alone (ONCE) or from it on (FORGOOD, as
// iofaults.h says), however many other calls come before it. A test names
// the call it means, never its index among all the calls of an earlier run:
// how many calls a change makes is not the same from run to run (the file
// layer keeps a folder's listing only when it was made well after the
// folder's last change, so a run that goes slower lists the folder again
// where a faster one does not).
//
// The one source of a test program that defines the C library's calls
// defines IOFAULTS_CALLS and includes this header in place of iofaults.h:
// the calls it defines then ask the pick before iofaults.h counts each call.
// Every other source includes it plainly. A pick whose calls were defined
// without it is never met, and a test that checks met() says so.
#if defined(IOFAULTS_CALLS) && !defined(CVD_TESTS_SUPPORT_IOFAULTS_CALLS)
#define CVD_TESTS_SUPPORT_IOFAULTPICK_CALLS_HERE
#undef IOFAULTS_CALLS
#endif

#ifndef CVD_TESTS_SUPPORT_IOFAULTPICK_H
#define CVD_TESTS_SUPPORT_IOFAULTPICK_H

#include "support/iofaults.h"

#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace iofaults {

// A call by what it is: the NTH (from 1) call of KIND ("flush", "stat", …,
// as iofaults.h names the kinds) on FILE, counted from the start of the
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

// Whether the path is the file FILE names.
inline bool NamesFile(const std::string& path, const std::string& file)
{
    if (file.find('/') != std::string::npos)
        return path == file;
    const size_t slash = path.rfind('/');
    return path.compare(slash == std::string::npos ? 0 : slash + 1, std::string::npos, file) == 0;
}

// Whether a call of `kind` on the path(s) is of the kind and the file the
// pick counts.
inline bool IsOf(const PICK& p, const char* kind, const std::string& path, const std::string& other)
{
    return p.KIND == kind && (NamesFile(path, p.FILE) || (!other.empty() && NamesFile(other, p.FILE)));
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

struct PickState {
    std::mutex lock;
    bool armed = false;
    PICK pick;
    int seen = 0;   // the calls of the pick's kind and file so far
    int at = 0;     // the picked call's place among all the calls counted; 0: not met
};

inline PickState& pickState()
{
    static PickState p;
    return p;
}

// fails() of iofaults.h with the pick asked first: the picked call is made
// the one iofaults.h fails. The pick and the count are held together, so a
// call of another thread cannot come between them.
inline bool pickedFails(const char* kind, const std::string& path, const std::string& other = std::string())
{
    State& s = state();
    if (!s.armed.load())
        return false;
    PickState& p = pickState();
    const std::lock_guard<std::mutex> hold(p.lock);
    if (p.armed && p.at == 0 && (inFolder(path.c_str()) || (!other.empty() && inFolder(other.c_str())))
        && IsOf(p.pick, kind, path, other) && ++p.seen == p.pick.NTH) {
        s.failAt = s.count.load() + 1;
        p.at = s.failAt;
    }
    return fails(kind, path, other);
}

inline bool pickedFailsFd(const char* kind, int fd)
{
    if (!state().armed.load())
        return false;
    return pickedFails(kind, pathOf(fd));
}

inline bool pickedFailsAt(const char* kind, int dirfd, const char* path)
{
    if (!state().armed.load())
        return false;
    return pickedFails(kind, absolute(dirfd, path));
}

// While it lives, the file calls under `folder` are counted (as an IOFAULTS
// with nothing to fail counts them) and the picked call fails with `error`,
// once or for good; calls on the file of the folder named `spared` are
// counted but pass.
class PICKEDFAULT {
public:
    PICKEDFAULT(const QString& folder, PICK pick, MODE mode, const char* spared = "", int error = EIO)
        : faults_(folder, 0, mode, spared, error)
    {
        PickState& p = pickState();
        const std::lock_guard<std::mutex> hold(p.lock);
        p.pick = std::move(pick);
        p.seen = 0;
        p.at = 0;
        p.armed = true;
    }
    ~PICKEDFAULT()
    {
        PickState& p = pickState();
        const std::lock_guard<std::mutex> hold(p.lock);
        p.armed = false;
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
    // The picked call as iofaults.h shows a call ("flush /…/layout.dbf"),
    // "" when it did not come.
    std::string picked() const { return place() == 0 ? std::string() : faults_.call(place()); }
    // What was picked, and what came of it, for the message of a test.
    std::string told() const
    {
        PickState& p = pickState();
        std::string pick;
        {
            const std::lock_guard<std::mutex> hold(p.lock);
            pick = Describe(p.pick);
        }
        if (place() == 0)
            return pick + ": no such call among the " + std::to_string(faults_.calls()) + " counted";
        return pick + ": call " + std::to_string(place()) + ", " + picked() + (met() ? ", failed" : ", not failed");
    }
    const IOFAULTS& faults() const { return faults_; }

private:
    int place() const
    {
        PickState& p = pickState();
        const std::lock_guard<std::mutex> hold(p.lock);
        return p.at;
    }

    IOFAULTS faults_;
};

} // namespace iofaults

#endif // CVD_TESTS_SUPPORT_IOFAULTPICK_H

// The C library's calls of iofaults.h, each asking the pick first.
#if defined(CVD_TESTS_SUPPORT_IOFAULTPICK_CALLS_HERE)
#undef CVD_TESTS_SUPPORT_IOFAULTPICK_CALLS_HERE
#define IOFAULTS_CALLS
#define fails pickedFails
#define failsFd pickedFailsFd
#define failsAt pickedFailsAt
#include "support/iofaults.h"
#undef fails
#undef failsFd
#undef failsAt
#endif
