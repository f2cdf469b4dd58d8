// A data folder with a small bsets.dbf (the sets of the set library's
// fixture) for the caller's session table.
#pragma once

#include "caller/core/session.h"
#include "caller/core/sessionhold.h"
#include "platform/sys/sys.h"
#include "sets/core/fixture.h"
#include "sets/core/setstore.h"

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

class SessionTest : public SetsTest {
protected:
    // The columns of a full set of numbers 1 to 75 under headers B to O.
    static SETCOLUMNS FullColumns()
    {
        SETCOLUMNS cols;
        for (int c = 1; c <= 5; ++c) {
            cols[size_t(c - 1)][0] = SETBOX{HeaderTextSpec(), ColumnLetter(c), {}, {}};
            for (int i = 1; i <= 15; ++i)
                cols[size_t(c - 1)][size_t(i)] =
                    SETBOX{TextOnlyItemSpec(), QString::number(15 * (c - 1) + i), {}, {}};
        }
        return cols;
    }
    // The uncalled records as read; a read that failed fails the test (and
    // gives a list no session has: -1).
    static QList<int> Uncalled()
    {
        const CALLSREAD read = UncalledRecords();
        EXPECT_TRUE(read.isRead()) << read.cause().toStdString();
        return read.isRead() ? *read.RECORDS() : QList<int>{-1};
    }
    // The session table's records: COL, ROW, CALLED, CORD, CTIM.
    std::vector<std::vector<QString>> Session()
    {
        return ReadTable(root + "bcalled.dbf", {"COL", "ROW", "CALLED", "CORD", "CTIM"});
    }
};

// Another workstation's caller on the data folder, in a child process of
// its own. Start: the child takes the session (HoldSession), refills
// bcalled.dbf with `cols` and calls records 1 to `picks`, then holds the
// session until it is killed, or until this process ends (its pipe then
// ends). Start it while this process holds no session: a child shares the
// open files of its parent, and with them their locks.
class SessionElsewhere {
public:
    SessionElsewhere() = default;
    SessionElsewhere(const SessionElsewhere&) = delete;
    SessionElsewhere& operator=(const SessionElsewhere&) = delete;
    ~SessionElsewhere() { Kill(); }

    // True once the child holds the session and has made its picks.
    bool Start(const SETCOLUMNS& cols, int picks)
    {
        int tell[2], hold[2];
        if (::pipe(tell) != 0)
            return false;
        if (::pipe(hold) != 0) {
            ::close(tell[0]);
            ::close(tell[1]);
            return false;
        }
        fflush(nullptr);
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(tell[0]);
            ::close(hold[1]);
            ::alarm(120);   // gone by then at the latest
            LockFileHold session;
            bool ok = HoldSession(session).held() && RefillSession("Numbers (default)", cols).OK;
            for (int n = 1; ok && n <= picks; ++n)
                ok = WritePick(n, n, QDateTime(QDate(2026, 5, 1), QTime(19, 0, n))).OK;
            (void)!::write(tell[1], ok ? "y" : "n", 1);
            char c = 0;
            (void)!::read(hold[0], &c, 1);   // the end, when this process ends
            _exit(ok ? 0 : 1);
        }
        ::close(tell[1]);
        ::close(hold[0]);
        hold_ = hold[1];
        char c = 0;
        const bool told = pid_ > 0 && ::read(tell[0], &c, 1) == 1 && c == 'y';
        ::close(tell[0]);
        return told;
    }
    // Kills the child (SIGKILL), as a program killed in the middle of its
    // session, and waits for it: true when it ended by that signal.
    bool Kill()
    {
        int status = 0;
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            while (::waitpid(pid_, &status, 0) < 0) {
            }
        }
        const bool killed = pid_ > 0 && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
        pid_ = -1;
        if (hold_ >= 0)
            ::close(hold_);
        hold_ = -1;
        return killed;
    }

    // What a caller of another workstation would get, asked now in a child
    // process that takes the session and lets it go at once.
    static SessionHoldOutcome::State TryElsewhere()
    {
        int tell[2];
        if (::pipe(tell) != 0)
            return SessionHoldOutcome::State::CannotTell;
        fflush(nullptr);
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(tell[0]);
            ::alarm(60);
            LockFileHold session;
            const char c = char('0' + int(HoldSession(session).state));
            (void)!::write(tell[1], &c, 1);
            _exit(0);
        }
        ::close(tell[1]);
        char c = 0;
        const bool told = pid > 0 && ::read(tell[0], &c, 1) == 1;
        ::close(tell[0]);
        int status = 0;
        if (pid > 0)
            while (::waitpid(pid, &status, 0) < 0) {
            }
        return told ? SessionHoldOutcome::State(c - '0') : SessionHoldOutcome::State::CannotTell;
    }

private:
    pid_t pid_ = -1;
    int hold_ = -1;
};
