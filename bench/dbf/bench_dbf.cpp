// Times the table engine and python3-dbf (under /usr/bin/python3) on the same
// work and prints the ratios: append N board records (B1..B25 N2, SEQ N5),
// read them all, build a unique index on a two-field key, copy the table in
// index order. Usage: bench_dbf [records] (default 100000).
#include "platform/dbf/dbf.h"
#include "platform/files/files.h"
#include "platform/sys/error.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace {

// The value of square k (0..24) of board i, and the same in the python script.
int boardValue(int i, int k)
{
    return 1 + (i * 7 + k * 13) % 15 + 15 * (k / 5);
}

const char* kPython = R"PY(
import dbf, json, sys, time
folder, n = sys.argv[1], int(sys.argv[2])
names = ['b%d' % k for k in range(1, 26)] + ['seq']
spec = '; '.join('B%d N(2,0)' % k for k in range(1, 26)) + '; SEQ N(5,0)'
def value(i, k):
    return 1 + (i * 7 + k * 13) % 15 + 15 * (k // 5)
out = {}
t0 = time.perf_counter()
t = dbf.Table(folder + '/pyboards.dbf', spec, dbf_type='db3')
t.open(dbf.READ_WRITE)
for i in range(n):
    t.append(tuple(value(i, k) for k in range(25)) + (i % 100000,))
t.close()
out['append'] = time.perf_counter() - t0

t0 = time.perf_counter()
t = dbf.Table(folder + '/pyboards.dbf')
t.open(dbf.READ_ONLY)
total = 0
for rec in t:
    for name in names:
        total += rec[name]
out['read'] = time.perf_counter() - t0
out['sum'] = total

t0 = time.perf_counter()
index = t.create_index(lambda rec: (rec.b1, rec.seq))
seen = set()
kept = []
for rec in index:
    key = (rec.b1, rec.seq)
    if key not in seen:
        seen.add(key)
        kept.append(rec)
out['index'] = time.perf_counter() - t0

t0 = time.perf_counter()
copy = t.new(folder + '/pysorted.dbf')
copy.open(dbf.READ_WRITE)
for rec in kept:
    copy.append(rec)
copy.close()
out['copy'] = time.perf_counter() - t0
t.close()
print(json.dumps(out))
)PY";

struct Times {
    double append = 0, appendShared = 0, read = 0, readShared = 0, index = 0, copy = 0;
    double boardIndexes = 0;   // the board builder's thirteen line indexes
    int boardKeys = 0;         // keys evaluated for them
    qint64 sum = 0;
};

double seconds(QElapsedTimer& t)
{
    return double(t.nsecsElapsed()) / 1e9;
}

Times runOurs(const QString& folder, int n)
{
    Times r;
    QStringList names;
    for (int k = 1; k <= 25; ++k)
        names << QStringLiteral("B%1").arg(k);
    names << QStringLiteral("SEQ");
    DBSTRUCTURE s;
    for (int k = 0; k < 25; ++k)
        s.append({names.at(k), QLatin1Char('N'), 2, 0});
    s.append({QStringLiteral("SEQ"), QLatin1Char('N'), 5, 0});

    auto fill = [&](const QString& file, bool shared, double* out) {
        QString err;
        if (!DBSERVER::CREATE(file, s, &err)) {
            std::fprintf(stderr, "create failed: %s\n", qPrintable(err));
            std::exit(1);
        }
        QElapsedTimer t;
        t.start();
        DBSERVER db(file, shared);
        for (int i = 0; i < n; ++i) {
            db.APPEND();
            for (int k = 0; k < 25; ++k)
                db.FIELDPUT(names.at(k), boardValue(i, k));
            db.FIELDPUT(names.at(25), i % 100000);   // N5: 0 to 99999
        }
        db.CLOSE();
        *out = seconds(t);
    };
    fill(folder + QStringLiteral("/boards.dbf"), false, &r.append);
    fill(folder + QStringLiteral("/sharedboards.dbf"), true, &r.appendShared);

    // Read-only, exclusive (as the board builder reads its work table) and
    // shared (every record read afresh from the file).
    for (const bool shared : {false, true}) {
        QElapsedTimer t;
        t.start();
        DBSERVER db(folder + QStringLiteral("/boards.dbf"), shared, true);
        qint64 total = 0;
        for (db.GOTOP(); !db.ISEOF(); db.SKIP())
            for (const QString& name : names)
                total += qint64(db.FIELDGET(name).toDouble());
        (shared ? r.readShared : r.read) = seconds(t);
        r.sum = total;
    }
    DBSERVER db(folder + QStringLiteral("/boards.dbf"), false);
    QElapsedTimer t;
    t.start();
    if (!db.CREATEINDEX(QStringLiteral("bidx"), QStringLiteral("StrZero(B1,2)+StrZero(SEQ,5)"), true)) {
        std::fprintf(stderr, "index failed: %s\n", qPrintable(db.LASTERROR()));
        std::exit(1);
    }
    r.index = seconds(t);
    t.restart();
    if (!db.COPYTO(QStringLiteral("sorted"))) {
        std::fprintf(stderr, "copy failed: %s\n", qPrintable(db.LASTERROR()));
        std::exit(1);
    }
    r.copy = seconds(t);
    db.CLOSE();

    // The board builder's duplicate passes: thirteen SORT5 line indexes over
    // its work table of 3003 boards (every five-of-fifteen combination).
    {
        const QString work = folder + QStringLiteral("/analyze.dbf");
        QString err;
        if (!DBSERVER::CREATE(work, s, &err)) {
            std::fprintf(stderr, "create failed: %s\n", qPrintable(err));
            std::exit(1);
        }
        DBSERVER b(work, false);
        int board = 0;
        for (int c1 = 1; c1 <= 15; ++c1)
            for (int c2 = c1 + 1; c2 <= 15; ++c2)
                for (int c3 = c2 + 1; c3 <= 15; ++c3)
                    for (int c4 = c3 + 1; c4 <= 15; ++c4)
                        for (int c5 = c4 + 1; c5 <= 15; ++c5) {
                            const int combo[5] = {c1, c2, c3, c4, c5};
                            b.APPEND();
                            for (int k = 0; k < 25; ++k) {
                                const int col = k / 5, row = (k + board) % 5;
                                b.FIELDPUT(names.at(k), k == 12 ? 0 : combo[row] + 15 * col);
                            }
                            ++board;
                        }
        b.COMMIT();
        static const int lines[13][5] = {
            {1, 6, 11, 16, 21}, {2, 7, 12, 17, 22}, {3, 8, 13, 18, 23}, {4, 9, 14, 19, 24}, {5, 10, 15, 20, 25},
            {1, 7, 13, 19, 25}, {5, 9, 13, 17, 21}, {1, 5, 13, 21, 25}, {1, 2, 3, 4, 5}, {6, 7, 8, 9, 10},
            {11, 12, 13, 14, 15}, {16, 17, 18, 19, 20}, {21, 22, 23, 24, 25},
        };
        QElapsedTimer bt;
        bt.start();
        for (int l = 0; l < 13; ++l) {
            QStringList parts;
            for (int f : lines[l])
                parts << QStringLiteral("StrZero(B%1,2)").arg(f);
            const QString key = QStringLiteral("Sort5(%1)").arg(parts.join(QLatin1Char('+')));
            if (!b.CREATEINDEX(folder + QStringLiteral("/line%1.ntx").arg(l), key)) {
                std::fprintf(stderr, "line index failed: %s\n", qPrintable(b.LASTERROR()));
                std::exit(1);
            }
        }
        r.boardIndexes = seconds(bt);
        r.boardKeys = 13 * board;
    }

    DBSERVER check(folder + QStringLiteral("/sorted.dbf"), true, true);
    if (check.RECCOUNT() != n) {
        std::fprintf(stderr, "copy holds %d records\n", check.RECCOUNT());
        std::exit(1);
    }
    return r;
}

