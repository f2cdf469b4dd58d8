// The file layer's answers when a look-up fails: never "no such file".
#include "platform/files/files.h"

#include "support/lookupfaults.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>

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
        const lookupfaults::FailingLookup fault("src.dbf", lookupfaults::LOOK);
        EXPECT_TRUE(FileThere("src.dbf").unknown());
        EXPECT_FALSE(FileCopyAtomic("src.dbf", "copy.dbf", &err));
    }
    EXPECT_FALSE(err.contains("not found")) << err.toStdString();
    EXPECT_TRUE(err.contains("src.dbf")) << err.toStdString();
    EXPECT_TRUE(err.contains(QString::fromLocal8Bit(std::strerror(EIO)))) << err.toStdString();
    EXPECT_FALSE(QFile::exists(tmp.path() + "/copy.dbf"));
    EXPECT_TRUE(FileThere("missing.dbf").isNo());
}

} // namespace
