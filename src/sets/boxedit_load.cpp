// The box editor's box: loading one box from the set editor's column arrays
// (SETUP), writing it back (SAVE), and the makers of its two controls.
#include "sets/boxedit.h"

#include "render/fonts.h"
#include "render/picture_controls.h"
#include "render/text_controls.h"
#include "sets/core/boxfields.h"

namespace {

// The picture control of the box: a drag over it and a drop on it reach the
// box editor.
class BOXPICTURE : public ACONTROL {
public:
    BOXPICTURE(BINGOBOX* box, int id, QPoint origin, QSize size)
        : ACONTROL(box, id, origin, size, STYLEBORDER), box_(box)
    {
    }
    // Drag events go to the box editor, so a drag moving from the canvas onto the picture keeps
    // the picture enabled; once the editor is gone, the control's own handling answers.
    bool DRAGOVER(const QStringList& files) override
    {
        if (BINGOBOX* box = box_.GET())
            return box->DRAGOVER(files);
        return ACONTROL::DRAGOVER(files);
    }
    void DRAGLEAVE() override
    {
        if (BINGOBOX* box = box_.GET())
            box->DRAGLEAVE();
    }
    // A drop here goes straight to DROPONPICTURE, skipping the position test of BINGOBOX::DROP;
    // with the editor gone it is ignored.
    void DROP(const QStringList& files) override
    {
        if (BINGOBOX* box = box_.GET())
            box->DROPONPICTURE(files);
    }

private:
    WEAK<BINGOBOX> box_;
};

}  // namespace

void BINGOBOX::SETUP()
{
    HIDE();
    BOXEDITHOST* host = OSETWIN();
    NBOXNO = host ? host->SELECTEDBOX() : 0;
    CAPTION(BoxEditorCaption(NBOXNO));
    // With no host, or a box number outside 1 to SETBOXCOUNT (0 for none selected), the four
    // fields keep the previous box's values and the controls below are rebuilt from them.
    if (host && NBOXNO >= 1 && NBOXNO <= SETBOXCOUNT) {
        const SETBOX& box = BoxAt(host->BOXCOLUMNS(), NBOXNO);
        CTEXT = box.TEXTSPEC;
        CDATA = box.TEXT;
        CIMAGE = box.IMAGESPEC;
        CINAME = box.IMAGEFILE;
    }
    ORECT.reset();
    text_.RESET();
    picture_.RESET();
    OSELEDIT = nullptr;
    OSELIMAGE = nullptr;
    if (!IsBlankText(CIMAGE)) {
        picture_ = IMAGELOAD(CIMAGE, 2, QString());
        if (ACONTROL* p = picture_.GET()) {
            p->FILENAME(CINAME);
            p->SHOW();
            // The window is hidden: this frames nothing.
            SETRECT(p);
        }
    }
    if (!IsBlankText(CTEXT)) {
        text_ = BLOCKLOAD(CTEXT, 1);
        if (BBMULTILINE* t = text_.GET()) {
            t->TEXTVALUE(EditTextOf(CDATA));
            t->SHOW();
        }
    }
    // Every load starts in Select and Move; a box with a text spec but a blank picture spec then
    // goes on into Edit Text.
    EDITLAYOUT();
    if (text_ && !picture_)
        EDITFORM();
}

// Geometry flows back from the controls into the specs before anything is written, so a field
// moved or sized with the mouse is kept.
bool BINGOBOX::SAVE()
{
    if (BBMULTILINE* t = OEDIT1()) {
        CTEXT = SpecFromControl(CTEXT, controlRect(t));
        CDATA = SavedTextOf(CDATA, t->TEXTVALUE());
    }
    if (ACONTROL* p = OOLEO1())
        CIMAGE = SpecFromControl(CIMAGE, controlRect(p), LBSBAR ? SCROLLBARBAND : 0);
    BOXEDITHOST* host = OSETWIN();
    // The arrays are written only for a box number in range, but the host is told of a change and
    // asked to repaint whenever it exists, and LCHANGE is cleared either way.
    if (host && NBOXNO >= 1 && NBOXNO <= SETBOXCOUNT) {
        SETBOX& box = BoxAt(host->BOXCOLUMNS(), NBOXNO);
        box.TEXTSPEC = CTEXT;
        box.TEXT = CDATA;
        box.IMAGESPEC = CIMAGE;
        box.IMAGEFILE = CINAME;
        host->REMAKEGRIDPICTURE(NBOXNO);
    }
    LCHANGE = false;
    if (host) {
        host->SETCHANGED();
        host->REPAINTRECT(NBOXNO);
    }
    clearOwnMode();
    return true;
}

