// The fault injector of the tests: the C library's file calls, defined for
// the test program, fail as a test asks, while the program's code runs
// unchanged (its libraries, linked into the test program statically, and Qt
// call these definitions in place of the C library's). One set of
// definitions (faults/calls.h) asks one table of armed faults
// (faults/table.h), so that faults of several kinds may be armed together
// in one test. Each fault is an object that is armed while it lives:
//
//   IOFAULTS              every file call under a folder counted, and the
//                         n-th failed, once or for good, or picked by what
//                         it is (kind, file, n-th); or the process killed
//                         before the n-th write point (faults/counting.h)
//   PICKEDFAULT           the n-th call of a kind on a file failed ("the 1st
//                         flush of layout.dbf"), over an IOFAULTS
//   FailingFile, FullFolder, UnremovableFiles, UnlinkLandsButFails,
//   CutLandsButFails, FailingRename, RenameLandsButFails, RenameOntoFails,
//   RENAMEPLAN, FailingFlush, FolderFlushAnswers, DiskFull
//                         what a write, cut, flush, removal or rename does
//                         to the disk (faults/disk.h)
//   FailingLookup, FailingLook, LookProbe, FailingRead, FailingLock,
//   MemoLockedElsewhere, UnseenAfterRename
//                         what a look, open, read or lock tells
//                         (faults/looks.h)
//
// Any source of a test program may include this header.
#pragma once

#include "support/faults/counting.h"
#include "support/faults/disk.h"
#include "support/faults/looks.h"
#include "support/faults/table.h"

#include "support/faults/calls.h"
