// A disk that fails one file, a full folder, unremovable files, a removal that lands but fails, renames that fail: now faults of the one injector (support/iofaults.h).
#pragma once

#include "support/iofaults.h"

namespace diskfaults {
using iofaults::FailingFile;
using iofaults::FullFolder;
using iofaults::UnremovableFiles;
using iofaults::UnlinkLandsButFails;
using iofaults::FailingRename;
} // namespace diskfaults
