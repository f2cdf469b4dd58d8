// Interoperability with an independent reader and writer of dBASE III tables
// and memo files: python3-dbf under /usr/bin/python3, both ways.
#include "fixture.h"
#include "support/fieldvalue.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

using namespace dbftest;

namespace {

// Opens the table read-only and prints JSON with the codepage, the field names and one row per
// record: trimmed NAME, N, L, date as ISO or None, memo, and the deleted flag. The tests read the
// columns by position 0 to 5. Deleted records appear in rows too.
const char* kReadScript = R"PY(
import dbf, json, sys
t = dbf.Table(sys.argv[1])
t.open(dbf.READ_ONLY)
rows = []
for r in t:
    d = r.d
    rows.append([r.name.rstrip(), r.n, r.l, d.isoformat() if d else None, r.m, dbf.is_deleted(r)])
print(json.dumps({"codepage": str(t.codepage), "fields": list(t.field_names), "rows": rows}))
t.close()
)PY";

// Writes a dBASE III table in cp1252 with the fields of a mixed table. The big memo matches
// bigMemo() line for line. Record 3 gets only None and empty values, and record 4 is deleted.
const char* kWriteScript = R"PY(
import dbf, sys, datetime
t = dbf.Table(sys.argv[1], 'NAME C(25); N N(6,3); L L; D D; M M', dbf_type='db3', codepage='cp1252')
t.open(dbf.READ_WRITE)
big = ''.join('Zeile %d: é ü € ß\r\n' % i for i in range(60))
t.append(('Crème brûlée €', -1.5, True, datetime.date(2024, 2, 29), big))
t.append(('zweite', 12.125, False, datetime.date(1999, 12, 31), 'kurz ü'))
t.append(('dritte', None, None, None, ''))
t.append(('gelöscht', 1, True, datetime.date(2000, 1, 1), 'weg'))
dbf.delete(t[3])
t.close()
)PY";

// True only if python3 at that path imports dbf and exits normally with code 0 within 60 seconds.
bool havePythonDbf()
{
    QProcess p;
    p.start(S("/usr/bin/python3"), {S("-c"), S("import dbf")});
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// The script is written to script.py in the folder, replacing any earlier one, and run with arg.
QByteArray runPython(const QString& folder, const char* script, const QString& arg, QString* err)
{
    const QString file = folder + S("/script.py");
    writeBytes(file, QByteArray(script));
    QProcess p;
    p.start(S("/usr/bin/python3"), {file, arg});
    // An empty result means failure: a timeout after 120 seconds or a non-zero exit code. err gets
    // the timeout note or stderr, for the test to print.
    if (!p.waitForFinished(120000)) {
        *err = S("python did not finish");
        return QByteArray();
    }
    *err = QString::fromUtf8(p.readAllStandardError());
    if (p.exitCode() != 0)
        return QByteArray();
    return p.readAllStandardOutput();
}

// 60 CRLF lines with non-ASCII letters, the same text the write script builds. At over 1024 bytes
// it spans more than two 512-byte dBASE III memo blocks.
QString bigMemo()
{
    QString big;
    for (int i = 0; i < 60; ++i)
        big += S("Zeile %1: é ü € ß\r\n").arg(i);
    return big;
}

} // namespace

class DbfInterop : public DbfTest {
protected:
    void SetUp() override
    {
        DbfTest::SetUp();
        // GTEST_SKIP in SetUp skips every test of this fixture when python3 cannot import dbf.
        if (!havePythonDbf())
            GTEST_SKIP() << "/usr/bin/python3 cannot import dbf (python3-dbf)";
    }
};

