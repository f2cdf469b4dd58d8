// The box editor's frame, drags, new fields, sizing and preview lines (see
// boxframe.h).
#include "sets/core/boxframe.h"

#include "sets/core/setgrid.h"

#include <utility>

QRect FrameAround(const QRect& control)
{
    // ControlInFrame undoes this exactly: control (10,20,50,50) gives frame (8,18,54,54) and back.
    return QRect(control.x() - 2, control.y() - 2, control.width() + 4, control.height() + 4);
}

QRect ControlInFrame(const QRect& frame)
{
    return QRect(frame.x() + 2, frame.y() + 2, frame.width() - 4, frame.height() - 4);
}

BOXHANDLES HandlesOf(const QRect& frame)
{
    const int l = frame.x(), b = frame.y(), w = frame.width(), h = frame.height();
    const int r = l + w, t = b + h;
    const QSize side(HANDLESIDE, HANDLESIDE);
    BOXHANDLES out;
    // Each handle's corner sits 2 pixels short of its edge, so the 4-pixel handle straddles that
    // edge; along the edge it starts at the midpoint. Frame (8,18,54,54): TOP at (35,70), RIGHT at
    // (60,45), CORNER at (60,70).
    out.TOP = QRect(QPoint(l + w / 2, t - 2), side);
    out.RIGHT = QRect(QPoint(r - 2, b + h / 2), side);
    out.BOTTOM = QRect(QPoint(l + w / 2, b - 2), side);
    out.LEFT = QRect(QPoint(l - 2, b + h / 2), side);
    out.CORNER = QRect(QPoint(r - 2, t - 2), side);
    return out;
}

bool BoxContains(const QRect& r, QPoint p)
{
    // Both far edges count, unlike QRect::contains, so a 4 x 4 handle answers for 5 x 5 pixels.
    return p.x() >= r.x() && p.x() <= r.x() + r.width() && p.y() >= r.y() && p.y() <= r.y() + r.height();
}

BOXGRAB GrabAt(const QRect& frame, QPoint p, QPoint* corner)
{
    const BOXHANDLES h = HandlesOf(frame);
    // Top is tested before the corner, so where they overlap on a narrow frame the top handle
    // wins; handles reach 2 pixels outside the frame, so a press just outside it can still grab
    // one.
    const std::pair<QRect, BOXGRAB> order[] = {
        {h.TOP, GRABTOP}, {h.RIGHT, GRABRIGHT}, {h.CORNER, GRABCORNER}, {h.BOTTOM, GRABBOTTOM}, {h.LEFT, GRABLEFT}};
    for (const auto& [r, grab] : order) {
        if (BoxContains(r, p)) {
            if (corner)
                *corner = r.topLeft();   // x, y: the bottom-left corner in y-up terms
            return grab;
        }
    }
    if (BoxContains(frame, p)) {
        if (corner)
            *corner = frame.topLeft();
        return GRABMOVE;
    }
    return GRABNONE;
}

QString PointerOverHandle(const QRect& frame, QPoint p)
{
    const BOXHANDLES h = HandlesOf(frame);
    // The corner comes last here but before the bottom in GrabAt, so where those two overlap on a
    // very small frame the pointer shows "IDC_SIZET" while a press grabs the corner.
    const std::pair<QRect, const char*> order[] = {{h.TOP, "IDC_SIZET"},
                                                   {h.RIGHT, "IDC_SIZER"},
                                                   {h.BOTTOM, "IDC_SIZET"},
                                                   {h.LEFT, "IDC_SIZER"},
                                                   {h.CORNER, "IDC_SIZEDUR"}};
    for (const auto& [r, pointer] : order)
        if (BoxContains(r, p))
            return QString::fromLatin1(pointer);
    return QString();
}

