// The rich-text and rotatable-text fields without a window: where a new field
// goes at the add point, and where each line of a rotatable text is drawn.
#pragma once

#include <QChar>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <optional>

// A new rich-text field (50 x 50) at the add point: kept 76 pixels inside the
// canvas's right and top edges and 22 pixels inside its left and bottom
// edges (the lower clamps test the press itself; s is the scroll-bar shift,
// excluded from the stored Y). Without an add point: (0, ntopy - 76).
QPoint NewRichPlace(const std::optional<QPoint>& addPoint, int nendx, int ntopy, int s);

// A new rotatable-text field (50 x 50) at the add point: kept 52 pixels
// inside the right and top edges; X is 0 for a press left of x = 2, Y is 0
// for a press below y = 0. Without an add point: (0, ntopy - 52).
QPoint NewDescPlace(const std::optional<QPoint>& addPoint, int nendx, int ntopy, int s);

// The lines of a rotatable text (split at CR LF, CR or LF), each stripped of
// leading and trailing blanks. A line is kept whole, however long.
QStringList DescLines(const QString& text);

// Where line i of a rotatable text starts: the corner of its text cell where
// the line begins, on the side of the letters' tops. (x, y, w, h) is the
// field's box on the canvas (origin bottom-left, y up); length is the line's
// extent along the line, before the sum of the heights of the lines drawn
// before it. rotation "R" or "L"; alignment "L", "R", any other centred.
// The point is on a surface whose y axis points down with the canvas top at
// row ntopy (the printed form; the preview draws at the canvas's scale).
struct DESCLINEBOX {
    int X = 0, Y = 0, W = 0, H = 0;
};
QPoint PrintDescLinePlace(QChar rotation, QChar alignment, const DESCLINEBOX& box, int length, int before,
                          int ntopy);
