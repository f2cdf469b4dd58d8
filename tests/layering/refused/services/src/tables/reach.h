// A header of the table classes reaching the services object (every seam of
// the program): the check of include forms must refuse it.
#pragma once
#include "tables/tables.h"
#include "app/services.h"
