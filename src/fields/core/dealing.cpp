/*
 * Finds a square's column and position from its queue value: square 7, value 20 gives column 2,
 * position 5.
 */
#include "fields/core/dealing.h"

#include "platform/sys/softcheck.h"

BOARDPLACE BoardPlace(int square, int value)
{
    if (!CVD_CHECK(square >= 1 && square <= BOARDSQUARES, "a board square from 1 to 25") || square == FREESQUARE)
        return {0, 0};
    const int column = (square - 1) / 5 + 1;
    return {column, value - 15 * (column - 1)};
}
