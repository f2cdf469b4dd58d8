// A field read gives a value or "not read" with its cause, never a blank
// taken for a value: a record that cannot be read from the file (GOTO then
// answers false, and every field of it answers not read), a memo text that
// cannot be read, a table that is not open. A move that meets a record it
// cannot read stops on it, so that its reader sees the failure; a copy
// never writes such a record as blanks.
#include "fixture.h"

#include "support/iofaults.h"

#include <cstring>
#include <functional>

using namespace dbftest;

namespace fieldreadtest {

// A shared table is read through a mapping, with no call the fault
// injector sees, but for a record whose flag byte is neither blank nor "*":
// that one is read from the file, one record at its offset. The record
// gets such a flag (it reads as before while its read works).
void FlagForFileRead(const QString& table, int recno)
{
    QByteArray bytes = readBytes(table);
    bytes[kMixedHeaderLen + (recno - 1) * kMixedRecordLen] = '#';
    ASSERT_TRUE(writeBytes(table, bytes));
}

off_t RecordOffset(int recno)
{
    return off_t(kMixedHeaderLen + qint64(recno - 1) * kMixedRecordLen);
}

} // namespace fieldreadtest

using namespace fieldreadtest;

class DbfFieldRead : public DbfTest {};

TEST_F(DbfFieldRead, ARecordThatCannotBeReadAnswersNotReadInEveryFieldNeverBlanks)
{
    const QString eio = QString::fromLocal8Bit(std::strerror(EIO));
    const QString table = makeMixed(S("t.dbf"), 3);
    FlagForFileRead(table, 2);
    DBSERVER t(table, true);
    ASSERT_TRUE(t.USED()) << t.STATUS().toStdString();
    errors().clear();
    {
        const iofaults::FailingRead failing("t.dbf", size_t(kMixedRecordLen), RecordOffset(2));
        // GOTO says the record was not read; it is current, and every field
        // of it answers not read with the file and the cause.
        EXPECT_FALSE(t.GOTO(2));
        EXPECT_EQ(t.RECNO(), 2);
        for (const char* field : {"NAME", "N", "L", "D", "M"}) {
            const FieldRead read = t.FIELDGET(S(field));
            EXPECT_FALSE(read.isRead()) << field;
            EXPECT_EQ(read.read(), nullptr) << field;
            EXPECT_FALSE(read.text().has_value()) << field;
            EXPECT_TRUE(read.cause().contains(table) && read.cause().contains(eio)) << read.cause().toStdString();
        }
        EXPECT_FALSE(t.FIELDGET(1).isRead());
        // A field the table lacks holds no value either, whatever the record.
        EXPECT_FALSE(t.FIELDGET(S("NOSUCHFIELD")).isRead());
        // A move from the record before stops on it, never passes it by.
        ASSERT_TRUE(t.GOTO(1));
        EXPECT_EQ(FieldValue(t.FIELDGET(S("NAME"))).toString().trimmed(), S("name1"));
        t.SKIP();
        EXPECT_EQ(t.RECNO(), 2);
        EXPECT_FALSE(t.FIELDGET(S("NAME")).isRead());
        EXPECT_GE(failing.failed(), 2);
    }
    // Told once, naming the file and the cause.
    int told = 0;
    for (const ERRORINFO& e : errors())
        told += e.DESCRIPTION.contains(table) && e.DESCRIPTION.contains(eio) ? 1 : 0;
    EXPECT_EQ(told, 1);
    // Readable again, the record reads as stored.
    EXPECT_TRUE(t.GOTO(2));
    EXPECT_EQ(FieldValue(t.FIELDGET(S("NAME"))).toString().trimmed(), S("name2"));
    EXPECT_EQ(FieldValue(t.FIELDGET(S("M"))).toString(), S("memo 2"));
    t.CLOSE();
}

TEST_F(DbfFieldRead, AMemoTextThatCannotBeReadIsNotReadWhileTheOtherFieldsAre)
{
    const QString eio = QString::fromLocal8Bit(std::strerror(EIO));
    const QString table = makeMixed(S("t.dbf"), 2);
    DBSERVER t(table, true, true);
    ASSERT_TRUE(t.GOTO(2));
    {
        const iofaults::FailingRead failing("t.dbt");
        const FieldRead memo = t.FIELDGET(S("M"));
        EXPECT_FALSE(memo.isRead());
        EXPECT_TRUE(memo.cause().contains(S("t.dbt")) && memo.cause().contains(eio)) << memo.cause().toStdString();
        EXPECT_EQ(FieldValue(t.FIELDGET(S("NAME"))).toString().trimmed(), S("name2"));
        EXPECT_GE(failing.failed(), 1);
    }
    EXPECT_EQ(FieldValue(t.FIELDGET(S("M"))).toString(), S("memo 2"));
    // A table that could not be opened has no field to read.
    const DBSERVER missing(path(S("missing.dbf")), true, true);
    ASSERT_FALSE(missing.USED());
    const FieldRead none = missing.FIELDGET(S("NAME"));
    EXPECT_FALSE(none.isRead());
    EXPECT_FALSE(none.cause().isEmpty());
}

