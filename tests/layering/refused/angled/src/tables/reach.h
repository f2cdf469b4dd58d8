// A header of the table classes naming a project header in the <...> form:
// the check of include forms must refuse it.
#pragma once
#include "tables/tables.h"
#include <editor/bingo.h>
