/*
 * Paints the editing pictures of rotatable-text and number fields. Each control's EXPOSE keeps the
 * paint DC in hdc_ for the length of one DRAW. DRAW fills the client area with the control's tint,
 * selects the field's font turned by CROT, places the text by CROT and CALIGN, and puts the
 * earlier font back. The shared helpers below give both controls the same font rules, turn,
 * alignment flags and start of drawing.
 */
#include "render/object_text_controls.h"

#include "platform/draw/draw.h"
#include "render/fonts.h"
#include "render/helpers.h"

#include <QRegularExpression>

namespace {

bool IsBlank(const QString& s)
{
    return s.trimmed().isEmpty();
}

// SETFONT of both controls.
void SetFont(QString& cfnt, QString& crot, const QString& spec, const QString& rotation)
{
    cfnt = IsBlank(spec) ? DefaultControlFontSpec() : spec;
    // A rotation is taken only when it is non-empty and found inside "CLR"; otherwise the earlier
    // CROT stays.
    if (!rotation.isEmpty() && QStringLiteral("CLR").contains(rotation))
        crot = rotation;
}

int Escapement(const QString& rot)
{
    // L gives 900 and R 2700, the turn in tenths of a degree; any other letter stays level.
    return rot == QLatin1String("L") ? 900 : rot == QLatin1String("R") ? 2700 : 0;
}

unsigned AlignFlags(const QString& align)
{
    // Only an exact "R" or "L" picks a side; any other letter, or none, centres the text on the
    // point.
    const unsigned h = align == QLatin1String("R") ? TA_RIGHT : align == QLatin1String("L") ? TA_LEFT : TA_CENTER;
    return h | TA_TOP;
}

// Steps 1 to 4 of both paints: fill, transparent text, colour and the turned
// font; returns the font the DC held before.
LOGFONT StartDraw(DC& dc, const WINDOW* w, COLORREF fill, const QString& cfnt, const QString& crot)
{
    const QSize client = w->CANVASAREA().size();
    dc.FillRect(QRect(QPoint(0, 0), client), fill);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(FontSpecColour(cfnt));
    return dc.SelectFont(ROTFONT(cfnt, Escapement(crot), SCREENLOGPIXELS, 0));
}

QString WithoutTrailingBlanks(const QString& s)
{
    int n = int(s.size());
    // Only spaces and tabs are cut, and only from the end; leading blanks stay.
    while (n > 0 && (s[n - 1] == QLatin1Char(' ') || s[n - 1] == QLatin1Char('\t')))
        --n;
    return s.left(n);
}

}  // namespace

// ---------------------------------------------------------------------------
// DECONTROL

DECONTROL::DECONTROL(WINDOW* owner, int id, QPoint origin, QSize size, int style)
    : CUSTOMCONTROL(owner, id, QStringLiteral("DECONTROL%1").arg(id), origin, size, style)
{
    CROT = QStringLiteral("C");
    SETFONT(QString(), QStringLiteral("C"));
}

void DECONTROL::SETFONT(const QString& spec, const QString& rotation)
{
    SetFont(CFNT, CROT, spec, rotation);
}

void DECONTROL::EXPOSE(DC& dc)
{
    // hdc_ is set only for this paint, so a DRAW called from anywhere else does nothing.
    hdc_ = &dc;
    dc.SetTextAlign(AlignFlags(CALIGN));
    DRAW();
    hdc_ = nullptr;
}

