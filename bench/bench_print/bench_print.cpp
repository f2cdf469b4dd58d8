// The print run against reportlab, in one run.
//
// The delivered 3-on layout's shape (BI30: an 11 x 8.5 inch landscape sheet,
// one form a page, three card grids across and a serial-number field) prints
// `pages` forms into a PDF through the whole print run: form composition,
// every grid dealing and committing its board from boards.dbf (a copy of the
// delivered bboards.dbf made by the data build), the page handler placing
// the form. The peer (bench_print_peer.py, Debian's python3-reportlab) draws
// the same number of pages of three 5 x 5 number cards and a serial. Prints
// pages per second of both and their ratio, then the same run with a
// full-form background picture at 300 dpi, then the peak resident memory of
// printing the pages and twice the pages. Last the background again with the
// card numbers in red (coloured ink beneath the blended background): pages
// per second, and kilobytes a page after the first (a one-page run taken off).
//
//   bench_print [pages=432] [all|plain|background|red]
//
// With BENCH_PRINT_PHOTO set, the background has a photograph's grain.
//
// With BENCH_PRINT_KEEP set to a folder, the PDFs printed are copied there
// (plain.pdf, background.pdf, red.pdf) to be compared between builds.
#include "boards.h"
#include "freespot.h"
#include "platform/draw/draw.h"
#include "platform/files/files.h"
#include "platform/gui/gui.h"
#include "platform/print/print.h"
#include "printing/core/boardqueue.h"
#include "printing/printrun.h"
#include "printing/printsource.h"
#include "printing/printstate.h"
#include "render/card_grid.h"
#include "render/object_text_controls.h"
#include "render/picture_controls.h"

#include "procstatus.h"
#include "support/numbersset.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <ctime>

namespace {

long PeakKb() { return ProcStatusKb("VmHWM:"); }

// The 3-on layout: 1056 x 816 display pixels (11 x 8.5 inches), three card
// grids across, a serial number below them, optionally a background.
class THREEON : public DATAWINDOW, public PRINTSOURCE {
public:
    explicit THREEON(const QString& background, bool redNumbers = false) : DATAWINDOW(nullptr)
    {
        headers = numbersset::Headers();
        columns = numbersset::Columns();
        if (redNumbers)
            for (QList<SETITEM>& column : columns)
                for (SETITEM& item : column)
                    item.TEXTSPEC.replace(42, 9, QStringLiteral("255  0  0"));   // colour columns 43-51
        red = redNumbers;
        slots_.resize(42);
        if (!background.isEmpty()) {
            auto* a = new ACONTROL(this, 4101, QPoint(0, 0), QSize(1056, 816));
            a->FILENAME(background);
            QString spec(80, QLatin1Char(' '));
            spec[71] = QLatin1Char('B');
            spec[79] = QLatin1Char('I');
            slots_[41] = {spec, a};
        }
        for (int k = 0; k < 3; ++k)
            slots_[k] = {QString(79, QLatin1Char(' ')) + QLatin1Char('B'), new BCONTROL(this, 4001 + k, QPoint(48 + 336 * k, 150), QSize(288, 528))};
        number_ = new TNCONTROL(this, 5004, QPoint(48, 60), QSize(300, 40));
        slots_[3] = {QString(79, QLatin1Char(' ')) + QLatin1Char('N'), number_};
    }
    QList<SETITEM> AHEAD() const override { return headers; }
    QList<SETITEM> ACOL(int column) const override { return columns.value(column - 1); }
    QList<LAYOUTSLOT> ALAYOUT() const override { return slots_; }
    int NENDX() const override { return 1056; }
    int NTOPY() const override { return 816; }
    void PAINTUNDER(int, DC&) override {}
    WINDOW* PRINTWINDOW() override { return this; }
    QVariant APRINT(int element) const override
    {
        switch (element) {
        case 1: case 2: return 0.25;
        case 21: return QStringLiteral("L");
        case 22: case 24: return 8.5;
        case 23: case 25: return 11.0;
        case 26: return 1;
        default: return 0;
        }
    }
    void APRINT(int, const QVariant&) override {}
    void UPFORMAT() override {}
    bool LSETCOMPLETE() const override { return true; }
    int NSETBOXES() const override { return 0; }
    int __GETNUMBOARDS() const override { return 3; }
    bool __ISRAND() const override { return false; }
    void SHAKE(QList<qint64>&, qint64, int) override {}
    bool __ISNUM() const override { return true; }
    void METANUMBER(TNCONTROL* control, int, DC& dc, int serial) override
    {
        const QPoint o = control->ORIGIN();
        LOGFONT f;
        f.FACENAME = QStringLiteral("Arial");
        f.HEIGHT = -24;
        dc.SelectFont(f);
        dc.SetTextAlign(TA_LEFT | TA_TOP);
        dc.TextOut(o.x(), NTOPY() - o.y() - control->SIZE().height(), QString::number(serial));
    }
    PRINTRUNSTATE& PRINTSTATE() override { return state; }

