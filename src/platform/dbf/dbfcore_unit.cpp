// The before-image journal of a change of several records (UnitJournal in
// dbfcore.h): written and on the disk before the first data write, removed
// once the last write is on the disk, and rolled back by the next opener
// (or locker) of any of its tables when its writer died in between.
//
// The journal lies beside the first table (<table>.cvdunit); every other
// table of the unit gets a pointer file (<table>.cvdunitref) naming it, made
// and on the disk before the journal. The journal's removal is the commit
// point: a pointer without a journal is left over and removed. The writer
// holds an open-file-description lock on the journal and on each pointer
// while it lives, so a lock that cannot be taken means a live writer.
//
// Journal: "CVDUNIT1", the number of files, per file its path (UTF-8), its
// size before the change, whether it is a memo file, and its ranges (offset,
// length, bytes); then a 64-bit FNV-1a sum of everything before it. A journal
// cut short or with a wrong sum was never complete, so no data was written
// under it: it is removed. A roll-back writes only into the tables the
// journal lies beside or that carry a pointer naming it (and only into their
// .dbf files); memo files keep their blocks: texts appended under the unit
// are named by no record once the records are back, and blocks another
// writer may have added after them stay theirs. The texts of the paths are
// not enough: a journal, or a table it names, that resolves outside the
// folder (a symbolic link out of it) is not rolled back at all; the journal
// stays where it is and the refusal is told, naming the file.
#include "platform/dbf/dbfcore.h"

#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSet>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace cvd::dbfcore {

