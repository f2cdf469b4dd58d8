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

// Maps `dc` so that y runs up from the bottom of a surface `height` pixels
// high, as the grid's texts are laid out (the caller restores the DC).
void SelectYUpMapping(DC& dc, int height);

// A set item's picture control: control number `id` with its lower-left
// corner at `origin` in the owner's canvas, a bordered child control, hidden
// and disabled; the file name, trimmed, is given when not empty, and the
// tooltip is "Image - " + that name.
OWNED<ACONTROL> SetItemPictureControl(WINDOW* owner, int id, QPoint origin, QSize size, const QString& file);

// The picture of box `cell` (1-80) placed by its picture BOXSPEC at the grid's
// scale (SpecRectInCell) in the cell's rectangle, control number 4100 +
// cell; none for an empty picture BOXSPEC.
OWNED<ACONTROL> GridPictureControl(WINDOW* owner, const QString& imageSpec, int cell, const GRIDRECT& rect,
                                   const QString& file);