    QList<SETITEM> headers;
    QList<QList<SETITEM>> columns;
    PRINTRUNSTATE state;
    bool red = false;
private:
    QList<LAYOUTSLOT> slots_;
    TNCONTROL* number_ = nullptr;
};

// Prints `pages` forms into out.pdf from a fresh queue; seconds (and the
// processor seconds it took, which a busy machine disturbs less).
double PrintRun(THREEON& layout, const QString& folder, int pages, qint64* bytes = nullptr, double* cpu = nullptr)
{
    QFile::remove(folder + "/boards.dbf");
    QFile::copy(folder + "/bboards.dbf", folder + "/boards.dbf");
    auto device = PRINTINGDEVICE::PDF(folder + "/out.pdf");
    device->LANDSCAPE(true);
    PRINTORDER order;
    order.NCARDS = pages;
    order.NSTART = QStringLiteral("1");
    PRINTSETTINGS settings;
    settings.LPSETSIZ = true;
    QElapsedTimer t;
    t.start();
    const std::clock_t c0 = std::clock();
    const PRINTOUTCOME out = RUNPRINT(layout, *device, order, settings);
    const double s = t.nsecsElapsed() / 1e9;
    if (cpu)
        *cpu = double(std::clock() - c0) / CLOCKS_PER_SEC;
    if (out.FORMS != pages)
        std::fprintf(stderr, "printed %d of %d forms: %s\n", out.FORMS, pages, qPrintable(out.ERROR));
    if (bytes)
        *bytes = QFileInfo(folder + "/out.pdf").size();
    const QString keep = qEnvironmentVariable("BENCH_PRINT_KEEP");
    if (!keep.isEmpty()) {
        const QString copy =
            keep + (layout.red ? "/red.pdf" : layout.ALAYOUT().at(41).CONTROL ? "/background.pdf" : "/plain.pdf");
        QFile::remove(copy);
        QFile::copy(folder + "/out.pdf", copy);
    }
    return s;
}

}  // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    APP gui;
    const int pages = argc > 1 ? std::max(1, atoi(argv[1])) : 432;
    const QString part = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("all");
    const bool all = part == QLatin1String("all");
    const bool plainPart = all || part == QLatin1String("plain");
    const bool backgroundPart = all || part == QLatin1String("background");
    const bool redPart = all || part == QLatin1String("red");
    if (pages * 3 > 1296) {
        std::fprintf(stderr, "at most 432 pages: the delivered table holds 1,296 boards\n");
        return 2;
    }
    QTemporaryDir dir;
    const QString folder = dir.path();
    SetDataFolder(folder + "/");
    QDir(folder).mkpath("assets");
    {
        QFile f(folder + "/assets/freespot.bmp");
        f.open(QIODevice::WriteOnly);
        f.write(mkdata::freespotBmp());
    }
    // The delivered board table, as the data build makes it.
    {
        QString err;
        DBSERVER::CREATE(folder + "/bboards.dbf", BoardStructure(), &err);
        DBSERVER t(folder + "/bboards.dbf", false);
        mkdata::BoardSpec spec;
        spec.lines = mkdata::thirteenLines();
        int seq = 0;
        const auto boards = mkdata::makeBoards(spec);
        for (const mkdata::Board& b : boards.value_or(std::vector<mkdata::Board>())) {
            t.APPEND();
            for (int n = 0; n < 25; ++n)
                t.FIELDPUT(QStringLiteral("B%1").arg(n + 1), b[size_t(n)]);
            t.FIELDPUT(QStringLiteral("SEQ"), ++seq);
        }
        t.CLOSE();
    }
    // A full-form background at 300 dpi: 3300 x 2550 pixels; with
    // BENCH_PRINT_PHOTO set, grain over it as a photograph has, which
    // compresses far less.
    QImage bg(3300, 2550, QImage::Format_RGB32);
    const bool grain = qEnvironmentVariableIsSet("BENCH_PRINT_PHOTO");
    quint32 noise = 12345;
    for (int y = 0; y < bg.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(bg.scanLine(y));
        for (int x = 0; x < bg.width(); ++x) {
            int g = 0;
            if (grain) {
                noise = noise * 1664525u + 1013904223u;
                g = int(noise >> 28);   // 0-15
            }
            row[x] = qRgb(200 + (x / 40) % 56 - g, 230 - g, 200 + (y / 40) % 56 - g);
        }
    }
    bg.save(folder + "/assets/background.bmp");

    if (plainPart) {
        // Memory first: half the pages, then all of them; the peak should not
        // grow with the pages printed.
        THREEON plain{QString()};
        PrintRun(plain, folder, std::max(1, pages / 2));
        const long peakHalf = PeakKb();
        const double ours = PrintRun(plain, folder, pages);
        const long peakAll = PeakKb();

        QProcess peer;
        const QString script = QCoreApplication::applicationDirPath() + "/bench_print_peer.py";
        peer.start("/usr/bin/python3", {script, QString::number(pages), folder + "/peer.pdf"});
        peer.waitForFinished(-1);
        const double theirs = QString::fromLocal8Bit(peer.readAllStandardOutput()).trimmed().toDouble();

        std::printf("bench_print: %d forms, three card grids each, every board dealt and committed\n", pages);
        std::printf("  print run   %8.1f pages/s  (%.2f s)\n", pages / ours, ours);
        if (theirs > 0)
            std::printf("  reportlab   %8.1f pages/s  (%.2f s)\n  ratio       %8.2f (goal >= 2)\n", pages / theirs, theirs,
                        theirs / ours);
        else
            std::printf("  reportlab   not run (python3-reportlab missing?): %s\n",
                        qPrintable(QString::fromLocal8Bit(peer.readAllStandardError()).left(300)));
        std::printf("  peak memory %8ld kB after %d pages, %ld kB after %d (%+.1f %%, goal within 10 %%)\n", peakHalf,
                    std::max(1, pages / 2), peakAll, pages, peakHalf > 0 ? 100.0 * (peakAll - peakHalf) / peakHalf : 0.0);
    }
    if (backgroundPart) {
        THREEON withBackground(folder + "/assets/background.bmp");
        const double bgSeconds = PrintRun(withBackground, folder, pages);
        std::printf("  background  %8.1f pages/s  (goal >= 20)\n", pages / bgSeconds);
    }
    if (redPart) {
        // The first page composes the whole background; the bytes every
        // further page adds are the difference to a one-page run. Its time
        // is not taken off: it varies by more than the further pages take.
        THREEON red(folder + "/assets/background.bmp", true);
        qint64 oneBytes = 0, allBytes = 0;
        double allCpu = 0;
        PrintRun(red, folder, 1, &oneBytes);
        const double allSeconds = PrintRun(red, folder, pages, &allBytes, &allCpu);
        const int further = std::max(1, pages - 1);
        std::printf("  red numbers %8.1f pages/s  (%.2f s, %.2f s of processor time; goal >= 100, the first page too)\n"
                    "              %8.1f kB a page after the first (goal < 100), first page %.1f kB\n",
                    pages / allSeconds, allSeconds, allCpu, (allBytes - oneBytes) / 1024.0 / further,
                    oneBytes / 1024.0);
    }
    return 0;
}
