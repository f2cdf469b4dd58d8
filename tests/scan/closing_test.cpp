// A window that owns its scanner, as the layout window does, ended while its
// acquisition runs: by its close sequence, by its holder, or with only its
// scanner destroyed. The acquisition ends at once without calling anything
// more, and nothing is freed under it: the window object is freed only once
// the acquisition has returned to the window's own code. Run under
// AddressSanitizer, a use of freed memory is a failure.
#include "fixture.h"

#include <gtest/gtest.h>

#include "platform/gui/gui.h"
#include "platform/scan/scan.h"
#include "support/scripted.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <cstdlib>
#include <functional>
#include <memory>

namespace {

// SANE with its test backend only, each buffer slow: one scan takes over a
// second.
void ConfigureSlowScan()
{
    ConfigureSane({QStringLiteral("read-limit true"), QStringLiteral("read-limit-size 64"),
                   QStringLiteral("read-delay true"), QStringLiteral("read-delay-duration 100000")},
                  2);
}

// The window: its scanner hands pictures and errors to the window's own
// members, and its scan goes on with the window's members once the
// acquisition returns.
class ScanningWindow : public DIALOGWINDOW {
public:
    explicit ScanningWindow(int* freed) : DIALOGWINDOW(nullptr, QStringLiteral("DlgRename"), false), freed_(freed)
    {
        scanner = std::make_unique<SCANNER>(
            this, [this](const PACKEDDIB&) { ++pictures; }, [this](int e) { errors << e; });
    }
    ~ScanningWindow() override { ++*freed_; }

    int Scan()
    {
        scanning = true;
        const int delivered = scanner->ACQUIRE();
        scanning = false;
        ++scans;
        return delivered;
    }

    std::unique_ptr<SCANNER> scanner;
    int pictures = 0;
    QList<int> errors;
    bool scanning = false;
    int scans = 0;

private:
    int* freed_;
};

void RunEvents()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

TEST(ScanClosing, AWindowEndedDuringItsScanEndsTheScanAndIsFreedOnlyAfterIt)
{
    ConfigureSlowScan();
    ScriptedGui scripted;
    struct Case {
        const char* what;
        // Ends the window (or its scanner) while the scan runs; the holder
        // is the OWNED the window was made in, or empty for a window that
        // frees itself.
        std::function<void(OWNED<ScanningWindow>& holder, ScanningWindow* w)> end;
        bool detached;     // the window frees itself once destroyed
        bool windowEnds;   // the window itself ends, not only its scanner
    };
    const Case cases[] = {
        {"closed by the user (close sequence)", [](OWNED<ScanningWindow>&, ScanningWindow* w) { w->CLOSEWINDOW(); },
         true, true},
        {"ended as Close all ends windows", [](OWNED<ScanningWindow>&, ScanningWindow* w) { w->DESTROY(); }, true,
         true},
        {"ended and freed by its holder", [](OWNED<ScanningWindow>& holder, ScanningWindow*) { holder.RESET(); },
         false, true},
        {"only its scanner destroyed", [](OWNED<ScanningWindow>&, ScanningWindow* w) { w->scanner.reset(); }, false,
         false},
    };
    for (const Case& c : cases) {
        int freed = 0;
        OWNED<ScanningWindow> holder = MAKEOWNED<ScanningWindow>(&freed);
        holder->SHOW();
        ScanningWindow* w = c.detached ? holder.DETACH() : holder.GET();
        bool ended = false;
        QTimer during;
        during.setInterval(20);
        QObject::connect(&during, &QTimer::timeout, [&] {
            if (ended || !w->scanner || !w->scanner->ISACQUIRING())
                return;
            ended = true;
            c.end(holder, w);
        });
        during.start();
        EXPECT_EQ(w->Scan(), 0) << c.what;
        during.stop();
        // Back in the window's own code: the object is still there.
        EXPECT_TRUE(ended) << c.what;
        EXPECT_EQ(freed, 0) << c.what;
        EXPECT_EQ(w->scans, 1) << c.what;
        EXPECT_FALSE(w->scanning) << c.what;
        EXPECT_EQ(w->pictures, 0) << c.what;
        EXPECT_TRUE(w->errors.isEmpty()) << c.what << " " << w->errors.value(0);
        if (c.windowEnds) {
            EXPECT_TRUE(w->ISDESTROYED()) << c.what;
        } else {
            EXPECT_FALSE(w->ISDESTROYED()) << c.what;
            EXPECT_TRUE(w->ISENABLED()) << c.what;
        }
        // Freed once the message loop has control again (or by its holder).
        RunEvents();
        if (!c.windowEnds)
            holder.RESET();
        EXPECT_EQ(freed, 1) << c.what;
    }
}

