// The fixture's allowed source: it reads through Qt itself.
#include <QFile>

bool ResourcePresent(const QString& name)
{
    return QFile::exists(name);
}
