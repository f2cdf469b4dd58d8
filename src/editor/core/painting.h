// What the card canvas painting draws, in which order and where, by mode
// (canvas coordinates: design pixels, origin bottom-left, y upwards). The
// plan names slots only: each object is painted by the painter of its kind
// (fields/fieldkind.h), and which objects a mode paints is asked of the
// kinds (the layer order, pictures, the background SELECT MODE shows).
#pragma once

#include "layout/layerorder.h"
#include "layout/descriptor.h"

#include <QList>

struct PAINTSTEP {
    int SLOT = 0;
    // The background picture as SELECT MODE shows it (its control hidden).
    bool SELECTBACKGROUND = false;
    bool operator==(const PAINTSTEP&) const = default;
};

// The painting of one mode over the slots as the layer order sees them
// (what is later lies on top). PREVIEW MODE paints every layer in the
// layout's layer order for the preview (layout/layerorder.h); TEXT MODE its
// picture layers alone (the objects whose kind is a picture); SELECT MODE
// the objects its kind shows there (the background picture, whose control
// is hidden); BACKGROUND MODE nothing.
QList<PAINTSTEP> PaintPlan(int nmode, const QList<FORMSLOT>& layout);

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
