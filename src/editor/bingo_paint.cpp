// The card canvas: white paper with a grey band a quarter inch of the form
// wide along its edges, the picture layers, in PREVIEW MODE every object as
// it prints, and in SELECT and BACKGROUND MODE the selection band with its
// handles. Every paint writes the mode text into the status bar.
#include "editor/bingo.h"

#include "editor/core/modes.h"
#include "editor/core/painting.h"
#include "fields/fieldkind.h"
#include "platform/draw/draw.h"
#include "layout/layerorder.h"
#include "render/guihelpers.h"
#include "render/pictures.h"

void BINGO::EXPOSE(DC& dc)
{
    DATAWINDOW::EXPOSE(dc);
    const PICTURENAMESCOPE pictures(pictureNames_);
    const double subw = MODEL().FORMAT.SUBW;
    if (subw == 0 || model_.NENDX <= 0 || model_.NTOPY <= 0)
        return;
    const int saved = dc.SaveDC();
    // Design pixels, origin at the canvas's bottom-left, y upwards.
    SelectYUpMapping(dc, model_.NTOPY);
    dc.FillRect(QRect(0, 0, model_.NENDX, model_.NTOPY), RGBCOLOR(255, 255, 255));

    const EDGEBAND edge = EdgeBand(model_.NENDX, subw);
    if (edge.W > 0) {
        dc.SelectPen(PEN{PS_SOLID, edge.W, RGBCOLOR(EDGEBANDGREY, EDGEBANDGREY, EDGEBANDGREY)});
        const int h = edge.H;
        dc.MoveTo(model_.NENDX - h, 0);
        dc.LineTo(model_.NENDX - h, model_.NTOPY);
        dc.MoveTo(0, model_.NTOPY - h);
        dc.LineTo(model_.NENDX, model_.NTOPY - h);
        dc.MoveTo(0, h);
        dc.LineTo(model_.NENDX, h);
        dc.MoveTo(h, 0);
        dc.LineTo(h, model_.NTOPY);
    }

    // Each object by the painter of its kind, in the order of the mode's
    // layers.
    for (const PAINTSTEP& step : PaintPlan(NMODE(), FormSlots(model_))) {
        PAINTJOB job{PAINTPURPOSE::PREVIEW, dc, MODEL(), step.SLOT, QSize(model_.NENDX, model_.NTOPY)};
        job.SELECTBACKGROUND = step.SELECTBACKGROUND;
        PaintObject(job);
    }

    if (LEDLAY() && ORECT()) {
        dc.SelectPen(PEN{PS_DOT, 0, RGBCOLOR(0, 0, 0)});
        dc.SelectBrush(BRUSH{BS_NULL, RGBCOLOR(255, 255, 255)});
        dc.Rectangle(ORECT()->X, ORECT()->TOP(), ORECT()->RIGHT(), ORECT()->Y);
        if (OHANDLES()) {
            dc.SelectPen(PEN{PS_SOLID, 0, RGBCOLOR(0, 0, 0)});
            dc.SelectBrush(BRUSH{BS_SOLID, RGBCOLOR(0, 0, 0)});
            for (const CANVASBOX& h : {OHANDLES()->TOP, OHANDLES()->RIGHT, OHANDLES()->BOTTOM, OHANDLES()->LEFT, OHANDLES()->CORNER})
                dc.Rectangle(h.X, h.TOP(), h.RIGHT(), h.Y);
        }
    }
    dc.RestoreDC(saved);
    if (STANDARDSHELLWINDOW* shell = SHELLOWNER())
        setStatus(WINSTATUS(shell));
}
