// Shared pieces of the rich-text and font dialog tests.
#pragma once

#include "render/rich_field.h"
#include "support/scripted.h"

// Scripted answers for a test (the test main puts the text-format hooks
// back after it).
struct Scripted : ScriptedGui {};
