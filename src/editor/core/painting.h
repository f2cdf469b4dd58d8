// What the card canvas painting draws, in which order and where, by mode
// (canvas coordinates: design pixels, origin bottom-left, y upwards).
#pragma once

#include "editor/core/layoutslots.h"
#include "editor/core/descriptor.h"

#include <QList>

enum class PAINTWHAT {
    PICTURE,            // a picture of layer "U" or "O" (PictureDrawing says how)
    BACKGROUND,         // the background picture, AND-blended
    SELECTBACKGROUND,   // the background picture in SELECT MODE, AND-blended
    BOARD,              // BOARDSHOW
    DESC,               // DESCSHOW
    RICH,               // RICHSHOW
    NUMBER,             // NUMBERSHOW
};
struct PAINTSTEP {
    PAINTWHAT WHAT = PAINTWHAT::PICTURE;
    int SLOT = 0;
    bool operator==(const PAINTSTEP&) const = default;
};

// The painting of one mode over the slots that hold a control, in order
// (what is later lies on top): pictures beneath the background, card grids
// when the layout has a background picture, the background picture,
// pictures on top, in SELECT MODE the background picture, then rotatable
// texts, rich-text and number fields and card grids (without a background
// picture). Picture layers run from the last slot to the first. The window
// still skips a picture whose file does not exist.
QList<PAINTSTEP> PaintPlan(int nmode, const LAYOUTSLOTS& layout);

// How a picture is drawn, by columns 73 (fit) and 74 (frame).
enum class PICTUREDRAW {
    FITTED,         // the control's picture into the fitted box
    STRETCHED,      // the control's picture into the box
    FRAMEFITTED,    // the file with its key colour transparent, fitted box
    FRAMESTRETCHED, // the same into the frame box
};
PICTUREDRAW PictureDrawing(const OBJECTSPEC& spec);

// The rectangles pictures are drawn into, for a control at (X, Y) of size
// W x H (zoom: the fitted picture's size, GETZOOMWIDTH x GETZOOMHEIGHT):
//   BOX           top-left (X + 1, Y + H - 2), W x H
//   FRAMEBOX      top-left (X + 1, Y + H - 2), (W - 2) x (H - 2)
//   FITTED        top-left (X + 1, Y + H - 2), zoom
//   SELECTBOX     top-left (X + 1, Y + H - 1), W x (H + 2)
//   SELECTFITTED  top-left (X + 1, Y + H - 1), zoom
enum class PICTUREBOX { BOX, FRAMEBOX, FITTED, SELECTBOX, SELECTFITTED };
CANVASBOX PictureBox(PICTUREBOX which, const CANVASBOX& control, int zoomW = 0, int zoomH = 0);
