// The picture controls of set items, as the set editor's grid, the
// called-items board and the caller's panels make them.
#pragma once

#include "platform/draw/draw.h"
#include "platform/gui/gui.h"
#include "render/picture_controls.h"
#include "sets/core/setgrid.h"

#include <QPoint>
#include <QSize>
#include <QString>

// A set item's picture control: control number `id` with its lower-left
// corner at `origin` in the owner's canvas, a bordered child control,
// disabled; the file name, trimmed, is given when not empty, and the tooltip
// is "Image - " + that name. The control is shown at once unless `visible`
// is false (the called-items board shows a picture only once it is called).
OWNED<ACONTROL> SetItemPictureControl(WINDOW* owner, int id, QPoint origin, QSize size, const QString& file,
                                      bool visible = true);

// The picture of box `cell` (1-80) placed by its picture BOXSPEC at the grid's
// scale (SpecRectInCell) in the cell's rectangle, control number 4100 +
// cell; none for an empty picture BOXSPEC. `visible` as SetItemPictureControl.
OWNED<ACONTROL> GridPictureControl(WINDOW* owner, const QString& imageSpec, int cell, const GRIDRECT& rect,
                                   const QString& file, bool visible = true);
