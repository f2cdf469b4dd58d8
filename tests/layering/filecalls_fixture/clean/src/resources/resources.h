// Reads through Qt, and is allowed to (clean/allowed.txt).
#pragma once

#include <QString>

inline bool template_(const QString& name)
{
    QFile f(QStringLiteral(":/cvd/") + name);
    return f.open(QIODevice::ReadOnly);
}
