// Look-ups and opens that fail: now faults of the one injector (support/iofaults.h).
#pragma once

#include "support/iofaults.h"

namespace lookupfaults {
using iofaults::FailingLookup;
using iofaults::LOOK;
using iofaults::OPEN;
using iofaults::BOTH;
} // namespace lookupfaults
