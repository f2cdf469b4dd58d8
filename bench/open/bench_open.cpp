// Opening a layout from the layout chooser, against a bare Qt window of the
// same shape, offscreen.
//
// The real path: the delivered "SAMPLE Triple Bingo" (format BI30, three
// card grids, four rich-text fields and a serial number) opened as a user
// opens it after the start: a main window just started over a data folder
// that the data tool makes, its command for a 3-on layout (the layout
// window, whose opening runs the chooser), the chooser shown; once it has
// been shown a while the sample is selected in its lists and its Open
// button clicked, on the chooser's own widgets. Timed from the click:
//   opening returned  the layout window's opening has loaded the layout
//   first change      the end of the first paint that reached the canvas
//   open to painted   the end of the first paint that drew the whole canvas
//                     after the loading (with every paint of the same pass:
//                     the window shows them together): the figure the
//                     opening is judged by
//   settled           the end of the last paint of the canvas and its
//                     objects before the window was idle
// Each opening runs in a process of its own (the first opening of a
// process is the one a user waits for: fonts, pictures and widgets are made
// for the first time), in rounds that alternate with the peer; medians.
//
// The peer: a bare Qt window of the canvas's size with the same objects as
// plain widgets (four QTextEdit with the same words, a label, three widgets
// drawing 5 x 6 grids of numbers), in a process of its own, timed from its
// first widget made to its first full paint; the ratio real / bare.
//
// Then, in one more process: the same opening again and again (medians),
// and its parts, each timed alone on the opened window: the layout record
// read from layout.dbf, the model prepared (rich texts read, pictures
// found), the load's check of the rich texts, the set in use read, the
// controls made (the loading's passes), the whole loading as the window
// does it (_LOADFORM) and one full paint of the canvas with its objects.
//
//   bench_open [rounds=9]
//   bench_open --real DATAFOLDER [again]   one opening (and `again` more)
//   bench_open --bare                      the peer once
//
// Under `valgrind --tool=callgrind --collect-atstart=no`, a `--real` run
// collects from the click to the settled canvas only.
#include "support/seams.h"
#include "editor/bingo.h"
#include "editor/layoutdialogs.h"
#include "fields/kindlist.h"
#include "layout/descriptor.h"
#include "layout/layoutdoc.h"
#include "layout/layoutstore.h"
#include "platform/files/files.h"
#include "platform/gui/gui.h"
#include "platform/gui/gui_qt.h"
#include "platform/rich/rich.h"
#include "platform/sys/error.h"
#include "shell/shellwindow.h"
#include "tables/lookups.h"
#include "tables/tables.h"

#include "median.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSet>
#include <QTimer>
#include <QPaintEvent>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextEdit>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define BENCH_TOGGLE_COLLECT() CALLGRIND_TOGGLE_COLLECT
#else
#define BENCH_TOGGLE_COLLECT()
#endif

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <vector>

namespace {

// Records every paint event from the start: which widget, what region,
// and when the outermost event that carried it ended (the children painted
// in the same pass end with it). Read afterwards for one widget and its
// children: when the first and the last of their paints ended, and when the
// first paint that covered the whole of the widget's visible part ended,
// counting only paints after `from`.
class PaintClock {
public:
    void Start()
    {
        clock_.start();
        cpu0_ = CpuMs();
        paints_.clear();
        recording_ = true;
    }
    void Stop() { recording_ = false; }
    double Now() const { return clock_.nsecsElapsed() / 1e6; }
    // Processor time of this thread since the start, which a busy machine
    // disturbs far less than the wall clock.
    double Cpu() const { return CpuMs() - cpu0_; }
    static double CpuMs()
    {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
    }

    void Before(QObject* o, QEvent* e)
    {
        ++depth_;
        if (!recording_ || e->type() != QEvent::Paint || !o->isWidgetType())
            return;
        paints_.push_back(PAINT{static_cast<QWidget*>(o), static_cast<QPaintEvent*>(e)->region(), Now(), -1});
        open_.push_back(paints_.size() - 1);
    }
    void After()
    {
        if (--depth_ > 0)
            return;
        const double t = Now();
        for (size_t i : open_)
        {
            paints_[i].end = t;
            paints_[i].cpu = Cpu();
        }
        open_.clear();
    }

