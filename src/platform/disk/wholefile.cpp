// A file written whole or not at all (wholefile.h).
#include "platform/disk/wholefile.h"

#include "platform/disk/names.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>

#include <algorithm>

namespace disk {

namespace {

// What is buffered before it is handed to the system: Qt's writers write a
// few bytes at a time.
constexpr qsizetype SPILLAT = 64 * 1024;

QString withSlash(const QString& folder)
{
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

} // namespace

WholeFile::WholeFile(const QString& path) : path_(AbsoluteOf(path)) {}

WholeFile::~WholeFile()
{
    Discard();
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
    QByteArray tmpl = QFile::encodeName(withSlash(FolderOf(path_)) + QLatin1Char('.') + NameOf(path_)
                                        + QStringLiteral(".cvdtmp-XXXXXX"));
    const Opened made = MakeTemporary(&tmpl);
    if (!made.isYes()) {
        fail(made);
        return failure_;
    }
    fd_ = made.fd;
    temporary_ = QFile::decodeName(tmpl);
    // Held locked while it lives, as the file layer's temporaries are. A
    // folder that keeps no locks cannot have its left temporaries removed
    // either: a lock refused there is no failure of the file.
    (void)Lock(fd_, true, 0, 0, temporary_);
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

DiskAnswer WholeFile::Commit()
{
    if (fd_ < 0) {
        if (!failure_.unknown())
            fail(DiskAnswer::cannotTell(QStringLiteral("nothing was written")));
        return failure_;
    }
    QIODevice::close();
    if (spill()) {
        const DiskAnswer flushed = Sync(fd_, temporary_);
        if (!flushed.isYes())
            fail(flushed);
    }
    if (failure_.unknown()) {
        removeTemporary();
        return failure_;
    }
    // The lock lives on the file's open description: a second descriptor
    // of it keeps the lock until the rename is done, while the close of the
    // first still tells a write that failed on its way to the disk. (One
    // that cannot be made leaves the temporary unlocked for that moment.)
    const Opened held = Duplicate(fd_, temporary_);
    const DiskAnswer closed = Close(fd_, temporary_);
    fd_ = held.isYes() ? held.fd : -1;
    if (!closed.isYes()) {
        fail(closed);
        removeTemporary();
        return failure_;
    }
    const DiskAnswer renamed = Rename(temporary_, path_);
    if (!renamed.isYes()) {
        fail(renamed);
        removeTemporary();
        return failure_;
    }
    temporary_.clear();
    if (fd_ >= 0) {
        Drop(fd_);
        fd_ = -1;
    }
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
    if (fd_ >= 0) {
        Drop(fd_);
        fd_ = -1;
    }
    if (temporary_.isEmpty())
        return;
    // One whose removal fails stays for the next removal of left
    // temporaries in its folder (its name says what it is).
    (void)Remove(temporary_);
    temporary_.clear();
}

} // namespace disk
