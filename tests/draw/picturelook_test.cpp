// A picture file that cannot be looked at or read is not called missing nor
// judged by the bytes that came: the message names the file and the cause,
// and the load says the file may still hold a picture.
#include "platform/draw/draw.h"

#include "support/iofaults.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <optional>

TEST(PictureLook, APictureThatCannotBeLookedAtOrReadIsToldByTheCause)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath("lion.bmp");
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(file, "BMP"));
    const QString eio = QString::fromLocal8Bit(std::strerror(EIO));
    for (const bool reads : {false, true}) {
        SCOPED_TRACE(reads ? "its reads fail" : "its look fails");
        QString err;
        bool unreadable = false;
        {
            std::optional<iofaults::FailingLookup> look;
            std::optional<iofaults::FailingRead> read;
            if (reads)
                read.emplace("lion.bmp");
            else
                look.emplace("lion.bmp", iofaults::LOOK);
            EXPECT_TRUE(PICTURE::Load(file, &err, &unreadable).IsNull());
        }
        EXPECT_TRUE(unreadable);
        EXPECT_FALSE(err.contains("No such")) << err.toStdString();
        EXPECT_TRUE(err.contains(file) && err.contains(eio)) << err.toStdString();
        EXPECT_EQ(PICTURE::Load(file, &err, &unreadable).Width(), 3);
        EXPECT_FALSE(unreadable);
    }
    QString err;
    bool unreadable = true;
    EXPECT_TRUE(PICTURE::Load(dir.filePath("none.bmp"), &err, &unreadable).IsNull());
    EXPECT_TRUE(err.contains("No such picture file")) << err.toStdString();
    EXPECT_FALSE(unreadable);
}
