// The hold on the data folder's calling session. bcalled.dbf holds one
// session, which every opening of the caller empties and fills anew; so a
// caller holds the write lock of a small lock file beside it,
// bcalled.cvdsession, from before it looks at the set until its window
// closes, and a caller of another workstation (or another run of the
// program) on the same data folder is refused while it does. The lock is
// an open-file-description lock (LockFileHold): the system lets it go when
// the caller's program ends, killed or not, so a program that died keeps
// no caller out.
//
// The lock is on a file of its own, not on a region of bcalled.dbf: the
// refill replaces bcalled.dbf with a new file (ZAP, CREATE), and a lock on
// the file it replaced would meet no later opener.
#pragma once

#include "platform/files/lockfile.h"

#include <QString>

// The lock file's name in the data folder.
QString SessionLockName();       // "bcalled.cvdsession"

struct SessionHoldOutcome {
    enum class State {
        Held,         // this caller holds the session
        InUse,        // a caller elsewhere holds it
        CannotTell,   // the lock file could not be made, opened or locked
        NotPermitted, // this user may not open the lock file for writing
    };
    State state = State::CannotTell;
    // The title and text of the box that tells a refusal; empty when held.
    QString title;
    QString text;
    bool held() const { return state == State::Held; }
};

// Takes the session's lock into `hold` without waiting: the one check that
// no other caller runs, made by the lock that then holds the session.
// Refused (nothing held, nothing written) when another holder has it, and
// when the lock file cannot be made, opened, looked at or locked (a lock
// call that fails, EIO or ENOLCK, tells nothing of another caller): the
// text then names the file and the cause. A lock file this user may not
// open (made by another user with a mode that keeps this one out) is told
// as that, with what mends it.
SessionHoldOutcome HoldSession(LockFileHold& hold);
