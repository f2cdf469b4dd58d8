// Times the table engine and python3-dbf (under /usr/bin/python3) on the same
// work and prints the ratios: append N board records (B1..B25 N2, SEQ N5),
// read every field of every record (exclusive and shared use), build an index
// on a two-field key, copy the table in that index order.
//
// Like with like: python3-dbf's create_index builds its index in memory and
// writes no file, and its tables are written without being forced to disk.
// Our index line therefore builds the index the way the program builds the
// indexes it makes afresh whenever it needs an order (CREATEINDEX
// rebuildable: the .ntx file is written and replaced whole, not forced to
// disk); the same build forced to disk is printed on a line of its own.
//
// Single runs of 50 to 800 ms swing by several times on a busy machine, so
// each side runs the whole work several times, each run in a fresh folder,
// the two sides taking turns (one python3-dbf run between runs of ours), and
// the median of each line is compared. Beside each line stands the floor:
// the same bytes read, sorted or written with plain system calls and no
// engine at all, the least any table engine could take.
//
// Usage: bench_dbf [records] [our runs] [python runs]   (100000 7 3)
// CVD_BENCH_OURS_ONLY=1 skips python3-dbf.
#include "support/seams.h"
#include "platform/dbf/dbf.h"
#include "platform/files/files.h"
#include "platform/sys/error.h"

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// The value of square k (0..24) of board i, and the same in the python script.
int boardValue(int i, int k)
{
    return 1 + (i * 7 + k * 13) % 15 + 15 * (k / 5);
}

const char* kPython = R"PY(
import dbf, json, os, sys, time
folder, n, runs = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
names = ['b%d' % k for k in range(1, 26)] + ['seq']
spec = '; '.join('B%d N(2,0)' % k for k in range(1, 26)) + '; SEQ N(5,0)'
def value(i, k):
    return 1 + (i * 7 + k * 13) % 15 + 15 * (k // 5)
out = {'append': [], 'read': [], 'index': [], 'copy': [], 'sum': 0}
for run in range(runs):
    base = os.path.join(folder, 'py%d' % run)
    t0 = time.perf_counter()
    t = dbf.Table(base + 'boards.dbf', spec, dbf_type='db3')
    t.open(dbf.READ_WRITE)
    for i in range(n):
        t.append(tuple(value(i, k) for k in range(25)) + (i % 100000,))
    t.close()
    out['append'].append(time.perf_counter() - t0)

    t0 = time.perf_counter()
    t = dbf.Table(base + 'boards.dbf')
    t.open(dbf.READ_ONLY)
    total = 0
    for rec in t:
        for name in names:
            total += rec[name]
    out['read'].append(time.perf_counter() - t0)
    out['sum'] = total

    t0 = time.perf_counter()
    index = t.create_index(lambda rec: (rec.b1, rec.seq))
    out['index'].append(time.perf_counter() - t0)

    t0 = time.perf_counter()
    copy = t.new(base + 'sorted.dbf')
    copy.open(dbf.READ_WRITE)
    for rec in index:
        copy.append(rec)
    copy.close()
    out['copy'].append(time.perf_counter() - t0)
    t.close()
print(json.dumps(out))
)PY";

enum Work { Append, AppendShared, Read, ReadShared, Index, Copy, WorkCount };

const char* const kWorkNames[WorkCount] = {
    "append", "append (shared)", "read all fields", "read all fields (shared)", "index, two fields", "copy in index order",
};

using Samples = std::array<std::vector<double>, WorkCount>;

double seconds(const QElapsedTimer& t)
{
    return double(t.nsecsElapsed()) / 1e9;
}

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t m = v.size() / 2;
    return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

[[noreturn]] void die(const char* what, const QString& why)
{
    std::fprintf(stderr, "%s: %s\n", what, qPrintable(why));
    std::exit(1);
}

QStringList fieldNames()
{
    QStringList names;
    for (int k = 1; k <= 25; ++k)
        names << QStringLiteral("B%1").arg(k);
    names << QStringLiteral("SEQ");
    return names;
}

DBSTRUCTURE boardStructure()
{
    const QStringList names = fieldNames();
    DBSTRUCTURE s;
    for (int k = 0; k < 25; ++k)
        s.append({names.at(k), QLatin1Char('N'), 2, 0});
    s.append({names.at(25), QLatin1Char('N'), 5, 0});
    return s;
}

qint64 fileSize(const QString& path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? qint64(st.st_size) : -1;
}