namespace {

const QByteArray kMagic = QByteArrayLiteral("CVDUNIT1");
const QByteArray kRefMagic = QByteArrayLiteral("CVDUREF1\n");

quint64 fnv(const QByteArray& b)
{
    quint64 h = 1469598103934665603ULL;
    for (char c : b) {
        h ^= quint8(c);
        h *= 1099511628211ULL;
    }
    return h;
}

void add32(QByteArray& out, quint32 v)
{
    char b[4];
    put32(b, v);
    out.append(b, 4);
}

void add64(QByteArray& out, quint64 v)
{
    add32(out, quint32(v & 0xFFFFFFFFu));
    add32(out, quint32(v >> 32));
}

struct Reader {
    const QByteArray& b;
    qsizetype at = 0;
    bool ok = true;
    quint32 u32()
    {
        if (at + 4 > b.size()) {
            ok = false;
            return 0;
        }
        const quint32 v = le32(b.constData() + at);
        at += 4;
        return v;
    }
    quint64 u64()
    {
        const quint64 lo = u32();
        return lo | (quint64(u32()) << 32);
    }
    QByteArray bytes(quint32 n)
    {
        if (qint64(n) > b.size() - at) {
            ok = false;
            return {};
        }
        const QByteArray v = b.mid(at, n);
        at += n;
        return v;
    }
};

bool existsPath(const QString& p)
{
    struct stat st;
    return ::lstat(QFile::encodeName(p).constData(), &st) == 0;
}

void unlinkPath(const QString& p)
{
    ::unlink(QFile::encodeName(p).constData());
}

bool namesFile(int fd, const QString& path)
{
    struct stat a, b;
    return ::fstat(fd, &a) == 0 && ::stat(QFile::encodeName(path).constData(), &b) == 0 && a.st_dev == b.st_dev
           && a.st_ino == b.st_ino;
}

QString journalOf(const QString& table) { return table + QStringLiteral(".cvdunit"); }
QString pointerOf(const QString& table) { return table + QStringLiteral(".cvdunitref"); }

// Makes a small file of a unit, on the disk, and keeps it open and locked.
// Another writer's unit of the table is waited for (told, naming the
// table); a dead writer's file found under the name is rolled back first.
int writeLocked(const QString& path, const QString& table, const QByteArray& bytes, QString* error)
{
    for (int attempt = 0; attempt < 6; ++attempt) {
        const int fd = openFile(path, O_RDWR | O_CREAT, 0644);
        if (fd < 0) {
            *error = QStringLiteral("cannot create %1: %2").arg(path, errnoText());
            return -1;
        }
        const LockResult lr = lockRegionWaitTold(fd, table, true, 0, 1, 10000);
        if (lr != LockResult::Ok) {
            *error = lr == LockResult::Busy
                         ? QStringLiteral("%1 is locked by another workstation").arg(QFileInfo(table).fileName())
                         : QStringLiteral("cannot lock %1: %2").arg(path, errnoText());
            ::close(fd);
            return -1;
        }
        if (!namesFile(fd, path)) {
            ::close(fd);
            continue;
        }
        if (fileSizeOf(fd) > 0) {
            ::close(fd);
            QString refused;
            recoverUnits(table, &refused);
            if (!refused.isEmpty()) {
                *error = refused;
                return -1;
            }
            continue;
        }
        if (!pwriteAll(fd, bytes.constData(), bytes.size(), 0) || ::fsync(fd) != 0) {
            *error = QStringLiteral("cannot write %1: %2").arg(path, errnoText());
            unlinkPath(path);
            ::close(fd);
            return -1;
        }
        return fd;
    }
    *error = QStringLiteral("cannot create %1: it keeps being replaced").arg(path);
    return -1;
}

// The master journal a pointer file names; empty when it names none fit
// (another folder, not a journal's name).
QString pointerTarget(const QString& pointer)
{
    QFile f(pointer);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray b = f.read(4096);
    if (!b.startsWith(kRefMagic) || !b.endsWith('\n'))
        return {};
    const QString master = QString::fromUtf8(b.mid(kRefMagic.size()).chopped(1));
    const QFileInfo m(master), p(pointer);
    if (!m.isAbsolute() || m.absolutePath() != p.absolutePath() || !master.endsWith(QStringLiteral(".cvdunit")))
        return {};
    return master;
}

// Takes the pointer away when no live writer holds it.
void removePointerIfFree(const QString& pointer)
{
    const int fd = openFile(pointer, O_RDWR);
    if (fd < 0)
        return;
    if (lockRegion(fd, true, 0, 1) == LockResult::Ok && namesFile(fd, pointer)) {
        unlinkPath(pointer);
        fsyncDir(pointer);
    }
    ::close(fd);
}

// May the journal `journal` write into `file`? Only into the table it lies
// beside, or into a table in its folder whose pointer names it.
bool journalMayWrite(const QString& journal, const QString& file)
{
    const QFileInfo f(file), j(journal);
    if (!f.isAbsolute() || f.absolutePath() != j.absolutePath())
        return false;
    if (f.suffix().compare(QStringLiteral("dbf"), Qt::CaseInsensitive) != 0 || f.fileName().contains(QLatin1Char('\n')))
        return false;
    if (journalOf(file) == journal)
        return true;
    return pointerTarget(pointerOf(file)) == journal;
}

// Where a path leads, every symbolic link followed; empty when it leads
// nowhere (a link to nothing).
QString resolvedPath(const QString& p)
{
    return QFileInfo(p).canonicalFilePath();
}

// The file of a roll-back that resolves outside `folder` (resolved), with
// where it leads; empty when it does not exist or stays inside.
QString leadsOutside(const QString& file, const QString& folder, QString* target)
{
    if (!existsPath(file))
        return {};
    *target = resolvedPath(file);
    if (!target->isEmpty() && QFileInfo(*target).absolutePath() == folder)
        return {};
    if (target->isEmpty())
        *target = QFileInfo(file).symLinkTarget();
    return file;
}

// Tells a roll-back refused, once per journal and reason in this process
// (the opening and every lock after it meet the same journal).
void tellRefused(const QString& journal, const QString& text)
{
    static QMutex mutex;
    static QSet<QString> told;
    {
        const QMutexLocker lock(&mutex);
        if (told.contains(text))
            return;
        told.insert(text);
    }
    raise(EG_CORRUPTION, 1013, QStringLiteral("ROLLBACK"), QStringLiteral("DBSERVER:RECOVER"), journal, text);
}

// A roll-back through a path that resolves outside the journal's folder is
// refused as a whole, before anything is written; the refusal, naming the
// file, or empty.
QString refusedOutside(const QString& journal, const QList<UnitImage>& images)
{
    const QString folder = resolvedPath(QFileInfo(journal).absolutePath());
    QStringList files{journal};
    for (const UnitImage& im : images)
        if (!im.memo && journalMayWrite(journal, im.path))
            files << im.path;
    for (const QString& file : std::as_const(files)) {
        QString target;
        const QString out = folder.isEmpty() ? file : leadsOutside(file, folder, &target);
        if (out.isEmpty())
            continue;
        return QStringLiteral("%1 was not rolled back: %2 leads outside its folder %3%4. Nothing was written "
                              "through it, and the journal was left where it is.")
            .arg(journal, out, QFileInfo(journal).absolutePath(),
                 target.isEmpty() ? QString() : QStringLiteral(" (to %1)").arg(target));
    }
    return {};
}

bool rollBackMaster(const QString& journal, QString* refused)
{
    // A refusal (text) is told, and given to a caller that asks for it.
    const auto refuse = [&](const QString& text) {
        tellRefused(journal, text);
        if (refused)
            *refused = text;
        return false;
    };
    // A journal that is a link out of its folder is not even opened.
    if (const QString text = refusedOutside(journal, {}); !text.isEmpty())
        return refuse(text);
    const int jfd = openFile(journal, O_RDWR);
    if (jfd < 0)
        return false;
    // A live writer holds it; one unlinked meanwhile was finished by another.
    if (lockRegion(jfd, true, 0, 1) != LockResult::Ok || !namesFile(jfd, journal)) {
        ::close(jfd);
        return false;
    }
    QByteArray all;
    {
        const qint64 size = fileSizeOf(jfd);
        if (size > 0 && size < (qint64(1) << 30)) {
            all.resize(size);
            if (!preadAll(jfd, all.data(), size, 0))
                all.clear();
        }
    }
    QList<UnitImage> images;
    bool whole = all.size() >= kMagic.size() + 12 && all.startsWith(kMagic);
    if (whole) {
        const QByteArray body = all.chopped(8);
        Reader tail{all, all.size() - 8};
        whole = tail.u64() == fnv(body);
        Reader r{body, kMagic.size()};
        const quint32 files = whole ? r.u32() : 0;
        for (quint32 i = 0; whole && r.ok && i < files && i < 64; ++i) {
            UnitImage im;
            im.path = QString::fromUtf8(r.bytes(r.u32()));
            im.oldSize = qint64(r.u64());
            im.memo = r.u32() != 0;
            const quint32 ranges = r.u32();
            for (quint32 k = 0; r.ok && k < ranges; ++k) {
                const qint64 at = qint64(r.u64());
                im.ranges.append({at, r.bytes(r.u32())});
            }
            images.append(im);
        }
        whole = whole && r.ok && r.at == body.size();
    }
    if (whole) {
        if (const QString text = refusedOutside(journal, images); !text.isEmpty()) {
            ::close(jfd);
            return refuse(text);
        }
    }
    bool rolled = false;
    if (whole) {
        const QString folder = resolvedPath(QFileInfo(journal).absolutePath());
        for (const UnitImage& im : std::as_const(images)) {
            if (im.memo || im.oldSize < 0 || !journalMayWrite(journal, im.path))
                continue;
            // The file as it resolves inside the folder now, never through
            // a link put in its place since the check.
            const QString inside = resolvedPath(im.path);
            const bool stays = !inside.isEmpty() && QFileInfo(inside).absolutePath() == folder;
            if (!stays && existsPath(im.path)) {
                // Changed under the roll-back: the journal stays for the next try.
                ::close(jfd);
                return rolled;
            }
            const int fd = stays ? openFile(inside, O_RDWR | O_NOFOLLOW) : -1;
            if (fd < 0)
                continue;
            bool ok = true;
            for (const auto& range : im.ranges)
                if (range.first >= 0 && range.first + range.second.size() <= im.oldSize)
                    ok = pwriteAll(fd, range.second.constData(), range.second.size(), off_t(range.first)) && ok;
            if (fileSizeOf(fd) > im.oldSize)
                ok = ::ftruncate(fd, off_t(im.oldSize)) == 0 && ok;
            ok = ::fdatasync(fd) == 0 && ok;
            ::close(fd);
            if (!ok) {
                // The journal stays for the next try.
                ::close(jfd);
                return true;
            }
            rolled = true;
        }
    }
    unlinkPath(journal);
    fsyncDir(journal);
    ::close(jfd);
    for (const UnitImage& im : std::as_const(images))
        if (!im.memo && pointerTarget(pointerOf(im.path)) == journal)
            removePointerIfFree(pointerOf(im.path));
    return rolled;
}

} // namespace

