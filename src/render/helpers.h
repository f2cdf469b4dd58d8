// Shared small helpers: the two shuffles (from platform/sys/shuffle.h), the
// mode status text, the close question's answer and the list search. The
// forms that take windows, tool bars and list boxes are in render/guihelpers.h.
#pragma once

#include "platform/sys/shuffle.h"
#include "platform/sys/sys.h"

#include <QList>
#include <QString>

#include <cmath>
#include <functional>
#include <utility>
#include <vector>

// A line of a box's text is drawn, and shown for editing, up to this many
// characters.
inline constexpr int MAXLINECHARS = 254;

// Command numbers of the four mode buttons.
enum : int {
    CMDEDITLAYOUT = 13121,
    CMDEDITFORM = 13122,
    CMDFORMVIEW = 13123,
    CMDEDITBACK = 13124,
};

// The mode text from the disabled mode button, tested in the order preview,
// text, select, background; " " when none is disabled or there is no tool bar
// (isDisabled empty).
QString WinStatusText(const std::function<bool(int command)>& isDisabled);

// The close question's texts and answer: 1 save (Yes), 2 discard (No), 3 stay
// open (anything else).
QString SaverTitle(const QString& title);   // "Changes have been made." for none or blanks
inline const char* SaverText() { return "Save those changes?"; }
int SaverAnswer(bool yes, bool no);

// The list search by prefix, case kept, both sides trimmed; an empty text
// matches the first item. select(i) makes item i (1-based) current and gives
// its text; select(0) clears the selection. Returns the position or 0.
int FindItemCs(int count, const std::function<QString(int)>& select, const QString& text);

// The order-free key of a line of five board values: the text's characters
// 1-2, 3-4, 5-6, 7-8 and 9-10 sorted ascending as texts and joined again
// ("0700753146" gives "0007314675"). Characters after the tenth are dropped;
// a shorter text gives shorter (or empty) pieces, sorted the same way.
QString SORT5(const QString& text);
