// How the shell opens the layouts table for its recent selections: through
// the table class LAYOUTS with its default open mode, so the network folder
// rule applies (and its warning when the folder holds no layout.dbf).
#pragma once

#include <memory>

class DBSERVER;

std::unique_ptr<DBSERVER> OpenLayoutsForRecent();
