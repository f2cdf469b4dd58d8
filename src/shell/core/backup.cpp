#include "shell/core/backup.h"

#include "platform/files/files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <sys/stat.h>

namespace {

QString withSeparator(const QString& folder)
{
    if (folder.isEmpty() || folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\')))
        return folder;
    return folder + QLatin1Char('/');
}

QString folderOrData(const QString& folder)
{
    return folder.trimmed().isEmpty() ? DataFolder() : withSeparator(folder.trimmed());
}

// The folder as it exists (letter case found as the file layer finds names),
// without its final separator.
QString resolvedFolder(const QString& folder)
{
    QString f = folder.trimmed();
    while (f.size() > 1 && (f.endsWith(QLatin1Char('/')) || f.endsWith(QLatin1Char('\\'))))
        f.chop(1);
    if (f.isEmpty() || IsForeignPath(f))
        return QString();
    return ResolvePath(f);
}

bool isRequired(const QString& name)
{
    const QString upper = name.toUpper();
    return upper == QLatin1String("LAYOUT.DBF") || upper == QLatin1String("LAYOUT.DBT")
           || upper == QLatin1String("FORMATS.DBF");
}

// The path a file of that name takes in a folder: the existing file of any
// letter case, else the name as given.
QString target(const QString& folder, const QString& name) { return ResolvePath(withSeparator(folder) + name); }

} // namespace

QStringList RequiredDataFiles()
{
    return {QStringLiteral("formats.dbf"), QStringLiteral("layout.dbf"), QStringLiteral("layout.dbt")};
}

QStringList _GETFILES(const QString& folder)
{
    const QString dir = folderOrData(folder);
    const QStringList names = DirectoryList(dir, QStringLiteral("*.dbf")) + DirectoryList(dir, QStringLiteral("*.dbt"));
    QStringList out;
    for (const QString& name : names)
        if (!isRequired(name) && FileExists(dir + name))
            out << name;
    return out;
}

bool NEWERDATE(const QString& file1, const QString& file2)
{
    if (!FileExists(file1) || !FileExists(file2))
        return false;
    const FILESPEC a(ResolvePath(file1)), b(ResolvePath(file2));
    const QDate d1 = a.DATECHANGED(), d2 = b.DATECHANGED();
    if (!d1.isValid() || !d2.isValid())
        return false;
    if (d1 != d2)
        return d1 > d2;
    return a.TIMECHANGED() > b.TIMECHANGED();
}

QString ChosenFolderText(const QString& answer)
{
    return withSeparator(answer.trimmed());
}

bool SameFolder(const QString& a, const QString& b)
{
    const QString pa = resolvedFolder(a), pb = resolvedFolder(b);
    if (pa.isEmpty() || pb.isEmpty())
        return false;
    struct stat sa, sb;
    if (::stat(QFile::encodeName(pa).constData(), &sa) != 0 || ::stat(QFile::encodeName(pb).constData(), &sb) != 0)
        return false;
    return S_ISDIR(sa.st_mode) && S_ISDIR(sb.st_mode) && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

QString MissingRequiredFile(const QString& folder)
{
    const QString dir = folderOrData(folder);
    for (const QString& name : RequiredDataFiles())
        if (!FileExists(dir + name))
            return name;
    return QString();
}

bool CopyDataFilesTo(const QString& targetFolder, QStringList* failed)
{
    const QString dir = withSeparator(targetFolder.trimmed());
    const QString resolved = resolvedFolder(dir);
    if (!resolved.isEmpty() && !QFileInfo(resolved).exists())
        QDir().mkpath(resolved);
    bool ok = true;
    const QStringList names = RequiredDataFiles() + _GETFILES();
    for (const QString& name : names) {
        // Never a file onto itself, whatever the folder texts say.
        if (SameFolder(dir, DataFolder()) || !FileCopyAtomic(DataFolder() + name, target(dir, name))) {
            ok = false;
            if (failed)
                *failed << name;
        }
    }
    return ok;
}

bool LocalDesignFilesNewer(const QString& source)
{
    const QString dir = withSeparator(source.trimmed());
    for (const QString& name : RequiredDataFiles())
        if (NEWERDATE(DataFolder() + name, dir + name))
            return true;
    return false;
}

QString KeptFileName(const QString& name)
{
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    const QString base = dot < 0 ? name : name.left(dot);
    const bool memo = dot >= 0 && name.mid(dot).compare(QLatin1String(".dbt"), Qt::CaseInsensitive) == 0;
    return base + (memo ? QStringLiteral(".olt") : QStringLiteral(".olf"));
}

bool RestoreDataFilesFrom(const QString& source, QString* error)
{
    auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    const QString dir = withSeparator(source.trimmed());
    if (SameFolder(dir, DataFolder()))
        return fail(QStringLiteral("The backup folder is the data folder."));

    struct Step {
        QString from;       // the file in the backup folder
        QString to;         // the file it replaces in the data folder
        QString temp;       // its copy under a temporary name
        QString kept;       // where the replaced file is kept
        bool hadOld = false;
        bool moved = false;
    };
    QList<Step> steps;
    QSet<QString> seen;
    for (const QString& name : RequiredDataFiles() + _GETFILES(dir)) {
        Step s;
        s.from = dir + name;
        s.to = target(DataFolder(), name);
        if (s.to.isEmpty() || seen.contains(s.to))
            continue;
        seen.insert(s.to);
        const QFileInfo info(s.to);
        s.temp = info.absolutePath() + QLatin1Char('/') + info.fileName() + QStringLiteral(".rst");
        s.kept = target(DataFolder(), KeptFileName(info.fileName()));
        steps << s;
    }

    auto removeTemps = [&steps] {
        for (const Step& s : steps)
            QFile::remove(s.temp);
    };
    // 1. Every file to its temporary name; nothing of the data folder changes yet.
    for (const Step& s : steps) {
        QString why;
        if (!FileCopyAtomic(s.from, s.temp, &why)) {
            removeTemps();
            return fail(why.isEmpty() ? QStringLiteral("Cannot copy %1").arg(s.from) : why);
        }
    }
    // 2. Into place, each replaced file kept; undone in reverse on a failure.
    for (int i = 0; i < steps.size(); ++i) {
        Step& s = steps[i];
        s.hadOld = QFileInfo(s.to).isFile();
        bool ok = !s.hadOld || FileRename(s.to, s.kept);
        if (ok && !FileRename(s.temp, s.to)) {
            if (s.hadOld)
                FileRename(s.kept, s.to);
            ok = false;
        }
        if (!ok) {
            for (int j = i - 1; j >= 0; --j) {
                const Step& d = steps[j];
                if (d.hadOld)
                    FileRename(d.kept, d.to);
                else
                    QFile::remove(d.to);
            }
            removeTemps();
            return fail(QStringLiteral("Cannot put %1 in place").arg(QFileInfo(s.to).fileName()));
        }
        s.moved = true;
    }
    return true;
}
