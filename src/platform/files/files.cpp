// The file layer: data folder, case-insensitive name resolution, FILESPEC and
// atomic whole-file writes.
#include "platform/files/files.h"
#include "platform/files/files_p.h"
#include "platform/files/looks.h"

#include "platform/disk/disk.h"
#include "platform/disk/names.h"
#include "platform/disk/stream.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <mutex>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>

using cvd::files::setError;

namespace {

QString& dataFolderRef()
{
    static QString folder;
    return folder;
}

QString withTrailingSlash(QString s)
{
    if (!s.endsWith(QLatin1Char('/')))
        s += QLatin1Char('/');
    return s;
}

bool isDriveName(const QString& name)
{
    return name.size() >= 2 && name.at(1) == QLatin1Char(':') && name.at(0).isLetter()
           && name.at(0).unicode() < 128;
}

bool isNetworkName(const QString& name)
{
    return name.startsWith(QLatin1String("\\\\"));
}

// The parts of a relative or absolute name after lexical clean-up of "." and
// "..". Returns false when a relative name climbs above its base.
bool normalisedParts(const QString& slashed, bool absolute, QStringList* out)
{
    out->clear();
    const QStringList parts = slashed.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString& p : parts) {
        if (p == QLatin1String("."))
            continue;
        if (p == QLatin1String("..")) {
            if (out->isEmpty()) {
                if (absolute)
                    continue;          // the parent of the root is the root
                return false;
            }
            out->removeLast();
            continue;
        }
        out->append(p);
    }
    return true;
}

// The names of a folder by their case-folded form, each the first in
// code-unit order of the names that fold to it, kept with what identifies the
// folder's state when it was listed: a folder whose entries change gets a new
// modification and change time (a name added, removed or renamed), and one
// replaced by another is another inode.
struct FOLDERLISTING {
    dev_t DEV = 0;
    ino_t INO = 0;
    timespec MTIME{};
    timespec CTIME{};
    QHash<QString, QString> BYFOLDED;
};

