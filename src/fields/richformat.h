// The character formats the layout window's text-formatting commands write
// into a rich-text field: one attribute of the main window's current text
// format, or what the user touched in the font dialog. A command writes only
// what it changes: strikeout, raised or lowered text, protection, the
// character set and a size between whole points stay as they are.
#pragma once

#include "platform/rich/rich.h"
#include "render/rich_field.h"

// Attribute codes of the current text format (the main window's CHECKFONT).
enum : int { ATTRFACE = 1, ATTRSIZE = 2, ATTRCOLOR = 3, ATTRBOLD = 4, ATTRITALIC = 5, ATTRUNDERLINE = 6 };

// The record that applies attribute `code` of the current format alone;
// dwMask 0 for an unknown code.
CHARFORMAT AttributeFormat(int code, const TEXTFORMAT& current);

// The font dialog's values and which of them the user touched.
struct RICHFONTCHOICE {
    QString CFACE;
    int NSTYLE = 1;                  // 1 regular, 2 italic, 3 bold, 4 bold italic
    int NSIZE = 0;                   // whole points
    bool LULIN = false, LSTKO = false;
    int NRED = 0, NGREEN = 0, NBLUE = 0;
    bool LCFACE = false, LCSTYLE = false, LCSIZE = false, LCULIN = false, LCSTKO = false, LCCOLOR = false;
};

// What the dialog opens with for a selection read from the field.
RICHFONTCHOICE FontChoiceOf(const CHARFORMAT& selection);

// The record that writes the touched attributes of a confirmed choice.
CHARFORMAT FontChoiceFormat(const RICHFONTCHOICE& choice);

// The current text format after a confirmed choice: the dialog's values.
TEXTFORMAT CurrentAfterChoice(TEXTFORMAT current, const RICHFONTCHOICE& choice);
