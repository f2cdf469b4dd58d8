// The hold on the data folder's calling session (sessionhold.h).
#include "caller/core/sessionhold.h"

#include "platform/files/files.h"

namespace {

const QString kSessionLock = QStringLiteral("bcalled.cvdsession");

} // namespace

QString SessionLockName() { return kSessionLock; }

SessionHoldOutcome HoldSession(LockFileHold& hold)
{
    SessionHoldOutcome r;
    const DiskAnswer taken = hold.take(DataFolder() + kSessionLock);
    if (taken.isYes()) {
        r.state = SessionHoldOutcome::State::Held;
        return r;
    }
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
    r.state = SessionHoldOutcome::State::CannotTell;
    r.title = QStringLiteral("Bingo Caller");
    r.text = QStringLiteral("Whether the bingo caller is open at another workstation on this data folder cannot be "
                            "told: %1.\n\nThe caller does not open, and bcalled.dbf was not changed.")
                 .arg(taken.why);
    return r;
}
