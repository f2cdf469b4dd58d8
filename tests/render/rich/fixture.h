// Shared pieces of the rich-text and font dialog tests.
#pragma once

#include "render/rich_field.h"
#include "support/scripted.h"

// Scripted answers for a test, and the text-format hooks the windows set
// cleared at its end.
struct Scripted : ScriptedGui {
    ~Scripted() { TextFormatHooks() = TEXTFORMATHOOKS(); }
};
