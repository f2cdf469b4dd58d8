#include "editor/core/painting.h"

#include "editor/core/modes.h"

namespace {

PAINTWHAT What(const FORMSTEP& step)
{
    switch (step.KIND) {
    case FORMOBJECT::CARDGRID: return PAINTWHAT::BOARD;
    case FORMOBJECT::ROTATABLETEXT: return PAINTWHAT::DESC;
    case FORMOBJECT::RICHTEXT: return PAINTWHAT::RICH;
    case FORMOBJECT::NUMBER: return PAINTWHAT::NUMBER;
    default: return step.LAYER == 3 ? PAINTWHAT::BACKGROUND : PAINTWHAT::PICTURE;
    }
}

} // namespace

QList<PAINTSTEP> PaintPlan(int nmode, const QList<FORMSLOT>& layout)
{
    QList<PAINTSTEP> out;
    if (nmode == SELECTMODE) {
        // The background picture, whose control SELECT MODE hides.
        for (int n = 1; n <= layout.size(); ++n) {
            const FORMSLOT& s = layout.at(n - 1);
            if (s.KIND == FORMOBJECT::PICTURE && s.LAYER == QLatin1Char('B'))
                out.append({PAINTWHAT::SELECTBACKGROUND, n});
        }
        return out;
    }
    if (nmode == BACKGROUNDMODE)
        return out;
    const bool picturesOnly = nmode == TEXTMODE;
    for (const FORMSTEP& step : LayerOrder(layout, LAYERUSE::PREVIEW)) {
        if (picturesOnly && !IsPictureSlot(layout.at(step.SLOT - 1)))
            continue;
        out.append({What(step), step.SLOT});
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
