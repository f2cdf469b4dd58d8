// Damaged and foreign files: a clear error naming the file and the problem,
// or a sensible value; never a crash, and the files stay as they were.
#include "fixture.h"
#include "support/fieldvalue.h"
#include "platform/dbf/dbquiet.h"

#include <QFileInfo>

#include <functional>
#include <optional>
#include <random>

using namespace dbftest;

namespace {

// One named damage, applied to fresh copies of a good table and its memo; expectInStatus is a
// piece of text the first open's status must contain, and nullptr means the table must open with
// an empty status.
struct Case {
    const char* name;
    std::function<void(QByteArray& table, QByteArray& memo)> damage;
    const char* expectInStatus;   // nullptr: the table opens
};

// Stores the low 16 bits of v little-endian at at and at+1 (60000 = 0xEA60 gives 0x60 then 0xEA);
// there is no bounds check, so callers keep at+1 inside the array.
void put16(QByteArray& b, int at, int v)
{
    b[at] = char(v & 0xFF);
    b[at + 1] = char((v >> 8) & 0xFF);
}

} // namespace

// Shared driver for the damage tests: whatever a file holds, every open and every read must end
// without a crash.
class DbfBadFiles : public DbfTest {
protected:
    // Opens the table in every mode, reads everything, tries the read-only
    // operations; returns the status of the first open.
    QString exercise(const QString& p)
    {
        // Only the first construction's status is returned; the other two must merely survive.
        QString status;
        // Three constructions: the second argument is true for modes 0 and 1, the third true only
        // for mode 1.
        for (int mode = 0; mode < 3; ++mode) {
            DBSERVER t(p, mode != 2, mode == 1);
            if (mode == 0)
                status = t.STATUS();
            // A table that did not open must sit at both EOF and BOF, and its field reads must
            // report nothing read.
            if (!t.USED()) {
                EXPECT_TRUE(t.ISEOF());
                EXPECT_TRUE(t.ISBOF());
                EXPECT_FALSE(t.FIELDGET(1).isRead());
                continue;
            }
            // Reads every field of every record, so damage deep in any record is reached.
            for (t.GOTOP(); !t.ISEOF(); t.SKIP())
                for (int i = 1; i <= t.FCOUNT(); ++i)
                    (void)t.FIELDGET(i);
            // Navigation past the edges (three back from the bottom, a jump to the last number, a
            // search whose test uses value_or(0) for unreadable numbers); results are ignored,
            // only survival counts.
            t.GOBOTTOM();
            t.SKIP(-3);
            t.GOTO(t.RECCOUNT());
            t.LOCATE([](DBSERVER& s) { return s.FIELDGET(S("N")).number().value_or(0) > 1e9; });
        }
        return status;
    }
};

