/*
 * Draws BMP files into a DC with three modes: a plain stretched copy that can mirror and turn, an
 * AND blend with what lies beneath, and a copy where the key colour stays transparent. It also
 * writes packed DIBs as BMP files, checks the header size rules, fits a picture into a box, reuses
 * loaded pictures, resolves names within a scope, and replays a recorded form into an image and
 * into a PDF. Most tests save tiny pictures into a temporary folder and then read single pixels
 * back. Tests that set the data folder clear the picture cache at their end, so later tests do not
 * find their entries. Two checks run the external `file` and `pdftoppm` tools.
 */
#include "render/pictures.h"

#include "platform/files/files.h"
#include "support/pictures.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>

namespace {

// Serves both as the canvas to draw on and as the expected image when nothing may be drawn, since
// QImage equality compares every pixel.
QImage White(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::white);
    return img;
}

// A failed save is only recorded as a failed expectation, so the path is still returned and the
// caller goes on with a file that may be missing.
QString SavePicture(const QTemporaryDir& dir, const QString& name, const QImage& img)
{
    const QString path = dir.filePath(name);
    EXPECT_TRUE(img.save(path, "BMP"));
    return path;
}

// 2 x 2: top row red, blue; bottom row key colour, near-key colour.
QImage Quad()
{
    QImage q(2, 2, QImage::Format_RGB32);
    q.setPixel(0, 0, qRgb(255, 0, 0));
    q.setPixel(1, 0, qRgb(0, 0, 255));
    // 220,196,223 is 0xDCC4DF, the colour the transparent mode skips; the pixel next to it differs
    // by one in blue, so it tests an exact match rather than a near one.
    q.setPixel(0, 1, qRgb(220, 196, 223));
    q.setPixel(1, 1, qRgb(220, 196, 222));
    return q;
}

// An RGB32 pixel reads as 0xFFRRGGBB; masking off the alpha byte lets the expectations be written
// as 0xRRGGBB.
QRgb At(const QImage& img, int x, int y) { return img.pixel(x, y) & 0xFFFFFF; }

}  // namespace

TEST(StretchDib, PlainCopyStretchesMirrorsAndTurns)
{
    QTemporaryDir dir;
    const QString file = SavePicture(dir, "quad.bmp", Quad());
    QImage img = White(40, 40);
    DC dc(&img);
    // Each source pixel covers 10 x 10 destination pixels, so samples at 5 and 15 fall in the
    // middle of a cell and are not affected by edge sampling; the last argument is the turn in
    // degrees.
    EXPECT_TRUE(_STRETCHDIB(&dc, 0, 0, 20, 20, file, 0));
    // With y = 20 and height -20, the picture fills rows 0 to 19 of the second column, flipped top
    // to bottom.
    EXPECT_TRUE(_STRETCHDIB(&dc, 20, 20, 20, -20, file, 0));    // upside down
    // A quarter turn to the left puts red at the bottom left and blue at the top left, as checked
    // below.
    EXPECT_TRUE(_STRETCHDIB(&dc, 0, 20, 20, 20, file, 90));     // turned left, same rectangle
    dc.End();
    EXPECT_EQ(At(img, 5, 5), 0xFF0000u);
    EXPECT_EQ(At(img, 15, 5), 0x0000FFu);
    EXPECT_EQ(At(img, 5, 15), 0xDCC4DFu);
    EXPECT_EQ(At(img, 25, 5), 0xDCC4DFu);   // mirrored: bottom row on top
    EXPECT_EQ(At(img, 25, 15), 0xFF0000u);
    // a quarter turn counter-clockwise puts the right column (blue, near-key) on top
    EXPECT_EQ(At(img, 5, 25), 0x0000FFu);
    EXPECT_EQ(At(img, 15, 25), 0xDCC4DEu);
    EXPECT_EQ(At(img, 5, 35), 0xFF0000u);
}

