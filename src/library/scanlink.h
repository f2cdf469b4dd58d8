// The graphics manager's scanner OSCANNER: tells whether a scanner can be
// reached and runs one acquisition, handing every picture delivered to the
// manager's ONTWAINDIBACQUIRE and every error to its ONTWAINERROR before
// ACQUIRE returns.
#pragma once

#include "library/library.h"

#include <functional>
#include <memory>

struct DLGIMAGES::SCANLINK {
    virtual ~SCANLINK() = default;
    virtual bool AVAILABLE() const = 0;
    virtual void ACQUIRE() = 0;

    // The scanner of a new graphics manager: the test factory's when one is
    // set, else the scanning layer's (SANE).
    static std::unique_ptr<SCANLINK> MAKE(DLGIMAGES* owner);
    // Replaces the scanning layer (tests); an empty factory restores it.
    using FACTORY = std::function<std::unique_ptr<SCANLINK>(DLGIMAGES* owner)>;
    static FACTORY& TESTFACTORY();
};
