// Lookup of the embedded resources by kind and name.
#include "resources/resources.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

// Registers the embedded resource collection once per run; both lookups call it before reading the
// ":/cvd/" tree.
static void initResources()
{
    static bool done = false;
    if (!done) {
        Q_INIT_RESOURCE(cvd_resources);
        done = true;
    }
}

static QString folderOf(const QString& kind)
{
    // The kind is trimmed and lower-cased, so " Menus" and "menus" both read ":/cvd/menus".
    return QStringLiteral(":/cvd/") + kind.trimmed().toLower();
}

QStringList ResourceNames(const QString& kind)
{
    initResources();
    QStringList names;
    const QFileInfoList files = QDir(folderOf(kind)).entryInfoList(QDir::Files, QDir::Name);
    for (const QFileInfo& f : files)
        names << f.completeBaseName();
    return names;
}

bool ResourceText(const QString& kind, const QString& name, QString* text)
{
    initResources();
    const QString wanted = name.trimmed();
    if (wanted.isEmpty())
        return false;
    const QFileInfoList files = QDir(folderOf(kind)).entryInfoList(QDir::Files, QDir::Name);
    for (const QFileInfo& f : files) {
        // Files are walked in name order, and the first whose base name matches without regard to
        // case wins; if that one cannot be opened the result is false, and no later match is
        // tried.
        if (f.completeBaseName().compare(wanted, Qt::CaseInsensitive) != 0)
            continue;
        QFile file(f.filePath());
        if (!file.open(QIODevice::ReadOnly))
            return false;
        *text = QString::fromUtf8(file.readAll());
        return true;
    }
    return false;
}