TEST(StretchDib, AndBlendAndKeyColour)
{
    QTemporaryDir dir;
    QImage half(2, 1, QImage::Format_RGB32);
    half.setPixel(0, 0, qRgb(255, 255, 255));
    half.setPixel(1, 0, qRgb(0, 255, 0));
    const QString andFile = SavePicture(dir, "and.bmp", half);
    const QString keyFile = SavePicture(dir, "key.bmp", Quad());
    QImage img = White(40, 20);
    DC dc(&img);
    // 200,100,50 is 0xC86432, the ground that the AND and key-colour checks compare against.
    dc.FillRect(QRect(0, 0, 40, 20), RGBCOLOR(200, 100, 50));
    EXPECT_TRUE(_STRETCHDIBA(&dc, 0, 0, 20, 20, andFile, 0));
    EXPECT_TRUE(_STRETCHDIBT(&dc, 20, 0, 20, 20, keyFile, 0));
    dc.End();
    EXPECT_EQ(At(img, 5, 10), 0xC86432u);                 // white: what lies beneath
    // 0xC86432 AND 0x00FF00 gives 0x006400: only the green channel of the ground is kept.
    EXPECT_EQ(At(img, 15, 10), 0x006400u);                // AND with green
    EXPECT_EQ(At(img, 25, 15), 0xC86432u);                // key colour: beneath
    EXPECT_EQ(At(img, 35, 15), 0xDCC4DEu);                // one off the key: drawn
    EXPECT_EQ(At(img, 25, 5), 0xFF0000u);
}

TEST(StretchDib, KeyTransparencyEdgeCases)
{
    QTemporaryDir dir;
    QImage allKey(4, 4, QImage::Format_RGB32);
    allKey.fill(qRgb(220, 196, 223));
    QImage noKey = Quad();
    noKey.setPixel(0, 1, qRgb(1, 2, 3));
    const QString keyFile = SavePicture(dir, "allkey.bmp", allKey);
    const QString plainFile = SavePicture(dir, "nokey.bmp", noKey);
    QImage a = White(10, 10), b = White(10, 10), c = White(10, 10);
    {
        DC dc(&a);
        // The turn argument is left out here, so these calls use its default.
        _STRETCHDIBT(&dc, 0, 0, 10, 10, keyFile);
    }
    // A picture made only of the key colour leaves the canvas exactly white.
    EXPECT_EQ(a, White(10, 10));
    {
        DC dc(&b);
        _STRETCHDIBT(&dc, 0, 0, 10, 10, plainFile);
    }
    {
        DC dc(&c);
        _STRETCHDIB(&dc, 0, 0, 10, 10, plainFile);
    }
    // A picture with no key pixels must come out the same as a plain copy; the conversion makes
    // the comparison about pixels even if the drawn image's format differs.
    EXPECT_EQ(b.convertToFormat(QImage::Format_RGB32), c);
}

TEST(StretchDib, MissingOrBadFilesDrawNothing)
{
    QTemporaryDir dir;
    QFile junk(dir.filePath("junk.bmp"));
    junk.open(QIODevice::WriteOnly);
    junk.write("BM this is not a bitmap");
    junk.close();
    QImage img = White(10, 10);
    DC dc(&img);
    // A missing file, a file with a BMP signature but no bitmap, an empty name and a null DC each
    // return false, and the canvas stays white.
    EXPECT_FALSE(_STRETCHDIB(&dc, 0, 0, 10, 10, dir.filePath("missing.bmp"), 0));
    EXPECT_FALSE(_STRETCHDIBA(&dc, 0, 0, 10, 10, dir.filePath("junk.bmp"), 0));
    EXPECT_FALSE(_STRETCHDIBT(&dc, 0, 0, 10, 10, "", 0));
    EXPECT_FALSE(_STRETCHDIB(nullptr, 0, 0, 10, 10, dir.filePath("junk.bmp"), 0));
    dc.End();
    EXPECT_EQ(img, White(10, 10));
}

TEST(StretchDib, NamesFromTablesResolveIgnoringCaseAndSeparators)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkdir("assets");
    SavePicture(dir, "assets/FreeSpot.BMP", Quad());
    SetDataFolder(dir.path());
    // The file is saved as "FreeSpot.BMP" but looked up with a backslash and a lower-case name
    // relative to the data folder, so both separators and case are ignored.
    EXPECT_FALSE(LoadPicture32("assets\\freespot.bmp").IsNull());
    EXPECT_EQ(LoadPicture32("assets\\freespot.bmp", 90).Width(), 2);
    EXPECT_EQ(LoadPicture32("assets\\freespot.bmp").Image().format(), QImage::Format_RGB32);
}

// --- BMP writer ---------------------------------------------------------------

