// Scripted answers of the GUI layer for the length of a test or a scope: no
// box or dialog is shown (queued answers are used), the recorded boxes and
// sounds start empty, and at the end the modal handler is dropped and the
// boxes are shown again.
#pragma once

#include "platform/gui/gui.h"

class ScriptedGui {
public:
    ScriptedGui()
    {
        GuiTest::SetScripted(true);
        GuiTest::ClearBoxes();
        GuiTest::ResetSounds();
        GuiTest::SetModalHandler({});
    }
    ~ScriptedGui()
    {
        GuiTest::SetModalHandler({});
        GuiTest::SetScripted(false);
    }
    ScriptedGui(const ScriptedGui&) = delete;
    ScriptedGui& operator=(const ScriptedGui&) = delete;
};
