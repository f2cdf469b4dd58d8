// Kind "R": the rich-text field, shown by a live rich-edit control
// (MULTIRICH). Its one painter fills the field's background colour, when it
// has one, and lays out as much of its text as fits into its box, for every
// purpose where the printed form has them (y down, T the canvas height):
//
//   colour fill (left, top, right, bottom)      X + 2, T - Y - H - 2, X + W - 2, T - Y - 2
//   text rectangle                              X + 3, T + 3 - (Y + H), X + W - 4, T - Y
//
// (the text rectangle is handed over in twips of the surface's resolution).
// The preview draws it so at the canvas's scale; a frame picture composes the
// fields beneath it as they print. An empty field paints nothing, not even
// its colour.
//
// In the model a loaded field gets its rich text from its slot text (the
// slot text as stored); a save writes the rich text. The load check names a
// rich text the reader refuses. In every use the fields take layer 7, from
// the first slot to the last; their controls are built after the rotatable
// texts and number fields, from slot 1 up.
#include "fields/kinds.h"
#include "fields/fieldhost.h"
#include "layout/layoutdoc.h"

#include "platform/draw/draw.h"
#include "render/rich_field.h"

#include <algorithm>

namespace {

// The field's rich text in the model; none for another kind or an empty
// field.
std::shared_ptr<RICHDOC> RichOf(const PAINTJOB& job)
{
    std::shared_ptr<RICHDOC> doc = job.LAYOUT.RICH(job.SLOTNO);
    return doc && doc->TEXTLENGTH() > 0 ? doc : nullptr;
}

// A length in pixels as twips of a surface's resolution (toward zero).
int Twips(int pixels, int dpi)
{
    return int(double(pixels) / dpi * 1440.0);
}

// The fill and the text rectangle (pixels, y down) on the printed form.
struct RICHPLACE {
    QRect FILL;
    int TEXTLEFT = 0, TEXTTOP = 0, TEXTRIGHT = 0, TEXTBOTTOM = 0;
};

RICHPLACE RichPlace(const CANVASBOX& b, int ntopy)
{
    RICHPLACE p;
    p.TEXTLEFT = b.X + 3;
    p.TEXTRIGHT = b.RIGHT() - 4;
    p.TEXTBOTTOM = ntopy - b.Y;
    p.FILL = RECTFROMEDGES(b.X + 2, ntopy - b.Y - b.H - 2, b.RIGHT() - 2, ntopy - b.Y - 2);
    p.TEXTTOP = ntopy + 3 - b.TOP();
    return p;
}

// The field on a surface of pixels, y down, the canvas top at row 0: its
// background colour (none: transparent), then as much of its text as fits.
void PaintRich(const RICHDOC& doc, const CANVASBOX& box, const std::optional<RGBVALUE>& background, DC& dc,
               int ntopy)
{
    const int length = doc.TEXTLENGTH();
    if (length == 0)
        return;
    const RICHPLACE at = RichPlace(box, ntopy);
    if (background)
        dc.FillRect(at.FILL, RGBCOLOR(background->RED, background->GREEN, background->BLUE));
    const int dpiX = dc.LogPixelsX(), dpiY = dc.LogPixelsY();
    if (dpiX > 0 && dpiY > 0) {
        const QRect text = RECTFROMEDGES(Twips(at.TEXTLEFT, dpiX), Twips(at.TEXTTOP, dpiY),
                                         Twips(at.TEXTRIGHT, dpiX), Twips(at.TEXTBOTTOM, dpiY));
        // Measured first: only what fits into the rectangle is drawn.
        const int fits = doc.FORMATRANGE(dc, text, 0, -1, false);
        const int end = std::min(length + 2, fits);
        int p = 0;
        while (p < end) {
            const int q = p;
            p = doc.FORMATRANGE(dc, text, p, -1, true);
            if (p <= q)
                p = end;
        }
    }
}

class RICHKIND : public FIELDKIND {
public:
    QChar LETTER() const override { return QLatin1Char('R'); }
    QString NAME() const override { return QStringLiteral("rich-text field"); }
    void PREPARE(LAYOUTSLOTS::ENTRY& e) const override
    {
        e.RICH = LAYOUTDOC::NEWRICHTEXT(e.SPEC);
        e.RICH->VALUE(e.TEXT);
    }
    QString SAVEDTEXT(const LAYOUTSLOTS::ENTRY& e) const override { return e.RICH ? e.RICH->VALUE() : e.TEXT; }
    QStringList SLOTPROBLEMS(const OBJECTSPEC&, const QString& text, const LOADCHECKS& checks) const override
    {
        const QString why = !checks.RICH || text.isEmpty() ? QString() : checks.RICH(text);
        if (why.isEmpty())
            return {};
        return {QStringLiteral("the rich text cannot be read (%1); the field shows no text and keeps its stored text")
                    .arg(why)};
    }
    BUILDORDER BUILDPASS() const override { return {1, false, false, false}; }
    std::optional<LAYERPLACE> LAYER(const FORMSLOT&, bool, LAYERUSE) const override { return LAYERPLACE{7, 0, false}; }
    void PAINT(const PAINTJOB& job) const override
    {
        const std::shared_ptr<RICHDOC> doc = RichOf(job);
        if (!doc)
            return;
        DC& dc = job.SURFACE;
        const CANVASBOX box = job.BOX();
        const std::optional<RGBVALUE> background = job.LAYOUT.BACKGROUND(job.SLOTNO);
        if (job.PURPOSE != PAINTPURPOSE::PREVIEW) {
            PaintRich(*doc, box, background, dc, job.NTOPY());
            return;
        }
        // The canvas's y-up design pixels become the form's, y down.
        const int saved = dc.SaveDC();
        SelectFormMapping(dc);
        PaintRich(*doc, box, background, dc, job.NTOPY());
        dc.RestoreDC(saved);
    }
};

class RICHCONTROL : public KINDCONTROL {
public:
    QChar LETTER() const override { return QLatin1Char('R'); }
    KINDMENUS MENUS() const override { return {CANVASMENU::TDMENU, CANVASMENU::NONE}; }
    bool TYPEDIN() const override { return true; }
    bool TEXTFOLLOWSCONTROL() const override { return true; }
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
};

} // namespace

FIELDKINDENTRY RichKindEntry()
{
    static const RICHKIND kind;
    static const RICHCONTROL control;
    return {kind, &control};
}
