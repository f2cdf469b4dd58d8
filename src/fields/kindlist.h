// The program's kinds of layout object, put into the table of kinds
// (layout/kindtable.h). Every program that reads a layout (the program, the
// data tool, the test programs, the fuzz targets, the benches) calls
// InstallFieldKinds at its start, before anything asks the table; a second
// call changes nothing.
#pragma once

void InstallFieldKinds();
