// cvd_e2e_setlisters <data folder> <listers> <ready file> [sets]
//
// A set library of many sets (`sets` more are added first, each as the set
// manager adds one), and other workstations with the set manager open, filling its list of sets
// again and again: `listers` processes, each listing the sets of the data
// folder's bsets.dbf (as the set manager fills its list) in a loop with no
// pause, so that at every moment one of them is reading the table. The
// ready file is made once every lister has listed the sets once. They run
// until this program is ended (SIGTERM), and then end with it. Each prints
// how many lists it made and how many came back empty (a wait given up).
#include "platform/files/files.h"
#include "sets/core/setmanager.h"

#include <QCoreApplication>
#include <QFile>
#include <QString>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {
volatile std::sig_atomic_t g_stop = 0;
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 4 && argc != 5) {
        std::fprintf(stderr, "usage: cvd_e2e_setlisters <data folder> <listers> <ready file> [sets]\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const int listers = std::atoi(argv[2]);
    int ready[2];
    if (listers < 1 || ::pipe(ready) != 0)
        return 2;
    SetDataFolder(folder);
    const int sets = argc == 5 ? std::atoi(argv[4]) : 0;
    for (int s = 1; s <= sets; ++s) {
        QString told;
        if (!ADDSET(QStringLiteral("Library set %1").arg(s, 3, 10, QLatin1Char('0')), TEXTONLY, &told)) {
            std::fprintf(stderr, "cvd_e2e_setlisters: set %d not added: %s\n", s, qPrintable(told));
            return 1;
        }
    }
    std::vector<pid_t> pids;
    for (int i = 0; i < listers; ++i) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            std::signal(SIGTERM, [](int) { g_stop = 1; });
            long lists = 0, empty = 0;
            bool told = false;
            while (!g_stop) {
                QString fault;
                const QStringList names = FillSetList(&fault);
                ++lists;
                if (names.isEmpty())
                    ++empty;
                else if (!told) {
                    (void)!::write(ready[1], "r", 1);
                    told = true;
                }
            }
            std::printf("lister %d: %ld lists, %ld empty\n", i + 1, lists, empty);
            std::fflush(stdout);
            ::_exit(0);
        }
        pids.push_back(pid);
    }
    ::close(ready[1]);
    for (int i = 0; i < listers; ++i) {
        char c = 0;
        if (::read(ready[0], &c, 1) != 1)
            return 1;
    }
    QFile made(QString::fromLocal8Bit(argv[3]));
    if (!made.open(QIODevice::WriteOnly))
        return 1;
    made.close();
    std::signal(SIGTERM, [](int) { g_stop = 1; });
    while (!g_stop)
        ::pause();
    for (const pid_t pid : pids)
        ::kill(pid, SIGTERM);
    for (const pid_t pid : pids)
        ::waitpid(pid, nullptr, 0);
    return 0;
}
