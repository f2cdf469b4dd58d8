// The graphics manager's scanner OSCANNER: tells whether a scanner can be
// reached (without holding up the opening) and runs one acquisition, handing every picture delivered to the
// manager's ONTWAINDIBACQUIRE and every error to its ONTWAINERROR before
// ACQUIRE returns.
#pragma once

#include "library/library.h"

#include <functional>
#include <memory>

struct DLGIMAGES::SCANLINK {
    virtual ~SCANLINK() = default;
    // Whether a scanner was found; waits for the device list when it is not in.
    virtual bool AVAILABLE() = 0;
    // Quick, for the opening: false when scanning cannot work at all.
    virtual bool PRESENT() { return true; }
    // The answer of AVAILABLE to `done` once the device list is in, without
    // holding up the caller (at once here; the scanning layer's asks for the
    // list on a worker thread).
    virtual void WHENLISTED(std::function<void(bool available)> done) { done(AVAILABLE()); }
    // Waits for the device list when it is not in (a box with Cancel up; no
    // scanner found, or none answering, is reported), then scans.
    virtual void ACQUIRE() = 0;
    // Whether the device list is in; never waits.
    virtual bool LISTED() { return true; }
    // Whether the device list is in without a device because no scanner
    // answered in time (the next WHENLISTED asks anew); never waits.
    virtual bool UNANSWERED() { return false; }
    // The cause of the failure just reported to ONTWAINERROR ("" when none).
    virtual QString STATUS() const { return QString(); }

    // The scanner of a new graphics manager, from the factory.
    static std::unique_ptr<SCANLINK> MAKE(DLGIMAGES* owner);
    // The scanning layer's (SANE) by default; tests replace it.
    using FACTORY = std::function<std::unique_ptr<SCANLINK>(DLGIMAGES* owner)>;
    static SEAM<FACTORY>& SCANNERFACTORY();
};
