// The five kinds (one file each) and the helpers they share.
#pragma once

#include "fields/fieldkind.h"

#include <QPoint>
#include <QSize>

const FIELDKIND& RichKind();
const FIELDKIND& ImageKind();
const FIELDKIND& DescKind();
const FIELDKIND& NumberKind();
const FIELDKIND& BoardKind();

// Maps the card canvas, set up y-up by its painting, as a printed form's
// surface: design pixels at the canvas's own scale, y down, the canvas's top
// at row 0. The preview draws every object through it with the printed
// form's geometry, so that it shows each object where it prints. The caller
// saves and restores the DC around it.
void SelectFormMapping(DC& dc);

// The control's place from the descriptor's geometry: origin (X, Y) and size.
inline QPoint SpecOrigin(const OBJECTSPEC& spec) { return {spec.X(), spec.Y()}; }
inline QSize SpecSize(const OBJECTSPEC& spec) { return {spec.WIDTH(), spec.HEIGHT()}; }
