// A low folder reaching up into the folder that includes it.
#pragma once

#include "editor/bingo.h"
