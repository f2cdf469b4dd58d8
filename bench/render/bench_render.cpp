// Recorded card drawings against direct drawing, into a PDF at 300 dpi.
//
// A stand-in for the card metafile: a grid of 5 x 6 cells of 65 units with a
// 2-unit black pen, a number or header letter in every cell and one picture
// (the free centre), 326 x 392 units, y upwards. The playback run records a
// new drawing for every grid (three grids a page) and plays it into its place;
// the direct run draws the same grids straight onto the page. Prints pages per
// second of both, their ratio, the PDF sizes and the resident memory after the
// first tenth of the pages and at the end.
//
//   bench_render [pages=1000] [folder to keep the PDFs in]
#include "render/fonts.h"
#include "render/pictures.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kFrameW = 326, kFrameH = 392;
const double kCard = 0.5 * 13 / 15;

long ResidentKb()
{
    QFile f("/proc/self/status");
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

// The card in its own logical units: y upwards, logical y 390 at the top.
void DrawCard(DC& dc, int board, const QString& picture)
{
    dc.SetBkMode(TRANSPARENT);
    const PEN old = dc.SelectPen(PEN{PS_SOLID, 2, RGBCOLOR(0, 0, 0)});
    dc.Rectangle(1, 391, 326, 0);
    for (int k = 1; k <= 5; ++k) {
        dc.MoveTo(1, 65 * k + 1);
        dc.LineTo(325, 65 * k + 1);
    }
    for (int k = 1; k <= 4; ++k) {
        dc.MoveTo(65 * k, 1);
        dc.LineTo(65 * k, 391);
    }
    // the free centre picture (cell of column 3, row 3)
    _STRETCHDIB(&dc, 130 + 2, 130 + 2 + 59, 59, -59, picture, 0);
    const QString header = DefaultSetHeaderFontSpec();
    const QString item = DefaultSetItemFontSpec(14);
    const LOGFONT hf = ROTFONT(header, 0, SCREENLOGPIXELS, kCard);
    const LOGFONT itf = ROTFONT(item, 0, SCREENLOGPIXELS, kCard);
    dc.SetTextAlign(TA_LEFT | TA_TOP);
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 6; ++j) {
            if (i == 2 && j == 2)
                continue;
            const bool isHeader = j == 5;
            dc.SelectFont(isHeader ? hf : itf);
            dc.SetTextColor(FontSpecColour(isHeader ? header : item));
            const QString text = isHeader ? QString("BINGO").at(i)
                                          : QString::number(15 * i + 1 + (board * 7 + j * 3 + i) % 15);
            const int w = dc.GetTextExtent(text).width();
            dc.TextOut(65 * i + 2 + 29 - w / 2, 65 * j + 2 + 60, text);
        }
    dc.SelectPen(old);
}

void CardMapping(DC& dc, const QRect& dest)
{
    dc.SetMapMode(MM_ANISOTROPIC);
    dc.SetWindowOrg(0, 390);
    dc.SetWindowExt(kFrameW, -kFrameH);
    dc.SetViewportOrg(dest.x(), dest.y());
    dc.SetViewportExt(dest.width(), dest.height());
}

struct Run {
    double seconds = 0;
    long rssEarly = 0, rssEnd = 0;
    qint64 bytes = 0;
};

Run Print(const QString& path, int pages, bool recorded, const QString& picture)
{
    Run r;
    QPdfWriter writer(path);
    writer.setResolution(300);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Landscape, QMarginsF(0, 0, 0, 0)));
    DC page(&writer);
    // Three grids a page, each 2.5 x 3 inches.
    const QRect places[3] = {QRect(150, 300, 750, 900), QRect(1125, 300, 750, 900), QRect(2100, 300, 750, 900)};
    QElapsedTimer t;
    t.start();
    int board = 0;
    for (int p = 0; p < pages; ++p) {
        if (p > 0)
            page.NewPage();
        for (const QRect& dest : places) {
            ++board;
            if (recorded) {
                METAFILE mf;
                {
                    DC rec(&mf, QSize(kFrameW, kFrameH));
                    CardMapping(rec, QRect(0, 0, kFrameW, kFrameH));
                    DrawCard(rec, board, picture);
                }
                page.PlayMetafile(mf, dest, false);
            } else {
                page.SaveDC();
                CardMapping(page, dest);
                DrawCard(page, board, picture);
                page.RestoreDC(-1);
            }
        }
        if (p + 1 == std::max(1, pages / 10))
            r.rssEarly = ResidentKb();
    }
    page.End();
    r.seconds = t.nsecsElapsed() / 1e9;
    r.rssEnd = ResidentKb();
    r.bytes = QFileInfo(path).size();
    return r;
}

}  // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int pages = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1000;
    QTemporaryDir tmp;
    const QDir dir(argc > 2 ? QString::fromLocal8Bit(argv[2]) : tmp.path());
    const QString picture = dir.filePath("freespot.bmp");
    QImage pic(140, 140, QImage::Format_RGB32);
    for (int y = 0; y < 140; ++y)
        for (int x = 0; x < 140; ++x)
            pic.setPixel(x, y, qRgb(x * 255 / 139, y * 255 / 139, 128));
    pic.save(picture, "BMP");

    const Run direct = Print(dir.filePath("direct.pdf"), pages, false, picture);
    const Run played = Print(dir.filePath("played.pdf"), pages, true, picture);
    const double dps = pages / direct.seconds, pps = pages / played.seconds;
    std::printf("pages: %d (3 card grids each, 300 dpi PDF)\n", pages);
    std::printf("direct drawing:   %8.1f pages/s  %7.1f MB  rss %ld -> %ld kB\n", dps, direct.bytes / 1e6,
                direct.rssEarly, direct.rssEnd);
    std::printf("record + playback:%8.1f pages/s  %7.1f MB  rss %ld -> %ld kB\n", pps, played.bytes / 1e6,
                played.rssEarly, played.rssEnd);
    std::printf("ratio playback/direct: %.2f (target >= 0.70)\n", pps / dps);
    return 0;
}
