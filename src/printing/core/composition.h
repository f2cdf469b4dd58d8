// What a printed form is made of, without drawing it: the order in which the
// objects of the 42 slots are drawn (eight layers), the form surface's
// frame, and the texts and diagram of the printer adjustments.
#pragma once

#include <QList>
#include <QString>

// The object a slot's control stands for.
enum class FORMOBJECT { NONE, PICTURE, FRAMEPICTURE, ROTATABLETEXT, NUMBER, RICHTEXT, CARDGRID };

struct FORMSLOT {
    FORMOBJECT KIND = FORMOBJECT::NONE;
    QChar LAYER;                   // pictures: column 72, 'U', 'B' or 'O'
    bool FILEEXISTS = true;        // pictures: the picture file exists
};

struct FORMSTEP {
    int LAYER = 0;                 // 1 to 8
    int SLOT = 0;                  // 1-based
    FORMOBJECT KIND = FORMOBJECT::NONE;
    bool operator==(const FORMSTEP&) const = default;
};

// A slot holds a picture of layer "B" (whether or not its file exists).
bool HasBackground(const QList<FORMSLOT>& layout);

// The drawing steps of one form, in order: pictures of layer U (last slot
// first), card grids (first slot first) when there is a background, the
// background, pictures of layer O, rotatable texts, number fields (last slot
// first), rich-text fields, then the card grids when there is no background.
// Pictures whose file is missing are left out. The card grids deal their
// boards in the order they appear here.
QList<FORMSTEP> FormSteps(const QList<FORMSLOT>& layout);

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
