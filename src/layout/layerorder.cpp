/*
 * Turns the model's slots into FORMSLOTs, and those into ordered drawing steps. The background
 * flag is worked out once, before any kind is asked for its place. The std::map groups the slots
 * by LAYERPLACE, so the places come out in ascending order of layer, then pass, then direction.
 */
#include "layout/layerorder.h"

#include "layout/layoutdoc.h"

#include <map>

QList<FORMSLOT> FormSlots(const LAYOUTDOC& layout)
{
    QList<FORMSLOT> out;
    for (int n = 1; n <= LAYOUTSLOTS::COUNT; ++n) {
        const LAYOUTSLOTS::ENTRY& e = layout.SLOTS.AT(n);
        FORMSLOT s;
        s.SPEC = e.SPEC;
        s.KIND = LAYOUTKINDS::OF(e.SPEC);
        // A slot without a kind counts as drawable, but LayerOrder skips it for having no kind.
        s.DRAWABLE = !s.KIND || s.KIND->DRAWABLE(e);
        out.append(s);
    }
    return out;
}

bool HasBackground(const QList<FORMSLOT>& layout)
{
    for (const FORMSLOT& s : layout)
        if (s.KIND && s.KIND->GIVESBACKGROUND(s.SPEC))
            return true;
    return false;
}

QList<FORMSTEP> LayerOrder(const QList<FORMSLOT>& layout, LAYERUSE use, int leftOut)
{
    const bool background = HasBackground(layout);
    // Each place's members, in the order of the places.
    std::map<LAYERPLACE, QList<int>> passes;
    const int n = int(layout.size());
    for (int i = 1; i <= n; ++i) {
        const FORMSLOT& s = layout.at(i - 1);
        // The default leftOut of 0 matches no slot, since i starts at 1.
        if (i == leftOut || !s.KIND)
            continue;
        if (const std::optional<LAYERPLACE> place = s.KIND->LAYER(s, background, use))
            passes[*place] << i;
    }
    QList<FORMSTEP> steps;
    for (const auto& [place, members] : passes) {
        for (int k = 0; k < members.size(); ++k) {
            // Members are gathered in ascending slot order, so a downward place with slots 2, 5
            // and 9 draws 9, then 5, then 2.
            const int i = place.DOWNWARDS ? members.at(members.size() - 1 - k) : members.at(k);
            steps.append({place.LAYER, i, layout.at(i - 1).KIND});
        }
    }
    return steps;
}
