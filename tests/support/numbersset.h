// The set "Numbers (default)" as the tests and the benchmarks build it in
// memory: the delivered header and item box specs, B I N G O over five
// columns of 15 numbers (1-15, 16-30, ... 61-75). Header-only; needs the
// render library (SETITEM) and the data tool's core (the box specs).
#pragma once

#include "render/box_renderer.h"
#include "setboxes.h"

#include <QList>
#include <QString>

namespace numbersset {

// A text item; column (1-5) and item (1-15) are 0 for a header.
inline SETITEM TextItem(const QString& spec, const QString& text, int column = 0, int item = 0)
{
    SETITEM s;
    s.TEXTSPEC = spec;
    s.TEXT = text;
    s.COLUMN = column;
    s.ITEM = item;
    return s;
}

inline QList<SETITEM> Headers()
{
    QList<SETITEM> h;
    for (QChar c : QStringLiteral("BINGO"))
        h << TextItem(mkdata::headerTextSpec(), QString(c));
    return h;
}

// Column c (1-5).
inline QList<SETITEM> Column(int c)
{
    QList<SETITEM> col;
    for (int i = 1; i <= 15; ++i)
        col << TextItem(mkdata::itemTextSpec(), QString::number(15 * (c - 1) + i), c, i);
    return col;
}

inline QList<QList<SETITEM>> Columns()
{
    QList<QList<SETITEM>> cols;
    for (int c = 1; c <= 5; ++c)
        cols << Column(c);
    return cols;
}

} // namespace numbersset