namespace {

// There is no open check: a file that cannot be opened reads as an empty array, which then fails
// the size checks.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// BMP header fields are little-endian; there is no bounds check, and callers pass offsets inside
// the 14-byte file header.
quint32 U32At(const QByteArray& b, int off)
{
    return qFromLittleEndian<quint32>(reinterpret_cast<const uchar*>(b.constData()) + off);
}

// A 3 x 2 eight-bit picture filled with index 5, whose table colour is qRgb(80, 0, 175).
PACKEDDIB Indexed(int used)
{
    QImage img(3, 2, QImage::Format_Indexed8);
    QList<QRgb> table;
    for (int i = 0; i < 16; ++i)
        table << qRgb(i * 16, 0, 255 - i * 16);
    img.setColorTable(table);
    img.fill(5);
    PACKEDDIB d = PACKEDDIB::FromImage(img);
    // Byte 32 of the info header is the colours-used field; 0 means every colour for the bit
    // count.
    qToLittleEndian<quint32>(quint32(used), reinterpret_cast<uchar*>(d.BYTES.data()) + 32);
    if (used == 16)   // a table of 16 entries: drop the rest
        d.BYTES.remove(40 + 64, 1024 - 64);
    return d;
}

}  // namespace

TEST(SaveDibAsBmp, PixelOffsetsAndSizes)
{
    QTemporaryDir dir;
    QImage rgb(5, 3, QImage::Format_RGB32);
    rgb.fill(qRgb(10, 20, 30));
    struct Case {
        const char* name;
        PACKEDDIB dib;
        quint32 offset;
    } cases[] = {
        {"rgb24", PACKEDDIB::FromImage(rgb), 54},
        {"indexed_all_colours", Indexed(0), 1078},
        {"indexed_16_used", Indexed(16), 118},
    };
    for (const Case& c : cases) {
        const QString path = dir.filePath(QString(c.name) + ".bmp");
        ASSERT_TRUE(_SAVEDIBASBMP(c.dib, path)) << c.name;
        const QByteArray b = ReadAll(path);
        EXPECT_EQ(b.left(2), "BM");
        // The size field must match both the file length and the DIB size plus the 14-byte file
        // header, and the bytes after that header must be the DIB unchanged.
        EXPECT_EQ(U32At(b, 2), quint32(b.size())) << c.name;
        EXPECT_EQ(U32At(b, 2), quint32(c.dib.BYTES.size() + 14)) << c.name;
        EXPECT_EQ(U32At(b, 10), c.offset) << c.name;
        EXPECT_EQ(U32At(b, 6), 0u);
        EXPECT_EQ(b.mid(14), c.dib.BYTES);
        QImage back(path);
        ASSERT_FALSE(back.isNull()) << c.name;
        EXPECT_EQ(back.size(), QSize(c.dib.Width(), c.dib.Height()));
        QProcess file;
        // Runs the `file` tool, so this check needs it installed; the output must identify a PC
        // bitmap.
        file.start("file", {"-b", path});
        file.waitForFinished(10000);
        EXPECT_TRUE(file.readAllStandardOutput().startsWith("PC bitmap")) << c.name;
    }
    EXPECT_EQ(QImage(dir.filePath("rgb24.bmp")).pixel(4, 2), qRgb(10, 20, 30));
    EXPECT_EQ(QImage(dir.filePath("indexed_16_used.bmp")).pixel(0, 0), qRgb(80, 0, 175));
}

TEST(SaveDibAsBmp, BitFieldMasksCountAsColourTable)
{
    // 32-bit bit-field bitmap: the pixels start after the three masks.
    const PACKEDDIB dib(BitFieldDib(1, 1, 0xFF0000, 0x00FF00, 0x0000FF, {0x123456}));
    // The three 4-byte masks count as a 12-byte table for the pixel offset, 14+40+12 = 66, while
    // the drawing rule counts no table at all.
    EXPECT_EQ(_DIBPALETTESIZE(dib), 12);
    EXPECT_EQ(__WCPALETTESIZE(dib), 0);
    QTemporaryDir dir;
    const QString path = dir.filePath("bf.bmp");
    ASSERT_TRUE(_SAVEDIBASBMP(dib, path));
    EXPECT_EQ(U32At(ReadAll(path), 10), 66u);
    EXPECT_EQ(QImage(path).pixel(0, 0) & 0xFFFFFF, 0x123456u);
}

