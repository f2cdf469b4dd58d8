// The hold on the data folder's calling session (sessionhold.h).
#include "caller/core/sessionhold.h"

#include "platform/files/files.h"

namespace {

// The lock file's name, joined to DataFolder() both where the lock is taken and in the
// not-permitted text, so the message names the very file that was tried.
const QString kSessionLock = QStringLiteral("bcalled.cvdsession");

} // namespace

QString SessionLockName() { return kSessionLock; }

// Takes the lock once, without waiting, and turns the one DiskAnswer into a state with its box
// text. The checks run in order: yes, then no, then permission, and anything left becomes
// CannotTell.
SessionHoldOutcome HoldSession(LockFileHold& hold)
{
    // Defaults to CannotTell with an empty title and text; the Held case returns it with both
    // still empty.
    SessionHoldOutcome r;
    const DiskAnswer taken = hold.take(DataFolder() + kSessionLock);
    if (taken.isYes()) {
        r.state = SessionHoldOutcome::State::Held;
        return r;
    }
    // No: another holder has the lock, so this caller is refused and nothing is written.
    if (taken.isNo()) {
        r.state = SessionHoldOutcome::State::InUse;
        r.title = QStringLiteral("Bingo caller in use");
        r.text = QStringLiteral(
            "The bingo caller is open at another workstation (or in another run of this program) on this "
            "data folder. The calling session is kept in bcalled.dbf, which holds one session at a time: "
            "this caller does not open, so that every call of that session is kept. Nothing was changed.\n\n"
            "Close the caller there first, then open it here again.");
        return r;
    }
    // A permission failure is neither yes nor no; without this test it would fall to the generic
    // CannotTell text.
    if (LockFileNotPermitted(taken)) {
        // Made by another user with a mode that keeps this one out: told as
        // what it is, and what mends it.
        r.state = SessionHoldOutcome::State::NotPermitted;
        r.title = QStringLiteral("Bingo Caller");
        r.text = QStringLiteral(
                     "The bingo caller does not open: this user may not open %1 for writing (%2). Every workstation "
                     "that opens the caller on this data folder takes its turn through that file.\n\nHave the "
                     "file's owner or an administrator give this user write permission on it (for a data folder "
                     "shared by a group, write permission for the group), or remove it while no workstation runs "
                     "the program: it is made again. bcalled.dbf was not changed.")
                     .arg(DataFolder() + kSessionLock, disk::CauseOf(taken.error));
        return r;
    }
    // Any other failure, so its text carries taken.why.
    r.state = SessionHoldOutcome::State::CannotTell;
    r.title = QStringLiteral("Bingo Caller");
    r.text = QStringLiteral("Whether the bingo caller is open at another workstation on this data folder cannot be "
                            "told: %1.\n\nThe caller does not open, and bcalled.dbf was not changed.")
                 .arg(taken.why);
    return r;
}