TEST_F(DbfInterop, TablesWrittenHereReadTheSameInPythonDbf)
{
    const QString p = path(S("ours.dbf"));
    ASSERT_TRUE(DBSERVER::CREATE(p, mixedStructure()));
    const QString big = bigMemo();
    ASSERT_GT(big.toLatin1().size(), 1024);
    {
        DBSERVER t(p, false);
        ASSERT_TRUE(t.APPEND());
        // € is outside Latin-1 but inside cp1252, and the codepage check below expects cp1252.
        t.FIELDPUT(S("NAME"), S("Café € über"));
        t.FIELDPUT(S("N"), -12.345);
        t.FIELDPUT(S("L"), true);
        t.FIELDPUT(S("D"), QDate(2024, 2, 29));
        t.FIELDPUT(S("M"), big);
        ASSERT_TRUE(t.APPEND());
        t.FIELDPUT(S("NAME"), S("plain"));
        t.FIELDPUT(S("N"), 1000.5);
        t.FIELDPUT(S("L"), false);
        t.FIELDPUT(S("D"), QDate(1999, 12, 31));
        t.FIELDPUT(S("M"), S("short é"));
        ASSERT_TRUE(t.APPEND());
        t.FIELDPUT(S("NAME"), S("zero"));
        t.FIELDPUT(S("N"), 0);
        ASSERT_TRUE(t.APPEND());
        t.FIELDPUT(S("NAME"), S("deleted"));
        // Record 4 is deleted; python still lists it, with deleted flag true at column 5.
        t.DELETE();
        // A rewritten memo leaves its old blocks behind.
        t.GOTO(2);
        t.FIELDPUT(S("M"), S("rewritten ü"));
    }
    QString err;
    const QByteArray out = runPython(dir.path(), kReadScript, p, &err);
    ASSERT_FALSE(out.isEmpty()) << err.toStdString();
    const QJsonObject o = QJsonDocument::fromJson(out).object();
    EXPECT_TRUE(o.value(S("codepage")).toString().startsWith(S("cp1252"))) << o.value(S("codepage")).toString().toStdString();
    const QJsonArray rows = o.value(S("rows")).toArray();
    ASSERT_EQ(rows.size(), 4);
    const QJsonArray r1 = rows.at(0).toArray();
    EXPECT_EQ(r1.at(0).toString(), S("Café € über"));
    EXPECT_DOUBLE_EQ(r1.at(1).toDouble(), -12.345);
    EXPECT_TRUE(r1.at(2).toBool());
    EXPECT_EQ(r1.at(3).toString(), S("2024-02-29"));
    EXPECT_EQ(r1.at(4).toString(), big);
    EXPECT_FALSE(r1.at(5).toBool());
    const QJsonArray r2 = rows.at(1).toArray();
    EXPECT_EQ(r2.at(0).toString(), S("plain"));
    EXPECT_DOUBLE_EQ(r2.at(1).toDouble(), 1000.5);
    EXPECT_FALSE(r2.at(2).toBool());
    // isBool shows a false L is written as false, not left blank to read as None.
    EXPECT_TRUE(r2.at(2).isBool());
    EXPECT_EQ(r2.at(3).toString(), S("1999-12-31"));
    EXPECT_EQ(r2.at(4).toString(), S("rewritten ü"));
    const QJsonArray r3 = rows.at(2).toArray();
    EXPECT_TRUE(r3.at(1).isDouble());      // written 0 on a new record: "0.000", not blank
    EXPECT_EQ(r3.at(1).toDouble(), 0.0);
    // D and M were never set on record 3, so python sees None and an empty memo.
    EXPECT_TRUE(r3.at(3).isNull());
    EXPECT_EQ(r3.at(4).toString(), QString());
    EXPECT_TRUE(rows.at(3).toArray().at(5).toBool());
}

