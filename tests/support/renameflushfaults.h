// Renames that land but fail or fail onto a name, flushes that fail: now faults of the one injector (support/iofaults.h).
#pragma once

#include "support/iofaults.h"

namespace renameflushfaults {
using iofaults::RenameLandsButFails;
using iofaults::RenameOntoFails;
using iofaults::FailingFlush;
} // namespace renameflushfaults
