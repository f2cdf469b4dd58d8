// Test main for modules that draw or open windows: one QApplication on the
// offscreen platform for the whole run.
#include "main_common.h"

#include <QApplication>

int main(int argc, char** argv)
{
    testmain::Prepare(argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
