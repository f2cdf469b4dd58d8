// Kind "R": the rich-text field, shown by a live rich-edit control
// (MULTIRICH). In the preview and on printed forms the field's text is laid
// out in its box less 3 pixels on the left, 4 on the right and 1 at the top,
// over its background colour, which covers the box less 2 pixels on the
// left, the right and the top.
#include "fields/kinds.h"
#include "fields/fieldhost.h"

#include "platform/draw/draw.h"
#include "render/rich_field.h"

namespace {

// The field on a surface whose units are design pixels, y down, the canvas
// top at row 0: a canvas y lies at row ntopy - y.
void PaintRich(MULTIRICH* c, DC& dc, int ntopy)
{
    if (!c || c->TEXTLENGTH() == 0)
        return;
    const CANVASBOX b = ControlBox(c);
    if (c->HASBACKGROUND())
        dc.FillRect(QRect(QPoint(b.X + 2, ntopy - (b.TOP() - 2)), QPoint(b.RIGHT() - 2 - 1, ntopy - b.Y - 1)),
                    c->BACKGROUNDCOLOR());
    const int dpiX = std::max(1, dc.LogPixelsX());
    const int dpiY = std::max(1, dc.LogPixelsY());
    auto twx = [dpiX](int p) { return int(double(p) / dpiX * 1440.0); };
    auto twy = [dpiY](int p) { return int(double(p) / dpiY * 1440.0); };
    const int left = twx(b.X + 3), right = twx(b.RIGHT() - 4);
    const int top = twy(ntopy + 1 - b.TOP()), bottom = twy(ntopy - b.Y);
    if (right <= left || bottom <= top)
        return;
    c->FORMATRANGE(dc, QRect(left, top, right - left, bottom - top), 0, -1, true);
}

class RICHKIND : public FIELDKIND {
public:
    QChar LETTER() const override { return QLatin1Char('R'); }
    bool OWNS(const WINDOW* c) const override { return dynamic_cast<const MULTIRICH*>(c) != nullptr; }
    WINDOW* BUILD(FIELDHOST& host, const OBJECTSPEC& spec, int slot) const override
    {
        if (spec.ISBLANK())
            return nullptr;
        auto* c = new MULTIRICH(host.HOSTWINDOW(), 4000 + slot, SpecOrigin(spec), SpecSize(spec));
        c->WANTRETURN(true);
        c->AUTOURLDETECT(false);
        const RICHALIGN align = RichAlignment(spec);
        if (align == RICHALIGN::RIGHT)
            c->ALIGNMENT(2);
        else if (align == RICHALIGN::CENTER)
            c->ALIGNMENT(3);
        c->TOOLTIPTEXT(QStringLiteral("Text field ") + QString::number(slot));
        if (const auto bg = RichBackground(spec))
            c->BACKGROUND(bg->RED, bg->GREEN, bg->BLUE);
        else
            c->TRANSPARENTSTYLE(true);
        SETFONT(c);
        c->DISABLE();
        return c;
    }
    void PUTTEXT(WINDOW* control, const OBJECTSPEC&, const QString& text) const override
    {
        if (auto* c = dynamic_cast<MULTIRICH*>(control))
            c->VALUE(text);
    }
    QString TEXTOF(const WINDOW* control, const QString& held) const override
    {
        auto* c = dynamic_cast<const MULTIRICH*>(control);
        return c ? c->VALUE() : held;
    }
    void PREVIEW(FIELDHOST& host, WINDOW* control, const OBJECTSPEC&, DC& dc) const override
    {
        auto* c = dynamic_cast<MULTIRICH*>(control);
        if (!c || c->TEXTLENGTH() == 0)
            return;
        // The text is laid out in plain device pixels, y down.
        dc.SaveDC();
        dc.SetMapMode(MM_TEXT);
        dc.SetWindowOrg(0, 0);
        dc.SetViewportOrg(0, 0);
        PaintRich(c, dc, host.CANVASHEIGHT());
        dc.RestoreDC();
    }
    void PRINT(FIELDHOST& host, WINDOW* control, const OBJECTSPEC&, DC& dc) const override
    {
        PaintRich(dynamic_cast<MULTIRICH*>(control), dc, host.CANVASHEIGHT());
    }
};

} // namespace

const FIELDKIND& RichKind()
{
    static const RICHKIND kind;
    return kind;
}
