// A record of bsets.dbf that cannot be read while a set's column records are
// looked up is never a column without a record: the read answers not read
// (with the file and the cause), never a set with a column missing; a save
// that cannot read a record of its set under its locks refuses with the
// files keeping their bytes, rather than passing the column over; and a
// rename or a delete whose lookup cannot read a record refuses, with the
// cause, and writes nothing.
#include "fixture.h"
#include "support/iofaults.h"

#include <QFile>

#include <memory>
#include <vector>

namespace {

// The engine reads a shared table through a mapping, with no call the fault
// injector sees, but for a record whose flag byte is neither blank nor "*":
// that one is read from the file, one record at its offset. The record whose
// read fails gets such a flag (it reads as before while its read works).
struct RECORDPLACE {
    int HEADER = 0;
    int LENGTH = 0;
};

RECORDPLACE FlagForFileRead(const QString& table, int recno)
{
    QFile f(table);
    if (!f.open(QIODevice::ReadWrite))
        return {};
    const QByteArray head = f.read(12);
    RECORDPLACE at;
    at.HEADER = int(uchar(head.at(8))) | (int(uchar(head.at(9))) << 8);
    at.LENGTH = int(uchar(head.at(10))) | (int(uchar(head.at(11))) << 8);
    f.seek(at.HEADER + qint64(recno - 1) * at.LENGTH);
    f.write("#", 1);
    f.close();
    return at;
}

struct LOOKUPCASE {
    const char* NAME;
    const char* TYPED;   // the set's name as asked for
    int RECORD;          // the record whose read fails (set "Other" is records 1 to 5, "Numbers" 6 to 10)
    int NTH;             // the n-th read of it that fails (0: every one)
};

const LOOKUPCASE kLookupCases[] = {
    {"the record of column G, every read", "Numbers", 9, 0},
    {"the record of column B, found by a name whose case is ignored", "numbers", 6, 0},
    {"the record of column O, its first read only (while the name is resolved)", "NUMBERS", 10, 1},
};

} // namespace

class SetLookupRead : public SetsTest {};

TEST_F(SetLookupRead, ARecordReadThatFailsDuringTheLookupIsNotReadNeverAColumnMissing)
{
    for (const LOOKUPCASE& c : kLookupCases) {
        SCOPED_TRACE(c.NAME);
        MakeSets({SetRecords("Other"), SetRecords("Numbers")});
        const RECORDPLACE at = FlagForFileRead(root + "bsets.dbf", c.RECORD);
        ASSERT_GT(at.LENGTH, 0);
        // The flag alone changes nothing: the set reads whole.
        {
            const LOADEDSET whole = GETSET(c.TYPED);
            ASSERT_EQ(whole.STATE, SETREADSTATE::READ);
            ASSERT_EQ(whole.FOUND, 5);
            ASSERT_TRUE(whole.MISSING.isEmpty());
        }
        errors.clear();
        warnings.clear();
        LOADEDSET set;
        {
            const iofaults::FailingRead fails("bsets.dbf", size_t(at.LENGTH),
                                              off_t(at.HEADER + qint64(c.RECORD - 1) * at.LENGTH), c.NTH);
            set = GETSET(c.TYPED);
            ASSERT_GT(fails.failed(), 0) << "the record was never read: the test proves nothing";
        }
        EXPECT_EQ(set.STATE, SETREADSTATE::NOTREAD);
        EXPECT_EQ(set.READCOLUMNS(), nullptr);
        EXPECT_TRUE(set.MISSING.isEmpty()) << set.MISSING.toStdString();
        EXPECT_EQ(set.FOUND, 0);
        EXPECT_TRUE(set.CAUSE.contains(QStringLiteral("bsets.dbf"))) << set.CAUSE.toStdString();
        EXPECT_TRUE(set.CAUSE.contains(QStringLiteral("Input/output error"))) << set.CAUSE.toStdString();
        // Told once, by the table engine, with the file and the cause.
        EXPECT_TRUE(SetReadToldAlready(set));
        ASSERT_EQ(errors.size(), 1) << errors.join(" | ").toStdString();
        EXPECT_TRUE(errors[0].contains(QStringLiteral("bsets.dbf"))) << errors[0].toStdString();
        EXPECT_TRUE(warnings.isEmpty()) << warnings.join(" | ").toStdString();
    }
}

