/*
 * Opens the layouts table as a LAYOUTS object owned by the caller.
 */
#include "shell/core/layoutsopen.h"

#include "tables/tables.h"

std::unique_ptr<DBSERVER> OpenLayoutsForRecent()
{
    return std::make_unique<LAYOUTS>();
}
