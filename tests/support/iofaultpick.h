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
    // The picked call as iofaults.h shows a call ("flush /…/layout.dbf"),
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

#endif // CVD_TESTS_SUPPORT_IOFAULTPICK_H
