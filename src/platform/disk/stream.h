// Files read and written through Qt's QFile (its buffering, its own calls,
// which end in the system's), for readers that take a whole file, its head,
// or a QIODevice (a checksum), and the looks that Qt's QFileInfo answers.
// They answer in three where Qt tells a failure: why names the file and
// Qt's text of the cause (its errorString, which is the system's wording of
// the error); error is 0, Qt keeps no error number.
#pragma once

#include "platform/disk/disk.h"

#include <QByteArray>
#include <QDateTime>
#include <QIODevice>
#include <QString>
#include <QStringList>

#include <memory>

class QFile;

namespace disk {

// Bytes read: Yes with them.
struct Bytes : DiskAnswer {
    QByteArray bytes;
};

// An answer of a Qt call with Qt's text of the cause alone, for callers
// that word their own message.
struct QtAnswer : DiskAnswer {
    QString cause;
};

// A file opened through QFile.
class Stream {
public:
    explicit Stream(const QString& path);
    ~Stream();
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;

    // Yes when opened; else cannot tell ("<path> cannot be opened: <cause>").
    [[nodiscard]] DiskAnswer open(QIODevice::OpenMode mode);
    // Up to `most` bytes from where the file stands (fewer at its end): Yes
    // with them; cannot tell when the read failed ("<path> cannot be read:
    // <cause>").
    [[nodiscard]] Bytes read(qint64 most);
    // Reads into data: Yes with the bytes read (0 at the end).
    [[nodiscard]] Moved readInto(char* data, qint64 most);
    // Everything from where the file stands to its end.
    [[nodiscard]] Bytes readAll();
    // Writes the bytes: Yes once every one is taken ("<path> cannot be
    // written: <cause>").
    [[nodiscard]] DiskAnswer write(const QByteArray& bytes);
    // Hands what is buffered to the system.
    [[nodiscard]] DiskAnswer flush();
    // Moves to the offset.
    [[nodiscard]] DiskAnswer seek(qint64 offset);
    // The file's size as the open file shows it.
    qint64 size() const;
    // The open file for readers that take a device; whether they met a
    // failure is failed() afterwards.
    QIODevice* device();
    // Whether a read or a write on the device failed.
    bool failed() const;
    // Qt's text of the last failure (the system's wording), for callers
    // that word their own message.
    QString cause() const;
    // The name it was opened with.
    QString path() const;
    void close();

private:
    DiskAnswer failure(const char* what) const;
    std::unique_ptr<QFile> f_;
};

// Opens the file and reads up to `most` bytes of its head: Yes with them;
// cannot tell when it cannot be opened or read (why: "<path> cannot be read:
// <cause>").
[[nodiscard]] Bytes ReadHead(const QString& path, qint64 most);

// Writes the bytes to the path whole or not at all (Qt's QSaveFile: a
// temporary file beside it, flushed to the disk with fsync, then put in its
// place): Yes once in place; else cannot tell, the file as it was ("<path>
// cannot be written: <cause>").
[[nodiscard]] QtAnswer SaveSynced(const QString& path, const QByteArray& bytes);

// Makes the folder and every folder on the way to it that is missing (Qt's
// QDir::mkpath): Yes when it is there afterwards; else cannot tell ("Cannot
// make the folder <path>").
[[nodiscard]] DiskAnswer MakeFolders(const QString& path);

// Looks at a name as Qt's QFileInfo does (one look, kept for the questions
// after it). Qt does not tell a look that failed from a name that leads to
// nothing: both read as no file. Used where such a name is refused as a
// missing one is (help pages, a file to show, the words of a refusal).
class QtLook {
public:
    explicit QtLook(const QString& path);
    ~QtLook();
    QtLook(const QtLook&) = delete;
    QtLook& operator=(const QtLook&) = delete;

    bool exists() const;
    bool isFile() const;
    bool isFolder() const;
    bool isLink() const;
    qint64 size() const;
    QDateTime lastChanged() const;
    // Where a link leads, as it names it ("" for no link).
    QString linkTarget() const;
    // The name with every link followed and "." and ".." gone; "" when it
    // leads nowhere (or cannot be followed).
    QString real() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

} // namespace disk
