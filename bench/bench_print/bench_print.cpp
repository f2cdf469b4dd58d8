// The print path against its yardsticks, in one run.
//
// First the real path: the delivered "SAMPLE Triple Bingo" (format BI30, an
// 11 x 8.5 inch landscape sheet, one form a page: the title, three card
// grids across, "Card No." and the serial field) opened in the layout window
// from a data folder that the data tool makes, printed with the window's
// Print command: the print dialog opening (the board queue refilled from the
// delivered bboards.dbf), the quantity and the serial start typed in and
// Print pressed, the save dialog answered with the PDF file (the offscreen
// platform has no printer queue), and the whole run into the PDF. Timed in
// rounds interleaved with the yardsticks drawing the same pages: the bare Qt
// writer (bench_print_qt: plain QPainter calls on a QPrinter PDF at the
// program's settings and heap settings), the reportlab peer
// (bench_print_peer.py, Debian's python3-reportlab) and, when it was built
// (cairo found), bench_print_cairo on cairo's PDF surface. The order of the
// four alternates from round to round; medians are printed, with pages per
// second and the ratios (each yardstick's time over the real path's), and the
// peak resident memory of the real path (measured before the bench makes any
// picture of its own).
//
// Then the stand-in layout of the same shape: a window of the bench's own
// with three card grids and a serial (it paints nothing beneath frame
// pictures) printed straight through the print run: pages per second, the
// peak memory of half and all of the pages, then the same run with a
// full-form background picture at 300 dpi, last the background again with
// the card numbers in red (coloured ink beneath the blended background):
// pages per second, and kilobytes a page after the first.
//
// Then the real path again in a crowded data folder: the same sample printed
// from a clean data folder and from one holding 2,000 other files (sheets
// and backups saved there), in alternating rounds; the ratio of the medians
// (goal: within 10 %). Last the memory a 300 dpi background costs the real
// window: the peak resident memory while the sample is shown and printed,
// without and then with a full-sheet background picture at 300 dpi.
//
//   bench_print [pages=432] [all|real|plain|background|red|crowded|picture] [rounds=5]
//
// BENCH_PRINT_ROUNDS sets the rounds when the third argument is absent.
// With BENCH_PRINT_PHOTO set, the background has a photograph's grain.
// With BENCH_PRINT_KEEP set to a folder, the PDFs printed are copied there
// (real.pdf, bareqt.pdf, reportlab.pdf, cairo.pdf, plain.pdf, background.pdf,
// red.pdf).
#include "support/seams.h"
#include "boards.h"
#include "editor/bingo.h"
#include "editor/dialogseam.h"
#include "fields/kindlist.h"
#include "layout/layoutdoc.h"
#include "freespot.h"
#include "platform/draw/draw.h"
#include "platform/files/files.h"
#include "platform/gui/gui.h"
#include "platform/print/print.h"
#include "platform/sys/error.h"
#include "printing/core/boardqueue.h"
#include "printing/printdialog.h"
#include "printing/printoutput.h"
#include "printing/printrun.h"
#include "printing/printsource.h"
#include "printing/printstate.h"
#include "render/card_grid.h"
#include "render/object_text_controls.h"
#include "render/picture_controls.h"
#include "render/pictures.h"
#include "shell/shellwindow.h"

#include "median.h"
#include "support/procstatus.h"
#include "support/numbersset.h"
#include "support/scripted.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

