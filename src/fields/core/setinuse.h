// The set in use by a layout: what the five column records of bsets.dbf say
// about the set's completeness, and whether a layout may take it.
#pragma once

#include <array>
#include <cstddef>

// What reading a set's column records found.
struct SETREAD {
    std::array<bool, 5> FOUND{};        // column c's record was found
    int XSIZ = 0;                       // XSIZ of the column-1 record (0 without one)
    std::array<int, 5> UNUSABLE{};      // items of each found column that are not usable
    bool ANYFOUND() const { return FOUND[0] || FOUND[1] || FOUND[2] || FOUND[3] || FOUND[4]; }
};

// The layout window's view of the set: LSETCOMPLETE and NSETBOXES.
struct SETSTATE {
    bool LSETCOMPLETE = true;
    int NSETBOXES = 0;
    bool operator==(const SETSTATE&) const = default;
};

// The set's state from what was read. Complete: all five columns found,
// every item usable and column 1 not marked incomplete (XSIZ not above 0).
// NSETBOXES is column 1's XSIZ when above 0, else 0, at every load, so a set
// of 52 boxes loaded before leaves nothing behind. A missing column makes the
// set incomplete.
SETSTATE SetStateOf(const SETREAD& read);

// The usable items of the set as read: those of the columns found (a column
// holds 15 items; a missing column counts none). 75 for a complete set.
int SetItemsOf(const SETREAD& read);

// The box count of the one incomplete set a layout takes.
constexpr int SET52BOXES = 52;

// Whether a layout takes the set: complete, or a set of 52 boxes.
bool SetIsUsable(const SETSTATE& state);
