// A program that ends while SANE's worker is busy (the device list held on
// the worker, as a listing that waits on network time-outs holds it): it
// ends soon, without a crash and with its own exit code, whichever way it
// ends. Each case runs in a child process of this test program.
#include "fixture.h"

#include <gtest/gtest.h>

#include "platform/scan/scan.h"
#include "support/scanhook.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdlib>

namespace {

// How a child ends while the listing is held.
struct EndingCase {
    const char* what;
    const char* how;
    int code;
};

const EndingCase g_endings[] = {
    {"returning from main, the scanner gone before", "closed", 0},
    {"returning from main, the scanner never destroyed", "kept", 0},
    {"exit() with its own code, the scanner alive", "exit", 3},
};

// The child ends in the way its parent names, SANE configured by the
// parent and the listing held for ever.
void EndWhileTheListingIsHeld(const QByteArray& how)
{
    UseGatedHelper();
    ScanTesting::HoldDeviceListing(true);
    bool answered = false;
    if (how == "closed") {
        SCANNER scanner(nullptr, {}, {});
        ASSERT_TRUE(scanner.ISPRESENT());
        scanner.WHENLISTED([&](bool) { answered = true; });
        QCoreApplication::processEvents();
    } else {
        auto* scanner = new SCANNER(nullptr, {}, {});   // as a window the program never closes
        ASSERT_TRUE(scanner->ISPRESENT());
        scanner->WHENLISTED([&](bool) { answered = true; });
        QCoreApplication::processEvents();
        if (how == "exit")
            std::exit(3);
    }
    EXPECT_FALSE(answered);
}

}  // namespace

TEST(ScanEnding, AProgramEndingDuringAHeldListingEndsWithItsOwnCode)
{
    if (const QByteArray how = qgetenv("CVD_SCAN_ENDING_CHILD"); !how.isEmpty()) {
        EndWhileTheListingIsHeld(how);
        return;
    }
    QTemporaryDir config;
    ASSERT_TRUE(config.isValid());
    QFile dll(config.path() + QStringLiteral("/dll.conf"));
    ASSERT_TRUE(dll.open(QIODevice::WriteOnly));
    dll.write("test\n");
    dll.close();
    for (const EndingCase& c : g_endings) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("SANE_CONFIG_DIR"), config.path());
        env.insert(QStringLiteral("CVD_SCAN_ENDING_CHILD"), QString::fromLatin1(c.how));
        QProcess child;
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=ScanEnding.*")});
        ASSERT_TRUE(child.waitForStarted()) << child.errorString().toStdString();
        // A child that waits for the held listing never ends.
        const bool ended = child.waitForFinished(20000);
        if (!ended) {
            child.kill();
            child.waitForFinished();
        }
        EXPECT_TRUE(ended) << c.what << ": the program did not end";
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << c.what;
        EXPECT_EQ(child.exitCode(), c.code) << c.what << "\n" << child.readAll().toStdString();
    }
}
