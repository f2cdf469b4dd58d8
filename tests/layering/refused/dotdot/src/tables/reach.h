// A header of the table classes reaching a folder above through "../": the
// check of include forms must refuse it.
#pragma once
#include "tables/tables.h"
#include "../editor/bingo.h"
