// Shared use reads records through a mapping of the table file: what another
// process writes is seen at the next move, records it appends beyond the
// mapped length are reached, and a file cut short under a reader gives a read
// error, never a crash.
#include "fixture.h"
#include "support/fieldvalue.h"

#include <QFileInfo>

#include <unistd.h>

using namespace dbftest;

namespace {
QString name(const DBSERVER& t) { return FieldValue(t.FIELDGET(S("NAME"))).toString().trimmed(); }
}

class DbfSharedRead : public DbfTest {};

TEST_F(DbfSharedRead, AnotherProcessesWritesAreSeenAtTheNextMove)
{
    const QString p = makeMixed(S("w.dbf"), 5);
    DBSERVER reader(p, true, true);
    ASSERT_TRUE(reader.USED());
    reader.GOTOP();
    EXPECT_EQ(name(reader), S("name1"));
    reader.SKIP();
    EXPECT_EQ(name(reader), S("name2"));

    Channel ch;
    const pid_t pid = startChild([&]() {
        ch.waitParent();
        DBSERVER w(p, true);
        w.GOTO(3);
        w.FIELDPUT(S("NAME"), S("third, changed"));
        w.GOTO(1);
        w.FIELDPUT(S("NAME"), S("first, changed"));
        w.COMMIT();
        ch.tellParent('1');
        ch.waitParent();
        // Far more than the mapped length.
        for (int i = 0; i < 3000; ++i) {
            w.APPEND();
            w.FIELDPUT(S("NAME"), S("appended%1").arg(i));
        }
        w.COMMIT();
        ch.tellParent('2');
        return 0;
    });
    ch.tellChild('g');
    ASSERT_EQ(ch.waitChild(), '1');
    reader.SKIP();
    EXPECT_EQ(name(reader), S("third, changed"));
    reader.GOTO(1);
    EXPECT_EQ(name(reader), S("first, changed"));
    reader.SKIP(0);
    EXPECT_EQ(name(reader), S("first, changed"));

    ch.tellChild('a');
    ASSERT_EQ(ch.waitChild(), '2');
    EXPECT_EQ(waitChild(pid), 0);
    reader.GOBOTTOM();
    EXPECT_EQ(reader.RECNO(), 3005);
    EXPECT_EQ(name(reader), S("appended2999"));
    EXPECT_TRUE(reader.GOTO(1500));
    EXPECT_EQ(name(reader), S("appended1494"));
    EXPECT_TRUE(errors().isEmpty());
}

TEST_F(DbfSharedRead, ATableCutShortUnderAReaderGivesAReadErrorNotACrash)
{
    const QString p = makeMixed(S("cut.dbf"), 400);
    DBSERVER reader(p, true, true);
    ASSERT_TRUE(reader.USED());
    ASSERT_TRUE(reader.GOTO(1));
    ASSERT_TRUE(reader.GOTO(390));
    EXPECT_EQ(name(reader), S("name390"));
    // Another program cuts the file to its header and two records.
    QFile f(p);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray head = f.read(32);
    f.close();
    const int headerLen = int(uchar(head.at(8))) | (int(uchar(head.at(9))) << 8);
    const int recordLen = int(uchar(head.at(10))) | (int(uchar(head.at(11))) << 8);
    ASSERT_EQ(::truncate(QFile::encodeName(p).constData(), headerLen + 2 * recordLen), 0);

    // A record in the same page as the new end of the file, and one in a
    // page that is gone (the fault is reported once per table object).
    errors().clear();
    for (int r : {3, 300}) {
        EXPECT_FALSE(reader.GOTO(r)) << r;
        // Not read, never a blank name.
        const FieldRead read = reader.FIELDGET(S("NAME"));
        EXPECT_FALSE(read.isRead()) << r;
        EXPECT_TRUE(read.cause().contains(S("cannot read record %1").arg(r))) << read.cause().toStdString();
        EXPECT_TRUE(reader.LASTERROR().contains(S("cannot read record %1").arg(r))) << r;
    }
    EXPECT_EQ(errors().size(), 1);
    reader.GOTO(2);
    EXPECT_EQ(name(reader), S("name2"));
}

// A shared open of a header that counts more records than the file holds
// reads the header again only while the file grows (another program's append
// under way): a file that keeps its size is damaged at once, one that grows
// to fit opens.
TEST_F(DbfSharedRead, AHeaderThatDoesNotFitIsReadAgainOnlyWhileTheFileGrows)
{
    struct Case {
        const char* name;
        int missing;        // records the header counts beyond the file's end
        bool appendsGoOn;   // each new reading finds one more record written
    };
    const Case cases[] = {
        {"damaged: two records short, nothing grows", 2, false},
        {"one record short, the append ends", 1, true},
        {"three records short, the append goes on", 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString p = makeMixed(S("grow.dbf"), 10);
        const QByteArray whole = readBytes(p);
        const int headerLen = int(uchar(whole.at(8))) | (int(uchar(whole.at(9))) << 8);
        const int recordLen = int(uchar(whole.at(10))) | (int(uchar(whole.at(11))) << 8);
        const int kept = headerLen + (10 - c.missing) * recordLen;
        ASSERT_TRUE(writeBytes(p, whole.left(kept)));
        int readings = 0;
        DbSetTestHook([&](const char* point) {
            if (QByteArray(point) != "open:header-unfit")
                return;
            ++readings;
            if (c.appendsGoOn && readings <= c.missing) {
                ASSERT_TRUE(writeBytes(p, whole.left(kept + readings * recordLen)));
            }
        });
        errors().clear();
        {
            DBSERVER t(p, true, true);
            if (c.appendsGoOn) {
                EXPECT_TRUE(t.USED()) << t.STATUS().toStdString();
                EXPECT_EQ(t.RECCOUNT(), 10);
                EXPECT_EQ(readings, c.missing);
            } else {
                EXPECT_FALSE(t.USED());
                EXPECT_TRUE(t.STATUS().contains(S("grow.dbf"))) << t.STATUS().toStdString();
                EXPECT_EQ(readings, 1);
            }
        }
        DbSetTestHook(nullptr);
        QFile::remove(p);
        QFile::remove(path(S("grow.dbt")));
    }
}