UnitJournal::~UnitJournal()
{
    release();
}

bool UnitJournal::begin(const QList<UnitImage>& images, QString* error)
{
    images_ = images;
    if (images_.isEmpty())
        return true;
    journal_ = journalOf(images_.first().path);
    QByteArray body = kMagic;
    add32(body, quint32(images_.size()));
    for (const UnitImage& im : std::as_const(images_)) {
        const QByteArray p = im.path.toUtf8();
        add32(body, quint32(p.size()));
        body.append(p);
        add64(body, quint64(im.oldSize));
        add32(body, im.memo ? 1 : 0);
        add32(body, quint32(im.ranges.size()));
        for (const auto& range : im.ranges) {
            add64(body, quint64(range.first));
            add32(body, quint32(range.second.size()));
            body.append(range.second);
        }
    }
    add64(body, fnv(body));
    // The pointers first: a journal on the disk always has them.
    for (const UnitImage& im : std::as_const(images_)) {
        if (im.memo || im.path == images_.first().path || pointers_.contains(pointerOf(im.path)))
            continue;
        const int fd = writeLocked(pointerOf(im.path), im.path, kRefMagic + journal_.toUtf8() + '\n', error);
        if (fd < 0) {
            release();
            return false;
        }
        pointers_.append(pointerOf(im.path));
        pointerFds_.append(fd);
    }
    jfd_ = writeLocked(journal_, images_.first().path, body, error);
    if (jfd_ < 0) {
        release();
        return false;
    }
    fsyncDir(journal_);
    writePoint("unit:journal-written");
    return true;
}

