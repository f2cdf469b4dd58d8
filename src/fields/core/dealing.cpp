#include "fields/core/dealing.h"

BOARDPLACE BoardPlace(int square, int value)
{
    if (square < 1 || square > BOARDSQUARES || square == FREESQUARE)
        return {0, 0};
    const int column = (square - 1) / 5 + 1;
    return {column, value - 15 * (column - 1)};
}
