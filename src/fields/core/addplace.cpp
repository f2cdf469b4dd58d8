/*
 * Clamps an add point so the new object stays on the canvas: px 790, reach width 50, nendx 800
 * gives x 750.
 */
#include "fields/core/addplace.h"

QPoint ClampToAddPoint(QPoint addPoint, QSize reach, int low, int nendx, int ntopy, int s)
{
    const int px = addPoint.x(), py = addPoint.y();
    const int x = px + reach.width() > nendx ? nendx - reach.width() : px < low ? low : px;
    const int y = py + reach.height() > ntopy - s ? ntopy - s - reach.height() : py < low ? low : py - s;
    return {x, y};
}
