// The printed number of a number field, drawn into a form.
#pragma once

#include <QString>

class DC;
class WINDOW;
class OBJECTSPEC;

// Draws the text of a number field whose control is `control` (its box on the
// canvas, y up) into a printed form (y down from the card's top, ntopy being
// the canvas height): the descriptor's font, colour, rotation and alignment,
// at the reference corner of the print placement. Nothing for a control that
// is not a number field's.
void PrintNumberText(DC& dc, WINDOW* control, const OBJECTSPEC& spec, const QString& text, int ntopy);
