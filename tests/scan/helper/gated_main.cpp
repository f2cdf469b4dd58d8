// The scanning helper of the scanner's tests: the program's helper with a
// gate before each call into the backend that can wait.
//   CVD_SCAN_TEST_HOLD: the calls held for ever, separated by commas
//     ("sane_read,sane_cancel"): a backend that hangs in them.
//   CVD_SCAN_TEST_MARKS: a folder where each call reached leaves a file of
//     its name, and each helper a file "pid-<its process id>".
#include "platform/scan/helper/scanhelper.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace {

std::string g_hold;
std::string g_marks;

void mark(const std::string& name)
{
    if (g_marks.empty())
        return;
    const std::string path = g_marks + "/" + name;
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd >= 0)
        close(fd);
}

void gate(const char* call)
{
    mark(call);
    if (("," + g_hold + ",").find("," + std::string(call) + ",") == std::string::npos)
        return;
    for (;;)
        pause();
}

}  // namespace

int main(int argc, char** argv)
{
    if (const char* h = std::getenv("CVD_SCAN_TEST_HOLD"))
        g_hold = h;
    if (const char* m = std::getenv("CVD_SCAN_TEST_MARKS"))
        g_marks = m;
    mark("pid-" + std::to_string(getpid()));
    return cvd::scan::ScanHelperMain(argc, argv, gate);
}
