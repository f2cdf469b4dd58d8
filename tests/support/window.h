// Windows as the tests above the platform look at them: a capture of what a
// window shows, the widget behind it for the checks that need one, and the
// program's bitmaps as the GUI layer draws them. Tests include this instead
// of the GUI layer's own header.
#pragma once

#include "support/capture.h"

#include <QImage>
#include <QWidget>

// The widget that carries the window's frame, and the one of its client
// area; null once destroyed.
QWidget* WidgetOf(const WINDOW* w);
QWidget* CanvasOf(const WINDOW* w);
// A bitmap resource by name as windows show it; null when unknown.
QImage ProgramBitmap(const QString& name);
