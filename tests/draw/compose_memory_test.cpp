// The memory a blended picture's composition takes on a PDF page, from the
// process's own accounting (/proc/self/status): an area composed and shown
// gives its pixels back, so pages that compose their area anew hold the new
// image and the writer's copy of it, never the earlier ones as well.
#include "platform/draw/draw.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

#include "support/procstatus.h"

namespace {

// Starts the process's peak over from what is resident now; false where
// the system does not let it.
bool ComposeMemoryResetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (!f.open(QIODevice::WriteOnly) || f.write("5") != 1)
        return false;
    f.close();
    return ProcStatusKb("VmHWM:") - ProcStatusKb("VmRSS:") < 1024;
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
    const long before = ProcStatusKb("VmRSS:");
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
            if (p > 0) {
                ASSERT_TRUE(dc.NewPage());
            }
            dc.FillRect(QRect(0, 0, w, h), fills[p]);
            ASSERT_TRUE(dc.DrawPicture(0, 0, w, h, background, ROP::AND));
        }
        EXPECT_FALSE(dc.TakeCompositionFailure());
    }
    const long peak = ProcStatusKb("VmHWM:") - before;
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

struct SHOWNAGAINCASE {
    const char* name;
    bool coloured;   // the page's own mark is a blue square (composed again in part), else black ink
};

class ComposeShownAgain : public ::testing::TestWithParam<SHOWNAGAINCASE> {};

// A large area whose pixels went back after its first page is shown again
// from the writer's copy on the pages that follow: the same image in the
// file, not the zeros the discarded pixels read as.
TEST_P(ComposeShownAgain, AnAreaWhosePixelsWentBackShowsTheWritersCopy)
{
    const SHOWNAGAINCASE& c = GetParam();
    // 1200 x 900 pixels at 300 dpi (4 MB composed); the picture's left half
    // white, its right half cyan, over a red fill.
    constexpr int dpi = 300, w = 1200, h = 900, pages = 3;
    QImage halves(2, 1, QImage::Format_RGB32);
    halves.setPixel(0, 0, qRgb(255, 255, 255));
    halves.setPixel(1, 0, qRgb(0, 255, 255));
    const PICTURE background(halves);
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString pdf = tmp.filePath("again.pdf");
    {
        QPdfWriter writer(pdf);
        writer.setResolution(dpi);
        writer.setPageLayout(QPageLayout(QPageSize(QSizeF(double(w) / dpi, double(h) / dpi), QPageSize::Inch),
                                         QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
        DC dc(&writer);
        for (int p = 0; p < pages; ++p) {
            if (p > 0) {
                ASSERT_TRUE(dc.NewPage());
            }
            dc.FillRect(QRect(0, 0, w, h), RGBCOLOR(255, 0, 0));
            dc.FillRect(QRect(100 + 120 * p, 100, 60, 60), c.coloured ? RGBCOLOR(0, 0, 255) : RGBCOLOR(0, 0, 0));
            ASSERT_TRUE(dc.DrawPicture(0, 0, w, h, background, ROP::AND));
        }
    }
    // The last page at 60 dpi (a fifth of its pixels).
    QProcess pp;
    pp.start("pdftoppm", {"-r", "60", "-png", "-f", QString::number(pages), "-singlefile", pdf, tmp.filePath("last")});
    ASSERT_TRUE(pp.waitForFinished(60000));
    const QImage last = QImage(tmp.filePath("last.png")).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(last.size(), QSize(w / 5, h / 5));
    auto near = [](QRgb a, QRgb b) {
        return std::abs(qRed(a) - qRed(b)) <= 8 && std::abs(qGreen(a) - qGreen(b)) <= 8 &&
               std::abs(qBlue(a) - qBlue(b)) <= 8;
    };
    const QRgb mark = c.coloured ? qRgb(0, 0, 255) : qRgb(0, 0, 0);
    EXPECT_TRUE(near(last.pixel(30, 120), qRgb(255, 0, 0))) << "red AND white";
    EXPECT_TRUE(near(last.pixel(200, 120), qRgb(0, 0, 0))) << "red AND cyan";
    EXPECT_TRUE(near(last.pixel(74, 26), mark)) << "this page's mark";
    EXPECT_TRUE(near(last.pixel(26, 26), qRgb(255, 0, 0))) << "the first page's mark is not on the last";

    // The first page's image is shown on every page, held once.
    QProcess list;
    list.start("pdfimages", {"-list", pdf});
    ASSERT_TRUE(list.waitForFinished(60000));
    const QStringList rows = QString::fromLocal8Bit(list.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    QString ground;
    QSet<int> groundPages;
    for (const QString& row : rows.mid(2)) {
        const QStringList cols = row.simplified().split(' ');
        if (cols.size() <= 11 || cols[2] != QLatin1String("image"))
            continue;
        if (cols[0] == QLatin1String("1") && cols[3].toInt() == w)
            ground = cols[10];
        if (!ground.isEmpty() && cols[10] == ground)
            groundPages.insert(cols[0].toInt());
    }
    EXPECT_EQ(groundPages.size(), pages) << rows.join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Cases, ComposeShownAgain,
                         ::testing::Values(SHOWNAGAINCASE{"BlackInk", false}, SHOWNAGAINCASE{"ColouredSquare", true}),
                         [](const ::testing::TestParamInfo<SHOWNAGAINCASE>& i) { return std::string(i.param.name); });
