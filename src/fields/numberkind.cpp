// Kind "N": the number field (serial or random, Arabic or Roman), shown by a
// TNCONTROL. Its one painter draws on a printed form the number of the form
// (the serial, Roman or zero-filled as the serial-start text says, or the
// form's entry of the run's random pool) and on the canvas a sample number
// ("MM" for Roman numerals, "000001" otherwise), both where the form prints
// it (PrintNumberPlace). A frame picture does not compose number fields.
// In the layers a printed form draws number fields in layer 6 from the last
// slot to the first, the preview with the rich-text fields in layer 7 from
// the first slot to the last. Its controls are built with the rotatable
// texts, from slot 42 down (a rebuild: from slot 1 up).
#include "fields/numberkind.h"
#include "fields/kinds.h"
#include "fields/fieldhost.h"
#include "layout/layoutdoc.h"
#include "fields/core/numbers.h"
#include "fields/textpaint.h"

#include "platform/draw/draw.h"
#include "render/object_text_controls.h"

namespace {

// The sample on the canvas, where the form prints the number.
void PaintSample(DC& dc, const CANVASBOX& b, const OBJECTSPEC& spec, int ntopy)
{
    const int saved = dc.SaveDC();
    SelectFormMapping(dc);
    PrintNumberText(dc, b, spec, NumberSample(NumberIsRoman(spec)), ntopy);
    dc.RestoreDC(saved);
}

class NUMBERKIND : public FIELDKIND {
public:
    QChar LETTER() const override { return QLatin1Char('N'); }
    QString NAME() const override { return QStringLiteral("number field"); }
    BUILDORDER BUILDPASS() const override { return {0, true, false, false}; }
    // A save leaves the slot's OT field as the record holds it.
    bool WRITESTEXT() const override { return false; }
    std::optional<LAYERPLACE> LAYER(const FORMSLOT&, bool, LAYERUSE use) const override
    {
        switch (use) {
        case LAYERUSE::PRINT: return LAYERPLACE{6, 0, true};
        case LAYERUSE::PREVIEW: return LAYERPLACE{7, 0, false};
        case LAYERUSE::UNDERLAY: break;
        }
        return std::nullopt;
    }
    bool PRINTSSERIAL(const OBJECTSPEC& spec) const override { return !NumberIsRandom(spec); }
    bool PRINTSRANDOM(const OBJECTSPEC& spec) const override { return NumberIsRandom(spec); }
    void PAINT(const PAINTJOB& job) const override
    {
        const OBJECTSPEC& spec = job.SPEC();
        switch (job.PURPOSE) {
        case PAINTPURPOSE::PREVIEW: PaintSample(job.SURFACE, job.BOX(), spec, job.NTOPY()); break;
        case PAINTPURPOSE::PRINT:
            if (job.RUN) {
                const QString text = PrintedNumberText(NumberIsRoman(spec), NumberIsRandom(spec), job.RUN->SERIAL(),
                                                       job.RUN->NSTART(), job.RUN->POOL());
                PrintNumberText(job.SURFACE, job.BOX(), spec, text, job.NTOPY());
            }
            break;
        case PAINTPURPOSE::UNDERLAY: break;
        }
    }
};

class NUMBERCONTROL : public KINDCONTROL {
public:
    QChar LETTER() const override { return QLatin1Char('N'); }
    KINDMENUS MENUS() const override { return {CANVASMENU::ODMENU, CANVASMENU::NMENU}; }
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
    // A number field shows no slot text; the text its slot held is kept.
    void PUTTEXT(WINDOW*, const OBJECTSPEC&, const QString&) const override {}
    QString TEXTOF(const WINDOW*, const QString& held) const override { return held; }
};

} // namespace

void PrintNumberText(DC& dc, const CANVASBOX& b, const OBJECTSPEC& spec, const QString& text, int ntopy)
{
    if (text.isEmpty())
        return;
    // On the form's y-down surface the turn right is escapement 2700.
    const QChar rot = NumberRotation(spec);
    const int esc = rot == QLatin1Char('R') ? 2700 : rot == QLatin1Char('L') ? 900 : 0;
    TURNEDTEXT t(dc, FieldFontSpec(spec), esc);
    const NUMBERPLACE at = PrintNumberPlace(rot, spec.COLUMN(72), b.X, b.Y, b.W, b.H, t.LENGTH(text), ntopy);
    t.OUT(at.X, at.Y, text);
}

FIELDKINDENTRY NumberKindEntry()
{
    static const NUMBERKIND kind;
    static const NUMBERCONTROL control;
    return {kind, &control};
}
