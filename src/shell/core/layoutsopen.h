// How the shell opens the layouts table for its recent selections: through
// the table class LAYOUTS (default open mode, network folder rule) when the
// table classes are built, else layout.dbf of the data folder, shared.
#pragma once

#include <memory>

class DBSERVER;

std::unique_ptr<DBSERVER> OpenLayoutsForRecent();