    struct FIGURES {
        double first = -1, painted = -1, last = -1, paintedCpu = -1;
        int paints = 0;
    };
    FIGURES Of(QWidget* widget, double from) const
    {
        FIGURES f;
        QSet<const QWidget*> family;
        family.insert(widget);
        for (const QWidget* c : widget->findChildren<QWidget*>())
            family.insert(c);
        const QRegion visible = widget->visibleRegion();
        for (const PAINT& p : paints_) {
            if (!family.contains(p.widget) || p.end < 0)
                continue;
            ++f.paints;
            if (f.first < 0)
                f.first = p.end;
            f.last = std::max(f.last, p.end);
            if (p.widget == widget && p.start >= from && f.painted < 0 && (visible - p.region).isEmpty())
            {
                f.painted = p.end;
                f.paintedCpu = p.cpu;
            }
        }
        return f;
    }

private:
    struct PAINT {
        const QWidget* widget;
        QRegion region;
        double start;
        double end;
        double cpu = -1;
    };
    std::vector<PAINT> paints_;
    std::vector<size_t> open_;
    QElapsedTimer clock_;
    int depth_ = 0;
    bool recording_ = false;
    double cpu0_ = 0;
};

PaintClock g_clock;
int g_paintEvents = 0;   // paint events of any widget so far

class TimedApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++g_paintEvents;
        g_clock.Before(receiver, event);
        const bool r = QApplication::notify(receiver, event);
        g_clock.After();
        return r;
    }
};

// Runs the events until nothing has painted for `quietMs` (at most `capMs`).
// It sleeps between events (a timer wakes it to look at the clocks), so that
// the waiting itself takes no processor time from the opening it waits for
// and adds nothing to an instruction count.
void RunUntilQuiet(int quietMs, int capMs)
{
    QElapsedTimer cap;
    cap.start();
    int lastPaints = g_paintEvents;
    QElapsedTimer quiet;
    quiet.start();
    QTimer wake;
    wake.start(std::max(1, std::min(quietMs, 20)));
    while (cap.elapsed() < capMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        if (g_paintEvents != lastPaints) {
            lastPaints = g_paintEvents;
            quiet.restart();
        } else if (quiet.elapsed() >= quietMs) {
            return;
        }
    }
}

struct OPENFIGURES {
    double first = -1, painted = -1, settled = -1, loaded = -1;
    double paintedCpu = -1;   // processor time to painted
    int paints = 0;
};

const QString kFormat = QStringLiteral("BI30");
const QString kLayout = QStringLiteral("SAMPLE Triple Bingo");

