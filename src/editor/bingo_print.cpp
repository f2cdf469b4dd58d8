// The layout window's Print command: the window seen as a print source (the
// format record, the set in use, the number fields drawn for each serial),
// handed to the print run.
#include "editor/bingo.h"

#include "editor/core/descriptor.h"
#include "editor/layoutdialogs.h"
#include "fields/core/numbers.h"
#include "fields/fieldkind.h"
#include "fields/textpaint.h"
#include "platform/draw/draw.h"
#include "printing/printdialog.h"
#include "printing/printrun.h"
#include "printing/printsource.h"
#include "printing/printstate.h"
#include "render/object_text_controls.h"

namespace {

class BINGOPRINTSOURCE : public PRINTSOURCE {
public:
    explicit BINGOPRINTSOURCE(BINGO& w) : w_(w) { state_.NCARDS = w.NCARDS; }

    QList<SETITEM> AHEAD() const override { return w_.AHEAD(); }
    QList<SETITEM> ACOL(int column) const override { return w_.ACOL(column); }
    bool LGROUPSET() const override { return w_.LGROUPSET(); }
    QList<LAYOUTSLOT> ALAYOUT() const override { return w_.ALAYOUT(); }
    int NENDX() const override { return w_.NENDX(); }
    int NTOPY() const override { return w_.NTOPY(); }
    void METADESC(DECONTROL* control, int slot, DC& dc) override { w_.METADESC(control, slot, dc); }
    void METARICH(MULTIRICH* control, int slot, DC& dc) override { w_.METARICH(control, slot, dc); }

    WINDOW* PRINTWINDOW() override { return &w_; }
    QVariant APRINT(int element) const override { return w_.APRINTS.value(element - 1); }
    void APRINT(int element, const QVariant& value) override
    {
        while (w_.APRINTS.size() < element)
            w_.APRINTS.append(QVariant());
        w_.APRINTS[element - 1] = value;
    }
    void UPFORMAT() override { _UPDATEADJ(w_.APRINTS, w_.CFORMAT); }
    bool LSETCOMPLETE() const override { return w_.LSETCOMPLETE; }
    int NSETBOXES() const override { return w_.NSETBOXES; }
    int __GETNUMBOARDS() const override { return w_.__GETNUMBOARDS(); }
    bool __ISRAND() const override { return w_.__ISRAND(); }
    bool __ISNUM() const override { return w_.__ISNUM(); }
    bool __ISBACKGROUND() const override { return w_.__ISBACKGROUND(); }
    PRINTRUNSTATE& PRINTSTATE() override { return state_; }
    void FORMVIEW() override
    {
        // The window refuses to close while a job of the run prints.
        w_.OPRNTR = dynamic_cast<BIPRINTER*>(state_.OPRNTR);
        w_.FORMVIEW();
    }

    // The number field placed as the layout window previews it, on the
    // form's y-down surface turned y-up for the time of the drawing.
    void METANUMBER(TNCONTROL* control, int slot, DC& dc, int serial) override
    {
        const LAYOUTSLOT s = w_.ALAYOUT().value(slot - 1);
        if (!control)
            return;
        const OBJECTSPEC spec(s.OBJECTSPEC);
        const QString text = PrintedNumberText(NumberIsRoman(spec), control->LRAND || NumberIsRandom(spec), serial,
                                               state_.NSTART, state_.ARA);
        dc.SaveDC();
        dc.SetMapMode(MM_ANISOTROPIC);
        dc.SetWindowOrg(0, NTOPY());
        dc.SetWindowExt(1, -1);
        dc.SetViewportOrg(0, 0);
        dc.SetViewportExt(1, 1);
        {
            const QChar rot = NumberRotation(spec);
            const QChar align = spec.COLUMN(72);
            const int esc = rot == QLatin1Char('R') ? 900 : rot == QLatin1Char('L') ? 2700 : 0;
            TURNEDTEXT t(dc, FieldFontSpec(spec), esc);
            const CANVASBOX b = ControlBox(control);
            const NUMBERPLACE at = CanvasNumberPlace(rot, align, b.X, b.Y, b.W, b.H, t.LENGTH(text));
            t.OUT(at.X, at.Y, text);
        }
        dc.RestoreDC(-1);
    }

private:
    BINGO& w_;
    PRINTRUNSTATE state_;
};

}  // namespace

void BINGO::PRINTIT()
{
    if (OPRNTR)
        return;                          // a run of this window is printing
    BINGOPRINTSOURCE source(*this);
    ::PRINTIT(source);
    OPRNTR = nullptr;
    NCARDS = source.PRINTSTATE().NCARDS;
    NLEFT = source.PRINTSTATE().NLEFT;
    NTIC = source.PRINTSTATE().NTIC;
    NSTART = source.PRINTSTATE().NSTART;
}
