// The layer order: in which order the objects of the 42 slots are drawn, one
// over the other, on a printed form, in the preview and beneath a frame
// picture. Written here once; the print run, the layout window's preview and
// the frame picture's underlay each ask it with their use.
//
// The layers, from the bottom: (1) pictures beneath the background, (2) card
// grids when the layout has a background picture, (3) the background
// picture, (4) pictures on top, (5) rotatable texts, (6) number fields,
// (7) rich-text fields, (8) card grids when there is no background picture.
// The order does not know these kinds: each slot's kind (the table of kinds,
// kindtable.h) says where its object goes for the use (its LAYERPLACE: the
// layer, the pass within it, the direction); the order draws the places in
// ascending order, each pass from the last slot to the first or from the
// first to the last. Pictures, rotatable texts and number fields are drawn
// from the last slot to the first (slot 1 ends on top), rich-text fields and
// card grids from the first slot to the last; the card grids deal their
// boards in the order they come. Pictures whose file is missing are left out.
#pragma once

#include "layout/kindtable.h"

#include <QList>

class LAYOUTDOC;

struct FORMSTEP {
    int LAYER = 0;                 // 1 to 8, as above
    int SLOT = 0;                  // 1-based
    const LAYOUTKIND* KIND = nullptr;
    bool operator==(const FORMSTEP&) const = default;
};

// The slots of a layout model as the layer order sees them (slot 1 first):
// each object's kind by its descriptor's letter (none for a free slot or a
// letter of no kind) and whether its kind can draw it.
QList<FORMSLOT> FormSlots(const LAYOUTDOC& layout);

// A slot's object is the layout's background picture, whether or not its
// file exists (a frame picture of the background's layer is none).
bool HasBackground(const QList<FORMSLOT>& layout);

// The drawing steps of one use over the slots (slot 1 first), in order;
// leftOut: a slot that is not drawn (the frame picture of an underlay).
QList<FORMSTEP> LayerOrder(const QList<FORMSLOT>& layout, LAYERUSE use, int leftOut = 0);
