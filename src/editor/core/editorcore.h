// What the layout window BINGO computes without a window, in one place.
//
//   geometry.h     the selection band and its handles (SETRECT), what a left
//                  press arms (NRECTNUM), the handle pointers of MOUSEMOVE, the
//                  drag step of MOUSEDRAG, the control's box at MOUSEBUTTONUP,
//                  the "Position: ... Size: ..." text and the canvas edge band.
//   modes.h        EDITLAYOUT, EDITFORM, EDITBACK, FORMVIEW: LEDLAY/LTEDIT, the
//                  tool-bar items each mode sets (WINSTATUS reads the disabled
//                  mode button), the state of each object control, and the
//                  method the activation calls again for NMODE.
//   opening.h      the selection code (CFORMAT, NKEY), the format family and its
//                  card-grid rules, the default card grids of a new layout, the
//                  command a close re-opens, the captions and the quick-help page,
//                  the close question (QUERYCLOSE), who may SAVE, and the links a
//                  click in a rich-text field may open (DISPATCH).
//   layoutnames.h  the chooser's and the save dialog's name rules over rows of
//                  layout.dbf: the 40-character key, overwrite and SAMPLE
//                  refusals, the rename test, the preselected layout and format.
//   menus.h        which context menu a right press opens (MOUSEBUTTONDOWN) and
//                  the states of the DAMENU, BMENU and IDMENU items.
//   painting.h     what EXPOSE paints in each mode (in the layout's layer
//                  order, layout/layerorder.h); the picture rectangles are
//                  the picture kind's (fields/core/images.h).
//
// The layout itself (descriptor, slots, model, record store, layer order)
// lives in the layout module (src/layout). The window keeps the controls,
// the tables and the dialogs; it hands these
// functions plain values (descriptors, boxes, rows) and applies what they give.
#pragma once

#include "editor/core/geometry.h"
#include "editor/core/layoutnames.h"
#include "editor/core/menus.h"
#include "editor/core/modes.h"
#include "editor/core/opening.h"
#include "editor/core/painting.h"
