// Shared helpers of the scanner's tests: SANE configured with only its test
// backend, and the scanning helper the scanner starts.
#pragma once

#include "platform/scan/testhook_p.h"
#include "support/seams.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <thread>

// The scanner starts the tests' helper: the program's helper with a gate
// before each backend call (tests/scan/helper), which holds the calls named
// by HoldBackendCalls and marks each call reached.
inline void UseGatedHelper()
{
    TESTSEAMS::SET(cvd::scan::ScanHelperPath()) = QStringLiteral(CVD_SCAN_GATED_HELPER);
}

// The scanner starts the program's own helper, as the program does.
inline void UseProgramsHelper()
{
    TESTSEAMS::SET(cvd::scan::ScanHelperPath()) = QStringLiteral(CVD_SCAN_HELPER);
}

// The helpers started from now on (in this process and its children) hold
// these backend calls for ever: a backend that hangs in them.
inline void HoldBackendCalls(const QStringList& calls)
{
    ::setenv("CVD_SCAN_TEST_HOLD", calls.join(QLatin1Char(',')).toLatin1().constData(), 1);
}

// The folder where the gated helpers leave their marks: a file for each
// backend call reached, and "pid-<id>" for each helper started; a child
// process of a test keeps its parent's. Emptied by ConfigureSane.
inline QString MarksFolder()
{
    static const QString path = [] {
        if (const QString inherited = qEnvironmentVariable("CVD_SCAN_TEST_MARKS"); !inherited.isEmpty())
            return inherited;
        static QTemporaryDir folder;
        ::setenv("CVD_SCAN_TEST_MARKS", folder.path().toLocal8Bit().constData(), 1);
        return folder.path();
    }();
    return path;
}

inline void ClearMarks()
{
    QDir marks(MarksFolder());
    for (const QString& name : marks.entryList(QDir::Files))
        marks.remove(name);
}

// A helper has reached this backend call.
inline bool Entered(const char* call)
{
    return QFile::exists(MarksFolder() + QLatin1Char('/') + QLatin1String(call));
}

// The process ids of the helpers started since the marks were cleared.
inline QList<pid_t> HelperPids()
{
    QList<pid_t> pids;
    for (const QString& name : QDir(MarksFolder()).entryList({QStringLiteral("pid-*")}, QDir::Files))
        pids << pid_t(name.mid(4).toInt());
    return pids;
}

// The process has ended (gone, or dead and not yet waited for by its new
// parent), waited for up to `seconds`.
inline bool ProcessEnded(pid_t pid, int seconds)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    for (;;) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            return true;
        const QByteArray line = stat.readAll();
        const qsizetype close = line.lastIndexOf(')');
        if (close > 0 && line.size() > close + 2 && (line[close + 2] == 'Z' || line[close + 2] == 'X'))
            return true;
        if (std::chrono::steady_clock::now() >= until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// A request gate (cvd::scan::ScanRequestGate) that lets a scan's request go
// to its helper only once the helper has ended (or 30 s on): the helper's
// answer is then all there is, and the request finds no one to take it.
inline void SendOnlyToAnEndedHelper(pid_t helper)
{
    ProcessEnded(helper, 30);
}

// SANE with only its test backend offering `devices` devices, these lines
// added to the backend's own settings, read by the gated helper with no call
// held and its marks cleared. One folder serves every test of the program,
// its files written anew each time.
inline void ConfigureSane(const QStringList& extra, int devices = 2)
{
    static QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QFile dll(folder.path() + QStringLiteral("/dll.conf"));
    ASSERT_TRUE(dll.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // No device: no backend at all (the test backend itself cannot be told
    // to offer none).
    if (devices > 0)
        dll.write("test\n");
    dll.close();
    QFile conf(folder.path() + QStringLiteral("/test.conf"));
    ASSERT_TRUE(conf.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QStringList lines = {QStringLiteral("number_of_devices %1").arg(devices), QStringLiteral("resolution 25.0"),
                         QStringLiteral("br_x 40.0"), QStringLiteral("br_y 20.0")};
    lines << extra;
    conf.write(lines.join(QLatin1Char('\n')).toLatin1() + '\n');
    conf.close();
    ::setenv("SANE_CONFIG_DIR", folder.path().toLocal8Bit().constData(), 1);
    UseGatedHelper();
    HoldBackendCalls({});
    ClearMarks();
}
