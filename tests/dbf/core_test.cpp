// Core semantics of the table engine: structure, field values, navigation,
// deleted records, locate and filter, pack and zap, copies, memo texts.
#include "fixture.h"
#include "support/fieldvalue.h"

#include "platform/dbf/dbfcore.h"

#include <QFileInfo>

#include <limits>

using namespace dbftest;

namespace {

// Walks the table from GOTOP with SKIP until ISEOF and collects the trimmed NAME of each record it
// visits, leaving the cursor at EOF. Records that SKIP passes over, such as deleted ones or those
// an active filter rejects, are absent from the list, and the tests below rely on this.
QStringList names(DBSERVER& t)
{
    QStringList out;
    t.GOTOP();
    while (!t.ISEOF()) {
        out << FieldValue(t.FIELDGET(S("NAME"))).toString().trimmed();
        t.SKIP();
    }
    return out;
}

} // namespace

class DbfCore : public DbfTest {};

TEST_F(DbfCore, CreateWritesDbaseThreeHeader)
{
    const QString p = path(S("t.dbf"));
    QString err;
    ASSERT_TRUE(DBSERVER::CREATE(p, mixedStructure(), &err)) << err.toStdString();
    const QByteArray b = readBytes(p);
    // An empty table holds the 32-byte header, five 32-byte field descriptors, the 0x0D terminator
    // and the 0x1A end marker, so 32 + 160 + 1 + 1 = 194 bytes.
    ASSERT_EQ(b.size(), 32 + 5 * 32 + 1 + 1);
    // 0x83 marks a table with a memo field; the table without one at the next test gets 0x03.
    EXPECT_EQ(uchar(b[0]), 0x83);
    // Bytes 8 and 9 hold the header length, little-endian: 32 + 5 * 32 + 1 = 193, which is where
    // the first record would start.
    EXPECT_EQ(uchar(b[8]) | (uchar(b[9]) << 8), 32 + 5 * 32 + 1);
    // Record length is one deletion-flag byte plus the field widths NAME 25, N 8, L 1, D 8 and M
    // 10, so 53, the same rl used in the deleted-records test.
    EXPECT_EQ(uchar(b[10]) | (uchar(b[11]) << 8), 1 + 25 + 8 + 1 + 8 + 10);
    EXPECT_EQ(uchar(b[32 + 5 * 32]), 0x0D);
    EXPECT_EQ(uchar(b[b.size() - 1]), 0x1A);
    const QByteArray m = readBytes(path(S("t.dbt")));
    // The new memo file is a single 512-byte header block; its first byte 1 agrees with the next
    // free block coming right after that header.
    ASSERT_EQ(m.size(), 512);
    EXPECT_EQ(uchar(m[0]), 1);

    DBSERVER t(p);
    ASSERT_TRUE(t.USED()) << t.STATUS().toStdString();
    EXPECT_EQ(t.DBSTRUCT(), mixedStructure());
    EXPECT_EQ(t.FCOUNT(), 5);
    // FIELDPOS is 1-based and matches names regardless of case, so "d" finds D at position 4.
    EXPECT_EQ(t.FIELDPOS(S("d")), 4);
    EXPECT_EQ(t.FIELDNAME(2), S("N"));
    EXPECT_TRUE(t.ISEOF());
    EXPECT_TRUE(t.ISBOF());
    // With no records, the position is the phantom record RECCOUNT + 1, and the table is at both
    // EOF and BOF.
    EXPECT_EQ(t.RECNO(), 1);
    EXPECT_EQ(t.RECCOUNT(), 0);
}

TEST_F(DbfCore, CreateWithoutMemoHasVersionThree)
{
    const QString p = path(S("n.dbf"));
    // A lowercase type and name are accepted, and the name comes back uppercased.
    ASSERT_TRUE(DBSERVER::CREATE(p, {{S("a"), QLatin1Char('c'), 3, 0}}));
    EXPECT_EQ(uchar(readBytes(p)[0]), 0x03);
    EXPECT_FALSE(QFileInfo::exists(path(S("n.dbt"))));
    DBSERVER t(p);
    EXPECT_EQ(t.DBSTRUCT().at(0).NAME, S("A"));
}

TEST_F(DbfCore, CreateRejectsBadStructures)
{
    QString err;
    // Each rejected structure must leave a message in err: an empty list, a name starting with a
    // digit, a name given twice in different case, an unknown type, and a numeric width of 30.
    EXPECT_FALSE(DBSERVER::CREATE(path(S("x.dbf")), {}, &err));
    EXPECT_FALSE(err.isEmpty());
    EXPECT_FALSE(DBSERVER::CREATE(path(S("x.dbf")), {{S("1BAD"), QLatin1Char('C'), 3, 0}}, &err));
    EXPECT_FALSE(DBSERVER::CREATE(path(S("x.dbf")), {{S("A"), QLatin1Char('C'), 3, 0}, {S("a"), QLatin1Char('N'), 3, 0}}, &err));
    EXPECT_TRUE(err.contains(S("twice")));
    EXPECT_FALSE(DBSERVER::CREATE(path(S("x.dbf")), {{S("A"), QLatin1Char('X'), 3, 0}}, &err));
    EXPECT_FALSE(DBSERVER::CREATE(path(S("x.dbf")), {{S("A"), QLatin1Char('N'), 30, 0}}, &err));
    // Character fields end at 254 bytes: wider ones are an extension that
    // other dBASE readers refuse.
    for (const int width : {255, 1000, 65535}) {
        EXPECT_FALSE(DBSERVER::CREATE(path(S("x.dbf")), {{S("WIDE"), QLatin1Char('C'), width, 0}}, &err));
        // The message must name the field, the width it was given and the 254 limit.
        EXPECT_TRUE(err.contains(S("WIDE")) && err.contains(QString::number(width)) && err.contains(S("254")))
            << err.toStdString();
    }
    // None of the failed CREATE calls may leave x.dbf behind.
    EXPECT_FALSE(QFileInfo::exists(path(S("x.dbf"))));
    // 254 is the widest width accepted.
    EXPECT_TRUE(DBSERVER::CREATE(path(S("w.dbf")), {{S("WIDE"), QLatin1Char('C'), 254, 0}}, &err)) << err.toStdString();
}

