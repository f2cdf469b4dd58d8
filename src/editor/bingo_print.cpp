// The layout window's Print command: the window seen as a print source (the
// format record, the set in use, the number fields drawn for each serial),
// handed to the print run.
#include "editor/bingo.h"

#include "editor/core/objectspec.h"
#include "editor/layoutdialogs.h"
#include "fields/fieldkind.h"
#include "fields/textpaint.h"
#include "platform/draw/draw.h"
#include "printing/printdialog.h"
#include "printing/printrun.h"
#include "printing/printsource.h"
#include "printing/printstate.h"
#include "render/object_text_controls.h"

namespace {

// Roman numerals of a whole number (1 to 3999; others as digits).
QString Roman(qint64 n)
{
    if (n < 1 || n > 3999)
        return QString::number(n);
    static const struct {
        int value;
        const char* text;
    } steps[] = {{1000, "M"}, {900, "CM"}, {500, "D"}, {400, "CD"}, {100, "C"}, {90, "XC"}, {50, "L"},
                 {40, "XL"}, {10, "X"}, {9, "IX"}, {5, "V"}, {4, "IV"}, {1, "I"}};
    QString out;
    for (const auto& s : steps)
        while (n >= s.value) {
            out += QLatin1String(s.text);
            n -= s.value;
        }
    return out;
}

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

    // The number for the serial: Roman, the serial, or the random pool's;
    // zero-filled to the start's length (2 to 6, else 6) when it begins with 0.
    QString NumberText(const OBJECTSPEC& spec, bool random, int serial) const
    {
        qint64 value = serial;
        if (random) {
            const qint64 k = qint64(serial) - state_.NSTART.trimmed().toLongLong() + 1;
            value = k >= 1 && k <= state_.ARA.size() ? state_.ARA[int(k - 1)] : 0;
        }
        if (NumberIsRoman(spec))
            return Roman(value);
        QString text = QString::number(value);
        if (state_.NSTART.startsWith(QLatin1Char('0'))) {
            const int n = int(state_.NSTART.size());
            const int width = n >= 2 && n <= 6 ? n : 6;
            text = text.rightJustified(width, QLatin1Char('0'));
        }
        return text;
    }

    // The number field placed as the layout window previews it, on the
    // form's y-down surface turned y-up for the time of the drawing.
    void METANUMBER(TNCONTROL* control, int slot, DC& dc, int serial) override
    {
        const LAYOUTSLOT s = w_.ALAYOUT().value(slot - 1);
        if (!control)
            return;
        const OBJECTSPEC spec(s.OBJECTSPEC);
        const QString text = NumberText(spec, control->LRAND || spec.COLUMN(75) == QLatin1Char('R'), serial);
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
            const int len = t.LENGTH(text);
            const bool l = align == QLatin1Char('L'), r = align == QLatin1Char('R');
            int x = 0, y = 0;
            if (rot == QLatin1Char('R')) {
                x = b.RIGHT() - 3;
                y = l ? b.TOP() - 3 : r ? b.Y + len : b.Y + b.H / 2 + len / 2;
            } else if (rot == QLatin1Char('L')) {
                x = b.X + 3;
                y = l ? b.Y + 3 : r ? b.TOP() - 3 - len : b.Y + b.H / 2 - len / 2;
            } else {
                x = l ? b.X + 3 : r ? b.RIGHT() - 3 - len : b.X + 1 + b.W / 2 - len / 2;
                y = b.TOP() - 4;
            }
            t.OUT(x, y, text);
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
