// The caller: the two framed panels below the board and their controls,
// made from a set item's box specs at one and a half times the box size
// (a whole 150 x 150 box fills a 225 x 225 frame).
#include "caller/caller.h"

#include "platform/draw/draw.h"
#include "render/box_renderer.h"
#include "render/fonts.h"
#include "sets/gridpicture.h"

#include <cmath>

namespace {

constexpr int kPanelSize = 225;
const PEN kFramePen{PS_SOLID, 3, RGBCOLOR(0, 0, 128)};
const BRUSH kFrameFill{BS_SOLID, RGBCOLOR(255, 255, 255)};

int Scaled(const QString& spec, int first)
{
    return int(SpecNumber(spec, first) * 3 / 2);   // truncated toward zero
}

} // namespace

QPoint BINGOCALLER::PANELORIGIN(int panel)
{
    return panel == 1 ? QPoint(45, 60) : QPoint(330, 60);
}

OWNED<MULTILINE> BINGOCALLER::BLOCKLOAD(const QString& textSpec, int panel)
{
    if (IsBlankText(textSpec))
        return {};
    const QPoint o = PANELORIGIN(panel);
    auto control = MAKEOWNED<MULTILINE>(this, 4000 + (panel == 1 ? 1 : 2),
                                        QPoint(o.x() + Scaled(textSpec, 52), o.y() + Scaled(textSpec, 57)),
                                        QSize(Scaled(textSpec, 62), Scaled(textSpec, 67)));
    const FONT font = FONTOBJECT(BoxSpecFont(textSpec), 1.5);
    control->SETFONT(font.FACE, font.SIZE, font.BOLD, font.ITALIC, font.UNDERLINE);
    const SPECRGB rgb = SpecColour(textSpec);
    control->SETCOLOR(rgb.R, rgb.G, rgb.B);
    const QChar align = SpecAlign(textSpec);
    control->ALIGNMENT(align == QLatin1Char('R') ? 2 : align == QLatin1Char('C') ? 3 : 1);
    control->BORDER(false);
    return control;
}

OWNED<ACONTROL> BINGOCALLER::IMAGELOAD(const QString& imageSpec, int panel, const QString& file)
{
    if (IsBlankText(imageSpec))
        return {};
    const QPoint o = PANELORIGIN(panel);
    return SetItemPictureControl(this, 4100 + (panel == 1 ? 1 : 2),
                                 QPoint(o.x() + Scaled(imageSpec, 52), o.y() + Scaled(imageSpec, 57)),
                                 QSize(Scaled(imageSpec, 62), Scaled(imageSpec, 67)), file);
}

void BINGOCALLER::EXPOSE(DC& dc)
{
    DATAWINDOW::EXPOSE(dc);
    // The canvas keeps its own size (POSTINIT): the frames are measured from
    // its bottom edge as the panels' controls are.
    const int h = CANVASAREA().height();
    const PEN oldPen = dc.SelectPen(kFramePen);
    const BRUSH oldBrush = dc.SelectBrush(kFrameFill);
    for (int panel : {2, 1}) {
        const QPoint o = PANELORIGIN(panel);
        const int top = h - o.y() - kPanelSize;
        dc.Rectangle(o.x(), top, o.x() + kPanelSize, top + kPanelSize);
    }
    dc.SelectBrush(oldBrush);
    dc.SelectPen(oldPen);
}