bool sameTime(const timespec& a, const timespec& b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// A file system stamps a folder's times from a clock that may be coarse (a
// jiffy of a few milliseconds here; 2 seconds on FAT): a listing made within
// that much of the folder's last change might miss a further change stamped
// with the same time. Such a listing is used once and not kept. On a network
// file system the times come from the server's clock: nothing is kept.
qint64 settleNs(const QString& dir)
{
    struct statfs fs {};
    if (!disk::FileSystemOf(dir, &fs).isYes())
        return -1;
    switch (static_cast<unsigned long>(fs.f_type)) {
    case 0x4d44UL:          // FAT
    case 0x2011BAB0UL:      // exFAT
    case 0x5346544EUL:      // NTFS (ntfs-3g reports fuseblk; the kernel driver this)
    case 0x7366746EUL:      // ntfs3
        return 2'100'000'000;
    case 0x6969UL:          // NFS
    case 0x517BUL:          // SMB
    case 0xFF534D42UL:      // CIFS
    case 0xFE534D42UL:      // SMB2
    case 0x65735546UL:      // FUSE
        return -1;
    default:
        return 50'000'000;
    }
}

bool settled(const timespec& changed, const timespec& listed, qint64 settle)
{
    if (settle < 0)
        return false;
    const qint64 d = (qint64(listed.tv_sec) - qint64(changed.tv_sec)) * 1'000'000'000
                     + (qint64(listed.tv_nsec) - qint64(changed.tv_nsec));
    return d >= settle;
}

std::mutex& listingLock()
{
    static std::mutex m;
    return m;
}

QHash<QString, FOLDERLISTING>& listings()
{
    static QHash<QString, FOLDERLISTING> cache;
    return cache;
}

// The folder's names by folded form, listed anew only when the folder has
// changed since it was listed last (or that listing was not settled): No when
// there is no such folder, cannot tell when it could not be looked at or
// listed.
DiskAnswer folderNames(const QString& dir, QHash<QString, QString>* names)
{
    struct stat st {};
    const DiskAnswer there = LookAt(dir, &st, true);
    if (!there.isYes())
        return there;
    if (!S_ISDIR(st.st_mode))
        return DiskAnswer::no();
    {
        const std::lock_guard<std::mutex> lock(listingLock());
        const auto it = listings().constFind(dir);
        if (it != listings().constEnd() && it->DEV == st.st_dev && it->INO == st.st_ino
            && sameTime(it->MTIME, st.st_mtim) && sameTime(it->CTIME, st.st_ctim)) {
            *names = it->BYFOLDED;
            return DiskAnswer::yes();
        }
    }
    timespec listed{};
    ::clock_gettime(CLOCK_REALTIME, &listed);
    QStringList entries;
    const DiskAnswer read = FolderEntries(dir, &entries);
    if (!read.isYes())
        return read;
    std::sort(entries.begin(), entries.end());
    FOLDERLISTING l;
    l.DEV = st.st_dev;
    l.INO = st.st_ino;
    l.MTIME = st.st_mtim;
    l.CTIME = st.st_ctim;
    l.BYFOLDED.reserve(entries.size());
    for (const QString& e : entries) {
        const QString folded = e.toCaseFolded();
        if (!l.BYFOLDED.contains(folded))
            l.BYFOLDED.insert(folded, e);
    }
    *names = l.BYFOLDED;
    // Every change of the folder's entries stamps both times anew, so a
    // listing made well after the last stamp sees any later change as new
    // times (a modification time set back by hand still moves the change
    // time, which is compared too).
    if (settled(st.st_mtim, listed, settleNs(dir))) {
        const std::lock_guard<std::mutex> lock(listingLock());
        // The folders a program looks names up in are few; a run over many
        // starts the cache again rather than letting it grow.
        if (listings().size() >= 64)
            listings().clear();
        listings().insert(dir, std::move(l));
    }
    return DiskAnswer::yes();
}

// The real name of `component` in `dir` (which ends with '/'): the exact name
// when it exists, otherwise the first entry equal to it ignoring case, in
// code-unit order of the names so that the choice is always the same. A look
// at the exact name, or a listing of the folder, that fails cannot tell: the
// name is kept as given (never exchanged for another that differs in case),
// and *why says what failed.
bool matchEntry(const QString& dir, const QString& component, QString* real, QString* why)
{
    *real = component;
    struct stat st {};
    const DiskAnswer exact = LookAt(dir + component, &st);
    if (exact.isYes())
        return true;
    QHash<QString, QString> names;
    const DiskAnswer listed = exact.unknown() ? exact : folderNames(dir, &names);
    if (!listed.isYes()) {
        if (listed.unknown() && why)
            *why = listed.why;
        return false;
    }
    const auto it = names.constFind(component.toCaseFolded());
    if (it == names.constEnd())
        return false;
    *real = *it;
    return true;
}

// ResolvePath, with *why set when a look or a listing it needed failed, so
// that a name it could not follow is not taken for one that is not there.
QString resolvePath(const QString& name, QString* why)
{
    if (name.isEmpty())
        return QString();
    // An absolute name that exists as given is the user's own choice:
    // unchanged. One that cannot be looked at is kept as given too, not
    // resolved to another name.
    if (name.startsWith(QLatin1Char('/'))) {
        struct stat st;
        const DiskAnswer there = LookAt(name, &st, true);
        if (there.unknown() && why)
            *why = there.why;
        if (!there.isNo())
            return name;
    }
    QString n = name;
    n.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (IsForeignPath(name))
        return n;
    const bool absolute = n.startsWith(QLatin1Char('/'));
    const bool trailing = n.endsWith(QLatin1Char('/'));
    QStringList parts;
    if (!normalisedParts(n, absolute, &parts))
        return QString();
    QString cur = absolute ? QStringLiteral("/") : DataFolder();
    bool found = true;
    for (int i = 0; i < parts.size(); ++i) {
        QString real = parts.at(i);
        if (found)
            found = matchEntry(cur, parts.at(i), &real, why);
        cur += real;
        if (i + 1 < parts.size() || trailing)
            cur += QLatin1Char('/');
    }
    return cur;
}

// A write lock over the whole file open on fd, on its open file
// description (let go when the descriptor closes, or the process ends).
DiskAnswer lockWhole(int fd, const QString& path)
{
    return disk::Lock(fd, true, 0, 0, path);
}

QString errnoText(const QString& what, const QString& path)
{
    return QStringLiteral("%1 %2: %3").arg(what, path, QString::fromLocal8Bit(std::strerror(errno)));
}

// Writes a file through a temporary file in the target's folder: `fill` writes
// the contents into the descriptor; then the data is flushed to the disk and
// the temporary file renamed over the target. On any failure the temporary file
// is removed and the target stays as it was.
template <typename Fill>
bool atomicWrite(const QString& name, Fill fill, const struct stat* source, QString* error, QString* unproven)
{
    const QString target = ResolvePath(name);
    if (target.isEmpty() || IsForeignPath(name)) {
        setError(error, QStringLiteral("Invalid file name: %1").arg(name));
        return false;
    }
    // What the target and its folder are decides what is replaced and with
    // which permissions: a look that fails refuses the write.
    struct stat st;
    const DiskAnswer there = LookAt(target, &st, true);
    if (there.unknown()) {
        setError(error, there.why);
        return false;
    }
    if (there.isYes() && S_ISDIR(st.st_mode)) {
        setError(error, QStringLiteral("Target is a folder: %1").arg(target));
        return false;
    }
    const QString dir = disk::FolderOf(target);
    const DiskAnswer folder = LookAt(dir, &st, true);
    if (folder.unknown()) {
        setError(error, folder.why);
        return false;
    }
    if (folder.isNo() || !S_ISDIR(st.st_mode)) {
        setError(error, QStringLiteral("Folder does not exist: %1").arg(dir));
        return false;
    }
    QByteArray tmpl = QFile::encodeName(withTrailingSlash(dir) + QStringLiteral(".") + disk::NameOf(target)
                                        + QStringLiteral(".cvdtmp-XXXXXX"));
    const disk::Opened made = disk::MakeTemporary(&tmpl);
    if (!made.isYes()) {
        setError(error, errnoText(QStringLiteral("Cannot create a temporary file in"), dir));
        return false;
    }
    const int fd = made.fd;
    const QString temporary = QFile::decodeName(tmpl);
    // A temporary file left by a write given up is removed by the next
    // RemoveLeftTemporaries of its folder: one whose removal fails here
    // stays for it.
    auto fail = [&](const QString& text) {
        disk::Drop(fd);
        (void)disk::Remove(temporary);
        setError(error, text);
        return false;
    };
    // The temporary file is held locked while it lives, so that the removal
    // of temporary files a killed writer left (RemoveLeftTemporaries) never
    // takes one a live writer is still filling.
    if (!lockWhole(fd, temporary).isYes())
        return fail(errnoText(QStringLiteral("Cannot lock"), temporary));
    QString fillError;
    if (!fill(fd, &fillError))
        return fail(fillError);

    // Permissions: those of the file replaced, else those of the source, else rw-r--r--.
    mode_t mode = 0644;
    const DiskAnswer replaced = LookAt(target, &st, true);
    if (replaced.unknown())
        return fail(replaced.why);
    if (replaced.isYes())
        mode = st.st_mode & 07777;
    else if (source)
        mode = source->st_mode & 0777;
    // A share that keeps no permissions (or times) of its own refuses
    // them: the copy then takes the share's, as every file there does, and
    // is written all the same.
    (void)disk::SetMode(fd, mode, temporary);
    if (source) {
        // Keep the source's date of last change, as a copy on the system's own platform does.
        struct timespec times[2] = {source->st_atim, source->st_mtim};
        (void)disk::SetTimes(fd, times, temporary);
    }
    if (!disk::Sync(fd, temporary).isYes())
        return fail(errnoText(QStringLiteral("Cannot flush"), target));
    // The lock lives on the file's open description: a second descriptor of
    // it keeps the lock until the rename is done, while the close of the
    // first still tells a write that failed on its way to the disk.
    const disk::Opened held = disk::Duplicate(fd, temporary);
    if (!held.isYes())
        return fail(errnoText(QStringLiteral("Cannot lock"), temporary));
    if (!disk::Close(fd, temporary).isYes()) {
        const int code = errno;
        (void)disk::Remove(temporary);
        errno = code;
        setError(error, errnoText(QStringLiteral("Cannot write"), target));
        disk::Drop(held.fd);
        return false;
    }
    if (!disk::Rename(temporary, target).isYes()) {
        const QString text = errnoText(QStringLiteral("Cannot replace"), target);
        (void)disk::Remove(temporary);
        setError(error, text);
        disk::Drop(held.fd);
        return false;
    }
    disk::Drop(held.fd);
    // The rename is on the disk once the folder is flushed. One that fails
    // leaves the file in place (what the folder shows) but not proven.
    const DiskAnswer flushed = FlushFolder(dir);
    if (!flushed.isYes() && unproven)
        *unproven = QStringLiteral("%1 was written, but its folder could not be flushed to the disk (%2): the change "
                                   "is in place but not proven, and may be lost if the computer stops now.")
                        .arg(QDir::toNativeSeparators(target), disk::CauseOf(flushed.error));
    return true;
}

QChar separatorOf(const QString& s)
{
    return (s.contains(QLatin1Char('\\')) && !s.contains(QLatin1Char('/'))) ? QLatin1Char('\\')
                                                                           : QLatin1Char('/');
}

} // namespace