namespace {

long PeakKb() { return ProcStatusKb("VmHWM:"); }
long ResidentKb() { return ProcStatusKb("VmRSS:"); }
// Starts the peak over from what is resident now.
void ResetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

// The 3-on layout: 1056 x 816 display pixels (11 x 8.5 inches), three card
// grids across, a serial number below them, optionally a background.
class THREEON : public DATAWINDOW, public PRINTSOURCE, public PRINTHOST {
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
        doc_.NENDX = NENDX();
        doc_.NTOPY = NTOPY();
        doc_.HEAD = headers;
        for (int c = 0; c < 5; ++c)
            doc_.COLUMNS[size_t(c)] = columns.value(c);
        if (!background.isEmpty()) {
            QString spec(80, QLatin1Char(' '));
            spec[71] = QLatin1Char('B');
            spec[79] = QLatin1Char('I');
            put(42, spec, CANVASBOX{0, 0, 1056, 816});
            doc_.SLOTS.AT(42).FILE = FindPictureFile(background);
        }
        for (int k = 0; k < 3; ++k)
            put(k + 1, QString(79, QLatin1Char(' ')) + QLatin1Char('B'), CANVASBOX{48 + 336 * k, 150, 288, 528});
        put(4, QString(79, QLatin1Char(' ')) + QLatin1Char('N'), CANVASBOX{48, 60, 300, 40});
    }
    bool HASBACKGROUND() const { return !doc_.SPEC(42).ISBLANK(); }
    const LAYOUTDOC& DOCUMENT() const override { return doc_; }
    // The canvas, also held by the model the run reads.
    int NENDX() const { return 1056; }
    int NTOPY() const { return 816; }
    PRINTHOST* HOST() override { return this; }
    WINDOW* DIALOGOWNER() override { return this; }
    FORMATRECORD& FORMAT() override { return format_; }
    bool LSETCOMPLETE() const override { return true; }
    int NSETBOXES() const override { return 0; }
    int __GETNUMBOARDS() const override { return 3; }
    bool __ISRAND() const override { return false; }
    void SHAKE(QList<qint64>&, qint64, int) override {}
    bool __ISNUM() const override { return true; }
    PRINTRUNSTATE& PRINTSTATE() override { return state; }

    QList<SETITEM> headers;
    QList<QList<SETITEM>> columns;
    PRINTRUNSTATE state;
    bool red = false;
private:
    // One landscape form filling a letter sheet.
    static FORMATRECORD LetterLandscape()
    {
        FORMATRECORD f;
        f.ORIGINS[0] = {0.25, 0.25};
        f.FORI = QStringLiteral("L");
        f.FHIG = f.SUBH = 8.5;
        f.FWID = f.SUBW = 11.0;
        f.NSUB = 1;
        return f;
    }
    FORMATRECORD format_ = LetterLandscape();
    void put(int n, const QString& text, const CANVASBOX& box)
    {
        OBJECTSPEC spec(text);
        spec.SETGEOMETRY(box, true);
        doc_.SETSPEC(n, spec);
    }
    LAYOUTDOC doc_;                   // the layout the forms are composed from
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
            keep + (layout.red ? "/red.pdf" : layout.HASBACKGROUND() ? "/background.pdf" : "/plain.pdf");
        QFile::remove(copy);
        QFile::copy(folder + "/out.pdf", copy);
    }
    return s;
}

// The delivered sample in the real layout window over a data folder made by
// the data tool; its Print command answered as a user would.
class REALPATH {
public:
    // Makes the data folder in `folder` and opens the sample; false with the
    // reason on the error stream.
    bool Open(const QString& folder)
    {
        QProcess mkdata;
        mkdata.setProcessChannelMode(QProcess::MergedChannels);
        mkdata.start(QStringLiteral(BENCH_MKDATA), {QStringLiteral(BENCH_DATA_SOURCES), folder});
        if (!mkdata.waitForFinished(-1) || mkdata.exitCode() != 0) {
            std::fprintf(stderr, "the data tool failed: %s\n", mkdata.readAll().constData());
            return false;
        }
        folder_ = folder;
        Enter();
        TESTSEAMS::SET(ShellHooks()).CREATEBINGO = OpenLayoutWindow;
        TESTSEAMS::SET(LayoutDialogSeam()).CHOOSE = [](BINGO*, const QString&, const QString&, const QString&, const QString&) {
            return CHOOSERANSWER{1, QStringLiteral("BI30"), QStringLiteral("SAMPLE Triple Bingo"), false};
        };
        shell_ = std::make_unique<STANDARDSHELLWINDOW>(nullptr);
        OSHELL = shell_.get();
        shell_->ENABLESTATUSBAR(true);
        shell_->SIZE(QSize(1200, 1000));
        shell_->SHOW();
        shell_->RUNCOMMAND(QStringLiteral("OPENBINGO3"));
        const auto& kids = shell_->ACHILDWINDOWS;
        window_ = kids.isEmpty() ? nullptr : dynamic_cast<BINGO*>(kids.last().GET());
        if (!window_ || window_->MODEL().SLOTS.FIND([](int, const LAYOUTSLOTS::ENTRY& e) { return !e.SPEC.ISBLANK(); }) == 0) {
            std::fprintf(stderr, "the layout window did not open SAMPLE Triple Bingo\n");
            return false;
        }
        return true;
    }
    // The data folder of the real path becomes the program's.
    void Enter() const { SetDataFolder(folder_ + QLatin1Char('/')); }
    // Print: `pages` forms from serial 0001 into `pdf`. Seconds from the
    // command to the PDF written; negative when the run did not print them all.
    double Print(int pages, const QString& pdf)
    {
        Enter();
        QFile::remove(pdf);
        GuiTest::ClearBoxes();
        GuiTest::QueueFileAnswer(pdf);
        GuiTest::SetModalHandler([pages](DIALOGWINDOW* d) {
            auto* dlg = dynamic_cast<BIPRINTDLGX*>(d);
            if (!dlg)
                return;
            dlg->CONTROLBYID(107)->TEXTVALUE(QString::number(pages));
            dlg->CONTROLBYID(114)->TEXTVALUE(QStringLiteral("0001"));
            dlg->PUSHBUTTON1();
        });
        QElapsedTimer t;
        t.start();
        window_->PRINTIT();
        const double s = t.nsecsElapsed() / 1e9;
        GuiTest::SetModalHandler({});
        const QString status = shell_->GETSTATUSBAR() ? shell_->GETSTATUSBAR()->MESSAGE() : QString();
        if (!status.startsWith(QStringLiteral("%1 forms printed").arg(pages))) {
            std::fprintf(stderr, "the real path did not print %d forms: %s\n", pages, qPrintable(status));
            for (const auto& b : GuiTest::Boxes())
                std::fprintf(stderr, "  %s: %s\n", qPrintable(b.TITLE), qPrintable(b.TEXT));
            return -1;
        }
        return s;
    }
    BINGO* WINDOWOPEN() const { return window_; }
    // Lets the window paint what it shows, as the screen would ask it to.
    void Show() const
    {
        if (!window_)
            return;
        window_->FORMVIEW();
        window_->INVALIDATE();
        for (int k = 0; k < 5; ++k) {
            QCoreApplication::processEvents();
            QThread::msleep(20);
        }
    }
    ~REALPATH()
    {
        if (shell_) {
            shell_->LQUITING = true;
            shell_->CLOSEALLCHILDREN();
        }
    }

private:
    QString folder_;
    std::unique_ptr<STANDARDSHELLWINDOW> shell_;
    BINGO* window_ = nullptr;
};

