// The picture folder's decisions when a look at a file fails: a picture of
// that name which cannot be looked at is never taken for "not there", so
// nothing is copied over it, and what failed is told.
#include "fixture.h"

#include "support/iofaults.h"

#include <cerrno>
#include <cstring>

namespace {

using PictureLookups = PicturesTest;

QString Cause()
{
    return QString::fromLocal8Bit(std::strerror(EIO));
}

// A dropped picture whose namesake in "assets\" cannot be looked at: the
// import is refused (not planned as a copy into an empty place), the
// picture there keeps its bytes, and why names it with the cause.
TEST_F(PictureLookups, AnImportOverAPictureThatCannotBeLookedAtIsRefused)
{
    Touch("assets/lion.jpg", "old lion");
    QTemporaryDir elsewhere;
    const QString lion = elsewhere.path() + "/lion.jpg";
    WriteFile(lion, "new picture");
    const QByteArray target = QFile::encodeName(root + "assets/lion.jpg");
    QString planWhy, importWhy, unproven;
    PICIMPORT plan;
    QString taken;
    {
        const iofaults::FailingLookup fault(target.constData(), iofaults::LOOK);
        plan = PlanPictureImport(lion, &planWhy);
        taken = ImportPicture(lion, &unproven, &importWhy);
    }
    EXPECT_EQ(plan, PICIMPORT::REFUSED);
    EXPECT_EQ(taken, "");
    EXPECT_EQ(Bytes("assets/lion.jpg"), "old lion");
    for (const QString& why : {planWhy, importWhy}) {
        EXPECT_TRUE(why.contains("assets\\lion.jpg")) << why.toStdString();
        EXPECT_TRUE(why.contains(Cause())) << why.toStdString();
    }
    // Looked at again, it is asked about as before.
    EXPECT_EQ(PlanPictureImport(lion), PICIMPORT::REPLACE);
}

// A delete proven by a look that fails is not told done, nor a look that
// fails before it taken for a missing file: each look of the delete fails
// in turn. Told deleted means gone; kept means told why, naming the file.
TEST_F(PictureLookups, ADeleteIsToldOnlyWhatTheFolderShows)
{
    Touch("assets/apple.bmp");
    int looks = 0;
    {
        const iofaults::FailingLookup count("apple.bmp", iofaults::LOOK, -1);
        ASSERT_TRUE(DeletePicture("apple.bmp"));
        looks = count.counted();
    }
    ASSERT_GE(looks, 2);
    for (int nth = 1; nth <= looks; ++nth) {
        Touch("assets/apple.bmp");
        QString why;
        bool deleted = false;
        int failed = 0;
        {
            const iofaults::FailingLookup fault("apple.bmp", iofaults::LOOK, nth);
            deleted = DeletePicture("apple.bmp", &why);
            failed = fault.failed();
        }
        const bool gone = !QFile::exists(root + "assets/apple.bmp");
        if (deleted)
            EXPECT_TRUE(gone) << nth;
        else if (failed > 0) {
            EXPECT_TRUE(why.contains("assets\\apple.bmp")) << nth << ": " << why.toStdString();
            EXPECT_TRUE(why.contains(Cause())) << nth << ": " << why.toStdString();
            EXPECT_TRUE(why.contains("cannot be told") || !gone) << nth << ": " << why.toStdString();
        }
    }
    // Every look failing: the picture is kept and told.
    Touch("assets/apple.bmp");
    QString why;
    {
        const iofaults::FailingLookup fault("apple.bmp", iofaults::LOOK);
        EXPECT_FALSE(DeletePicture("apple.bmp", &why));
    }
    EXPECT_TRUE(QFile::exists(root + "assets/apple.bmp"));
    EXPECT_TRUE(why.startsWith("assets\\apple.bmp was not deleted: ")) << why.toStdString();
    EXPECT_TRUE(why.contains(Cause())) << why.toStdString();
}

} // namespace

// A copy into "assets\" that fails (no byte free there) is told with the
// file and the cause the disk layer gave; nothing is taken.
TEST_F(PictureLookups, AnImportWhoseCopyFailsSaysTheCause)
{
    QTemporaryDir elsewhere;
    const QString zebra = elsewhere.path() + "/zebra.bmp";
    WriteFile(zebra, "a zebra's bytes");
    ASSERT_TRUE(QDir().mkpath(root + "assets"));
    QString why, unproven;
    QString taken;
    {
        const iofaults::FullFolder full(root + "assets");
        taken = ImportPicture(zebra, &unproven, &why);
    }
    EXPECT_EQ(taken, "");
    EXPECT_FALSE(QFile::exists(root + "assets/zebra.bmp"));
    EXPECT_TRUE(why.contains("could not be copied")) << why.toStdString();
    EXPECT_TRUE(why.contains("assets\\zebra.bmp")) << why.toStdString();
    EXPECT_TRUE(why.contains(QString::fromLocal8Bit(std::strerror(ENOSPC)))) << why.toStdString();
}
