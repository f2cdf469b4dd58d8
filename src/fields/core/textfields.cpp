#include "fields/core/textfields.h"

#include "layout/descriptor.h"
#include "fields/core/addplace.h"

#include <QRegularExpression>

QPoint NewRichPlace(const std::optional<QPoint>& addPoint, int nendx, int ntopy, int s)
{
    if (!addPoint)
        return {0, ntopy - 76};
    return ClampToAddPoint(*addPoint, QSize(76, 76), 22, nendx, ntopy, s);
}

QPoint NewDescPlace(const std::optional<QPoint>& addPoint, int nendx, int ntopy, int s)
{
    const int m = 0;   // the add margin
    if (!addPoint)
        return {0, ntopy - 52 - m};
    // A press one pixel from the left edge is taken as the edge itself.
    const QPoint press(addPoint->x() == 1 + m ? m : addPoint->x(), addPoint->y());
    return ClampToAddPoint(press, QSize(52 + m, 52 + m), m, nendx, ntopy, s);
}

QStringList DescLines(const QString& text)
{
    static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = text.split(breaks);
    for (QString& l : lines)
        l = TrimBlanks(l);
    return lines;
}

namespace {

// The point along the box's height (y up) where the line starts, and the x
// across it; an aligned line ends on the box's top or bottom edge itself.
QPoint LinePlace(QChar rotation, QChar alignment, const DESCLINEBOX& b, int w, int before)
{
    const int inset = 0;
    const bool right = rotation == QLatin1Char('R');
    if (right) {
        const int x = b.X + b.W - 3 - before;
        const int y = alignment == QLatin1Char('L')   ? b.Y + b.H - inset
                      : alignment == QLatin1Char('R') ? b.Y + w
                                                      : b.Y + b.H / 2 + w / 2;
        return {x, y};
    }
    const int x = b.X + 3 + before;
    const int y = alignment == QLatin1Char('L')   ? b.Y + inset
                  : alignment == QLatin1Char('R') ? b.Y + b.H - inset - w
                                                  : b.Y + b.H / 2 - w / 2;
    return {x, y};
}

} // namespace

QPoint PrintDescLinePlace(QChar rotation, QChar alignment, const DESCLINEBOX& box, int length, int before, int ntopy)
{
    const QPoint p = LinePlace(rotation, alignment, box, length, before);
    return {p.x(), ntopy - p.y()};
}