// One run of our side in `folder`; adds a sample to every line. The sum of
// the values read goes to *sum, the time of the index build forced to disk
// to *forcedIndex.
void runOurs(const QString& folder, int n, Samples* s, qint64* sum, double* forcedIndex)
{
    const QStringList names = fieldNames();
    const DBSTRUCTURE structure = boardStructure();
    auto fill = [&](const QString& file, bool shared) {
        QString err;
        if (!DBSERVER::CREATE(file, structure, &err))
            die("create failed", err);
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
        return seconds(t);
    };
    (*s)[Append].push_back(fill(folder + QStringLiteral("/boards.dbf"), false));
    (*s)[AppendShared].push_back(fill(folder + QStringLiteral("/sharedboards.dbf"), true));

    // Read-only, exclusive (as the board builder reads its work table) and
    // shared (as every window reads its table).
    for (const bool shared : {false, true}) {
        QElapsedTimer t;
        t.start();
        DBSERVER db(folder + QStringLiteral("/boards.dbf"), shared, true);
        qint64 total = 0;
        for (db.GOTOP(); !db.ISEOF(); db.SKIP())
            for (const QString& name : names)
                total += qint64(db.FIELDGET(name).number().value_or(0));
        (*s)[shared ? ReadShared : Read].push_back(seconds(t));
        *sum = total;
    }

    const QString key = QStringLiteral("StrZero(B1,2)+StrZero(SEQ,5)");
    DBSERVER db(folder + QStringLiteral("/boards.dbf"), false);
    QElapsedTimer t;
    t.start();
    if (!db.CREATEINDEX(folder + QStringLiteral("/forced.ntx"), key, true))
        die("index failed", db.LASTERROR());
    *forcedIndex = seconds(t);
    t.restart();
    if (!db.CREATEINDEX(folder + QStringLiteral("/bidx.ntx"), key, true, true))
        die("index failed", db.LASTERROR());
    (*s)[Index].push_back(seconds(t));
    t.restart();
    if (!db.COPYTO(folder + QStringLiteral("/sorted.dbf")))
        die("copy failed", db.LASTERROR());
    (*s)[Copy].push_back(seconds(t));
    db.CLOSE();

    DBSERVER check(folder + QStringLiteral("/sorted.dbf"), true, true);
    if (check.RECCOUNT() != n)
        die("copy check", QStringLiteral("the copy holds %1 records").arg(check.RECCOUNT()));
}

// The board builder's duplicate passes: thirteen SORT5 line indexes over its
// work table of 3003 boards (every five-of-fifteen combination). Ours alone.
double runBoardIndexes(const QString& folder)
{
    const QStringList names = fieldNames();
    const QString work = folder + QStringLiteral("/analyze.dbf");
    QString err;
    if (!DBSERVER::CREATE(work, boardStructure(), &err))
        die("create failed", err);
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
    QElapsedTimer t;
    t.start();
    for (int l = 0; l < 13; ++l) {
        QStringList parts;
        for (int f : lines[l])
            parts << QStringLiteral("StrZero(B%1,2)").arg(f);
        const QString key = QStringLiteral("Sort5(%1)").arg(parts.join(QLatin1Char('+')));
        if (!b.CREATEINDEX(folder + QStringLiteral("/line%1.ntx").arg(l), key))
            die("line index failed", b.LASTERROR());
    }
    return seconds(t);
}

// ---------------------------------------------------------------------------
// The floor: the same bytes with plain system calls, no engine.

QByteArray readAll(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    QByteArray bytes(int(std::max<qint64>(0, fileSize(path))), '\0');
    qint64 done = 0;
    while (fd >= 0 && done < bytes.size()) {
        const ssize_t got = ::pread(fd, bytes.data() + done, size_t(std::min<qint64>(1 << 20, bytes.size() - done)), done);
        if (got <= 0)
            break;
        done += got;
    }
    if (fd >= 0)
        ::close(fd);
    return bytes;
}

void writeAll(const QString& path, const char* data, qint64 size, bool synced)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        die("floor", QStringLiteral("cannot write %1").arg(path));
    for (qint64 done = 0; done < size;) {
        const ssize_t n = ::write(fd, data + done, size_t(std::min<qint64>(1 << 20, size - done)));
        if (n <= 0)
            die("floor", QStringLiteral("cannot write %1").arg(path));
        done += n;
    }
    if (synced)
        ::fsync(fd);
    ::close(fd);
}

void writeAllSynced(const QString& path, const char* data, qint64 size)
{
    writeAll(path, data, size, true);
}

int digits(const char* p, int width)
{
    int v = 0;
    for (int i = 0; i < width; ++i)
        if (p[i] >= '0' && p[i] <= '9')
            v = v * 10 + (p[i] - '0');
    return v;
}

