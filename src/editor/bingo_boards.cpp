// The layout window's board tables: the builders over the set in use (shared
// combinations, each column's own combinations, the group set), the check of
// the delivered table for sets of 52 boxes, and the board-source print
// dialogs. No menu item or button runs them; the window carries them out
// when asked.
#include "editor/bingo.h"

#include "printing/boardsource.h"
#include "printing/core/boardbuild.h"
#include "printing/printrun.h"
#include "printing/printsource.h"

namespace {

// ACOL1 .. ACOL5 as the builders read them.
BOARDCOLUMNS builderColumns(const BINGO& w)
{
    BOARDCOLUMNS columns;
    for (int c = 0; c < 5; ++c)
        for (const SETITEM& item : w.ACOL(c + 1))
            columns[size_t(c)].append(BOARDITEM{item.TEXT, item.IMAGESPEC, item.IMAGEFILE});
    return columns;
}

// A build with the busy pointer; its failure shown over the window.
bool runBuild(BINGO& w, const std::function<BUILDRESULT(const BOARDCOLUMNS&)>& build)
{
    const QString pointer = w.POINTER();
    w.POINTER(QStringLiteral("IDC_BUSYL"));
    const BUILDRESULT r = build(builderColumns(w));
    w.POINTER(pointer);
    if (!r.OK)
        WARNINGBOX(&w, r.TITLE, r.TEXT);
    return r.OK;
}

}  // namespace

bool BINGO::ANALYZEPRINT()
{
    const bool complete = model_.LSETCOMPLETE;
    return runBuild(*this, [complete](const BOARDCOLUMNS& c) { return ::ANALYZEPRINT(c, complete); });
}

bool BINGO::ANALYZESHORTSET()
{
    return runBuild(*this, [](const BOARDCOLUMNS& c) { return ::ANALYZESHORTSET(c); });
}

bool BINGO::ANALYZEGROUP()
{
    return runBuild(*this, [](const BOARDCOLUMNS& c) { return ::ANALYZEGROUP(c); });
}

bool BINGO::ANALYZEBOARDS()
{
    const CHECKRESULT r = ::ANALYZEBOARDS();
    if (!r.OK)
        WARNINGBOX(this, QStringLiteral("Board check failed"), r.TEXT);
    return r.OK;
}

bool BINGO::CHECKCOL(int value) const
{
    return ::CHECKCOL(builderColumns(*this), value);
}

QList<int> BINGO::__GETGROUPSETNO() const
{
    return ::__GETGROUPSETNO(builderColumns(*this));
}

SETITEM BINGO::__GETGROUPSPEC(int value) const
{
    if (value < 1 || value > 75)
        return SETITEM{};
    const int c = (value - 1) / 15;
    const QList<SETITEM> column = ACOL(c + 1);
    return column.value(value - 15 * c - 1);
}

void BINGO::PRINTNEWBOARDS()
{
    printThrough([this](PRINTSOURCE& source) {
        PRINTFROMBOARDSOURCE(source, BOARDSOURCEKIND::CHOICEANDNEW, [this] { return ANALYZEPRINT(); });
    });
}
