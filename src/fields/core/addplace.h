// Where a new object goes at the add point of the layout window's canvas.
#pragma once

#include <QPoint>
#include <QSize>

// The origin (bottom-left, y up) of a new object from the add point (px, py)
// on a canvas of nendx x ntopy, s being the scroll-bar shift (17 or 0) that
// the stored Y leaves out. The object reaches `reach` from its origin (its
// size and the margin it keeps from the right and top edges): an origin
// that would reach past the right edge, or past ntopy - s, is pulled back
// to nendx - reach.width() or ntopy - s - reach.height(). Otherwise an x or
// y below `low` becomes `low`; any other y loses the shift.
QPoint ClampToAddPoint(QPoint addPoint, QSize reach, int low, int nendx, int ntopy, int s);