bool runPython(const QString& folder, int n, Times* r, QString* why)
{
    const QString script = folder + QStringLiteral("/bench.py");
    QFile f(script);
    if (!f.open(QIODevice::WriteOnly) || f.write(kPython) < 0) {
        *why = QStringLiteral("cannot write the script");
        return false;
    }
    f.close();
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {script, folder, QString::number(n)});
    if (!p.waitForFinished(-1) || p.exitCode() != 0) {
        *why = QString::fromUtf8(p.readAllStandardError());
        return false;
    }
    const QJsonObject o = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    r->append = o.value(QStringLiteral("append")).toDouble();
    r->read = o.value(QStringLiteral("read")).toDouble();
    r->index = o.value(QStringLiteral("index")).toDouble();
    r->copy = o.value(QStringLiteral("copy")).toDouble();
    r->sum = qint64(o.value(QStringLiteral("sum")).toDouble());
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    const int n = argc > 1 ? std::atoi(argv[1]) : 100000;
    QTemporaryDir dir;
    if (!dir.isValid() || n <= 0)
        return 1;
    SetDataFolder(dir.path());
    SetErrorLogFolder(dir.path());
    std::printf("Table engine against python3-dbf, %d board records (B1..B25 N2, SEQ N5)\n", n);
    std::fflush(stdout);
    const Times ours = runOurs(dir.path(), n);
    if (qEnvironmentVariableIsSet("CVD_BENCH_OURS_ONLY")) {
        std::printf("append %.3f, shared %.3f, read %.3f, shared %.3f, index %.3f, copy %.3f, board line indexes %.3f\n",
                    ours.append, ours.appendShared, ours.read, ours.readShared, ours.index, ours.copy, ours.boardIndexes);
        return 0;
    }
    std::printf("ours done; running python3-dbf (slow)...\n");
    std::fflush(stdout);
    Times py;
    QString why;
    if (!runPython(dir.path(), n, &py, &why)) {
        std::printf("python3-dbf failed: %s\n", qPrintable(why));
        return 1;
    }
    if (py.sum != ours.sum)
        std::printf("warning: the sums of the values read differ (%lld, %lld)\n", (long long)ours.sum, (long long)py.sum);
    struct Line {
        const char* what;
        double ours, theirs;
    };
    const Line lines[] = {
        {"append (exclusive)", ours.append, py.append},
        {"append (shared)", ours.appendShared, py.append},
        {"read all fields", ours.read, py.read},
        {"read all fields (shared)", ours.readShared, py.read},
        {"unique index, two fields", ours.index, py.index},
        {"copy in index order", ours.copy, py.copy},
    };
    std::printf("\n%-26s %12s %14s %9s\n", "work", "ours (s)", "python3-dbf (s)", "ratio");
    bool all = true;
    for (const Line& l : lines) {
        const double ratio = l.ours > 0 ? l.theirs / l.ours : 0;
        all = all && ratio >= 30;
        std::printf("%-26s %12.3f %14.3f %8.1fx\n", l.what, l.ours, l.theirs, ratio);
    }
    std::printf("\ntarget: at least 30x on every line: %s\n", all ? "met" : "NOT met");
    std::printf("\nours alone: the board builder's 13 SORT5 line indexes over 3003 boards: %.3f s (%.2f us a key)\n",
                ours.boardIndexes, ours.boardKeys > 0 ? ours.boardIndexes * 1e6 / ours.boardKeys : 0.0);
    return 0;
}
