// A look at a file through Qt's file information.
#include <QFileInfo>

qint64 SizeOf(const QString& name)
{
    return QFileInfo(name).size();
}
