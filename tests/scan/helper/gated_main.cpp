// The scanning helper of the scanner's tests: the program's helper with a
// gate before each call into the backend that can wait.
//   CVD_SCAN_TEST_HOLD: the calls held for ever, separated by commas
//     ("sane_read,sane_cancel"): a backend that hangs in them.
//   CVD_SCAN_TEST_MARKS: a folder where each call reached leaves a file of
//     its name, and each helper a file "pid-<its process id>".
//   CVD_SCAN_TEST_ANSWER: a scan's helper sends these bytes (written in hex)
//     as its whole answer and ends, SANE never started: an answer that does
//     not keep to the messages.
#include "platform/scan/helper/scanhelper_p.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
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

// Sends the bytes written in hex on the channel (standard input) and ends.
int answerWith(const char* hex)
{
    std::string bytes;
    for (std::size_t i = 0; hex[i] && hex[i + 1]; i += 2)
        bytes.push_back(char(std::stoi(std::string(hex + i, 2), nullptr, 16)));
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = send(0, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n <= 0)
            return 1;
        done += std::size_t(n);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (const char* h = std::getenv("CVD_SCAN_TEST_HOLD"))
        g_hold = h;
    if (const char* m = std::getenv("CVD_SCAN_TEST_MARKS"))
        g_marks = m;
    mark("pid-" + std::to_string(getpid()));
    if (const char* answer = std::getenv("CVD_SCAN_TEST_ANSWER"); answer && argc == 2 && std::strcmp(argv[1], "scan") == 0)
        return answerWith(answer);
    return cvd::scan::ScanHelperMain(argc, argv, gate);
}
