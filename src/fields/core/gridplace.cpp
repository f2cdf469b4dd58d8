/*
 * Places a new card grid: clamped from the add point by the shared add-point rule, else the given
 * origin.
 */
#include "fields/core/gridplace.h"

#include "fields/core/addplace.h"

QPoint NewCardGridPlace(const std::optional<QPoint>& addPoint, QPoint fallback, int width, int height, int nendx,
                        int ntopy, int s)
{
    if (!addPoint)
        return fallback;
    return ClampToAddPoint(*addPoint, QSize(26 + width, 26 + height), 22, nendx, ntopy, s);
}
