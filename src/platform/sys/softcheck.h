// The program's soft check: CVD_CHECK(cond, what) states a property the
// program's own bookkeeping guarantees where the layout model, the print run,
// the dealing of boards or the table engine meet a value from elsewhere in
// the program: a slot number within the slots, a board of 25 squares, a form
// within the run's count, a record number within the table's count. It is an
// integer comparison, always compiled in; the expression is true when the
// property holds. When it does not, SoftCheckBroken decides, naming what
// broke (the property's words and the condition's own text) and where:
//  - in the test programs and the fuzz targets (they define
//    cvdAbortOnBrokenInvariant as true) it prints that and aborts, so no
//    test and no fuzz input passes over it;
//  - in the program it writes one entry to the error log (RTERROR.LOG) and
//    returns false: the caller takes its safe way out (refuses the
//    operation, stops the run, reads a free slot).
// Outside input (a damaged table, a layout record from another program) must
// never get that far: it is checked where it is read, and such a fault is an
// ordinary error the user is told about.
#pragma once

#include <QtGlobal>

// what: the property in words; condition: the expression as written.
bool SoftCheckBroken(const char* what, const char* condition, const char* file, int line);

#define CVD_CHECK(cond, what) (Q_LIKELY(cond) || ::SoftCheckBroken(what, #cond, __FILE__, __LINE__))
