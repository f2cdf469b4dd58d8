// Another workstation writing a table: it holds the table's writer lock (an
// open file description of its own) until let go; the engine's waits are
// cut short meanwhile (200 ms), so that a write kept off gives up at once.
#pragma once

#include "platform/dbf/dbfcore.h"
#include "support/seams.h"

#include <QFile>
#include <QString>

#include <fcntl.h>
#include <unistd.h>

class WriterElsewhere {
public:
    explicit WriterElsewhere(const QString& table)
    {
        TESTSEAMS::SET(cvd::dbfcore::LockWaitBoundMs()) = 200;
        fd_ = ::open(QFile::encodeName(table).constData(), O_RDWR | O_CLOEXEC);
        struct flock fl = {};
        fl.l_type = F_WRLCK;
        fl.l_whence = SEEK_SET;
        fl.l_start = cvd::dbfcore::kWriterLockPos;
        fl.l_len = 1;
        held_ = fd_ >= 0 && ::fcntl(fd_, F_OFD_SETLK, &fl) == 0;
    }
    ~WriterElsewhere() { letGo(); }
    WriterElsewhere(const WriterElsewhere&) = delete;
    WriterElsewhere& operator=(const WriterElsewhere&) = delete;
    bool held() const { return held_; }
    void letGo()
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
        held_ = false;
    }

private:
    int fd_ = -1;
    bool held_ = false;
};
