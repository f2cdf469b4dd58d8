// What a printed form is made of, without drawing it: the form surface's
// frame, and the texts and diagram of the printer adjustments. The order in
// which the objects of the 42 slots are drawn is the layout's layer order
// (layout/layerorder.h).
#pragma once

#include <QList>
#include <QString>

struct TWIPRECT {
    int LEFT = 0;
    int TOP = 0;
    int RIGHT = 0;
    int BOTTOM = 0;
    bool operator==(const TWIPRECT&) const = default;
};

// The form surface's frame in hundredths of a millimetre: the canvas in
// display pixels of a display of horzres x vertres pixels and horzsize x
// vertsize millimetres.
TWIPRECT FormFrame(int nendx, int ntopy, int horzres, int vertres, int horzsize, int vertsize);

// The printer adjustments' value texts: box 102 horizontal ("Right 3/32
// Inch"), 104 vertical ("Up 3/32 Inch"), 109 scale ("12% larger than normal").
enum class ADJUSTBOX { HORIZONTAL, VERTICAL, SCALE };
QString AdjustText(ADJUSTBOX box, int position);

// The scaled rectangle of the adjustments diagram for a scale position:
// 40 x 60 grown or shrunk by s percent, whole pixels.
struct DIAGRAMSIZE {
    int W = 0;
    int H = 0;
};
DIAGRAMSIZE ScaledDiagram(int scale);
