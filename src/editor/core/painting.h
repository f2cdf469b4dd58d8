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
