// Settings kept in a file by Qt.
#include <QSettings>

QVariant Setting(const QString& file)
{
    QSettings settings(file, QSettings::IniFormat);
    return settings.value(QStringLiteral("key"));
}