TEST_F(SetLookupRead, ASaveWhoseLookupCannotReadARecordRefusesAndWritesNothing)
{
    for (const LOOKUPCASE& c : kLookupCases) {
        SCOPED_TRACE(c.NAME);
        MakeSets({SetRecords("Other"), SetRecords("Numbers")});
        const RECORDPLACE at = FlagForFileRead(root + "bsets.dbf", c.RECORD);
        ASSERT_GT(at.LENGTH, 0);
        const LOADEDSET read = GETSET("Numbers");
        ASSERT_EQ(read.STATE, SETREADSTATE::READ);
        ASSERT_EQ(read.FOUND, 5);
        SETCOLUMNS changed = read.COLUMNS;
        for (SETCOLUMN& column : changed)
            column[1].TEXT = QStringLiteral("changed");
        const QByteArray table = Bytes("bsets.dbf");
        const QByteArray memo = Bytes("bsets.dbt");
        errors.clear();
        warnings.clear();
        bool saved = true;
        {
            const iofaults::FailingRead fails("bsets.dbf", size_t(at.LENGTH),
                                              off_t(at.HEADER + qint64(c.RECORD - 1) * at.LENGTH), c.NTH);
            saved = bool(SAVESET(read.SETN, read.RECORDS, changed, read.COLUMNS));
            ASSERT_GT(fails.failed(), 0) << "the record was never read: the test proves nothing";
        }
        EXPECT_FALSE(saved);
        EXPECT_EQ(Bytes("bsets.dbf"), table);
        EXPECT_EQ(Bytes("bsets.dbt"), memo);
        ASSERT_EQ(warnings.size(), 1) << warnings.join(" | ").toStdString();
        EXPECT_TRUE(warnings[0].startsWith(QStringLiteral("Set not saved|"))) << warnings[0].toStdString();
        EXPECT_TRUE(warnings[0].contains(QStringLiteral("bsets.dbf"))) << warnings[0].toStdString();
        EXPECT_TRUE(warnings[0].contains(QStringLiteral("Input/output error"))) << warnings[0].toStdString();
        EXPECT_TRUE(warnings[0].contains(QStringLiteral("nothing was written"))) << warnings[0].toStdString();
        EXPECT_TRUE(errors.isEmpty()) << errors.join(" | ").toStdString();
        // Readable again, the save writes every column.
        ASSERT_TRUE(SAVESET(read.SETN, read.RECORDS, changed, read.COLUMNS));
        const LOADEDSET again = GETSET("Numbers");
        ASSERT_EQ(again.STATE, SETREADSTATE::READ);
        EXPECT_TRUE(again.COLUMNS == changed);
    }
}

// A rename or a delete whose lookup of the set's records meets a record it
// cannot read never takes it for a set without that record, nor goes on
// with the records it did find: it refuses, with the file and the cause,
// and writes nothing.
TEST_F(SetLookupRead, ARenameOrADeleteWhoseLookupCannotReadARecordRefusesAndWritesNothing)
{
    for (const LOOKUPCASE& c : kLookupCases) {
        for (const bool rename : {true, false}) {
            SCOPED_TRACE(std::string(c.NAME) + (rename ? ": rename" : ": delete"));
            MakeSets({SetRecords("Other"), SetRecords("Numbers")});
            MakeTable("layout.dbf", LayoutsStructure(), {{{"LODE", "Layout 1"}, {"FOID", "BI11"}, {"XTRA", "Numbers"}}});
            const RECORDPLACE at = FlagForFileRead(root + "bsets.dbf", c.RECORD);
            ASSERT_GT(at.LENGTH, 0);
            const QByteArray table = Bytes("bsets.dbf"), memo = Bytes("bsets.dbt"), layouts = Bytes("layout.dbf");
            errors.clear();
            warnings.clear();
            QString told;
            bool wentOn = true;
            {
                // The delete uses the table exclusively, which reads records
                // ahead, from the record asked for to the end of the table:
                // every read that holds the record fails (there is no read
                // of it while the name is resolved alone).
                const int nth = rename ? c.NTH : 0;
                const iofaults::FailingRead fails("bsets.dbf", size_t(at.LENGTH),
                                                  off_t(at.HEADER + qint64(c.RECORD - 1) * at.LENGTH), nth);
                std::vector<std::unique_ptr<iofaults::FailingRead>> ahead;
                for (int from = 1; !rename && from <= c.RECORD && from < 10; ++from)
                    ahead.push_back(std::make_unique<iofaults::FailingRead>(
                        "bsets.dbf", size_t((10 - from + 1) * at.LENGTH),
                        off_t(at.HEADER + qint64(from - 1) * at.LENGTH), nth));
                if (rename) {
                    QString what;
                    const RENAMERESULT r = RENAMESET(c.TYPED, QStringLiteral("Beasts"), &what);
                    wentOn = r != RENAMERESULT::FAILED;
                    told = RenameFailureMessage(r, what).TEXT;
                } else {
                    QString why;
                    wentOn = DELETESET(c.TYPED, &why) >= 0;
                    told = DeleteFailureMessage(why).TEXT;
                }
                ASSERT_GT(fails.failed(), 0) << "the record was never read: the test proves nothing";
            }
            EXPECT_FALSE(wentOn) << told.toStdString();
            // Refused by the lookup itself, in its own words.
            if (!rename) {
                EXPECT_TRUE(told.startsWith(QStringLiteral("The set could not be deleted. A record of bsets.dbf could "
                                                           "not be read while the set's records were looked up; "
                                                           "nothing was deleted.")))
                    << told.toStdString();
            }
            EXPECT_TRUE(told.contains(QStringLiteral("bsets.dbf"))) << told.toStdString();
            EXPECT_TRUE(told.contains(QStringLiteral("Input/output error"))) << told.toStdString();
            EXPECT_EQ(Bytes("bsets.dbf"), table);
            EXPECT_EQ(Bytes("bsets.dbt"), memo);
            EXPECT_EQ(Bytes("layout.dbf"), layouts);
            // Readable again, the set is all there under its name.
            EXPECT_EQ(GETSET("Numbers").FOUND, 5);
            EXPECT_EQ(GETSET("Beasts").FOUND, 0);
        }
    }
}
