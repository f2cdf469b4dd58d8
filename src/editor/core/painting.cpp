/*
 * Turns a mode and the layout's slots into the ordered list of slots to paint. SELECT MODE walks
 * the slots in order, and BACKGROUND MODE paints nothing.
 */
#include "editor/core/painting.h"

#include "editor/core/modes.h"

QList<PAINTSTEP> PaintPlan(int nmode, const QList<FORMSLOT>& layout)
{
    QList<PAINTSTEP> out;
    if (nmode == SELECTMODE) {
        // The background picture, whose control SELECT MODE hides.
        for (int n = 1; n <= layout.size(); ++n) {
            const FORMSLOT& s = layout.at(n - 1);
            if (s.KIND && s.KIND->SHOWNINSELECTMODE(s.SPEC))
                out.append({n, true});
        }
        return out;
    }
    if (nmode == BACKGROUNDMODE)
        return out;
    const bool picturesOnly = nmode == TEXTMODE;
    // TEXT MODE and any other mode follow the preview layer order, so later steps lie on top.
    for (const FORMSTEP& step : LayerOrder(layout, LAYERUSE::PREVIEW)) {
        if (picturesOnly && !step.KIND->ISPICTURE())
            continue;
        out.append({step.SLOT, false});
    }
    return out;
}
