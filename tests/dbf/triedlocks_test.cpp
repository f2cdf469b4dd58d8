// A hold of a table's locks that tried a lock, found it busy, let go and
// waited, and then had every lock, leaves none of its tries' words behind:
// a call that succeeds says no error, and a reader after it that judged by
// LASTERROR would take none for its own. The other workstation is a holder
// of the locks on an open file description of its own in this process; it
// moves at the engine's own "lock:waiting" point, so no outcome depends on
// how fast anything runs.
#include "fixture.h"

#include "platform/dbf/dbfcore.h"
#include "platform/dbf/testhook_p.h"

#include <fcntl.h>
#include <functional>
#include <unistd.h>

using namespace dbftest;

namespace {

// One byte of the table locked whole on a descriptor of its own (another
// workstation's hold), or let go.
bool lockByte(int fd, off_t at, bool lock)
{
    struct flock fl = {};
    fl.l_type = lock ? F_WRLCK : F_UNLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = at;
    fl.l_len = 1;
    return ::fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

} // namespace

// Another workstation holds the writer lock. The appender takes the append
// lock, finds the writer lock busy, lets the append lock go and waits; the
// other workstation meanwhile takes the append lock and then lets the writer
// lock go. The appender has the writer lock, tries the append lock once
// (busy: refused, its words on the table), lets go and waits again; the
// append lock let go, it has both. It answers true, and neither the table
// nor the unit keeps a word of the tries.
TEST_F(DbfTest, AHoldThatTriedWaitedAndGotEveryLockLeavesNoErrorBehind)
{
    const QString table = makeMixed(S("t.dbf"), 3);
    struct CASE {
        const char* what;
        std::function<bool(DBSERVER&, DBUNIT&)> hold;
    };
    const CASE cases[] = {
        {"a change that appends (DBUNIT::BEGIN)", [](DBSERVER& t, DBUNIT& u) { return u.BEGIN({{&t, {}}}); }},
        {"an append (APPEND)", [](DBSERVER& t, DBUNIT&) { return t.APPEND(); }},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.what);
        const int other = ::open(QFile::encodeName(table).constData(), O_RDWR | O_CLOEXEC);
        ASSERT_GE(other, 0);
        ASSERT_TRUE(lockByte(other, cvd::dbfcore::kWriterLockPos, true));
        int stage = 0;
        DbSetTestHook([&](const char* p) {
            if (std::string(p) != "lock:waiting")
                return;
            if (stage == 0) {
                // Waiting for the writer lock, the append lock let go.
                EXPECT_TRUE(lockByte(other, cvd::dbfcore::kLockBase, true));
                lockByte(other, cvd::dbfcore::kWriterLockPos, false);
                stage = 1;
            } else if (stage == 1) {
                // Waiting for the append lock after its try was refused.
                lockByte(other, cvd::dbfcore::kLockBase, false);
                stage = 2;
            }
        });
        DBSERVER t(table, true);
        ASSERT_TRUE(t.USED());
        {
            DBUNIT unit;   // (a begun unit rolls back as it goes)
            const bool held = c.hold(t, unit);
            EXPECT_TRUE(held) << t.LASTERROR().toStdString() << " / " << unit.LASTERROR().toStdString();
            EXPECT_EQ(stage, 2);
            EXPECT_EQ(t.LASTERROR(), QString());
            EXPECT_EQ(unit.LASTERROR(), QString());
        }
        DbSetTestHook(nullptr);
        t.CLOSE();
        ::close(other);
    }
}