bool BINGOBOX::PICTUREDROPPEDONGRID(int n, const QString& name)
{
    // Only the box this editor holds counts, so an editor with no box loaded (NBOXNO 0) takes
    // none; only the file name changes, while the specs and LCHANGE stay as they are.
    if (n != NBOXNO || n < 1)
        return false;
    CINAME = name;
    if (ACONTROL* p = OOLEO1()) {
        p->FILENAME(name);
        repaintControlArea(p);
    }
    return true;
}

OWNED<BBMULTILINE> BINGOBOX::BLOCKLOAD(const QString& spec, int n)
{
    if (IsBlankText(spec))
        return {};
    const QRect r = ControlRectOfSpec(spec);
    OWNED<BBMULTILINE> t(new BBMULTILINE(this, 4000 + n, r.topLeft(), r.size()));
    t->BORDER(false);
    // The text takes no drops: a file dragged over it (a picture's name
    // would be typed in) goes to the canvas beneath, which hands a drop on
    // the picture's place to the picture.
    t->ACCEPTDROPPEDFILES(false);
    const QChar align = SpecAlign(spec);
    // Alignment character R gives 2, C gives 3, and anything else, a blank included, gives 1; the
    // font comes from the spec's first 51 characters at scale 1.0.
    t->ALIGNMENT(align == QLatin1Char('R') ? 2 : align == QLatin1Char('C') ? 3 : 1);
    const QString fontSpec = spec.left(51);
    const FONT f = FONTOBJECT(fontSpec, 1.0);
    t->SETFONT(f.FACE, f.SIZE, f.BOLD, f.ITALIC, f.UNDERLINE);
    const SPECRGB c = SpecColour(spec);
    t->SETCOLOR(c.R, c.G, c.B);
    return t;
}

OWNED<ACONTROL> BINGOBOX::IMAGELOAD(const QString& spec, int n, const QString& file)
{
    if (IsBlankText(spec))
        return {};
    // The place is offset by SCROLLBARBAND while the canvas scrolls sideways, the same band SAVE
    // passes to SpecFromControl, so loading and saving use one offset.
    const QRect r = ControlRectOfSpec(spec, LBSBAR ? SCROLLBARBAND : 0);
    OWNED<ACONTROL> p(new BOXPICTURE(this, 4100 + n, r.topLeft(), r.size()));
    p->ACCEPTDROPPEDFILES(true);
    const QString name = file.trimmed();
    if (!name.isEmpty())
        p->FILENAME(name);
    p->TOOLTIPTEXT(QStringLiteral("Image - ") + name);
    p->DISABLE();
    return p;
}

// The parameter n is unused; the font and colour come from CTEXT, not from the control, and every
// drawing setting changed here is put back in reverse order.
void BINGOBOX::BLOCKSHOW(DC& dc, const CONTROL* control, int n)
{
    (void)n;
    const auto* t = dynamic_cast<const BBMULTILINE*>(control);
    if (!t)
        return;
    const FONT f = FONTOBJECT(CTEXT.left(51), 1.0);
    const LOGFONT oldFont = dc.SelectFont(f.ToLogFont());
    const SPECRGB c = SpecColour(CTEXT);
    const COLORREF oldColour = dc.SetTextColor(RGBCOLOR(c.R, c.G, c.B));
    const unsigned oldAlign = dc.SetTextAlign(TA_LEFT | TA_BOTTOM);
    const int oldMode = dc.SetBkMode(TRANSPARENT);
    const int lh = GETTXHGT(&dc, QStringLiteral("test"));
    QStringList lines;
    QList<int> widths;
    for (int i = 1; i <= t->LINECOUNT(); ++i) {
        const QString line = t->LINE(i).left(1000);
        lines << line;
        widths << GETTXLEN(&dc, line);
    }
    const QList<QPoint> places = PreviewLinePlaces(widths, lh, controlRect(t), SpecAlign(CTEXT));
    const int height = CANVASAREA().height();
    // The places are y-up: on a canvas 300 high, a line placed at y 20 is drawn at 280 with its
    // bottom on that line (TA_BOTTOM); empty lines keep their place but draw nothing.
    for (int i = 0; i < int(places.size()); ++i)
        if (!lines[i].isEmpty())
            dc.TextOut(places[i].x(), height - places[i].y(), lines[i]);
    dc.SetBkMode(oldMode);
    dc.SetTextAlign(oldAlign);
    dc.SetTextColor(oldColour);
    dc.SelectFont(oldFont);
}
