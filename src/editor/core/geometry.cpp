/*
 * Turns a selected control's box into its selection band and handles, and runs a left-button drag
 * over them, in design pixels with y upwards. PressOnBand picks the drag kind and grab origin from
 * the press point. DragBand then recomputes only the band at each pointer step from that press,
 * and ReleaseBox turns the last band back into the control's box. The band sits 2 pixels outside
 * the control, so each conversion adds or takes 2 on every side, and the caller keeps the DRAGSTEP
 * between calls. PositionSizeText and EdgeBand scale pixels to inches of the printed form through
 * SUBW and SUBH.
 */
#include "editor/core/geometry.h"

#include <algorithm>
#include <cmath>

CANVASBOX SelectionBand(const CANVASBOX& control)
{
    // Example: a control at {10, 20, 30, 40} gets the band {8, 18, 34, 44}.
    return {control.X - 2, control.Y - 2, control.W + 4, control.H + 4};
}

CANVASBOX BandRepaintBox(const CANVASBOX& band)
{
    return {band.X - 2, band.Y - 2, band.W + 4, band.H + 4};
}

BANDHANDLES Handles(const CANVASBOX& b)
{
    const int s = HANDLESIZE;
    // Each handle's origin lies 2 pixels before the band edge it sits on, so a 4-pixel handle
    // straddles that edge. The top and bottom handles start at the band's horizontal midpoint, the
    // left and right ones at its vertical midpoint.
    return {
        {b.X + b.W / 2, b.TOP() - 2, s, s},
        {b.RIGHT() - 2, b.Y + b.H / 2, s, s},
        {b.X + b.W / 2, b.Y - 2, s, s},
        {b.X - 2, b.Y + b.H / 2, s, s},
        {b.RIGHT() - 2, b.TOP() - 2, s, s},
    };
}

PRESSHIT PressOnBand(const CANVASBOX& band, QPoint p)
{
    const BANDHANDLES h = Handles(band);
    // Handles are tested before the band, so a press on a handle that overlaps the band's inside
    // arms a resize, not a move. Where handles overlap on a small band, the first in this order
    // wins.
    const std::pair<const CANVASBOX*, DRAGKIND> order[] = {
        {&h.TOP, DRAGTOP}, {&h.RIGHT, DRAGRIGHT}, {&h.CORNER, DRAGCORNER}, {&h.BOTTOM, DRAGBOTTOM}, {&h.LEFT, DRAGLEFT},
    };
    for (const auto& [box, kind] : order)
        if (box->CONTAINS(p.x(), p.y()))
            return {kind, QPoint(box->X, box->Y)};
    if (band.CONTAINS(p.x(), p.y()))
        return {DRAGMOVE, QPoint(band.X, band.Y)};
    return {};
}

QString HandleCursor(const CANVASBOX& band, QPoint p)
{
    const BANDHANDLES h = Handles(band);
    if (h.TOP.CONTAINS(p.x(), p.y()))
        return QStringLiteral("IDC_SIZET");
    if (h.RIGHT.CONTAINS(p.x(), p.y()))
        return QStringLiteral("IDC_SIZER");
    if (h.BOTTOM.CONTAINS(p.x(), p.y()))
        return QStringLiteral("IDC_SIZET");
    if (h.LEFT.CONTAINS(p.x(), p.y()))
        return QStringLiteral("IDC_SIZER");
    if (h.CORNER.CONTAINS(p.x(), p.y()))
        return QStringLiteral("IDC_SIZEDUR");
    return QString();
}

