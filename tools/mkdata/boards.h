// Tables of unique bingo boards.
//
// A board is the 25 fields B1..B25 of a board table record: column c (0..4)
// holds fields 5c .. 5c+4, each value an item number of that column plus
// 15 x c; field 12 (B13) is the free centre and holds 0. The centre column
// therefore shows four of its items, the other columns five.
//
// Boards are made so that no two of them share a line: a line is five fields
// (a row, a diagonal, the corners with the centre, a column), compared as the
// set of its values. With `anyPosition` a line of one board must also differ
// from every other kind of line of every other board (a third row equal to
// another board's diagonal counts as shared); otherwise lines are compared
// only with the same line of the other boards.
#pragma once

#include "tables/boardshape.h"

#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace mkdata {

using Board = BOARD;
using Line = std::array<int, BOARDROWCOUNT>;     // 0-based field indices (B1 = 0)

// Rows 1-5, diagonal from B1, diagonal from B5, corners, columns 1-5: the
// thirteen lines in this order.
const std::vector<Line>& thirteenLines();
// Rows 1-5 and the two diagonals.
const std::vector<Line>& rowAndDiagonalLines();

struct BoardSpec {
    std::array<int, 5> columnItems{15, 15, 15, 15, 15};  // usable items of each column
    int count = 1296;
    // No two boards show the same set of values in a column.
    bool distinctColumns = true;
    std::vector<Line> lines;            // lines no two boards may share
    bool anyPosition = true;
    std::uint64_t seed = 1;
};

// bboards.dbf: complete sets, 1,296 boards, no shared row, diagonal, corners
// or column.
BoardSpec standardBoardSpec();
// bboards52.dbf: the 52-box Standard set, 11, 10, 10, 10 and 11 items in the
// columns B to O, 1,296 boards, no shared row or diagonal.
BoardSpec boards52Spec();

// Makes the boards, in a random order fixed by the seed. Empty with a reason
// in *error when the request cannot be met (too few column sets, or the repair of
// shared lines does not finish).
std::optional<std::vector<Board>> makeBoards(const BoardSpec& spec, QString* error = nullptr);

// The line key of a line of a board: its five values as two-digit numbers in
// ascending order, joined ("0003173461").
QString lineKey(const Board& board, const Line& line);

} // namespace mkdata