TEST_F(DbfCore, CharacterFieldsArePaddedAndCut)
{
    const QString p = path(S("c.dbf"));
    ASSERT_TRUE(DBSERVER::CREATE(p, {{S("A"), QLatin1Char('C'), 5, 0}, {S("B"), QLatin1Char('C'), 3, 0}}));
    DBSERVER t(p);
    ASSERT_TRUE(t.APPEND());
    EXPECT_TRUE(t.FIELDPUT(S("A"), S("ab")));
    EXPECT_TRUE(t.FIELDPUT(S("B"), S("toolong")));
    EXPECT_EQ(FieldValue(t.FIELDGET(S("A"))).toString(), S("ab   "));
    EXPECT_EQ(FieldValue(t.FIELDGET(S("B"))).toString(), S("too"));
    t.CLOSE();
    const QByteArray b = readBytes(p);
    const int hlen = 32 + 2 * 32 + 1;
    // hlen = 32 + 64 + 1 = 97. The record is the blank deletion flag, then "ab" padded to 5 bytes,
    // then "toolong" cut to 3 bytes: 9 bytes in all.
    EXPECT_EQ(b.mid(hlen, 9), QByteArray(" ab   too"));
    EXPECT_EQ(uchar(b[hlen + 9]), 0x1A);
}

TEST_F(DbfCore, NumericFields)
{
    const QString p = path(S("n.dbf"));
    ASSERT_TRUE(DBSERVER::CREATE(p, {{S("A"), QLatin1Char('N'), 6, 2}, {S("B"), QLatin1Char('N'), 3, 0}, {S("C"), QLatin1Char('C'), 2, 0}}));
    DBSERVER t(p);
    ASSERT_TRUE(t.APPEND());
    EXPECT_EQ(FieldValue(t.FIELDGET(S("A"))).toDouble(), 0.0);          // blank reads 0
    EXPECT_EQ(FieldValue(t.FIELDGET(S("A"))).typeId(), QMetaType::Double);
    EXPECT_TRUE(t.FIELDPUT(S("A"), -12.5));
    EXPECT_TRUE(t.FIELDPUT(S("C"), S("xy")));
    EXPECT_DOUBLE_EQ(FieldValue(t.FIELDGET(S("A"))).toDouble(), -12.5);
    // 1234.5 with 2 decimals is "1234.50", 7 characters, one more than width 6 allows.
    EXPECT_FALSE(t.FIELDPUT(S("A"), 1234.5));                 // "1234.50" does not fit 6
    EXPECT_TRUE(t.LASTERROR().contains(S("1234.5 does not fit field A"))) << t.LASTERROR().toStdString();
    // The value as given, not in exponent form.
    for (const QVariant& v : {QVariant(-1234567.0), QVariant(S("-1234567")), QVariant(qlonglong(-1234567))}) {
        EXPECT_FALSE(t.FIELDPUT(S("A"), v));
        EXPECT_TRUE(t.LASTERROR().contains(S("-1234567 does not fit field A"))) << t.LASTERROR().toStdString();
    }
    // A rejected FIELDPUT leaves the stored value as it was.
    EXPECT_DOUBLE_EQ(FieldValue(t.FIELDGET(S("A"))).toDouble(), -12.5);   // unchanged
    EXPECT_EQ(FieldValue(t.FIELDGET(S("C"))).toString(), S("xy"));        // neighbours untouched
    EXPECT_TRUE(t.FIELDPUT(S("B"), 2.675));
    // Width 3 with no decimals rounds 2.675 to 3.
    EXPECT_EQ(FieldValue(t.FIELDGET(S("B"))).toDouble(), 3.0);
    EXPECT_TRUE(t.FIELDPUT(S("A"), 2.675));
    // The double nearest 2.675 lies just below it, yet the stored text must be 2.68.
    EXPECT_DOUBLE_EQ(FieldValue(t.FIELDGET(S("A"))).toDouble(), 2.68);
    EXPECT_TRUE(t.FIELDPUT(S("B"), S("42")));
    EXPECT_EQ(FieldValue(t.FIELDGET(S("B"))).toInt(), 42);
    EXPECT_FALSE(t.FIELDPUT(S("B"), S("abc")));
    // 1000 needs 4 characters in width 3; -99 fits exactly, while -100 needs 4.
    EXPECT_FALSE(t.FIELDPUT(S("B"), 1000));
    EXPECT_TRUE(t.FIELDPUT(S("B"), -99));
    EXPECT_FALSE(t.FIELDPUT(S("B"), -100));
    t.CLOSE();
    const QByteArray b = readBytes(p);
    const int hlen = 32 + 3 * 32 + 1;
    // Deletion flag, then A as "  2.68" (6 bytes), B as "-99" (3 bytes) and C as "xy" (2 bytes):
    // 12 bytes.
    EXPECT_EQ(b.mid(hlen, 12), QByteArray("   2.68-99xy"));
}