std::optional<CANVASBOX> DragBand(const DRAGSTEP& d, QPoint pointer, const CANVASBOX& b, int nendx, int ntopy,
                                  int m)
{
    const int x = pointer.x();
    const int y = pointer.y();
    const int gx = d.GRAB.x();
    const int gy = d.GRAB.y();
    // px and py are where the grabbed handle's (or band's) origin would now be: the grab origin
    // moved by the pointer's travel since the press. Example: grab x 100, press x 102 and pointer
    // x 120 give px 118.
    int px = gx + (x - d.PRESS.x());
    int py = gy + (y - d.PRESS.y());
    const int W0 = d.STARTW;
    const int H0 = d.STARTH;
    // The smallest band of a resize: the object MINOBJECTSIZE each way.
    const int least = MINOBJECTSIZE + 4;
    CANVASBOX n = b;

    switch (d.KIND) {
    case DRAGTOP:
        if (!(y > 0))
            return std::nullopt;
        // The top handle's 4 pixels stay below the canvas top less the margin: with NTOPY 300 and
        // margin 0, py 298 becomes 296. The handle also stays at least 6 above the band's bottom.
        if (py + 4 >= ntopy - m)
            py = ntopy - m - 4;
        else if (py <= b.Y + 6)
            py = b.Y + 6;
        // The height follows the handle's travel, H0 plus py - gy, while the band's bottom stays
        // where it was.
        n = {b.X, b.Y, W0, py - gy + H0};
        break;
    case DRAGRIGHT:
        if (!(x > 0 && x < nendx))
            return std::nullopt;
        if (px + 4 > nendx - m)
            px = nendx - m - 4;
        else if (px <= b.X + 6)
            px = b.X + 6;
        n = {b.X, b.Y, W0 + px - gx, H0};
        break;
    case DRAGCORNER:
        if (!(x > 0 && x < nendx && y > 0))
            return std::nullopt;
        if (px + 4 > nendx - m)
            px = nendx - m - 4;
        else if (px <= b.X + least - 2 + m)
            px = b.X + least - 2 + m;
        if (py + 4 >= ntopy - m)
            py = ntopy - m - 4;
        else if (py <= b.Y + least - 2 + m)
            py = b.Y + least - 2 + m;
        n = {b.X, b.Y, W0 + px - gx, py - gy + H0};
        break;
    case DRAGBOTTOM:
        if (!(y > 0 && y < ntopy))
            return std::nullopt;
        // The bottom handle goes no lower than the margin and stays least + 2 below the band's
        // top. Its origin is 2 below the band's bottom, hence Y = py + 2, and the height grows by
        // as much as the handle moved down.
        if (py <= m)
            py = m;
        else if (py >= b.TOP() - least - 2)
            py = b.TOP() - least - 2;
        n = {b.X, py + 2, W0, H0 + gy - py};
        break;
    case DRAGLEFT:
        if (!(x > 0 && x < nendx))
            return std::nullopt;
        if (px < m)
            px = m;
        else if (px >= b.RIGHT() - least - 2)
            px = b.RIGHT() - least - 2;
        n = {px + 2, b.Y, W0 + gx - px, H0};
        break;
    case DRAGMOVE: {
        if (!(x < nendx && y > 0))
            return std::nullopt;
        // The right and top limits come first and always hold: the band's
        // right edge and top stay on the canvas, and with them the handles
        // of its top and right side. The left and bottom limits are the
        // canvas's edge, or where the band started when it started beyond
        // it, but never past the first two: a band wider or taller than the
        // canvas is held by its right edge or its top.
        const int right = nendx - 2 - m - b.W;
        const int top = ntopy - 2 - m - b.H;
        // Example: a canvas 400 wide, margin 0 and a band 50 wide give right 348. A band grabbed
        // at x -10 gets left -10, so it may stay where it started but go no further left.
        const int left = std::min({m + 2, gx, right});
        const int bottom = std::min({m + 2, gy, top});
        if (px > right)
            px = right;
        else if (px < left)
            px = left;
        if (py > top)
            py = top;
        else if (py < bottom)
            py = bottom;
        return CANVASBOX{px, py, b.W, b.H};
    }
    default:
        return std::nullopt;
    }

    // A resize keeps the fixed edges and never goes below the smallest band,
    // also where the canvas is smaller than the object or the band started
    // smaller.
    if (n.W < least) {
        // X is set to RIGHT() less least before W becomes least, so a left resize widens towards
        // its handle and keeps the right edge. A bottom resize does the same with Y and TOP().
        if (d.KIND == DRAGLEFT)
            n.X = n.RIGHT() - least;
        n.W = least;
    }
    if (n.H < least) {
        if (d.KIND == DRAGBOTTOM)
            n.Y = n.TOP() - least;
        n.H = least;
    }
    return n;
}

CANVASBOX ReleaseBox(DRAGKIND kind, const CANVASBOX& band, const CANVASBOX& control)
{
    CANVASBOX c = control;
    switch (kind) {
    case DRAGMOVE:
        c.X = band.X + 2;
        c.Y = band.Y + 2;
        break;
    case DRAGTOP:
    case DRAGRIGHT:
    case DRAGCORNER:
        c.W = band.W - 4;
        c.H = band.H - 4;
        break;
    case DRAGBOTTOM:
    case DRAGLEFT:
        c.W = band.W - 4;
        c.H = band.H - 4;
        c.X = band.X + 2;
        c.Y = band.Y + 2;
        break;
    default:
        return control;
    }
    // A move copies the control's size unchanged, so only a resize is raised to MINOBJECTSIZE.
    if (kind != DRAGMOVE) {
        c.W = std::max(c.W, MINOBJECTSIZE);
        c.H = std::max(c.H, MINOBJECTSIZE);
    }
    return c;
}

namespace {

QString Inches(double v)
{
    return QString::number(v, 'f', 3);
}

} // namespace

QString PositionSizeText(const CANVASBOX& band, double subw, double subh, int nendx, int ntopy)
{
    if (nendx <= 0 || ntopy <= 0)
        return QString();
    // The control's origin is the band's plus 2. Example: SUBW 8.5, NENDX 850 and band X 98 give x
    // = 8.5 × 100 / 850 = 1.000. SUBH 11, NTOPY 1100 and band Y 198 give y = 11 × 900 / 1100 =
    // 9.000.
    const double x = subw * (band.X + 2) / nendx;
    const double y = subh * (ntopy - (band.Y + 2)) / ntopy;
    const double w = subw * (band.W - 6) / nendx;
    const double h = subh * (band.H - 6) / ntopy;
    return QStringLiteral("Position: ") + Inches(x) + QStringLiteral(" , ") + Inches(y) + QStringLiteral("  Size: ")
        + Inches(w) + QStringLiteral(" , ") + Inches(h);
}

EDGEBAND EdgeBand(int nendx, double subw)
{
    // !(subw > 0) also turns away NaN, and isfinite turns away an infinite SUBW.
    if (!(subw > 0) || nendx <= 0 || !std::isfinite(subw))
        return {};
    // The width is rounded to three decimals first, then to whole pixels, and the cap at a million
    // keeps lround's result within int. Example: NENDX 850 and SUBW 8.5 give 25, so the band is
    // {25, 12}.
    const double w = std::round(double(nendx) / subw / 4.0 * 1000.0) / 1000.0;
    const int whole = int(std::lround(std::min(w, 1e6)));
    return {whole, whole / 2};
}
