// The set list an operator opens many times a day (FillSetList: the sets
// table held for one read, its names listed in the order of usets.ntx),
// on a shared bsets.dbf of `sets` sets of five column records each.
//
// Usage:
//   bench_setlist list [sets] [lists] [rounds]    (303 50 5)
//       `lists` lists in a row, in `rounds` rounds; the median time of a
//       list. For counting instructions from outside (callgrind), give one
//       round: the table is made once, before the first list.
//   bench_setlist beside [listers] [seconds] [sets]    (1 5 303)
//       `listers` other processes fill the list in a loop while this one
//       saves a set (five records locked and rewritten as one change, as the
//       set window saves) again and again: the saves done, refused, and the
//       median and longest time of a save.
//   bench_setlist adds [listers] [seconds] [sets]    (6 5 303)
//       the same with this one adding a set (the set add's one change that
//       appends five records) again and again beside the listers.
//   bench_setlist lists [savers] [seconds] [sets]    (2 5 303)
//       `savers` other processes save a set each (as above) again and
//       again, back to back, while this one fills the list: the lists done,
//       refused, and the median and longest time of a list.
#include "support/seams.h"
#include "median.h"
#include "platform/dbf/dbf.h"
#include "platform/files/files.h"
#include "platform/sys/error.h"
#include "sets/core/setmanager.h"
#include "tables/structures.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <csignal>
#include <functional>
#include <cstdio>
#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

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

DBSERVER::RECORDCHANGES SetSave(int round)
{
    DBSERVER::RECORDCHANGES c;
    for (int r = 1; r <= 5; ++r) {
        DBSERVER::FIELDVALUES v;
        for (int i = 1; i <= 15; ++i)
            v.append({S("TT%1").arg(i), S("item %1 of column %2, save %3").arg(i).arg(r).arg(round)});
        c.append({r, v});
    }
    return c;
}

int List(int sets, int lists, int rounds)
{
    std::vector<double> ms;
    for (int r = 0; r < rounds; ++r) {
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < lists; ++i) {
            QString fault;
            const QStringList names = FillSetList(&fault);
            if (names.size() != sets) {
                std::fprintf(stderr, "list %d: %d names of %d (%s)\n", i, int(names.size()), sets, qPrintable(fault));
                return 1;
            }
        }
        ms.push_back(double(timer.nsecsElapsed()) / 1e6 / lists);
    }
    std::printf("sets %d, %d lists x %d rounds: median %.3f ms a list\n", sets, lists, rounds, Median(ms));
    return 0;
}

// What a round of `what` came to: its times, and the refusals.
struct Rounds {
    std::vector<double> ms;
    int refused = 0;
    QString lastRefusal;
};

// Runs `what` again and again for `seconds`; false (with its refusal) is a
// round refused.
Rounds Repeat(int seconds, const std::function<bool(int round, QString* why)>& what)
{
    Rounds out;
    QElapsedTimer all;
    all.start();
    for (int round = 0; all.elapsed() < seconds * 1000LL; ++round) {
        QElapsedTimer timer;
        timer.start();
        QString why;
        const bool ok = what(round, &why);
        out.ms.push_back(double(timer.nsecsElapsed()) / 1e6);
        if (!ok) {
            ++out.refused;
            out.lastRefusal = why;
        }
    }
    return out;
}

void Print(const char* others, int count, const char* done, const Rounds& r)
{
    std::printf("%d %s: %d %s, %d refused, median %.1f ms, longest %.1f ms\n", count, others, int(r.ms.size()), done,
                r.refused, Median(r.ms), r.ms.empty() ? 0.0 : *std::max_element(r.ms.begin(), r.ms.end()));
    if (r.refused)
        std::printf("  last refusal: %s\n", qPrintable(r.lastRefusal));
}

std::vector<pid_t> Fork(int n, const std::function<void(int i)>& loop)
{
    std::vector<pid_t> children;
    for (int i = 0; i < n; ++i) {
        const pid_t pid = fork();
        if (pid == 0) {
            loop(i);
            _exit(0);
        }
        children.push_back(pid);
    }
    return children;
}

