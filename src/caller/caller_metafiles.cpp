// The caller: the squares of the complete call list. Each header and item
// is recorded as a drawing of one 150 x 150 box of the set, in memory (no
// file is written), y upwards from the box's bottom-left corner as a BOXSPEC
// places it, and played by the call list into its square.
#include "caller/caller.h"

#include "caller/core/calllist.h"
#include "platform/draw/draw.h"
#include "render/box_renderer.h"

#include <memory>

namespace {

// Records one box: the drawing surface set up in box units, y up, text
// without a background; `draw` paints into it.
HMETAFILE RecordBox(const std::function<void(DC&)>& draw)
{
    auto drawing = std::make_shared<METAFILE>();
    {
        DC dc(drawing.get(), QSize(BOXUNITS, BOXUNITS));
        if (!dc.IsValid())
            return {};
        dc.SetBkMode(TRANSPARENT);
        SelectYUpMapping(dc, BOXUNITS);
        draw(dc);
        dc.End();
    }
    return drawing;
}

} // namespace

QString BINGOCALLER::_GETSETTEXTSPEC(int column, int position) const
{
    return CallListTextSpec(ACOLS, column, position);
}

QString BINGOCALLER::_GETSETTEXT(int column, int position) const
{
    return CallListText(ACOLS, column, position);
}

QString BINGOCALLER::_GETSETIMAGESPEC(int column, int position) const
{
    return CallListImageSpec(ACOLS, column, position);
}

QString BINGOCALLER::_GETSETIMAGE(int column, int position) const
{
    return CallListImage(ACOLS, column, position);
}

QString BINGOCALLER::_GETSETHEADERTEXTSPEC(int column, int /*position*/) const
{
    return CallListHeaderTextSpec(ACOLS, column);
}

QString BINGOCALLER::_GETSETHEADERTEXT(int column, int /*position*/) const
{
    return CallListHeaderText(ACOLS, column);
}

void BINGOCALLER::BOXSHOWIMAGEM(const QString& imageSpec, const QString& file, QPoint origin, DC* dc)
{
    if (!dc || IsBlankText(imageSpec))
        return;
    BoxShowImageM(dc, imageSpec, file.trimmed(), origin, CALLLISTSCALE);
}

void BINGOCALLER::BOXSHOWTEXTM(const QString& textSpec, const QString& text, QPoint origin, DC* dc)
{
    if (!dc || IsBlankText(textSpec))
        return;
    BoxShowTextM(dc, textSpec, text, origin, CALLLISTSCALE);
}

void BINGOCALLER::BOXSHOWHEADERTEXTM(const QString& textSpec, const QString& text, QPoint origin, DC* dc)
{
    BOXSHOWTEXTM(textSpec, text, origin, dc);
}

HMETAFILE BINGOCALLER::BOXMETAGET2(int column, int position)
{
    return RecordBox([&](DC& dc) {
        BOXSHOWIMAGEM(_GETSETIMAGESPEC(column, position), _GETSETIMAGE(column, position), QPoint(0, 0), &dc);
        BOXSHOWTEXTM(_GETSETTEXTSPEC(column, position), _GETSETTEXT(column, position), QPoint(0, 0), &dc);
    });
}

HMETAFILE BINGOCALLER::BOXMETAGET1(int column, int position)
{
    // The header's text only: a header picture is never drawn in a call list.
    return RecordBox([&](DC& dc) {
        BOXSHOWHEADERTEXTM(_GETSETHEADERTEXTSPEC(column, position), _GETSETHEADERTEXT(column, position),
                           QPoint(0, 0), &dc);
    });
}
