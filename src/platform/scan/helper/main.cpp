// The program's scanning helper, installed beside the program.
#include "platform/scan/helper/scanhelper_p.h"

int main(int argc, char** argv)
{
    return cvd::scan::ScanHelperMain(argc, argv, [](const char*) {});
}
