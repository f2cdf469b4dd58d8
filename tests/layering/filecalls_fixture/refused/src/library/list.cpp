// A folder's listing through Qt.
#include <QDir>

QStringList Listed(const QString& folder)
{
    return QDir(folder).entryList();
}
