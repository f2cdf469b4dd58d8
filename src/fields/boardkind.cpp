// Kind "B": the card grid (BCONTROL), which deals its sample board from the
// set in use when it is built. Its slot text: the free-space picture, CR LF,
// the FONTSPEC of the column headers (kept, never applied: squares and
// headers are drawn in their set's text specs).
#include "fields/kinds.h"
#include "fields/fieldhost.h"

#include "platform/draw/draw.h"
#include "render/card_grid.h"

namespace {

class BOARDKIND : public FIELDKIND {
public:
    QChar LETTER() const override { return QLatin1Char('B'); }
    bool OWNS(const WINDOW* c) const override { return dynamic_cast<const BCONTROL*>(c) != nullptr; }
    WINDOW* BUILD(FIELDHOST& host, const OBJECTSPEC& spec, int slot) const override
    {
        if (spec.ISBLANK() || spec.KIND() != QLatin1Char('B'))
            return nullptr;
        auto* c = new BCONTROL(host.HOSTWINDOW(), 5000 + slot, SpecOrigin(spec), SpecSize(spec));
        c->DISABLE();
        return c;
    }
    void PUTTEXT(WINDOW* control, const OBJECTSPEC&, const QString& text) const override
    {
        auto* c = dynamic_cast<BCONTROL*>(control);
        if (!c)
            return;
        // Line 2 (the header FONTSPEC) stays in the slot for its readers: the
        // squares and headers take their set's text specs.
        c->SETFREE(BoardFreePicture(text));
    }
    QString TEXTOF(const WINDOW* control, const QString& held) const override
    {
        auto* c = dynamic_cast<const BCONTROL*>(control);
        if (!c)
            return held;
        // A free-space picture the control could not find keeps its name.
        // The header font is the control's own override, which nothing sets:
        // a save writes it empty.
        const QString free = TrimBlanks(c->CFREE).isEmpty() ? BoardFreePicture(held) : TrimBlanks(c->CFREE);
        return BoardSlotText(free, c->CHFNT);
    }
    void PREVIEW(FIELDHOST&, WINDOW* control, const OBJECTSPEC&, DC& dc) const override
    {
        auto* c = dynamic_cast<BCONTROL*>(control);
        if (!c)
            return;
        const CANVASBOX b = ControlBox(c);
        if (HMETAFILE m = c->GETMETA(c->ASET))
            dc.PlayMetafile(*m, b.X, b.TOP() - 3, b.RIGHT(), b.Y);
    }
    // Each printed card grid shows the next board of the print run.
    void PRINT(FIELDHOST&, WINDOW*, const OBJECTSPEC&, DC&) const override {}
};

} // namespace

const FIELDKIND& BoardKind()
{
    static const BOARDKIND kind;
    return kind;
}
