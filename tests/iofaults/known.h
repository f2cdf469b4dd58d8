// The faults the loop finds in the program as it is, each until its mend
// lands: a case whose text begins with CHANGE, holds CASE (the call failed
// or the kill point) and holds FOUND (what was broken or told; "" for any)
// is reported with its cause ("[ known    ]" lines) and does not fail the
// test. Take an entry out when its mend lands: the cases it covered then
// fail again if the mend missed one.
#pragma once

#include <cstring>
#include <string>

namespace iofaultloop {

struct KNOWN {
    const char* CHANGE;
    const char* CASE;
    const char* FOUND;
    const char* CAUSE;
};

inline constexpr KNOWN kKnownFaults[] = {
    // A failed look, read, lock or close that the opening after a kill asks
    // again (or does not need), while a journal of the merge's work table or
    // of the pack stays: the folder ends whole, but the failed call is told
    // nowhere.
    {"start-up merge killed at replace:", "", "a call failed and nothing was told", "failed call asked again, not told"},
    {"set delete killed at replace:", "(lock ", "a call failed and nothing was told", "failed lock asked again, not told"},

    // The settings step reports nothing to its caller (its failures go to
    // boxes), so the loop counts it done whatever it told.
    {"settings step", "", "told done, but the change is not there | told: done  error: ",
     "settings step: its outcome is not reported to the loop (the failure was told)"},
    {"settings step killed at", "", "the change was lost | told: done  error: ",
     "settings step: its outcome is not reported to the loop (the failure was told)"},

    // A picture renamed by letter case goes through a hidden name in two
    // renames with no journal: a second rename that fails for good, or a
    // kill between them, leaves it under assets\.rename-<name> (told where
    // it is when the program lives).
    {"picture rename by letter case", "rename Lion.bmp", "", "picture rename by letter case: two renames, no journal"},

    // A folder's flush after the rename that put a file in place fails and
    // is not told: the file layer's copy, the engine's replacement and move.
    {"picture import", "(flush assets)", "nothing was told", "folder flush after a copy's rename unchecked"},
    {"caller refill", "(flush case", "nothing was told", "folder flush after a replacement's rename unchecked"},
    {"board queue fill", "(flush case", "nothing was told", "folder flush after a replacement's rename unchecked"},
    {"start-up install", "(flush case", "nothing was told", "folder flush after a move's rename unchecked"},
    {"start-up merge", "(flush ", "nothing was told", "flush of a file the merge then discards, not told"},
    // A close that fails after the write it ends is not told: the merge's
    // work table, the queue after a deal's write (not flushed per board).
    {"start-up merge", "(close nustru", "nothing was told", "failed close of the work table not told"},
    {"board deal", "(close boards.dbf)", "nothing was told", "failed close after a deal not told"},
};

// The cause of a known fault, or nullptr.
inline const char* KnownFault(const std::string& fault)
{
    for (const KNOWN& k : kKnownFaults)
        if (fault.rfind(std::string(k.CHANGE), 0) == 0 && fault.find(k.CASE) != std::string::npos
            && fault.find(k.FOUND) != std::string::npos)
            return k.CAUSE;
    return nullptr;
}

} // namespace iofaultloop
