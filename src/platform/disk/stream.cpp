// Files through Qt's QFile, QSaveFile, QDir::mkpath and QFileInfo: the same Qt calls
// the program made on them before they came here, in the same order.
#include "platform/disk/stream.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <unistd.h>

namespace disk {

Stream::Stream(const QString& path) : f_(std::make_unique<QFile>(path)) {}

Stream::~Stream() = default;

// Words the failure as "<path> <what>: <cause>" from QFile's own name and errorString, so
// failure("cannot be read") on "/data/a.dbf" gives "/data/a.dbf cannot be read: <Qt's text>";
// error stays 0.
DiskAnswer Stream::failure(const char* what) const
{
    return DiskAnswer::cannotTell(QStringLiteral("%1 %2: %3").arg(f_->fileName(), QLatin1String(what), f_->errorString()));
}

DiskAnswer Stream::open(QIODevice::OpenMode mode)
{
    if (f_->open(mode))
        return DiskAnswer::yes();
    return failure("cannot be opened");
}

Bytes Stream::read(qint64 most)
{
    Bytes r;
    // QFile::read gives an empty array both at the end and on a failure; only its error state,
    // asked next, tells the two apart.
    r.bytes = f_->read(most);
    if (f_->error() != QFileDevice::NoError) {
        // Sets only the DiskAnswer part of r, leaving whatever bytes the read returned in r.bytes.
        static_cast<DiskAnswer&>(r) = failure("cannot be read");
        return r;
    }
    r.value = DiskAnswer::Yes;
    return r;
}

Moved Stream::readInto(char* data, qint64 most)
{
    Moved r;
    const qint64 n = f_->read(data, most);
    // A count below zero or an error left by the read is a failure; 0 with no error is the end of
    // the file.
    if (n < 0 || f_->error() != QFileDevice::NoError) {
        static_cast<DiskAnswer&>(r) = failure("cannot be read");
        return r;
    }
    r.value = DiskAnswer::Yes;
    r.bytes = n;
    return r;
}

Bytes Stream::readAll()
{
    Bytes r;
    r.bytes = f_->readAll();
    if (f_->error() != QFileDevice::NoError) {
        static_cast<DiskAnswer&>(r) = failure("cannot be read");
        return r;
    }
    r.value = DiskAnswer::Yes;
    return r;
}

DiskAnswer Stream::write(const QByteArray& bytes)
{
    // A write that takes fewer bytes than given counts as a failure, so a caller never goes on
    // with half its bytes written.
    if (f_->write(bytes) == bytes.size())
        return DiskAnswer::yes();
    return failure("cannot be written");
}

DiskAnswer Stream::flush()
{
    if (f_->flush())
        return DiskAnswer::yes();
    return failure("cannot be written");
}

DiskAnswer Stream::seek(qint64 offset)
{
    if (f_->seek(offset))
        return DiskAnswer::yes();
    return failure("cannot be read");
}

qint64 Stream::size() const
{
    return f_->size();
}

QIODevice* Stream::device()
{
    return f_.get();
}

bool Stream::failed() const
{
    return f_->error() != QFileDevice::NoError;
}

QString Stream::cause() const
{
    return f_->errorString();
}

QString Stream::path() const
{
    return f_->fileName();
}

void Stream::close()
{
    f_->close();
}

Bytes ReadHead(const QString& path, qint64 most)
{
    QFile f(path);
    Bytes r;
    // When the open fails, nothing is read and r.bytes stays empty; the failed open sets the
    // error, so it is caught by the same check below.
    if (f.open(QIODevice::ReadOnly))
        r.bytes = f.read(most);
    if (f.error() != QFileDevice::NoError) {
        static_cast<DiskAnswer&>(r) =
            DiskAnswer::cannotTell(QStringLiteral("%1 cannot be read: %2").arg(path, f.errorString()));
        return r;
    }
    r.value = DiskAnswer::Yes;
    return r;
}

QtAnswer SaveSynced(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    auto failed = [&](const QString& cause) {
        QtAnswer r;
        static_cast<DiskAnswer&>(r) = DiskAnswer::cannotTell(QStringLiteral("%1 cannot be written: %2").arg(path, cause));
        r.cause = cause;
        return r;
    };
    if (!file.open(QIODevice::WriteOnly))
        return failed(file.errorString());
    // Checked in order, stopping at the first failure: flush hands QSaveFile's buffer to the
    // system before fsync pushes the temporary's data to the disk.
    if (file.write(bytes) != bytes.size() || !file.flush() || ::fsync(file.handle()) != 0) {
        // The cause is read first, then cancelWriting leaves the file at path as it was.
        const QString why = file.errorString();
        file.cancelWriting();
        return failed(why);
    }
    // Commit puts the temporary in place of the file at path; until then the old file stands.
    if (!file.commit())
        return failed(file.errorString());
    QtAnswer r;
    r.value = DiskAnswer::Yes;
    return r;
}

DiskAnswer MakeFolders(const QString& path)
{
    // mkpath answers true as well when the folder is already there.
    if (QDir().mkpath(path))
        return DiskAnswer::yes();
    // QDir keeps no text of the cause, so only the folder is named.
    return DiskAnswer::cannotTell(QStringLiteral("Cannot make the folder %1").arg(path));
}

struct QtLook::Impl {
    QFileInfo info;
};

QtLook::QtLook(const QString& path) : d_(std::make_unique<Impl>(Impl{QFileInfo(path)})) {}

QtLook::~QtLook() = default;

bool QtLook::exists() const
{
    return d_->info.exists();
}

bool QtLook::isFile() const
{
    return d_->info.isFile();
}

bool QtLook::isFolder() const
{
    return d_->info.isDir();
}

bool QtLook::isLink() const
{
    return d_->info.isSymLink();
}

qint64 QtLook::size() const
{
    return d_->info.size();
}

QDateTime QtLook::lastChanged() const
{
    return d_->info.lastModified();
}

QString QtLook::linkTarget() const
{
    return d_->info.symLinkTarget();
}

QString QtLook::real() const
{
    return d_->info.canonicalFilePath();
}

} // namespace disk