TEST_F(DbfBadFiles, TableOfDamages)
{
    const QString good = makeMixed(S("good.dbf"), 4);
    const QByteArray table = readBytes(good);
    const QByteArray memo = readBytes(path(S("good.dbt")));
    // Header, four records and the one-byte end-of-file mark; the offsets below rely on this
    // layout.
    ASSERT_EQ(table.size(), kMixedHeaderLen + 4 * kMixedRecordLen + 1);

    // dBase layout as used here: byte 0 version, 4 a 32-bit record count, 8 header length, 10
    // record length, field descriptors of 32 bytes from 32 with type at byte 11 and width at 16;
    // in a record, byte 0 is the deleted flag, 26 the numeric field, 34 date and logical, 43 the
    // 10-byte memo pointer.
    const QList<Case> cases = {
        {"zero-length file", [](QByteArray& t, QByteArray&) { t.clear(); }, "empty"},
        {"truncated header", [](QByteArray& t, QByteArray&) { t.truncate(20); }, "too short"},
        {"truncated descriptors", [](QByteArray& t, QByteArray&) { t.truncate(100); }, "exceeds the file size"},
        {"truncated records", [](QByteArray& t, QByteArray&) { t.truncate(kMixedHeaderLen + 2 * kMixedRecordLen + 10); }, "counts 4 records"},
        {"count larger than the file", [](QByteArray& t, QByteArray&) { putLe32(t, 4, 1000000); }, "counts 1000000 records"},
        {"huge count", [](QByteArray& t, QByteArray&) { putLe32(t, 4, 0xFFFFFFFFu); }, "records"},
        {"header length too long", [](QByteArray& t, QByteArray&) { put16(t, 8, kMixedHeaderLen + 32); }, "does not match"},
        {"header length too short", [](QByteArray& t, QByteArray&) { put16(t, 8, kMixedHeaderLen - 32); }, "header length"},
        {"header length beyond the file", [](QByteArray& t, QByteArray&) { put16(t, 8, 60000); }, "exceeds"},
        {"record length wrong", [](QByteArray& t, QByteArray&) { put16(t, 10, kMixedRecordLen + 1); }, "record length"},
        {"no terminator", [](QByteArray& t, QByteArray&) { t[kMixedHeaderLen - 1] = 'X'; }, "header length"},
        {"unknown field type", [](QByteArray& t, QByteArray&) { t[32 + 11] = 'Q'; }, "unsupported type"},
        {"date field of width 3", [](QByteArray& t, QByteArray&) { t[32 + 3 * 32 + 16] = 3; }, "width"},
        {"unreadable field name", [](QByteArray& t, QByteArray&) { t[32] = '\x01'; }, "name"},
        {"empty field name", [](QByteArray& t, QByteArray&) { t[32] = '\0'; }, "no name"},
        {"version byte", [](QByteArray& t, QByteArray&) { t[0] = 0x30; }, "version"},
        {"missing memo file", [](QByteArray&, QByteArray& m) { m = QByteArray("<none>"); }, "memo file"},
        {"empty memo file", [](QByteArray&, QByteArray& m) { m.clear(); }, "too short"},
        {"memo pointer past the end", [](QByteArray& t, QByteArray&) { t.replace(kMixedHeaderLen + 43, 10, "     99999"); }, nullptr},
        {"memo pointer garbage", [](QByteArray& t, QByteArray&) { t.replace(kMixedHeaderLen + 43, 10, "   12ab   "); }, nullptr},
        {"memo pointer to the header", [](QByteArray& t, QByteArray&) { t.replace(kMixedHeaderLen + 43, 10, "         0"); }, nullptr},
        {"memo without terminator", [](QByteArray&, QByteArray& m) { m = m.left(512 + 3); }, nullptr},
        {"memo header says nothing", [](QByteArray&, QByteArray& m) { putLe32(m, 0, 0); }, nullptr},
        {"garbage in numbers", [](QByteArray& t, QByteArray&) { t.replace(kMixedHeaderLen + 26, 8, "12abc.-x"); }, nullptr},
        {"garbage in dates and logicals", [](QByteArray& t, QByteArray&) { t.replace(kMixedHeaderLen + 34, 9, "?20241399"); }, nullptr},
        {"no end-of-file mark", [](QByteArray& t, QByteArray&) { t.chop(1); }, nullptr},
        {"extra bytes after the records", [](QByteArray& t, QByteArray&) { t.append(QByteArray(70, 'z')); }, nullptr},
        {"deleted flag garbage", [](QByteArray& t, QByteArray&) { t[kMixedHeaderLen] = '#'; }, nullptr},
    };
    // Each case starts from the untouched bytes and writes the same names, so no case sees
    // another's damage.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray t = table, m = memo;
        c.damage(t, m);
        const QString p = path(S("bad.dbf"));
        ASSERT_TRUE(writeBytes(p, t));
        QFile::remove(path(S("bad.dbt")));
        if (m != QByteArray("<none>")) {
            ASSERT_TRUE(writeBytes(path(S("bad.dbt")), m));
        }
        // Cleared so the error counted below belongs to this case alone.
        errors().clear();
        const QString status = exercise(p);
        // A refused open must say which file and what is wrong, in the status and in a reported
        // error.
        if (c.expectInStatus) {
            EXPECT_TRUE(status.contains(S(c.expectInStatus))) << status.toStdString();
            EXPECT_TRUE(status.contains(S("bad.dbf"))) << status.toStdString();
            EXPECT_FALSE(errors().isEmpty());
            if (!errors().isEmpty()) {
                EXPECT_TRUE(errors().first().FILENAME.contains(S("bad.dbf")));
            }
        } else {
            EXPECT_TRUE(status.isEmpty()) << status.toStdString();
        }
        EXPECT_FALSE(NETERR());
        // Opening and reading, in every mode, must leave the table and memo bytes as written.
        EXPECT_EQ(readBytes(p), t);
        if (m != QByteArray("<none>")) {
            EXPECT_EQ(readBytes(path(S("bad.dbt"))), m);
        }
    }
}

