/*
 * Reduces what was read of a set's five column records to the layout's view of the set: whether it
 * is complete, its box count, its usable items and whether a layout may take it.
 */
#include "fields/core/setinuse.h"

#include <algorithm>

SETSTATE SetStateOf(const SETREAD& read)
{
    SETSTATE s;
    // The box count needs column 1's record; a positive XSIZ there also leaves the set incomplete.
    s.NSETBOXES = read.FOUND[0] && read.XSIZ > 0 ? read.XSIZ : 0;
    s.LSETCOMPLETE = s.NSETBOXES == 0;
    for (std::size_t c = 0; c < read.FOUND.size(); ++c) {
        if (!read.FOUND[c] || read.UNUSABLE[c] > 0)
            s.LSETCOMPLETE = false;
    }
    return s;
}

int SetItemsOf(const SETREAD& read)
{
    constexpr int columnItems = 15;
    int items = 0;
    for (std::size_t c = 0; c < read.FOUND.size(); ++c) {
        if (read.FOUND[c])
            items += std::max(0, columnItems - read.UNUSABLE[c]);
    }
    return items;
}

bool SetIsUsable(const SETSTATE& state)
{
    return state.LSETCOMPLETE || state.NSETBOXES == SET52BOXES;
}
