/*
 * Checks where a new picture box and a new background land on the canvas, and how a picture's
 * format is told from its first bytes rather than its file name. The reason tests wrap each call
 * in a scoped fault from the iofaults support, so that a look, open or read of one file fails with
 * EIO. They then call again with the fault gone, to show that a readable file gives its format and
 * a cleared reason.
 */
#include "fields/core/images.h"

#include "support/iofaults.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <optional>

namespace {

// The add rule on a 600 x 400 canvas, with and without the horizontal scroll
// bar (which makes NTOPY 418 and shifts the controls 17 pixels up).
TEST(ImagePlace, TheBoxKeepsInsideTheCanvas)
{
    // The expected origins imply a 76-pixel box: 600 - 76 = 524 and 400 - 76 = 324. With the bar,
    // the top limit is 418 - 76 - 17 = 325. With no press, the box goes to x 0 under the 400
    // limit.
    const struct {
        std::optional<QPoint> press;
        int ntopy, s;
        QPoint at;
    } cases[] = {
        {std::nullopt, 400, 0, {0, 324}},
        {QPoint(590, 390), 400, 0, {524, 324}},
        {QPoint(10, 10), 400, 0, {22, 22}},
        {QPoint(100, 200), 400, 0, {100, 200}},
        {QPoint(524, 324), 400, 0, {524, 324}},
        {QPoint(525, 325), 400, 0, {524, 324}},
        {QPoint(22, 21), 400, 0, {22, 22}},
        {QPoint(100, 40), 418, 17, {100, 23}},
        {QPoint(100, 20), 418, 17, {100, 22}},
        {QPoint(100, 400), 418, 17, {100, 325}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NewImagePlace(c.press, 600, c.ntopy, c.s), c.at)
            << (c.press ? c.press->x() : -1) << "," << (c.press ? c.press->y() : -1) << " s " << c.s;
}

TEST(ImagePlace, TheBackgroundCoversTheCanvasLess40PixelsASide)
{
    // Each side loses 40 pixels, so 600 x 400 gives 520 x 320. With the scroll bar, the height
    // also loses 17 (418 - 80 - 17 = 321). A canvas smaller than the margins still gives 1 x 1.
    EXPECT_EQ(NewBackgroundSize(600, 400, false), QSize(520, 320));
    EXPECT_EQ(NewBackgroundSize(600, 418, true), QSize(520, 321));
    EXPECT_EQ(NewBackgroundSize(60, 50, false), QSize(1, 1));
}

// Builds a zero-filled buffer of size bytes that starts with the given values, so a case can vary
// just the leading bytes and the length the format check sees.
QByteArray Head(std::initializer_list<int> bytes, int size = 128)
{
    QByteArray b(size, '\0');
    int i = 0;
    for (int v : bytes)
        b[i++] = char(v);
    return b;
}

TEST(PictureFormats, ToldByContent)
{
    const struct {
        const char* name;
        QByteArray head;
        PICTUREFORMAT format;
    } cases[] = {
        {"bmp", Head({'B', 'M'}), PICTUREFORMAT::BMP},
        {"bmp too short for its headers", Head({'B', 'M'}, 20), PICTUREFORMAT::NONE},
        {"jpg", Head({0xFF, 0xD8, 0xFF, 0xE0}), PICTUREFORMAT::JPG},
        {"png", Head({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}), PICTUREFORMAT::PNG},
        {"png cut short", Head({0x89, 'P', 'N', 'G'}, 4), PICTUREFORMAT::NONE},
        {"tif little-endian", Head({'I', 'I', 42, 0}), PICTUREFORMAT::TIF},
        {"tif big-endian", Head({'M', 'M', 0, 42}), PICTUREFORMAT::TIF},
        {"pcx 8 bits", Head({0x0A, 5, 1, 8}), PICTUREFORMAT::PCX},
        {"pcx 1 bit, version 0", Head({0x0A, 0, 1, 1}), PICTUREFORMAT::PCX},
        {"pcx header cut short", Head({0x0A, 5, 1, 8}, 127), PICTUREFORMAT::NONE},
        {"pcx with 3 bits a plane", Head({0x0A, 5, 1, 3}), PICTUREFORMAT::NONE},
        {"gif", Head({'G', 'I', 'F', '8', '9', 'a'}), PICTUREFORMAT::NONE},
        {"text", QByteArray("hello, this is not a picture"), PICTUREFORMAT::NONE},
        {"empty", QByteArray(), PICTUREFORMAT::NONE},
    };
    // A matching start is not enough: a BMP cut to 20 bytes and a PCX cut to 127 give NONE. So do
    // a PCX with 3 bits a plane, GIF, plain text and an empty buffer.
    for (const auto& c : cases)
        EXPECT_EQ(PictureFormatOf(c.head), c.format) << c.name;
}

TEST(PictureFormats, AFileIsJudgedByItsBytesNotItsName)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto write = [&](const char* name, const QByteArray& bytes) {
        const QString path = dir.path() + QLatin1Char('/') + QLatin1String(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    };
    EXPECT_EQ(PictureFileFormat(write("really-a-png.bmp", Head({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}))),
              PICTUREFORMAT::PNG);
    // A scan saved under a name typed with another extension.
    EXPECT_EQ(PictureFileFormat(write("scan1.jpg", Head({'B', 'M'}))), PICTUREFORMAT::BMP);
    EXPECT_EQ(PictureFileFormat(write("notes.jpg", "just some words")), PICTUREFORMAT::NONE);
    // A missing file, a folder and an empty path all give NONE.
    EXPECT_EQ(PictureFileFormat(dir.path() + QStringLiteral("/missing.bmp")), PICTUREFORMAT::NONE);
    EXPECT_EQ(PictureFileFormat(dir.path()), PICTUREFORMAT::NONE);
    EXPECT_EQ(PictureFileFormat(QString()), PICTUREFORMAT::NONE);
}

// A file that cannot be looked at, opened or read gives no format and says
// why: it may hold a picture.
TEST(PictureFormats, AFileThatCannotBeReadSaysWhy)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.path() + QStringLiteral("/lion.bmp");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(Head({'B', 'M'}));
    f.close();
    const QString eio = QString::fromLocal8Bit(std::strerror(EIO));
    for (const char* how : {"look", "open", "read"}) {
        SCOPED_TRACE(how);
        QString why;
        PICTUREFORMAT format = PICTUREFORMAT::BMP;
        {
            // The fault lives only in this block, so the call inside fails at the named step and
            // the next round starts with no fault armed.
            const iofaults::FailingAccess failing(how, "lion.bmp");
            format = PictureFileFormat(path, &why);
        }
        EXPECT_EQ(format, PICTUREFORMAT::NONE);
        EXPECT_TRUE(why.contains(path) && why.contains(eio)) << why.toStdString();
    }
    // Starting why as stale shows that a successful read clears it.
    QString why = QStringLiteral("stale");
    EXPECT_EQ(PictureFileFormat(path, &why), PICTUREFORMAT::BMP);
    EXPECT_TRUE(why.isEmpty());
    EXPECT_EQ(PictureFileFormat(dir.path() + QStringLiteral("/missing.bmp"), &why), PICTUREFORMAT::NONE);
    EXPECT_TRUE(why.isEmpty()) << "a missing file is not an unreadable one";
}

} // namespace
