// Renames that fail: now faults of the one injector (support/iofaults.h).
#pragma once

#include "support/iofaults.h"

namespace diskfaults {
using iofaults::FailingRename;
} // namespace diskfaults
