// What a printed form is made of, without drawing it: the order in which the
// objects of the 42 slots are drawn (eight layers), where pictures, the
// background and rich-text fields land on the form's surface, the form
// surface's frame, and the texts and diagram of the printer adjustments.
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

// An object's box on the canvas: bottom-left corner, y upwards.
struct FORMBOX {
    int X = 0;
    int Y = 0;
    int W = 0;
    int H = 0;
};

// A rectangle on the form's surface: top-left corner, y downwards.
struct SURFACERECT {
    int X = 0;
    int Y = 0;
    int W = 0;
    int H = 0;
    bool operator==(const SURFACERECT&) const = default;
};

// drawnW x drawnH: the fitted size for a fitted picture, else the box's.
SURFACERECT PictureRect(const FORMBOX& box, int ntopy, int drawnW, int drawnH);        // plain picture
SURFACERECT FramePictureRect(const FORMBOX& box, int ntopy, int drawnW, int drawnH);   // key-colour frame
SURFACERECT BackgroundRect(const FORMBOX& box, int ntopy, int drawnW, int drawnH);     // AND blend

struct TWIPRECT {
    int LEFT = 0;
    int TOP = 0;
    int RIGHT = 0;
    int BOTTOM = 0;
    bool operator==(const TWIPRECT&) const = default;
};

// Rich-text field: the text rectangle in twips (3 pixels in from the left
// and top, 4 from the right), the page in whole inches of twips, and the
// background colour's fill on the surface (left, top, right, bottom).
TWIPRECT RichTextRect(const FORMBOX& box, int ntopy, int lpx, int lpy);
TWIPRECT RichPageRect(int horzres, int vertres, int lpx, int lpy);
TWIPRECT RichFillRect(const FORMBOX& box, int ntopy);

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
