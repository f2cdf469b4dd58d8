// Reads that fail: now faults of the one injector (support/iofaults.h).
#pragma once

#include "support/iofaults.h"

namespace readfaults {
using iofaults::FailingRead;
} // namespace readfaults