// A yardstick program run once: `program args...`, its printed seconds
// (negative when it failed).
double RunPeer(const QString& program, const QStringList& args, QString* error)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        *error = p.errorString() + QLatin1Char(' ') + QString::fromLocal8Bit(p.readAllStandardError()).left(300);
        return -1;
    }
    bool ok = false;
    const double s = QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed().toDouble(&ok);
    if (!ok)
        *error = QStringLiteral("no time printed");
    return ok ? s : -1;
}

void Keep(const QString& file, const char* name)
{
    const QString keep = qEnvironmentVariable("BENCH_PRINT_KEEP");
    if (keep.isEmpty())
        return;
    QDir().mkpath(keep);
    QFile::remove(keep + QLatin1Char('/') + QLatin1String(name));
    QFile::copy(file, keep + QLatin1Char('/') + QLatin1String(name));
}

// The real path and its yardsticks in interleaved rounds; false when the
// real path could not run.
bool RealRounds(const QString& folder, int pages, int rounds)
{
    const long startKb = PeakKb();
    REALPATH real;
    if (!real.Open(folder + "/real"))
        return false;
    // The yardsticks draw the same free-space picture (as PNG: cairo reads no BMP).
    const QString freePng = folder + "/freespot.png";
    QImage(folder + "/real/assets/freespot.bmp").save(freePng);
    const QString dir = QCoreApplication::applicationDirPath();
    const QString cairo = dir + "/bench_print_cairo";
    const bool haveCairo = QFileInfo(cairo).isExecutable();
    const QString bareQt = dir + "/bench_print_qt";
    std::vector<double> ours, theirs, cairos, bares;
    QString peerError, cairoError, bareError;
    for (int r = 0; r < rounds; ++r) {
        // The order alternates: real, reportlab, cairo, bare Qt; then bare
        // Qt, cairo, reportlab, real.
        for (int k = 0; k < 4; ++k) {
            const int which = r % 2 ? 3 - k : k;
            if (which == 0) {
                const double s = real.Print(pages, folder + "/real.pdf");
                if (s < 0)
                    return false;
                ours.push_back(s);
            } else if (which == 1) {
                const double s = RunPeer(QStringLiteral("/usr/bin/python3"),
                                         {dir + "/bench_print_peer.py", QString::number(pages),
                                          folder + "/reportlab.pdf", freePng},
                                         &peerError);
                if (s > 0)
                    theirs.push_back(s);
            } else if (which == 2) {
                if (haveCairo) {
                    const double s =
                        RunPeer(cairo, {QString::number(pages), folder + "/cairo.pdf", freePng}, &cairoError);
                    if (s > 0)
                        cairos.push_back(s);
                }
            } else {
                const double s =
                    RunPeer(bareQt, {QString::number(pages), folder + "/bareqt.pdf", freePng}, &bareError);
                if (s > 0)
                    bares.push_back(s);
            }
        }
    }
    const long peakKb = PeakKb();
    Keep(folder + "/real.pdf", "real.pdf");
    Keep(folder + "/reportlab.pdf", "reportlab.pdf");
    Keep(folder + "/cairo.pdf", "cairo.pdf");
    Keep(folder + "/bareqt.pdf", "bareqt.pdf");
    const double o = Median(ours), t = Median(theirs), c = Median(cairos), q = Median(bares);
    std::printf("bench_print: SAMPLE Triple Bingo in the layout window, Print: dialog, queue fill and run, %d forms "
                "to PDF; medians of %d rounds\n",
                pages, rounds);
    std::printf("  real path   %8.1f pages/s  (%.2f s)\n", pages / o, o);
    if (q > 0)
        std::printf("  bare Qt     %8.1f pages/s  (%.2f s)  real / bare Qt %.2f (the real path takes %.2fx its time; "
                    "goal <= 1.30x)\n",
                    pages / q, q, q / o, o / q);
    else
        std::printf("  bare Qt     not run: %s\n", qPrintable(bareError));
    if (t > 0)
        std::printf("  reportlab   %8.1f pages/s  (%.2f s)  real / reportlab %.2f\n", pages / t, t, t / o);
    else
        std::printf("  reportlab   not run (python3-reportlab missing?): %s\n", qPrintable(peerError));
    if (c > 0)
        std::printf("  cairo       %8.1f pages/s  (%.2f s)  real / cairo %.2f\n", pages / c, c, c / o);
    else
        std::printf("  cairo       not run: %s\n",
                    haveCairo ? qPrintable(cairoError) : "bench_print_cairo not built (no cairo found)");
    std::printf("  peak memory %8ld kB of the real path (%ld kB before the window opened)\n", peakKb, startKb);
    return true;
}


