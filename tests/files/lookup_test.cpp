// The file layer's answers when a look-up fails: never "no such file".
#include "platform/files/files.h"
#include "platform/files/looks.h"

#include "support/iofaults.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <functional>
#include <sys/stat.h>

namespace {

class FilesLookupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        SetDataFolder(tmp.path());
        QFile f(tmp.path() + "/src.dbf");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("source");
    }
    QTemporaryDir tmp;
};

// A copy whose source cannot be looked at says so, naming the file and the
// cause, and makes nothing; FileThere cannot tell, while a missing file is No.
TEST_F(FilesLookupTest, ASourceThatCannotBeLookedAtIsNotCalledNotFound)
{
    QString err;
    {
        const iofaults::FailingLookup fault("src.dbf", iofaults::LOOK);
        EXPECT_TRUE(FileThere("src.dbf").unknown());
        EXPECT_FALSE(FileCopyAtomic("src.dbf", "copy.dbf", &err));
    }
    EXPECT_FALSE(err.contains("not found")) << err.toStdString();
    EXPECT_TRUE(err.contains("src.dbf")) << err.toStdString();
    EXPECT_TRUE(err.contains(QString::fromLocal8Bit(std::strerror(EIO)))) << err.toStdString();
    EXPECT_FALSE(QFile::exists(tmp.path() + "/copy.dbf"));
    EXPECT_TRUE(FileThere("missing.dbf").isNo());
}

// A target that cannot be looked at is not replaced: what it is and which
// permissions it has are not known. The write is refused, telling the file
// and the cause, and the file keeps its bytes and its permissions.
TEST_F(FilesLookupTest, ATargetThatCannotBeLookedAtIsKept)
{
    const QString kept = tmp.path() + "/kept.dbf";
    const std::function<bool(QString*)> writes[] = {
        [](QString* err) { return FileWriteAtomic("kept.dbf", "new bytes", err); },
        [](QString* err) { return FileCopyAtomic("src.dbf", "kept.dbf", err); },
    };
    for (const auto& write : writes) {
        QFile f(kept);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("old");
        f.close();
        ASSERT_TRUE(f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        QString err;
        bool written = true;
        {
            const iofaults::FailingLookup fault("kept.dbf", iofaults::LOOK);
            written = write(&err);
        }
        EXPECT_FALSE(written);
        EXPECT_TRUE(err.contains("kept.dbf")) << err.toStdString();
        EXPECT_TRUE(err.contains(QString::fromLocal8Bit(std::strerror(EIO)))) << err.toStdString();
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), QByteArray("old"));
        EXPECT_EQ(f.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
        EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
    }
}

