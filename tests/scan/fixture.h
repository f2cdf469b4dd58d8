// Shared helpers of the scanner's tests: SANE configured with only its test
// backend.
#pragma once

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

// SANE with only its test backend offering `devices` devices, these lines
// added to the backend's own settings. SANE reads SANE_CONFIG_DIR once per
// process: one folder serves every test of the program, its files written
// anew each time.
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
}