// The chooser as the user meets it, shown by the layout window's opening:
// once it has been shown and has painted, the sample is selected in its
// lists and Open is clicked, on the chooser's own widgets. The clock starts
// at the click. A box or dialog of any other kind ends the bench.
class CHOOSERUSER : public QObject {
public:
    CHOOSERUSER()
    {
        timer_.setInterval(5);
        connect(&timer_, &QTimer::timeout, this, [this] { poll(); });
        timer_.start();
    }
    bool clicked = false;

private:
    void poll()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || clicked)
            return;
        if (!modal->isVisible() || modal->windowTitle() != QStringLiteral("Select a bingo card")) {
            std::fprintf(stderr, "a window the bench did not expect: \"%s\"\n", qPrintable(modal->windowTitle()));
            std::fflush(nullptr);
            std::_Exit(1);
        }
        // The user reads the chooser first: it has been shown a while.
        if (!seen_.isValid()) {
            seen_.start();
            return;
        }
        if (seen_.elapsed() < 150)
            return;
        const QList<QListWidget*> lists = modal->findChildren<QListWidget*>();
        QListWidget* layouts = nullptr;
        for (QListWidget* l : lists) {
            for (int row = 0; row < l->count(); ++row) {
                if (TrimBlanks(l->item(row)->data(Qt::UserRole).toString()) == kLayout) {
                    layouts = l;
                    l->setCurrentRow(row);
                }
            }
        }
        if (!layouts) {
            // Another format of the family: the next one in the format list.
            for (QListWidget* l : lists) {
                const QString value = l->currentItem() ? l->currentItem()->data(Qt::UserRole).toString() : QString();
                if (value.trimmed().startsWith(QLatin1String("BI")) && value.size() <= 10) {
                    if (++tries_ > l->count()) {
                        std::fprintf(stderr, "the chooser does not offer %s\n", qPrintable(kLayout));
                        std::_Exit(1);
                    }
                    l->setCurrentRow((l->currentRow() + 1) % l->count());
                    return;
                }
            }
            return;
        }
        QPushButton* open = nullptr;
        for (QPushButton* b : modal->findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("&Open"))
                open = b;
        if (!open)
            return;
        clicked = true;
        timer_.stop();
        // Open clicked: the clock starts.
        g_clock.Start();
        BENCH_TOGGLE_COLLECT();   // under callgrind --collect-atstart=no: the opening alone
        open->click();
    }
    QTimer timer_;
    QElapsedTimer seen_;
    int tries_ = 0;
};

// The main window over a data folder, the sample opened through its chooser.
class REALOPEN {
public:
    // The data folder made by the data tool; false with the reason.
    static bool MakeData(const QString& folder)
    {
        QProcess mkdata;
        mkdata.setProcessChannelMode(QProcess::MergedChannels);
        mkdata.start(QStringLiteral(BENCH_MKDATA), {QStringLiteral(BENCH_DATA_SOURCES), folder});
        if (!mkdata.waitForFinished(-1) || mkdata.exitCode() != 0) {
            std::fprintf(stderr, "the data tool failed: %s\n", mkdata.readAll().constData());
            return false;
        }
        return true;
    }
    void Start(const QString& folder)
    {
        QDir::setCurrent(folder);
        SetDataFolder(folder + QLatin1Char('/'));
        TESTSEAMS::SET(ShellHooks()).CREATEBINGO = OpenLayoutWindow;
        shell_ = std::make_unique<STANDARDSHELLWINDOW>(nullptr);
        OSHELL = shell_.get();
        shell_->ENABLESTATUSBAR(true);
        shell_->SIZE(QSize(1200, 1000));
        shell_->SHOW();
        RunUntilQuiet(200, 3000);
    }

    // One opening from the chooser; false when the sample did not open.
    bool Open(OPENFIGURES& out)
    {
        CHOOSERUSER user;
        shell_->RUNCOMMAND(QStringLiteral("OPENBINGO3"));
        out.loaded = g_clock.Now();
        const auto& kids = shell_->ACHILDWINDOWS;
        window_ = kids.isEmpty() ? nullptr : dynamic_cast<BINGO*>(kids.last().GET());
        if (!user.clicked || !window_ || TrimBlanks(window_->MODEL().SLOTS.AT(1).TEXT).isEmpty() ||
            TrimBlanks(BINGO::CLASTLAYOUT()) != kLayout) {
            std::fprintf(stderr, "the layout window did not open %s\n", qPrintable(kLayout));
            return false;
        }
        RunUntilQuiet(300, 5000);
        BENCH_TOGGLE_COLLECT();
        g_clock.Stop();
        const PaintClock::FIGURES f = g_clock.Of(CanvasWidget(window_), out.loaded);
        out.first = f.first;
        out.painted = f.painted;
        out.settled = f.last;
        out.paints = f.paints;
        out.paintedCpu = f.paintedCpu;
        if (out.painted < 0) {
            std::fprintf(stderr, "the canvas was never painted whole\n");
            return false;
        }
        return true;
    }