TEST_F(DbfCore, FormatNumberRoundsHalfAwayFromZero)
{
    using cvd::dbfcore::formatNumber;
    // Fills a w-byte buffer with '#' so that any byte formatNumber leaves unwritten shows up;
    // returns the buffer on success and "FAIL" otherwise.
    auto f = [](double v, int w, int d) {
        QByteArray b(w, '#');
        return formatNumber(v, w, d, b.data()) ? b : QByteArray("FAIL");
    };
    // 0.125 is exact in binary, so these two lines show ties rounding away from zero in both
    // signs.
    EXPECT_EQ(f(0.125, 5, 2), QByteArray(" 0.13"));
    EXPECT_EQ(f(-0.125, 5, 2), QByteArray("-0.13"));
    // -0.001 rounds to zero and is written without a minus sign.
    EXPECT_EQ(f(-0.001, 5, 2), QByteArray(" 0.00"));
    EXPECT_EQ(f(1e15, 16, 0), QByteArray("1000000000000000"));
    EXPECT_EQ(f(99.995, 6, 2), QByteArray("100.00"));
    // 99.995 rounds to "100.00", 6 characters, which does not fit width 5.
    EXPECT_EQ(f(99.995, 5, 2), QByteArray("FAIL"));
    EXPECT_EQ(f(7, 2, 0), QByteArray(" 7"));
    // NaN has no text form and is refused.
    EXPECT_EQ(f(std::nan(""), 5, 0), QByteArray("FAIL"));
    bool clean = true;
    // Trailing junk makes parseNumber return 0 and clear clean. The "*****" line checks only the
    // value, and clean is not looked at after it.
    EXPECT_EQ(cvd::dbfcore::parseNumber("12abc", 5, &clean), 0.0);
    EXPECT_FALSE(clean);
    EXPECT_EQ(cvd::dbfcore::parseNumber("*****", 5, &clean), 0.0);
    EXPECT_EQ(cvd::dbfcore::parseNumber(" -1.5", 5, &clean), -1.5);
    EXPECT_TRUE(clean);
}

TEST_F(DbfCore, LogicalAndDateFields)
{
    const QString p = path(S("l.dbf"));
    ASSERT_TRUE(DBSERVER::CREATE(p, {{S("L"), QLatin1Char('L'), 1, 0}, {S("D"), QLatin1Char('D'), 8, 0}}));
    {
        DBSERVER t(p);
        // Six blank records; each record is 10 bytes: the flag, L and D.
        for (int i = 0; i < 6; ++i)
            ASSERT_TRUE(t.APPEND());
        t.GOTO(1);
        EXPECT_FALSE(FieldValue(t.FIELDGET(S("L"))).toBool());
        // A blank date reads as an invalid QDate but is still typed QDate.
        EXPECT_FALSE(FieldValue(t.FIELDGET(S("D"))).toDate().isValid());
        EXPECT_EQ(FieldValue(t.FIELDGET(S("D"))).typeId(), QMetaType::QDate);
        EXPECT_TRUE(t.FIELDPUT(S("L"), true));
        EXPECT_TRUE(t.FIELDPUT(S("D"), QDate(2024, 2, 29)));
        t.GOTO(2);
        EXPECT_TRUE(t.FIELDPUT(S("L"), false));     // a stored blank reads false already: it stays
        EXPECT_TRUE(t.FIELDPUT(S("D"), S("19991231")));
        t.GOTO(3);
        EXPECT_TRUE(t.FIELDPUT(S("L"), S("F")));
        EXPECT_TRUE(t.FIELDPUT(S("L"), S("N")));
        EXPECT_TRUE(t.APPEND());
        EXPECT_TRUE(t.FIELDPUT(S("L"), false));     // on a new record the value is written
    }
    QByteArray b = readBytes(p);
    const int hlen = 32 + 2 * 32 + 1;
    EXPECT_EQ(b.mid(hlen, 10), QByteArray(" T20240229"));
    EXPECT_EQ(b.mid(hlen + 10, 10), QByteArray("  19991231"));
    // Record 3's L byte, at hlen + 21, stays blank after being written "F" and then "N", since
    // both read false.
    EXPECT_EQ(b.at(hlen + 21), ' ');
    // Record 7, the appended one, at hlen + 61, gets a real 'F'.
    EXPECT_EQ(b.at(hlen + 61), 'F');
    // The file is cut back to six records, the end marker is added again, and the low byte of the
    // record count at offset 4 is set to 6.
    b = b.left(hlen + 60);
    b.append('\x1A');
    b[4] = 6;
    // Other spellings of true as other writers leave them.
    b[hlen + 20 + 1] = 'Y';
    b[hlen + 30 + 1] = 'y';
    b[hlen + 40 + 1] = 't';
    b[hlen + 50 + 1] = '?';
    ASSERT_TRUE(writeBytes(p, b));
    DBSERVER t(p);
    QList<bool> got;
    for (t.GOTOP(); !t.ISEOF(); t.SKIP())
        got << FieldValue(t.FIELDGET(S("L"))).toBool();
    EXPECT_EQ(got, (QList<bool>{true, false, true, true, true, false}));
    t.GOTO(3);
    EXPECT_TRUE(t.FIELDPUT(S("L"), true));   // already true: the 'Y' stays
    t.CLOSE();
    EXPECT_EQ(readBytes(p).at(hlen + 21), 'Y');
}

// A field the table lacks is never read as a value (an empty one would be
// taken for what the record holds): not read, naming the table and the field.
TEST_F(DbfCore, MissingFieldIsNotReadAndWriteFails)
{
    // The name is trimmed and uppercased before lookup, so all three spellings give the same cause
    // naming NOSUCH.
    const QString p = makeMixed(S("m.dbf"), 1);
    DBSERVER t(p);
    for (const char* name : {"NOSUCH", "nosuch", " NoSuch "}) {
        const FieldRead read = t.FIELDGET(S(name));
        EXPECT_FALSE(read.isRead()) << name;
        EXPECT_EQ(read.read(), nullptr) << name;
        EXPECT_EQ(read.cause(), p + S(" has no field NOSUCH")) << name;
    }
    // FieldReader returns an empty text for a missing field and keeps the cause; it reads the
    // existing NAME field normally.
    FieldReader reader(t);
    EXPECT_EQ(reader.text(S("NAME")).trimmed(), S("name1"));
    EXPECT_EQ(reader.text(S("NOSUCH")), QString());
    EXPECT_FALSE(reader.isRead());
    EXPECT_EQ(reader.cause(), p + S(" has no field NOSUCH"));
    EXPECT_FALSE(t.FIELDPUT(S("NOSUCH"), 1));
    // A field index beyond FCOUNT gives an invalid value.
    EXPECT_FALSE(FieldValue(t.FIELDGET(99)).isValid());
    // None of these failed lookups may add to errors().
    EXPECT_TRUE(errors().isEmpty());
    EXPECT_EQ(FieldValue(t.FIELDGET(S("name"))).toString().trimmed(), S("name1"));
}

