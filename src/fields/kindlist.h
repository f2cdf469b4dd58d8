// The program's kinds of layout object, put into the table of kinds
// (layout/kindtable.h). Every program that asks the table (the program, the
// test programs through support/kinds.h, the fuzz targets and the benches
// that read a layout) calls InstallFieldKinds at its start, before anything
// asks it; a second call changes nothing. The data tool writes layout
// records without asking the kinds.
#pragma once

void InstallFieldKinds();