TEST(SaveDibAsBmp, WritesOnlyTheBitmapAndNothingOnFailure)
{
    QTemporaryDir dir;
    QImage rgb(2, 2, QImage::Format_RGB32);
    rgb.fill(Qt::red);
    PACKEDDIB padded = PACKEDDIB::FromImage(rgb);
    const int exact = int(padded.BYTES.size());
    // The extra 100 bytes must not be written: the file is sized from the bitmap's own headers,
    // not from the buffer length.
    padded.BYTES.append(QByteArray(100, 'Z'));   // a block larger than the bitmap
    const QString path = dir.filePath("p.bmp");
    ASSERT_TRUE(_SAVEDIBASBMP(padded, path));
    EXPECT_EQ(ReadAll(path).size(), 14 + exact);

    // A folder that does not exist: false, nothing written.
    EXPECT_FALSE(_SAVEDIBASBMP(padded, dir.filePath("nofolder/x.bmp")));
    EXPECT_FALSE(QFile::exists(dir.filePath("nofolder/x.bmp")));
    // A truncated or empty bitmap: false, and the existing file stays as it was.
    const QByteArray before = ReadAll(path);
    // One byte short of what the headers declare; this and an empty DIB must both fail without
    // touching the file already at the path.
    PACKEDDIB cut(padded.BYTES.left(exact - 1));
    EXPECT_FALSE(_SAVEDIBASBMP(cut, path));
    EXPECT_FALSE(_SAVEDIBASBMP(PACKEDDIB(), path));
    EXPECT_EQ(ReadAll(path), before);
    // A file that cannot be replaced (a folder of that name).
    QDir(dir.path()).mkdir("taken.bmp");
    EXPECT_FALSE(_SAVEDIBASBMP(padded, dir.filePath("taken.bmp")));
}

TEST(SaveDibAsBmp, HeaderRules)
{
    const PACKEDDIB i16 = Indexed(16);
    EXPECT_TRUE(_DIBISINFOHEADER(i16));
    EXPECT_EQ(_DIBNUMCOLORS(i16), 16);
    EXPECT_EQ(_DIBPALETTESIZE(i16), 64);
    // Bit count 8 gives 256 entries x 4 = 1024, even though colours-used says 16 (64 bytes).
    EXPECT_EQ(__WCPALETTESIZE(i16), 1024);   // the drawing rule looks at the bit count only
    // A 12-byte core header; the bit count field is at byte 10, here 4 bits, so 16 entries of 3
    // bytes = 48.
    QByteArray core(12, '\0');
    qToLittleEndian<quint32>(12, reinterpret_cast<uchar*>(core.data()));
    qToLittleEndian<quint16>(4, reinterpret_cast<uchar*>(core.data()) + 10);
    EXPECT_FALSE(_DIBISINFOHEADER(PACKEDDIB(core)));
    EXPECT_EQ(_DIBNUMCOLORS(PACKEDDIB(core)), 16);
    EXPECT_EQ(_DIBPALETTESIZE(PACKEDDIB(core)), 48);
}

// --- fitting ------------------------------------------------------------------

TEST(ZoomSize, FitsWithoutEnlarging)
{
    struct Case {
        // Box width and height, picture width and height, then the expected fitted width and
        // height.
        int cw, ch, iw, ih, w, h;
    } cases[] = {
        {102, 102, 50, 40, 50, 40},      // fits: own size
        {102, 102, 200, 100, 100, 51},   // wide
        {102, 102, 100, 200, 51, 100},   // tall
        {102, 102, 100, 100, 101, 101},  // exactly the box
        {102, 52, 0, 10, 100, 50},       // no picture: the box
        {102, 52, 10, 0, 100, 50},
    };
    // When either picture side is 0, the result is the box less 2 on each side, e.g. 102 x 52
    // gives 100 x 50.
    for (const Case& c : cases) {
        EXPECT_EQ(GETZOOMWIDTH(c.cw, c.ch, c.iw, c.ih), c.w) << c.iw << "x" << c.ih;
        EXPECT_EQ(GETZOOMHEIGHT(c.cw, c.ch, c.iw, c.ih), c.h) << c.iw << "x" << c.ih;
    }
}

// --- pictures read for every drawing -------------------------------------------

