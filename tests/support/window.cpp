#include "support/window.h"

#include "platform/gui/gui_qt.h"

QImage CaptureWindow(const WINDOW* w)
{
    QWidget* widget = WindowWidget(w);
    if (!widget)
        return QImage();
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

QWidget* WidgetOf(const WINDOW* w) { return WindowWidget(w); }
QWidget* CanvasOf(const WINDOW* w) { return CanvasWidget(w); }
QImage ProgramBitmap(const QString& name) { return BitmapResource(name); }
