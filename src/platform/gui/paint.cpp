// Painting a window's canvas through its EXPOSE handler, with a DC over the
// widget's painter (96 dots per inch, device pixels, y down until the
// handler sets a mapping mode).
#include "platform/gui/gui_qt.h"

#include "platform/draw/draw.h"

#include <QPainter>

void ExposeWindow(WINDOW* w, QPainter& painter, const QRect& dirtyYDown)
{
    (void)dirtyYDown;
    DC dc(&painter);
    w->EXPOSE(dc);
}
