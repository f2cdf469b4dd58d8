// Test main for modules without windows.
#include "main_common.h"

int main(int argc, char** argv)
{
    testmain::Prepare(argc, argv);
    return RUN_ALL_TESTS();
}