bool DragFrame(BOXGRAB grab, const QRect& frame, QSize sizeAtPress, QPoint dragOrigin, QPoint press,
               QPoint pointer, const BOXCANVAS& canvas, QRect* out)
{
    const int px = pointer.x(), py = pointer.y();
    const int endX = canvas.NENDX, topY = canvas.NTOPY;
    // x, y: where the grabbed corner lies now, its place at the press moved by the pointer's
    // travel since the press.
    int x = dragOrigin.x() + (px - press.x());
    int y = dragOrigin.y() + (py - press.y());
    const int left = frame.x(), bottom = frame.y();
    const int right = left + frame.width(), top = bottom + frame.height();
    const QSize s = sizeAtPress;
    const QPoint o = dragOrigin;
    QRect r = frame;
    switch (grab) {
    case GRABMOVE: {
        // A pointer outside the canvas rejects the step, leaving the frame where it was.
        if (!(px < endX && py > 0))
            return false;
        const int k = canvas.LBSBAR ? SCROLLBARBAND : 0;
        // Keeps the frame 2 pixels inside each edge and, with the sideways scroll bar, above its
        // band: on a 150 canvas a 54-wide frame asked to x 100 stops at 94.
        if (x + frame.width() > endX - 2)
            x = endX - 2 - frame.width();
        else if (x < 2)
            x = 2;
        if (y + frame.height() > topY - 2)
            y = topY - 2 - frame.height();
        else if (y < 2 + k)
            y = 2 + k;
        r = QRect(x, y, frame.width(), frame.height());
        break;
    }
    case GRABTOP:
        if (!(py > 0))
            return false;
        // y is the handle's lower edge, kept a handle's side under the top and at least 6 above
        // the frame's bottom; the height grows as far as the handle moved: 54 at the press, handle
        // from 70 to 80, height 64.
        if (y + HANDLESIDE >= topY)
            y = topY - HANDLESIDE;
        else if (y <= bottom + 6)
            y = bottom + 6;
        r = QRect(left, bottom, s.width(), s.height() + y - o.y());
        break;
    case GRABRIGHT:
        if (!(px > 0 && px < endX))
            return false;
        // The same rule along x, the width growing with the handle.
        if (x + HANDLESIDE > endX)
            x = endX - HANDLESIDE;
        else if (x <= left + 6)
            x = left + 6;
        r = QRect(left, bottom, s.width() + x - o.x(), s.height());
        break;
    case GRABCORNER:
        if (!(px > 0 && px < endX && py > 0))
            return false;
        // The corner may come within 2 of the frame's left and bottom, closer than the single edge
        // handles allow.
        if (x + HANDLESIDE > endX)
            x = endX - HANDLESIDE;
        else if (x <= left + 2)
            x = left + 2;
        if (y + HANDLESIDE >= topY)
            y = topY - HANDLESIDE;
        else if (y <= bottom + 2)
            y = bottom + 2;
        r = QRect(left, bottom, s.width() + x - o.x(), s.height() + y - o.y());
        break;
    case GRABBOTTOM:
        if (!(py > 0 && py < topY && px > 0))
            return false;
        // The handle's corner is 2 below the edge, so the new bottom is y + 2 and the height takes
        // what the bottom gave up, the top staying put: frame (8,18,54,54), handle from 16 to 6,
        // gives bottom 8, height 64, top still 72.
        if (y <= 0)
            y = 0;
        else if (y >= top - 6)
            y = top - 6;
        r = QRect(left, y + 2, s.width(), s.height() + o.y() - y);
        break;
    case GRABLEFT:
        if (!(px > 0 && px < endX))
            return false;
        // Mirrors the bottom handle along x; the new left edge x + 2 stays at least 8 short of the
        // frame's right edge.
        if (x < 0)
            x = 0;
        else if (x >= right - 10)
            x = right - 10;
        r = QRect(x + 2, bottom, s.width() + o.x() - x, s.height());
        break;
    default:
        return false;
    }
    if (out)
        *out = r;
    return true;
}

QRect ReleasedControl(BOXGRAB grab, const QRect& control, const QRect& frame)
{
    const QRect inner = ControlInFrame(frame);
    switch (grab) {
    case GRABMOVE:
        // A move changes only the place: frame (28,38,54,54) gives a control at (30,40) with its
        // old size.
        return QRect(inner.topLeft(), control.size());
    case GRABTOP:
    case GRABRIGHT:
    case GRABCORNER:
        // These handles leave the bottom-left corner where it was, so only the size comes from the
        // frame.
        return QRect(control.topLeft(), inner.size());
    case GRABBOTTOM:
    case GRABLEFT:
        return inner;
    default:
        return control;
    }
}

QString PositionText(const QRect& frame)
{
    const QRect c = ControlInFrame(frame);
    // A width of 4 pads with blanks on the left: frame (28,38,54,54) reads "Position:   30,40
    // Size:   50,50".
    return QStringLiteral("Position: %1,%2  Size: %3,%4")
        .arg(c.x(), 4)
        .arg(c.y())
        .arg(c.width(), 4)
        .arg(c.height());
}

QPoint NewFieldPlace(QPoint addPoint, int nEndX, int nTopY)
{
    int x = addPoint.x(), y = addPoint.y();
    // 56 is the field's 50 plus the 6-unit margin: add point x 120 on a 150-wide canvas gives 94.
    // Only the right and top edges are checked.
    if (x + NEWFIELDSIDE > nEndX)
        x = nEndX - 56;
    if (y + NEWFIELDSIDE > nTopY)
        y = nTopY - 56;
    return QPoint(x, y);
}

BOXWINDOWFIT FitBoxWindow(int clientWidth, int clientHeight, int wantedWidth, int wantedHeight)
{
    const SETWINDOWFIT size = FitSetWindow(clientWidth, clientHeight, wantedWidth, wantedHeight);
    BOXWINDOWFIT f;
    f.WIDTH = size.WIDTH;
    f.HEIGHT = size.HEIGHT;
    f.LBSBAR = size.LBSBAR;
    f.LRSBAR = size.LRSBAR;
    // Integer halving drops an odd pixel; a window as wide as the client area goes to 0: a 1024
    // client and a 150 window give X 437.
    f.X = f.WIDTH < clientWidth ? (clientWidth - f.WIDTH) / 2 : 0;
    f.Y = f.HEIGHT < clientHeight ? (clientHeight - f.HEIGHT) / 2 : 0;
    return f;
}

QSize BoxCanvasLimits(const BOXWINDOWFIT& fit, QSize canvas, int wholeCanvasHeight, int wantedWidth)
{
    // The vertical bar is tested first, so with both bars the width is the wanted width less 24,
    // 126 for 150.
    if (fit.LRSBAR)
        return QSize(wantedWidth - 24, wholeCanvasHeight);
    return QSize(fit.LBSBAR ? wantedWidth : canvas.width(), canvas.height());
}

QList<QPoint> PreviewLinePlaces(const QList<int>& widths, int lineHeight, const QRect& control, QChar align)
{
    QList<QPoint> out;
    const int x0 = control.x(), y0 = control.y(), w0 = control.width(), h0 = control.height();
    for (int i = 1; i <= int(widths.size()); ++i) {
        const int w = widths[i - 1];
        const int y = y0 + h0 - 4 - i * lineHeight;
        if (y < y0 + 2)
            break;
        out.append(QPoint(AlignedLineX(align, x0, w0, w), y));
    }
    return out;
}
