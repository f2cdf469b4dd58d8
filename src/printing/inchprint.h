// Text and rules on a printer job's page in inches: _PRNC, _PRNL and _PRNR
// print one text centred on, starting at or ending at x, its lower-left
// corner at height y (inches up from the bottom of the printable area); _LINL
// draws a horizontal rule. Called from a page handler while the job prints;
// each leaves the job's font and pen as it found them.
#pragma once

#include "platform/draw/draw.h"

#include <QString>

class PRINTER;

// A font of `points` on the job's page (height in printer dots).
LOGFONT PRINTFONT(const PRINTER& job, const QString& face, double points);

// The text helpers set the font's weight (bold 700, else normal 400) and
// italic flag in place. Results in inches: the text's right edge (_PRNC,
// _PRNL) or left edge (_PRNR).
double _PRNC(PRINTER& job, const QString& text, double x, double y, LOGFONT& font, bool bold = false, bool italic = false);
double _PRNL(PRINTER& job, const QString& text, double x, double y, LOGFONT& font, bool bold = false, bool italic = false);
double _PRNR(PRINTER& job, const QString& text, double x, double y, LOGFONT& font, bool bold = false, bool italic = false);
// penWidth in printer dots; 0 draws a 1-dot rule.
void _LINL(PRINTER& job, double x, double y, double length, int penWidth = 0);
