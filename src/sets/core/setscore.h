// What the bingo-set windows compute without a window. The windows call
// these functions and keep only controls, painting and questions:
//
//   set editor BINGOSET
//     column arrays ACOL1..ACOL5, box numbers, GETBOXNO ....... setdata.h
//     _ISEMPTYBOX, _ISCOMPLETE, SETFORM (box format to blanks)  setdata.h
//     set grid ABOXS, hit test, selection mark, IMAGELOAD's
//       picture rectangle, SHOWTEXT's line places, LOADFORM's fit  setgrid.h
//     GETSET / GETCOL, SAVE, COPYSET ......................... setstore.h
//     the set listing (PRINTIT's rows and pages), QUICKHELP's page  setlisting.h
//   box editor BINGOBOX
//     caption (GETBOXNO), the default specs of new boxes ....... setdata.h
//     the selection frame, drags, new fields' place, sizing,
//       the preview's lines ..................................... boxframe.h
//     new field specs, SAVE's spec columns, SETIMAGETEXT ....... boxfields.h
//   set manager SELECTSET, DLGNEWNAME, DLGSETRENAME, DLGNEWCOPY
//     list and selection, name checks, messages, ADDSET,
//     RENAMESET (layouts' XTRA under record locks), DELETESET .. setmanager.h
//   graphics manager DLGIMAGES, picture picker DLGBIMAGES
//     GETFILES order, entry selection, rename (refusals), delete,
//     the picker's result, dropped and scanned pictures ........ pictures.h
#pragma once

#include "sets/core/boxfields.h"
#include "sets/core/boxframe.h"
#include "sets/core/pictures.h"
#include "sets/core/setdata.h"
#include "sets/core/setgrid.h"
#include "sets/core/setlisting.h"
#include "sets/core/setmanager.h"
#include "sets/core/setstore.h"
