// Runs cvd_mkdata into temporary folders and checks the data folder it makes:
// every file, the exact structure of every table (read with our engine and
// with python3-dbf), both board tables against their criteria (computed here,
// independently of the tool), and byte-identical output from run to run.
#include "platform/dbf/dbf.h"
#include "support/fieldvalue.h"
#include "tables/structures.h"

#include "tables/boardshape.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

#include <algorithm>

namespace {

// The data sources in the source tree, the same ones the build's tool reads.
const QString kMkdataSources = QStringLiteral(CVD_SOURCE_DIR "/data");

struct ToolRun {
    int exitCode = -1;
    QString errors;
};

ToolRun runTool(const QString& sources, const QString& target)
{
    // Runs the built tool with the sources folder and the target folder as its two arguments,
    // waiting up to 120 seconds.
    QProcess p;
    p.start(QStringLiteral(CVD_MKDATA), {sources, target});
    EXPECT_TRUE(p.waitForFinished(120000));
    // A crash reports -1 rather than an exit code; standard error is kept for failure messages.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromLocal8Bit(p.readAllStandardError())};
}

QMap<QString, QByteArray> folderContents(const QString& root)
{
    QMap<QString, QByteArray> files;
    // Recurses into subfolders and includes hidden entries, so a stray hidden or work file is
    // caught.
    QDirIterator it(root, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString rel = QDir(root).relativeFilePath(path);
        if (it.fileInfo().isDir()) {
            // A folder is recorded as its relative path plus "/" with no bytes, so empty folders
            // count and both the name set and the run-to-run comparison cover the folder tree.
            files.insert(rel + QLatin1Char('/'), QByteArray());
            continue;
        }
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        // Keyed by relative path; QMap keeps the keys sorted, so two folders' key lists compare
        // directly.
        files.insert(rel, f.readAll());
    }
    return files;
}

// Builds one expected structure row: name, type letter, length and decimals. Logical fields are
// always one byte long.
DBSTRUCTROW C(const char* n, int len) { return {QLatin1String(n), QLatin1Char('C'), len, 0}; }
DBSTRUCTROW N(const QString& n, int len, int dec = 0) { return {n, QLatin1Char('N'), len, dec}; }
DBSTRUCTROW L(const char* n) { return {QLatin1String(n), QLatin1Char('L'), 1, 0}; }

DBSTRUCTURE expectedBoards()
{
    DBSTRUCTURE s;
    // B1..B25 of width 2 and SEQ of width 4 make 54 bytes. With the dBASE deletion byte that gives
    // the record length of 55 used for all three board tables.
    for (int n = 1; n <= 25; ++n)
        s << N(QStringLiteral("B%1").arg(n), 2);
    s << N("SEQ", 4);
    return s;
}

// The design tables are compared with the table classes' own field lists;
// their record lengths are written out here, a check of those lists.
struct TableCase {
    const char* file;
    DBSTRUCTURE structure;
    int recordLength;
    int records;          // -1: at least one
    bool memo;
};

QList<TableCase> tableCases()
{
    // Record lengths are the field widths plus one deletion byte. For sysset that is 1+1+1+80+1 =
    // 84, plus 1 = 85; for bcalled it is 25+1+2+1+3+8+8 = 48, plus 1 = 49.
    return {
        {"formats.dbf", FormatsStructure(), 220, -1, false},
        {"bsets.dbf", BsetsStructure(), 2662, 15, true},
        {"layout.dbf", LayoutsStructure(), 3882, 5, true},
        {"sysset.dbf",
         {L("LPMFEDGE"), L("LRITEDGE"), L("LPSETSIZ"), C("NETPATH", 80), L("LPJSPOOL")}, 85, 1, false},
        {"bcalled.dbf",
         {C("SETNAME", 25), N("COL", 1), N("ROW", 2), L("CALLED"), N("CORD", 3),
          DBSTRUCTROW{QStringLiteral("CDAT"), QLatin1Char('D'), 8, 0}, C("CTIM", 8)}, 49, 0, false},
        {"analyze.dbf", expectedBoards(), 55, 0, false},
        {"bboards.dbf", expectedBoards(), 55, 1296, false},
        {"bboards52.dbf", expectedBoards(), 55, 1296, false},
    };
}

// Little-endian: the low byte is at `at` and the high byte at `at + 1`.
int u16(const QByteArray& b, int at) { return quint8(b[at]) | quint8(b[at + 1]) << 8; }

class MkData : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The tool runs once for the whole suite into dir_/data. Every MkData test reads that one
        // folder, and TwoRunsGiveIdenticalBytes compares a second run against it.
        dir_ = new QTemporaryDir;
        ASSERT_TRUE(dir_->isValid());
        const ToolRun r = runTool(kMkdataSources, dir_->filePath(QStringLiteral("data")));
        // The tool's standard error is shown when it fails.
        ASSERT_EQ(r.exitCode, 0) << r.errors.toStdString();
    }
    static void TearDownTestSuite()
    {
        // QTemporaryDir removes its folder when deleted.
        delete dir_;
        dir_ = nullptr;
    }
    static QString out(const QString& name = QString())
    {
        // With no name this is the data folder itself, which folderContents walks.
        return dir_->filePath(QStringLiteral("data")) + (name.isEmpty() ? QString() : QLatin1Char('/') + name);
    }

    // Board values in physical order, with SEQ checked to run 1..n in that order.
    static std::vector<BOARD> readBoards(const char* file)
    {
        // Records are read in file order through GOTOP and SKIP. Numeric fields go through
        // FieldValue as doubles and are rounded back to integers.
        std::vector<BOARD> boards;
        DBSERVER db(out(QLatin1String(file)), true, true);
        EXPECT_TRUE(db.STATUS().isEmpty()) << db.STATUS().toStdString();
        int seq = 0;
        for (db.GOTOP(); !db.ISEOF(); db.SKIP()) {
            BOARD b{};
            for (int f = 0; f < 25; ++f)
                b[f] = qRound(FieldValue(db.FIELDGET(QStringLiteral("B%1").arg(f + 1))).toDouble());
            // SEQ must run 1, 2, 3 … in file order with no gaps.
            EXPECT_EQ(qRound(FieldValue(db.FIELDGET(QStringLiteral("SEQ"))).toDouble()), ++seq);
            boards.push_back(b);
        }
        return boards;
    }

    static QTemporaryDir* dir_;
};

