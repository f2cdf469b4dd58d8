// The operations an operator makes all day, one kind per process, for
// counting their instructions from outside:
//   setread   a set read whole (GETSET), as the set editor and the caller read it
//   setsave   that set saved with one text changed (SAVESET), as the set editor saves
//   setlist   the list of sets (FillSetList), as the set manager fills it
//   layoutsave  a layout's record written over with its 42 descriptors and
//               texts (WriteLayoutRecord, then the commit), as the layout
//               window saves
// on a copy of a data folder the data tool made (its "Numbers (default)"
// set, copied under a name of its own so that it may be saved, and its
// "SAMPLE Triple Bingo" layout, saved under a name of its own).
//
// Usage: bench_costs KIND DATAFOLDER [times=20]
// Under `valgrind --tool=callgrind --collect-atstart=no`, only the `times`
// operations are counted (the folder's copy and the opening set-up are not).
// It builds against the program's current interfaces and against the
// earlier ones (a save without the records read, a layout write without
// the record the dialog asked about, a save given what was read by pointer),
// so that versions are counted alike.
#include "support/seams.h"
#include "editor/core/layoutsave.h"
#include "platform/dbf/dbf.h"
#include "platform/files/files.h"
#include "platform/sys/error.h"
#include "platform/sys/sys.h"
#include "sets/core/setmanager.h"
#include "sets/core/setstore.h"
#include "tables/tables.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <type_traits>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define BENCH_TOGGLE_COLLECT() CALLGRIND_TOGGLE_COLLECT
#else
#define BENCH_TOGGLE_COLLECT() ((void)0)
#endif

namespace {

bool CopyFolder(const QString& from, const QString& to)
{
    QDir().mkpath(to);
    for (const QFileInfo& f : QDir(from).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString target = to + QLatin1Char('/') + f.fileName();
        if (f.isDir()) {
            if (!CopyFolder(f.filePath(), target))
                return false;
        } else if (!QFile::copy(f.filePath(), target)) {
            return false;
        }
    }
    return true;
}

// A field's value, from the read of either interface.
template <typename READ>
QVariant ValueOf(const READ& read)
{
    if constexpr (std::is_same_v<READ, QVariant>)
        return read;
    else
        return read.read() ? *read.read() : QVariant();
}

template <typename SET, typename COLUMNS>
bool SaveSet(const QString& name, SET& read, const COLUMNS& cols)
{
    if constexpr (requires { read.STAMP; }) {
        // As the set editor saves: the records as read or last saved go with it.
        const SETSAVE saved = SAVESET(name, read.RECORDS, cols, read.COLUMNS, &read.STAMP);
        if (saved)
            read.STAMP = saved.STAMP;
        return bool(saved);
    } else if constexpr (requires { SAVESET(name, read.RECORDS, cols, read.COLUMNS); })
        return bool(SAVESET(name, read.RECORDS, cols, read.COLUMNS));
    else if constexpr (requires { SAVESET(name, read.RECORDS, cols); })
        return SAVESET(name, read.RECORDS, cols, &read.COLUMNS);
    else
        return SAVESET(name, cols);
}

template <typename TABLE>
QString WriteLayout(TABLE& layouts, const QString& format, const QString& key, const DBSERVER::FIELDVALUES& values,
                    int held, int asked, int* recno)
{
    if constexpr (requires { WriteLayoutRecord(layouts, format, key, values, held, asked, recno); })
        return WriteLayoutRecord(layouts, format, key, values, held, asked, recno);
    else
        return WriteLayoutRecord(layouts, format, key, values, held, recno);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_costs setread|setsave|setlist|layoutsave DATAFOLDER [times]\n");
        return 2;
    }
    const QString kind = QString::fromLocal8Bit(argv[1]);
    const int times = argc > 3 ? std::max(1, std::atoi(argv[3])) : 20;
    QTemporaryDir dir;
    const QString folder = dir.path() + QStringLiteral("/data");
    if (!CopyFolder(QString::fromLocal8Bit(argv[2]), folder)) {
        std::fprintf(stderr, "the data folder could not be copied\n");
        return 1;
    }
    SetDataFolder(folder);
    TESTSEAMS::SET(ErrorLogFolder()) = dir.path();
    TESTSEAMS::SET(ErrorUi()) = [](const ERRORINFO& e) {
        std::fprintf(stderr, "error: %s\n", qPrintable(e.DESCRIPTION));
        return ErrorChoice::Ignore;
    };
    TESTSEAMS::SET(WarningUi()) = [](const QString& t, const QString& x) {
        std::fprintf(stderr, "warning: %s: %s\n", qPrintable(t), qPrintable(x));
    };
    SETDELETED(true);
    SetNetPath(QString());
    const QString name = QStringLiteral("Bench numbers");
    int done = 0;
    if (kind.startsWith(QLatin1String("set"))) {
        const auto standard = GETSET(QStringLiteral("Numbers (default)"));
        if (!standard.ISREAD() || !COPYSET(name, standard.COLUMNS).OK) {
            std::fprintf(stderr, "the set could not be copied\n");
            return 1;
        }
        auto set = GETSET(name);
        SETCOLUMNS cols = set.COLUMNS;
        BENCH_TOGGLE_COLLECT();
        for (int i = 0; i < times; ++i) {
            if (kind == QLatin1String("setread")) {
                done += GETSET(name).ISREAD() ? 1 : 0;
            } else if (kind == QLatin1String("setsave")) {
                cols[2][3].TEXT = QStringLiteral("change %1").arg(i);
                if (SaveSet(name, set, cols)) {
                    ++done;
                    set.COLUMNS = cols;
                }
            } else if (kind == QLatin1String("setlist")) {
                done += FillSetList().isEmpty() ? 0 : 1;
            }
        }
        BENCH_TOGGLE_COLLECT();
    } else if (kind == QLatin1String("layoutsave")) {
        LAYOUTS layouts(std::nullopt, true, false);
        DBSERVER::FIELDVALUES values;
        if (!LocateLayoutExact(layouts, QStringLiteral("BI30"), QStringLiteral("SAMPLE Triple Bingo"))) {
            std::fprintf(stderr, "the sample layout was not found\n");
            return 1;
        }
        for (int n = 1; n <= 42; ++n)
            for (const char* f : {"OB", "OT"}) {
                const QString field = QString::fromLatin1(f) + QString::number(n);
                values.append({field, ValueOf(layouts.FIELDGET(field))});
            }
        const QString key = QStringLiteral("Bench layout");
        int recno = 0;
        if (!WriteLayout(layouts, QStringLiteral("BI30"), key, values, 0, 0, &recno).isEmpty() || !layouts.RLOCK(recno)) {
            std::fprintf(stderr, "the layout could not be saved under a name of its own\n");
            return 1;
        }
        layouts.COMMIT();
        BENCH_TOGGLE_COLLECT();
        for (int i = 0; i < times; ++i) {
            DBSERVER::FIELDVALUES changed = values;
            changed.append({QStringLiteral("TSTAMP"), QStringLiteral("%1").arg(i, 8, 10, QLatin1Char('0'))});
            int written = 0;
            if (WriteLayout(layouts, QStringLiteral("BI30"), key, changed, recno, recno, &written).isEmpty()) {
                layouts.COMMIT();
                ++done;
            }
        }
        BENCH_TOGGLE_COLLECT();
        layouts.CLOSE();
    } else {
        std::fprintf(stderr, "unknown kind\n");
        return 2;
    }
    std::printf("%s: %d of %d done\n", qPrintable(kind), done, times);
    return done == times ? 0 : 1;
}
