// The program's pictures, drawn by this layer: bitmap resources by name,
// the stock tool-bar pictures by button number, icons and cursors.
#include "platform/gui/gui_qt.h"

#include <QPainter>
#include <QPainterPath>

QImage BitmapResource(const QString& name)
{
    (void)name;
    return {};
}

QImage StockToolbarImage(int buttonNo)
{
    (void)buttonNo;
    return {};
}

QImage PictureFromStrip(const QString& stripName, int position)
{
    QImage strip = BitmapResource(stripName);
    if (strip.isNull() || position < 1 || position * 16 > strip.width())
        return {};
    return strip.copy((position - 1) * 16, 0, 16, 16);
}

QIcon IconResource(int number)
{
    (void)number;
    return {};
}

QCursor CursorResource(const QString& name)
{
    if (name.compare(QLatin1String("IDC_BUSYL"), Qt::CaseInsensitive) == 0)
        return QCursor(Qt::WaitCursor);
    return QCursor(Qt::ArrowCursor);
}

bool BITMAPEXISTS(const QString& name) { return !BitmapResource(name).isNull(); }
QSize BITMAPSIZE(const QString& name) { return BitmapResource(name).size(); }
