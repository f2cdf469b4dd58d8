// Painting a window's canvas through its EXPOSE handler.
#include "platform/gui/gui_qt.h"

#include <QPainter>

void ExposeWindow(WINDOW* w, QPainter& painter, const QRect& dirtyYDown)
{
    // The drawing surface DC comes from platform/draw; until it is wired in,
    // windows paint their background only.
    (void)w;
    (void)painter;
    (void)dirtyYDown;
}