TEST(PictureReuse, UnchangedFileSharesItsHandleChangedFileIsReadAgain)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("pic.bmp");
    QImage red(4, 4, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(path, "BMP"));
    const PICTURE a = LoadPicture32(path);
    const PICTURE b = LoadPicture32(path);
    // An unchanged file loaded twice shares one handle; the same file turned by 90 degrees gets a
    // handle of its own.
    EXPECT_EQ(a.Handle(), b.Handle());
    EXPECT_NE(LoadPicture32(path, 90).Handle(), a.Handle());

    // Replaced by another picture (written elsewhere and renamed over it).
    QImage blue(5, 4, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    ASSERT_TRUE(blue.save(dir.filePath("new.bmp"), "BMP"));
    ASSERT_TRUE(QFile::remove(path));
    // A file replaced by a rename, and one rewritten in place, are both read again; the new widths
    // 5 and 6 show it.
    ASSERT_TRUE(QFile::rename(dir.filePath("new.bmp"), path));
    const PICTURE c = LoadPicture32(path);
    EXPECT_EQ(c.Width(), 5);
    EXPECT_EQ(c.Image().pixel(0, 0), qRgb(0, 0, 255));

    // Rewritten in place with other contents.
    QImage green(6, 4, QImage::Format_RGB32);
    green.fill(Qt::green);
    ASSERT_TRUE(green.save(path, "BMP"));
    EXPECT_EQ(LoadPicture32(path).Width(), 6);

    // Gone, or no longer a picture: nothing.
    QFile junk(path);
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly | QIODevice::Truncate));
    junk.write("not a picture at all");
    junk.close();
    EXPECT_TRUE(LoadPicture32(path).IsNull());
    QFile::remove(path);
    EXPECT_TRUE(LoadPicture32(path).IsNull());
    // Leaves the cache empty for later tests.
    ClearPictureCache();
}

// Inside a scope of picture names each name is resolved once: a file that
// comes, goes or changes afterwards is seen only by a look-up outside the
// scope, in another scope, or after the names were forgotten.
TEST(PictureNames, AScopeResolvesEachNameOnce)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    SetDataFolder(dir.path());
    ClearPictureCache();
    QDir().mkpath(dir.filePath("assets"));
    const QString red = dir.filePath("assets/red.bmp");
    WritePicture(red, 4, 4, [](int, int) { return 0xff0000u; });
    PICTURENAMES names;
    {
        const PICTURENAMESCOPE scope(names);
        EXPECT_TRUE(PictureFileExists("assets\\RED.bmp"));
        EXPECT_FALSE(PictureFileExists("assets\\later.bmp"));
        EXPECT_EQ(FindPictureFile("later.bmp"), QString());
        EXPECT_EQ(LoadPicture32(red).Width(), 4);
        // Four calls make five names, because FindPictureFile("later.bmp") also looks in "assets".
        EXPECT_EQ(names.COUNT(), 5);   // the assets look-up of "later.bmp" too
        // Changed on disk meanwhile: the scope keeps what it found.
        WritePicture(dir.filePath("assets/later.bmp"), 3, 3, [](int, int) { return 0x00ff00u; });
        WritePicture(dir.filePath("assets/new.bmp"), 6, 6, [](int, int) { return 0x0000ffu; });
        ASSERT_TRUE(QFile::remove(red));
        ASSERT_TRUE(QFile::rename(dir.filePath("assets/new.bmp"), red));
        EXPECT_TRUE(PictureFileExists("assets\\RED.bmp"));
        EXPECT_FALSE(PictureFileExists("assets\\later.bmp"));
        EXPECT_EQ(FindPictureFile("later.bmp"), QString());
        // The file was swapped for a 6-wide picture, but the scope still answers with the 4-wide
        // one it first read.
        EXPECT_EQ(LoadPicture32(red).Width(), 4);
        {
            // An inner scope of its own names asks again.
            PICTURENAMES inner;
            const PICTURENAMESCOPE again(inner);
            EXPECT_TRUE(PictureFileExists("assets\\later.bmp"));
            // The inner scope sees both the new file and the swapped picture; when it ends, the
            // outer scope's answers hold again.
            EXPECT_EQ(LoadPicture32(red).Width(), 6);
        }
        EXPECT_FALSE(PictureFileExists("assets\\later.bmp"));
        // Forgetting the names makes the next look-up ask the file system again.
        names.CLEAR();
        EXPECT_TRUE(PictureFileExists("assets\\later.bmp"));
        EXPECT_EQ(FindPictureFile("later.bmp"), ResolvePath("assets/later.bmp"));
    }
    // Outside every scope the file system answers each time.
    ASSERT_TRUE(QFile::remove(dir.filePath("assets/later.bmp")));
    EXPECT_FALSE(PictureFileExists("assets\\later.bmp"));
    // Outside any scope, the removed file is gone at once and the swapped picture is read.
    EXPECT_EQ(LoadPicture32(red).Width(), 6);
    ClearPictureCache();
}

