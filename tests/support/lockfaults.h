// Lock calls that fail: now faults of the one injector (support/iofaults.h).
#pragma once

#include "support/iofaults.h"

namespace lockfaults {
using iofaults::FailingLock;
} // namespace lockfaults
