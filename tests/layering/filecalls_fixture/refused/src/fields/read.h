// A file opened through Qt past the disk layer.
#pragma once

#include <QByteArray>

inline QByteArray head(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.read(128) : QByteArray();
}