// The single folder shared by the suite, made in SetUpTestSuite.
QTemporaryDir* MkData::dir_ = nullptr;

// Computed here rather than taken from the tool. Zero-padded two-digit parts are sorted and
// joined, so the order of values within a line does not matter.
QString lineKey(const BOARD& b, const std::array<int, 5>& fields1Based)
{
    QStringList parts;
    for (int f : fields1Based)
        parts << QStringLiteral("%1").arg(b[f - 1], 2, 10, QLatin1Char('0'));
    parts.sort();
    return parts.join(QString());
}

// 1-based fields: indices 0–4 are rows, 5–6 diagonals, 7 corners and 8–12 columns. Index 8, column
// 1, is used for the ordering check.
const std::array<int, 5> kLines[13] = {
    {1, 6, 11, 16, 21}, {2, 7, 12, 17, 22}, {3, 8, 13, 18, 23}, {4, 9, 14, 19, 24}, {5, 10, 15, 20, 25},
    {1, 7, 13, 19, 25}, {5, 9, 13, 17, 21}, {1, 5, 13, 21, 25},
    {1, 2, 3, 4, 5},    {6, 7, 8, 9, 10},   {11, 12, 13, 14, 15}, {16, 17, 18, 19, 20}, {21, 22, 23, 24, 25},
};

