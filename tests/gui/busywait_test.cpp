// A save that waits on the user-interface thread for a lock another process
// holds shows the busy pointer and says in the status bar what it waits for;
// both go when the wait ends.
#include <gtest/gtest.h>
#include "support/fieldvalue.h"

#include "support/seams.h"
#include "platform/dbf/dbf.h"
#include "platform/sys/sys.h"
#include "platform/gui/gui_qt.h"
#include "support/dbhook.h"

#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Another process holding the memo file's append lock (the byte at
// 1,000,000,000) until it is told to let go.
class LockHolder {
public:
    explicit LockHolder(const QString& memo)
    {
        int ready[2], go[2];
        if (::pipe(ready) != 0 || ::pipe(go) != 0)
            return;
        const QByteArray name = QFile::encodeName(memo);
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ready[0]);
            ::close(go[1]);
            const int fd = ::open(name.constData(), O_RDWR);
            struct flock fl = {};
            fl.l_type = F_WRLCK;
            fl.l_whence = SEEK_SET;
            fl.l_start = 1000000000;
            fl.l_len = 1;
            const char held = (fd >= 0 && ::fcntl(fd, F_OFD_SETLK, &fl) == 0) ? 'y' : 'n';
            (void)!::write(ready[1], &held, 1);
            char c;
            (void)!::read(go[0], &c, 1);   // until told, or the parent is gone
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(go[0]);
        go_ = go[1];
        char held = 'n';
        held_ = ::read(ready[0], &held, 1) == 1 && held == 'y';
        ::close(ready[0]);
    }
    ~LockHolder()
    {
        release();
        if (pid_ > 0)
            ::waitpid(pid_, nullptr, 0);
    }
    bool held() const { return held_; }
    void release()
    {
        if (go_ >= 0) {
            (void)!::write(go_, "g", 1);
            ::close(go_);
            go_ = -1;
        }
    }

private:
    pid_t pid_ = -1;
    int go_ = -1;
    bool held_ = false;
};

} // namespace

TEST(BusyWait, AWaitForALockHeldElsewhereIsShownUntilItEnds)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString table = dir.filePath("layout.dbf");
    ASSERT_TRUE(DBSERVER::CREATE(table, {{"NAME", QLatin1Char('C'), 10, 0}, {"TXT", QLatin1Char('M'), 10, 0}}));
    SHELLWINDOW shell;
    shell.ENABLESTATUSBAR(true);
    STATUSBAR* bar = shell.GETSTATUSBAR();
    ASSERT_NE(bar, nullptr);
    bar->SETMESSAGE("Ready");
    TESTSEAMS::SET(BusyWaitUi()) = SHOWWAITING;

    DBSERVER t(table, true);
    ASSERT_TRUE(t.USED());
    ASSERT_TRUE(t.APPEND());
    ASSERT_TRUE(t.COMMIT());
    ASSERT_TRUE(t.GOTO(1));
    ASSERT_TRUE(t.RLOCK());

    LockHolder other(dir.filePath("layout.dbt"));
    ASSERT_TRUE(other.held());
    QStringList seen;
    bool busySeen = false;
    DbSetTestHook([&](const char* point) {
        if (QByteArray(point) != "lock:waiting" || !seen.isEmpty())
            return;
        seen << bar->MESSAGE();
        busySeen = ISBUSYPOINTER();
        other.release();
    });
    EXPECT_TRUE(t.PUTRECORD({{"NAME", "x"}, {"TXT", "a memo text"}})) << t.LASTERROR().toStdString();
    DbSetTestHook(nullptr);
    TESTSEAMS::DEFAULT(BusyWaitUi());

    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(seen[0], QString::fromUtf8("Waiting for layout.dbt, locked by another workstation \u2026"));
    EXPECT_TRUE(busySeen);
    EXPECT_EQ(bar->MESSAGE(), "Ready");
    EXPECT_FALSE(ISBUSYPOINTER());
    EXPECT_EQ(FieldValue(t.FIELDGET("TXT")).toString(), "a memo text");
}

// A message given while the wait stands is the one shown after it.
TEST(BusyWait, AMessageGivenDuringTheWaitStandsAfterIt)
{
    SHELLWINDOW shell;
    shell.ENABLESTATUSBAR(true);
    STATUSBAR* bar = shell.GETSTATUSBAR();
    bar->SETMESSAGE("Ready");
    SHOWWAITING("Waiting for bsets.dbt, locked by another workstation \u2026");
    EXPECT_TRUE(ISBUSYPOINTER());
    bar->SETMESSAGE("Saved");
    EXPECT_TRUE(bar->MESSAGE().startsWith("Waiting for bsets.dbt"));
    SHOWWAITING(QString());
    EXPECT_EQ(bar->MESSAGE(), "Saved");
    EXPECT_FALSE(ISBUSYPOINTER());
}