TEST_F(DbfBadFiles, MemoPointerPastTheEndIsAClearError)
{
    const QString good = makeMixed(S("mp.dbf"), 2);
    QByteArray t = readBytes(good);
    // Offset 5000 points past the end of the memo file of record 1.
    t.replace(kMixedHeaderLen + 43, 10, "      5000");
    ASSERT_TRUE(writeBytes(good, t));
    DBSERVER s(good);
    ASSERT_TRUE(s.USED());
    EXPECT_EQ(FieldValue(s.FIELDGET(S("M"))).toString(), QString());
    EXPECT_TRUE(s.LASTERROR().contains(S("mp.dbt"))) << s.LASTERROR().toStdString();
    EXPECT_TRUE(s.LASTERROR().contains(S("past the end"))) << s.LASTERROR().toStdString();
    // The first failed read reports once; the second read must not add another report.
    EXPECT_EQ(errors().size(), 1);
    EXPECT_EQ(FieldValue(s.FIELDGET(S("M"))).toString(), QString());
    EXPECT_EQ(errors().size(), 1);       // reported once per table object
    // Only record 1 is broken; record 2's memo still reads.
    s.SKIP();
    EXPECT_EQ(FieldValue(s.FIELDGET(S("M"))).toString(), S("memo 2"));
    // A new text replaces the broken pointer.
    s.GOTO(1);
    // Writing a new text does not depend on the broken pointer being readable.
    EXPECT_TRUE(s.FIELDPUT(S("M"), S("fixed")));
    EXPECT_EQ(FieldValue(s.FIELDGET(S("M"))).toString(), S("fixed"));
}

TEST_F(DbfBadFiles, CopiesOfAnUnreadableMemoTextFailAndChangeNothing)
{
    // A copy that would lack a memo text is no success: COPYTO, PACK and
    // APPENDFROM fail with a clear error and the table keeps its bytes.
    const QString p = makeMixed(S("um.dbf"), 3);
    const QString dst = path(S("umdst.dbf"));
    ASSERT_TRUE(DBSERVER::CREATE(dst, mixedStructure()));
    // One pointer past the end and one that is not a number; each breaks record 2 only.
    for (const char* pointer : {"      5000", "    12x4  "}) {
        QByteArray t = readBytes(p);
        // Header plus one record length lands on record 2's memo pointer.
        t.replace(kMixedHeaderLen + kMixedRecordLen + 43, 10, pointer);    // record 2
        // A deleted record gives PACK a rewrite to attempt, so its refusal is tested on real work.
        t[kMixedHeaderLen + 2 * kMixedRecordLen] = '*';                    // record 3 deleted: PACK has work
        ASSERT_TRUE(writeBytes(p, t));
        const QByteArray memo = readBytes(path(S("um.dbt")));
        errors().clear();
        {
            DBSERVER s(p, false);
            ASSERT_TRUE(s.USED());
            EXPECT_FALSE(s.COPYTO(S("umcopy.dbf"))) << pointer;
            // A refused copy leaves no partial file behind.
            EXPECT_FALSE(QFileInfo::exists(path(S("umcopy.dbf"))));
            EXPECT_FALSE(s.PACK()) << pointer;
            EXPECT_TRUE(s.LASTERROR().contains(S("um.dbt"))) << s.LASTERROR().toStdString();
            EXPECT_EQ(s.RECCOUNT(), 3);
        }
        // Checked after the object is closed at the end of the block, so nothing written late is
        // missed.
        EXPECT_EQ(readBytes(p), t);
        EXPECT_EQ(readBytes(path(S("um.dbt"))), memo);
        DBSERVER d(dst, false);
        // Appending from the damaged table fails too, seen from the receiving table.
        EXPECT_FALSE(d.APPENDFROM(p)) << pointer;
        EXPECT_FALSE(errors().isEmpty());
    }
}

