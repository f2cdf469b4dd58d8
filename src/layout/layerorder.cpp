#include "layout/layerorder.h"

#include <functional>

bool IsPictureSlot(const FORMSLOT& s)
{
    return s.KIND == FORMOBJECT::PICTURE || s.KIND == FORMOBJECT::FRAMEPICTURE;
}

bool HasBackground(const QList<FORMSLOT>& layout)
{
    for (const FORMSLOT& s : layout)
        if (IsPictureSlot(s) && s.LAYER == QLatin1Char('B'))
            return true;
    return false;
}

QList<FORMSTEP> LayerOrder(const QList<FORMSLOT>& layout, LAYERUSE use, int leftOut)
{
    QList<FORMSTEP> steps;
    const int n = int(layout.size());
    const bool background = HasBackground(layout);
    using TAKE = std::function<bool(const FORMSLOT&)>;
    auto pass = [&](int layer, bool downwards, const TAKE& take) {
        for (int k = 0; k < n; ++k) {
            const int i = downwards ? n - k : k + 1;
            if (i != leftOut && take(layout.at(i - 1)))
                steps.append({layer, i, layout.at(i - 1).KIND});
        }
    };
    auto picturesOf = [](char layer) {
        return [layer](const FORMSLOT& s) { return IsPictureSlot(s) && s.FILEEXISTS && s.LAYER == QLatin1Char(layer); };
    };
    auto kind = [](FORMOBJECT k) { return [k](const FORMSLOT& s) { return s.KIND == k; }; };
    const bool grids = use != LAYERUSE::UNDERLAY;
    const bool down = true, up = false;

    pass(1, down, picturesOf('U'));
    if (grids && background)
        pass(2, up, kind(FORMOBJECT::CARDGRID));
    pass(3, down, picturesOf('B'));
    pass(4, down, picturesOf('O'));
    if (use == LAYERUSE::UNDERLAY)
        pass(4, down, picturesOf(' '));
    pass(5, down, kind(FORMOBJECT::ROTATABLETEXT));
    if (use == LAYERUSE::PREVIEW) {
        pass(7, up, [](const FORMSLOT& s) { return s.KIND == FORMOBJECT::NUMBER || s.KIND == FORMOBJECT::RICHTEXT; });
    } else {
        if (use == LAYERUSE::PRINT)
            pass(6, down, kind(FORMOBJECT::NUMBER));
        pass(7, up, kind(FORMOBJECT::RICHTEXT));
    }
    if (grids && !background)
        pass(8, up, kind(FORMOBJECT::CARDGRID));
    return steps;
}
