// Reading a table's records straight from its bytes, for checks made while
// the table is held by a run for itself (no table object may open it then).
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// Records of a dBASE table not marked deleted; -1 when the file cannot be
// read or is shorter than a header.
inline int LiveRecordsOnDisk(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray b = f.readAll();
    if (b.size() < 32)
        return -1;
    auto u = [&](int at, int n) {
        quint32 v = 0;
        for (int i = n - 1; i >= 0; --i)
            v = v * 256 + quint8(b[at + i]);
        return int(v);
    };
    const int count = u(4, 4), header = u(8, 2), length = u(10, 2);
    int live = 0;
    for (int r = 0; r < count && header + (r + 1) * length <= b.size(); ++r)
        live += b[header + r * length] == '*' ? 0 : 1;
    return live;
}