TEST_F(DbfCore, TextsAreWindows1252AndWrittenBackByteExact)
{
    const QString p = path(S("e.dbf"));
    ASSERT_TRUE(DBSERVER::CREATE(p, mixedStructure()));
    const QString text = S("é ü € œ Ÿ ß");
    {
        DBSERVER t(p);
        t.APPEND();
        // The CJK character and the emoji have no Windows-1252 byte and are stored as '?'.
        EXPECT_TRUE(t.FIELDPUT(S("NAME"), text + S(" \u4E2D \U0001F600")));
        EXPECT_TRUE(t.FIELDPUT(S("M"), text));
    }
    QByteArray b = readBytes(p);
    const int hlen = 32 + 5 * 32 + 1;
    // In Windows-1252 these are é E9, ü FC, € 80, œ 9C, Ÿ 9F and ß DF: 11 characters plus " ? ?",
    // 15 bytes.
    EXPECT_EQ(b.mid(hlen + 1, 15), QByteArray("\xE9 \xFC \x80 \x9C \x9F \xDF ? ?"));
    // Every byte value in a character field survives a read and a write.
    QByteArray all(25, ' ');
    for (int i = 0; i < 25; ++i)
        all[i] = char(0x80 + i);
    b.replace(hlen + 1, 25, all);
    ASSERT_TRUE(writeBytes(p, b));
    {
        DBSERVER t(p);
        EXPECT_EQ(FieldValue(t.FIELDGET(S("M"))).toString(), text);
        // Writing each field's own value back must not change a single byte of the record or the
        // end marker that follows it.
        for (int i = 1; i <= t.FCOUNT(); ++i)
            EXPECT_TRUE(t.FIELDPUT(i, FieldValue(t.FIELDGET(i)))) << i;
        t.COMMIT();
    }
    EXPECT_EQ(readBytes(p).mid(hlen, 60), b.mid(hlen, 60));
}

TEST_F(DbfCore, DeletedRecordsAreHidden)
{
    const QString p = makeMixed(S("d.dbf"), 5);
    {
        // The second argument false is the mode in which PACK succeeds in the pack test.
        DBSERVER t(p, false);
        t.GOTO(2);
        EXPECT_TRUE(t.DELETE());
        EXPECT_TRUE(t.DELETED());
        t.GOTO(4);
        t.DELETE();
        EXPECT_EQ(names(t), (QStringList{S("name1"), S("name3"), S("name5")}));
        EXPECT_EQ(t.RECCOUNT(), 5);
        t.GOBOTTOM();
        EXPECT_EQ(t.RECNO(), 5);
        t.SKIP(-1);
        // From record 5, SKIP(-1) passes the deleted record 4 and lands on 3.
        EXPECT_EQ(t.RECNO(), 3);
        // SETDELETED changes a global setting, so it is turned back on at once for the lines that
        // follow.
        SETDELETED(false);
        EXPECT_EQ(names(t).size(), 5);
        SETDELETED(true);
        t.GOTO(4);
        EXPECT_TRUE(t.RECALL());
        EXPECT_EQ(names(t).size(), 4);
    }
    const QByteArray b = readBytes(p);
    const int hlen = 32 + 5 * 32 + 1, rl = 53;
    // Record 2 starts at hlen + 53, and its deletion flag is '*'; record 4's flag is blank again
    // after RECALL.
    EXPECT_EQ(b.at(hlen + rl * 1), '*');
    EXPECT_EQ(b.at(hlen + rl * 3), ' ');
}

TEST_F(DbfCore, SkipAndBoundaries)
{
    const QString p = makeMixed(S("s.dbf"), 3);
    DBSERVER t(p);
    EXPECT_EQ(t.RECNO(), 1);
    EXPECT_FALSE(t.ISBOF());
    t.SKIP(-1);
    // Skipping before the first record sets BOF and keeps RECNO at 1.
    EXPECT_TRUE(t.ISBOF());
    EXPECT_EQ(t.RECNO(), 1);
    t.SKIP(5);
    EXPECT_TRUE(t.ISEOF());
    // Skipping past the end lands on the phantom record 4 = RECCOUNT + 1, which reads blank values
    // and refuses writes.
    EXPECT_EQ(t.RECNO(), 4);
    EXPECT_EQ(FieldValue(t.FIELDGET(S("NAME"))).toString(), QString(25, QLatin1Char(' ')));
    EXPECT_EQ(FieldValue(t.FIELDGET(S("N"))).toDouble(), 0.0);
    EXPECT_FALSE(t.FIELDPUT(S("NAME"), S("x")));
    t.SKIP(-1);
    EXPECT_EQ(t.RECNO(), 3);
    EXPECT_FALSE(t.ISEOF());
    // An out-of-range GOTO fails and leaves the table at EOF.
    EXPECT_FALSE(t.GOTO(9));
    EXPECT_TRUE(t.ISEOF());
    EXPECT_TRUE(t.GOTO(2));
    EXPECT_EQ(FieldValue(t.FIELDGET(S("NAME"))).toString().trimmed(), S("name2"));
    t.SKIP(-2);
    EXPECT_TRUE(t.ISBOF());
    EXPECT_EQ(t.RECNO(), 1);
    // The widest skips in either direction stop at the ends.
    t.GOBOTTOM();
    // INT_MIN has no positive counterpart in int, so this line checks that the widest backward
    // skip still stops at BOF.
    t.SKIP(std::numeric_limits<int>::min());
    EXPECT_TRUE(t.ISBOF());
    EXPECT_EQ(t.RECNO(), 1);
    t.SKIP(std::numeric_limits<int>::max());
    EXPECT_TRUE(t.ISEOF());
    EXPECT_EQ(t.RECNO(), 4);
}

