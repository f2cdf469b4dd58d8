// The card grid's printed board.
#pragma once

#include "render/card_grid.h"

#include <QList>
#include <QString>

#include <array>
#include <optional>

class CARDOWNER;

// The card's 25 items for a dealt board (values item + 15 x (column - 1));
// the centre square is the free-space picture (the grid's CFREE in "assets\"
// when it exists, else "assets\freespot.bmp"). An empty board for none.
BOARDARRAY DealtBoardItems(const std::optional<BOARD>& board, const CARDOWNER& set,
                           const QString& cfree);

// A card grid's sample board as places in the set's columns (what the layout
// model keeps of the board its control dealt): for each of the 25 squares
// the place of its item in its column of the set (0-based), -1 for a square
// without one and for the free centre.
QList<int> SampleBoardPlaces(const BOARDARRAY& board, const CARDOWNER& set);
