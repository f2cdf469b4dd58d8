// Looks that fail, and the look probe: now faults of the one injector (support/iofaults.h).
#pragma once

#include "support/iofaults.h"

namespace statfaults {
using iofaults::FailingLook;
using iofaults::LookProbe;
using iofaults::MODE;
using iofaults::STAT;
using iofaults::LSTAT;
using iofaults::FSTAT;
} // namespace statfaults
