// The layout window, which includes the table classes.
#pragma once

#include "tables/upward.h"
