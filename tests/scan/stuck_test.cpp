// A scan whose backend does not come back never holds the program: SANE's
// reader-thread code (its test backend's among others) can deadlock in the
// cancel that ends a failed transfer, and a device can ignore a cancel.
// The acquisition then ends with an error a few seconds on, the scan's
// thread is left inside its backend owning what it uses, and the program
// still ends at once. Every wait here is bounded: a case that would hang
// runs in a child process of this test program, ended and failed when it
// outlasts its bound, or under a watchdog that fails the test program.
#include "fixture.h"

#include <gtest/gtest.h>

#include "platform/gui/gui.h"
#include "platform/scan/scan.h"
#include "platform/scan/testhook_p.h"
#include "support/seams.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <set>
#include <string>
#include <thread>

namespace {

// The backend gate: a call named as held does not return until it is let go.
struct BackendGate {
    std::mutex mutex;
    std::condition_variable changed;
    std::set<std::string> held;
    std::set<std::string> entered;
};

// Never destroyed: a scan's thread may still wait in it as the program ends.
BackendGate& Gate()
{
    static BackendGate* const g = new BackendGate;
    return *g;
}

void AtBackendCall(const char* call)
{
    BackendGate& g = Gate();
    std::unique_lock<std::mutex> lock(g.mutex);
    g.entered.insert(call);
    g.changed.notify_all();
    g.changed.wait(lock, [&g, call] { return g.held.count(call) == 0; });
}

// Holds these calls (none: lets every held call go on).
void HoldBackendCalls(std::set<std::string> calls)
{
    BackendGate& g = Gate();
    {
        std::lock_guard<std::mutex> lock(g.mutex);
        g.held = std::move(calls);
        g.changed.notify_all();
    }
    TESTSEAMS::SET(cvd::scan::ScanBackendGate()) = &AtBackendCall;
}

bool Entered(const char* call)
{
    BackendGate& g = Gate();
    std::lock_guard<std::mutex> lock(g.mutex);
    return g.entered.count(call) > 0;
}

// Fails the test program when the scope it guards outlasts its bound, so a
// wait that would hang fails instead.
class Watchdog {
public:
    Watchdog(int seconds, const char* what)
        : thread_([this, seconds, what] {
              std::unique_lock<std::mutex> lock(mutex_);
              if (!changed_.wait_for(lock, std::chrono::seconds(seconds), [this] { return done_; })) {
                  std::fprintf(stderr, "FAILED: %s did not end within %d seconds\n", what, seconds);
                  std::fflush(nullptr);
                  std::_Exit(1);
              }
          })
    {
    }
    ~Watchdog()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            done_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool done_ = false;
    std::thread thread_;
};

// The scanner's wait for a device to stop after a cancel, or to let go once
// its transfer is over, shortened from its 3 s: each device here is one that
// never stops, and the acquisition ends on the bound whatever its length.
void ShortStopWait()
{
    TESTSEAMS::SET(cvd::scan::ScanStopWaitMs()) = 400;
}

const char* const kChildRole = "CVD_SCAN_STUCK_CHILD";

struct ChildEnd {
    bool ended;
    int code;
    std::string output;
};

// Runs one test of this program in a child process in the given role; a
// child still running after `seconds` is ended.
ChildEnd RunChild(const char* test, const char* role, int seconds)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kChildRole), QString::fromLatin1(role));
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=%1").arg(test)});
    if (!child.waitForStarted(30000))
        return {false, -1, child.errorString().toStdString()};
    const bool ended = child.waitForFinished(seconds * 1000);
    if (!ended) {
        child.kill();
        child.waitForFinished(10000);
    }
    return {ended, child.exitCode(), child.readAll().toStdString()};
}

// The progress box's Cancel button, when the box is up.
QPushButton* ProgressCancelButton()
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isVisible() || w->windowTitle() != QLatin1String("Scanning"))
            continue;
        for (QPushButton* b : w->findChildren<QPushButton*>())
            if (b->text() == QLatin1String("&Cancel"))
                return b;
    }
    return nullptr;
}

// The progress box's text, "" when the box is not up.
QString ProgressText()
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isVisible() || w->windowTitle() != QLatin1String("Scanning"))
            continue;
        for (QLabel* l : w->findChildren<QLabel*>())
            if (!l->text().isEmpty())
                return l->text();
    }
    return QString();
}

bool ProgressBoxShown()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowTitle() == QLatin1String("Scanning"))
            return true;
    return false;
}

QString Listed(const QList<int>& numbers)
{
    QStringList t;
    for (int n : numbers)
        t << QString::number(n);
    return QLatin1Char('[') + t.join(QLatin1Char(',')) + QLatin1Char(']');
}

}  // namespace

