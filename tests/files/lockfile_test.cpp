// A lock file held while its holder works: made when missing and kept, held
// on an open file description of its own (a second hold, even in the same
// process, is refused until the first lets go), never taken through what is
// no plain file, and never held when it cannot be told.
#include "platform/files/lockfile.h"

#include "platform/files/files.h"

#include "support/iofaults.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class LockFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        root = tmp.path() + "/";
    }
    QTemporaryDir tmp;
    QString root;
};

} // namespace

TEST_F(LockFileTest, TheFileIsMadeAndKeptAndOneHolderHoldsItAtATime)
{
    const QString path = root + "guard.lock";
    LockFileHold first, second;
    const DiskAnswer taken = first.take(path);
    ASSERT_TRUE(taken.isYes()) << taken.why.toStdString();
    EXPECT_TRUE(first.held());
    EXPECT_EQ(first.path(), path);
    ASSERT_TRUE(QFile::exists(path));
    EXPECT_EQ(QFile(path).size(), 0);
    // Another open file description meets the lock, in this process too.
    const DiskAnswer refused = second.take(path);
    EXPECT_TRUE(refused.isNo());
    EXPECT_TRUE(refused.error == EAGAIN || refused.error == EACCES) << refused.error;
    EXPECT_FALSE(second.held());
    // Taken again by its holder: let go first, then held again.
    EXPECT_TRUE(first.take(path).isYes());
    EXPECT_TRUE(second.take(path).isNo());
    first.letGo();
    EXPECT_FALSE(first.held());
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_TRUE(second.take(path).isYes());
}

