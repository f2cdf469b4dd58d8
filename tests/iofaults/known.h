// The faults the loop finds in the program as it is, each until its mend
// lands: a case whose text begins with CHANGE and holds CASE is reported
// with its cause, not failed. Empty this list as the mends land; a case
// listed here that no longer fails is simply not met.
#pragma once

#include <cstring>
#include <string>

namespace iofaultloop {

struct KNOWN {
    const char* CHANGE;
    const char* CASE;
    const char* CAUSE;
};

inline constexpr KNOWN kKnownFaults[] = {
    {"", "", ""},
};

// The cause of a known fault, or nullptr.
inline const char* KnownFault(const std::string& fault)
{
    for (const KNOWN& k : kKnownFaults)
        if (k.CHANGE[0] && fault.rfind(std::string(k.CHANGE) + " ", 0) == 0 && fault.find(k.CASE) != std::string::npos)
            return k.CAUSE;
    return nullptr;
}

} // namespace iofaultloop