    void Close()
    {
        shell_->LQUITING = true;
        shell_->CLOSEALLCHILDREN();
        shell_->LQUITING = false;
        window_ = nullptr;
        RunUntilQuiet(50, 2000);
    }
    BINGO* WINDOWOPEN() const { return window_; }
    ~REALOPEN()
    {
        if (shell_) {
            shell_->LQUITING = true;
            shell_->CLOSEALLCHILDREN();
        }
    }

private:
    std::unique_ptr<STANDARDSHELLWINDOW> shell_;
    BINGO* window_ = nullptr;
};

// Milliseconds of one call, median of `n`.
double TimeMs(int n, const std::function<void()>& step)
{
    std::vector<double> v;
    for (int i = 0; i < n; ++i) {
        QElapsedTimer t;
        t.start();
        step();
        v.push_back(t.nsecsElapsed() / 1e6);
    }
    return Median(v);
}

void Parts(BINGO& w, int n)
{
    std::printf("  parts, each alone on the opened window (medians of %d):\n", n);
    LAYOUTFIELDS fields;
    const double read = TimeMs(n, [&] {
        LAYOUTS table(std::nullopt, true, true);
        if (LocateLayoutExact(table, kFormat, kLayout))
            fields = ReadSlotFields([&table](const QString& f) {
                const FieldRead r = table.FIELDGET(f);
                return r.read() ? *r.read() : QVariant();
            });
        table.CLOSE();
    });
    std::printf("    record read (layout.dbf, 42 descriptors and texts) %7.2f ms\n", read);
    const double prepare = TimeMs(n, [&] {
        LAYOUTDOC doc;
        doc.LOAD(fields);
    });
    std::printf("    model prepared (rich texts read, pictures found)   %7.2f ms\n", prepare);
    const double check = TimeMs(n, [&] {
        for (const QString& text : fields.OT)
            if (text.startsWith(QLatin1String("{\\rtf")))
                (void)CHECKRICHTEXT(text);
    });
    std::printf("    the load's check of the rich texts                 %7.2f ms\n", check);
    const double sets = TimeMs(n, [&] { w.GETSETS(); });
    std::printf("    set in use read (bsets.dbf)                        %7.2f ms\n", sets);
    const double controls = TimeMs(n, [&] {
        w.DESTROYCONTROLS();
        for (const BUILDPASS& pass : w.MODEL().SLOTS.LOADPASSES())
            for (int k : pass.SLOTS)
                if (WINDOW* c = w.BUILDCONTROL(k))
                    c->SHOW();
        w.RESTACK();
    });
    QCoreApplication::processEvents();
    std::printf("    controls made (the loading's passes)               %7.2f ms\n", controls);
    const double load = TimeMs(n, [&] { _LOADFORM(&w, kFormat, kLayout); });
    QCoreApplication::processEvents();
    std::printf("    whole loading (_LOADFORM)                          %7.2f ms\n", load);
    QWidget* canvas = CanvasWidget(&w);
    const double paint = TimeMs(n, [&] {
        canvas->update();
        canvas->repaint();
    });
    std::printf("    one full paint of the canvas and its objects       %7.2f ms\n", paint);
}

// The bare yardstick: a window of the canvas's size with the same objects
// as plain widgets.
class GRIDW : public QWidget {
public:
    using QWidget::QWidget;
protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setFont(QFont(QStringLiteral("Arial"), 12, QFont::Bold));
        const int cw = width() / 5, ch = height() / 6;
        static const char* head[] = {"B", "I", "N", "G", "O"};
        for (int c = 0; c < 5; ++c) {
            for (int r = 0; r < 6; ++r) {
                const QRect cell(c * cw, r * ch, cw, ch);
                p.drawRect(cell);
                p.drawText(cell, Qt::AlignCenter,
                           r == 0 ? QString::fromLatin1(head[c]) : QString::number(c * 15 + r * 2 + 1));
            }
        }
    }
};

