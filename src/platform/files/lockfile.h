// A lock file: a small file beside the files it guards, whose write lock
// over the whole file, held on an open file description of its own
// (F_OFD_SETLK, through the disk layer), says that its holder is at work.
// The system lets the lock go when the holder's descriptor closes, and so
// also when its process ends, however it ends (killed included): a holder
// that died leaves no lock behind, and the next taker gets it.
//
// The file is made when missing and never removed: a holder that removed it
// could let a newcomer make and lock a new file of that name while a third
// still holds the old one. It holds no bytes; what it guards is told by its
// name alone. Every holder opens it for writing, so it is made with the
// mode the umask gives a new file (as the tables beside it are), never a
// fixed one: in a folder shared by a group (umask 002) every user of the
// group may take it.
#pragma once

#include "platform/disk/disk.h"

#include <QString>

class LockFileHold {
public:
    LockFileHold() = default;
    ~LockFileHold() { letGo(); }
    LockFileHold(const LockFileHold&) = delete;
    LockFileHold& operator=(const LockFileHold&) = delete;

    // Takes the lock of the file at `path` (made when missing) without
    // waiting. Yes once it is held; No when another holder has it (another
    // process, or another hold of this one); cannot tell when the file could
    // not be made, opened or looked at, is no plain file (a folder, a link,
    // a pipe), or the lock call itself failed (EIO, ENOLCK: a share's lock
    // manager): `why` names the file and the cause, `error` keeps the error
    // number. A file this user may not open for writing (EACCES, EPERM: made
    // by another user with a mode that keeps this one out) is told so
    // (LockFileNotPermitted). Nothing is held but on Yes; a hold already
    // held is let go first.
    [[nodiscard]] DiskAnswer take(const QString& path);
    bool held() const { return fd_ >= 0; }
    const QString& path() const { return path_; }
    // Lets go of the lock (closes the descriptor); the file stays.
    void letGo();

private:
    int fd_ = -1;
    QString path_;
};

// Whether a take's answer is the lock file refused to this user (its open
// answered EACCES or EPERM): a fault of the file's permissions, which says
// nothing of another holder and which its owner or an administrator mends.
bool LockFileNotPermitted(const DiskAnswer& taken);
