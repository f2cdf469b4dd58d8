// Form composition: every printed form is recorded anew as a drawing of the
// whole card canvas (display pixels, y down) for its serial, in the layout's
// layer order (layout/layerorder.h), with each card grid dealt its own board from
// the run's board queue. Each object is drawn by the painter of its kind,
// found in the table of kinds (fields/fieldkind.h); nothing here knows a
// kind. Text and grids stay vector; only the areas a raster
// operation touches (the background's AND blend, key-colour frames) are
// composed in an image, at the printer's resolution, when the form is played.
#pragma once

#include "layout/layerorder.h"
#include "platform/draw/draw.h"
#include "printing/core/boardqueue.h"
#include "printing/core/composition.h"

class LAYOUTDOC;
class PRINTSOURCE;

// METAGET: one form for the serial, or none when the run was cancelled or a
// board could not be dealt (the run's state then says why).
HMETAFILE ComposeForm(PRINTSOURCE& source, int serial);
// METASET: the eight layers drawn into a surface of canvas pixels, y down;
// each object by the painter of its kind.
void DrawForm(PRINTSOURCE& source, DC& dc, int serial);
