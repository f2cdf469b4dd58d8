// The call lists' arithmetic and the values of a call-list square.
#include "caller/core/calllist.h"

#include "caller/core/session.h"

#include <cmath>

namespace {

// Step between session-list baselines, in inches. With the 0.4 floor, a printable height of 10
// gives 46 lines a column: the first at 9.0, the 46th at 0.585, and the next would fall to 0.398.
constexpr double kLinePitch = 0.187;
constexpr double kLineFloor = 0.4;
constexpr double kSecondColumn = 4.25;

// Null for a column or position out of range, so each accessor below returns "" instead of
// indexing past the arrays. Positions are 1-based, and position 1 is the column header.
const SETBOX* ItemAt(const SETCOLUMNS& cols, int column, int position)
{
    if (column < 1 || column > SETCOLUMNCOUNT || position < 1 || position > COLUMNBOXES)
        return nullptr;
    return &cols[size_t(column - 1)][size_t(position - 1)];
}

// The value when both it and its BOXSPEC hold something.
QString Paired(const QString& value, const QString& spec)
{
    // The accessors call this both ways round: a spec counts only with its text or picture, and a
    // text or picture only with its spec.
    return IsBlankText(value) || IsBlankText(spec) ? QString() : value;
}

} // namespace

SESSIONLISTHEAD SessionListHead(double pageHeight)
{
    SESSIONLISTHEAD h;
    // Each from the page height alone, so that no rounding adds up.
    h.TITLEY = pageHeight - 0.5;
    h.DATEY = pageHeight - 0.7;
    h.RULEY = pageHeight - 0.75;
    h.TOPY = pageHeight - 1.0;
    return h;
}

QList<CALLLISTLINE> SessionListLines(int count, double pageHeight)
{
    QList<CALLLISTLINE> out;
    const double top = SessionListHead(pageHeight).TOPY;
    double x = 0;
    double y = top;
    int page = 1;
    // The floor is tested after the step down, so every placed baseline is at least 0.4. When the
    // last line fills a second column, the page count still rises, but no line is added.
    for (int i = 1; i <= count; ++i) {
        out << CALLLISTLINE{i, page, x, y};
        y -= kLinePitch;
        if (y < kLineFloor) {
            y = top;
            if (x == 0) {
                x = kSecondColumn;
            } else {
                x = 0;
                ++page;
            }
        }
    }
    return out;
}

COMPLETELISTHEAD CompleteListHead(double pageHeight)
{
    COMPLETELISTHEAD h;
    h.TITLEY = pageHeight - 0.5;
    h.SETY = pageHeight - 0.7;
    h.DATEY = pageHeight - 0.9;
    h.RULEY = pageHeight - 0.95;
    h.TOPY = pageHeight - 2.25;
    return h;
}

COMPLETELAYOUT CompleteListRows(int count, double pageHeight)
{
    COMPLETELAYOUT out;
    const double top = CompleteListHead(pageHeight).TOPY;
    double x = 0;
    double y = top;
    int page = 1;
    // With a printable height of 10, TOPY is 7.75, so rows sit at 7.75 down to 0.75: eight a
    // column, sixteen a page.
    for (int i = 1; i <= count; ++i) {
        out.ROWS << COMPLETEROW{i, page, x, y};
        y -= 1.0;
        if (y < 0) {
            y = top;
            if (x == 0) {
                x = kSecondColumn;
            } else if (i < count) {
                // Only the first break sets PAGES, because there i equals the rows a page. For
                // example, 75 rows at 16 a page give ceil(4.6875) = 5.
                if (out.PAGES == 1)
                    out.PAGES = int(std::ceil(double(count) / i));
                ++page;
                x = 0;
            }
        }
    }
    return out;
}

QString CompleteListFooter(int page, int pages)
{
    return QStringLiteral("Page %1 of %2").arg(page).arg(pages);
}

QString CompleteListSetLine(const QString& setName)
{
    return QStringLiteral("Complete for ") + setName.trimmed();
}

QList<QPair<int, int>> CompleteCallOrder(const SETCOLUMNS& cols)
{
    QList<QPair<int, int>> out;
    // Position 1 is the column header, never a called item, so the walk starts at 2.
    for (int c = 1; c <= SETCOLUMNCOUNT; ++c)
        for (int p = 2; p <= COLUMNBOXES; ++p)
            if (_BOXVALID(cols, c, p))
                out << qMakePair(c, p);
    return out;
}

QString CallListTextSpec(const SETCOLUMNS& cols, int column, int position)
{
    const SETBOX* b = ItemAt(cols, column, position);
    return b ? Paired(b->TEXTSPEC, b->TEXT) : QString();
}

QString CallListText(const SETCOLUMNS& cols, int column, int position)
{
    const SETBOX* b = ItemAt(cols, column, position);
    return b ? Paired(b->TEXT, b->TEXTSPEC) : QString();
}

QString CallListImageSpec(const SETCOLUMNS& cols, int column, int position)
{
    const SETBOX* b = ItemAt(cols, column, position);
    return b ? Paired(b->IMAGESPEC, b->IMAGEFILE) : QString();
}

QString CallListImage(const SETCOLUMNS& cols, int column, int position)
{
    const SETBOX* b = ItemAt(cols, column, position);
    return b ? Paired(b->IMAGEFILE, b->IMAGESPEC) : QString();
}

QString CallListHeaderTextSpec(const SETCOLUMNS& cols, int column)
{
    // Position 1 is the column's header box, read through the same pairing with its spec.
    return CallListTextSpec(cols, column, 1);
}

QString CallListHeaderText(const SETCOLUMNS& cols, int column)
{
    return CallListText(cols, column, 1);
}
