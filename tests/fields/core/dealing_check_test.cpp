// A square outside the board's 25 is a broken soft check of the dealing: the
// test programs abort on it (the program logs it and deals nothing there).
#include "fields/core/dealing.h"

#include <gtest/gtest.h>

TEST(BoardDealingCheck, ASquareOutsideTheBoardIsABrokenCheck)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (int square : {0, -3, 26}) {
        SCOPED_TRACE(square);
        EXPECT_DEATH((void)BoardPlace(square, 5), "invariant broken: a board square from 1 to 25");
    }
    EXPECT_EQ(BoardPlace(FREESQUARE, 33), (BOARDPLACE{0, 0}));
}
