// Names taken apart as Qt's QFileInfo takes them (it makes no call on the
// disk for these).
#include "platform/disk/names.h"

#include <QFileInfo>

namespace disk {

QString NameOf(const QString& path)
{
    return QFileInfo(path).fileName();
}

QString BaseNameOf(const QString& path)
{
    return QFileInfo(path).completeBaseName();
}

QString SuffixOf(const QString& path)
{
    return QFileInfo(path).suffix();
}

QString FolderOf(const QString& path)
{
    return QFileInfo(path).absolutePath();
}

QString AbsoluteOf(const QString& path)
{
    return QFileInfo(path).absoluteFilePath();
}

bool IsAbsolute(const QString& path)
{
    return QFileInfo(path).isAbsolute();
}

} // namespace disk
