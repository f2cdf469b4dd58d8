// Kind "N": the number field (serial or random, Arabic or Roman), shown by a
// TNCONTROL. The canvas shows a sample number; the printed number belongs
// to the print run.
#include "fields/numberkind.h"
#include "fields/kinds.h"
#include "fields/fieldhost.h"
#include "fields/core/numbers.h"
#include "fields/textpaint.h"

#include "platform/draw/draw.h"
#include "render/object_text_controls.h"

namespace {

class NUMBERKIND : public FIELDKIND {
public:
    QChar LETTER() const override { return QLatin1Char('N'); }
    bool OWNS(const WINDOW* c) const override { return dynamic_cast<const TNCONTROL*>(c) != nullptr; }
    WINDOW* BUILD(FIELDHOST& host, const OBJECTSPEC& spec, int slot) const override
    {
        if (spec.ISBLANK())
            return nullptr;
        auto* c = new TNCONTROL(host.HOSTWINDOW(), 5000 + slot, SpecOrigin(spec), SpecSize(spec),
                                STYLECHILD | STYLECLIPSIBLINGS | STYLEBORDER);
        c->SETFONT(FieldFontSpec(spec), QString(NumberRotation(spec)));
        c->CALIGN = QString(FieldAlignment(spec));
        c->LROMAN = NumberIsRoman(spec);
        c->LRAND = NumberIsRandom(spec);
        c->TOOLTIPTEXT(QStringLiteral("Ticket number"));
        c->DISABLE();
        return c;
    }
    // A number field has no slot text.
    void PUTTEXT(WINDOW*, const OBJECTSPEC&, const QString&) const override {}
    QString TEXTOF(const WINDOW*, const QString&) const override { return {}; }
    // The sample: "MM" for Roman numerals, "000001" otherwise.
    void PREVIEW(FIELDHOST&, WINDOW* control, const OBJECTSPEC& spec, DC& dc) const override
    {
        auto* c = dynamic_cast<TNCONTROL*>(control);
        if (!c)
            return;
        const QString text = NumberSample(NumberIsRoman(spec));
        const QChar rot = NumberRotation(spec);
        const int esc = rot == QLatin1Char('R') ? 900 : rot == QLatin1Char('L') ? 2700 : 0;
        TURNEDTEXT t(dc, FieldFontSpec(spec), esc);
        const CANVASBOX b = ControlBox(c);
        const NUMBERPLACE at = CanvasNumberPlace(rot, spec.COLUMN(72), b.X, b.Y, b.W, b.H, t.LENGTH(text));
        t.OUT(at.X, at.Y, text);
    }
    // The printed number comes with the print run.
    void PRINT(FIELDHOST&, WINDOW*, const OBJECTSPEC&, DC&) const override {}
};

} // namespace

void PrintNumberText(DC& dc, WINDOW* control, const OBJECTSPEC& spec, const QString& text, int ntopy)
{
    if (!dynamic_cast<TNCONTROL*>(control) || text.isEmpty())
        return;
    // On the form's y-down surface the turn right is escapement 2700.
    const QChar rot = NumberRotation(spec);
    const int esc = rot == QLatin1Char('R') ? 2700 : rot == QLatin1Char('L') ? 900 : 0;
    TURNEDTEXT t(dc, FieldFontSpec(spec), esc);
    const CANVASBOX b = ControlBox(control);
    const NUMBERPLACE at = PrintNumberPlace(rot, spec.COLUMN(72), b.X, b.Y, b.W, b.H, t.LENGTH(text), ntopy);
    t.OUT(at.X, at.Y, text);
}

const FIELDKIND& NumberKind()
{
    static const NUMBERKIND kind;
    return kind;
}
