// Opening and closing a layout window: the selection code, the format
// family and its rules, the default card grids of a new layout, the captions
// and the quick-help page.
#pragma once

#include "layout/descriptor.h"

#include <QList>
#include <QString>

// A selection code: a format id of four characters and one digit ("BI100",
// or a recent item's FOID followed by its number).
struct SELECTIONCODE {
    QString CFORMAT;   // empty when the code has no format id
    int NKEY = -1;     // the digit: 0 chooser, 1-5 recent item; -1 none or blank
    bool operator==(const SELECTIONCODE&) const = default;
};
// The first four characters are the format id ("BI01" when the first two are
// not exactly "BI"); the fifth the digit (missing or blank: -1; not a digit: 0).
SELECTIONCODE ParseSelectionCode(const QString& code);
// The window skips the chooser (a direct opening) when NKEY > 0.
inline bool IsDirectOpening(int nkey) { return nkey > 0; }

// The first three characters of a format id.
QString FormatFamily(const QString& foid);
// The format id (or family) begins with a family that a Selection command
// opens the layout chooser on: "BI1", "BI2", "BI3", "BI4" or "BI5", exactly.
bool IsChooserFamily(const QString& foid);

// How many card grids a layout of the format may hold: 1 in "BI1" and "BI4",
// 2 in "BI2", 3 in "BI3"; 0 (no limit of its own) otherwise.
int FamilyCardGridLimit(const QString& cformat);
// "Add &bingo card" (28966): disabled when the slots ran out or the layout
// holds the family's number of card grids.
bool CanAddCardGrid(const QString& cformat, int numBoards, bool outOfObjects);
// "&Delete Bingo card" (12040): disabled when the layout holds the family's
// number of card grids, so that a fixed form neither gains nor loses one.
bool CanDeleteCardGrid(const QString& cformat, int numBoards);
// Card grids follow the mouse only in the custom family "BI5".
bool CardGridsMove(const QString& cformat);

// The Selection command of the main window that a closing window re-opens:
// "OPENBINGO1", "OPENBINGO2", "OPENBINGO3", "OPENBINGOPOPOUT" or
// "OPENBINGOCUSTOM" by the prefix of CFORMAT; empty when the window has no
// format, came from the recent selections (NKEY > 0) or the shell is quitting.
QString ReopenCommand(const QString& cformat, int nkey, bool quitting);

// The card grids a new layout of the format starts with, in the order they
// are added (each goes in front, so the last ends in slot 1). The format id
// is compared exactly after trailing blanks are removed.
QList<CANVASBOX> DefaultCardGrids(const QString& cformat);

// Captions of the layout window, which differ by route:
// at creation "Bingo Card", during the opening "Bingo Card - ";
QString CaptionOpening();
// after the loading "Bingo Card  -  " + the trimmed layout name;
QString CaptionAfterLoad(const QString& clayout);
// after a rebuild of the controls "Bingo " + trimmed FODE + "  -  " + name;
QString CaptionAfterRebuild(const QString& fode, const QString& clayout);
// after a save "Bingo Card " + trimmed FODE + "  -  " + name.
QString CaptionAfterSave(const QString& fode, const QString& clayout);

// The quick-help page of the window, under the data folder.
QString QuickHelpPage(const QString& clayout);

// The close question (QUERYCLOSE), before anything is asked: a window that
// prints or scans refuses with the 300 Hz tone (the run or the acquisition
// works on the window until it returns); while the central error box is shown
// it refuses silently (the table object that raised the error must outlive
// the box); with unsaved changes SAVER asks; otherwise it closes.
enum class CLOSESTEP { REFUSETONE, REFUSE, ASK, ALLOW };
CLOSESTEP QueryCloseStep(bool busy, bool errorBoxShown, bool changed);
// After SAVER's answer (1 Yes, 2 No, 3 or anything else stay): Yes closes
// only when the save wrote the layout.
bool CloseAfterSaver(int answer, bool saved);
// A layout is saved only by a window that has a format. A view-only window
// saves too (the preview menu's save item): under a new name it appends a
// record; the overwrite of a record it does not hold needs that record's lock.
bool CanSave(const QString& cformat);

// A link clicked in a rich-text field: the link's own target, opened only
// when it is an http, https or mailto address; empty otherwise.
QString LinkTarget(const QString& target);