bool UnitJournal::finish(QString* error)
{
    if (jfd_ < 0)
        return true;
    for (const UnitImage& im : std::as_const(images_)) {
        if (im.fd >= 0 && ::fdatasync(im.fd) != 0) {
            if (error)
                *error = QStringLiteral("%1: cannot flush to the disk: %2").arg(im.path, errnoText());
            return false;
        }
    }
    writePoint("unit:data-synced");
    unlinkPath(journal_);
    fsyncDir(journal_);
    writePoint("unit:committed");
    release();
    return true;
}

bool UnitJournal::rollBack(QStringList* failedFiles)
{
    bool all = true;
    for (const UnitImage& im : std::as_const(images_)) {
        if (im.memo || im.fd < 0)
            continue;
        bool ok = true;
        for (const auto& range : im.ranges)
            ok = pwriteAll(im.fd, range.second.constData(), range.second.size(), off_t(range.first)) && ok;
        if (fileSizeOf(im.fd) > im.oldSize)
            ok = ::ftruncate(im.fd, off_t(im.oldSize)) == 0 && ok;
        ok = ::fdatasync(im.fd) == 0 && ok;
        if (!ok) {
            all = false;
            if (failedFiles)
                *failedFiles << im.path;
        }
    }
    if (all)
        finish(nullptr);
    else
        release();   // the journal stays on the disk: the next opener rolls back
    return all;
}

void UnitJournal::release()
{
    // Once the journal is gone, the pointers are left over: removed.
    const bool gone = jfd_ < 0 || !existsPath(journal_);
    if (jfd_ >= 0)
        ::close(jfd_);
    jfd_ = -1;
    for (int i = 0; i < pointers_.size(); ++i) {
        if (gone)
            unlinkPath(pointers_.at(i));
        ::close(pointerFds_.at(i));
    }
    if (gone && !pointers_.isEmpty())
        fsyncDir(pointers_.first());
    pointers_.clear();
    pointerFds_.clear();
}

bool recoverUnits(const QString& tablePath, QString* refused)
{
    bool rolled = false;
    const QString journal = journalOf(tablePath);
    if (existsPath(journal))
        rolled = rollBackMaster(journal, refused);
    const QString pointer = pointerOf(tablePath);
    if (existsPath(pointer)) {
        const QString master = pointerTarget(pointer);
        if (!master.isEmpty() && existsPath(master))
            rolled = rollBackMaster(master, refused) || rolled;
        if (master.isEmpty() || !existsPath(master))
            removePointerIfFree(pointer);
    }
    return rolled;
}

} // namespace cvd::dbfcore
