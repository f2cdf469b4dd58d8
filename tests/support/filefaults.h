// A full disk (EFBIG) and a memo file's lock held elsewhere: now in the one injector (support/iofaults.h).
#pragma once

#include "support/iofaults.h"

namespace filefaults {
using iofaults::DiskFull;
using iofaults::MemoLockedElsewhere;
} // namespace filefaults