bool IsLeftTemporaryName(const QString& name)
{
    static const QRegularExpression re(QStringLiteral("^\\..+\\.cvdtmp-[A-Za-z0-9]{6}$"));
    return re.match(name).hasMatch();
}

void RemoveLeftTemporaries(const QString& dir)
{
    QStringList entries;
    if (!FolderEntries(dir, &entries).isYes())
        return;
    for (const QString& name : std::as_const(entries)) {
        if (!IsLeftTemporaryName(name))
            continue;
        const QString path = withTrailingSlash(dir) + name;
        const disk::Opened opened = disk::Open(path, O_RDWR | O_NOFOLLOW | O_NONBLOCK);
        if (!opened.isYes())
            continue;
        // Only a plain file that no live writer holds, and that the name
        // still leads to while it is held here, is removed; one that
        // cannot be removed stays for the next call.
        struct stat held, named;
        if (disk::LookOpen(opened.fd, &held, path).isYes() && S_ISREG(held.st_mode)
            && lockWhole(opened.fd, path).isYes() && disk::Look(path, &named).isYes()
            && named.st_dev == held.st_dev && named.st_ino == held.st_ino)
            (void)disk::Remove(path);
        disk::Drop(opened.fd);
    }
}

DiskAnswer FlushFolder(const QString& dir)
{
    return disk::SyncFolder(dir);
}