// Records start after the header; each is 1 + 25 * 2 + 5 bytes.
constexpr int kRecordLen = 56;

void runFloor(const QString& folder, Samples* s, qint64* sum)
{
    const QString table = folder + QStringLiteral("/boards.dbf");
    const QByteArray head = readAll(table).left(32);
    const int headerLen = int(uchar(head.at(8))) | (int(uchar(head.at(9))) << 8);
    const int n = int(uchar(head.at(4))) | (int(uchar(head.at(5))) << 8) | (int(uchar(head.at(6))) << 16);

    // Appends: the records' bytes formatted and written.
    {
        QElapsedTimer t;
        t.start();
        QByteArray bytes(headerLen + qint64(n) * kRecordLen + 1, ' ');
        for (int i = 0; i < n; ++i) {
            char* r = bytes.data() + headerLen + qint64(i) * kRecordLen;
            for (int k = 0; k < 25; ++k) {
                const int v = boardValue(i, k);
                r[1 + 2 * k] = v < 10 ? ' ' : char('0' + v / 10);
                r[2 + 2 * k] = char('0' + v % 10);
            }
            std::snprintf(r + 51, 6, "%5d", i % 100000);
            r[56] = ' ';
        }
        writeAllSynced(folder + QStringLiteral("/floor-append.dbf"), bytes.constData(), bytes.size());
        const double secs = seconds(t);
        (*s)[Append].push_back(secs);
        (*s)[AppendShared].push_back(secs);
    }
    // Reads: the file read and every number decoded.
    {
        QElapsedTimer t;
        t.start();
        const QByteArray bytes = readAll(table);
        qint64 total = 0;
        for (int i = 0; i < n; ++i) {
            const char* r = bytes.constData() + headerLen + qint64(i) * kRecordLen;
            for (int k = 0; k < 25; ++k)
                total += digits(r + 1 + 2 * k, 2);
            total += digits(r + 51, 5);
        }
        const double secs = seconds(t);
        (*s)[Read].push_back(secs);
        (*s)[ReadShared].push_back(secs);
        *sum = total;
    }
    // Index: the file read, the keys sorted, as many bytes as our index file
    // holds written.
    std::vector<std::pair<std::array<char, 7>, int>> keys(static_cast<size_t>(n));
    {
        QElapsedTimer t;
        t.start();
        const QByteArray bytes = readAll(table);
        for (int i = 0; i < n; ++i) {
            const char* r = bytes.constData() + headerLen + qint64(i) * kRecordLen;
            auto& key = keys[size_t(i)].first;
            std::memcpy(key.data(), r + 1, 2);
            std::memcpy(key.data() + 2, r + 51, 5);
            keys[size_t(i)].second = i;
        }
        std::sort(keys.begin(), keys.end());
        const QByteArray out(int(std::max<qint64>(0, fileSize(folder + QStringLiteral("/bidx.ntx")))), '\0');
        writeAll(folder + QStringLiteral("/floor-index.ntx"), out.constData(), out.size(), false);
        (*s)[Index].push_back(seconds(t));
    }
    // Copy: the records gathered in key order and written.
    {
        QElapsedTimer t;
        t.start();
        const QByteArray bytes = readAll(table);
        QByteArray out(bytes.left(headerLen));
        out.reserve(bytes.size());
        for (const auto& k : keys)
            out.append(bytes.constData() + headerLen + qint64(k.second) * kRecordLen, kRecordLen);
        out.append('\x1a');
        writeAllSynced(folder + QStringLiteral("/floor-copy.dbf"), out.constData(), out.size());
        (*s)[Copy].push_back(seconds(t));
    }
}

