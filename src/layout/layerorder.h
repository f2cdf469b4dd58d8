// The layer order: in which order the objects of the 42 slots are drawn, one
// over the other, on a printed form, in the preview and beneath a frame
// picture. Written here once; the print run, the layout window's preview and
// the frame picture's underlay each ask it with their use.
//
// The layers, from the bottom: (1) pictures beneath the background, (2) card
// grids when the layout has a background picture, (3) the background
// picture, (4) pictures on top, (5) rotatable texts, (6) number fields,
// (7) rich-text fields, (8) card grids when there is no background picture.
// Pictures, rotatable texts and number fields are drawn from the last slot
// to the first (slot 1 ends on top), rich-text fields and card grids from
// the first slot to the last; the card grids deal their boards in the order
// they come. Pictures whose file is missing are left out.
#pragma once

#include <QChar>
#include <QList>

// The object a slot holds, as the layer order sees it.
enum class FORMOBJECT { NONE, PICTURE, FRAMEPICTURE, ROTATABLETEXT, NUMBER, RICHTEXT, CARDGRID };

struct FORMSLOT {
    FORMOBJECT KIND = FORMOBJECT::NONE;
    QChar LAYER;                   // pictures: column 72, 'U', 'B' or 'O'
    bool FILEEXISTS = true;        // pictures: the picture file exists
};

struct FORMSTEP {
    int LAYER = 0;                 // 1 to 8, as above
    int SLOT = 0;                  // 1-based
    FORMOBJECT KIND = FORMOBJECT::NONE;
    bool operator==(const FORMSTEP&) const = default;
};

// Who draws the layers.
enum class LAYERUSE {
    // A printed form: every layer.
    PRINT,
    // The layout window's preview: every layer, but number fields and
    // rich-text fields in one pass from the first slot to the last (both
    // in layer 7).
    PREVIEW,
    // What lies beneath a frame picture: the pictures of layers 1, 3 and 4,
    // then those of no layer (column 72 blank, in layer 4), then rotatable
    // texts and rich-text fields; no number fields, no card grids, and the
    // frame picture itself (the slot left out) not at all.
    UNDERLAY,
};

// A picture or a frame picture.
bool IsPictureSlot(const FORMSLOT& slot);
// A slot holds a picture of layer "B" (whether or not its file exists).
bool HasBackground(const QList<FORMSLOT>& layout);

// The drawing steps of one use over the slots (slot 1 first), in order;
// leftOut: a slot that is not drawn (the frame picture of an underlay).
QList<FORMSTEP> LayerOrder(const QList<FORMSLOT>& layout, LAYERUSE use, int leftOut = 0);
