// The caller's session hold on a data folder, by hand.
//
// Usage: stress_sessionhold <data folder> [seconds]    (0)
//   Takes the session's lock (HoldSession) as a caller opening on that
//   folder does, prints what it came to (held, or the refusal's text), and
//   keeps it `seconds` before it lets go. Exit code 0 when held.
#include "caller/core/sessionhold.h"
#include "platform/files/files.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <data folder> [seconds]\n", argv[0]);
        return 2;
    }
    QString folder = QString::fromLocal8Bit(argv[1]);
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    SetDataFolder(folder);
    LockFileHold hold;
    const SessionHoldOutcome r = HoldSession(hold);
    if (!r.held()) {
        std::printf("refused: %s\n%s\n", qPrintable(r.title), qPrintable(r.text));
        return 1;
    }
    std::printf("held\n");
    std::fflush(stdout);
    if (argc > 2)
        ::sleep(unsigned(std::atoi(argv[2])));
    return 0;
}
