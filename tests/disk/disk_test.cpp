// The disk layer's answers: a call that failed cannot tell, naming its file
// and the cause, with the error number in the answer and in errno; a name
// that leads to nothing (or a lock held elsewhere) is No; transfers move
// every byte and stop only at the end of the file.
#include "platform/disk/disk.h"
#include "platform/disk/stream.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class DiskLayer : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        QFile f(At("file.bin"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("0123456789");
        f.close();
        // QFile::link makes a symbolic link, and pointing loop at its own name means any call that
        // follows it meets ELOOP, which several failure cases rely on.
        ASSERT_TRUE(QFile::link(At("loop"), At("loop")));
        ASSERT_TRUE(QDir().mkdir(At("folder")));
    }
    // Joins the test folder and a name with a slash without checking the name, so names never
    // made, such as gone, give paths that do not exist.
    QString At(const char* name) const { return tmp.path() + QLatin1Char('/') + QLatin1String(name); }
    QTemporaryDir tmp;
};

// The system's text for an error number, in the local encoding, so the expected failure texts
// match what the layer writes after its colon.
QString Cause(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Turns an answer's value into a word so a mismatch prints readably in EXPECT_STREQ; any value
// other than Yes or No reads as cannot tell.
const char* ValueText(DiskAnswer::Value v)
{
    return v == DiskAnswer::Yes ? "yes" : v == DiskAnswer::No ? "no" : "cannot tell";
}

} // namespace

