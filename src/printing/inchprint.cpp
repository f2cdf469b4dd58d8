// The inch-based print helpers over a printer job's surface.
#include "printing/inchprint.h"

#include "platform/print/print.h"
#include "printing/core/inchhelpers.h"

#include <cmath>

// The height is the point size turned into printer dots and stored negated, for example 12 points
// at 600 dots per inch gives 12 * 600 / 72 = 100, stored as -100.
LOGFONT PRINTFONT(const PRINTER& job, const QString& face, double points)
{
    LOGFONT f;
    f.FACENAME = face;
    f.HEIGHT = -int(std::lround(points * job.LOGPIXELSY() / 72.0));
    f.WEIGHT = FW_NORMAL;
    return f;
}

namespace {
enum class ALIGN { CENTRE, LEFT, RIGHT };

double printText(PRINTER& job, const QString& text, double x, double y, LOGFONT& font, bool bold, bool italic,
                 ALIGN align)
{
    // The weight and italic flag are written into the caller's font, so that font keeps them after
    // the call.
    font.WEIGHT = PrnWeight(bold);
    font.ITALIC = italic ? 1 : 0;
    DC* dc = job.CANVAS();
    const int dpiX = job.LOGPIXELSX();
    const int dpiY = job.LOGPIXELSY();
    int width = 0;
    LOGFONT old;
    // Without a canvas nothing is measured or drawn, but the position is still worked out with a
    // width of 0, so the call still returns an edge.
    if (dc) {
        // The font that was selected is kept here and put back at the end.
        old = dc->SelectFont(font);
        width = GETTXLEN(dc, text);
    }
    INCHTEXT at;
    switch (align) {
    case ALIGN::CENTRE: at = PRNCPOS(x, y, dpiX, dpiY, width); break;
    case ALIGN::LEFT: at = PRNLPOS(x, y, dpiX, dpiY, width); break;
    case ALIGN::RIGHT: at = PRNRPOS(x, y, dpiX, dpiY, width); break;
    }
    if (dc) {
        // The page's y runs down from the top of the printable area.
        const unsigned oldAlign = dc->SetTextAlign(TA_LEFT | TA_BOTTOM);
        // Each setting keeps its old value and is restored in reverse order once the text is out.
        const int oldMode = dc->SetBkMode(TRANSPARENT);
        const COLORREF oldColour = dc->SetTextColor(RGBCOLOR(0, 0, 0));
        // Empty text is not drawn, but the canvas settings are still changed and restored; the
        // vertical flip turns inches up from the bottom into dots down from the top, for example
        // VERTRES 6000 and at.Y 600 give row 5400.
        if (!text.isEmpty())
            dc->TextOut(at.X, job.VERTRES() - at.Y, text);
        dc->SetTextColor(oldColour);
        dc->SetBkMode(oldMode);
        dc->SetTextAlign(oldAlign);
        dc->SelectFont(old);
    }
    return at.EDGE;
}
}  // namespace

double _PRNC(PRINTER& job, const QString& text, double x, double y, LOGFONT& font, bool bold, bool italic)
{
    return printText(job, text, x, y, font, bold, italic, ALIGN::CENTRE);
}

double _PRNL(PRINTER& job, const QString& text, double x, double y, LOGFONT& font, bool bold, bool italic)
{
    return printText(job, text, x, y, font, bold, italic, ALIGN::LEFT);
}

double _PRNR(PRINTER& job, const QString& text, double x, double y, LOGFONT& font, bool bold, bool italic)
{
    return printText(job, text, x, y, font, bold, italic, ALIGN::RIGHT);
}

void _LINL(PRINTER& job, double x, double y, double length, int penWidth)
{
    DC* dc = job.CANVAS();
    if (!dc)
        return;
    // LINLPOS turns inches into dots at the job's resolution and works out the drawn pen width
    // from penWidth.
    const INCHLINE line = LINLPOS(x, y, length, job.LOGPIXELSX(), job.LOGPIXELSY(), penWidth);
    PEN pen;
    pen.STYLE = PS_SOLID;
    pen.WIDTH = line.WIDTH;
    pen.COLOR = RGBCOLOR(0, 0, 0);
    const PEN old = dc->SelectPen(pen);
    // Both ends use the same flipped row, so the rule is always horizontal.
    dc->MoveTo(line.X1, job.VERTRES() - line.Y);
    dc->LineTo(line.X2, job.VERTRES() - line.Y);
    dc->SelectPen(old);
}