// Show to painted of the bare window, in milliseconds.
PaintClock::FIGURES BareOpen(QSize canvasSize)
{
    QWidget top;
    top.resize(canvasSize);
    top.setAutoFillBackground(true);
    QPalette pal = top.palette();
    pal.setColor(QPalette::Window, Qt::white);
    top.setPalette(pal);
    struct TEXT {
        QRect box;
        int points;
        const char* words;
    };
    const int h = canvasSize.height();
    const TEXT texts[] = {{{60, h - 660, 880, 100}, 54, "TRIPLE BINGO"},
                          {{60, h - 520, 880, 40}, 22, "Three cards - play them all!"},
                          {{40, h - 74, 360, 38}, 16, "Good luck and have fun!"},
                          {{560, h - 74, 180, 38}, 16, "Card No."}};
    g_clock.Start();
    for (const TEXT& t : texts) {
        auto* e = new QTextEdit(&top);
        e->setGeometry(t.box);
        e->setFrameStyle(QFrame::NoFrame);
        e->viewport()->setAutoFillBackground(false);
        e->setHtml(QStringLiteral("<p align=center style=\"font-family:Arial; font-size:%1pt; font-weight:bold\">%2</p>")
                       .arg(t.points)
                       .arg(QLatin1String(t.words)));
    }
    auto* number = new QLabel(QStringLiteral("0001"), &top);
    number->setGeometry(746, h - 71, 200, 38);
    for (int x : {662, 343, 23}) {
        auto* grid = new GRIDW(&top);
        grid->setGeometry(x, h - 436, 315, 340);
    }
    top.show();
    RunUntilQuiet(300, 5000);
    g_clock.Stop();
    return g_clock.Of(&top, 0);
}

// The figures one child process printed ("FIGURES returned first painted
// settled paints", or "BARE painted").
struct CHILDRUN {
    bool ok = false;
    OPENFIGURES open;
    double bare = -1, bareCpu = -1;
};

CHILDRUN RunChild(const QStringList& args)
{
    CHILDRUN out;
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QCoreApplication::applicationFilePath(), args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return out;
    for (const QString& line : QString::fromLocal8Bit(p.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        const QStringList w = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (w.value(0) == QLatin1String("FIGURES") && w.size() == 7) {
            out.open = OPENFIGURES{w[2].toDouble(), w[3].toDouble(), w[4].toDouble(), w[1].toDouble(), w[6].toDouble()};
            out.open.paints = w[5].toInt();
            out.ok = true;
        } else if (w.value(0) == QLatin1String("BARE") && w.size() == 3) {
            out.bare = w[1].toDouble();
            out.bareCpu = w[2].toDouble();
            out.ok = out.bare > 0;
        }
    }
    return out;
}

// One process, one opening of the sample in a fresh main window, as a user
// opens a layout after the start; with `warm` > 0 the same layout is then
// opened that many times more in the same process and the parts are timed.
int RealProcess(const QString& folder, int warm)
{
    REALOPEN real;
    real.Start(folder);
    OPENFIGURES f;
    if (!real.Open(f))
        return 1;
    std::printf("FIGURES %.2f %.2f %.2f %.2f %d %.2f\n", f.loaded, f.first, f.painted, f.settled, f.paints, f.paintedCpu);
    if (warm <= 0)
        return 0;
    std::vector<double> first, painted, settled, loaded;
    for (int r = 0; r < warm; ++r) {
        real.Close();
        if (!real.Open(f))
            return 1;
        first.push_back(f.first);
        painted.push_back(f.painted);
        settled.push_back(f.settled);
        loaded.push_back(f.loaded);
    }
    std::printf("  again in the same process (medians of %d): returned %.1f ms, first change %.1f ms, painted "
                "%.1f ms, settled %.1f ms\n",
                warm, Median(loaded), Median(first), Median(painted), Median(settled));
    Parts(*real.WINDOWOPEN(), std::max(5, warm));
    return 0;
}

}  // namespace

