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
    for (const FORMSTEP& step : LayerOrder(layout, LAYERUSE::PREVIEW)) {
        if (picturesOnly && !step.KIND->ISPICTURE())
            continue;
        out.append({step.SLOT, false});
    }
    return out;
}

PICTUREDRAW PictureDrawing(const OBJECTSPEC& spec)
{
    const bool fit = ImageFits(spec);
    if (ImageIsFrame(spec))
        return fit ? PICTUREDRAW::FRAMEFITTED : PICTUREDRAW::FRAMESTRETCHED;
    return fit ? PICTUREDRAW::FITTED : PICTUREDRAW::STRETCHED;
}

CANVASBOX PictureBox(PICTUREBOX which, const CANVASBOX& c, int zoomW, int zoomH)
{
    // Each box from its top-left corner, its width and its height downwards.
    auto fromTop = [](int left, int top, int w, int h) { return CANVASBOX{left, top - h, w, h}; };
    switch (which) {
    case PICTUREBOX::BOX: return fromTop(c.X + 1, c.TOP() - 2, c.W, c.H);
    case PICTUREBOX::FRAMEBOX: return fromTop(c.X + 1, c.TOP() - 2, c.W - 2, c.H - 2);
    case PICTUREBOX::FITTED: return fromTop(c.X + 1, c.TOP() - 2, zoomW, zoomH);
    case PICTUREBOX::SELECTBOX: return fromTop(c.X + 1, c.TOP() - 1, c.W, c.H + 2);
    case PICTUREBOX::SELECTFITTED: return fromTop(c.X + 1, c.TOP() - 1, zoomW, zoomH);
    }
    return c;
}