void DECONTROL::DRAW()
{
    if (!hdc_)
        return;
    DC& dc = *hdc_;
    const LOGFONT old = StartDraw(dc, this, RGBCOLOR(DECONTROLRED, DECONTROLGREEN, DECONTROLBLUE), CFNT, CROT);
    const QSize client = CANVASAREA().size();
    const int W = client.width(), H = client.height();
    const int Hc = SIZE().height(), Wc = SIZE().width();
    static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
    const QStringList lines = CTEXT.split(breaks);
    // An empty text draws only the fill.
    if (!CTEXT.isEmpty()) {
        if (CROT == QLatin1String("L") || CROT == QLatin1String("R")) {
            const bool left = CROT == QLatin1String("L");
            int x = left ? 2 : W - 2;
            // Centred by default, half the control's height up from the client's bottom: H 120 and
            // Hc 120 give y 60.
            int y = H - Hc / 2;
            if (CALIGN == QLatin1String("L"))
                y = left ? H - 2 : 2;
            else if (CALIGN == QLatin1String("R"))
                y = left ? 2 : H - 2;
            for (const QString& raw : lines) {
                const QString line = WithoutTrailingBlanks(raw.left(MAXLINECHARS));
                dc.TextOut(x, y, line);
                // An empty line is measured as a blank so it still moves the next line over by a
                // line's height.
                const int lh = GETTXHGT(&dc, line.isEmpty() ? QStringLiteral(" ") : line);
                // Lines step away from the start edge: rightwards from x 2 when reading upwards,
                // leftwards from W - 2 when reading downwards.
                x += left ? lh : -lh;
            }
        } else {
            // Not turned (only before the owner has set the font): the lines
            // from the top down, placed across the box like a number field.
            const int x = CALIGN == QLatin1String("L") ? 2 : CALIGN == QLatin1String("R") ? W - 2 : Wc / 2;
            int y = 2;
            for (const QString& raw : lines) {
                const QString line = WithoutTrailingBlanks(raw.left(MAXLINECHARS));
                dc.TextOut(x, y, line);
                y += GETTXHGT(&dc, line.isEmpty() ? QStringLiteral(" ") : line);
            }
        }
    }
    // The font held before StartDraw goes back into the DC.
    dc.SelectFont(old);
}

// ---------------------------------------------------------------------------
// TNCONTROL

TNCONTROL::TNCONTROL(WINDOW* owner, int id, QPoint origin, QSize size, int style)
    : CUSTOMCONTROL(owner, id, QStringLiteral("TNCONTROL%1").arg(id), origin, size, style)
{
    CROT = QStringLiteral("C");
    LROMAN = false;
    SETFONT(QString(), QStringLiteral("C"));
}

QString TNCONTROL::WORD() const
{
    // LROMAN wins over LRAND when both are set.
    return LROMAN ? QStringLiteral("RNUM") : LRAND ? QStringLiteral("RAND") : QStringLiteral("NUM");
}

void TNCONTROL::SETFONT(const QString& spec, const QString& rotation)
{
    SetFont(CFNT, CROT, spec, rotation);
}

void TNCONTROL::EXPOSE(DC& dc)
{
    hdc_ = &dc;
    dc.SetTextAlign(AlignFlags(CALIGN));
    DRAW();
    hdc_ = nullptr;
}

void TNCONTROL::DRAW()
{
    if (!hdc_)
        return;
    DC& dc = *hdc_;
    const LOGFONT old = StartDraw(dc, this, RGBCOLOR(TNCONTROLRED, TNCONTROLGREEN, TNCONTROLBLUE), CFNT, CROT);
    const QSize client = CANVASAREA().size();
    const int W = client.width(), H = client.height();
    const int Hc = SIZE().height(), Wc = SIZE().width();
    const bool alignL = CALIGN == QLatin1String("L"), alignR = CALIGN == QLatin1String("R");
    int x = 0, y = 0;
    // The one word is placed by the same rules as a rotatable text's first line.
    if (CROT == QLatin1String("R")) {
        x = W - 2;
        y = alignL ? 2 : alignR ? H - 2 : H - Hc / 2;
    } else if (CROT == QLatin1String("L")) {
        x = 2;
        y = alignL ? H - 2 : alignR ? 2 : H - Hc / 2;
    } else {
        x = alignL ? 2 : alignR ? W - 2 : Wc / 2;
        y = 2;
    }
    dc.TextOut(x, y, WORD());
    dc.SelectFont(old);
}
