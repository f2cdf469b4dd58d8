// A picture file whose look fails draws as no picture wherever it is drawn
// (never as another file that happens to be found), and is told: the
// opening's picture check names it with the cause, and a scope lists it.
#include "render/box_renderer.h"
#include "render/picture_controls.h"
#include "render/pictures.h"

#include "platform/files/files.h"
#include "support/iofaults.h"
#include "support/pictures.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <optional>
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

// In a print run's scope a drawing never loses a picture the run's look
// found to a later look or read that fails without the scope telling it
// (the run then prints no such form). A picture that could not be read is
// not kept: the next drawing reads it again.
TEST(PictureLookups, APictureThatCannotBeReadInARunIsToldNotDrawnAsNone)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    SetDataFolder(dir.path());
    ClearPictureCache();
    ForgetDecodedPictures();
    QDir().mkpath(dir.filePath("assets"));
    const QString file = dir.filePath("assets/lion.bmp");
    WritePicture(file, 6, 6, [](int, int) { return 0x00ff00u; });
    const QByteArray failing = QFile::encodeName(file);
    const QString cause = QString::fromLocal8Bit(std::strerror(EIO));
    for (const bool reads : {false, true}) {
        SCOPED_TRACE(reads ? "its reads fail" : "its later looks fail");
        ForgetDecodedPictures();
        PICTURENAMES names;
        {
            const PICTURENAMESCOPE scope(names);
            ASSERT_TRUE(PictureFileThere(file).isYes());   // the run's look
            std::optional<iofaults::FailingLookup> looks;
            std::optional<iofaults::FailingRead> failingReads;
            if (reads)
                failingReads.emplace("lion.bmp");
            else
                looks.emplace(failing.constData(), iofaults::LOOK);
            const PICTURE drawn = DecodedPicture(file);
            // Drawn, or told with the file and the cause.
            if (drawn.IsNull()) {
                ASSERT_EQ(names.FAULTS().size(), 1);
                EXPECT_TRUE(names.FAULTS()[0].contains(file) && names.FAULTS()[0].contains(cause))
                    << names.FAULTS()[0].toStdString();
            }
        }
        // Read again once it can be.
        EXPECT_EQ(DecodedPicture(file).Width(), 6);
    }
    ClearPictureCache();
    ForgetDecodedPictures();
}

} // namespace