// --- a recorded form in an image and in a PDF -----------------------------------

TEST(StretchDibRecorded, BackgroundAndFramePicturesComeOutRightInImageAndPdf)
{
    QTemporaryDir dir;
    // Background: white with a black bar; frame: key colour with a green border.
    QImage back(10, 10, QImage::Format_RGB32);
    back.fill(Qt::white);
    for (int x = 0; x < 10; ++x)
        back.setPixel(x, 5, qRgb(0, 0, 0));
    QImage frame(10, 10, QImage::Format_RGB32);
    frame.fill(qRgb(220, 196, 223));
    for (int i = 0; i < 10; ++i) {
        frame.setPixel(i, 0, qRgb(0, 128, 0));
        frame.setPixel(0, i, qRgb(0, 128, 0));
    }
    const QString backFile = SavePicture(dir, "back.bmp", back);
    const QString frameFile = SavePicture(dir, "frame.bmp", frame);

    // The recording DC lives only inside the braces, so it is gone before the form is played.
    METAFILE form;
    {
        DC rec(&form, QSize(100, 100));
        rec.FillRect(QRect(0, 0, 100, 100), RGBCOLOR(250, 200, 40));   // what lies beneath
        // An AND blend of the background: white keeps the yellow ground and black stays black.
        // Then the frame is drawn over it with the key colour transparent.
        EXPECT_TRUE(_STRETCHDIBA(&rec, 0, 0, 100, 100, backFile, 0));
        EXPECT_TRUE(_STRETCHDIBT(&rec, 0, 0, 100, 100, frameFile, 0));
    }
    auto check = [](const QImage& img, const char* where) {
        const QRgb ground = qRgb(250, 200, 40);
        auto near = [](QRgb a, QRgb b) {
            // PDF rendering and rasterising may shift colours slightly, so each channel may be off
            // by up to 6.
            return std::abs(qRed(a) - qRed(b)) <= 6 && std::abs(qGreen(a) - qGreen(b)) <= 6 &&
                   std::abs(qBlue(a) - qBlue(b)) <= 6;
        };
        // Each picture pixel becomes 10 x 10, so the bar in row 5 fills y 50 to 59 and the border
        // in row 0 or column 0 fills 0 to 9; (50,25) is white under key colour.
        EXPECT_TRUE(near(img.pixel(50, 25), ground)) << where << ": white and key colour show the ground";
        EXPECT_TRUE(near(img.pixel(50, 55), qRgb(0, 0, 0))) << where << ": the bar blackens";
        EXPECT_TRUE(near(img.pixel(50, 4), qRgb(0, 128, 0))) << where << ": the frame is drawn";
        EXPECT_TRUE(near(img.pixel(4, 50), qRgb(0, 128, 0))) << where;
    };
    QImage img = White(100, 100);
    {
        DC dc(&img);
        dc.PlayMetafile(form, QRect(0, 0, 100, 100));
    }
    check(img, "image");

    const QString pdf = dir.filePath("form.pdf");
    {
        QPdfWriter writer(pdf);
        writer.setResolution(96);
        // A page of 100/96 inch at 96 dpi with no margins is exactly 100 x 100 pixels, which is
        // also what pdftoppm at -r 96 produces.
        writer.setPageLayout(QPageLayout(QPageSize(QSizeF(100 / 96.0, 100 / 96.0), QPageSize::Inch),
                                         QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
        DC dc(&writer);
        dc.PlayMetafile(form, QRect(0, 0, 100, 100));
    }
    QProcess pp;
    // Needs the external pdftoppm tool; -singlefile writes "form.png" without a page number.
    pp.start("pdftoppm", {"-r", "96", "-png", "-singlefile", pdf, dir.filePath("form")});
    pp.waitForFinished(60000);
    const QImage out = QImage(dir.filePath("form.png")).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(out.size(), QSize(100, 100));
    check(out, "pdf");
}