TEST_F(DiskLayer, AFailedCallCannotTellNamingItsFileAndCause)
{
    // Two plain descriptors of one file, one read-only and one write-only, so reading the
    // write-only one and writing the read-only one each fail with EBADF.
    const int readOnly = ::open(QFile::encodeName(At("file.bin")).constData(), O_RDONLY | O_CLOEXEC);
    const int writeOnly = ::open(QFile::encodeName(At("file.bin")).constData(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(readOnly, 0);
    ASSERT_GE(writeOnly, 0);
    char buf[4];
    struct stat st;
    struct Case {
        const char* what;
        std::function<DiskAnswer()> call;
        DiskAnswer::Value want;
        int error;
        QString why;   // the whole text of a failure ("" for answers that are no failure)
    } cases[] = {
        {"a look on a way through a file", [&] { return disk::Look(At("file.bin") + "/x", &st); }, DiskAnswer::No,
         ENOTDIR, ""},
        {"a look at a link to itself, followed", [&] { return disk::Look(At("loop"), &st, true); },
         DiskAnswer::CannotTell, ELOOP, At("loop") + " cannot be looked at: " + Cause(ELOOP)},
        {"an open of no such name", [&] { return disk::Open(At("gone"), O_RDONLY); }, DiskAnswer::No, ENOENT, ""},
        {"an open of a link that is not followed", [&] { return disk::Open(At("loop"), O_RDONLY | O_NOFOLLOW); },
         DiskAnswer::CannotTell, ELOOP, At("loop") + " cannot be opened: " + Cause(ELOOP)},
        {"a removal of no such name", [&] { return disk::Remove(At("gone")); }, DiskAnswer::No, ENOENT, ""},
        {"a removal of a folder", [&] { return disk::Remove(At("folder")); }, DiskAnswer::CannotTell, EISDIR,
         "Cannot remove " + At("folder") + ": " + Cause(EISDIR)},
        {"a rename of no such name", [&] { return disk::Rename(At("gone"), At("other")); }, DiskAnswer::CannotTell,
         ENOENT, "Cannot rename " + At("gone") + " to " + At("other") + ": " + Cause(ENOENT)},
        {"a folder made where one is", [&] { return disk::MakeFolder(At("folder")); }, DiskAnswer::CannotTell, EEXIST,
         "Cannot make the folder " + At("folder") + ": " + Cause(EEXIST)},
        {"a listing of no such folder", [&] {
             QStringList names;
             return disk::ListNames(At("gone"), &names);
         }, DiskAnswer::No, ENOENT, ""},
        {"a listing through a link to itself", [&] {
             QStringList names;
             return disk::ListNames(At("loop"), &names);
         }, DiskAnswer::CannotTell, ELOOP, At("loop") + " cannot be listed: " + Cause(ELOOP)},
        {"a flush of a folder that is a file", [&] { return disk::SyncFolder(At("file.bin")); }, DiskAnswer::CannotTell,
         ENOTDIR, "Cannot open the folder " + At("file.bin") + ": " + Cause(ENOTDIR)},
        {"a read of a file opened for writing", [&] { return disk::ReadAt(writeOnly, buf, 4, 0, "t.dbf"); },
         DiskAnswer::CannotTell, EBADF, "t.dbf cannot be read: " + Cause(EBADF)},
        {"a write of a file opened for reading", [&] { return disk::WriteAt(readOnly, "ab", 2, 0, "t.dbf"); },
         DiskAnswer::CannotTell, EBADF, "t.dbf cannot be written: " + Cause(EBADF)},
        {"the size of no open file", [&] { return disk::SizeOf(-1, "t.dbt"); }, DiskAnswer::CannotTell, EBADF,
         "t.dbt: its size cannot be read: " + Cause(EBADF)},
        {"a flush of no open file, unnamed", [&] { return disk::Sync(-1, QString()); }, DiskAnswer::CannotTell, EBADF,
         "the open file cannot be flushed to the disk: " + Cause(EBADF)},
        {"a lock of no open file", [&] { return disk::Lock(-1, true, 0, 1, "t.dbf"); }, DiskAnswer::CannotTell, EBADF,
         "t.dbf cannot be locked: " + Cause(EBADF)},
        {"an access to no such name", [&] { return disk::Access(At("gone"), R_OK); }, DiskAnswer::No, ENOENT, ""},
    };
    // errno is zeroed before each call, so a match afterwards shows the call itself left its
    // number there; No answers for missing names still carry their number but an empty why.
    for (const Case& c : cases) {
        errno = 0;
        const DiskAnswer a = c.call();
        const int after = errno;
        EXPECT_STREQ(ValueText(a.value), ValueText(c.want)) << c.what;
        EXPECT_EQ(a.error, c.error) << c.what;
        EXPECT_EQ(after, c.error) << c.what << ": errno after the call";
        EXPECT_EQ(a.why, c.why) << c.what;
    }
    ::close(readOnly);
    ::close(writeOnly);
}

TEST_F(DiskLayer, ATransferMovesEveryByteAndStopsOnlyAtTheEnd)
{
    // Opened read-write so one descriptor serves the write and every read case below.
    const disk::Opened o = disk::Open(At("file.bin"), O_RDWR);
    ASSERT_TRUE(o.isYes());
    // Three bytes at offset 8 overwrite 89 and add one byte: the file becomes 01234567abc, 11
    // bytes long.
    ASSERT_TRUE(disk::WriteAt(o.fd, "abc", 3, 8, "file.bin").isYes());   // 0123456789 -> 01234567abc
    char buf[32] = {};
    struct Case {
        const char* what;
        std::function<disk::Moved()> call;
        qint64 bytes;
        const char* text;
    } cases[] = {
        {"a read within the file", [&] { return disk::ReadAt(o.fd, buf, 4, 2, "f"); }, 4, "2345"},
        {"a read past the end", [&] { return disk::ReadAt(o.fd, buf, 20, 6, "f"); }, 5, "67abc"},
        {"a read from the end", [&] { return disk::ReadAt(o.fd, buf, 4, 11, "f"); }, 0, ""},
        {"a whole read from the start", [&] { return disk::ReadFull(o.fd, buf, 32, "f"); }, 11, "01234567abc"},
        {"a read once the end is reached", [&] { return disk::Read(o.fd, buf, 4, "f"); }, 0, ""},
    };
    // The buffer is zeroed each time so bytes from an earlier case cannot pass for this one's
    // text. Reads at or past the end are Yes with 0 bytes, not failures. Case order matters: the
    // last case expects 0 bytes only because the whole read before it left the descriptor at the
    // end.
    for (const Case& c : cases) {
        std::memset(buf, 0, sizeof buf);
        const disk::Moved m = c.call();
        EXPECT_TRUE(m.isYes()) << c.what << ": " << m.why.toStdString();
        EXPECT_EQ(m.bytes, c.bytes) << c.what;
        EXPECT_EQ(QByteArray(buf, int(m.bytes)), QByteArray(c.text)) << c.what;
    }
    // Three bytes at offset 8 are abc and exist; four would need byte 11 of an 11-byte file, so
    // the next call answers No with error 0, a short file rather than a failed call.
    EXPECT_TRUE(disk::ReadExactly(o.fd, buf, 3, 8, "f").isYes());
    const DiskAnswer shortRead = disk::ReadExactly(o.fd, buf, 4, 8, "f");   // the file ends first
    EXPECT_TRUE(shortRead.isNo());
    EXPECT_EQ(shortRead.error, 0);
    const disk::Sized size = disk::SizeOf(o.fd, "f");
    EXPECT_TRUE(size.isYes());
    EXPECT_EQ(size.size, 11);
    // Truncating to 4 leaves 0123, and the size read again confirms it.
    EXPECT_TRUE(disk::Truncate(o.fd, 4, "f").isYes());
    EXPECT_EQ(disk::SizeOf(o.fd, "f").size, 4);
    EXPECT_TRUE(disk::Close(o.fd, "f").isYes());
}

TEST_F(DiskLayer, ALockHeldElsewhereIsNoAndNamesItsKind)
{
    // Two separate opens of one file, so a lock taken through a is seen through b as held by
    // another open file.
    const disk::Opened a = disk::Open(At("file.bin"), O_RDWR), b = disk::Open(At("file.bin"), O_RDWR);
    ASSERT_TRUE(a.isYes() && b.isYes());
    // False asks for a read lock on one byte at offset 100; the byte lies past the file's 10
    // bytes, which a lock may do.
    ASSERT_TRUE(disk::Lock(a.fd, false, 100, 1, "f").isYes());
    short kind = 0;
    // With true, LockHeld asks whether a write lock would be blocked; it is, and kind reports the
    // holder's F_RDLCK.
    EXPECT_TRUE(disk::LockHeld(b.fd, true, 100, 1, "f", &kind).isYes());
    EXPECT_EQ(kind, F_RDLCK);
    EXPECT_TRUE(disk::LockHeld(b.fd, false, 100, 1, "f").isNo());   // a read lock meets no read lock
    const DiskAnswer busy = disk::Lock(b.fd, true, 100, 1, "f");
    EXPECT_TRUE(busy.isNo());
    // A busy fcntl lock may answer either EAGAIN or EACCES, so both are accepted.
    EXPECT_TRUE(busy.error == EAGAIN || busy.error == EACCES) << busy.error;
    EXPECT_TRUE(disk::Unlock(a.fd, 100, 1, "f").isYes());
    // Once a lets go nothing blocks b, and b's write lock is then granted.
    EXPECT_TRUE(disk::LockHeld(b.fd, true, 100, 1, "f").isNo());
    EXPECT_TRUE(disk::Lock(b.fd, true, 100, 1, "f").isYes());
    disk::Drop(a.fd);
    disk::Drop(b.fd);
}

TEST_F(DiskLayer, FilesThroughQtAnswerInThreeNamingTheFile)
{
    // Unlike the descriptor calls, a missing file read through Qt is unknown rather than No, and
    // its text starts with the full path.
    const disk::Bytes missing = disk::ReadHead(At("gone.txt"), 16);
    EXPECT_TRUE(missing.unknown());
    EXPECT_TRUE(missing.why.startsWith(At("gone.txt") + " cannot be read: ")) << missing.why.toStdString();
    // Saving into a folder that does not exist is unknown, its text is the path, then cannot be
    // written, then the cause, and no file is left.
    const disk::QtAnswer nowhere = disk::SaveSynced(At("gone/x.ntx"), "bytes");
    EXPECT_TRUE(nowhere.unknown());
    EXPECT_FALSE(nowhere.cause.isEmpty());
    EXPECT_EQ(nowhere.why, At("gone/x.ntx") + " cannot be written: " + nowhere.cause);
    EXPECT_FALSE(QFile::exists(At("gone/x.ntx")));
    ASSERT_TRUE(disk::SaveSynced(At("x.ntx"), "index bytes").isYes());
    // ReadHead with 5 returns only the first five bytes of the saved text.
    const disk::Bytes head = disk::ReadHead(At("x.ntx"), 5);
    EXPECT_TRUE(head.isYes());
    EXPECT_EQ(head.bytes, QByteArray("index"));
    EXPECT_TRUE(disk::MakeFolders(At("folder/a/b")).isYes());
    EXPECT_TRUE(QFileInfo(At("folder/a/b")).isDir());
    // A folder cannot be made under a plain file; the answer is unknown and its text names the
    // full requested path.
    const DiskAnswer underFile = disk::MakeFolders(At("file.bin/a"));
    EXPECT_TRUE(underFile.unknown());
    EXPECT_TRUE(underFile.why.contains(At("file.bin/a"))) << underFile.why.toStdString();
    // Reading 4 gives 0123; after seeking to 8, readAll gives the last two bytes, and failed stays
    // false throughout.
    disk::Stream s(At("file.bin"));
    ASSERT_TRUE(s.open(QIODevice::ReadOnly).isYes());
    EXPECT_EQ(s.read(4).bytes, QByteArray("0123"));
    EXPECT_TRUE(s.seek(8).isYes());
    EXPECT_EQ(s.readAll().bytes, QByteArray("89"));
    EXPECT_FALSE(s.failed());
}

// No descriptor the layer hands out reaches a program the process starts
// (the scan helper is started from a worker thread while files are open, and
// a descriptor it inherited would keep its file, and the file's locks, held).
TEST_F(DiskLayer, EveryDescriptorItGivesIsClosedOnExec)
{
    // A descriptor of the file made without close-on-exec: its duplicate
    // must not take that from it.
    const int plain = ::open(QFile::encodeName(At("file.bin")).constData(), O_RDONLY);
    // plain is asserted to lack close-on-exec, so the Duplicate case shows the layer sets the flag
    // on the copy instead of taking the source's.
    ASSERT_GE(plain, 0);
    ASSERT_EQ(::fcntl(plain, F_GETFD) & FD_CLOEXEC, 0);
    // The template for MakeTemporary, inside this test's fresh folder, so the file it makes is
    // removed with the folder.
    QByteArray tmpl = QFile::encodeName(At("made.XXXXXX"));
    struct Case {
        const char* name;
        std::function<disk::Opened()> give;
    } cases[] = {
        {"Open", [&] { return disk::Open(At("file.bin"), O_RDONLY); }},
        {"OpenFolder", [&] { return disk::OpenFolder(At("folder")); }},
        {"MakeTemporary", [&] { return disk::MakeTemporary(&tmpl); }},
        {"Duplicate", [&] { return disk::Duplicate(plain, At("file.bin")); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const disk::Opened given = c.give();
        ASSERT_TRUE(given.isYes()) << given.why.toStdString();
        // F_GETFD returns the descriptor flags, or -1 on failure; FD_CLOEXEC set means exec closes
        // the descriptor.
        const int flags = ::fcntl(given.fd, F_GETFD);
        EXPECT_NE(flags, -1);
        EXPECT_NE(flags & FD_CLOEXEC, 0) << "the descriptor would reach a program started now";
        // Each given descriptor is dropped before the next case.
        disk::Drop(given.fd);
    }
    ::close(plain);
}