// Each transfer fails at its first read (a paper jam) on a device of its
// own, one after the other: about one in a hundred leaves the test backend
// deadlocked in the cancel that follows (more on a busy machine), which used
// to hold the acquisition for ever. Every one must end with the transfer's
// error. An acquisition that has not ended long after the scanner's own
// bound (ShortStopWait) is taken as one that never ends: the child stops
// there and names it, so that a busy machine's many slow endings are not
// taken for a hang and a real one is seen at once.
TEST(ScanStuck, JammedTransfersEachEndWithTheTransferErrorWhateverTheBackendsCancelDoes)
{
    constexpr int kTransfers = 150;
    constexpr auto kNeverEnds = std::chrono::seconds(30);
    if (qEnvironmentVariableIsSet(kChildRole)) {
        ShortStopWait();
        QList<int> errors;
        int pictures = 0;
        SCANNER scanner(nullptr, [&](const PACKEDDIB&) { ++pictures; }, [&](int e) { errors << e; });
        ASSERT_EQ(scanner.SOURCES().size(), kTransfers);
        // The watch over the acquisition under way.
        std::mutex watchMutex;
        std::condition_variable watchChanged;
        int watched = -1;
        bool done = false;
        auto since = std::chrono::steady_clock::now();
        std::thread watch([&] {
            std::unique_lock<std::mutex> lock(watchMutex);
            while (!done) {
                watchChanged.wait_for(lock, std::chrono::milliseconds(200));
                if (watched >= 0 && std::chrono::steady_clock::now() - since > kNeverEnds) {
                    std::printf("transfer %d: the acquisition did not end\n", watched);
                    std::fflush(stdout);
                    std::_Exit(3);
                }
            }
        });
        auto watchTransfer = [&](int i) {
            std::lock_guard<std::mutex> lock(watchMutex);
            watched = i;
            since = std::chrono::steady_clock::now();
        };
        for (int i = 0; i < kTransfers; ++i) {
            errors.clear();
            scanner.SETSOURCE(QStringLiteral("test:%1").arg(i));
            watchTransfer(i);
            const int started = scanner.ACQUIRE();
            watchTransfer(-1);
            EXPECT_EQ(started, 0) << "transfer " << i;
            EXPECT_EQ(errors, QList<int>{SCANERRORTRANSFER})
                << "transfer " << i << ": " << scanner.LASTSTATUS().toStdString();
            EXPECT_FALSE(scanner.ISACQUIRING());
            if (::testing::Test::HasFailure())
                break;
        }
        {
            std::lock_guard<std::mutex> lock(watchMutex);
            done = true;
        }
        watchChanged.notify_all();
        watch.join();
        EXPECT_EQ(pictures, 0);
        std::printf("%d of %d jammed transfers left the backend hanging in its cancel\n",
                    cvd::scan::scansInsideSane(), kTransfers);
        return;
    }
    ConfigureSane({QStringLiteral("read-status-code \"SANE_STATUS_JAMMED\"")}, kTransfers);
    // The child ends each acquisition it watches; this bound only catches a
    // child that hangs elsewhere (its start, its end).
    const ChildEnd end =
        RunChild("ScanStuck.JammedTransfersEachEndWithTheTransferErrorWhateverTheBackendsCancelDoes", "jammed", 540);
    std::printf("%s", end.output.c_str());
    EXPECT_TRUE(end.ended) << "an acquisition did not end";
    EXPECT_EQ(end.code, 0);
    EXPECT_NE(end.output.find("[  PASSED  ] 1 test"), std::string::npos);
}

