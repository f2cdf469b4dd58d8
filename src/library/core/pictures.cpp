#include "library/core/pictures.h"

#include "platform/files/files.h"
#include "platform/files/looks.h"

#include "platform/disk/disk.h"
#include "platform/disk/names.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <unistd.h>

namespace {

const QString kAssets = QStringLiteral("assets\\");

// A name that stays inside "assets\": no folder part, not "." or "..".
bool isBareName(const QString& name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'))
           && name != QLatin1String(".") && name != QLatin1String("..") && !IsForeignPath(name);
}

QString folderOf(const QString& path)
{
    return path.left(path.lastIndexOf(QLatin1Char('/')) + 1);
}

// The name of a file of "assets\" as the user knows it.
QString AssetsName(const QString& path)
{
    return kAssets + path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

PICRENAME RenameFailed(QString* why, const QString& text)
{
    if (why)
        *why = text;
    return PICRENAME::FAILED;
}

} // namespace

QStringList PictureList(int types, QString* why)
{
    static const struct {
        int flag;
        const char* pattern;
    } kinds[] = {{PICBMP, "*.bmp"}, {PICJPG, "*.jpg"}, {PICPCX, "*.pcx"}, {PICTIF, "*.tif"}};
    QStringList names;
    for (const auto& k : kinds) {
        if (!(types & k.flag))
            continue;
        QStringList found;
        const DiskAnswer listed = ListFolder(QStringLiteral("assets"), QString::fromLatin1(k.pattern), &found);
        if (listed.unknown() && why && why->isEmpty())
            *why = listed.why;
        names += found;
    }
    std::stable_sort(names.begin(), names.end(),
                     [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return names;
}

int PictureEntry(const QStringList& list, const QString& name)
{
    if (list.isEmpty())
        return 0;
    const QString wanted = name.trimmed();
    if (!wanted.isEmpty())
        for (int i = 0; i < list.size(); ++i)
            if (list[i].compare(wanted, Qt::CaseInsensitive) == 0)
                return i + 1;
    return 1;
}

QString PicturePath(const QString& name)
{
    const QString n = name.trimmed();
    return isBareName(n) ? ResolvePath(kAssets + n) : QString();
}

DiskAnswer PictureThere(const QString& name)
{
    const QString path = PicturePath(name);
    if (path.isEmpty())
        return DiskAnswer::no();
    const DiskAnswer there = FileThere(path);
    return there.unknown() ? DiskAnswer::cannotTell(QStringLiteral("%1 cannot be looked at (%2)")
                                                        .arg(AssetsName(path), there.why))
                           : there;
}

bool PictureExists(const QString& name)
{
    return PictureThere(name).isYes();
}

bool IsValidPictureName(const QString& name)
{
    if (!isBareName(name) || name.contains(QLatin1String("..")) || name.contains(QLatin1Char(':')))
        return false;
    return std::none_of(name.begin(), name.end(), [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; });
}

PICRENAME RenamePicture(const QString& from, const QString& typed, QString* why)
{
    if (why)
        why->clear();
    const QString name = typed.trimmed();
    if (!IsValidPictureName(name))
        return PICRENAME::INVALID;
    const QString src = PicturePath(from);
    if (src.isEmpty())
        return PICRENAME::FAILED;
    const DiskAnswer source = FileThere(src);
    if (source.unknown())
        return RenameFailed(why, QStringLiteral("%1 was not renamed: %2").arg(AssetsName(src), source.why));
    if (source.isNo())
        return PICRENAME::FAILED;
    const QString target = folderOf(src) + name;
    const QString oldName = AssetsName(src), newName = kAssets + name;
    const DiskAnswer taken = FileThere(target);
    if (taken.unknown())
        return RenameFailed(why, QStringLiteral("%1 was not renamed: %2").arg(oldName, taken.why));
    if (taken.isNo()) {
        // Not a file of that name, but perhaps something else (a folder).
        const DiskAnswer other = NameThere(target);
        if (!other.isNo())
            return RenameFailed(why, other.unknown()
                                         ? QStringLiteral("%1 was not renamed: %2").arg(oldName, other.why)
                                         : QStringLiteral("%1 was not renamed: %2 is in the way. It keeps its name.")
                                               .arg(oldName, newName));
    } else {
        if (ResolvePath(target) != src)
            return PICRENAME::EXISTS;
        if (BareFileName(src) == name)
            return PICRENAME::RENAMED;          // the same name: nothing to do
        // A change of letter case only: one rename of the name as the folder
        // holds it to the new spelling (a name of its own in between would
        // leave the picture under a name the user does not know, were the
        // second rename to fail or the program to stop between the two).
    }
    const DiskAnswer moved = RenameProven(src, target);
    if (moved.isYes())
        return PICRENAME::RENAMED;
    if (moved.isNo())
        return RenameFailed(why, QStringLiteral("%1 was not renamed to %2: %3. It keeps its name.")
                                     .arg(oldName, newName, moved.why));
    return RenameFailed(why, QStringLiteral("Whether %1 was renamed to %2 cannot be told (%3): the picture has its "
                                            "old name or the new one.")
                                 .arg(oldName, newName, moved.why));
}

QString RenameErrorTitle()
{
    return QStringLiteral("Error renaming file");
}

QString RenameErrorText()
{
    return QStringLiteral("Invalid or duplicate file name.");
}

bool DeletePicture(const QString& name, QString* why)
{
    if (why)
        why->clear();
    const QString path = PicturePath(name);
    if (path.isEmpty())
        return false;
    const DiskAnswer before = FileThere(path);
    if (before.unknown()) {
        // Nothing is erased that could not be looked at first.
        if (why)
            *why = QStringLiteral("%1 was not deleted: %2").arg(AssetsName(path), before.why);
        return false;
    }
    if (before.isNo())
        return false;
    // The erase is proven by what the folder then shows, whatever the call
    // answered (one that reports a failure may have been carried out).
    const DiskAnswer removed = disk::Remove(path);
    const bool erased = removed.isYes();
    const QString cause = erased ? QString() : disk::CauseOf(removed.error);
    const DiskAnswer after = FileThere(path);
    if (after.isNo())
        return true;
    if (why)
        *why = after.unknown()
                   ? QStringLiteral("Whether %1 was deleted cannot be told (%2).").arg(AssetsName(path), after.why)
                   : QStringLiteral("%1 was not deleted: %2").arg(AssetsName(path),
                                                                 erased ? QStringLiteral("it is still there") : cause);
    return false;
}

QString DeleteErrorTitle()
{
    return QStringLiteral("Error deleting file");
}

QString DeleteErrorText(const QString& name)
{
    return QStringLiteral("The image file %1 could not be deleted.").arg(name.trimmed());
}

QString DeleteQuestionTitle()
{
    return QStringLiteral("Delete selected image file?");
}

QString DeleteQuestionText()
{
    return QStringLiteral("The selected image file will be permanently deleted.");
}

int EntryBeforeDelete(int selected, int count)
{
    return selected == count ? selected - 1 : selected;
}

int EntryAfterDelete(int remembered, int newCount)
{
    if (newCount <= 0)
        return 0;
    return (remembered >= 1 && remembered <= newCount) ? remembered : 1;
}

int EntryAfterRename(const QStringList& list, const QString& newName)
{
    return PictureEntry(list, newName);
}

QString PickedPicture(const QString& cfile)
{
    // A picture that cannot be looked at is not handed out: the empty name
    // is the picker's "nothing chosen", which changes nothing.
    return PictureExists(cfile) ? cfile.trimmed() : QString();
}

PICIMPORT PlanPictureImport(const QString& path, QString* why)
{
    if (why)
        why->clear();
    if (path.isEmpty() || IsForeignPath(path) || !path.startsWith(QLatin1Char('/')))
        return PICIMPORT::REFUSED;
    const DiskAnswer dropped = FileThere(path);
    if (dropped.unknown() && why)
        *why = QStringLiteral("The picture was not taken: %1").arg(dropped.why);
    if (!dropped.isYes())
        return PICIMPORT::REFUSED;
    const QString source = ResolvePath(path);
    const QString name = BareFileName(source);
    if (!IsValidPictureName(name))
        return PICIMPORT::REFUSED;
    const QString target = PicturePath(name);
    if (target.isEmpty())
        return PICIMPORT::REFUSED;
    if (target == source)
        return PICIMPORT::INPLACE;
    // A picture of that name that cannot be looked at is neither copied
    // over nor asked about: it stays as it is, and why says so.
    const DiskAnswer taken = FileThere(target);
    if (taken.unknown()) {
        if (why)
            *why = QStringLiteral("The picture was not taken: whether %1 is already in the picture folder cannot be "
                                  "told (%2). The picture folder is as it was.")
                       .arg(AssetsName(target), taken.why);
        return PICIMPORT::REFUSED;
    }
    return taken.isNo() ? PICIMPORT::COPY : PICIMPORT::REPLACE;
}

QString ImportPicture(const QString& path, QString* unproven, QString* why)
{
    const PICIMPORT plan = PlanPictureImport(path, why);
    if (plan == PICIMPORT::REFUSED)
        return QString();
    const QString name = BareFileName(ResolvePath(path));
    if (plan == PICIMPORT::INPLACE)
        return name;
    const QString target = PicturePath(name);
    // The temporary copies an import killed before it was done left in the
    // picture folder go first (a live import's copy is held, and stays).
    RemoveLeftTemporaries(disk::FolderOf(target));
    // A copy that fails is told with the disk layer's answer: the file and
    // the cause.
    QString failed;
    if (FileCopyAtomic(ResolvePath(path), target, &failed, unproven))
        return name;
    if (why) {
        while (failed.endsWith(QLatin1Char('.')))
            failed.chop(1);
        *why = failed.isEmpty()
                   ? QStringLiteral("The picture could not be copied into the picture folder as %1.").arg(AssetsName(target))
                   : QStringLiteral("The picture could not be copied into the picture folder as %1: %2.")
                         .arg(AssetsName(target), failed);
    }
    return QString();
}

QString ScanSaveName(const QString& chosenPath)
{
    // Folders and drives are dropped, with the blanks that follow them,
    // until the name stands alone.
    QString name = chosenPath.trimmed();
    for (QString bare = BareFileName(name).trimmed(); bare != name; bare = BareFileName(name).trimmed())
        name = bare;
    if (name.startsWith(QLatin1Char('.')))
        return QString();
    // The file holds a BMP picture: it ends in ".bmp", added after the name
    // as typed (dots and blanks at its end dropped) unless it ends so.
    while (name.endsWith(QLatin1Char('.')) || name.endsWith(QLatin1Char(' ')))
        name.chop(1);
    if (name.isEmpty())
        return QString();
    if (!name.endsWith(QLatin1String(".bmp"), Qt::CaseInsensitive))
        name += QLatin1String(".bmp");
    if (!IsValidPictureName(name) || name.contains(QLatin1Char('*')) || name.contains(QLatin1Char('?')))
        return QString();
    return name;
}

bool SaveDialogAskedAbout(const QString& chosenPath, const QString& target)
{
    // The picture folder's file is found ignoring letter case, but the save
    // dialog looked only at the path it answers.
    return !target.isEmpty() && chosenPath == target;
}

QString ReplaceQuestionTitle()
{
    return QStringLiteral("Replace image file?");
}

QString ReplaceQuestionText(const QString& name)
{
    return QStringLiteral("assets\\%1 already exists. Replace it with the scanned image?").arg(name.trimmed());
}

QString ScanWriteErrorTitle()
{
    return QStringLiteral("Error saving scanned image");
}

QString ScanWriteErrorText(const QString& name)
{
    return QStringLiteral("The scanned image could not be written to assets\\%1.").arg(name.trimmed());
}

QString ScanNameErrorText()
{
    return QStringLiteral("The scanned image needs a file name of its own, such as scan1.bmp.");
}

QString ScanNotLookedText(const QString& name, const QString& why)
{
    return QStringLiteral("The scanned image was not saved: whether assets\\%1 is already there cannot be told (%2). "
                          "The picture folder is as it was.")
        .arg(name.trimmed(), why);
}

QString ScanErrorTitle()
{
    return QStringLiteral("Scanner error");
}

QString BadPictureNote(const QString& name, const QString& reason)
{
    const QString why = reason.trimmed().isEmpty() ? QStringLiteral("not a picture this program can read") : reason.trimmed();
    return name.trimmed() + QStringLiteral(": ") + why;
}