// One run of python3-dbf in `folder`; adds a sample to every line.
bool runPython(const QString& folder, int n, Samples* s, qint64* sum, QString* why)
{
    const QString script = folder + QStringLiteral("/bench.py");
    QFile f(script);
    if (!f.open(QIODevice::WriteOnly) || f.write(kPython) < 0) {
        *why = QStringLiteral("cannot write the script");
        return false;
    }
    f.close();
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {script, folder, QString::number(n), QStringLiteral("1")});
    if (!p.waitForFinished(-1) || p.exitCode() != 0) {
        *why = QString::fromUtf8(p.readAllStandardError());
        return false;
    }
    const QJsonObject o = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    const char* keys[WorkCount] = {"append", "append", "read", "read", "index", "copy"};
    for (int w = 0; w < WorkCount; ++w)
        for (const QJsonValue v : o.value(QLatin1String(keys[w])).toArray())
            (*s)[w].push_back(v.toDouble());
    *sum = qint64(o.value(QStringLiteral("sum")).toDouble());
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    const int n = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int ourRuns = argc > 2 ? std::atoi(argv[2]) : 7;
    const int pyRuns = argc > 3 ? std::atoi(argv[3]) : 3;
    const bool oursOnly = qEnvironmentVariableIsSet("CVD_BENCH_OURS_ONLY");
    QTemporaryDir dir;
    if (!dir.isValid() || n <= 0 || n > 9999999 || ourRuns <= 0 || pyRuns <= 0)
        return 1;
    SetDataFolder(dir.path());
    TESTSEAMS::SET(ErrorLogFolder()) = dir.path();
    std::printf("Table engine against python3-dbf: %d board records (B1..B25 N2, SEQ N5), medians of %d runs"
                " (python3-dbf: %d)\n", n, ourRuns, pyRuns);
    std::fflush(stdout);

    std::vector<double> boardIndexes, forcedIndexes;
    Samples ours, floor, py;
    qint64 ourSum = 0, floorSum = 0, pySum = 0;
    if (!oursOnly) {
        std::printf("python3-dbf takes about %d s a run...\n", std::max(1, n / 4000));
        std::fflush(stdout);
    }
    for (int run = 0; run < std::max(ourRuns, oursOnly ? 0 : pyRuns); ++run) {
        const QString folder = dir.path() + QStringLiteral("/run%1").arg(run);
        QDir().mkpath(folder);
        if (run < ourRuns) {
            double forced = 0;
            runOurs(folder, n, &ours, &ourSum, &forced);
            forcedIndexes.push_back(forced);
            runFloor(folder, &floor, &floorSum);
            boardIndexes.push_back(runBoardIndexes(folder));
        }
        if (!oursOnly && run < pyRuns) {
            QString why;
            if (!runPython(folder, n, &py, &pySum, &why)) {
                std::printf("python3-dbf failed: %s\n", qPrintable(why));
                return 1;
            }
        }
        QDir(folder).removeRecursively();
    }
    if (floorSum != ourSum)
        std::printf("warning: the sums of the values read differ (ours %lld, plain %lld)\n", (long long)ourSum,
                    (long long)floorSum);
    if (!oursOnly) {
        if (py.at(Read).empty())
            return 1;
        if (pySum != ourSum)
            std::printf("warning: the sums of the values read differ (ours %lld, python3-dbf %lld)\n",
                        (long long)ourSum, (long long)pySum);
    }

    std::printf("\n%-26s %10s %12s %14s %9s %10s %9s\n", "work", "ours (ms)", "spread (ms)", "python3-dbf (ms)",
                "ratio", "plain (ms)", "ours/plain");
    bool met = true;
    for (int w = 0; w < WorkCount; ++w) {
        const double o = median(ours[w]), f = median(floor[w]);
        const auto [lo, hi] = std::minmax_element(ours[w].begin(), ours[w].end());
        char spread[32];
        std::snprintf(spread, sizeof spread, "%.0f-%.0f", *lo * 1e3, *hi * 1e3);
        if (oursOnly) {
            std::printf("%-26s %10.1f %12s %14s %9s %10.1f %8.1fx\n", kWorkNames[w], o * 1e3, spread, "-", "-", f * 1e3,
                        f > 0 ? o / f : 0.0);
            continue;
        }
        const double p = median(py[w]);
        const double ratio = o > 0 ? p / o : 0;
        if (w != Append && w != AppendShared)
            met = met && ratio >= 100;
        std::printf("%-26s %10.1f %12s %14.0f %8.0fx %10.1f %8.1fx\n", kWorkNames[w], o * 1e3, spread, p * 1e3, ratio,
                    f * 1e3, f > 0 ? o / f : 0.0);
    }
    if (!oursOnly)
        std::printf("\ntarget: at least 100x python3-dbf on reads, the index and the copy: %s\n", met ? "met" : "NOT met");
    std::printf("index: ours written and replaced whole without forcing it to disk, as the program writes the"
                " indexes it builds afresh; python3-dbf's create_index builds it in memory, no file\n");
    std::printf("ours alone: the same index forced to disk: %.1f ms\n", median(forcedIndexes) * 1e3);
    std::printf("ours alone: the board builder's 13 SORT5 line indexes over 3003 boards: %.1f ms\n",
                median(boardIndexes) * 1e3);
    std::printf("plain: the same bytes read, sorted and written with plain system calls (no engine)\n");
    return 0;
}
