// A picture file whose look fails draws as no picture wherever it is drawn
// (never as another file that happens to be found), and is told: the
// opening's picture check names it with the cause, and a scope lists it.
#include "render/box_renderer.h"
#include "render/pictures.h"

#include "platform/files/files.h"
#include "support/iofaults.h"
#include "support/pictures.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>

namespace {

// The picture named by a whole path elsewhere cannot be looked at, while
// "assets\" holds another picture of its bare name: the name is no picture
// (not the one in "assets\"), on every path that draws it.
TEST(PictureLookups, ANameThatCannotBeLookedAtIsNoPictureAndIsTold)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    SetDataFolder(dir.path());
    ClearPictureCache();
    QDir().mkpath(dir.filePath("assets"));
    QDir().mkpath(dir.filePath("elsewhere"));
    WritePicture(dir.filePath("assets/lion.bmp"), 4, 4, [](int, int) { return 0xff0000u; });
    const QString given = dir.filePath("elsewhere/lion.bmp");
    WritePicture(given, 6, 6, [](int, int) { return 0x00ff00u; });
    const QByteArray failing = QFile::encodeName(given);
    const QString cause = QString::fromLocal8Bit(std::strerror(EIO));
    PICTURENAMES names;
    {
        const iofaults::FailingLookup fault(failing.constData(), iofaults::LOOK);
        const PICTURENAMESCOPE scope(names);
        EXPECT_TRUE(PictureFileThere(given).unknown());
        EXPECT_EQ(BoxPictureFile(given), QString());
        EXPECT_EQ(FindPictureFile(given), QString());
        EXPECT_TRUE(LoadPicture32(given).IsNull());
        const QString why = PictureFault(given);
        EXPECT_TRUE(why.contains(given) && why.contains(cause)) << why.toStdString();
        ASSERT_EQ(names.FAULTS().size(), 1);
        EXPECT_TRUE(names.FAULTS()[0].contains(given));
    }
    // Looked at again, the name is its own picture.
    EXPECT_EQ(BoxPictureFile(given), given);
    EXPECT_EQ(PictureFault(given), QString());
    ClearPictureCache();
}

} // namespace