void Reap(const std::vector<pid_t>& children)
{
    for (pid_t pid : children) {
        ::kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
}

int Adds(int listers, int seconds)
{
    const std::vector<pid_t> children = Fork(listers, [](int) {
        for (;;)
            FillSetList();
    });
    usleep(200000);
    const Rounds r = Repeat(seconds, [](int round, QString* why) {
        return ADDSET(S("Added %1").arg(round), 0, why);
    });
    Reap(children);
    Print("listers", listers, "adds", r);
    return 0;
}

int Lists(const QString& folder, int savers, int seconds)
{
    // Saver i saves the set of records 5i+1 to 5i+5.
    const std::vector<pid_t> children = Fork(savers, [&folder](int i) {
        DBSERVER t(folder + S("/bsets.dbf"), true);
        QList<int> records;
        DBSERVER::RECORDCHANGES changes;
        for (int round = 0;; ++round) {
            changes.clear();
            records.clear();
            for (const auto& [r, v] : SetSave(round)) {
                records << r + 5 * i;
                changes.append({r + 5 * i, v});
            }
            t.LOCKRECORDS(records, false) && t.PUTRECORDS(changes) && t.COMMIT();
            t.UNLOCK();
        }
    });
    usleep(200000);
    const Rounds r = Repeat(seconds, [](int, QString* why) {
        FillSetList(why);
        return why->isEmpty();
    });
    Reap(children);
    Print("savers", savers, "lists", r);
    return 0;
}

int Beside(const QString& folder, int listers, int seconds)
{
    std::vector<pid_t> children;
    for (int i = 0; i < listers; ++i) {
        const pid_t pid = fork();
        if (pid == 0) {
            for (;;)
                FillSetList();
        }
        children.push_back(pid);
    }
    usleep(200000);
    DBSERVER t(folder + S("/bsets.dbf"), true);
    std::vector<double> ms;
    int refused = 0;
    QString lastRefusal;
    QElapsedTimer all;
    all.start();
    for (int round = 0; all.elapsed() < seconds * 1000LL; ++round) {
        QElapsedTimer timer;
        timer.start();
        const bool ok = t.LOCKRECORDS({1, 2, 3, 4, 5}, false) && t.PUTRECORDS(SetSave(round)) && t.COMMIT();
        t.UNLOCK();
        ms.push_back(double(timer.nsecsElapsed()) / 1e6);
        if (!ok) {
            ++refused;
            lastRefusal = t.LASTERROR();
        }
    }
    for (pid_t pid : children) {
        ::kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    std::printf("%d listers: %d saves, %d refused, median %.1f ms, longest %.1f ms\n", listers, int(ms.size()),
                refused, Median(ms), ms.empty() ? 0.0 : *std::max_element(ms.begin(), ms.end()));
    if (refused)
        std::printf("  last refusal: %s\n", qPrintable(lastRefusal));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const QByteArray mode = argc > 1 ? QByteArray(argv[1]) : QByteArray("list");
    QTemporaryDir dir;
    SetDataFolder(dir.path() + S("/"));
    TESTSEAMS::SET(ErrorLogFolder()) = dir.path();
    TESTSEAMS::SET(ErrorUi()) = [](const ERRORINFO& e) {
        std::fprintf(stderr, "error: %s\n", qPrintable(e.DESCRIPTION));
        return e.CANDEFAULT ? ErrorChoice::Ignore : ErrorChoice::Quit;
    };
    SETEXCLUSIVE(false);
    SETDELETED(true);
    if (mode == "adds" || mode == "lists") {
        const int others = argc > 2 ? std::atoi(argv[2]) : mode == "adds" ? 6 : 2;
        const int seconds = argc > 3 ? std::atoi(argv[3]) : 5;
        const int sets = argc > 4 ? std::atoi(argv[4]) : 303;
        MakeSets(dir.path(), sets);
        return mode == "adds" ? Adds(others, seconds) : Lists(dir.path(), others, seconds);
    }
    if (mode == "beside") {
        const int listers = argc > 2 ? std::atoi(argv[2]) : 1;
        const int seconds = argc > 3 ? std::atoi(argv[3]) : 5;
        const int sets = argc > 4 ? std::atoi(argv[4]) : 303;
        MakeSets(dir.path(), sets);
        return Beside(dir.path(), listers, seconds);
    }
    const int sets = argc > 2 ? std::atoi(argv[2]) : 303;
    const int lists = argc > 3 ? std::atoi(argv[3]) : 50;
    const int rounds = argc > 4 ? std::atoi(argv[4]) : 5;
    MakeSets(dir.path(), sets);
    return List(sets, lists, rounds);
}
