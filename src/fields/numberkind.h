// The printed number of a number field, drawn into a form.
#pragma once

#include <QString>

#include "layout/descriptor.h"

class DC;

// Draws the text of a number field whose box on the canvas (y up) is `box`
// into a printed form (y down from the card's top, ntopy being the canvas
// height): the descriptor's font, colour, rotation and alignment, at the
// reference corner of the print placement. Nothing for an empty text.
void PrintNumberText(DC& dc, const CANVASBOX& box, const OBJECTSPEC& spec, const QString& text, int ntopy);
