// Folders whose flush is answered with an error: now a fault of the one injector (support/iofaults.h).
#pragma once

#include "support/iofaults.h"
