// A writer that waits behind readers holding off the writers (HOLDWRITERS):
// once it waits, no new reader's hold is granted, so a stream of readers in
// other processes cannot keep it out past its wait; and a writer kept out
// only by readers is told that the table is being read, not changed.
#include "fixture.h"
#include "support/fieldvalue.h"

#include "platform/dbf/testhook_p.h"


#include <csignal>
#include <vector>

using namespace dbftest;

namespace {

class WriterWait : public DbfTest {
protected:
    QString table;

    void SetUp() override
    {
        DbfTest::SetUp();
        table = makeMixed(S("t.dbf"), 5);
    }

    QString nameOf(int recno)
    {
        DBSERVER t(table, true, true);
        return t.GOTO(recno) ? FieldValue(t.FIELDGET(S("NAME"))).toString().trimmed() : QString();
    }
};

TEST_F(WriterWait, AStreamOfReadersCannotKeepAWaitingWriterOutPastItsWait)
{
    // Six processes take the hold in turn, each holding it 40 ms and asking
    // again at once: one of them holds it at every moment. The writer waits
    // at most 2 s.
    constexpr int kReaders = 6;
    Channel ready;
    std::vector<pid_t> readers;
    for (int i = 0; i < kReaders; ++i) {
        readers.push_back(startChild([&, i]() {
            DBSERVER r(table, true, true);
            ::usleep(useconds_t(i) * 7000);
            for (bool told = false;;) {
                if (r.HOLDWRITERS(20000) && !told) {
                    ready.tellParent('r');
                    told = true;
                }
                ::usleep(40000);
                r.UNLOCK();
            }
            return 0;
        }));
    }
    for (int i = 0; i < kReaders; ++i)
        ASSERT_EQ(ready.waitChild(), 'r');
    ::usleep(100000);
    TESTSEAMS::SET(cvd::dbfcore::LockWaitBoundMs()) = 2000;
    DBSERVER writer(table, true);
    bool written = false;
    // (A writer kept out would give up at the end of its wait, unwritten.)
    for (int round = 0; round < 3; ++round) {
        NETERR(false);
        written = writer.GOTO(2) && writer.PUTRECORD({{S("NAME"), S("written %1").arg(round)}});
        EXPECT_TRUE(written) << "round " << round << ": " << writer.LASTERROR().toStdString();
    }
    for (pid_t pid : readers) {
        ::kill(pid, SIGKILL);
        waitChild(pid);
    }
    EXPECT_EQ(nameOf(2), written ? S("written 2") : S("name2"));
    EXPECT_TRUE(errors().isEmpty());
}

TEST_F(WriterWait, NoNewReaderIsLetInWhileAWriterWaits)
{
    DBSERVER holder(table, true, true);
    ASSERT_TRUE(holder.HOLDWRITERS(50)) << holder.LASTERROR().toStdString();
    Channel channel;
    const pid_t pid = startChild([&]() {
        DBSERVER t(table, true);
        bool told = false;
        DbSetTestHook([&](const char* p) {
            if (!told && std::string(p) == "lock:waiting") {
                told = true;
                channel.tellParent('w');
            }
        });
        return t.GOTO(3) && t.PUTRECORD({{S("NAME"), S("after the reader")}}) ? 0 : 2;
    });
    ASSERT_EQ(channel.waitChild(), 'w');
    // The writer waits: a second reader is not let in, and gives up.
    DBSERVER late(table, true, true);
    NETERR(false);
    EXPECT_FALSE(late.HOLDWRITERS(300));
    EXPECT_TRUE(NETERR());
    // The first reader lets go: the writer writes, then readers come in again.
    holder.UNLOCK();
    EXPECT_EQ(waitChild(pid), 0);
    EXPECT_TRUE(late.HOLDWRITERS(2000)) << late.LASTERROR().toStdString();
    ASSERT_TRUE(late.GOTO(3));
    EXPECT_EQ(FieldValue(late.FIELDGET(S("NAME"))).toString().trimmed(), S("after the reader"));
    late.UNLOCK();
    errors().clear();
}

TEST_F(WriterWait, AWriterKeptOutPastItsWaitIsToldWhetherTheTableIsReadOrChanged)
{
    TESTSEAMS::SET(cvd::dbfcore::LockWaitBoundMs()) = 200;
    const struct {
        const char* NAME;
        bool READER;
        const char* TOLD;
    } cases[] = {
        {"a reader holding off the writers", true,
         "t.dbf is being read at another workstation, which holds off its writers while it reads; it stayed so past "
         "the wait, and nothing was written"},
        {"a writer's change under way", false,
         "t.dbf is being changed at another workstation; it stayed so past the wait, and nothing was written"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.NAME);
        DBSERVER holder(table, true, c.READER);
        DBUNIT unit;
        if (c.READER)
            ASSERT_TRUE(holder.HOLDWRITERS(50)) << holder.LASTERROR().toStdString();
        else
            ASSERT_TRUE(unit.BEGIN({{&holder, {1}}})) << unit.LASTERROR().toStdString();
        DBSERVER writer(table, true);
        NETERR(false);
        ASSERT_TRUE(writer.GOTO(2));
        EXPECT_FALSE(writer.PUTRECORD({{S("NAME"), S("elsewhere")}}));
        EXPECT_TRUE(NETERR());
        EXPECT_EQ(writer.LASTERROR().toStdString(), c.TOLD);
        if (!c.READER) {
            EXPECT_TRUE(unit.ROLLBACK());
        }
        holder.UNLOCK();
        writer.CLOSE();
        EXPECT_EQ(nameOf(2), S("name2"));
    }
    errors().clear();
}

} // namespace