// What is no plain file, or a folder that is missing on the way, cannot tell
// whether anyone holds the lock: nothing is held, the answer names the path,
// and what the name leads to is left as it was.
TEST_F(LockFileTest, WhatIsNoPlainFileIsNeverTakenForTheLockFile)
{
    ASSERT_TRUE(QFile(root + "target").open(QIODevice::WriteOnly));
    const struct {
        const char* what;
        const char* name;
        std::function<void(const QString&)> make;
        const char* why;
    } cases[] = {
        {"a folder", "guard1.lock", [](const QString& p) { ASSERT_TRUE(QDir().mkdir(p)); }, "is not a plain file"},
        {"a link to a file", "guard2.lock", [this](const QString& p) { ASSERT_TRUE(QFile::link(root + "target", p)); },
         "is not a plain file"},
        {"a link to nothing", "guard3.lock",
         [this](const QString& p) { ASSERT_TRUE(QFile::link(root + "nothing", p)); }, "is not a plain file"},
        {"a pipe", "guard4.lock",
         [](const QString& p) { ASSERT_EQ(::mkfifo(QFile::encodeName(p).constData(), 0644), 0); },
         "is not a plain file"},
        {"a missing folder on the way", "gone/guard.lock", [](const QString&) {},
         "cannot be opened"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = root + c.name;
        c.make(path);
        LockFileHold hold;
        const DiskAnswer r = hold.take(path);
        EXPECT_TRUE(r.unknown());
        EXPECT_FALSE(hold.held());
        EXPECT_TRUE(r.why.startsWith(path)) << r.why.toStdString();
        EXPECT_TRUE(r.why.contains(QLatin1String(c.why))) << r.why.toStdString();
    }
    EXPECT_EQ(QFile(root + "target").size(), 0);
    EXPECT_FALSE(QFile::exists(root + "nothing"));
    EXPECT_FALSE(QFile::exists(root + "gone"));
}

// Every call of a take that fails (a share that fails the open, the look at
// the opened file or the lock: EIO, ENOLCK from its lock manager) is no
// answer about another holder: cannot tell, with the file and the cause;
// nothing held, and the next take, the share back, holds it.
TEST_F(LockFileTest, EveryCallOfATakeThatFailsCannotTell)
{
    // Each case takes the lock with its fault armed; the fault counts its calls.
    using TAKE = std::function<DiskAnswer(LockFileHold&, const QString&)>;
    struct CASE {
        const char* what;
        TAKE take;
        int error;
        const char* said;   // what the answer says after the file's path
    };
    const CASE cases[] = {
        {"the open",
         [](LockFileHold& h, const QString& p) {
             const iofaults::FailingLookup fault("guard.lock", iofaults::OPEN, 0, EIO);
             return h.take(p);
         },
         EIO, " cannot be opened: "},
        {"the look at the opened file",
         [](LockFileHold& h, const QString& p) {
             const iofaults::FailingLook fault("guard.lock", iofaults::FSTAT);
             return h.take(p);
         },
         EIO, nullptr},
        {"the lock (EIO)",
         [](LockFileHold& h, const QString& p) {
             const iofaults::FailingLock fault("guard.lock", 0, 0, EIO);
             return h.take(p);
         },
         EIO, " cannot be locked: "},
        {"the lock (ENOLCK)",
         [](LockFileHold& h, const QString& p) {
             const iofaults::FailingLock fault("guard.lock", 0, 0, ENOLCK);
             return h.take(p);
         },
         ENOLCK, " cannot be locked: "},
    };
    for (const bool made : {false, true})
        for (const CASE& c : cases) {
            SCOPED_TRACE(testing::Message() << c.what << (made ? ", the file there" : ", no file yet"));
            QFile::remove(root + "guard.lock");
            if (made) {
                LockFileHold maker;
                ASSERT_TRUE(maker.take(root + "guard.lock").isYes());
            }
            LockFileHold hold;
            const DiskAnswer r = c.take(hold, root + "guard.lock");
            EXPECT_TRUE(r.unknown());
            EXPECT_EQ(r.error, c.error);
            EXPECT_TRUE(r.why.startsWith(root + "guard.lock")) << r.why.toStdString();
            EXPECT_TRUE(r.why.contains(disk::CauseOf(c.error))) << r.why.toStdString();
            if (c.said) {
                EXPECT_EQ(r.why, root + "guard.lock" + c.said + disk::CauseOf(c.error));
            }
            EXPECT_FALSE(hold.held());
            LockFileHold other;
            EXPECT_TRUE(other.take(root + "guard.lock").isYes());
        }
}

// Every user who works on the folder opens the file for writing: the umask
// decides the mode of the file made (a folder shared by a group, umask 002,
// makes it writable by the group), as it decides the tables'. So do the
// journal a group change of the folder locks, which every run opens for
// writing too.
TEST_F(LockFileTest, TheUmaskDecidesTheModeOfTheFileMade)
{
    const struct {
        mode_t umask;
        mode_t mode;
    } cases[] = {{002, 0664}, {022, 0644}, {077, 0600}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "umask 0" << std::oct << c.umask);
        const mode_t was = ::umask(c.umask);
        const QString path = root + QStringLiteral("guard%1.lock").arg(c.umask, 0, 8);
        LockFileHold hold;
        const DiskAnswer taken = hold.take(path);
        QString staged;
        struct stat group {};
        {
            const QString folder = root + QStringLiteral("group%1/").arg(c.umask, 0, 8);
            ASSERT_TRUE(QDir().mkpath(folder));
            FILEGROUP change;
            EXPECT_TRUE(change.STAGEBYTES(folder + "a.dbf", "a", &staged)) << staged.toStdString();
            EXPECT_EQ(::stat(QFile::encodeName(folder + FileGroupJournalName()).constData(), &group), 0);
        }
        ::umask(was);
        ASSERT_TRUE(taken.isYes()) << taken.why.toStdString();
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, c.mode);
        EXPECT_EQ(group.st_mode & 07777, c.mode);
    }
}

// A lock file this user may not open for writing (made by another user with
// a mode that keeps this one out: the open answers EACCES or EPERM) is told
// as that, with the file and the cause; no other failure is.
TEST_F(LockFileTest, AFileThisUserMayNotOpenIsToldAsSuch)
{
    const QString path = root + "guard.lock";
    for (const int error : {EACCES, EPERM, EIO}) {
        SCOPED_TRACE(std::strerror(error));
        LockFileHold hold;
        DiskAnswer r;
        {
            const iofaults::FailingLookup fault("guard.lock", iofaults::OPEN, 0, error);
            r = hold.take(path);
            EXPECT_EQ(fault.failed(), 1);
        }
        EXPECT_TRUE(r.unknown());
        EXPECT_FALSE(hold.held());
        EXPECT_EQ(r.error, error);
        const bool permission = error != EIO;
        EXPECT_EQ(LockFileNotPermitted(r), permission);
        EXPECT_EQ(r.why, permission ? path + " may not be opened for writing by this user: " + disk::CauseOf(error)
                                    : path + " cannot be opened: " + disk::CauseOf(error));
    }
    // Held elsewhere is no permission fault.
    LockFileHold first, second;
    ASSERT_TRUE(first.take(path).isYes());
    EXPECT_FALSE(LockFileNotPermitted(second.take(path)));
}
