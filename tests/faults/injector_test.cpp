// The fault injector itself: faults of several kinds armed together in one
// test each fail the calls they name, with their own error, and no other
// call; the first fault that fails a call hides it from the faults after it;
// a counting IOFAULTS counts the calls another fault fails; and a fault that
// is gone fails nothing.
#include "support/iofaults.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace {

// A call the test makes through the C library's names, as the program would.
enum class DO { LOCK, PREAD, STAT, OPEN, FLUSH, WRITE, RENAME, UNLINK };

struct STEP {
    DO WHAT;
    const char* FILE;
    long AT = 0;               // the byte locked or read from
    int ERROR = 0;             // the errno it fails with, 0: it passes
    bool LANDS = true;         // a rename or removal: whether it is carried out
    const char* TO = nullptr;  // a rename's target
};

using ARMED = std::vector<std::shared_ptr<void>>;

class FaultInjector : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        for (const char* name : {"a.dbf", "b.dbt"}) {
            QFile f(QString::fromStdString(path(name)));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            ASSERT_EQ(f.write(QByteArray(100, 'x')), 100);
        }
    }

    QString folder() const { return dir_.path(); }
    // The file's path as the system tells it (canonical).
    std::string path(const char* name) const
    {
        return QFile::encodeName(QDir(dir_.path()).canonicalPath()).toStdString() + '/' + name;
    }
    bool exists(const char* name) const { return QFile::exists(QString::fromStdString(path(name))); }

    // An open file for a step, opened with the system directly: the step's
    // own call is the one the faults are to see.
    int opened(const char* name, int flags) const
    {
        return int(::syscall(SYS_openat, AT_FDCWD, path(name).c_str(), flags | O_CLOEXEC, 0644));
    }

    // The errno the step's call failed with, 0 when it passed.
    int run(const STEP& s) const
    {
        int fd = -1;
        int done = 0;
        switch (s.WHAT) {
        case DO::LOCK: {
            fd = opened(s.FILE, O_RDWR);
            struct flock fl = {};
            fl.l_type = F_WRLCK;
            fl.l_whence = SEEK_SET;
            fl.l_start = s.AT;
            fl.l_len = 1;
            done = ::fcntl(fd, F_OFD_SETLK, &fl);
            break;
        }
        case DO::PREAD: {
            fd = opened(s.FILE, O_RDONLY);
            char buf[4];
            done = ::pread(fd, buf, sizeof buf, s.AT) == 4 ? 0 : -1;
            break;
        }
        case DO::STAT: {
            struct stat st;
            done = ::stat(path(s.FILE).c_str(), &st);
            break;
        }
        case DO::OPEN:
            fd = ::open(path(s.FILE).c_str(), O_RDONLY | O_CLOEXEC);
            done = fd >= 0 ? 0 : -1;
            break;
        case DO::FLUSH:
            fd = opened(s.FILE, O_RDWR);
            done = ::fsync(fd);
            break;
        case DO::WRITE:
            fd = opened(s.FILE, O_WRONLY | O_APPEND);
            done = ::write(fd, "y", 1) == 1 ? 0 : -1;
            break;
        case DO::RENAME:
            done = ::rename(path(s.FILE).c_str(), path(s.TO).c_str());
            break;
        case DO::UNLINK:
            done = ::unlink(path(s.FILE).c_str());
            break;
        }
        const int error = done == 0 ? 0 : errno;
        if (fd >= 0)
            ::syscall(SYS_close, fd);
        return error;
    }

    // Each step fails as it says, and a rename or removal is carried out or
    // not as it says.
    void check(const std::vector<STEP>& steps)
    {
        for (const STEP& s : steps) {
            SCOPED_TRACE(std::string("step on ") + s.FILE + (s.TO ? std::string(" -> ") + s.TO : std::string()));
            EXPECT_EQ(run(s), s.ERROR) << "errno " << std::strerror(s.ERROR);
            if (s.WHAT == DO::RENAME || s.WHAT == DO::UNLINK) {
                EXPECT_EQ(exists(s.FILE), !s.LANDS);
            }
        }
    }

    QTemporaryDir dir_;
};

