// A figure of this process from /proc/self/status, in kB ("VmRSS:" for the
// resident memory now, "VmHWM:" for its peak); 0 when it cannot be read.
#pragma once

#include <QByteArray>
#include <QFile>

inline long ProcStatusKb(const char* key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray k(key);
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(k))
            return line.mid(k.size()).trimmed().split(' ').value(0).toLong();
    return 0;
}
