// A file written whole or not at all (wholefile.h).
#include "platform/disk/wholefile.h"

#include "platform/disk/names.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <fcntl.h>

#include <sys/stat.h>

#include <algorithm>

namespace disk {

namespace {

// What is buffered before it is handed to the system: Qt's writers write a
// few bytes at a time.
constexpr qsizetype SPILLAT = 64 * 1024;

// The letters and digits drawn for a temporary's name ("XXXXXX").
constexpr qsizetype DRAWN = 6;

// How many temporaries Begin makes, each taken at once by another print's
// removal of left temporaries, before it gives up.
constexpr int MAKINGS = 4;

QString withSlash(const QString& folder)
{
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

bool sameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

} // namespace

WholeFile::WholeFile(const QString& path) : path_(AbsoluteOf(path)) {}

WholeFile::~WholeFile()
{
    Discard();
}

bool WholeFile::IsTemporaryName(const QString& entry, const QString& name)
{
    const QString head = QLatin1Char('.') + name + QStringLiteral(".cvdtmp-");
    if (name.isEmpty() || entry.size() != head.size() + DRAWN || !entry.startsWith(head))
        return false;
    for (qsizetype i = head.size(); i < entry.size(); ++i) {
        const char16_t c = entry[i].unicode();
        if (!((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')))
            return false;
    }
    return true;
}

void WholeFile::fail(const DiskAnswer& answer)
{
    if (failure_.unknown())
        return;
    failure_ = DiskAnswer::cannotTell(
        QStringLiteral("%1 cannot be written: %2")
            .arg(QDir::toNativeSeparators(path_), answer.error ? CauseOf(answer.error) : answer.why),
        answer.error);
}

DiskAnswer WholeFile::notWritten() const
{
    DiskAnswer no = failure_;
    no.value = DiskAnswer::No;
    return no;
}

void WholeFile::removeAbandoned() const
{
    const QString folder = FolderOf(path_);
    const QString name = NameOf(path_);
    QStringList entries;
    if (!ListNames(folder, &entries).isYes())
        return;
    for (const QString& entry : std::as_const(entries)) {
        if (!IsTemporaryName(entry, name))
            continue;
        const QString temporary = withSlash(folder) + entry;
        // Opened for reading (a temporary takes the permissions of the file
        // it replaces, which may forbid writing) without following a link
        // or waiting on a pipe; its read lock meets any writer's lock.
        const Opened opened = Open(temporary, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
        if (!opened.isYes())
            continue;
        // Only a plain file that no live writer holds, and that the name
        // still leads to while it is held here, is removed (while it is
        // held); one that cannot be removed stays for the next print.
        struct stat held, named;
        if (LookOpen(opened.fd, &held, temporary).isYes() && S_ISREG(held.st_mode)
            && Lock(opened.fd, false, 0, 0, temporary).isYes() && Look(temporary, &named).isYes()
            && sameFile(named, held))
            (void)Remove(temporary);
        Drop(opened.fd);
    }
}

DiskAnswer WholeFile::makeTemporary()
{
    const QByteArray pattern = QFile::encodeName(withSlash(FolderOf(path_)) + QLatin1Char('.') + NameOf(path_)
                                                 + QStringLiteral(".cvdtmp-XXXXXX"));
    for (int made = 0; made < MAKINGS; ++made) {
        QByteArray tmpl = pattern;
        const Opened opened = MakeTemporary(&tmpl);
        if (!opened.isYes()) {
            fail(opened);
            return failure_;
        }
        const QString temporary = QFile::decodeName(tmpl);
        // Held while it is written: a removal of left temporaries (another
        // print's Begin, here or at another workstation) takes only what no
        // writer holds. One that took it between its making and this lock
        // holds it now (No), or has removed it already (its name leads to
        // another file, or to none).
        struct stat mine, named;
        DiskAnswer held = Lock(opened.fd, true, 0, 0, temporary);
        if (held.isYes())
            held = LookOpen(opened.fd, &mine, temporary);
        if (held.isYes()) {
            held = Look(temporary, &named);
            if (held.isYes() || held.isNo())
                held = DiskAnswer::of(held.isYes() && sameFile(named, mine));
        }
        if (held.isYes()) {
            fd_ = opened.fd;
            temporary_ = temporary;
            return held;
        }
        if (held.unknown()) {
            // Unlocked, a removal of left temporaries could take it while it
            // is written: it is not written. It goes while its name still
            // leads to it (else the next print's removal takes it).
            if (LookOpen(opened.fd, &mine, temporary).isYes() && Look(temporary, &named).isYes()
                && sameFile(named, mine))
                (void)Remove(temporary);
            Drop(opened.fd);
            fail(held);
            return failure_;
        }
        // Taken by another print's removal at that moment: it goes with that
        // removal, and another temporary is made.
        Drop(opened.fd);
    }
    fail(DiskAnswer::cannotTell(
        QStringLiteral("each of its %1 temporary files was taken as it was made by a removal of left temporary "
                       "files in its folder")
            .arg(MAKINGS)));
    return failure_;
}

DiskAnswer WholeFile::Begin()
{
    if (fd_ >= 0 || isOpen())
        return failure_;
    failure_ = DiskAnswer::yes();
    // Permissions: those of the file replaced, else rw-r--r--.
    mode_t mode = 0644;
    struct stat st;
    const DiskAnswer there = Look(path_, &st, true);
    if (there.unknown()) {
        fail(there);
        return failure_;
    }
    if (there.isYes())
        mode = st.st_mode & 07777;
    removeAbandoned();
    if (!makeTemporary().isYes())
        return failure_;
    // A share that keeps no permissions of its own refuses them: the file
    // then takes the share's, as every file there does.
    (void)SetMode(fd_, mode, temporary_);
    buffer_.clear();
    buffer_.reserve(SPILLAT);
    bufferAt_ = 0;
    end_ = 0;
    unproven_.clear();
    if (!QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        fail(DiskAnswer::cannotTell(QStringLiteral("the device cannot be opened")));
        removeTemporary();
        return failure_;
    }
    return failure_;
}

bool WholeFile::spill()
{
    if (buffer_.isEmpty())
        return true;
    const DiskAnswer written = WriteAt(fd_, buffer_.constData(), buffer_.size(), off_t(bufferAt_), temporary_);
    bufferAt_ += buffer_.size();
    buffer_.clear();
    if (written.isYes())
        return true;
    fail(written);
    return false;
}

qint64 WholeFile::readData(char*, qint64)
{
    return -1;
}

qint64 WholeFile::writeData(const char* data, qint64 size)
{
    if (fd_ < 0 || failure_.unknown())
        return -1;
    const qint64 at = pos();
    if (at != bufferAt_ + buffer_.size()) {
        if (!spill())
            return -1;
        bufferAt_ = at;
    }
    buffer_.append(data, qsizetype(size));
    end_ = std::max(end_, bufferAt_ + buffer_.size());
    if (buffer_.size() >= SPILLAT && !spill())
        return -1;
    return size;
}

DiskAnswer WholeFile::renameLanded() const
{
    struct stat written, st;
    const DiskAnswer own = LookOpen(fd_, &written, temporary_);
    if (!own.isYes())
        return own;
    const DiskAnswer atPath = Look(path_, &st);
    if (atPath.isYes() && sameFile(st, written))
        return DiskAnswer::yes();
    const DiskAnswer atTemporary = Look(temporary_, &st);
    if (atTemporary.isYes() && sameFile(st, written))
        return DiskAnswer::no();
    if (atPath.unknown())
        return atPath;
    if (atTemporary.unknown())
        return atTemporary;
    return DiskAnswer::cannotTell(QStringLiteral("neither %1 nor %2 is the file written")
                                      .arg(QDir::toNativeSeparators(path_), QDir::toNativeSeparators(temporary_)));
}

DiskAnswer WholeFile::Commit()
{
    if (fd_ < 0) {
        if (!failure_.unknown())
            fail(DiskAnswer::cannotTell(QStringLiteral("nothing was written")));
        return notWritten();
    }
    QIODevice::close();
    if (spill()) {
        const DiskAnswer flushed = Sync(fd_, temporary_);
        if (!flushed.isYes())
            fail(flushed);
    }
    if (failure_.unknown()) {
        removeTemporary();
        return notWritten();
    }
    // The lock lives on the file's open description: a second descriptor
    // of it keeps the lock until the rename is done, while the close of the
    // first still tells a write that failed on its way to the disk. One that
    // cannot be made would leave the temporary unlocked, for any removal of
    // left temporaries to take: the file is not put in place.
    const Opened held = Duplicate(fd_, temporary_);
    if (!held.isYes()) {
        fail(held);
        removeTemporary();
        return notWritten();
    }
    const DiskAnswer closed = Close(fd_, temporary_);
    fd_ = held.fd;
    if (!closed.isYes()) {
        fail(closed);
        removeTemporary();
        return notWritten();
    }
    const DiskAnswer renamed = Rename(temporary_, path_);
    if (!renamed.isYes()) {
        // A rename on a share may land and still answer a failure: what the
        // folder shows decides.
        const DiskAnswer landed = renameLanded();
        if (landed.isNo()) {
            fail(renamed);
            removeTemporary();
            return notWritten();
        }
        if (landed.unknown()) {
            // The file named may be the one written: nothing is removed by
            // its name. A temporary still there goes with the next removal
            // of left temporaries once it is let go here.
            Drop(fd_);
            fd_ = -1;
            temporary_.clear();
            return DiskAnswer::cannotTell(
                QStringLiteral("putting %1 in place answered a failure (%2), and %3")
                    .arg(QDir::toNativeSeparators(path_), renamed.error ? CauseOf(renamed.error) : renamed.why,
                         landed.why),
                renamed.error);
        }
    }
    temporary_.clear();
    Drop(fd_);
    fd_ = -1;
    const DiskAnswer folder = SyncFolder(FolderOf(path_));
    if (!folder.isYes())
        unproven_ = QStringLiteral("%1 was written, but its folder could not be flushed to the disk (%2): the file "
                                   "is in place but not proven, and may be lost if the computer stops now.")
                        .arg(QDir::toNativeSeparators(path_), folder.error ? CauseOf(folder.error) : folder.why);
    return DiskAnswer::yes();
}

void WholeFile::Discard()
{
    if (isOpen())
        QIODevice::close();
    buffer_.clear();
    removeTemporary();
}

void WholeFile::removeTemporary()
{
    // Removed while it is held, so that no removal of left temporaries
    // meets it half gone. One whose removal fails stays for the next
    // removal of left temporaries in its folder once it is let go here.
    if (!temporary_.isEmpty())
        (void)Remove(temporary_);
    temporary_.clear();
    if (fd_ >= 0) {
        Drop(fd_);
        fd_ = -1;
    }
}

} // namespace disk