namespace {

// A scan whose device never answers its read nor its cancel, and how the
// child program ends after it.
struct StuckCase {
    const char* what;
    const char* role;
    const char* line;   // what the child reports of the acquisition
    int code;
};

const StuckCase g_stuck[] = {
    {"Cancel pressed, then the program returns from main, the scanner gone", "cancel-closed",
     "cancel: 0 pictures, errors [101], owner enabled, no progress box, 1 scan inside SANE", 0},
    {"Cancel pressed, then exit() with its own code, the scanner alive", "cancel-exit",
     "cancel: 0 pictures, errors [101], owner enabled, no progress box, 1 scan inside SANE", 3},
    {"the program quits during the scan", "quit",
     "quit: 0 pictures, errors [], owner enabled, no progress box, 1 scan inside SANE", 0},
};

// The child: one scan whose read and cancel never return, ended by the
// progress box's Cancel or by the program quitting; then the program ends.
void ScanThatNeverStops(const QByteArray& role)
{
    ShortStopWait();
    HoldBackendCalls({"sane_read", "sane_cancel"});
    OWNED<DIALOGWINDOW> owner = MAKEOWNED<DIALOGWINDOW>(nullptr, QStringLiteral("DlgRename"), false);
    owner->SHOW();
    QList<int> errors;
    int pictures = 0;
    auto* scanner = new SCANNER(owner.GET(), [&](const PACKEDDIB&) { ++pictures; }, [&](int e) { errors << e; });
    const bool quit = role == "quit";
    bool acted = false;
    QTimer act;
    act.setInterval(20);
    QObject::connect(&act, &QTimer::timeout, [&] {
        if (acted || !Entered("sane_read"))
            return;
        if (quit) {
            acted = true;
            QCoreApplication::exit(0);
        } else if (QPushButton* cancel = ProgressCancelButton()) {
            acted = true;
            cancel->click();
        }
    });
    act.start();
    if (quit) {
        // The scan runs inside the program's own event loop.
        QTimer::singleShot(0, [scanner] { scanner->ACQUIRE(); });
        QCoreApplication::exec();
    } else {
        scanner->ACQUIRE();
    }
    act.stop();
    std::printf("%s: %d pictures, errors %s, owner %s, %s, %d scan inside SANE\n", quit ? "quit" : "cancel", pictures,
                qPrintable(Listed(errors)), owner->ISENABLED() ? "enabled" : "disabled",
                ProgressBoxShown() ? "a progress box left" : "no progress box", cvd::scan::scansInsideSane());
    std::fflush(stdout);
    if (role == "cancel-exit")
        std::exit(3);
    delete scanner;
}

}  // namespace

TEST(ScanStuck, AScanThatNeverStopsEndsTheAcquisitionAndTheProgramStillEnds)
{
    if (const QByteArray role = qgetenv(kChildRole); !role.isEmpty()) {
        ScanThatNeverStops(role);
        return;
    }
    ConfigureSane({}, 1);
    for (const StuckCase& c : g_stuck) {
        const ChildEnd end = RunChild("ScanStuck.AScanThatNeverStopsEndsTheAcquisitionAndTheProgramStillEnds", c.role, 30);
        EXPECT_TRUE(end.ended) << c.what << ": the program did not end\n" << end.output;
        EXPECT_EQ(end.code, c.code) << c.what << "\n" << end.output;
        EXPECT_NE(end.output.find(c.line), std::string::npos) << c.what << "\n" << end.output;
    }
}

// A scan left inside its backend owns what it uses: when the backend comes
// back it ends by itself and lets SANE go, and the next scan works. Here the
// device never starts the sheet (no backend thread is under way, so SANE's
// test backend has nothing to deadlock on when it comes back). While the
// scan waits, the progress box says what it waits for.
TEST(ScanStuck, AScanLeftInsideItsBackendEndsWhenTheBackendComesBack)
{
    ConfigureSane({}, 1);
    Watchdog dog(90, "a scan whose backend did not stop");
    ShortStopWait();
    HoldBackendCalls({"sane_start"});
    QList<int> errors;
    int pictures = 0;
    SCANNER scanner(nullptr, [&](const PACKEDDIB&) { ++pictures; }, [&](int e) { errors << e; });
    // Cancelled once the box says the picture is being scanned; the texts
    // the box shows are kept.
    QStringList texts;
    QTimer cancel;
    cancel.setInterval(20);
    QObject::connect(&cancel, &QTimer::timeout, [&] {
        const QString text = ProgressText();
        if (!text.isEmpty() && !texts.contains(text))
            texts << text;
        if (Entered("sane_start") && texts.contains(QStringLiteral("Scanning picture 1 . . .")))
            scanner.CANCEL();
    });
    cancel.start();
    EXPECT_EQ(scanner.ACQUIRE(), 0);
    cancel.stop();
    EXPECT_TRUE(texts.contains(QStringLiteral("Stopping the scanner . . ."))) << texts.join(" | ").toStdString();
    EXPECT_EQ(errors, QList<int>{SCANERRORTRANSFER});
    EXPECT_FALSE(scanner.LASTSTATUS().isEmpty());
    EXPECT_FALSE(scanner.ISACQUIRING());
    EXPECT_EQ(cvd::scan::scansInsideSane(), 1);

    HoldBackendCalls({});
    while (cvd::scan::scansInsideSane() > 0) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(10);
    }
    errors.clear();
    EXPECT_EQ(scanner.ACQUIRE(), 1);
    EXPECT_EQ(pictures, 1);
    EXPECT_TRUE(errors.isEmpty()) << scanner.LASTSTATUS().toStdString();
}
