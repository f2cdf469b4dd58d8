// Add New and Copy to new set beside a busy second workstation, by hand.
//
// Usage: stress_addbeside [rounds] [sets]    (300 20)
//   A data folder of `sets` sets; a child process (the other workstation)
//   opens the set list, reads a set and saves it, again and again, until
//   this one is done; this one adds `rounds` sets (ADDSET, as Add New) and
//   then copies `rounds` sets (COPYSET, as Copy to new set). Prints how
//   many of each were refused, and the first few refusals' words. Exit
//   code 0 when none was refused.
#include "support/seams.h"
#include "platform/dbf/dbf.h"
#include "platform/files/files.h"
#include "platform/sys/error.h"
#include "platform/sys/sys.h"
#include "sets/core/setmanager.h"
#include "sets/core/setstore.h"
#include "tables/structures.h"

#include <QTemporaryDir>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QString S(const char* s) { return QString::fromUtf8(s); }

void MakeSets(const QString& folder, int sets)
{
    const QString path = folder + S("/bsets.dbf");
    if (!DBSERVER::CREATE(path, BsetsStructure()))
        std::abort();
    DBSERVER t(path, false);
    for (int s = 0; s < sets; ++s)
        for (int c = 1; c <= 5; ++c) {
            DBSERVER::FIELDVALUES v{{S("SETN"), s == 0 ? S("Numbers (default)") : S("Set %1").arg(s, 3, 10, QLatin1Char('0'))},
                                    {S("SETC"), QString::number(c)}};
            for (int i = 1; i <= 15; ++i) {
                v.append({S("TO%1").arg(i), S("Arial 14 1 0 0 0 0 0")});
                v.append({S("TT%1").arg(i), QString::number(15 * (c - 1) + i)});
            }
            if (!t.APPEND() || !t.PUTRECORD(v))
                std::abort();
        }
    t.COMMIT();
    t.CLOSE();
}

// The other workstation: opens the list, reads a set and saves it, for good.
[[noreturn]] void Busy()
{
    for (int round = 0;; ++round) {
        QString fault;
        const QStringList names = FillSetList(&fault);
        const QString name = S("Set %1").arg(1 + round % 5, 3, 10, QLatin1Char('0'));
        const LOADEDSET set = GETSET(name);
        if (set.ISREAD()) {
            SETCOLUMNS cols = set.COLUMNS;
            cols[0][1].TEXT = S("saved %1").arg(round);
            (void)SAVESET(set.SETN, set.RECORDS, cols);
        }
        (void)names;
    }
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 300;
    const int sets = argc > 2 ? std::atoi(argv[2]) : 20;
    QTemporaryDir dir;
    SetDataFolder(dir.path() + S("/"));
    TESTSEAMS::SET(ErrorLogFolder()) = dir.path();
    TESTSEAMS::SET(ErrorUi()) = [](const ERRORINFO& e) {
        std::fprintf(stderr, "error: %s\n", qPrintable(e.DESCRIPTION));
        return e.CANDEFAULT ? ErrorChoice::Ignore : ErrorChoice::Quit;
    };
    QStringList warned;
    TESTSEAMS::SET(WarningUi()) = [&warned](const QString& t, const QString& x) { warned << t + ": " + x; };
    SETEXCLUSIVE(false);
    SETDELETED(true);
    MakeSets(dir.path(), sets);
    const SETCOLUMNS cols = GETSET(S("Set 001")).COLUMNS;
    std::fflush(nullptr);
    const pid_t other = fork();
    if (other == 0)
        Busy();
    int addsRefused = 0, copiesRefused = 0, told = 0;
    auto tell = [&](const char* what, int round, const QString& why) {
        if (told++ < 5)
            std::printf("%s %d refused: %s\n", what, round, qPrintable(why));
    };
    for (int r = 0; r < rounds; ++r) {
        QString why;
        if (!ADDSET(S("Added %1").arg(r), TEXTONLY, &why)) {
            ++addsRefused;
            tell("add", r, why);
        }
    }
    for (int r = 0; r < rounds; ++r) {
        warned.clear();
        if (!COPYSET(S("Copied %1").arg(r), cols).OK) {
            ++copiesRefused;
            tell("copy", r, warned.join(S(" / ")));
        }
    }
    ::kill(other, SIGKILL);
    int status = 0;
    waitpid(other, &status, 0);
    std::printf("adds refused: %d of %d\ncopies refused: %d of %d\n", addsRefused, rounds, copiesRefused, rounds);
    return addsRefused + copiesRefused == 0 ? 0 : 1;
}
