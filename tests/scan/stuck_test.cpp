// A scan whose backend does not come back never holds the program: SANE's
// reader-thread code (its test backend's among others) can deadlock in the
// cancel that ends a failed transfer, or leave its process unable to
// allocate, and a device can ignore a cancel. The backend runs in a helper
// process; the acquisition ends that helper when its device has not
// stopped (or let go) a few seconds on, ends with an error, and the next
// scan runs in a helper of its own. No helper outlives the program. Every
// wait here is bounded: a case that would hang runs in a child process of
// this test program, ended and failed when it outlasts its bound, or under
// a watchdog that fails the test program.
#include "fixture.h"

#include <gtest/gtest.h>

#include "platform/gui/gui.h"
#include "platform/scan/scan.h"
#include "platform/scan/testhook_p.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QMouseEvent>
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
// own, one after the other, through the program's own helper: about one in a
// hundred leaves the test backend deadlocked in the cancel that follows, or
// its process unable to allocate (its reader thread cancelled inside
// malloc), more on a busy machine; either used to hold every later scan of
// the program. Every one must end with the transfer's error, and its helper
// with it. An acquisition that has not ended long after the scanner's own
// bound (ShortStopWait) is taken as one that never ends: the child stops
// there and names it, so that a busy machine's many slow endings are not
// taken for a hang and a real one is seen at once.
TEST(ScanStuck, JammedTransfersEachEndWithTheTransferErrorWhateverTheBackendsCancelDoes)
{
    constexpr int kTransfers = 150;
    constexpr auto kNeverEnds = std::chrono::seconds(30);
    if (qEnvironmentVariableIsSet(kChildRole)) {
        ShortStopWait();
        UseProgramsHelper();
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
            EXPECT_EQ(cvd::scan::scanHelpersRunning(), 0) << "transfer " << i;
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
     "cancel: 0 pictures, errors [101], owner enabled, no progress box, 0 helpers running", 0},
    {"Cancel pressed, then exit() with its own code, the scanner alive", "cancel-exit",
     "cancel: 0 pictures, errors [101], owner enabled, no progress box, 0 helpers running", 3},
    {"the program quits during the scan", "quit", "quit: 0 pictures, errors [], owner enabled, no progress box", 0},
};

// The child: one scan whose read and cancel never return, ended by the
// progress box's Cancel or by the program quitting; then the program ends.
void ScanThatNeverStops(const QByteArray& role)
{
    ShortStopWait();
    UseGatedHelper();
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
    // After a quit the helper is ended later (on the scan's bound, or with
    // the program): how many run is not told then.
    std::printf("%s: %d pictures, errors %s, owner %s, %s%s\n", quit ? "quit" : "cancel", pictures,
                qPrintable(Listed(errors)), owner->ISENABLED() ? "enabled" : "disabled",
                ProgressBoxShown() ? "a progress box left" : "no progress box",
                quit ? "" : qPrintable(QStringLiteral(", %1 helpers running").arg(cvd::scan::scanHelpersRunning())));
    std::fflush(stdout);
    if (role == "cancel-exit")
        std::exit(3);
    delete scanner;
}

}  // namespace

// The child's helper, held in its read and its cancel, is ended: by the
// acquisition when Cancel is not honoured, or with the program when the
// program quits during the scan. No helper outlives the child.
TEST(ScanStuck, AScanThatNeverStopsEndsTheAcquisitionAndTheProgramStillEnds)
{
    if (const QByteArray role = qgetenv(kChildRole); !role.isEmpty()) {
        ScanThatNeverStops(role);
        return;
    }
    for (const StuckCase& c : g_stuck) {
        ConfigureSane({}, 1);
        const ChildEnd end = RunChild("ScanStuck.AScanThatNeverStopsEndsTheAcquisitionAndTheProgramStillEnds", c.role, 30);
        EXPECT_TRUE(end.ended) << c.what << ": the program did not end\n" << end.output;
        EXPECT_EQ(end.code, c.code) << c.what << "\n" << end.output;
        EXPECT_NE(end.output.find(c.line), std::string::npos) << c.what << "\n" << end.output;
        const QList<pid_t> helpers = HelperPids();
        EXPECT_FALSE(helpers.isEmpty()) << c.what;
        for (pid_t pid : helpers)
            EXPECT_TRUE(ProcessEnded(pid, 10)) << c.what << ": helper " << pid << " outlived the program";
    }
}

