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
    {"", "", "", nullptr},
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
