// The helpers the kinds' files share (each kind is one file, put into the
// table of kinds by one line of kindlist.cpp).
#pragma once

#include "fields/fieldkind.h"

#include <QPoint>
#include <QSize>

// Maps the card canvas, set up y-up by its painting, as a printed form's
// surface: design pixels at the canvas's own scale, y down, the canvas's top
// at row 0. The preview draws every object through it with the printed
// form's geometry, so that it shows each object where it prints. The caller
// saves and restores the DC around it.
void SelectFormMapping(DC& dc);

// The control's place from the descriptor's geometry: origin (X, Y) and size.
inline QPoint SpecOrigin(const OBJECTSPEC& spec) { return {spec.X(), spec.Y()}; }
inline QSize SpecSize(const OBJECTSPEC& spec) { return {spec.WIDTH(), spec.HEIGHT()}; }
