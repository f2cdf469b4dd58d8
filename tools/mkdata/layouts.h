// The delivered SAMPLE layouts (layout.dbf, XSIZ -1): one readable source a
// layout, data/layouts/*.txt, turned into the record the layout window saves.
//
// Source format (blank lines and lines starting with "#" are ignored):
//   name   = SAMPLE Bingo Night        LODE, at most 40 characters
//   format = BI10                      FOID, a format of formats.csv
//   set    = Numbers (default)         XTRA, a set of sets/
//   saved  = 20261201 09:00:00         DSTAMP and TSTAMP
// then one line an object, front first (slot 1, 2, ...; at most 42):
//   text       = X Y W H; face; points; bold|normal; R G B; L|C|R; the text
//                (a rich-text field; "\n" in the text starts a new line)
//   number     = X Y W H; face; points; bold|normal; R G B; L|C|R
//                (a serial number field)
//   card       = X Y W H; free-space picture
//                (a card grid; its squares and column headers show in the
//                text specs of the layout's set)
//   background = X Y W H; picture file as the program names it (assets\...)
// Boxes are in design pixels of the format's canvas, origin bottom-left, y up.
#pragma once

#include "sources.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace mkdata {

// One layout source as the fields of a layout.dbf record (values in the
// structure's field order); `source` names it in errors.
std::optional<QList<QVariant>> readLayout(const QString& text, const QString& source, QString* error);

// The background picture of the delivered samples (assets/backdrop.bmp): a
// warm cream sheet with a double border and corner stars, 306 x 396 pixels.
QByteArray backdropBmp();

} // namespace mkdata