// Checks the same rules as the generator's own table test. Column c holds distinct values in
// 15c+1..15c+items[c], and the centre (index 12) is 0.
void expectValuesWithin(const std::vector<BOARD>& boards, const int (&items)[5])
{
    for (const auto& b : boards) {
        ASSERT_EQ(b[12], 0);
        for (int c = 0; c < 5; ++c) {
            QSet<int> seen;
            for (int r = 0; r < 5; ++r) {
                // The centre is skipped, leaving four values in column 3.
                if (5 * c + r == 12)
                    continue;
                const int v = b[5 * c + r];
                ASSERT_TRUE(v > 15 * c && v <= 15 * c + items[c]) << "column " << c + 1 << " value " << v;
                seen.insert(v);
            }
            ASSERT_EQ(seen.size(), c == 2 ? 4 : 5);
        }
    }
}

} // namespace

// The folder must hold exactly the expected files and folders; folders carry a trailing "/".
TEST_F(MkData, MakesEveryFileAndNothingElse)
{
    QSet<QString> names;
    const auto contents = folderContents(out());
    for (auto it = contents.cbegin(); it != contents.cend(); ++it)
        names.insert(it.key());
    QSet<QString> expected{"formats.dbf", "bsets.dbf", "bsets.dbt", "layout.dbf", "layout.dbt", "sysset.dbf",
                           "bcalled.dbf", "analyze.dbf", "bboards.dbf", "bboards52.dbf", "assets/",
                           "assets/freespot.bmp", "assets/backdrop.bmp", "qhfiles/", "cvd_help/", "webpages.ini"};
    // One rich-text page for each quick-help source, the help pages as they are.
    for (const QString& qh : QDir(kMkdataSources + QStringLiteral("/quickhelp")).entryList({QStringLiteral("*.qh")}, QDir::Files))
        expected.insert(QStringLiteral("qhfiles/") + QFileInfo(qh).completeBaseName() + QStringLiteral(".rtf"));
    for (const QString& page : QDir(kMkdataSources + QStringLiteral("/cvd_help")).entryList(QDir::Files))
        expected.insert(QStringLiteral("cvd_help/") + page);
    EXPECT_EQ(names, expected);
    // No work folder is left beside the data folder.
    EXPECT_EQ(QDir(dir_->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{QStringLiteral("data")});
}

TEST_F(MkData, EveryTableOpensWithItsExactStructure)
{
    QFile ini(kMkdataSources + QStringLiteral("/delivery.ini"));
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    // The delivery date is the first ten characters after the first "date =" in delivery.ini, read
    // as an ISO date.
    const QDate date = QDate::fromString(
        QString::fromUtf8(ini.readAll()).section(QLatin1String("date ="), 1).trimmed().left(10), Qt::ISODate);
    ASSERT_TRUE(date.isValid());

    for (const TableCase& t : tableCases()) {
        SCOPED_TRACE(t.file);
        DBSERVER db(out(QLatin1String(t.file)), true, true);
        ASSERT_TRUE(db.STATUS().isEmpty()) << db.STATUS().toStdString();
        // The structure read by the engine must match field for field.
        EXPECT_EQ(db.DBSTRUCT(), t.structure);
        if (t.records >= 0)
            EXPECT_EQ(db.RECCOUNT(), t.records);
        else
            EXPECT_GT(db.RECCOUNT(), 0);
        // The table is closed before its file is opened again as raw bytes.
        db.CLOSE();

        QFile f(out(QLatin1String(t.file)));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // The first 32 bytes are the dBASE file header.
        const QByteArray head = f.read(32);
        ASSERT_EQ(head.size(), 32);
        // Bytes 10 and 11 hold the record length.
        EXPECT_EQ(u16(head, 10), t.recordLength);
        // The first byte is 0x83 for tables with a memo file and 0x03 for the others.
        EXPECT_EQ(quint8(head[0]), t.memo ? 0x83 : 0x03);
        // The last-update date is the delivery date, whatever day the tool ran.
        EXPECT_EQ(quint8(head[1]) + 1900, date.year());
        EXPECT_EQ(quint8(head[2]), date.month());
        EXPECT_EQ(quint8(head[3]), date.day());
    }
}

TEST_F(MkData, StandardBoardsShareNoLineAtTheSamePosition)
{
    const auto boards = readBoards("bboards.dbf");
    ASSERT_EQ(boards.size(), 1296u);
    expectValuesWithin(boards, {15, 15, 15, 15, 15});
    // Each of the 13 lines must give 1296 distinct keys, so no two boards share a line at the same
    // position.
    for (int l = 0; l < 13; ++l) {
        QSet<QString> seen;
        for (const auto& b : boards)
            seen.insert(lineKey(b, kLines[l]));
        EXPECT_EQ(seen.size(), 1296) << "line " << l + 1;
    }
    // The physical order is a random one, not the order of any column.
    int ascending = 0;
    // Counts neighbours whose column 1 keys rise. A random order of 1296 boards gives about half
    // of the 1295 pairs, around 647; a table sorted on column 1 would give nearly all of them.
    for (std::size_t i = 1; i < boards.size(); ++i)
        ascending += lineKey(boards[i - 1], kLines[8]) < lineKey(boards[i], kLines[8]);
    EXPECT_GT(ascending, 500);
    EXPECT_LT(ascending, 800);
}

TEST_F(MkData, FiftyTwoBoxBoardsShareNoRowOrDiagonal)
{
    const auto boards = readBoards("bboards52.dbf");
    ASSERT_EQ(boards.size(), 1296u);
    expectValuesWithin(boards, {11, 10, 10, 10, 11});
    // As the board table check does: all rows and diagonals of all boards in
    // one sorted list; no two neighbours may be equal.
    QStringList keys;
    // 1296 boards times 7 lines is 9072 keys. Sorting brings equal keys together, so comparing
    // neighbours finds any repeat, including two equal lines on one board.
    for (const auto& b : boards)
        for (int l = 0; l < 7; ++l)
            keys << lineKey(b, kLines[l]);
    keys.sort();
    for (qsizetype i = 1; i < keys.size(); ++i)
        ASSERT_NE(keys[i - 1], keys[i]);
}

TEST_F(MkData, StandardSetsSettingsAndFormatsReadBack)
{
    {
        DBSERVER db(out(QStringLiteral("bsets.dbf")), true, true);
        ASSERT_TRUE(db.STATUS().isEmpty());
        // The reads that follow take the record the predicate matched.
        ASSERT_TRUE(db.LOCATE([](DBSERVER& d) {
            return FieldValue(d.FIELDGET("SETN")).toString().trimmed() == QLatin1String("Numbers (default)")
                && FieldValue(d.FIELDGET("SETC")).toString() == QLatin1String("3");
        }));
        EXPECT_EQ(FieldValue(db.FIELDGET("TTH")).toString(), QStringLiteral("N"));
        EXPECT_EQ(FieldValue(db.FIELDGET("TT1")).toString(), QStringLiteral("31"));
        EXPECT_EQ(FieldValue(db.FIELDGET("TT15")).toString(), QStringLiteral("45"));
        // The font specs are compared verbatim, padding included.
        EXPECT_EQ(FieldValue(db.FIELDGET("TO15")).toString(),
                  QStringLiteral("!  6070000Arial                             0  0  0    4    4  142  116C"));
        EXPECT_EQ(FieldValue(db.FIELDGET("THD")).toString(),
                  QStringLiteral("!  7270000Times New Roman                   0  0255   13    9  117  126C"));
        EXPECT_EQ(FieldValue(db.FIELDGET("ITH")).toString(), QString());

        // Column 1 of every delivered set carries the Standard mark; the 52-box
        // set carries its item count.
        int standard = 0;
        // Every record is scanned; exactly three must have SETC "1".
        for (db.GOTOP(); !db.ISEOF(); db.SKIP())
            if (FieldValue(db.FIELDGET("SETC")).toString() == QLatin1String("1")) {
                EXPECT_EQ(FieldValue(db.FIELDGET("SETX")).toString(), QStringLiteral("1"));
                ++standard;
                const bool short52 = FieldValue(db.FIELDGET("SETN")).toString().trimmed() == QLatin1String("Numbers (52 boxes)");
                // XSIZ is 52 for the 52-box set and 0 for all others.
                EXPECT_EQ(FieldValue(db.FIELDGET("XSIZ")).toDouble(), short52 ? 52.0 : 0.0);
            }
        EXPECT_EQ(standard, 3);
    }
    {
        DBSERVER db(out(QStringLiteral("sysset.dbf")), true, true);
        // sysset.dbf holds a single settings record.
        ASSERT_TRUE(db.GOTOP());
        EXPECT_EQ(FieldValue(db.FIELDGET("LPMFEDGE")), QVariant(true));
        EXPECT_EQ(FieldValue(db.FIELDGET("LRITEDGE")), QVariant(true));
        EXPECT_EQ(FieldValue(db.FIELDGET("LPSETSIZ")), QVariant(false));
        EXPECT_EQ(FieldValue(db.FIELDGET("LPJSPOOL")), QVariant(false));
        EXPECT_EQ(FieldValue(db.FIELDGET("NETPATH")).toString().trimmed(), QString());
    }
    {
        DBSERVER db(out(QStringLiteral("formats.dbf")), true, true);
        ASSERT_TRUE(db.LOCATE([](DBSERVER& d) { return FieldValue(d.FIELDGET("FOID")).toString().trimmed() == QLatin1String("BI10"); }));
        EXPECT_EQ(FieldValue(db.FIELDGET("FODE")).toString().trimmed(), QStringLiteral("1-on, 1 card, 8.5 x 11 portrait"));
        EXPECT_EQ(FieldValue(db.FIELDGET("FHIG")).toDouble(), 11.0);
        EXPECT_EQ(FieldValue(db.FIELDGET("FWID")).toDouble(), 8.5);
        // Canvas sizes in points for 8.5 by 11 inches: 11 × 72 = 792 and 8.5 × 72 = 612.
        EXPECT_EQ(FieldValue(db.FIELDGET("SHIG")).toDouble(), 792.0);
        EXPECT_EQ(FieldValue(db.FIELDGET("SWID")).toDouble(), 612.0);
        EXPECT_EQ(FieldValue(db.FIELDGET("NSUB")).toDouble(), 1.0);
    }
}

TEST_F(MkData, TwoRunsGiveIdenticalBytes)
{
    QTemporaryDir other;
    ASSERT_TRUE(other.isValid());
    // A second run into another temporary folder.
    const ToolRun r = runTool(kMkdataSources, other.filePath(QStringLiteral("again")));
    ASSERT_EQ(r.exitCode, 0) << r.errors.toStdString();
    const auto a = folderContents(out());
    const auto b = folderContents(other.filePath(QStringLiteral("again")));
    // Every path and every byte must match. The header date comes from delivery.ini, so the day of
    // the run does not change it.
    EXPECT_EQ(a.keys(), b.keys());
    for (auto it = a.cbegin(); it != a.cend(); ++it)
        EXPECT_TRUE(b.value(it.key()) == it.value()) << it.key().toStdString() << " differs";
}

TEST_F(MkData, TablesOpenWithPythonDbf)
{
    const QString python = QStringLiteral("/usr/bin/python3");
    QProcess probe;
    // The test is skipped, not failed, when python3 cannot import dbf.
    probe.start(python, {QStringLiteral("-c"), QStringLiteral("import dbf")});
    if (!probe.waitForFinished(30000) || probe.exitCode() != 0)
        GTEST_SKIP() << "python3-dbf is not installed";

    // For each table the script prints its name, record count, field count and record length. For
    // bsets it also prints a few fields of the first record, and for bboards the first and last
    // SEQ.
    const QString script = QStringLiteral(R"(
import sys, dbf
for name in sys.argv[2:]:
    t = dbf.Table(sys.argv[1] + '/' + name)
    t.open(dbf.READ_ONLY)
    print(name, len(t), len(t.field_names), t.record_length)
    if name == 'bsets.dbf':
        r = t[0]
        print('memo', r.setn.strip(), r.setc, r.tth.strip(), r.tt15.strip())
    if name == 'bboards.dbf':
        print('seq', t[0].seq, t[len(t) - 1].seq)
    t.close()
)");
    QStringList args{QStringLiteral("-c"), script, out()};
    QMap<QString, QString> expected;
    for (const TableCase& t : tableCases()) {
        args << QLatin1String(t.file);
        // Only tables with an exact record count get an expected line; formats.dbf only has to
        // open.
        if (t.records >= 0)
            expected.insert(QLatin1String(t.file), QStringLiteral("%1 %2 %3 %4")
                                                      .arg(QLatin1String(t.file)).arg(t.records)
                                                      .arg(t.structure.size()).arg(t.recordLength));
    }
    QProcess p;
    p.start(python, args);
    ASSERT_TRUE(p.waitForFinished(60000));
    const QString output = QString::fromUtf8(p.readAllStandardOutput());
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    const QStringList lines = output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        EXPECT_TRUE(lines.contains(it.value())) << it.value().toStdString() << "\n" << output.toStdString();
    // The first bsets record must read back through its memo file as the default Numbers set.
    EXPECT_TRUE(lines.contains(QStringLiteral("memo Numbers (default) 1 B 15"))) << output.toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("seq 1 1296"))) << output.toStdString();
}

