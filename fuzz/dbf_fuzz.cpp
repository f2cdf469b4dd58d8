// Fuzzes the table engine's readers. The input is cut in two: its first two
// bytes (little-endian) give the length of the table part, the rest after it is
// the memo file. Both are written to a work folder, the table is opened shared
// and read-only, walked both ways with every field read, then copied (which
// reads every memo text) and indexed on its first field; the copy is read too.
// The memo check looks at the texts of every record. The work folder lies in
// memory and nothing is flushed to a disk (cheapdisk.h).
#include "cheapdisk.h"
#include "support/seams.h"
#include "platform/dbf/dbf.h"
#include "platform/dbf/memocheck.h"
#include "platform/files/files.h"
#include "platform/sys/error.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {

QString& workFolder()
{
    static QString folder;
    return folder;
}

void setUp()
{
    static QTemporaryDir dir(FuzzScratchTemplate("dbf"));
    if (!dir.isValid())
        std::abort();
    workFolder() = dir.path() + QLatin1Char('/');
    SetDataFolder(dir.path());
    TESTSEAMS::SET(ErrorLogFolder()) = dir.path() + QStringLiteral("/no-log-here");   // nothing grows while fuzzing
    TESTSEAMS::SET(ErrorUi()) = [](const ERRORINFO&) { return ErrorChoice::Ignore; };
    SETDELETED(true);
}

void writeFile(const QString& path, const char* data, qsizetype size)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    if (size > 0 && f.write(data, size) != size)
        std::abort();
}

void readAll(DBSERVER& t)
{
    int n = 0;
    for (t.GOTOP(); !t.ISEOF() && n < 5000; t.SKIP(), ++n)
        for (int i = 1; i <= t.FCOUNT(); ++i)
            (void)t.FIELDGET(i);
    n = 0;
    for (t.GOBOTTOM(); !t.ISBOF() && n < 5000; t.SKIP(-1), ++n)
        (void)t.FIELDGET(t.FCOUNT());
    t.GOTO(t.RECCOUNT() / 2 + 1);
    t.DBSTRUCT();
    (void)t.FIELDGET(QStringLiteral("NOSUCHFIELD"));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = (setUp(), true);
    (void)ready;
    if (size < 2)
        return 0;
    const char* bytes = reinterpret_cast<const char*>(data);
    const qsizetype rest = qsizetype(size) - 2;
    const qsizetype tableLen = std::min<qsizetype>(rest, qsizetype(uint8_t(bytes[0]) | (uint8_t(bytes[1]) << 8)));
    const QString table = workFolder() + QStringLiteral("fuzz.dbf");
    const QString copy = workFolder() + QStringLiteral("copy.dbf");
    QFile::remove(copy);
    QFile::remove(workFolder() + QStringLiteral("copy.dbt"));
    writeFile(table, bytes + 2, tableLen);
    writeFile(workFolder() + QStringLiteral("fuzz.dbt"), bytes + 2 + tableLen, rest - tableLen);
    {
        DBSERVER t(table, true, true);
        if (!t.USED()) {
            if (t.STATUS().isEmpty())
                std::abort();      // a failed open always says why
            return 0;
        }
        readAll(t);
        // The signs of a memo file that holds no stored texts, on every
        // record the table counts (as far as it is read).
        QStringList memoFields;
        for (const DBSTRUCTROW& row : t.DBSTRUCT())
            if (row.TYPE == QLatin1Char('M'))
                memoFields << row.NAME;
        for (int r = 1; r <= std::min(t.RECCOUNT() + 1, 200); ++r)
            (void)DbMemoFaults(table, r, memoFields);
        t.SETFILTER([](DBSERVER& s) { return s.RECNO() % 2 == 1; });
        if (t.COPYTO(copy)) {
            DBSERVER c(copy, false);
            if (!c.USED())
                std::abort();      // what the engine writes it reads again
            readAll(c);
            c.PACK();
        }
        t.CLEARFILTER();
        if (t.CREATEINDEX(workFolder() + QStringLiteral("fuzz.ntx"), t.FIELDNAME(1))) {
            readAll(t);
            t.CLEARINDEX();
            if (t.SETINDEX(QStringLiteral("fuzz")))
                readAll(t);
        }
    }
    return 0;
}
