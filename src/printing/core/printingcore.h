// Sheet printing without a window or a printer: what the print run, the
// print dialog, the board queue and the board builders compute.
//
//   placement.h    form rectangles on the page in device pixels (origins in
//                  inches less the fixed quarter inch, offsets, scale,
//                  separate x and y resolution); the run's scale, offsets
//                  and paper size from the adjustments and preferences;
//                  forms per page and the default quantity
//   runplan.h      jobs, pages, form origins and serials of a run (NSUB,
//                  spooling on or off)
//   printchecks.h  the print dialog's maximum sheets (and the board-source
//                  dialogs'), Print's checks and refusals, the serial limit,
//                  the random range and the run's pool of random numbers
//   boardqueue.h   the board record, the choice of the delivered table, the
//                  refill of boards.dbf and the dealing of boards
//   inchhelpers.h  positions of _PRNC, _PRNL, _PRNR and _LINL in dots
//   composition.h  the form's frame, the printer adjustments' texts and
//                  diagram
//   printfile.h    the PDF file a print proposes and the name an answer
//                  stands for, the status bar lines after a print
//   boardbuild.h   CHECKCOL, the board table builders (boards.dbf,
//                  gboards.dbf) and the board check (rowcheck.dbf)
#pragma once

#include "printing/core/boardbuild.h"
#include "printing/core/boardqueue.h"
#include "printing/core/composition.h"
#include "printing/core/inchhelpers.h"
#include "printing/core/placement.h"
#include "printing/core/printchecks.h"
#include "printing/core/printfile.h"
#include "printing/core/runplan.h"