namespace {

// A helper whose backend hangs in one call, and the scan's end.
struct HungCase {
    const char* what;
    QStringList conf;   // the test backend's settings
    const char* held;   // the call that never returns
    bool cancel;        // Cancel is pressed once the call is reached
    int pictures;
    QList<int> errors;
};

}  // namespace

// A backend that hangs holds only its helper: the acquisition ends the
// helper when the device has not stopped or let go in time, ends with what
// the scan came to, and the next scan, of the same device, works at once.
// While the scan waits after Cancel, the progress box says what it waits for.
TEST(ScanStuck, AHelperWhoseBackendHangsIsEndedAndTheNextScanOfTheDeviceWorks)
{
    const HungCase cases[] = {
        {"a start that never returns, cancelled", {}, "sane_start", true, 0, {SCANERRORTRANSFER}},
        {"a jammed transfer whose cancel never returns", {QStringLiteral("read-status-code \"SANE_STATUS_JAMMED\"")},
         "sane_cancel", false, 0, {SCANERRORTRANSFER}},
        {"a scan whose device never closes", {}, "sane_close", false, 1, {}},
    };
    Watchdog dog(120, "a scan whose backend hangs");
    for (const HungCase& c : cases) {
        ConfigureSane(c.conf, 1);
        ShortStopWait();
        HoldBackendCalls({QString::fromLatin1(c.held)});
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
            if (c.cancel && Entered(c.held) && texts.contains(QStringLiteral("Scanning picture 1 . . .")))
                scanner.CANCEL();
        });
        cancel.start();
        EXPECT_EQ(scanner.ACQUIRE(), c.pictures) << c.what;
        cancel.stop();
        EXPECT_TRUE(Entered(c.held)) << c.what;
        if (c.cancel) {
            EXPECT_TRUE(texts.contains(QStringLiteral("Stopping the scanner . . ."))) << texts.join(" | ").toStdString();
            EXPECT_EQ(scanner.LASTSTATUS(), QStringLiteral("the scanner did not stop when the scan was cancelled"));
        }
        EXPECT_EQ(pictures, c.pictures) << c.what;
        EXPECT_EQ(errors, c.errors) << c.what << ": " << scanner.LASTSTATUS().toStdString();
        EXPECT_FALSE(scanner.ISACQUIRING()) << c.what;
        EXPECT_EQ(cvd::scan::scanHelpersRunning(), 0) << c.what;
        const QList<pid_t> helpers = HelperPids();
        for (pid_t pid : helpers)
            EXPECT_TRUE(ProcessEnded(pid, 0)) << c.what << ": helper " << pid << " still runs";

        // The same device again, nothing held.
        ConfigureSane({}, 1);
        errors.clear();
        pictures = 0;
        EXPECT_EQ(scanner.ACQUIRE(), 1) << c.what;
        EXPECT_EQ(pictures, 1) << c.what;
        EXPECT_TRUE(errors.isEmpty()) << c.what << ": " << scanner.LASTSTATUS().toStdString();
    }
}