TEST_F(DbfInterop, TablesWrittenByPythonDbfReadTheSameHere)
{
    const QString p = path(S("theirs.dbf"));
    QString err;
    runPython(dir.path(), kWriteScript, p, &err);
    ASSERT_TRUE(QFile::exists(p)) << err.toStdString();
    DBSERVER t(p);
    ASSERT_TRUE(t.USED()) << t.STATUS().toStdString();
    // Python's table must read back with exactly this structure: widths 1 for L, 8 for D and 10
    // for the memo pointer.
    EXPECT_EQ(t.DBSTRUCT(), (DBSTRUCTURE{{S("NAME"), QLatin1Char('C'), 25, 0},
                                        {S("N"), QLatin1Char('N'), 6, 3},
                                        {S("L"), QLatin1Char('L'), 1, 0},
                                        {S("D"), QLatin1Char('D'), 8, 0},
                                        {S("M"), QLatin1Char('M'), 10, 0}}));
    EXPECT_EQ(t.RECCOUNT(), 4);
    // NAME comes back padded to its 25-character width.
    EXPECT_EQ(FieldValue(t.FIELDGET(S("NAME"))).toString(), S("Crème brûlée €").leftJustified(25));
    EXPECT_DOUBLE_EQ(FieldValue(t.FIELDGET(S("N"))).toDouble(), -1.5);
    EXPECT_TRUE(FieldValue(t.FIELDGET(S("L"))).toBool());
    EXPECT_EQ(FieldValue(t.FIELDGET(S("D"))).toDate(), QDate(2024, 2, 29));
    EXPECT_EQ(FieldValue(t.FIELDGET(S("M"))).toString(), bigMemo());
    t.SKIP();
    EXPECT_EQ(FieldValue(t.FIELDGET(S("NAME"))).toString().trimmed(), S("zweite"));
    EXPECT_DOUBLE_EQ(FieldValue(t.FIELDGET(S("N"))).toDouble(), 12.125);
    EXPECT_FALSE(FieldValue(t.FIELDGET(S("L"))).toBool());
    EXPECT_EQ(FieldValue(t.FIELDGET(S("D"))).toDate(), QDate(1999, 12, 31));
    EXPECT_EQ(FieldValue(t.FIELDGET(S("M"))).toString(), S("kurz ü"));
    t.SKIP();
    // Record 3's None values read here as 0, false, an invalid date and an empty memo.
    EXPECT_EQ(FieldValue(t.FIELDGET(S("N"))).toDouble(), 0.0);
    EXPECT_FALSE(FieldValue(t.FIELDGET(S("L"))).toBool());
    EXPECT_FALSE(FieldValue(t.FIELDGET(S("D"))).toDate().isValid());
    EXPECT_EQ(FieldValue(t.FIELDGET(S("M"))).toString(), QString());
    t.SKIP();
    EXPECT_TRUE(t.ISEOF());          // the deleted fourth record is hidden
    // Deleted records are shown only long enough to reach record 4, then hidden again.
    SETDELETED(false);
    t.GOTO(4);
    EXPECT_TRUE(t.DELETED());
    EXPECT_EQ(FieldValue(t.FIELDGET(S("M"))).toString(), S("weg"));
    SETDELETED(true);

    // Our changes and appends to their table read back in python3-dbf.
    t.GOTO(2);
    EXPECT_TRUE(t.FIELDPUT(S("M"), S("geändert")));
    EXPECT_TRUE(t.APPEND());
    EXPECT_TRUE(t.FIELDPUT(S("NAME"), S("neu")));
    EXPECT_TRUE(t.FIELDPUT(S("M"), S("neuer Text €")));
    // Closing writes the changes before python reads the file. Python sees five rows, the deleted
    // fourth included.
    t.CLOSE();
    const QByteArray out = runPython(dir.path(), kReadScript, p, &err);
    ASSERT_FALSE(out.isEmpty()) << err.toStdString();
    const QJsonArray rows = QJsonDocument::fromJson(out).object().value(S("rows")).toArray();
    ASSERT_EQ(rows.size(), 5);
    EXPECT_EQ(rows.at(0).toArray().at(4).toString(), bigMemo());
    EXPECT_EQ(rows.at(1).toArray().at(4).toString(), S("geändert"));
    EXPECT_EQ(rows.at(4).toArray().at(0).toString(), S("neu"));
    EXPECT_EQ(rows.at(4).toArray().at(4).toString(), S("neuer Text €"));
}

TEST_F(DbfInterop, PackedAndCopiedTablesReadInPythonDbf)
{
    // Deleting record 2 and packing leaves four records, and the memos follow their records.
    const QString p = makeMixed(S("pk.dbf"), 5);
    {
        DBSERVER t(p, false);
        t.GOTO(2);
        t.DELETE();
        ASSERT_TRUE(t.PACK());
        ASSERT_TRUE(t.CREATEINDEX(S("pk"), S("NAME")));
        // The copy is made while the NAME index is set.
        ASSERT_TRUE(t.COPYTO(S("pkcopy")));
    }
    for (const QString& f : {p, path(S("pkcopy.dbf"))}) {
        QString err;
        const QByteArray out = runPython(dir.path(), kReadScript, f, &err);
        ASSERT_FALSE(out.isEmpty()) << err.toStdString();
        const QJsonArray rows = QJsonDocument::fromJson(out).object().value(S("rows")).toArray();
        ASSERT_EQ(rows.size(), 4);
        QStringList memos;
        for (const auto& r : rows)
            memos << r.toArray().at(4).toString();
        // Both files are expected to hold these memos in this order.
        EXPECT_EQ(memos, (QStringList{S("memo 1"), S("memo 3"), S("memo 4"), S("memo 5")}));
    }
}
