// Card metafiles played into a PDF against direct drawing, at 300 dpi.
//
// A card grid control over a hidden owner window that holds the set
// "Numbers (default)" (the delivered box specs and free-space picture) deals
// one board per printed grid. The playback run records the print card
// metafile of every board (GETMETAP) and plays it into its place, three grids
// a page; the direct run draws the same boards straight onto the page with
// the same card drawing. Prints pages per second of both, their ratio, the
// PDF sizes and the resident memory after the first tenth of the pages and at
// the end.
//
//   bench_render [pages=1000] [folder to keep the PDFs in]
#include "freespot.h"
#include "platform/files/files.h"
#include "platform/gui/gui.h"
#include "platform/sys/sys.h"
#include "render/card_grid.h"

#include "support/procstatus.h"
#include "support/numbersset.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace {

long ResidentKb() { return ProcStatusKb("VmRSS:"); }

// The owner window: the set in use of a layout window.
class NumbersOwner : public DATAWINDOW, public CARDOWNER {
public:
    NumbersOwner() : DATAWINDOW(nullptr)
    {
        headers = numbersset::Headers();
        columns = numbersset::Columns();
    }
    QList<SETITEM> AHEAD() const override { return headers; }
    QList<SETITEM> ACOL(int column) const override { return columns.value(column - 1); }
    QList<SETITEM> headers;
    QList<QList<SETITEM>> columns;
};

// A printed board: dealt, with the print form of the free centre square.
BOARDARRAY PrintBoard(BCONTROL& grid, const QString& freePicture)
{
    BOARDARRAY b = grid.GETBOARD();
    b[FREESQUARE - 1].IMAGESPEC = FreePrintImageSpec();
    b[FREESQUARE - 1].IMAGEFILE = freePicture;
    return b;
}

struct Run {
    double seconds = 0;
    long rssEarly = 0, rssEnd = 0;
    qint64 bytes = 0;
};

Run Print(const QString& path, int pages, bool recorded, BCONTROL& grid, const NumbersOwner& set,
          const QString& freePicture)
{
    Run r;
    QPdfWriter writer(path);
    writer.setResolution(300);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Landscape, QMarginsF(0, 0, 0, 0)));
    DC page(&writer);
    // Three grids a page, each 2.5 x 3 inches.
    const QRect places[3] = {QRect(150, 300, 750, 900), QRect(1125, 300, 750, 900), QRect(2100, 300, 750, 900)};
    RandSeed(1234);   // both runs deal the same boards
    QElapsedTimer t;
    t.start();
    for (int p = 0; p < pages; ++p) {
        if (p > 0)
            page.NewPage();
        for (const QRect& dest : places) {
            const BOARDARRAY board = PrintBoard(grid, freePicture);
            if (recorded) {
                const HMETAFILE mf = grid.GETMETAP(board);
                page.PlayMetafile(*mf, dest, false);
            } else {
                page.SaveDC();
                page.SetBkMode(TRANSPARENT);
                page.SetMapMode(MM_ANISOTROPIC);
                page.SetWindowOrg(0, 390);
                page.SetWindowExt(CARDFRAMEWIDTH, -CARDFRAMEHEIGHT);
                page.SetViewportOrg(dest.x(), dest.y());
                page.SetViewportExt(dest.width(), dest.height());
                DrawCardGrid(page, board, grid.AHD, set.AHEAD());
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
    QApplication app(argc, argv);
    const int pages = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1000;
    QTemporaryDir tmp;
    const QDir dir(argc > 2 ? QString::fromLocal8Bit(argv[2]) : tmp.path());
    // A data folder with the delivered free-space picture.
    QDir(tmp.path()).mkpath(QStringLiteral("assets"));
    const QString freePicture = tmp.filePath(QStringLiteral("assets/freespot.bmp"));
    {
        QFile f(freePicture);
        if (!f.open(QIODevice::WriteOnly) || f.write(mkdata::freespotBmp()) <= 0) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(freePicture));
            return 1;
        }
    }
    SetDataFolder(tmp.path());

    NumbersOwner owner;
    auto* grid = new BCONTROL(&owner, 5001, QPoint(0, 0), QSize(CARDFRAMEWIDTH, CARDFRAMEHEIGHT));

    const Run direct = Print(dir.filePath("direct.pdf"), pages, false, *grid, owner, freePicture);
    const Run played = Print(dir.filePath("played.pdf"), pages, true, *grid, owner, freePicture);
    const double dps = pages / direct.seconds, pps = pages / played.seconds;
    std::printf("pages: %d (3 card grids of \"Numbers (default)\" each, 300 dpi PDF)\n", pages);
    std::printf("direct drawing:   %8.1f pages/s  %7.1f MB  rss %ld -> %ld kB\n", dps, direct.bytes / 1e6,
                direct.rssEarly, direct.rssEnd);
    std::printf("record + playback:%8.1f pages/s  %7.1f MB  rss %ld -> %ld kB\n", pps, played.bytes / 1e6,
                played.rssEarly, played.rssEnd);
    std::printf("ratio playback/direct: %.2f (target >= 0.70)\n", pps / dps);
    return 0;
}
