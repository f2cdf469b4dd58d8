// Keys and clicks as a user gives them, for tests above the platform: sent
// to the window's own widget (a control's editor) and handled at once.
#pragma once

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
