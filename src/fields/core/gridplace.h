// Where a card grid added from the canvas menu goes.
#pragma once

#include <QPoint>

#include <optional>

// The origin (bottom-left, y up) of a new card grid of width x height from
// the add point, if any, on a canvas of nendx x ntopy; s is the scroll-bar
// shift (17 or 0) that the stored Y leaves out. The grid keeps 26 pixels
// inside the right and top edges and at least 22 from the left and bottom.
// A grid larger than the canvas keeps its top-right corner inside: its x or
// y goes below 0, so its top edge and the handles there stay on the canvas
// where the grid can be grabbed, moved and sized. Without an add point the
// given default origin stands.
QPoint NewCardGridPlace(const std::optional<QPoint>& addPoint, QPoint fallback, int width, int height, int nendx,
                        int ntopy, int s);
