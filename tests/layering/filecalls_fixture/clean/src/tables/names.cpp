// A source that makes no file call.
#include <QString>

QString UpperName(const QString& name)
{
    return name.toUpper();
}
