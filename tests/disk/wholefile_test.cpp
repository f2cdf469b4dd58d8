// A file written whole or not at all (disk::WholeFile): a flush, a close or
// a lock of its temporary that fails puts nothing in place; a rename that
// answers a failure is judged by what the folder then shows; and Begin
// removes the temporaries of its file that no live writer holds, and
// nothing else.
#include "platform/disk/wholefile.h"

#include "support/iofaults.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

QString WholeCause(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

const char* WholeValue(DiskAnswer::Value v)
{
    return v == DiskAnswer::Yes ? "yes" : v == DiskAnswer::No ? "no" : "cannot tell";
}

class WholeFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        path = At("out.pdf");
    }
    QString At(const QString& name) const { return tmp.path() + QLatin1Char('/') + name; }
    void Put(const QString& name, const QByteArray& bytes) const
    {
        QFile f(At(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }
    QByteArray Bytes(const QString& name) const
    {
        QFile f(At(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(cannot be read)");
    }
    // The temporaries of out.pdf in the folder, as named there.
    QStringList Temporaries() const
    {
        return QDir(tmp.path()).entryList({QStringLiteral(".out.pdf.cvdtmp-*")},
                                          QDir::Files | QDir::Hidden | QDir::System | QDir::CaseSensitive, QDir::Name);
    }
    // Writes the bytes through a WholeFile onto out.pdf and commits it: the
    // answer of Begin when it refused, else Commit's.
    DiskAnswer WriteWhole(const QByteArray& bytes) const
    {
        disk::WholeFile file(path);
        const DiskAnswer begun = file.Begin();
        if (!begun.isYes())
            return begun;
        if (file.write(bytes) != bytes.size())
            return DiskAnswer::cannotTell(QStringLiteral("the device took fewer bytes"));
        return file.Commit();
    }

    QTemporaryDir tmp;
    QString path;
};

// While it lives, every second descriptor made of an open file (fcntl's
// F_DUPFD_CLOEXEC) fails with EMFILE, as when the process has none left.
class NoSecondDescriptor : public iofaults::FAULT {
public:
    NoSecondDescriptor() : FAULT(iofaults::RANK::FAILINGLOCK) { Arm(); }
    ~NoSecondDescriptor() override { Disarm(); }
    int failed() const { return failed_; }
    int Before(const iofaults::ASKED& c) override
    {
        if (c.WHERE != iofaults::ENTRY::FCNTL || c.CMD != F_DUPFD_CLOEXEC)
            return 0;
        ++failed_;
        return EMFILE;
    }

private:
    std::atomic<int> failed_{0};
};

// What a removal of left temporaries (another print's) does to a temporary
// of out.pdf at the moment its writer locks it: it holds it then (the
// writer's lock answers EAGAIN) and removes it, or it has removed it just
// before (the writer's lock is taken on a file the name no longer leads
// to); or the lock itself fails (a share's lock manager). `times` of the
// writer's locks meet it (0: every one).
class TakenAtLock : public iofaults::FAULT {
public:
    enum How { HELD_AND_REMOVED, REMOVED_BEFORE, LOCK_FAILS };
    TakenAtLock(How how, int times, int error = EAGAIN)
        : FAULT(iofaults::RANK::FAILINGLOCK), how_(how), times_(times), error_(error)
    {
        Arm();
    }
    ~TakenAtLock() override { Disarm(); }
    int met() const { return met_; }
    int Before(const iofaults::ASKED& c) override
    {
        if (c.WHERE != iofaults::ENTRY::FCNTL || c.CMD != F_OFD_SETLK)
            return 0;
        const auto* fl = static_cast<const struct flock*>(c.ARG);
        const std::string& p = c.FdPath();
        if (!fl || fl->l_type != F_WRLCK || std::strncmp(iofaults::LastPart(p.c_str()), ".out.pdf.cvdtmp-", 16) != 0)
            return 0;
        if (times_ != 0 && met_ >= times_)
            return 0;
        ++met_;
        if (how_ == LOCK_FAILS)
            return error_;
        ::syscall(SYS_unlinkat, AT_FDCWD, p.c_str(), 0);
        return how_ == HELD_AND_REMOVED ? EAGAIN : 0;
    }

private:
    How how_;
    int times_;
    int error_;
    std::atomic<int> met_{0};
};

} // namespace

// The flush and the close of the temporary each tell whether its bytes
// reached the disk, and the second descriptor keeps it locked until it is
// renamed: one that fails puts nothing in place.
TEST_F(WholeFileTest, AFlushCloseOrSecondDescriptorOfTheTemporaryThatFailsPutsNothingInPlace)
{
    struct Case {
        const char* name;
        std::function<std::shared_ptr<void>(const QString&)> arm;   // the fault, armed while it lives
        int error;
    } cases[] = {
        {"its flush fails",
         [](const QString& folder) {
             auto f = std::make_shared<iofaults::IOFAULTS>(folder, 0, iofaults::MODE::ONCE);
             f->failing("flush .out.pdf.cvdtmp-*", 1);
             return f;
         },
         EIO},
        {"its close fails",
         [](const QString& folder) {
             auto f = std::make_shared<iofaults::IOFAULTS>(folder, 0, iofaults::MODE::ONCE);
             f->failing("close .out.pdf.cvdtmp-*", 1);
             return f;
         },
         EIO},
        {"no second descriptor of it can be made",
         [](const QString&) { return std::make_shared<NoSecondDescriptor>(); }, EMFILE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Put("out.pdf", "kept");
        DiskAnswer put;
        {
            const std::shared_ptr<void> fault = c.arm(tmp.path());
            put = WriteWhole("new bytes");
        }
        EXPECT_STREQ(WholeValue(put.value), "no");
        EXPECT_EQ(put.error, c.error);
        EXPECT_EQ(put.why.toStdString(), (path + " cannot be written: " + WholeCause(c.error)).toStdString());
        EXPECT_EQ(Bytes("out.pdf").toStdString(), "kept");
        EXPECT_EQ(Temporaries().join(' ').toStdString(), "");
    }
    EXPECT_TRUE(WriteWhole("new bytes").isYes());
    EXPECT_EQ(Bytes("out.pdf"), "new bytes");
}

// A rename on a share may land and still answer a failure. What the folder
// shows decides: the file written under the file's name is in place; the
// temporary still under its own name is a file not written; a folder that
// can no longer be looked at cannot tell, and nothing is removed by name
// (a temporary left goes with the next Begin).
TEST_F(WholeFileTest, ARenameThatAnswersAFailureIsJudgedByWhatTheFolderShows)
{
    using iofaults::OUTCOME;
    struct Case {
        const char* name;
        OUTCOME rename;
        bool unseen;                     // the folder cannot be looked at after the rename
        DiskAnswer::Value want;
        const char* bytes;               // out.pdf afterwards
        int temporaries;                 // left beside it
    } cases[] = {
        {"it landed", OUTCOME::LANDSBUTFAILS, false, DiskAnswer::Yes, "new bytes", 0},
        {"it did not land", OUTCOME::FAILS, false, DiskAnswer::No, "kept", 0},
        {"it landed, and the folder cannot be looked at", OUTCOME::LANDSBUTFAILS, true, DiskAnswer::CannotTell,
         "new bytes", 0},
        {"it did not land, and the folder cannot be looked at", OUTCOME::FAILS, true, DiskAnswer::CannotTell, "kept",
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Put("out.pdf", "kept");
        DiskAnswer put;
        {
            const iofaults::RENAMEPLAN plan({c.rename});
            std::optional<iofaults::UnseenAfterRename> unseen;
            if (c.unseen)
                unseen.emplace(tmp.path());
            put = WriteWhole("new bytes");
            EXPECT_EQ(plan.renames(), 1);
            if (unseen) {
                EXPECT_GT(unseen->failed(), 0) << "the folder was never looked at after the rename";
            }
        }
        EXPECT_STREQ(WholeValue(put.value), WholeValue(c.want)) << put.why.toStdString();
        if (c.want == DiskAnswer::No) {
            EXPECT_EQ(put.why.toStdString(), (path + " cannot be written: " + WholeCause(EIO)).toStdString());
        }
        if (c.want == DiskAnswer::CannotTell) {
            EXPECT_EQ(put.error, EIO);
            EXPECT_TRUE(put.why.startsWith("putting " + path + " in place answered a failure (" + WholeCause(EIO)
                                           + "), and "))
                << put.why.toStdString();
            EXPECT_TRUE(put.why.contains("cannot be looked at: " + WholeCause(EIO))) << put.why.toStdString();
        }
        EXPECT_EQ(Bytes("out.pdf").toStdString(), c.bytes);
        EXPECT_EQ(Temporaries().size(), c.temporaries) << Temporaries().join(' ').toStdString();
    }
    // The temporary left is no live writer's: the next Begin removes it.
    EXPECT_TRUE(WriteWhole("newer bytes").isYes());
    EXPECT_EQ(Bytes("out.pdf"), "newer bytes");
    EXPECT_EQ(Temporaries().join(' ').toStdString(), "");
}

// Begin removes the temporaries of its own file that no live writer holds,
// and only those: a name the device does not give for that file, a file
// that is not plain, one a writer holds, and one that cannot be opened,
// looked at or locked (whether a writer holds it cannot be told) stay; so
// does everything in a folder that cannot be listed.
TEST_F(WholeFileTest, BeginRemovesOnlyTheTemporariesOfItsFileThatNoLiveWriterHolds)
{
    Put("target.bin", "target");
    enum Kind { PLAIN, READONLY, HELD, FOLDER, LINK, PIPE };
    const struct {
        const char* NAME;
        Kind KIND;
        bool GOES;
    } cases[] = {
        {".out.pdf.cvdtmp-Ab12Cd", PLAIN, true},      // left by a killed writer
        {".out.pdf.cvdtmp-Ro44ro", READONLY, true},   // of a file that could not be written to
        {".out.pdf.cvdtmp-Xy98Zw", HELD, false},      // a writer still under way
        {".out.pdf.cvdtmp-Lk11Lk", PLAIN, false},     // its lock fails
        {".out.pdf.cvdtmp-Ls22Ls", PLAIN, false},     // its look by name fails
        {".out.pdf.cvdtmp-Fs33Fs", PLAIN, false},     // its look when open fails
        {".out.pdf.cvdtmp-Op44Op", PLAIN, false},     // its open fails
        {".out.pdf.cvdtmp-Dr55Dr", FOLDER, false},
        {".out.pdf.cvdtmp-Ln66Ln", LINK, false},
        {".out.pdf.cvdtmp-Fi77Fi", PIPE, false},
        {".out.pdf.cvdtmp-abc", PLAIN, false},        // not names the device gives
        {".out.pdf.cvdtmp-Ab12Cd7", PLAIN, false},
        {".out.pdf.cvdtmp-Ab-2Cd", PLAIN, false},
        {"out.pdf.cvdtmp-Ab12Cd", PLAIN, false},
        {".OUT.pdf.cvdtmp-Ab12Cd", PLAIN, false},
        {".other.pdf.cvdtmp-Ab12Cd", PLAIN, false},   // another file's
        {".out.pdf.cvdnew", PLAIN, false},
    };
    std::vector<int> holders;
    for (const auto& c : cases) {
        const QString name = QString::fromLatin1(c.NAME);
        const QByteArray at = QFile::encodeName(At(name));
        switch (c.KIND) {
        case PLAIN:
        case READONLY:
        case HELD:
            Put(name, "part of a file");
            break;
        case FOLDER:
            ASSERT_TRUE(QDir().mkdir(At(name)));
            break;
        case LINK:
            ASSERT_EQ(::symlink(QFile::encodeName(At("target.bin")).constData(), at.constData()), 0);
            break;
        case PIPE:
            ASSERT_EQ(::mkfifo(at.constData(), 0644), 0);
            break;
        }
        if (c.KIND == READONLY) {
            ASSERT_EQ(::chmod(at.constData(), 0444), 0);
        }
        if (c.KIND == HELD) {
            const int fd = ::open(at.constData(), O_RDWR | O_CLOEXEC);
            ASSERT_GE(fd, 0);
            struct flock fl = {};
            fl.l_type = F_WRLCK;
            fl.l_whence = SEEK_SET;
            ASSERT_EQ(::fcntl(fd, F_OFD_SETLK, &fl), 0);
            holders.push_back(fd);
        }
    }
    Put("out.pdf", "kept");
    {
        const iofaults::FailingLock lock(".out.pdf.cvdtmp-Lk11Lk", 0);
        const iofaults::FailingLookup look(".out.pdf.cvdtmp-Ls22Ls", iofaults::LOOK);
        const iofaults::FailingLook openLook(".out.pdf.cvdtmp-Fs33Fs", iofaults::FSTAT, 1, iofaults::MODE::FORGOOD);
        const iofaults::FailingLookup open(".out.pdf.cvdtmp-Op44Op", iofaults::OPEN);
        EXPECT_TRUE(WriteWhole("new bytes").isYes());
        EXPECT_GT(lock.failed(), 0);
        EXPECT_GT(look.failed(), 0);
        EXPECT_GT(openLook.failed(), 0);
        EXPECT_GT(open.failed(), 0);
    }
    EXPECT_EQ(Bytes("out.pdf"), "new bytes");
    EXPECT_EQ(Bytes("target.bin"), "target");
    for (const auto& c : cases) {
        struct stat st;
        EXPECT_EQ(::lstat(QFile::encodeName(At(QString::fromLatin1(c.NAME))).constData(), &st) == 0, !c.GOES)
            << c.NAME;
    }
    for (const int fd : holders)
        ::close(fd);

    // A folder that cannot be listed: nothing in it is taken.
    Put(".out.pdf.cvdtmp-Nl88Nl", "part of a file");
    {
        const iofaults::FailingLookup listing(QFile::encodeName(tmp.path()).constData(), iofaults::OPEN);
        EXPECT_TRUE(WriteWhole("newer bytes").isYes());
        EXPECT_GT(listing.failed(), 0);
    }
    EXPECT_TRUE(QFile::exists(At(".out.pdf.cvdtmp-Nl88Nl")));
    // Looked at again, with nothing failing: every one no writer holds goes.
    EXPECT_TRUE(WriteWhole("newest bytes").isYes());
    QStringList left = Temporaries();
    left.sort();
    EXPECT_EQ(left.join(' ').toStdString(), ".out.pdf.cvdtmp-Ab-2Cd .out.pdf.cvdtmp-Ab12Cd7 .out.pdf.cvdtmp-Fi77Fi "
                                            ".out.pdf.cvdtmp-Ln66Ln .out.pdf.cvdtmp-abc");
    EXPECT_TRUE(QFileInfo(At(".out.pdf.cvdtmp-Dr55Dr")).isDir());
}

// A temporary is written only while its writer holds it: one that another
// print's removal of left temporaries takes as it is made is given up for
// another, and a lock that fails (whether the temporary is held cannot be
// told) refuses the file, leaving nothing beside it.
TEST_F(WholeFileTest, ATemporaryIsWrittenOnlyWhileItsWriterHoldsIt)
{
    struct Case {
        const char* name;
        TakenAtLock::How how;
        int times;
        int error;
        DiskAnswer::Value want;
        const char* why;                 // after "<path> cannot be written: " ("" for yes)
    } cases[] = {
        {"a removal holds it and removes it", TakenAtLock::HELD_AND_REMOVED, 1, EAGAIN, DiskAnswer::Yes, ""},
        {"a removal removed it before its lock", TakenAtLock::REMOVED_BEFORE, 1, EAGAIN, DiskAnswer::Yes, ""},
        {"a removal takes every one", TakenAtLock::HELD_AND_REMOVED, 0, EAGAIN, DiskAnswer::CannotTell,
         "each of its 4 temporary files was taken as it was made by a removal of left temporary files in its "
         "folder"},
        {"its lock fails", TakenAtLock::LOCK_FAILS, 1, ENOLCK, DiskAnswer::CannotTell, "No locks available"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Put("out.pdf", "kept");
        DiskAnswer put;
        int met = 0;
        {
            const TakenAtLock taken(c.how, c.times, c.error);
            put = WriteWhole("new bytes");
            met = taken.met();
        }
        EXPECT_GT(met, 0);
        EXPECT_STREQ(WholeValue(put.value), WholeValue(c.want)) << put.why.toStdString();
        if (c.want == DiskAnswer::Yes) {
            EXPECT_EQ(Bytes("out.pdf"), "new bytes");
        } else {
            EXPECT_EQ(put.why.toStdString(),
                      (path + " cannot be written: " + QString::fromLatin1(c.why)).toStdString());
            EXPECT_EQ(Bytes("out.pdf").toStdString(), "kept");
        }
        EXPECT_EQ(Temporaries().join(' ').toStdString(), "");
    }
}
