// A capture of what a window shows, for tests above the platform that look
// at a window without touching its widgets.
#pragma once

#include "platform/gui/gui.h"

#include <QImage>

// The window's frame as it is drawn now, in RGB32; a null image when the
// window has no widget (gone, or never built).
QImage CaptureWindow(const WINDOW* w);
