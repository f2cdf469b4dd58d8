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
    // The loop copies the folder a kill left for each opening it tries: the
    // journals of the restore and of the start-up's move name their files
    // by file number as well as by name, and a copy has other numbers, so
    // the copy's opening refuses the journal (told, nothing moved). The
    // folder itself is settled whole: the restore's and the move's own kill
    // tests reopen it in place.
    {"restore killed at call ", "", "after a sound opening", "loop: a copied folder's file numbers (restore journal)"},
    {"backup killed at call ", "", "after a sound opening", "loop: a copied folder's file numbers (backup journal)"},
    {"start-up merge killed at move:", "", "after a sound opening", "loop: a copied folder's file numbers (move journal)"},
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
