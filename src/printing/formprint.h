// Form composition: every printed form is recorded anew as a drawing of the
// whole card canvas (display pixels, y down) for its serial, in eight layers
// (printing/core/composition.h), with each card grid dealt its own board from
// the run's board queue. Text and grids stay vector; only the areas a raster
// operation touches (the background's AND blend, key-colour frames) are
// composed in an image, at the printer's resolution, when the form is played.
#pragma once

#include "platform/draw/draw.h"
#include "printing/core/boardqueue.h"
#include "printing/core/composition.h"
#include "render/card_grid.h"

class LAYOUTOWNER;
class PRINTSOURCE;
class BCONTROL;
class RICHEDIT;
class CARDOWNER;

// The slots of a layout as the layer order sees them (kind by the control's
// class, picture layer from column 72, whether the picture file exists).
QList<FORMSLOT> FormSlots(const LAYOUTOWNER& layout);

// METAGET: one form for the serial, or none when the run was cancelled or a
// board could not be dealt (the run's state then says why).
HMETAFILE ComposeForm(PRINTSOURCE& source, int serial);
// METASET: the eight layers drawn into a surface of canvas pixels, y down.
void DrawForm(PRINTSOURCE& source, DC& dc, int serial);

// METABOARD: deals the next board and draws the card grid into its box.
void PrintCardGrid(PRINTSOURCE& source, BCONTROL* grid, DC& dc);
// The card's 25 items for a dealt board (values item + 15 x (column - 1));
// the centre square is the free-space picture (the grid's CFREE in "assets\"
// when it exists, else "assets\freespot.bmp"). An empty board for none.
BOARDARRAY DealtBoardItems(const std::optional<BOARD>& board, const CARDOWNER& set, const QString& cfree);

// METARICH: the field's background colour and as much of its text as fits
// its box; false when the field holds no text (nothing is drawn).
bool PrintRichField(RICHEDIT* field, DC& dc, int ntopy);
