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

// The control's place from the descriptor's geometry: origin (X, Y) and size.
inline QPoint SpecOrigin(const OBJECTSPEC& spec) { return {spec.X(), spec.Y()}; }
inline QSize SpecSize(const OBJECTSPEC& spec) { return {spec.WIDTH(), spec.HEIGHT()}; }
