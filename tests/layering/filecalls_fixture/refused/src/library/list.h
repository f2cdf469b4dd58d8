// A folder listed through Qt past the disk layer.
#pragma once

#include <QStringList>

inline QStringList pictures(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral("*.bmp")});
}
