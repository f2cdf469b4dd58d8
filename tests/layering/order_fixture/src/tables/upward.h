// A header of a lower module that reaches up: the module-order check must
// refuse it.
#pragma once
#include "tables/tables.h"
#include "editor/bingo.h"