TEST_F(DbfCore, LocateContinueAndFilter)
{
    const QString p = makeMixed(S("f.dbf"), 10);
    DBSERVER t(p);
    // In the table makeMixed builds, L is true on odd records, as the LOCATE and CONTINUE results
    // show.
    auto odd = [](DBSERVER& s) { return FieldValue(s.FIELDGET(S("L"))).toBool(); };
    EXPECT_TRUE(t.LOCATE(odd));
    EXPECT_EQ(t.RECNO(), 1);
    EXPECT_TRUE(t.CONTINUE());
    EXPECT_EQ(t.RECNO(), 3);
    t.GOTO(9);
    // CONTINUE searches after the current record; after record 9, only record 10 remains, and it
    // is even, so CONTINUE fails at EOF.
    EXPECT_FALSE(t.CONTINUE());
    EXPECT_TRUE(t.ISEOF());
    EXPECT_FALSE(t.LOCATE([](DBSERVER& s) { return FieldValue(s.FIELDGET(S("N"))).toDouble() > 1000; }));
    EXPECT_TRUE(t.ISEOF());

    // N is positive only on even records, so the filter keeps records 2, 4, 6, 8 and 10.
    t.SETFILTER([](DBSERVER& s) { return FieldValue(s.FIELDGET(S("N"))).toDouble() > 0; });
    EXPECT_EQ(names(t), (QStringList{S("name2"), S("name4"), S("name6"), S("name8"), S("name10")}));
    t.GOBOTTOM();
    EXPECT_EQ(t.RECNO(), 10);
    // Record 5 fails the filter, so LOCATE cannot find name5.
    EXPECT_TRUE(t.LOCATE([](DBSERVER& s) { return FieldValue(s.FIELDGET(S("NAME"))).toString().startsWith(S("name5")); }) == false);
    t.SETFILTER([](DBSERVER&) { return false; });
    t.GOTOP();
    // When the filter rejects every record, GOTOP leaves the table at both EOF and BOF.
    EXPECT_TRUE(t.ISEOF());
    EXPECT_TRUE(t.ISBOF());
    t.CLEARFILTER();
    EXPECT_EQ(names(t).size(), 10);
}

TEST_F(DbfCore, MemoTextsOverOneBlockAndRewrites)
{
    const QString p = path(S("memo.dbf"));
    ASSERT_TRUE(DBSERVER::CREATE(p, mixedStructure()));
    QString big;
    // 300 lines of 11 to 13 bytes each come to about 3790 bytes, more than four 512-byte blocks.
    for (int i = 0; i < 300; ++i)
        big += S("Zeile %1 é\r\n").arg(i);
    {
        DBSERVER t(p);
        t.APPEND();
        EXPECT_TRUE(t.FIELDPUT(S("M"), big));
        t.APPEND();
        EXPECT_TRUE(t.FIELDPUT(S("M"), S("short")));
    }
    const qint64 size1 = QFileInfo(path(S("memo.dbt"))).size();
    EXPECT_GT(size1, 512 * 4);
    // The memo file always grows in whole 512-byte blocks.
    EXPECT_EQ(size1 % 512, 0);
    {
        DBSERVER t(p);
        EXPECT_EQ(FieldValue(t.FIELDGET(S("M"))).toString(), big);
        t.SKIP();
        EXPECT_EQ(FieldValue(t.FIELDGET(S("M"))).toString(), S("short"));
        EXPECT_TRUE(t.FIELDPUT(S("M"), S("short")));     // unchanged: nothing written
        EXPECT_EQ(QFileInfo(path(S("memo.dbt"))).size(), size1);
        EXPECT_TRUE(t.FIELDPUT(S("M"), S("longer text")));
        // "longer text" takes one new block appended at the end of the file, not the block that
        // held "short".
        EXPECT_EQ(QFileInfo(path(S("memo.dbt"))).size(), size1 + 512);
        EXPECT_TRUE(t.FIELDPUT(S("M"), QString()));
        EXPECT_EQ(FieldValue(t.FIELDGET(S("M"))).toString(), QString());
        EXPECT_TRUE(t.FIELDPUT(S("M"), S("again")));
    }
    DBSERVER t(p);
    // Reopening shows that the rewritten second text and the large first text were both kept.
    t.GOTO(2);
    EXPECT_EQ(FieldValue(t.FIELDGET(S("M"))).toString(), S("again"));
    t.GOTO(1);
    EXPECT_EQ(FieldValue(t.FIELDGET(S("M"))).toString(), big);
}

TEST_F(DbfCore, PackAndZapNeedExclusiveUse)
{
    const QString p = makeMixed(S("pk.dbf"), 6);
    {
        // Shared mode: PACK and ZAP must refuse, change no byte of either file and keep the record
        // count.
        DBSERVER t(p, true);
        t.GOTO(2);
        t.DELETE();
        t.GOTO(5);
        t.DELETE();
        t.COMMIT();
        const QByteArray before = readBytes(p);
        const QByteArray beforeMemo = readBytes(path(S("pk.dbt")));
        EXPECT_FALSE(t.PACK());
        EXPECT_TRUE(t.LASTERROR().contains(S("exclusive")));
        EXPECT_FALSE(t.ZAP());
        EXPECT_EQ(readBytes(p), before);
        EXPECT_EQ(readBytes(path(S("pk.dbt"))), beforeMemo);
        EXPECT_EQ(t.RECCOUNT(), 6);
    }
    // Make the memo file carry dead blocks from rewrites.
    {
        DBSERVER t(p, false);
        // Three rounds of rewrites over the visible records; the deleted records 2 and 5 are
        // skipped.
        for (int k = 0; k < 3; ++k)
            for (t.GOTOP(); !t.ISEOF(); t.SKIP())
                t.FIELDPUT(S("M"), S("rewritten %1 %2").arg(t.RECNO()).arg(k));
    }
    const qint64 memoBefore = QFileInfo(path(S("pk.dbt"))).size();
    {
        DBSERVER t(p, false);
        ASSERT_TRUE(t.PACK()) << t.LASTERROR().toStdString();
        EXPECT_EQ(t.RECCOUNT(), 4);
        // Records 2 and 5 are removed, and the order is kept, so new record 3 is old record 4,
        // holding its last text written with k = 2.
        EXPECT_EQ(names(t), (QStringList{S("name1"), S("name3"), S("name4"), S("name6")}));
        t.GOTO(3);
        EXPECT_EQ(FieldValue(t.FIELDGET(S("M"))).toString(), S("rewritten 4 2"));
        EXPECT_TRUE(t.APPEND());
        t.FIELDPUT(S("NAME"), S("after"));
    }
    EXPECT_LT(QFileInfo(path(S("pk.dbt"))).size(), memoBefore);
    // PACK must rebuild the memo file with only the live texts: the header plus four blocks. The
    // appended record has no text and takes no block.
    EXPECT_EQ(QFileInfo(path(S("pk.dbt"))).size(), 512 * 5);   // header and the 4 texts
    {
        DBSERVER t(p, false);
        EXPECT_EQ(t.RECCOUNT(), 5);
        t.GOTO(4);
        EXPECT_EQ(FieldValue(t.FIELDGET(S("M"))).toString(), S("rewritten 6 2"));
        ASSERT_TRUE(t.ZAP());
        EXPECT_EQ(t.RECCOUNT(), 0);
        EXPECT_TRUE(t.ISEOF());
    }
    // ZAP leaves only the memo header block and a table of 194 bytes with no records.
    EXPECT_EQ(QFileInfo(path(S("pk.dbt"))).size(), 512);
    EXPECT_EQ(QFileInfo(p).size(), 32 + 5 * 32 + 1 + 1);
    // No side file with these suffixes may remain after PACK or ZAP.
    EXPECT_FALSE(QFileInfo::exists(p + S(".cvdnew")));
    EXPECT_FALSE(QFileInfo::exists(p + S(".cvdjournal")));
}

