// Built only by the layering tests, with the usage requirements of code above
// the platform: the public headers compile, the Qt header named by
// CVD_PROBE_HEADER must not be found.
#include "platform/gui/gui.h"
#include "platform/rich/rich.h"
#include "platform/print/print.h"

#include CVD_PROBE_HEADER

int cvd_layering_probe();
