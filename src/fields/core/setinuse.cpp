#include "fields/core/setinuse.h"

SETSTATE SetStateOf(const SETREAD& read)
{
    SETSTATE s;
    s.NSETBOXES = read.FOUND[0] && read.XSIZ > 0 ? read.XSIZ : 0;
    s.LSETCOMPLETE = s.NSETBOXES == 0;
    for (std::size_t c = 0; c < read.FOUND.size(); ++c) {
        if (!read.FOUND[c] || read.UNUSABLE[c] > 0)
            s.LSETCOMPLETE = false;
    }
    return s;
}

bool SetIsUsable(const SETSTATE& state)
{
    return state.LSETCOMPLETE || state.NSETBOXES == SET52BOXES;
}