QString DataFolder()
{
    QString& f = dataFolderRef();
    if (f.isEmpty())
        f = withTrailingSlash(QDir::cleanPath(QDir::currentPath()));
    return f;
}

void SetDataFolder(const QString& folder)
{
    dataFolderRef() = withTrailingSlash(QDir::cleanPath(QDir(folder).absolutePath()));
}

bool IsForeignPath(const QString& name)
{
    return isDriveName(name) || isNetworkName(name);
}

bool IsEscapingName(const QString& name)
{
    if (name.isEmpty() || IsForeignPath(name))
        return false;
    QString n = name;
    n.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (n.startsWith(QLatin1Char('/')))
        return false;
    QStringList parts;
    return !normalisedParts(n, false, &parts);
}

QString ResolvePath(const QString& name)
{
    return resolvePath(name, nullptr);
}

QString ResolvePath(const QString& name, QString* unresolved)
{
    unresolved->clear();
    return resolvePath(name, unresolved);
}

QString DataRelativeName(const QString& name)
{
    if (name.isEmpty() || IsForeignPath(name))
        return name;
    const QString path = ResolvePath(name);
    if (path.isEmpty())
        return name;
    const QString folder = DataFolder();
    QString inside;
    if (path.startsWith(folder)) {
        inside = path.mid(folder.size());
    } else {
        // The data folder reached another way (through a link).
        const QString realFolder = disk::QtLook(folder).real();
        const QString realPath = disk::QtLook(path).real();
        if (!realFolder.isEmpty() && realPath.startsWith(withTrailingSlash(realFolder)))
            inside = realPath.mid(withTrailingSlash(realFolder).size());
    }
    if (inside.isEmpty())
        return name;
    inside.replace(QLatin1Char('/'), QLatin1Char('\\'));
    return inside;
}

QString BareFileName(const QString& name)
{
    int cut = std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    if (cut < 0 && isDriveName(name))
        cut = 1;
    return name.mid(cut + 1);
}