TEST_F(DbfCore, CopyToInNaturalOrderWithMemos)
{
    const QString p = makeMixed(S("src.dbf"), 5);
    {
        DBSERVER t(p);
        t.GOTO(3);
        t.DELETE();
        ASSERT_TRUE(t.COPYTO(S("COPY1")));       // bare name: data folder, .dbf added
        // Copying a table onto its own file is refused.
        EXPECT_FALSE(t.COPYTO(p));
    }
    DBSERVER c(path(S("COPY1.dbf")));
    ASSERT_TRUE(c.USED()) << c.STATUS().toStdString();
    // The deleted record 3 is not copied.
    EXPECT_EQ(c.RECCOUNT(), 4);
    EXPECT_EQ(c.DBSTRUCT(), mixedStructure());
    QStringList memos;
    for (c.GOTOP(); !c.ISEOF(); c.SKIP())
        memos << FieldValue(c.FIELDGET(S("M"))).toString();
    EXPECT_EQ(memos, (QStringList{S("memo 1"), S("memo 2"), S("memo 4"), S("memo 5")}));
    // The copy's memo file holds only the header and the four copied texts.
    EXPECT_EQ(QFileInfo(path(S("COPY1.dbt"))).size(), 512 * 5);
}

TEST_F(DbfCore, CopyToANameSharingTheMemoFileIsRefused)
{
    // "cm.bak" has the memo file cm.dbt, the table's own: the copy would
    // renumber the blocks under the table's records.
    const QString p = makeMixed(S("cm.dbf"), 3);
    {
        DBSERVER t(p);
        t.GOTO(1);
        t.FIELDPUT(S("M"), S("memo 1, rewritten"));   // a dead block the copy would drop
    }
    const QByteArray table = readBytes(p), memo = readBytes(path(S("cm.dbt")));
    {
        DBSERVER t(p);
        // The refusal must name the shared memo file and leave both files byte-identical; the
        // table is still readable afterwards.
        EXPECT_FALSE(t.COPYTO(S("cm.bak")));
        EXPECT_TRUE(t.LASTERROR().contains(S("cm.dbt"))) << t.LASTERROR().toStdString();
        t.GOTO(3);
        EXPECT_EQ(FieldValue(t.FIELDGET(S("M"))).toString(), S("memo 3"));
    }
    EXPECT_FALSE(QFileInfo::exists(path(S("cm.bak"))));
    EXPECT_EQ(readBytes(p), table);
    EXPECT_EQ(readBytes(path(S("cm.dbt"))), memo);

    // Nor may another table's copy or a new table take or remove cm.dbt.
    const QString other = makeMixed(S("other.dbf"), 1);
    {
        DBSERVER o(other);
        EXPECT_FALSE(o.COPYTO(S("cm.bak")));
    }
    QString err;
    // A new table with a memo field would create cm.dbt and is refused; one without a memo field
    // is allowed and leaves cm.dbt alone.
    EXPECT_FALSE(DBSERVER::CREATE(path(S("cm.bak")), mixedStructure(), &err));
    EXPECT_TRUE(err.contains(S("cm.dbt"))) << err.toStdString();
    EXPECT_TRUE(DBSERVER::CREATE(path(S("cm.bak")), {{S("NAME"), QLatin1Char('C'), 5, 0}}, &err)) << err.toStdString();
    EXPECT_EQ(readBytes(p), table);
    EXPECT_EQ(readBytes(path(S("cm.dbt"))), memo);
    // A table replaced by one without memo fields loses its own memo file.
    EXPECT_TRUE(DBSERVER::CREATE(other, {{S("NAME"), QLatin1Char('C'), 5, 0}}, &err)) << err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(path(S("other.dbt"))));
}

TEST_F(DbfCore, CopyToRespectsFilterAndKeepsPosition)
{
    const QString p = makeMixed(S("src.dbf"), 6);
    DBSERVER t(p);
    t.SETFILTER([](DBSERVER& s) { return FieldValue(s.FIELDGET(S("L"))).toBool(); });
    t.GOTOP();
    t.SKIP();
    // COPYTO walks the table itself, yet the current record must be the same afterwards.
    const int at = t.RECNO();
    ASSERT_TRUE(t.COPYTO(path(S("odd.dbf"))));
    EXPECT_EQ(t.RECNO(), at);
    DBSERVER c(path(S("odd.dbf")));
    // Only the records the filter passes, the odd ones, reach the copy.
    EXPECT_EQ(names(c), (QStringList{S("name1"), S("name3"), S("name5")}));
}

