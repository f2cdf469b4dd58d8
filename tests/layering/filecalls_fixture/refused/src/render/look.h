// A look through Qt past the disk layer.
#pragma once

#include <QString>

inline bool pictureThere(const QString& path)
{
    return QFileInfo::exists(path);
}
