// Keys and clicks as a user gives them, for tests above the platform: sent
// to the window's own widget (a control's editor) and handled at once.
#pragma once

#include <QChar>

class WINDOW;

// Return pressed and released in the window (a dialog's edit box).
void PressReturn(const WINDOW* w);
// A left press and release a few pixels into the character at a position of
// a rich-edit control's text.
void ClickCharacter(const WINDOW* richEdit, int position);
// A left press and release in the middle of a control (a push button),
// posted to the event queue as the window system delivers a click: nothing
// is handled until the program next lets events through.
void PostClick(const WINDOW* control);
// Alt and a letter or digit as the keyboard gives it to the focus widget of
// the window (its canvas when the focus is elsewhere): first as a possible
// shortcut of the application, then, when no shortcut took it, as a key.
void PressAlt(const WINDOW* w, QChar letter);
// Closes the pop-up (an opened menu) that is showing; false when none was.
bool CloseOpenPopup();
