// Colour choices in combo boxes: an entry that shows a swatch of its colour
// beside its name.
#include "platform/gui/gui_qt.h"

#include <QComboBox>
#include <QPainter>
#include <QPixmap>

void COMBOBOXITEMCOLOR(COMBOBOX* box, int itemNo, int red, int green, int blue)
{
    auto* c = box ? qobject_cast<QComboBox*>(WindowWidget(box)) : nullptr;
    if (!c || itemNo < 1 || itemNo > c->count())
        return;
    // A swatch of the entry's height, framed so that white shows on white.
    const int side = qMax(8, c->fontMetrics().height() - 2);
    QPixmap swatch(side * 2, side);
    swatch.fill(Qt::transparent);
    QPainter p(&swatch);
    p.setPen(QColor(96, 96, 96));
    p.setBrush(QColor(red & 255, green & 255, blue & 255));
    p.drawRect(0, 0, swatch.width() - 1, swatch.height() - 1);
    p.end();
    c->setIconSize(swatch.size());
    c->setItemIcon(itemNo - 1, QIcon(swatch));
}
