// An object descriptor's text for test layouts: the style in columns 1-51,
// the geometry (zero-padded when `zeros`), the flags in columns 72-79 and the
// kind letter in column 80.
#pragma once

#include "layout/descriptor.h"

inline QString Spec(const QString& style, int x, int y, int w, int h, const QString& flags, QChar kind,
                    bool zeros = false)
{
    OBJECTSPEC s;
    s.SETCOLUMNS(1, 51, style);
    s.SETGEOMETRY({x, y, w, h}, zeros);
    s.SETCOLUMNS(72, 8, flags);
    s.SETCOLUMN(80, kind);
    return s.TEXT();
}