namespace {

// A left press and release in the middle of a widget, posted to the event
// queue as the window system delivers a click.
void PostClickOn(QWidget* w)
{
    const QPointF at = QRectF(w->rect()).center();
    const QPointF global = w->mapToGlobal(at);
    QCoreApplication::postEvent(w, new QMouseEvent(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton,
                                                   Qt::NoModifier));
    QCoreApplication::postEvent(w, new QMouseEvent(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton,
                                                   Qt::NoModifier));
}

// How the wait for a device list that never comes ends.
enum class ListingEnd { CancelClicked, CancelCalled, WaitPassed };

// No listing has a helper running any more, waited for up to `seconds`: a
// listing given up ends its helper on the scanner's worker, after the wait
// for it has returned.
bool ListingHelpersEnded(int seconds)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (cvd::scan::listingHelpersRunning() != 0) {
        if (std::chrono::steady_clock::now() >= until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

struct ListingCase {
    const char* what;
    ListingEnd how;
    QList<int> errors;
    const char* status;
};

}  // namespace

// A backend whose device search never returns (a USB device in a bad state,
// a network backend waiting on a host) holds only its listing helper. A scan
// asked for meanwhile waits for the list with the owner disabled and a box
// up whose Cancel is taken; Cancel ends the wait at once, with nothing
// reported, and a list that has not come within the list wait is given up
// and told. Either way the listing's helper is ended, the owner takes input
// again, and the next scan, its device answering, lists anew and scans.
// The helper never answers, so how long the wait is decides nothing here.
TEST(ScanStuck, ADeviceSearchThatNeverAnswersEndsOnCancelOrOnTheListWaitWithItsHelper)
{
    const ListingCase cases[] = {
        {"its box's Cancel clicked", ListingEnd::CancelClicked, {}, "the search for scanners was cancelled"},
        {"CANCEL called", ListingEnd::CancelCalled, {}, "the search for scanners was cancelled"},
        {"the list wait passed", ListingEnd::WaitPassed, {SCANERRORNOMANAGER}, "no scanner answered within 0.05 seconds"},
    };
    Watchdog dog(60, "a scan whose device search never answers");
    for (const ListingCase& c : cases) {
        ConfigureSane({}, 1);
        HoldBackendCalls({QStringLiteral("sane_get_devices")});
        // Only a wait that is meant to pass is short.
        TESTSEAMS::SET(cvd::scan::ScanListWaitMs()) = c.how == ListingEnd::WaitPassed ? 50 : 600000;
        OWNED<DIALOGWINDOW> owner = MAKEOWNED<DIALOGWINDOW>(nullptr, QStringLiteral("DlgRename"), false);
        owner->SHOW();
        QList<int> errors;
        int pictures = 0;
        SCANNER scanner(owner.GET(), [&](const PACKEDDIB&) { ++pictures; }, [&](int e) { errors << e; });
        bool acted = false, ownerDisabled = false;
        QString text;
        QTimer act;
        act.setInterval(20);
        QObject::connect(&act, &QTimer::timeout, [&] {
            if (acted || c.how == ListingEnd::WaitPassed || !Entered("sane_get_devices"))
                return;
            QPushButton* cancel = ProgressCancelButton();
            if (!cancel)
                return;
            acted = true;
            text = ProgressText();
            ownerDisabled = !owner->ISENABLED();
            if (c.how == ListingEnd::CancelClicked)
                PostClickOn(cancel);
            else
                scanner.CANCEL();
        });
        act.start();
        EXPECT_EQ(scanner.ACQUIRE(), 0) << c.what;
        act.stop();
        if (c.how != ListingEnd::WaitPassed) {
            EXPECT_TRUE(Entered("sane_get_devices")) << c.what;
            EXPECT_TRUE(acted) << c.what;
            EXPECT_EQ(text, QStringLiteral("Looking for scanners . . .")) << c.what;
            EXPECT_TRUE(ownerDisabled) << c.what;
        }
        EXPECT_EQ(errors, c.errors) << c.what;
        EXPECT_EQ(scanner.LASTSTATUS(), QString::fromLatin1(c.status)) << c.what;
        EXPECT_EQ(pictures, 0) << c.what;
        EXPECT_TRUE(owner->ISENABLED()) << c.what;
        EXPECT_FALSE(ProgressBoxShown()) << c.what;
        EXPECT_FALSE(scanner.ISACQUIRING()) << c.what;
        // The listing's helper is ended (a list wait may pass before it has
        // left its mark: it is counted all the same).
        EXPECT_TRUE(ListingHelpersEnded(30)) << c.what;
        const QList<pid_t> helpers = HelperPids();
        EXPECT_LE(helpers.size(), 1) << c.what;
        for (pid_t pid : helpers)
            EXPECT_TRUE(ProcessEnded(pid, 0)) << c.what << ": the listing's helper " << pid << " still runs";

        // The device answers now: the next scan lists anew and scans.
        HoldBackendCalls({});
        TESTSEAMS::SET(cvd::scan::ScanListWaitMs()) = 600000;
        errors.clear();
        EXPECT_EQ(scanner.ACQUIRE(), 1) << c.what;
        EXPECT_EQ(pictures, 1) << c.what;
        EXPECT_TRUE(errors.isEmpty()) << c.what << ": " << scanner.LASTSTATUS().toStdString();
        EXPECT_TRUE(owner->ISENABLED()) << c.what;
    }
}
