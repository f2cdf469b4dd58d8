// What changed between two compositions of one area: which drawings of the
// one have their equal, in the same order, in the other, and the rectangles
// that the others touch. The drawing surface composes only those rectangles
// again when a page differs from the composition it keeps in a few drawings
// (the numbers of a form), and shows the kept composition everywhere else.
// Works on the drawings' keys (their bytes), so it needs no painting.
#pragma once

#include <QByteArray>
#include <QRect>

#include <cstddef>
#include <vector>

// Drawings of `before` and `after` (each given by its key) that have their
// equal in the other sequence: a longest common subsequence, so the matched
// drawings come in the same order in both. Drawings equal at both ends are
// matched at once; when what lies between would take more than `cellLimit`
// comparisons, none of it is matched (which only makes the changed areas
// larger).
struct DRAWINGMATCH {
    std::vector<bool> BEFORE;    // by index of `before`: matched
    std::vector<bool> AFTER;     // by index of `after`: matched
};
DRAWINGMATCH MatchDrawings(const std::vector<QByteArray>& before, const std::vector<QByteArray>& after,
                           std::size_t cellLimit = std::size_t(1) << 20);

// The rectangles joined where they overlap or touch, until no two of the
// results overlap or touch; empty rectangles are dropped.
std::vector<QRect> JoinRects(std::vector<QRect> rects);