TEST_F(DbfCore, AppendFromMatchesFieldsByNameAndType)
{
    const QString src = makeMixed(S("src.dbf"), 4);
    {
        DBSERVER t(src);
        t.GOTO(2);
        t.DELETE();
    }
    const QString dst = path(S("dst.dbf"));
    ASSERT_TRUE(DBSERVER::CREATE(dst, {
        {S("N"), QLatin1Char('N'), 5, 1},       // narrower numeric
        {S("NAME"), QLatin1Char('C'), 4, 0},    // narrower text: cut
        {S("L"), QLatin1Char('C'), 1, 0},       // other type: not copied
        {S("M"), QLatin1Char('M'), 10, 0},
        {S("EXTRA"), QLatin1Char('C'), 3, 0},
    }));
    DBSERVER d(dst);
    d.APPEND();
    d.FIELDPUT(S("NAME"), S("old"));
    // "SRC" resolves to src.dbf without regard to case. The deleted record 2 is skipped, so three
    // records follow the one already there.
    ASSERT_TRUE(d.APPENDFROM(S("SRC")));
    EXPECT_EQ(d.RECCOUNT(), 4);
    QStringList got;
    for (d.GOTOP(); !d.ISEOF(); d.SKIP())
        got << S("%1|%2|%3|%4").arg(FieldValue(d.FIELDGET(S("NAME"))).toString(), FieldValue(d.FIELDGET(S("N"))).toString(),
                                    FieldValue(d.FIELDGET(S("L"))).toString(), FieldValue(d.FIELDGET(S("M"))).toString());
    // NAME is cut to 4 characters ("old" padded to "old "). N is rewritten with one decimal from
    // -1.5, -4.5 and 6. L, being character in the target, is left blank. EXTRA has no source
    // field.
    EXPECT_EQ(got, (QStringList{S("old |0| |"), S("name|-1.5| |memo 1"), S("name|-4.5| |memo 3"), S("name|6| |memo 4")}));
}

TEST_F(DbfCore, SharedObjectsSeeEachOthersAppends)
{
    const QString p = makeMixed(S("sh.dbf"), 2);
    DBSERVER a(p, true), b(p, true);
    ASSERT_TRUE(a.USED());
    ASSERT_TRUE(b.USED());
    a.APPEND();
    a.FIELDPUT(S("NAME"), S("third"));
    // After a's COMMIT, b must see the new record and the new count.
    a.COMMIT();
    b.GOBOTTOM();
    EXPECT_EQ(b.RECNO(), 3);
    EXPECT_EQ(FieldValue(b.FIELDGET(S("NAME"))).toString().trimmed(), S("third"));
    EXPECT_EQ(b.RECCOUNT(), 3);
    a.APPEND();
    a.FIELDPUT(S("NAME"), S("fourth"));
    // Here a.SKIP(0) is used in place of COMMIT, and b is still expected to reach and read record
    // 4.
    a.SKIP(0);
    b.GOTO(2);
    b.SKIP(2);
    EXPECT_EQ(b.RECNO(), 4);
    EXPECT_EQ(FieldValue(b.FIELDGET(S("NAME"))).toString().trimmed(), S("fourth"));
}

TEST_F(DbfCore, InertObjectWhenOpenFails)
{
    DBSERVER t(S("nosuch.dbf"));
    EXPECT_FALSE(t.USED());
    EXPECT_FALSE(t.STATUS().isEmpty());
    EXPECT_TRUE(t.STATUS().contains(S("nosuch.dbf")));
    // The failed open records exactly one error and does not set NETERR.
    EXPECT_EQ(errors().size(), 1);
    EXPECT_FALSE(NETERR());
    EXPECT_FALSE(t.FIELDGET(S("A")).isRead());
    EXPECT_FALSE(t.FIELDPUT(S("A"), 1));
    EXPECT_FALSE(t.APPEND());
    EXPECT_FALSE(t.GOTOP());
    EXPECT_FALSE(t.SKIP());
    // An unopened object reports both EOF and BOF, a count of zero and no fields, and every action
    // on it fails.
    EXPECT_TRUE(t.ISEOF());
    EXPECT_TRUE(t.ISBOF());
    EXPECT_EQ(t.RECCOUNT(), 0);
    EXPECT_FALSE(t.PACK());
    EXPECT_FALSE(t.COPYTO(path(S("x.dbf"))));
    EXPECT_FALSE(t.CLOSE());
    EXPECT_EQ(t.FCOUNT(), 0);
    EXPECT_FALSE(QFileInfo::exists(path(S("x.dbf"))));
}

TEST_F(DbfCore, NamesResolveInTheDataFolderIgnoringCase)
{
    makeMixed(S("Formats.DBF"), 1);
    // A lowercase name with no extension finds Formats.DBF, and the memo read shows Formats.DBT is
    // found as well.
    DBSERVER t(S("formats"));
    ASSERT_TRUE(t.USED()) << t.STATUS().toStdString();
    EXPECT_EQ(QFileInfo(t.FULLPATH()).fileName(), S("Formats.DBF"));
    EXPECT_EQ(FieldValue(t.FIELDGET(S("M"))).toString(), S("memo 1"));   // Formats.DBT found too
    // The third argument true opens read-only, so APPEND and FIELDPUT fail.
    DBSERVER u(S("FORMATS.dbf"), true, true);
    EXPECT_TRUE(u.USED());
    EXPECT_TRUE(u.READONLY());
    EXPECT_FALSE(u.APPEND());
    EXPECT_FALSE(u.FIELDPUT(S("NAME"), S("x")));
}

