// Renames that go wrong as a test plans them: now faults of the one injector (support/iofaults.h).
#pragma once

#include "support/iofaults.h"

namespace renameplan {
using iofaults::RENAMEPLAN;
using iofaults::OUTCOME;
} // namespace renameplan
