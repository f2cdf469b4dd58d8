// A file opened and read through Qt.
#include <QFile>

QByteArray ReadAll(const QString& name)
{
    QFile f(name);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}
