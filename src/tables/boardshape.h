// The shape of a bingo board, named once: 25 squares in 5 columns (B, I, N,
// G, O) of 5 rows, counted column by column from 1, the centre square (13)
// free. The board tables store a board in this order (B1 .. B25), the card
// grids show it and the dealing fills it.
#pragma once

#include <array>

constexpr int BOARDCOLUMNCOUNT = 5;
constexpr int BOARDROWCOUNT = 5;
constexpr int BOARDSQUARES = BOARDCOLUMNCOUNT * BOARDROWCOUNT;
// The free centre square, 1-based (index 12).
constexpr int FREESQUARE = (BOARDSQUARES + 1) / 2;

// One board's values, square 1 first (B1 .. B25 of a board record).
using BOARD = std::array<int, BOARDSQUARES>;
