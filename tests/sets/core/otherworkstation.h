// Another workstation writing a set, for the tests of set reads: the columns
// it writes, a child process that holds the set's records while it writes
// them in two steps, and a child process that holds what a test gives it
// (records, the table's appends) and takes the steps the test pokes it for.
#pragma once

#include "sets/core/setstore.h"
#include "platform/dbf/dbf.h"
#include "platform/sys/sys.h"
#include "support/dbfbytes.h"
#include "support/iofaults.h"
#include "support/seams.h"

#include <csignal>
#include <functional>
#include <optional>
#include <sys/wait.h>
#include <unistd.h>

// Waits for a child and closes the pipe it told through; true when it
// ended with exit code 0.
inline bool ReapChild(pid_t& pid, int (&tell)[2])
{
    int status = -1;
    if (pid > 0)
        while (waitpid(pid, &status, 0) < 0) {
        }
    pid = -1;
    for (int& fd : tell)
        if (fd >= 0) {
            ::close(fd);
            fd = -1;
        }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The set's columns with `mark` put before every text.
inline SETCOLUMNS Marked(SETCOLUMNS cols, const QString& mark)
{
    for (SETCOLUMN& column : cols)
        for (SETBOX& box : column)
            box.TEXT = mark + box.TEXT.trimmed();
    return cols;
}

// Writes the columns of `cols` over the set's records of columns `which`
// (1-5), as one change.
inline bool WriteColumns(DBSERVER& t, const QList<int>& records, const SETCOLUMNS& cols, const QList<int>& which)
{
    DBSERVER::RECORDCHANGES changes;
    for (int c : which) {
        DBSERVER::FIELDVALUES values;
        for (int p = 1; p <= COLUMNBOXES; ++p) {
            const SETBOX& b = cols[size_t(c - 1)][size_t(p - 1)];
            const QString n = p == 1 ? QString() : QString::number(p - 1);
            values.append({p == 1 ? "THD" : "TO" + n, b.TEXTSPEC});
            values.append({p == 1 ? "TTH" : "TT" + n, b.TEXT});
        }
        changes.append({records[c - 1], values});
    }
    return t.PUTRECORDS(changes);
}

// A second workstation in a child process: it locks the five records of the
// set, writes columns B and I, and only then lets Start return; it writes N,
// G and O `pauseMs` later, commits and lets go.
class SetWriterElsewhere {
public:
    SetWriterElsewhere() = default;
    SetWriterElsewhere(const SetWriterElsewhere&) = delete;
    SetWriterElsewhere& operator=(const SetWriterElsewhere&) = delete;
    ~SetWriterElsewhere() { Finish(); }

    // True once the child holds the records and has written B and I.
    bool Start(const QString& table, const QString& set, const SETCOLUMNS& cols, int pauseMs)
    {
        if (pipe(tell_) != 0)
            return false;
        fflush(nullptr);
        pid_ = fork();
        if (pid_ == 0) {
            DBSERVER t(table, true);
            const QList<int> records = SetColumnRecords(t, set, NameCase::Ignored, SetAccess::Write);
            bool ok = t.LOCKRECORDS(records, false) && WriteColumns(t, records, cols, {1, 2});
            (void)!write(tell_[1], ok ? "y" : "n", 1);
            usleep(useconds_t(pauseMs) * 1000);
            ok = ok && WriteColumns(t, records, cols, {3, 4, 5});
            t.COMMIT();
            t.UNLOCK();
            t.CLOSE();
            _exit(ok ? 0 : 1);
        }
        char c = 0;
        return pid_ > 0 && read(tell_[0], &c, 1) == 1 && c == 'y';
    }
    // Waits for the child; true when it wrote the whole set.
    bool Finish() { return ReapChild(pid_, tell_); }

private:
    pid_t pid_ = -1;
    int tell_[2] = {-1, -1};
};

// A second workstation in a child process: HOLD runs there first (it opens
// the tables it needs and takes its locks, keeping them in objects that live
// until the child ends); Start returns once it has, true when HOLD said so.
// Each Poke of the test runs STEP there with the poke's number (1, 2, ...),
// in order, one after another; Poke itself never waits. Finish lets the
// child end (STEP(0) runs first, when given: it lets go of what it holds)
// and waits for it.
class HeldElsewhere {
public:
    HeldElsewhere() = default;
    HeldElsewhere(const HeldElsewhere&) = delete;
    HeldElsewhere& operator=(const HeldElsewhere&) = delete;
    ~HeldElsewhere() { Finish(); }

    bool Start(const std::function<bool()>& hold, const std::function<void(int)>& step = {})
    {
        if (pipe(tell_) != 0 || pipe(poke_) != 0)
            return false;
        fflush(nullptr);
        pid_ = fork();
        if (pid_ == 0) {
            ::close(poke_[1]);
            const bool held = hold();
            (void)!write(tell_[1], held ? "y" : "n", 1);
            char c = 0;
            for (int n = 1; read(poke_[0], &c, 1) == 1; ++n)
                if (step)
                    step(n);
            if (step)
                step(0);
            DBCLOSEALL();
            _exit(held ? 0 : 1);
        }
        ::close(poke_[0]);
        poke_[0] = -1;
        char c = 0;
        return pid_ > 0 && read(tell_[0], &c, 1) == 1 && c == 'y';
    }
    void Poke()
    {
        if (poke_[1] >= 0)
            (void)!write(poke_[1], "p", 1);
    }
    bool Finish()
    {
        for (int* fd : {&poke_[0], &poke_[1]})
            if (*fd >= 0) {
                ::close(*fd);
                *fd = -1;
            }
        return ReapChild(pid_, tell_);
    }

private:
    pid_t pid_ = -1;
    int tell_[2] = {-1, -1};
    int poke_[2] = {-1, -1};
};

// What another workstation holds while a set is read (HoldSetForReading), in
// a child process, over sets made by MakeHeldSets:
//   RECORDS  the five records of "Numbers", locked as a save locks them
//   APPENDS  the table's appends, as an add of a set under way holds them
//            (one record appended in a unit not yet committed)
//   MOVING   the records of "Numbers", while it moves the name on to the
//            records of "Spare 1", then "Spare 2", then "Spare 3", one move
//            each time the test pokes it (its BusyWaitUi does, as the reader
//            starts to wait for the records it found), as sets renamed one
//            after another would: the reader, once it holds the records it
//            waited for, finds the set elsewhere
enum class HELDBY { RECORDS, APPENDS, MOVING };
inline const char* const kHeldSets[] = {"Numbers (default)", "Numbers", "Spare 1", "Spare 2", "Spare 3"};
inline bool StartHolding(HeldElsewhere& other, const QString& table, HELDBY what)
{
    // The child's objects, living until it ends.
    static std::optional<DBSERVER> tables[4];
    static std::optional<DBUNIT> unit;
    static QList<int> groups[4];
    auto recordsOf = [](DBSERVER& t, const QString& name) {
        QList<int> r = SetColumnRecords(t, name, NameCase::Significant, SetAccess::Write);
        r.removeAll(0);
        return r;
    };
    switch (what) {
    case HELDBY::RECORDS:
        return other.Start([=] {
            tables[0].emplace(table, true);
            return tables[0]->LOCKRECORDS(recordsOf(*tables[0], "Numbers"), false);
        });
    case HELDBY::APPENDS:
        return other.Start(
            [=] {
                tables[0].emplace(table, true);
                unit.emplace();
                return unit->BEGIN({{&*tables[0], {}}}) && tables[0]->APPEND();
            },
            [](int n) {
                if (n == 0)
                    unit->ROLLBACK();
            });
    case HELDBY::MOVING:
        return other.Start(
            [=] {
                for (int g = 0; g < 4; ++g) {
                    tables[g].emplace(table, true);
                    groups[g] = recordsOf(*tables[g], QString::fromLatin1(kHeldSets[g + 1]));
                    if (groups[g].size() != 5 || !tables[g]->LOCKRECORDS(groups[g], false))
                        return false;
                }
                return true;
            },
            [](int n) {
                if (n < 1 || n > 3)
                    return;
                // The name goes on to the next records, then leaves the
                // ones the reader waits for, which are let go only then.
                auto rename = [](int g, const QString& to) {
                    DBSERVER::RECORDCHANGES changes;
                    for (int r : groups[g])
                        changes.append({r, {{QStringLiteral("SETN"), to}}});
                    return tables[g]->PUTRECORDS(changes);
                };
                rename(n, QStringLiteral("Numbers"));
                rename(n - 1, QStringLiteral("Moved %1").arg(n));
                tables[n - 1]->UNLOCK();
            });
    }
    return false;
}

// A second workstation deleting a set, in a child process: it opens
// bsets.dbf for its exclusive use (as the delete does for its pack) and lets
// go a moment after the test pokes it.
inline bool StartDeleting(HeldElsewhere& other, const QString& table)
{
    static std::optional<DBSERVER> held;
    return other.Start(
        [table] {
            held.emplace(table, false);
            return held->USED() && !held->SHARED();
        },
        [](int n) {
            if (n == 1) {
                usleep(150000);
                held->CLOSE();
            }
        });
}

// This workstation's wait while another one deletes a set (StartDeleting):
// what the status bar is told gathers in `told`; within the wait the other
// workstation lets go once the wait is told, past it the wait is cut short
// (it never lets go while this one waits). end() (or the end of the scope)
// puts the waits back as they were.
class DeleteWaitWatch {
public:
    DeleteWaitWatch(HeldElsewhere& other, bool outlasts)
    {
        if (outlasts)
            TESTSEAMS::SET(cvd::dbfcore::LockWaitBoundMs()) = iofaults::MemoLockedElsewhere::WAITBOUNDMS;
        TESTSEAMS::SET(BusyWaitUi()) = [this, &other, outlasts](const QString& text) {
            told << text;
            if (!outlasts && !text.isEmpty())
                other.Poke();
        };
    }
    ~DeleteWaitWatch() { end(); }
    DeleteWaitWatch(const DeleteWaitWatch&) = delete;
    DeleteWaitWatch& operator=(const DeleteWaitWatch&) = delete;
    void end()
    {
        if (ended_)
            return;
        ended_ = true;
        TESTSEAMS::DEFAULT(BusyWaitUi());
        TESTSEAMS::DEFAULT(cvd::dbfcore::LockWaitBoundMs());
    }

    QStringList told;

private:
    bool ended_ = false;
};

// bsets.dbf in `root` as a check cannot read it, one way at a time: the read
// of one of its records failing (EIO), or another workstation's delete
// holding the table past the wait. Lift() ends it, and is false when it was
// never met (no read of the record failed; the other workstation did not
// finish): such a test proves nothing.
class SetsTableUnread {
public:
    // Every read of record `recno` fails from now on.
    bool FailRecord(const QString& root, int recno)
    {
        const RECORDREAD at = FlagRecordForFileRead(root + "bsets.dbf", recno);
        if (at.LENGTH <= 0)
            return false;
        fails_.emplace("bsets.dbf", size_t(at.LENGTH), off_t(at.OFFSET));
        return true;
    }
    // A delete at another workstation holds bsets.dbf past the wait.
    bool HoldDeleting(const QString& root)
    {
        if (!StartDeleting(other_, root + "bsets.dbf"))
            return false;
        wait_.emplace(other_, true);
        return true;
    }
    bool Lift()
    {
        bool met = true;
        if (fails_) {
            met = fails_->failed() > 0;
            fails_.reset();
        }
        if (wait_) {
            wait_->end();
            wait_.reset();
            met = other_.Finish() && met;
        }
        return met;
    }

private:
    std::optional<iofaults::FailingRead> fails_;
    HeldElsewhere other_;
    std::optional<DeleteWaitWatch> wait_;
};
