/*
 * Builds the picture controls of set items. GridPictureControl fits a cell's picture spec into the
 * cell's rectangle, and SetItemPictureControl then makes the bordered, disabled child control from
 * that rectangle.
 */
#include "sets/gridpicture.h"

#include "sets/core/setdata.h"

OWNED<ACONTROL> SetItemPictureControl(WINDOW* owner, int id, QPoint origin, QSize size, const QString& file,
                                      bool visible)
{
    if (!owner)
        return {};
    auto control = MAKEOWNED<ACONTROL>(owner, id, origin, size, STYLECHILD | STYLEBORDER);
    const QString name = file.trimmed();
    if (!name.isEmpty())
        control->FILENAME(name);
    control->TOOLTIPTEXT(QStringLiteral("Image - ") + name);
    control->DISABLE();
    if (!visible)
        control->HIDE();
    return control;
}

OWNED<ACONTROL> GridPictureControl(WINDOW* owner, const QString& imageSpec, int cell, const GRIDRECT& rect,
                                   const QString& file, bool visible)
{
    if (IsBlankText(imageSpec))
        return {};
    const GRIDRECT r = SpecRectInCell(imageSpec, rect);
    // Control numbers rise with the cell: cell 1 gets 4101 and cell 80 gets 4180.
    return SetItemPictureControl(owner, 4100 + cell, QPoint(r.X, r.Y), QSize(r.W, r.H), file, visible);
}
