// The picture folder's rules belong to the picture library; the set windows
// reach them under this name as well.
#pragma once

#include "library/core/pictures.h"
