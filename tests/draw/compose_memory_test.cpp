// The memory a blended picture's composition takes on a PDF page, from the
// process's own accounting (/proc/self/status): an area composed and shown
// gives its pixels back, so pages that compose their area anew hold the new
// image and the writer's copy of it, never the earlier ones as well.
#include "platform/draw/draw.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// A figure of /proc/self/status in kB ("VmRSS:", "VmHWM:"); 0 when unread.
long ComposeMemoryKb(const char* key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray k(key);
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(k))
            return line.mid(k.size()).trimmed().split(' ').value(0).toLong();
    return 0;
}

// Starts the process's peak over from what is resident now; false where
// the system does not let it.
bool ComposeMemoryResetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (!f.open(QIODevice::WriteOnly) || f.write("5") != 1)
        return false;
    f.close();
    return ComposeMemoryKb("VmHWM:") - ComposeMemoryKb("VmRSS:") < 1024;
}

}  // namespace

TEST(ComposeMemory, PagesThatComposeTheirAreaAnewHoldOneImageAndTheWritersCopy)
{
    // A 300 dpi page of 8 x 7.5 inches (2400 x 2250 pixels, about 20 MB
    // composed), every page a fill of another colour under a blended
    // picture over all of it: each page composes the whole area again.
    // The fills' channels are full or none, so the blend keeps a channel of
    // the picture or clears it.
    constexpr int dpi = 300, w = 2400, h = 2250;
    const double raster = double(w) * h * 4 / 1024;   // kB
    QImage colours(64, 48, QImage::Format_RGB32);
    for (int y = 0; y < colours.height(); ++y)
        for (int x = 0; x < colours.width(); ++x)
            colours.setPixel(x, y, qRgb(255 - 2 * x, 160 + 2 * y, 120 + x + y));
    const PICTURE background(colours);
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString pdf = tmp.filePath("anew.pdf");
    if (!ComposeMemoryResetPeak())
        GTEST_SKIP() << "the process's peak memory cannot be started over here";
    const long before = ComposeMemoryKb("VmRSS:");
    const COLORREF fills[] = {RGBCOLOR(255, 255, 0), RGBCOLOR(255, 0, 255), RGBCOLOR(0, 255, 255),
                              RGBCOLOR(255, 0, 0), RGBCOLOR(0, 255, 0)};
    constexpr int pages = 5;
    {
        QPdfWriter writer(pdf);
        writer.setResolution(dpi);
        writer.setPageLayout(QPageLayout(QPageSize(QSizeF(double(w) / dpi, double(h) / dpi), QPageSize::Inch),
                                         QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
        DC dc(&writer);
        ASSERT_FALSE(dc.IsRaster());
        for (int p = 0; p < pages; ++p) {
            if (p > 0)
                ASSERT_TRUE(dc.NewPage());
            dc.FillRect(QRect(0, 0, w, h), fills[p]);
            ASSERT_TRUE(dc.DrawPicture(0, 0, w, h, background, ROP::AND));
        }
        EXPECT_FALSE(dc.TakeCompositionFailure());
    }
    const long peak = ComposeMemoryKb("VmHWM:") - before;
    // The image composed and the writer's copy of it (three bytes of colour
    // and one of mask a pixel) make two rasters (measured 2.15); holding the
    // areas composed for earlier pages as well made three (3.17).
    EXPECT_LT(peak, 2.6 * raster) << "peak " << peak << " kB over " << raster << " kB composed a page";

    // The last page shows its own area composed: green alone is left of the
    // picture's colours.
    QProcess pp;
    pp.start("pdftoppm", {"-r", "10", "-png", "-f", QString::number(pages), "-singlefile", pdf, tmp.filePath("last")});
    ASSERT_TRUE(pp.waitForFinished(60000));
    const QImage last = QImage(tmp.filePath("last.png")).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(last.isNull());
    const QRgb seen = last.pixel(last.width() / 2, last.height() / 2);
    const QRgb under = colours.pixel(colours.width() / 2, colours.height() / 2);
    EXPECT_LT(qRed(seen), 24);
    EXPECT_NEAR(qGreen(seen), qGreen(under), 24);
    EXPECT_LT(qBlue(seen), 24);
}
