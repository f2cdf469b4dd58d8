// A picture dropped onto a box whose namesake in "assets\" cannot be looked
// at: nothing is copied over it and nothing asked; the window is given the
// file and the cause to tell.
#include "fixture.h"
#include "sets/core/dropimport.h"

#include "support/iofaults.h"

#include <cerrno>
#include <cstring>

class DropLookup : public SetsTest {
protected:
    QTemporaryDir elsewhere;

    static void Write(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    static QByteArray Bytes(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
    }
};

TEST_F(DropLookup, APictureThatCannotBeLookedAtIsNeitherReplacedNorAskedAbout)
{
    ASSERT_TRUE(elsewhere.isValid());
    ASSERT_TRUE(QDir().mkpath(root + "assets"));
    Write(root + "assets/lion.jpg", "PIC old lion");
    const QString dropped = elsewhere.path() + "/lion.jpg";
    Write(dropped, "PIC new lion");
    bool asked = false;
    DROPIMPORT got;
    {
        const QByteArray target = QFile::encodeName(root + "assets/lion.jpg");
        const iofaults::FailingLookup fault(target.constData(), iofaults::LOOK);
        got = ImportDroppedPicture(
            {dropped}, [](const QString&) { return true; },
            [&asked](const QString&) {
                asked = true;
                return false;
            });
    }
    EXPECT_EQ(Bytes(root + "assets/lion.jpg"), "PIC old lion");
    EXPECT_FALSE(asked);
    EXPECT_EQ(got.result, DROPPEDPICTURE::NOTCOPIED);
    EXPECT_EQ(got.name, "");
    EXPECT_TRUE(got.why.contains("assets\\lion.jpg")) << got.why.toStdString();
    EXPECT_TRUE(got.why.contains(QString::fromLocal8Bit(std::strerror(EIO)))) << got.why.toStdString();
}
