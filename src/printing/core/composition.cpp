/*
 * Works out what a form is made of from display and adjustment values: the form frame in
 * hundredths of a millimetre, the texts of the three adjustment boxes and the diagram size for a
 * scale position, each cut to whole units with WholePart.
 */
#include "printing/core/composition.h"
#include "printing/core/placement.h"

#include <cmath>
#include <cstdlib>

TWIPRECT FormFrame(int nendx, int ntopy, int horzres, int vertres, int horzsize, int vertsize)
{
    // Any zero or negative display measure gives an empty frame instead of a division by zero.
    if (horzres <= 0 || vertres <= 0 || horzsize <= 0 || vertsize <= 0)
        return {};
    // Pixels per millimetre is res/size, so the canvas divided by it is millimetres; for example
    // 800 pixels on a 1024-pixel, 320 mm display gives 800/3.2*100 = 25000.
    return {0, 0, WholePart(nendx / (double(horzres) / horzsize) * 100), WholePart(ntopy / (double(vertres) / vertsize) * 100)};
}

QString AdjustText(ADJUSTBOX box, int position)
{
    const QString n = QString::number(std::abs(position));
    if (box == ADJUSTBOX::SCALE) {
        if (position == 0)
            return QStringLiteral("0%");
        return n + (position > 0 ? QStringLiteral("% larger than normal") : QStringLiteral("% smaller than normal"));
    }
    if (position == 0)
        return QStringLiteral("0");
    const bool horizontal = box == ADJUSTBOX::HORIZONTAL;
    const QString way = position > 0 ? (horizontal ? QStringLiteral("Right ") : QStringLiteral("Up "))
                                     : (horizontal ? QStringLiteral("Left ") : QStringLiteral("Down "));
    return way + n + QStringLiteral("/32 Inch");
}

DIAGRAMSIZE ScaledDiagram(int scale)
{
    // Scale 25 gives 50 x 75, and -50 gives 20 x 30.
    return {WholePart(40 + 40 * scale / 100.0), WholePart(60 + 60 * scale / 100.0)};
}