// The offscreen platform's notes on what it cannot do, left out of the figures.
static void Quiet(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (text.startsWith(QLatin1String("This plugin does not support")) ||
        text.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR")))
        return;
    std::fprintf(stderr, "%s\n", qPrintable(text));
    if (type == QtFatalMsg)
        std::abort();
}

int main(int argc, char** argv)
{
    qInstallMessageHandler(Quiet);
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    InstallFieldKinds();
    TimedApplication app(argc, argv);
    APP gui;
    TESTSEAMS::SET(ErrorUi()) = [](const ERRORINFO& e) {
        std::fprintf(stderr, "error: %s\n", qPrintable(e.DESCRIPTION));
        return e.CANDEFAULT ? ErrorChoice::Ignore : ErrorChoice::Quit;
    };
    const QStringList args = QCoreApplication::arguments();
    if (args.value(1) == QLatin1String("--real"))
        return RealProcess(args.value(2), args.value(3).toInt());
    if (args.value(1) == QLatin1String("--bare")) {
        const PaintClock::FIGURES f = BareOpen(QSize(1000, 773));
        std::printf("BARE %.2f %.2f\n", f.painted, f.paintedCpu);
        return 0;
    }
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 9;
    QTemporaryDir dir;
    const QString folder = dir.path() + QStringLiteral("/data");
    if (!REALOPEN::MakeData(folder))
        return 1;
    std::vector<double> first, painted, settled, loaded, paints, cpu, bare, bareCpu;
    for (int r = 0; r < rounds; ++r) {
        // The order alternates from round to round.
        for (int k = 0; k < 2; ++k) {
            if ((k == 0) == (r % 2 == 0)) {
                const CHILDRUN c = RunChild({QStringLiteral("--real"), folder});
                if (!c.ok) {
                    std::fprintf(stderr, "the opening failed\n");
                    return 1;
                }
                first.push_back(c.open.first);
                painted.push_back(c.open.painted);
                settled.push_back(c.open.settled);
                loaded.push_back(c.open.loaded);
                paints.push_back(c.open.paints);
                cpu.push_back(c.open.paintedCpu);
            } else {
                const CHILDRUN c = RunChild({QStringLiteral("--bare")});
                if (c.ok) {
                    bare.push_back(c.bare);
                    bareCpu.push_back(c.bareCpu);
                }
            }
        }
    }
    const double p = Median(painted), b = Median(bare);
    const double fastest = *std::min_element(painted.begin(), painted.end());
    const double slowest = *std::max_element(painted.begin(), painted.end());
    std::printf("bench_open: %s opened from the layout chooser (Open clicked) in a main window just started, "
                "offscreen; medians of %d processes\n",
                qPrintable(kLayout), rounds);
    // The figure the opening is judged by, first and on a line of its own.
    std::printf("  OPEN TO PAINTED     %7.1f ms   median of %d openings, each the first of its process (fastest "
                "%.1f, slowest %.1f); goal under 100 ms: %s\n",
                p, rounds, fastest, slowest, p < 100 ? "met" : "NOT met");
    std::printf("  opening returned    %7.1f ms\n", Median(loaded));
    std::printf("  first change        %7.1f ms\n", Median(first));
    std::printf("  settled             %7.1f ms   (%.0f paint events of the canvas and its objects)\n",
                Median(settled), Median(paints));
    std::printf("  bare Qt window      %7.1f ms   (the same objects as plain widgets, show to painted)\n", b);
    if (b > 0)
        std::printf("  real / bare Qt      %7.2f\n", p / b);
    const double pc = Median(cpu), bc = Median(bareCpu);
    std::printf("  processor time to painted: real %.1f ms, bare Qt %.1f ms, real / bare Qt %.2f\n", pc, bc,
                bc > 0 ? pc / bc : 0.0);
    std::fflush(stdout);
    // The same opening again in one process, and its parts.
    QProcess warm;
    warm.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    warm.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--real"), folder, QString::number(rounds)});
    warm.waitForFinished(600000);
    for (const QString& line : QString::fromLocal8Bit(warm.readAllStandardOutput()).split(QLatin1Char('\n')))
        if (!line.startsWith(QLatin1String("FIGURES")) && !line.isEmpty())
            std::printf("%s\n", qPrintable(line));
    return warm.exitCode();
}
