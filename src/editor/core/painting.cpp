#include "editor/core/painting.h"

#include "editor/core/modes.h"

#include <algorithm>

namespace {

// Slots 42 down to 1 (downwards) or 1 up to 42 holding a control for which test holds.
template <class TEST>
void Add(QList<PAINTSTEP>& out, const LAYOUTSLOTS& layout, bool downwards, PAINTWHAT what, TEST test)
{
    for (int k = 0; k < LAYOUTSLOTS::COUNT; ++k) {
        const int n = downwards ? LAYOUTSLOTS::COUNT - k : k + 1;
        const auto& e = layout.AT(n);
        if (e.CONTROL && test(e.SPEC))
            out.append({what, n});
    }
}

bool Kind(const OBJECTSPEC& s, char k) { return s.KIND() == QLatin1Char(k); }

} // namespace

QList<PAINTSTEP> PaintPlan(int nmode, const LAYOUTSLOTS& layout)
{
    QList<PAINTSTEP> out;
    const bool preview = nmode != SELECTMODE && nmode != TEXTMODE && nmode != BACKGROUNDMODE;
    const bool pictures = preview || nmode == TEXTMODE;
    const bool background = layout.ISBACKGROUND();
    auto layer = [](char l) {
        return [l](const OBJECTSPEC& s) { return Kind(s, 'I') && ImageLayer(s) == QLatin1Char(l); };
    };
    if (pictures)
        Add(out, layout, true, PAINTWHAT::PICTURE, layer('U'));
    if (preview && background)
        Add(out, layout, false, PAINTWHAT::BOARD, [](const OBJECTSPEC& s) { return Kind(s, 'B'); });
    if (pictures) {
        Add(out, layout, true, PAINTWHAT::BACKGROUND, layer('B'));
        Add(out, layout, true, PAINTWHAT::PICTURE, layer('O'));
    }
    if (nmode == SELECTMODE)
        Add(out, layout, false, PAINTWHAT::SELECTBACKGROUND, [](const OBJECTSPEC& s) { return IsBackgroundImage(s); });
    if (preview) {
        Add(out, layout, true, PAINTWHAT::DESC, [](const OBJECTSPEC& s) { return Kind(s, 'D'); });
        for (int n = 1; n <= LAYOUTSLOTS::COUNT; ++n) {
            const auto& e = layout.AT(n);
            if (e.CONTROL && Kind(e.SPEC, 'R'))
                out.append({PAINTWHAT::RICH, n});
            else if (e.CONTROL && Kind(e.SPEC, 'N'))
                out.append({PAINTWHAT::NUMBER, n});
        }
        if (!background)
            Add(out, layout, false, PAINTWHAT::BOARD, [](const OBJECTSPEC& s) { return Kind(s, 'B'); });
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
