// A file written whole or not at all, as a device that writers taking a
// QIODevice write into (Qt's PDF writer): its bytes go to a temporary file
// beside the file named (".<name>.cvdtmp-XXXXXX", the file layer's name for
// its temporaries), each write through the disk layer's own (disk.h), and
// only Commit puts it in the file's place: once every write went through,
// the temporary is flushed to the disk, closed, renamed onto the file and
// the folder flushed. A failed write is kept (the first one, with its
// cause) and nothing more is written; Commit then refuses, the temporary is
// removed and the file named stays as it was. A device that goes
// uncommitted removes its temporary.
//
// The temporary is held locked (a write lock of its open file description,
// which dies with the process) from the moment it is made until it is
// renamed or removed, and Begin first removes the temporaries of the same
// file that no live writer holds: those a writer killed before it was done
// left, and those whose removal failed. Only a plain file whose name is one
// this device gives for that file (".<name>.cvdtmp-" and six letters or
// digits) is taken, and only while a lock taken here shows that no writer
// holds it; a folder that cannot be listed, or a temporary that cannot be
// opened, looked at or locked, is left as it is (whether a writer holds it
// cannot be told). A temporary that cannot be locked while it is written
// is no temporary of this device: Begin refuses it.
#pragma once

#include "platform/disk/disk.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>

namespace disk {

class WholeFile : public QIODevice {
public:
    explicit WholeFile(const QString& path);
    ~WholeFile() override;
    WholeFile(const WholeFile&) = delete;
    WholeFile& operator=(const WholeFile&) = delete;

    // Removes the temporaries of the file that no live writer holds (above),
    // makes the temporary beside the file (with the permissions of the file
    // it will replace, else rw-r--r--), locks it and opens the device for
    // writing: Yes; else cannot tell, error from the failing call ("<path>
    // cannot be written: <cause>"), nothing made.
    [[nodiscard]] DiskAnswer Begin();
    // Yes while every write went through; else the first failure (with the
    // text and the error Commit tells it with).
    const DiskAnswer& Written() const { return failure_; }
    // Puts what was written in the file's place (above), in three answers:
    // Yes once it is there. No when a write, the flush, the close or the
    // rename failed and the file named was not replaced ("<path> cannot be
    // written: <cause>", error from that call): the temporary is removed.
    // A rename that answered a failure is judged by what the folder then
    // shows (a rename on a share may land and still report a failure): the
    // file written under the file's name is Yes; the temporary still under
    // its own name is No; anything else (the folder cannot be looked at,
    // neither name leads to the file written) cannot tell ("<path>: its
    // rename answered a failure (<cause>), and whether it is in place
    // cannot be told: <why>", error from the rename): the file named may be
    // the new one or the old one, and nothing is removed.
    // A folder that could not be flushed after the rename leaves the file
    // in place but not proven: Yes, with Unproven() saying so.
    [[nodiscard]] DiskAnswer Commit();
    // Gives the writing up: the temporary is removed, the file named stays.
    void Discard();

    // The file named, absolute.
    QString Path() const { return path_; }
    // The temporary while it lives ("" before Begin and after it went).
    QString Temporary() const { return temporary_; }
    // After a Commit whose folder flush failed: "<path> was written, but its
    // folder could not be flushed to the disk (<cause>): ..."; else "".
    QString Unproven() const { return unproven_; }

    bool isSequential() const override { return false; }
    qint64 size() const override { return end_; }

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 size) override;

private:
    // Whether `entry` (a name in the file's folder) is one this device gives
    // for the temporaries of the file named `name` (".<name>.cvdtmp-" and
    // six letters or digits).
    static bool IsTemporaryName(const QString& entry, const QString& name);
    // Removes the file's temporaries that no live writer holds (above).
    void removeAbandoned() const;
    // Makes the temporary and takes its lock: Yes with fd_ and temporary_
    // set; else cannot tell, the failure kept.
    DiskAnswer makeTemporary();
    // Writes out what is buffered: false (the failure kept) when it fails.
    bool spill();
    // Keeps the first failure, worded for the file named.
    void fail(const DiskAnswer& answer);
    // The first failure as Commit answers it: No, with its text and error.
    DiskAnswer notWritten() const;
    // After a rename that answered a failure: where the file written is,
    // by what the folder shows (Commit).
    DiskAnswer renameLanded() const;
    // Removes the temporary while it is still held, then lets it go.
    void removeTemporary();

    QString path_;
    QString temporary_;
    int fd_ = -1;
    QByteArray buffer_;        // bytes written and not yet handed to the system
    qint64 bufferAt_ = 0;      // the offset of the buffer's first byte
    qint64 end_ = 0;           // the end of what was written
    DiskAnswer failure_ = DiskAnswer::yes();   // the first failure, else Yes
    QString unproven_;
};

} // namespace disk
