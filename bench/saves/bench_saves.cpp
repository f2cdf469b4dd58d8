// Times the saves an operator makes all day, as the program writes them to a
// shared table, and prints each against its floor:
//   layout   a layout saved over: its record (42 object descriptors, 42 slot
//            texts in the memo file) rewritten under its record lock, as one
//            change of the record;
//   set      a set saved: its five column records (15 texts in the memo file
//            each) locked and rewritten as one change;
//   adjust   a format's printer adjustments: three numbers of its record.
// The floor is the least any engine could take to make the same save hold
// after a power loss: the same bytes written with plain system calls and
// each file forced to disk once.
//
// Each kind runs `saves` times in a row (the table kept open, as the layout
// window keeps its table), in rounds that take turns with the floor; the
// median time of a save is printed with the ratio to the floor's median.
//
// Usage: bench_saves [saves] [rounds] [kind]   (100 5, every kind)
// With a kind, only its saves run and no floor: for counting a save's
// system calls from outside (strace -c).
#include "support/seams.h"
#include "platform/dbf/dbf.h"
#include "platform/files/files.h"
#include "platform/sys/error.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace {

QString S(const char* s) { return QString::fromUtf8(s); }

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

DBSTRUCTURE layoutStructure()
{
    DBSTRUCTURE s = {{S("LODE"), QLatin1Char('C'), 40, 0}, {S("FOID"), QLatin1Char('C'), 4, 0},
                     {S("XTRA"), QLatin1Char('C'), 25, 0}};
    for (int i = 1; i <= 42; ++i)
        s.append({S("OB%1").arg(i), QLatin1Char('C'), 80, 0});
    for (int i = 1; i <= 42; ++i)
        s.append({S("OT%1").arg(i), QLatin1Char('M'), 10, 0});
    return s;
}

DBSTRUCTURE setStructure()
{
    DBSTRUCTURE s = {{S("SETN"), QLatin1Char('C'), 25, 0}, {S("SETC"), QLatin1Char('C'), 3, 0}};
    for (int i = 1; i <= 15; ++i)
        s.append({S("TO%1").arg(i), QLatin1Char('C'), 80, 0});
    for (int i = 1; i <= 15; ++i)
        s.append({S("TT%1").arg(i), QLatin1Char('M'), 10, 0});
    return s;
}

DBSTRUCTURE formatStructure()
{
    return {{S("FOID"), QLatin1Char('C'), 4, 0}, {S("FODE"), QLatin1Char('C'), 40, 0},
            {S("XDEV"), QLatin1Char('N'), 8, 2}, {S("YDEV"), QLatin1Char('N'), 8, 2}, {S("SDEV"), QLatin1Char('N'), 8, 2}};
}

DBSERVER::FIELDVALUES layoutValues(int round)
{
    DBSERVER::FIELDVALUES v;
    for (int i = 1; i <= 42; ++i)
        v.append({S("OB%1").arg(i), S("T %1 %2 100 200 300 400").arg(i).arg(round)});
    for (int i = 1; i <= 42; ++i)
        v.append({S("OT%1").arg(i), S("{\\rtf1\\ansi slot %1 save %2 ").arg(i).arg(round) + QString(160, QLatin1Char('x')) + S("}")});
    return v;
}

DBSERVER::RECORDCHANGES setChanges(int round)
{
    DBSERVER::RECORDCHANGES c;
    for (int r = 1; r <= 5; ++r) {
        DBSERVER::FIELDVALUES v;
        for (int i = 1; i <= 15; ++i) {
            v.append({S("TO%1").arg(i), S("Arial 24 0 0 %1").arg(round)});
            v.append({S("TT%1").arg(i), S("item %1 of column %2, save %3").arg(i).arg(r).arg(round)});
        }
        c.append({r, v});
    }
    return c;
}

void make(const QString& path, const DBSTRUCTURE& s, int records)
{
    if (!DBSERVER::CREATE(path, s))
        std::abort();
    DBSERVER t(path, false);
    for (int i = 0; i < records; ++i)
        t.APPEND();
}