// The real path from a clean data folder and from one with 2,000 other files
// in it, in alternating rounds.
bool CrowdedRounds(const QString& folder, int pages, int rounds)
{
    const QString data = folder + "/crowded";
    REALPATH real;
    if (!real.Open(data))
        return false;
    auto crowd = [&](bool on) {
        for (int k = 0; k < 2000; ++k) {
            const QString name = data + QStringLiteral("/Sheet %1.pdf").arg(k, 4, 10, QLatin1Char('0'));
            if (on) {
                QFile f(name);
                if (f.open(QIODevice::WriteOnly))
                    f.write("%PDF-1.4\n");
            } else {
                QFile::remove(name);
            }
        }
    };
    std::vector<double> clean, crowded;
    real.Print(pages, folder + "/crowded.pdf");   // the first run warms what every run shares
    for (int r = 0; r < rounds; ++r) {
        for (int k = 0; k < 2; ++k) {
            const bool many = (r + k) % 2 == 1;
            crowd(many);
            const double s = real.Print(pages, folder + "/crowded.pdf");
            if (s < 0)
                return false;
            (many ? crowded : clean).push_back(s);
        }
    }
    crowd(false);
    const double a = Median(clean), b = Median(crowded);
    std::printf("bench_print: SAMPLE Triple Bingo, %d forms to PDF, medians of %d rounds\n", pages, rounds);
    std::printf("  clean data folder        %8.1f pages/s  (%.3f s)\n", pages / a, a);
    std::printf("  with 2,000 other files   %8.1f pages/s  (%.3f s)  crowded / clean %.3f (goal <= 1.10)\n",
                pages / b, b, b / a);
    return true;
}