DiskAnswer FileThere(const QString& name)
{
    if (IsForeignPath(name))
        return DiskAnswer::no();
    QString unresolved;
    const QString p = resolvePath(name, &unresolved);
    if (p.isEmpty())
        return DiskAnswer::no();
    struct stat st;
    const DiskAnswer look = disk::Look(p, &st, true);
    // Not there as given, but a look or a listing on the way failed: the
    // file may be there under another case.
    if (look.isNo())
        return unresolved.isEmpty() ? DiskAnswer::no() : DiskAnswer::cannotTell(unresolved);
    if (look.unknown())
        return DiskAnswer::cannotTell(errnoText(QStringLiteral("cannot look at"), p), look.error);
    return DiskAnswer::of(S_ISREG(st.st_mode));
}

DiskAnswer FileErase(const QString& name)
{
    const DiskAnswer there = FileThere(name);
    if (!there.isYes())
        return there;
    const DiskAnswer removed = disk::Remove(ResolvePath(name));
    return removed.isNo() ? DiskAnswer::no() : removed;
}

DiskAnswer FileRename(const QString& from, const QString& to)
{
    const DiskAnswer there = FileThere(from);
    if (!there.isYes())
        return there;
    if (IsForeignPath(to))
        return DiskAnswer::no();
    const QString src = ResolvePath(from);
    const QString dst = ResolvePath(to);
    // A folder (or a link to one) is not replaced; nor is a target that
    // cannot be looked at.
    struct stat st;
    const DiskAnswer target = dst.isEmpty() ? DiskAnswer::no() : LookAt(dst, &st, true);
    if (target.unknown())
        return target;
    if (dst.isEmpty() || (target.isYes() && S_ISDIR(st.st_mode)))
        return DiskAnswer::no();
    const DiskAnswer renamed = disk::Rename(src, dst);
    if (renamed.isYes() || renamed.error != EXDEV)
        return renamed;
    // Another file system: copy, then remove the original.
    QString why;
    if (!FileCopyAtomic(src, dst, &why))
        return DiskAnswer::cannotTell(why);
    // A source gone already leaves the move done.
    const DiskAnswer removed = disk::Remove(src);
    return removed.isNo() ? DiskAnswer::yes() : removed;
}

bool FileCopyAtomic(const QString& from, const QString& to, QString* error, QString* unproven)
{
    // A source that cannot be looked at is not "not found".
    const DiskAnswer there = FileThere(from);
    if (!there.isYes()) {
        setError(error, there.unknown() ? there.why : QStringLiteral("File not found: %1").arg(from));
        return false;
    }
    const QString src = ResolvePath(from);
    const disk::Opened opened = disk::Open(src, O_RDONLY);
    if (!opened.isYes()) {
        setError(error, errnoText(QStringLiteral("Cannot open"), src));
        return false;
    }
    const int in = opened.fd;
    // The source was only read: its close tells nothing of the copy.
    struct stat st;
    if (!disk::LookOpen(in, &st, src).isYes() || !S_ISREG(st.st_mode)) {
        disk::Drop(in);
        setError(error, QStringLiteral("Not a regular file: %1").arg(src));
        return false;
    }
    auto fill = [&](int out, QString* err) {
        char buf[1 << 16];
        for (;;) {
            const disk::Moved n = disk::Read(in, buf, sizeof buf, src);
            if (!n.isYes()) {
                *err = errnoText(QStringLiteral("Cannot read"), src);
                return false;
            }
            if (n.bytes == 0)
                return true;
            if (!disk::Write(out, buf, n.bytes, src).isYes()) {
                *err = errnoText(QStringLiteral("Cannot write a copy of"), src);
                return false;
            }
        }
    };
    const bool ok = atomicWrite(to, fill, &st, error, unproven);
    disk::Drop(in);
    return ok;
}

bool FileWriteAtomic(const QString& path, const QByteArray& bytes, QString* error, QString* unproven)
{
    auto fill = [&](int out, QString* err) {
        if (!disk::Write(out, bytes.constData(), bytes.size(), path).isYes()) {
            *err = errnoText(QStringLiteral("Cannot write"), path);
            return false;
        }
        return true;
    };
    return atomicWrite(path, fill, nullptr, error, unproven);
}

DiskAnswer FolderEntries(const QString& dir, QStringList* entries)
{
    return disk::ListNames(dir, entries);
}

