// Set-up of a layout window's edit session that the tests cannot reach
// through the window's commands without side effects of their own: the
// changed flag cleared before a command, an object taken as the selection or
// as the picture whose menu opened, an add point as a right press would
// leave it, a print run marked as going. Everything else the tests read
// through the window's accessors and its layout model.
//
// Header only; include it as "support/layoutsession.h" in tests that link
// the layout window.
#pragma once

#include "editor/bingo.h"

#include <QPoint>

#include <optional>

struct BINGOTESTACCESS {
    static EDITSESSION& SESSION(BINGO& w) { return w.edit_; }
    static PRINTRUNSTATE& RUN(BINGO& w) { return w.printRun_; }
};

namespace LayoutTesting {

// The layout counts as unchanged (as after a load or a save).
inline void MarkUnchanged(BINGO* w)
{
    BINGOTESTACCESS::SESSION(*w).LCHANGE = false;
}

// The object control the edit commands act on; nullptr: none.
inline void Select(BINGO* w, WINDOW* control)
{
    BINGOTESTACCESS::SESSION(*w).OSELEDIT = control;
}

// The picture the picture menu's commands act on; nullptr: none.
inline void SetMenuPicture(BINGO* w, WINDOW* control)
{
    BINGOTESTACCESS::SESSION(*w).OSELIMAGE = control;
}

// Where the next added object goes; nullopt: the kind's default place.
inline void SetAddPoint(BINGO* w, std::optional<QPoint> at)
{
    BINGOTESTACCESS::SESSION(*w).OADPOINT = at;
}

// A print run of the window is going (or not).
inline void SetPrintRunning(BINGO* w, bool running)
{
    BINGOTESTACCESS::RUN(*w).RUNNING = running;
}

}  // namespace LayoutTesting
