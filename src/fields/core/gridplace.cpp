#include "fields/core/gridplace.h"

QPoint NewCardGridPlace(const std::optional<QPoint>& addPoint, QPoint fallback, int width, int height, int nendx,
                        int ntopy, int s)
{
    if (!addPoint)
        return fallback;
    const int px = addPoint->x(), py = addPoint->y();
    const int x = px + 26 + width > nendx ? nendx - 26 - width : px < 22 ? 22 : px;
    const int y = py + 26 + height > ntopy - s ? ntopy - s - 26 - height : py < 22 ? 22 : py - s;
    return {x, y};
}