// The peak memory of the real window showing and printing the sample,
// without and then with a 300 dpi background picture over the whole sheet.
bool PictureMemory(const QString& folder, int pages)
{
    const QString data = folder + "/picture";
    REALPATH real;
    if (!real.Open(data))
        return false;
    QImage bg(3300, 2550, QImage::Format_RGB32);
    for (int y = 0; y < bg.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(bg.scanLine(y));
        for (int x = 0; x < bg.width(); ++x)
            row[x] = qRgb(200 + (x / 40) % 56, 230, 200 + (y / 40) % 56);
    }
    const QString picture = data + "/assets/back300.bmp";
    bg.save(picture);
    bg = QImage();
    ResetPeak();
    real.Show();
    const long shownPlain = PeakKb(), heldPlain = ResidentKb();
    ResetPeak();
    if (real.Print(pages, folder + "/picture.pdf") < 0)
        return false;
    const long printedPlain = PeakKb();
    ResetPeak();
    WINDOW* back = real.WINDOWOPEN()->ADDBACKGROUND();
    if (!back) {
        std::fprintf(stderr, "no background could be added to the sample\n");
        return false;
    }
    real.WINDOWOPEN()->DROPONPICTURE(back, {picture});
    real.Show();
    const long shownBack = PeakKb(), heldBack = ResidentKb();
    ResetPeak();
    if (real.Print(pages, folder + "/picture.pdf") < 0)
        return false;
    const long printedBack = PeakKb();
    std::printf("bench_print: peak resident memory of the real window, SAMPLE Triple Bingo shown, then %d forms "
                "printed\n", pages);
    std::printf("  without background      shown: peak %7.1f MB, held %7.1f MB   printing: peak %7.1f MB\n",
                shownPlain / 1024.0, heldPlain / 1024.0, printedPlain / 1024.0);
    std::printf("  300 dpi background      shown: peak %7.1f MB, held %7.1f MB   printing: peak %7.1f MB\n"
                "  (the picture decoded is %.1f MB, its file %.1f MB)\n",
                shownBack / 1024.0, heldBack / 1024.0, printedBack / 1024.0, 3300.0 * 2550 * 4 / 1024 / 1024,
                QFileInfo(picture).size() / 1024.0 / 1024);
    return true;
}
}  // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    InstallFieldKinds();
    QApplication app(argc, argv);
    APP gui;
    ScriptedGui scripted;                   // dialogs answered by the bench, boxes recorded
    TESTSEAMS::SET(ErrorUi()) = [](const ERRORINFO& e) {
        std::fprintf(stderr, "error: %s\n", qPrintable(e.DESCRIPTION));
        return e.CANDEFAULT ? ErrorChoice::Ignore : ErrorChoice::Quit;
    };
    const int pages = argc > 1 ? std::max(1, atoi(argv[1])) : 432;
    const QString part = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("all");
    int rounds = argc > 3 ? atoi(argv[3]) : qEnvironmentVariableIntValue("BENCH_PRINT_ROUNDS");
    if (rounds <= 0)
        rounds = 5;
    const bool all = part == QLatin1String("all");
    const bool realPart = all || part == QLatin1String("real");
    const bool plainPart = all || part == QLatin1String("plain");
    const bool backgroundPart = all || part == QLatin1String("background");
    const bool redPart = all || part == QLatin1String("red");
    const bool crowdedPart = all || part == QLatin1String("crowded");
    const bool picturePart = all || part == QLatin1String("picture");
    if (pages * 3 > 1296) {
        std::fprintf(stderr, "at most 432 pages: the delivered table holds 1,296 boards\n");
        return 2;
    }
    QTemporaryDir dir;
    const QString folder = dir.path();
    if (realPart && !RealRounds(folder, pages, rounds))
        return 1;
    if (crowdedPart && !CrowdedRounds(folder, pages, rounds))
        return 1;
    if (picturePart && !PictureMemory(folder, pages))
        return 1;
    if (!plainPart && !backgroundPart && !redPart)
        return 0;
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
        // The stand-in (a second line beside the real path). Its memory:
        // half the pages, then all of them; the peak should not grow with
        // the pages printed (shown when the real path did not run first).
        THREEON plain{QString()};
        PrintRun(plain, folder, std::max(1, pages / 2));
        const long peakHalf = PeakKb();
        const double ours = PrintRun(plain, folder, pages);
        const long peakAll = PeakKb();
        std::printf("  stand-in    %8.1f pages/s  (%.2f s; the bench's own three-grid layout, no window, "
                    "printed straight through the run)\n",
                    pages / ours, ours);
        if (!realPart)
            std::printf("  peak memory %8ld kB after %d pages, %ld kB after %d (%+.1f %%, goal within 10 %%)\n",
                        peakHalf, std::max(1, pages / 2), peakAll, pages,
                        peakHalf > 0 ? 100.0 * (peakAll - peakHalf) / peakHalf : 0.0);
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
