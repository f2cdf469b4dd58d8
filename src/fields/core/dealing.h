// The dealing of a printed board: the 25 squares of a card grid, in board
// order, from one record of the board queue (values B1..B25) and the five
// column arrays of the set in use (its usable items in item order).
#pragma once

#include "tables/boardshape.h"

#include <QList>

#include <array>

// Where square `square` (1-25) finds its item for the record value `value`:
// the column (1-5) and the 1-based position in that column's array, value
// less 15 for each column before it. The free square (13) has column 0.
struct BOARDPLACE {
    int COLUMN = 0;
    int POSITION = 0;
    bool operator==(const BOARDPLACE&) const = default;
};
BOARDPLACE BoardPlace(int square, int value);

// The 25 items of the board: each square but the free one takes its column
// array's item at its place; a value that names no usable item of its column
// (0, negative, beyond the column) deals `blank` there and never indexes past
// the column. The free square gets `free`.
template <typename ITEM>
QList<ITEM> DealBoardItems(const BOARD& values, const std::array<QList<ITEM>, 5>& columns,
                           const ITEM& free, const ITEM& blank)
{
    QList<ITEM> items;
    items.reserve(BOARDSQUARES);
    for (int square = 1; square <= BOARDSQUARES; ++square) {
        if (square == FREESQUARE) {
            items.append(free);
            continue;
        }
        const BOARDPLACE p = BoardPlace(square, values[size_t(square - 1)]);
        const QList<ITEM>& column = columns[size_t(p.COLUMN - 1)];
        items.append(p.POSITION >= 1 && p.POSITION <= column.size() ? column.at(p.POSITION - 1) : blank);
    }
    return items;
}
