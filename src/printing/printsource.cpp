// The print source's defaults, read from the layout model, and the run's
// input over a model (LAYOUTPRINT).
#include "printing/printsource.h"

#include "fields/core/numbers.h"
#include "layout/layoutdoc.h"
#include "printing/formprint.h"

bool PRINTSOURCE::LSETCOMPLETE() const
{
    return DOCUMENT().LSETCOMPLETE;
}

int PRINTSOURCE::NSETBOXES() const
{
    return DOCUMENT().NSETBOXES;
}

int PRINTSOURCE::NSETITEMS() const
{
    return DOCUMENT().NSETITEMS;
}

bool PRINTSOURCE::LGROUPSET() const
{
    return DOCUMENT().LGROUPSET();
}

// Columns count from 1: a column outside 1..COLUMNS.size() has 0 items, so with 3 columns both 0
// and 4 give 0.
int PRINTSOURCE::COLUMNITEMS(int column) const
{
    const LAYOUTDOC& layout = DOCUMENT();
    return column >= 1 && column <= int(layout.COLUMNS.size()) ? int(layout.COLUMNS[size_t(column - 1)].size()) : 0;
}

QSize PRINTSOURCE::CANVAS() const
{
    return QSize(DOCUMENT().NENDX, DOCUMENT().NTOPY);
}

int PRINTSOURCE::__GETNUMBOARDS() const
{
    return DOCUMENT().SLOTS.GETNUMBOARDS();
}

bool PRINTSOURCE::__ISRAND() const
{
    return DOCUMENT().SLOTS.ISRAND();
}

bool PRINTSOURCE::__ISNUM() const
{
    return DOCUMENT().SLOTS.ISNUM();
}

// Hands the pool to the global SHAKE; FilledRandomPool calls it with the range's top and its size
// as the count.
void PRINTSOURCE::SHAKE(QList<qint64>& pool, qint64 top, int count)
{
    ::SHAKE(pool, top, count);
}

LAYOUTPRINT::LAYOUTPRINT(LAYOUTDOC& layout, PRINTRUNSTATE& state, PRINTHOST* host)
    : layout_(layout), state_(state), host_(host)
{
}

FORMATRECORD& LAYOUTPRINT::FORMAT()
{
    return layout_.FORMAT;
}

// Null when the source has no host; RUNPRINT passes this owner to its save dialog, abort box and
// status lines.
WINDOW* RunOwner(PRINTSOURCE& source)
{
    PRINTHOST* host = source.HOST();
    return host ? host->DIALOGOWNER() : nullptr;
}

// BIPRINTER::compose passes run.NTIC here, and treats a null form as a stop only when the run then
// holds an error or a Cancel.
HMETAFILE PRINTSOURCE::METAGET(int serial)
{
    return ComposeForm(*this, serial);
}
