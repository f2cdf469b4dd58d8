// The temporary copy of a picture import (".<name>.cvdtmp-XXXXXX" in
// "assets\") that a killed import left (no live writer holds it) is removed
// by the next import, while a copy a live import still holds, and every
// other file, stays.
#include "fixture.h"

#include <QDir>
#include <QTemporaryDir>

#include <fcntl.h>
#include <unistd.h>

namespace {

TEST_F(PicturesTest, TheNextImportRemovesTheTemporaryCopiesThatKilledImportsLeft)
{
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    const QString zebra = elsewhere.path() + "/zebra.bmp";
    WriteFile(zebra, "zebra picture");
    Touch("assets/lion.bmp", "lion");
    const struct {
        const char* NAME;
        bool HELD;    // a live import holds it (its lock)
        bool GOES;
    } cases[] = {
        {".zebra.bmp.cvdtmp-Ab12Cd", false, true},   // left by a killed import
        {".lion.bmp.cvdtmp-000000", false, true},    // of another picture
        {".tiger.bmp.cvdtmp-Xy98Zw", true, false},   // an import still under way
        {".zebra.bmp.cvdtmp-abc", false, false},     // not a name the program gives
        {"zebra.bmp.cvdtmp-Ab12Cd", false, false},
        {".hidden.bmp", false, false},
    };
    std::vector<int> holders;
    for (const auto& c : cases) {
        const QString path = root + "assets/" + QString::fromLatin1(c.NAME);
        Touch("assets/" + QString::fromLatin1(c.NAME), "part of a copy");
        if (c.HELD) {
            const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
            ASSERT_GE(fd, 0);
            struct flock fl = {};
            fl.l_type = F_WRLCK;
            fl.l_whence = SEEK_SET;
            ASSERT_EQ(::fcntl(fd, F_OFD_SETLK, &fl), 0);
            holders.push_back(fd);
        }
    }
    EXPECT_EQ(ImportPicture(zebra), "zebra.bmp");
    EXPECT_EQ(Bytes("assets/zebra.bmp"), "zebra picture");
    EXPECT_EQ(Bytes("assets/lion.bmp"), "lion");
    for (const auto& c : cases)
        EXPECT_EQ(QFile::exists(root + "assets/" + QString::fromLatin1(c.NAME)), !c.GOES) << c.NAME;
    for (const int fd : holders)
        ::close(fd);
}

} // namespace