TEST_F(DbfBadFiles, GarbageInANumericFieldReadsZero)
{
    const QString good = makeMixed(S("gn.dbf"), 1);
    QByteArray t = readBytes(good);
    // Eight bytes that are not a number, at the numeric field's offset.
    t.replace(kMixedHeaderLen + 26, 8, "  1x.5  ");
    ASSERT_TRUE(writeBytes(good, t));
    DBSERVER s(good);
    EXPECT_EQ(FieldValue(s.FIELDGET(S("N"))).toDouble(), 0.0);
    EXPECT_TRUE(errors().isEmpty());
    // The read gave 0, yet the stored bytes differ from a written 0, so the put must still write.
    EXPECT_TRUE(s.FIELDPUT(S("N"), 0));      // garbage is not a clean 0: the value is written
    s.CLOSE();
    // Width 8 with three decimals: 0 is stored right-aligned as "   0.000".
    EXPECT_EQ(readBytes(good).mid(kMixedHeaderLen + 26, 8), QByteArray("   0.000"));
}

TEST_F(DbfBadFiles, RandomBytes)
{
    // A fixed seed makes every run see the same 200 files, of 0 to 599 bytes each.
    std::mt19937 rng(7);
    for (int i = 0; i < 200; ++i) {
        QByteArray t(int(rng() % 600), '\0');
        for (char& c : t)
            c = char(rng());
        // Every third file with more than 12 bytes gets version 0x03, a header length of 65 to 264
        // and a record length of 2 to 61, so parsing gets past the first checks.
        if (i % 3 == 0 && t.size() > 12) {
            t[0] = 0x03;              // get past the version check now and then
            put16(t, 8, 65 + int(rng() % 200));
            put16(t, 10, 2 + int(rng() % 60));
        }
        const QString p = path(S("rnd.dbf"));
        ASSERT_TRUE(writeBytes(p, t));
        exercise(p);
        // No expectation on the status; only survival and unchanged bytes count.
        EXPECT_EQ(readBytes(p), t);
    }
}

TEST_F(DbfBadFiles, FolderOrNameThatIsNoTable)
{
    // A folder carrying a table's name.
    QDir().mkdir(path(S("sub.dbf")));
    DBSERVER a(S("sub.dbf"));
    EXPECT_FALSE(a.USED());
    EXPECT_TRUE(a.STATUS().contains(S("sub.dbf")));
    DBSERVER b{QString()};
    EXPECT_FALSE(b.USED());
    DBSERVER c(S("..\\..\\etc\\passwd"));
    EXPECT_FALSE(c.USED());
    // An empty name and a path climbing out of the folder fail too; each of the three failures
    // reports exactly one error.
    EXPECT_EQ(errors().size(), 3);
}

// A table object opened quiet tells its caller what went wrong and nothing else:
// no failed open, damaged memo or unreadable record reaches the error
// handler, while the same damage raises an error for an ordinary object.
TEST_F(DbfBadFiles, QuietObjectsLeaveTheReportToTheirCaller)
{
    const QString good = makeMixed(S("q.dbf"), 4);
    const QByteArray table = readBytes(good);
    struct Damage {
        const char* name;
        std::function<void(QByteArray&)> damage;
        bool opens;
    } cases[] = {
        {"no table at all", [](QByteArray& t) { t = "not a table"; }, false},
        {"records cut short", [](QByteArray& t) { t.truncate(kMixedHeaderLen + 2 * kMixedRecordLen + 10); }, false},
        {"memo pointer past the end", [](QByteArray& t) { t.replace(kMixedHeaderLen + 43, 10, "     99999"); }, true},
    };
    for (const Damage& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray t = table;
        c.damage(t);
        ASSERT_TRUE(writeBytes(good, t));
        for (bool quiet : {true, false}) {
            errors().clear();
            // DBQUIET is in effect only while the object is constructed.
            std::optional<DBQUIET> scope;
            if (quiet)
                scope.emplace();
            DBSERVER s(good, true, true);
            // Ending the scope before the reads tests that quietness sticks to the object, not to
            // the scope.
            scope.reset();                 // an object opened quiet stays quiet
            EXPECT_EQ(s.USED(), c.opens);
            if (s.USED())
                (void)s.FIELDGET(S("M"));
            // An opened table tells its problem after the memo read; an unopened one tells it
            // through its status.
            const QString why = s.USED() ? s.LASTERROR() : s.STATUS();
            EXPECT_FALSE(why.isEmpty());
            // Errors reach the handler exactly when the object was not opened quiet.
            EXPECT_EQ(errors().isEmpty(), quiet);
        }
    }
}