TEST_F(DbfFieldRead, SeveralFieldsReadTogetherStandOnlyWhenEachWasRead)
{
    const QString table = makeMixed(S("t.dbf"), 2);
    DBSERVER t(table, true, true);
    ASSERT_TRUE(t.GOTO(1));
    FieldReader whole(t);
    EXPECT_EQ(whole.text(S("NAME")).trimmed(), S("name1"));
    EXPECT_EQ(whole.number(S("N")), -1.5);
    EXPECT_TRUE(whole.isRead());
    const iofaults::FailingRead failing("t.dbt");
    FieldReader part(t);
    (void)part.text(S("NAME"));
    EXPECT_TRUE(part.isRead());
    EXPECT_TRUE(part.text(S("M")).isEmpty());
    (void)part.number(S("N"));
    // The first field not read decides, with its cause.
    EXPECT_FALSE(part.isRead());
    EXPECT_TRUE(part.cause().contains(S("t.dbt"))) << part.cause().toStdString();
}

TEST_F(DbfFieldRead, AFilteredCopyThatMeetsARecordItCannotReadCopiesNothing)
{
    const QString table = makeMixed(S("t.dbf"), 3);
    FlagForFileRead(table, 2);
    DBSERVER t(table, true);
    ASSERT_TRUE(t.USED());
    t.SETFILTER([](DBSERVER& s) { return s.FIELDGET(S("NAME")).text().value_or(QString()) != S("none"); });
    bool copied = true;
    {
        const iofaults::FailingRead failing("t.dbf", size_t(kMixedRecordLen), RecordOffset(2));
        copied = t.COPYTO(path(S("copy.dbf")));
        EXPECT_GE(failing.failed(), 1);
    }
    EXPECT_FALSE(copied);
    // No copy stands that holds the record as blanks, or lacks it.
    EXPECT_FALSE(QFile::exists(path(S("copy.dbf"))));
    t.CLOSE();
}

// A filter asks the fields of a record it cannot read, and gets "not read":
// whatever the filter then answers, the move stops on that record (its
// fields answer not read to the reader), from either side and from the top
// or the bottom; it never passes it by as filtered out.
TEST_F(DbfFieldRead, AFilteredMoveStopsOnARecordItCannotRead)
{
    const QString table = makeMixed(S("t.dbf"), 3);
    FlagForFileRead(table, 2);
    DBSERVER t(table, true);
    ASSERT_TRUE(t.USED()) << t.STATUS().toStdString();
    // Visible: a record whose name reads and is not "name1" (so the top and
    // the bottom visible are 2 and 3 while record 2 reads).
    t.SETFILTER([](DBSERVER& s) {
        const std::optional<QString> name = s.FIELDGET(S("NAME")).text();
        return name.has_value() && name->trimmed() != S("name1");
    });
    const struct {
        const char* NAME;
        std::function<void(DBSERVER&)> MOVE;
    } cases[] = {
        {"GOTOP", [](DBSERVER& s) { s.GOTOP(); }},
        {"SKIP from the bottom", [](DBSERVER& s) {
             s.GOBOTTOM();
             ASSERT_EQ(s.RECNO(), 3);
             s.SKIP(-1);
         }},
        {"SKIP from record 1", [](DBSERVER& s) {
             s.CLEARFILTER();
             ASSERT_TRUE(s.GOTO(1));
             s.SETFILTER([](DBSERVER& f) { return f.FIELDGET(S("NAME")).text().has_value(); });
             s.SKIP();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.NAME);
        const iofaults::FailingRead failing("t.dbf", size_t(kMixedRecordLen), RecordOffset(2));
        c.MOVE(t);
        EXPECT_EQ(t.RECNO(), 2);
        EXPECT_FALSE(t.ISEOF());
        EXPECT_FALSE(t.FIELDGET(S("NAME")).isRead());
        EXPECT_GE(failing.failed(), 1);
    }
    t.CLOSE();
}

// A search (LOCATE from the top, CONTINUE from a match) stops on a record it
// could not read, which may hold the match sought: it answers false standing
// on that record (not at the end), so that no caller takes it for "none".
TEST_F(DbfFieldRead, ASearchStopsOnARecordItCannotReadAndDoesNotAnswerNone)
{
    const QString table = makeMixed(S("t.dbf"), 3);
    FlagForFileRead(table, 2);
    DBSERVER t(table, true);
    ASSERT_TRUE(t.USED()) << t.STATUS().toStdString();
    auto named = [](const char* n) {
        return [n](DBSERVER& s) {
            const std::optional<QString> name = s.FIELDGET(S("NAME")).text();
            return name.has_value() && name->trimmed() == S(n);
        };
    };
    const struct {
        const char* NAME;
        std::function<bool(DBSERVER&)> SEARCH;
    } cases[] = {
        {"LOCATE of the record beyond it", [&](DBSERVER& s) { return s.LOCATE(named("name3")); }},
        {"LOCATE of no record", [&](DBSERVER& s) { return s.LOCATE(named("none")); }},
        {"CONTINUE from the record before it", [&](DBSERVER& s) {
             const auto any = [](DBSERVER& f) { return f.FIELDGET(S("NAME")).isRead(); };
             EXPECT_TRUE(s.LOCATE(any));
             EXPECT_EQ(s.RECNO(), 1);
             return s.CONTINUE();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.NAME);
        const iofaults::FailingRead failing("t.dbf", size_t(kMixedRecordLen), RecordOffset(2));
        EXPECT_FALSE(c.SEARCH(t));
        EXPECT_EQ(t.RECNO(), 2);
        EXPECT_FALSE(t.ISEOF());
        EXPECT_FALSE(t.FIELDGET(S("NAME")).isRead());
        EXPECT_FALSE(t.LASTERROR().isEmpty());
        EXPECT_GE(failing.failed(), 1);
    }
    // Read again, the search finds what the record holds.
    EXPECT_TRUE(t.LOCATE(named("name3")));
    EXPECT_EQ(t.RECNO(), 3);
    t.CLOSE();
}