DiskAnswer ListFolder(const QString& folder, const QString& pattern, QStringList* names)
{
    names->clear();
    if (IsForeignPath(folder))
        return DiskAnswer::no();
    QString unresolved;
    const QString dir = folder.isEmpty() ? DataFolder() : resolvePath(folder, &unresolved);
    if (dir.isEmpty())
        return DiskAnswer::no();
    QStringList entries;
    const DiskAnswer listed = FolderEntries(dir, &entries);
    if (listed.isNo() && !unresolved.isEmpty())
        return DiskAnswer::cannotTell(unresolved);
    if (!listed.isYes())
        return listed;
    QString pat = pattern.isEmpty() || pattern == QLatin1String("*.*") ? QStringLiteral("*") : pattern;
    const QRegularExpression re = QRegularExpression::fromWildcard(
        pat, Qt::CaseInsensitive, QRegularExpression::DefaultWildcardConversion);
    QStringList out;
    for (const QString& e : std::as_const(entries)) {
        if (!re.match(e).hasMatch())
            continue;
        // Files of every kind, a link by what it leads to (one that leads
        // nowhere is listed), folders not: a name that cannot be looked at
        // cannot be placed, and the listing cannot tell.
        struct stat st;
        const DiskAnswer look = LookAt(withTrailingSlash(dir) + e, &st, true);
        if (look.unknown())
            return look;
        if (look.isYes() && S_ISDIR(st.st_mode))
            continue;
        out << e;
    }
    std::sort(out.begin(), out.end(), [](const QString& a, const QString& b) {
        int c = a.compare(b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
    *names = out;
    return DiskAnswer::yes();
}

// ---------------------------------------------------------------------------
// FILESPEC

FILESPEC::FILESPEC(const QString& path)
{
    FULLPATH(path);
}

void FILESPEC::PATH(const QString& v)
{
    path_ = v;
    if (!path_.isEmpty() && !path_.endsWith(QLatin1Char('/')) && !path_.endsWith(QLatin1Char('\\')))
        path_ += separatorOf(path_);
}

QString FILESPEC::FULLPATH() const
{
    return drive_ + path_ + name_ + ext_;
}

void FILESPEC::FULLPATH(const QString& v)
{
    QString rest = v;
    drive_.clear();
    if (isDriveName(rest)) {
        drive_ = rest.left(2);
        rest = rest.mid(2);
    }
    int cut = std::max(rest.lastIndexOf(QLatin1Char('/')), rest.lastIndexOf(QLatin1Char('\\')));
    path_ = rest.left(cut + 1);
    QString file = rest.mid(cut + 1);
    int dot = file.lastIndexOf(QLatin1Char('.'));
    if (dot > 0 && file != QLatin1String("..")) {
        name_ = file.left(dot);
        ext_ = file.mid(dot);
    } else {
        name_ = file;
        ext_.clear();
    }
}

bool FILESPEC::COPY(const QString& target) const
{
    QString dst = target;
    // A target that names a folder receives the file under its own name.
    if (!IsForeignPath(target)) {
        const QString r = ResolvePath(target);
        // Whether the target is a folder decides where the copy goes: a look
        // that fails copies nowhere.
        struct stat st;
        const DiskAnswer there = r.isEmpty() ? DiskAnswer::no() : LookAt(r, &st, true);
        if (there.unknown())
            return false;
        if (target.endsWith(QLatin1Char('/')) || target.endsWith(QLatin1Char('\\')) || (there.isYes() && S_ISDIR(st.st_mode)))
            dst = withTrailingSlash(r) + BareFileName(ResolvePath(FULLPATH()));
    }
    return FileCopyAtomic(FULLPATH(), dst);
}

QDateTime FILESPEC::LASTCHANGED() const
{
    if (!FileThere(FULLPATH()).isYes())
        return QDateTime();
    return disk::QtLook(ResolvePath(FULLPATH())).lastChanged();
}

QDate FILESPEC::DATECHANGED() const
{
    return LASTCHANGED().date();
}

QString FILESPEC::TIMECHANGED() const
{
    const QDateTime t = LASTCHANGED();
    return t.isValid() ? t.time().toString(QStringLiteral("hh:mm:ss")) : QString();
}
