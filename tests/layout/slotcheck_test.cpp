// A slot number outside 1..42 is a broken soft check: the test programs
// abort on it (the program logs it and reads a free slot that is not stored).
#include "layout/layoutslots.h"

#include <gtest/gtest.h>

TEST(LayoutSlotCheck, ASlotNumberOutOfRangeIsABrokenCheck)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    LAYOUTSLOTS layout;
    const LAYOUTSLOTS& read = layout;
    for (int n : {0, -1, 43}) {
        SCOPED_TRACE(n);
        EXPECT_DEATH((void)layout.AT(n), "invariant broken: a slot number from 1 to 42");
        EXPECT_DEATH((void)read.AT(n), "invariant broken: a slot number from 1 to 42");
    }
    EXPECT_TRUE(layout.AT(1).ISFREE());
    EXPECT_TRUE(read.AT(42).ISFREE());
}