// One kind: `saves` saves in a row on a table kept open; seconds per save.
double ours(const QString& folder, const char* kind, int saves)
{
    const QString path = folder + S("/") + S(kind) + S(".dbf");
    DBSERVER t(path, true);
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < saves; ++i) {
        bool ok = false;
        if (QByteArray(kind) == "layout") {
            ok = t.GOTO(10) && t.RLOCK() && t.PUTRECORD(layoutValues(i));
            t.COMMIT();
        } else if (QByteArray(kind) == "set") {
            ok = t.LOCKRECORDS({1, 2, 3, 4, 5}, false) && t.PUTRECORDS(setChanges(i));
            t.COMMIT();
            t.UNLOCK();
        } else {
            ok = t.GOTO(3) && t.PUTRECORD({{S("XDEV"), 0.25 * i}, {S("YDEV"), -0.5}, {S("SDEV"), 1.0}});
            t.COMMIT();
        }
        if (!ok) {
            std::fprintf(stderr, "%s save %d failed: %s\n", kind, i, qPrintable(t.LASTERROR()));
            std::exit(1);
        }
    }
    return double(timer.nsecsElapsed()) / 1e9 / saves;
}

// The floor: the record bytes (and, with texts, the memo blocks) written in
// place with plain calls and each file forced to disk once.
double floorOf(const QString& folder, const char* kind, int saves)
{
    const QString base = folder + S("/floor_") + S(kind);
    const int tfd = ::open(qPrintable(base + S(".dbf")), O_RDWR | O_CREAT, 0644);
    const int mfd = ::open(qPrintable(base + S(".dbt")), O_RDWR | O_CREAT, 0644);
    const bool layout = QByteArray(kind) == "layout", set = QByteArray(kind) == "set";
    const int recordLen = layout ? 1 + 69 + 42 * 80 + 42 * 10 : set ? 1 + 28 + 15 * 80 + 15 * 10 : 1 + 68;
    const int records = set ? 5 : 1;
    const int texts = layout ? 42 : set ? 75 : 0;
    const QByteArray record(recordLen * records, 'r');
    const QByteArray block(512, 'm');
    QElapsedTimer timer;
    timer.start();
    off_t memoEnd = 512;
    for (int i = 0; i < saves; ++i) {
        if (::pwrite(tfd, record.constData(), record.size(), 1000) != record.size())
            std::abort();
        for (int k = 0; k < texts; ++k, memoEnd += 512)
            if (::pwrite(mfd, block.constData(), block.size(), memoEnd) != block.size())
                std::abort();
        if (::fdatasync(tfd) != 0 || (texts > 0 && ::fdatasync(mfd) != 0))
            std::abort();
    }
    const double s = double(timer.nsecsElapsed()) / 1e9 / saves;
    ::close(tfd);
    ::close(mfd);
    return s;
}

} // namespace

int main(int argc, char** argv)
{
    const int saves = argc > 1 ? std::atoi(argv[1]) : 100;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
    const QByteArray only = argc > 3 ? QByteArray(argv[3]) : QByteArray();
    QTemporaryDir dir;
    SetDataFolder(dir.path());
    TESTSEAMS::SET(ErrorLogFolder()) = dir.path();
    SETDELETED(true);
    make(dir.path() + S("/layout.dbf"), layoutStructure(), 40);
    make(dir.path() + S("/set.dbf"), setStructure(), 100);
    make(dir.path() + S("/adjust.dbf"), formatStructure(), 8);
    std::printf("%-8s %14s %14s %8s\n", "save", "ours (ms)", "floor (ms)", "ratio");
    for (const char* kind : {"layout", "set", "adjust"}) {
        if (!only.isEmpty() && only != kind)
            continue;
        std::vector<double> o, f;
        for (int r = 0; r < rounds; ++r) {
            o.push_back(ours(dir.path(), kind, saves));
            if (only.isEmpty())
                f.push_back(floorOf(dir.path(), kind, saves));
        }
        const double mo = median(o), mf = median(f);
        std::printf("%-8s %14.3f %14.3f %8.2f\n", kind, mo * 1e3, mf * 1e3, mf > 0 ? mo / mf : 0);
        std::fflush(stdout);
    }
    return 0;
}
