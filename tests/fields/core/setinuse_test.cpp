// The state of the set in use from what its column records gave.
#include "fields/core/setinuse.h"

#include <gtest/gtest.h>

namespace {

TEST(SetInUse, CompletenessAndBoxCountOfEachLoad)
{
    const std::array<bool, 5> all{true, true, true, true, true};
    struct CASE {
        const char* name;
        SETREAD read;
        SETSTATE state;
        bool usable;
    } cases[] = {
        {"complete", {all, 0, {}}, {true, 0}, true},
        {"marked incomplete", {all, 60, {}}, {false, 60}, false},
        {"52 boxes", {all, 52, {}}, {false, 52}, true},
        {"52 boxes with a dropped item", {all, 52, {0, 0, 1, 0, 0}}, {false, 52}, true},
        {"dropped items", {all, 0, {0, 2, 0, 0, 0}}, {false, 0}, false},
        {"negative XSIZ", {all, -1, {}}, {true, 0}, true},
        {"missing column 4", {{true, true, true, false, true}, 0, {}}, {false, 0}, false},
        // Column 1 carries XSIZ: without it the set is not one of 52 boxes.
        {"missing column 1", {{false, true, true, true, true}, 52, {}}, {false, 0}, false},
        {"no record", {{}, 0, {}}, {false, 0}, false},
    };
    for (const CASE& c : cases) {
        EXPECT_EQ(SetStateOf(c.read), c.state) << c.name;
        EXPECT_EQ(SetIsUsable(SetStateOf(c.read)), c.usable) << c.name;
    }
}

} // namespace
