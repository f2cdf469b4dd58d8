// The called-items board: the set grid of the session's set, each item
// drawn once the session table has it called.
#include "caller/board.h"

#include "caller/core/session.h"
#include "platform/draw/draw.h"
#include "render/box_renderer.h"
#include "sets/core/setstore.h"
#include "sets/gridpicture.h"
#include "tables/lookups.h"

#include <QStringList>

namespace {

const COLORREF kHeaderFill = RGBCOLOR(192, 210, 240);
const COLORREF kItemFill = RGBCOLOR(255, 255, 255);
// An item whose call could not be read: neither called nor uncalled.
const COLORREF kUnreadFill = RGBCOLOR(160, 160, 160);
const COLORREF kUnreadBanner = RGBCOLOR(255, 255, 200);
const PEN kOutline{PS_SOLID, 0, RGBCOLOR(0, 0, 0)};

} // namespace

QSet<int> CalledBoxes()
{
    return ReadBoardCalls().CALLED;
}

BINGOCALLED::BINGOCALLED(WINDOW* owner, int controlId, const QString& setName)
    : DATAWINDOW(owner, QStringLiteral("BingoCalled"), controlId)
{
    CSETN = setName.trimmed().isEmpty() ? DefaultSetName() : setName;
    CAPTION(QStringLiteral("Bingo Numbers Called - ") + CSETN.trimmed());
    LOADFORM(SETCOLUMNS{});
}

BINGOCALLED::~BINGOCALLED() = default;

void BINGOCALLED::LOADFORM()
{
    // A set that was not read leaves the board as it was.
    if (GETSET())
        LOADFORM(SETCOLUMNS(ACOLS));
}

void BINGOCALLED::LOADFORM(const SETCOLUMNS& columns)
{
    SHOW();
    // The cells hang from the canvas top as the shown board first measured it.
    if (canvasHeight_ <= 0)
        canvasHeight_ = CANVASAREA().height();
    ABOXS = SetGridCells(SetEditorGridTop(canvasHeight_, 0, 0));
    ACOLS = columns;
    for (int i = 1; i <= SETBOXCOUNT; ++i) {
        const SETBOX& box = BoxAt(ACOLS, i);
        OWNED<ACONTROL>& slot = AIHANS[size_t(i - 1)];
        slot.RESET();
        if (!IsBlankText(box.IMAGESPEC) && !IsBlankText(box.IMAGEFILE))
            slot = IMAGELOAD(box.IMAGESPEC, i, box.IMAGEFILE);
    }
}

bool BINGOCALLED::GETSET()
{
    // A column the set has no record for shows empty, never the columns of
    // the set loaded before. A set that was not read (another workstation
    // changing it, bsets.dbf or its records not read) is never taken for an
    // empty one: the board keeps what it shows.
    const LOADEDSET set = ::GETSET(CSETN);
    const SETCOLUMNS* read = set.READCOLUMNS();
    if (!read)
        return false;
    ACOLS = *read;
    return true;
}

OWNED<ACONTROL> BINGOCALLED::IMAGELOAD(const QString& imageSpec, int cell, const QString& file)
{
    if (cell < 1 || cell > ABOXS.size())
        return {};
    // Hidden until its item is called: the paint shows it then.
    return GridPictureControl(this, imageSpec, cell, ABOXS[cell - 1], file, false);
}

bool BINGOCALLED::_SHOWIT(int column, int position) const
{
    if (position == 1)
        return true;
    return CalledBoxes().contains(column * 100 + position);
}

// The canvas is painted y down: the cells are turned over from the grid's
// y-up rectangles, and the texts drawn on a y-up mapping of the canvas, so
// that both put column B in the top strip.
void BINGOCALLED::EXPOSE(DC& dc)
{
    DATAWINDOW::EXPOSE(dc);
    if (ABOXS.size() != SETBOXCOUNT)
        return;
    const int h = canvasHeight_;
    // One read of the session table per paint: the called boxes, and those
    // whose call could not be read, which are shown as such (grey), never
    // as uncalled.
    const BOARDCALLS calls = ReadBoardCalls();
    UNREAD = calls.UNREAD;
    auto boxOf = [](int k) { return BoxColumn(k) * 100 + BoxPosition(k); };
    auto unread = [&](int k) {
        return !calls.UNREAD.isEmpty() && !IsHeaderBox(k) && !calls.CALLED.contains(boxOf(k))
            && !calls.UNCALLED.contains(boxOf(k)) && ::_BOXVALID(ACOLS, BoxColumn(k), BoxPosition(k));
    };
    const PEN oldPen = dc.SelectPen(kOutline);
    const BRUSH oldBrush = dc.SelectBrush(BRUSH{BS_SOLID, kItemFill});
    for (int k = 1; k <= SETBOXCOUNT; ++k) {
        const GRIDRECT& c = ABOXS[k - 1];
        dc.SelectBrush(BRUSH{BS_SOLID, IsHeaderBox(k) ? kHeaderFill : unread(k) ? kUnreadFill : kItemFill});
        const int top = h - c.Y - GRIDCELL;
        dc.Rectangle(c.X, top, c.X + GRIDCELL, top + GRIDCELL);
    }
    dc.SelectBrush(oldBrush);
    dc.SelectPen(oldPen);
    auto shown = [&](int k) { return IsHeaderBox(k) || calls.CALLED.contains(boxOf(k)); };
    dc.SaveDC();
    dc.SetBkMode(TRANSPARENT);
    SelectYUpMapping(dc, h);
    for (int k = 1; k <= SETBOXCOUNT; ++k) {
        const SETBOX& box = BoxAt(ACOLS, k);
        if (!IsBlankText(box.TEXTSPEC) && !IsBlankText(box.TEXT) && shown(k))
            BoxShowTextCanvas(&dc, box.TEXTSPEC, box.TEXT, QPoint(ABOXS[k - 1].X, ABOXS[k - 1].Y));
    }
    dc.RestoreDC();
    for (int k = 1; k <= SETBOXCOUNT; ++k)
        if (ACONTROL* picture = AIHANS[size_t(k - 1)].GET())
            if (shown(k) && !picture->ISVISIBLE())
                picture->SHOW();
    // The board says that it could not read the calls, across its middle.
    if (!calls.UNREAD.isEmpty()) {
        const QStringList lines = BoardUnreadText(calls.UNREAD).split(QLatin1Char('\n'));
        const int lineHeight = dc.GetTextExtent(QStringLiteral("Ag")).height();
        const int top = h / 2 - lineHeight * int(lines.size()) / 2 - 4;
        dc.FillRect(QRect(0, top, CANVASAREA().width(), lineHeight * int(lines.size()) + 8), kUnreadBanner);
        dc.SetBkMode(TRANSPARENT);
        const COLORREF oldText = dc.SetTextColor(RGBCOLOR(0, 0, 0));
        for (int i = 0; i < lines.size(); ++i)
            dc.TextOut(8, top + 4 + i * lineHeight, lines[i]);
        dc.SetTextColor(oldText);
    }
}

void BINGOCALLED::DESTROY()
{
    if (ISDESTROYED())
        return;
    for (auto& picture : AIHANS)
        picture.RESET();
    DATAWINDOW::DESTROY();
}
