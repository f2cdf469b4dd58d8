// A picture file that cannot be looked at is not called missing: the message
// names the file and the cause.
#include "platform/draw/draw.h"

#include "support/iofaults.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>

TEST(PictureLook, APictureThatCannotBeLookedAtIsNotCalledMissing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath("lion.bmp");
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(file, "BMP"));
    QString err;
    {
        const iofaults::FailingLookup fault("lion.bmp", iofaults::LOOK);
        EXPECT_TRUE(PICTURE::Load(file, &err).IsNull());
    }
    EXPECT_FALSE(err.contains("No such")) << err.toStdString();
    EXPECT_TRUE(err.contains(file)) << err.toStdString();
    EXPECT_TRUE(err.contains(QString::fromLocal8Bit(std::strerror(EIO)))) << err.toStdString();
    EXPECT_EQ(PICTURE::Load(file, &err).Width(), 3);
    EXPECT_TRUE(PICTURE::Load(dir.filePath("none.bmp"), &err).IsNull());
    EXPECT_TRUE(err.contains("No such picture file")) << err.toStdString();
}

// One whose bytes cannot be read is told so, with the file and the cause,
// never by what a decoder makes of the bytes that came.
TEST(PictureLook, APictureThatCannotBeReadIsToldByTheReadsCause)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath("lion.bmp");
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(file, "BMP"));
    QString err;
    int failed = 0;
    {
        const iofaults::FailingRead fault("lion.bmp");
        EXPECT_TRUE(PICTURE::Load(file, &err).IsNull());
        failed = fault.failed();
    }
    EXPECT_GT(failed, 0);
    EXPECT_TRUE(err.contains(file) && err.contains(QString::fromLocal8Bit(std::strerror(EIO)))) << err.toStdString();
    EXPECT_EQ(PICTURE::Load(file, &err).Width(), 3);
}
