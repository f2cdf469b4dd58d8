// Kind "D": the rotatable-text field, turned right ("R", each line reading
// from top to bottom) or left ("L", from bottom to top), shown by a DECONTROL.
// Its one painter draws the lines in y-down pixels where a printed form has
// them (the line's end on the box's edge itself; PrintDescLinePlace): on the
// form, beneath a frame picture and, at the canvas's scale, in the preview.
// In every use it takes layer 5, from the last slot to the first. Its
// controls are built first, with the number fields, from slot 42 down (a
// rebuild: from slot 1 up).
#include "fields/kinds.h"
#include "fields/fieldhost.h"
#include "layout/layoutdoc.h"
#include "fields/textpaint.h"
#include "fields/core/textfields.h"

#include "platform/draw/draw.h"
#include "render/object_text_controls.h"

namespace {


// The field's lines on a surface with the canvas top at row 0 and y down
// (escapement 2700 turns right there). A line is drawn whole, however long.
void PaintDesc(const QString& text, const OBJECTSPEC& spec, const CANVASBOX& b, DC& dc, int ntopy)
{
    const QChar rot = spec.COLUMN(73);
    if (rot != QLatin1Char('R') && rot != QLatin1Char('L'))
        return;
    const QChar align = spec.COLUMN(72);
    const bool right = rot == QLatin1Char('R');
    const int esc = right ? 2700 : 900;
    TURNEDTEXT t(dc, FieldFontSpec(spec), esc);
    const DESCLINEBOX box{b.X, b.Y, b.W, b.H};
    int before = 0;
    for (const QString& line : DescLines(text)) {
        const int w = t.LENGTH(line), h = t.HEIGHT(line);
        const QPoint at = PrintDescLinePlace(rot, align, box, w, before, ntopy);
        t.OUT(at.x(), at.y(), line);
        before += h;
    }
}

class DESCKIND : public FIELDKIND {
public:
    QChar LETTER() const override { return QLatin1Char('D'); }
    QString NAME() const override { return QStringLiteral("rotatable text"); }
    BUILDORDER BUILDPASS() const override { return {0, true, false, false}; }
    std::optional<LAYERPLACE> LAYER(const FORMSLOT&, bool, LAYERUSE) const override { return LAYERPLACE{5, 0, true}; }
    void PAINT(const PAINTJOB& job) const override
    {
        DC& dc = job.SURFACE;
        const bool preview = job.PURPOSE == PAINTPURPOSE::PREVIEW;
        const int saved = preview ? dc.SaveDC() : 0;
        if (preview)
            SelectFormMapping(dc);
        PaintDesc(job.LAYOUT.SLOTTEXT(job.SLOTNO), job.SPEC(), job.BOX(), dc, job.NTOPY());
        if (preview)
            dc.RestoreDC(saved);
    }
};

class DESCCONTROL : public KINDCONTROL {
public:
    QChar LETTER() const override { return QLatin1Char('D'); }
    KINDMENUS MENUS() const override { return {CANVASMENU::ODMENU, CANVASMENU::DEMENU}; }
    bool OWNS(const WINDOW* c) const override { return dynamic_cast<const DECONTROL*>(c) != nullptr; }
    WINDOW* BUILD(FIELDHOST& host, const OBJECTSPEC& spec, int slot) const override
    {
        if (spec.ISBLANK())
            return nullptr;
        auto* c = new DECONTROL(host.HOSTWINDOW(), 3300 + slot, SpecOrigin(spec), SpecSize(spec),
                                STYLECHILD | STYLECLIPSIBLINGS | STYLEBORDER);
        c->SETFONT(FieldFontSpec(spec), QString(DescRotation(spec)));
        c->CALIGN = QString(FieldAlignment(spec));
        c->TOOLTIPTEXT(QStringLiteral("Rotatable text"));
        c->DISABLE();
        return c;
    }
    void PUTTEXT(WINDOW* control, const OBJECTSPEC&, const QString& text) const override
    {
        if (auto* c = dynamic_cast<DECONTROL*>(control))
            c->CTEXT = text;
    }
    QString TEXTOF(const WINDOW* control, const QString& held) const override
    {
        auto* c = dynamic_cast<const DECONTROL*>(control);
        return c ? c->CTEXT : held;
    }
};

} // namespace

FIELDKINDENTRY DescKindEntry()
{
    static const DESCKIND kind;
    static const DESCCONTROL control;
    return {kind, &control};
}
