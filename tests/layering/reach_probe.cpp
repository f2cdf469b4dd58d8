// Built only by the layering tests, as a source of the table classes (a low
// module): its own headers compile, the header named by CVD_PROBE_HEADER (a
// module above it) must not be found.
#include "tables/tables.h"

#include CVD_PROBE_HEADER

int cvd_layering_reach_probe();
