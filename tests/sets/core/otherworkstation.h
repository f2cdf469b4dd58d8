// Another workstation writing a set, for the tests of set reads: the columns
// it writes, and a child process that holds the set's records while it
// writes them in two steps.
#pragma once

#include "sets/core/setstore.h"
#include "platform/dbf/dbf.h"

#include <sys/wait.h>
#include <unistd.h>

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
    bool Finish()
    {
        int status = -1;
        if (pid_ > 0)
            while (waitpid(pid_, &status, 0) < 0) {
            }
        pid_ = -1;
        for (int& fd : tell_)
            if (fd >= 0) {
                ::close(fd);
                fd = -1;
            }
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

private:
    pid_t pid_ = -1;
    int tell_[2] = {-1, -1};
};