TEST_F(FaultInjector, FaultsOfSeveralKindsArmedTogetherEachFailTheCallsTheyNameAndNoOther)
{
    using namespace iofaults;
    const struct {
        const char* WHAT;
        std::function<ARMED(const QString& folder)> ARM;
        std::vector<STEP> STEPS;
    } cases[] = {
        {"a lock of a.dbf and a read of b.dbt",
         [](const QString&) {
             return ARMED{std::make_shared<FailingLock>("a.dbf", 10, 0, ENOLCK), std::make_shared<FailingRead>("b.dbt", 4, 4)};
         },
         {{DO::LOCK, "a.dbf", 10, ENOLCK},
          {DO::PREAD, "b.dbt", 4, EIO},
          {DO::LOCK, "a.dbf", 11},
          {DO::LOCK, "b.dbt", 10},
          {DO::PREAD, "b.dbt", 8},
          {DO::PREAD, "a.dbf", 4}}},
        {"a stat of a.dbf and an open of b.dbt",
         [](const QString&) {
             return ARMED{std::make_shared<FailingLook>("a.dbf", STAT, 1, MODE::FORGOOD),
                          std::make_shared<FailingLookup>("b.dbt", OPEN)};
         },
         {{DO::STAT, "a.dbf", 0, EIO}, {DO::OPEN, "b.dbt", 0, EIO}, {DO::STAT, "b.dbt"}, {DO::OPEN, "a.dbf"}}},
        {"two look-ups of one kind, each with its own error",
         [](const QString&) {
             return ARMED{std::make_shared<FailingLookup>("a.dbf", LOOK), std::make_shared<FailingLookup>("b.dbt", LOOK, 0, EACCES)};
         },
         {{DO::STAT, "a.dbf", 0, EIO}, {DO::STAT, "b.dbt", 0, EACCES}}},
        {"a full folder and a rename onto c.dbf",
         [](const QString& folder) {
             return ARMED{std::make_shared<FullFolder>(folder), std::make_shared<RenameOntoFails>("c.dbf")};
         },
         {{DO::WRITE, "a.dbf", 0, ENOSPC}, {DO::RENAME, "b.dbt", 0, EIO, false, "c.dbf"}, {DO::RENAME, "a.dbf", 0, 0, true, "d.dbf"}}},
        {"a bad file, a failing flush and a removal that lands but fails",
         [this](const QString&) {
             return ARMED{std::make_shared<FailingFile>(QString::fromStdString(path("a.dbf")), 1),
                          std::make_shared<FailingFlush>("b.dbt"), std::make_shared<UnlinkLandsButFails>(QString::fromStdString(path("b.dbt")), false)};
         },
         {{DO::WRITE, "a.dbf", 0, EIO}, {DO::FLUSH, "a.dbf", 0, EIO}, {DO::FLUSH, "b.dbt", 0, EIO}, {DO::WRITE, "b.dbt"},
          {DO::UNLINK, "b.dbt", 0, EIO, true}}},
        // A share that will not let the file go is asked first: the removal
        // is not carried out, and the fault that lets removals land never
        // sees it.
        {"an unremovable file whose removal would land but fail",
         [this](const QString&) {
             return ARMED{std::make_shared<UnlinkLandsButFails>(QString::fromStdString(path("a.dbf")), false),
                          std::make_shared<UnremovableFiles>(".dbf", false)};
         },
         {{DO::UNLINK, "a.dbf", 0, EROFS, false}, {DO::UNLINK, "b.dbt"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.WHAT);
        SetUp();
        {
            const ARMED armed = c.ARM(folder());
            check(c.STEPS);
        }
        // Gone, they fail nothing.
        SetUp();
        std::vector<STEP> passing = c.STEPS;
        for (STEP& s : passing) {
            s.ERROR = 0;
            s.LANDS = true;
        }
        check(passing);
    }
}

// A counting IOFAULTS sees every call under its folder, those another fault
// fails included, and does not fail them itself; the other fault's errno is
// what the call tells.
TEST_F(FaultInjector, ACountingIoFaultsCountsTheCallsAnotherFaultFails)
{
    const iofaults::IOFAULTS count(folder(), 0, iofaults::MODE::ONCE);
    const iofaults::FailingFlush flush("a.dbf");
    EXPECT_EQ(run({DO::FLUSH, "a.dbf", 0, EIO}), EIO);
    EXPECT_EQ(run({DO::FLUSH, "b.dbt"}), 0);
    EXPECT_EQ(flush.failed(), 1);
    std::vector<std::string> flushes;
    for (const iofaults::CALL& c : count.log()) {
        EXPECT_FALSE(c.FAILED) << c.KIND << ' ' << c.PATH;
        if (c.KIND == "flush")
            flushes.push_back(c.PATH);
    }
    EXPECT_EQ(flushes, (std::vector<std::string>{path("a.dbf"), path("b.dbt")}));
}

} // namespace
