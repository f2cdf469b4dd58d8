// Word wrapping of plain text the way a borderless multi-line edit control
// of a given width wraps it: hard breaks at carriage returns and line feeds
// (a CR LF pair is one break), soft breaks at word boundaries within the
// text width, and a word longer than the width broken where it reaches the
// edge. Fonts are laid out as the drawing surfaces realize them
// (MakeQFont), so measured widths agree with DC::GetTextExtent.
#pragma once

#include "platform/draw/draw.h"

#include <QString>
#include <QStringList>

// The inner margin an edit control keeps on each side of its text, pixels.
constexpr int EDITTEXTMARGIN = 4;
// The most characters an edit control holds; longer texts are cut.
constexpr int EDITTEXTLIMIT = 32767;

// The lines of text laid out in font at the given text width (logical units
// of the font, i.e. screen pixels for screen fonts); each line as the edit
// shows it, trailing blanks included. An empty text is one empty line. A width
// below 1 counts as 1. Without a GUI application only the hard breaks apply.
// maxLines > 0 stops after that many lines (callers that draw only the lines
// that fit need not lay out the rest).
QStringList WrapTextLines(const QString& text, const LOGFONT& font, int width, int maxLines = -1);