TEST(MkDataRefusals, ExistingFilesAndBadSourcesLeaveEverythingAsItWas)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());

    // A folder that holds anything is never touched.
    const QString busy = dir.filePath(QStringLiteral("busy"));
    ASSERT_TRUE(QDir().mkpath(busy));
    QFile keep(busy + QStringLiteral("/formats.dbf"));
    ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
    keep.write("mine");
    keep.close();
    // A target folder that already holds a file must be refused with "not empty", and the file
    // must keep its bytes.
    ToolRun r = runTool(kMkdataSources, busy);
    EXPECT_NE(r.exitCode, 0);
    EXPECT_TRUE(r.errors.contains(QLatin1String("not empty"))) << r.errors.toStdString();
    EXPECT_EQ(folderContents(busy), (QMap<QString, QByteArray>{{"formats.dbf", "mine"}}));

    // A target that is a file is refused.
    r = runTool(kMkdataSources, busy + QStringLiteral("/formats.dbf"));
    EXPECT_NE(r.exitCode, 0);

    // Sources with a fault: nothing is made, no work folder stays behind.
    const QString bad = dir.filePath(QStringLiteral("src"));
    ASSERT_TRUE(QDir().mkpath(bad + QStringLiteral("/sets")));
    for (const QString& f : {QStringLiteral("delivery.ini"), QStringLiteral("sysset.csv"), QStringLiteral("formats.csv"),
                             QStringLiteral("sets/01-numbers.txt")})
        ASSERT_TRUE(QFile::copy(kMkdataSources + QLatin1Char('/') + f, bad + QLatin1Char('/') + f));
    QFile csv(bad + QStringLiteral("/formats.csv"));
    ASSERT_TRUE(csv.open(QIODevice::Append));
    // An appended format row the tool must reject, naming BI99 in its message.
    csv.write("BI99,\"Too wide\",P,,11,8.5,11,9,1,1,0,0,0,0,0,,,,,,,,,,,,,,,,,,,792,648\n");
    csv.close();
    r = runTool(bad, dir.filePath(QStringLiteral("new")));
    EXPECT_NE(r.exitCode, 0);
    EXPECT_TRUE(r.errors.contains(QLatin1String("BI99"))) << r.errors.toStdString();
    // A refused run must not create its target.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("new"))));

    // Without the fault the same sources make a folder; an empty target is fine.
    ASSERT_TRUE(QFile::remove(bad + QStringLiteral("/formats.csv")));
    // The original formats.csv is restored, so only the other conditions differ.
    ASSERT_TRUE(QFile::copy(kMkdataSources + QStringLiteral("/formats.csv"), bad + QStringLiteral("/formats.csv")));
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("empty"))));
    // An existing but empty target folder is accepted.
    r = runTool(bad, dir.filePath(QStringLiteral("empty")));
    EXPECT_EQ(r.exitCode, 0) << r.errors.toStdString();
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("empty/bsets.dbt"))));
    // Only the three folders made here remain; no work folder is left behind by either run.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              (QStringList{"busy", "empty", "src"}));
}