TEST_F(DbfCore, ReadOnlyOpenOfAReadOnlyFile)
{
    const QString p = makeMixed(S("ro.dbf"), 2);
    QFile::setPermissions(p, QFileDevice::ReadOwner);
    QFile::setPermissions(path(S("ro.dbt")), QFileDevice::ReadOwner);
    // Some accounts, such as root, can write regardless of permissions; the test cannot check a
    // refused open there.
    if (::access(QFile::encodeName(p).constData(), W_OK) == 0)
        GTEST_SKIP() << "running with rights that ignore file permissions";
    DBSERVER t(p, true, true);
    ASSERT_TRUE(t.USED()) << t.STATUS().toStdString();
    EXPECT_EQ(FieldValue(t.FIELDGET(S("M"))).toString(), S("memo 1"));
    DBSERVER w(p, true, false);
    // A write-mode open of the read-only file must fail, while the read-only open above succeeds.
    EXPECT_FALSE(w.USED());
}

TEST_F(DbfCore, HeaderDateCanBeFixed)
{
    DbSetHeaderDate(QDate(2001, 2, 3));
    const QString p = makeMixed(S("dt.dbf"), 1);
    DbSetHeaderDate(QDate());
    const QByteArray b = readBytes(p);
    // Header bytes 1 to 3 hold the date: the year as years since 1900 (2001 gives 101), then month
    // and day. Byte 4 is the low byte of the record count, 1.
    EXPECT_EQ(uchar(b[1]), 101);
    EXPECT_EQ(uchar(b[2]), 2);
    EXPECT_EQ(uchar(b[3]), 3);
    EXPECT_EQ(uchar(b[4]), 1);
}

TEST_F(DbfCore, FieldInfoAndAliases)
{
    const QString p = makeMixed(S("fi.dbf"), 1);
    DBSERVER t(p);
    // FIELDINFO(kind, field): kind 1 is the name, 2 the type, 3 the width and 4 the decimals;
    // field 2 is N, numeric 8,3.
    EXPECT_EQ(t.FIELDINFO(1, 2).toString(), S("N"));
    EXPECT_EQ(t.FIELDINFO(2, 2).toString(), S("N"));
    EXPECT_EQ(t.FIELDINFO(3, 2).toInt(), 8);
    EXPECT_EQ(t.FIELDINFO(4, 2).toInt(), 3);
    // Kind 5 sets an alias on field 1. It is read back uppercased and then works in FIELDGET and
    // FIELDPOS like the real name.
    EXPECT_TRUE(t.FIELDINFO(5, 1, S("title")));
    EXPECT_EQ(t.FIELDINFO(5, 1).toString(), S("TITLE"));
    EXPECT_EQ(FieldValue(t.FIELDGET(S("Title"))).toString().trimmed(), S("name1"));
    EXPECT_EQ(t.FIELDPOS(S("TITLE")), 1);
    auto spec = std::make_shared<FIELDSPEC>(HYPERLABEL{S("NAME"), S("Name"), QString(), QString()}, QLatin1Char('C'), 25, 0);
    EXPECT_TRUE(t.SETDATAFIELD(1, DATAFIELD{S("NAME"), spec}));
    // There is no field 9 among the five, so this call fails.
    EXPECT_FALSE(t.SETDATAFIELD(9, DATAFIELD{S("NAME"), spec}));
}

TEST_F(DbfCore, ExclusiveReadsStayCurrentWithOwnWrites)
{
    const QString p = path(S("big.dbf"));
    ASSERT_TRUE(DBSERVER::CREATE(p, {{S("ID"), QLatin1Char('N'), 6, 0}, {S("TXT"), QLatin1Char('C'), 40, 0}}));
    DBSERVER t(p, false);
    for (int i = 1; i <= 3000; ++i) {
        t.APPEND();
        t.FIELDPUT(S("ID"), i);
    }
    int n = 0;
    // Forward pass: each ID must equal its position; every hundredth record gets a TXT written
    // during the walk.
    for (t.GOTOP(); !t.ISEOF(); t.SKIP()) {
        ++n;
        ASSERT_EQ(FieldValue(t.FIELDGET(S("ID"))).toInt(), n);
        if (n % 100 == 0)
            t.FIELDPUT(S("TXT"), S("changed %1").arg(n));
    }
    EXPECT_EQ(n, 3000);
    // Backward pass: the TXT written on the forward pass must be read back, and blank elsewhere.
    for (t.GOBOTTOM(); !t.ISBOF(); t.SKIP(-1)) {
        const int id = FieldValue(t.FIELDGET(S("ID"))).toInt();
        ASSERT_EQ(id, t.RECNO());
        EXPECT_EQ(FieldValue(t.FIELDGET(S("TXT"))).toString().trimmed(), id % 100 == 0 ? S("changed %1").arg(id) : QString());
    }
    for (int r : {2999, 5, 1500, 1, 3000, 777}) {
        t.GOTO(r);
        EXPECT_EQ(FieldValue(t.FIELDGET(S("ID"))).toInt(), r);
    }
    t.GOTO(1200);
    t.DELETE();
    t.GOTO(1300);
    t.FIELDPUT(S("ID"), -1);
    t.APPEND();
    t.FIELDPUT(S("ID"), 3001);
    t.GOTO(1199);
    t.SKIP();
    // Record 1200 is deleted, so SKIP from 1199 lands on 1201.
    EXPECT_EQ(t.RECNO(), 1201);
    t.GOTO(1300);
    EXPECT_EQ(FieldValue(t.FIELDGET(S("ID"))).toInt(), -1);
    t.GOBOTTOM();
    EXPECT_EQ(FieldValue(t.FIELDGET(S("ID"))).toInt(), 3001);
    ASSERT_TRUE(t.PACK());
    EXPECT_EQ(t.RECCOUNT(), 3000);
    t.GOTO(1200);
    // PACK drops record 1200, leaving 3001 - 1 = 3000 records; position 1200 now holds ID 1201.
    EXPECT_EQ(FieldValue(t.FIELDGET(S("ID"))).toInt(), 1201);
    t.CLOSE();
    DBSERVER u(p, true, true);
    u.GOTO(1299);
    // The reopened file has the edited old record 1300 at 1299, showing the packed table reached
    // the disk.
    EXPECT_EQ(FieldValue(u.FIELDGET(S("ID"))).toInt(), -1);
}