// A name whose exact look fails is kept as given, never resolved to another
// that differs only in case: the question then cannot tell, where the other
// file would have answered for it.
TEST_F(FilesLookupTest, ANameThatCannotBeLookedAtIsNotTakenForAnother)
{
    for (const char* name : {"Lion.txt", "lion.txt"}) {
        QFile f(tmp.path() + "/" + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(name);
    }
    const iofaults::FailingLookup fault("lion.txt", iofaults::LOOK);
    EXPECT_EQ(ResolvePath("lion.txt"), tmp.path() + "/lion.txt");
    EXPECT_EQ(ResolvePath(tmp.path() + "/lion.txt"), tmp.path() + "/lion.txt");
    EXPECT_TRUE(FileThere("lion.txt").unknown());
}

// A folder that cannot be looked at to find a name under another case is
// not taken for one without it: the file may be there.
TEST_F(FilesLookupTest, ANameInAFolderThatCannotBeListedIsNotCalledAbsent)
{
    QFile f(tmp.path() + "/Lion.txt");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    DiskAnswer there;
    {
        const iofaults::FailingLookup fault(QFile::encodeName(tmp.path() + "/").constData(), iofaults::LOOK);
        there = FileThere("lion.txt");
    }
    EXPECT_TRUE(there.unknown());
    EXPECT_TRUE(there.why.contains(tmp.path())) << there.why.toStdString();
    EXPECT_TRUE(FileThere("lion.txt").isYes());
    EXPECT_TRUE(FileThere("tiger.txt").isNo());
}

// A rename onto a name that cannot be looked at does not replace it (it may
// lead to a folder): the file stays where it was, and so does the name.
TEST_F(FilesLookupTest, ARenameOntoANameThatCannotBeLookedAtReplacesNothing)
{
    ASSERT_TRUE(QDir(tmp.path()).mkdir("real"));
    ASSERT_TRUE(QFile::link(tmp.path() + "/real", tmp.path() + "/there"));
    DiskAnswer renamed;
    {
        const iofaults::FailingLookup fault("there", iofaults::LOOK);
        renamed = FileRename("src.dbf", "there");
    }
    EXPECT_TRUE(renamed.unknown());
    EXPECT_TRUE(renamed.why.contains(tmp.path() + "/there")) << renamed.why.toStdString();
    EXPECT_EQ(QFileInfo(tmp.path() + "/there").symLinkTarget(), tmp.path() + "/real");
    EXPECT_TRUE(QFile::exists(tmp.path() + "/src.dbf"));
}

// A listing of a folder that cannot be opened, or of a name in it that
// cannot be looked at, cannot tell; an empty or a missing folder is told as
// such.
TEST_F(FilesLookupTest, AListingThatFailedIsNotAnEmptyOne)
{
    ASSERT_TRUE(QDir(tmp.path()).mkpath("assets/sub"));
    ASSERT_TRUE(QDir(tmp.path()).mkdir("empty"));
    for (const char* name : {"assets/a.bmp", "assets/B.BMP", "assets/c.jpg"}) {
        QFile f(tmp.path() + "/" + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    struct Case {
        const char* folder;
        const char* failing;
        unsigned kind;
        DiskAnswer::Value answer;
        QStringList names;
    };
    const Case cases[] = {
        {"assets", "", iofaults::LOOK, DiskAnswer::Yes, {"a.bmp", "B.BMP"}},
        {"ASSETS", "", iofaults::LOOK, DiskAnswer::Yes, {"a.bmp", "B.BMP"}},
        {"empty", "", iofaults::LOOK, DiskAnswer::Yes, {}},
        {"nowhere", "", iofaults::LOOK, DiskAnswer::No, {}},
        {"assets", "assets", iofaults::OPEN, DiskAnswer::CannotTell, {}},
        {"assets", "B.BMP", iofaults::LOOK, DiskAnswer::CannotTell, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.folder) + " " + c.failing);
        QStringList names;
        DiskAnswer listed;
        {
            const iofaults::FailingLookup fault(c.failing, c.kind);
            listed = ListFolder(c.folder, "*.bmp", &names);
        }
        EXPECT_EQ(listed.value, c.answer);
        EXPECT_EQ(names, c.names);
        if (listed.unknown()) {
            EXPECT_TRUE(listed.why.contains(c.failing)) << listed.why.toStdString();
        }
    }
}

// Whether two files hold the same bytes, asked of a file that cannot be
// opened or of a pipe: cannot tell, naming it, and a pipe is not waited on.
TEST_F(FilesLookupTest, SameBytesCannotTellOfAFileItCannotRead)
{
    const QString root = tmp.path() + "/";
    for (const char* name : {"a.bin", "b.bin"}) {
        QFile f(root + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("the same bytes");
    }
    ASSERT_EQ(::mkfifo(QFile::encodeName(root + "pipe.bin").constData(), 0600), 0);
    struct Case {
        const char* other;
        const char* failing;
        DiskAnswer::Value answer;
    } cases[] = {
        {"b.bin", "", DiskAnswer::Yes},
        {"src.dbf", "", DiskAnswer::No},
        {"missing.bin", "", DiskAnswer::No},
        {"b.bin", "b.bin", DiskAnswer::CannotTell},
        {"pipe.bin", "", DiskAnswer::CannotTell},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.other);
        const iofaults::FailingLookup fault(c.failing, iofaults::OPEN);
        const DiskAnswer same = SameBytes(root + "a.bin", root + c.other);
        EXPECT_EQ(same.value, c.answer);
        if (same.unknown()) {
            EXPECT_TRUE(same.why.contains(root + c.other)) << same.why.toStdString();
        }
    }
}

} // namespace
