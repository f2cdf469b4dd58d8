// Kind "I": image objects - plain pictures (ACONTROL, also the background
// picture, layer "B") and frame pictures (TCONTROL, column 74 "T").
//
// Its one painter draws a picture whose file exists, by its layer (column
// 72: "B" the background, AND-blended; any other letter a picture), column 73
// (fitted into the box keeping its proportions, else stretched over it),
// column 74 (a frame picture: the file with its key colour transparent) and
// the rotation of columns 77-79. For a control at (X, Y), W x H, with the
// fitted size GZW x GZH and T the canvas height, the top-left corner and size:
//
//   PRINT (y down): a picture at (X + 1, T - Y - H - 2), a frame at
//     (X + 1, T - Y - H - 1), the box's or the fitted size; the background
//     at (X + 1, T - Y - H + 1), width x (height + 1).
//   PREVIEW: as PRINT, at the canvas's scale; only the background in SELECT
//     MODE (y up; PictureBox) from (X + 1, Y + H - 1), W x (H + 2) or fitted.
//   UNDERLAY (y down): the background at (X + 1, T - Y - H + 1) and a frame
//     at (X + 1, T - Y - H - 2), W x (H + 1) or GZW x (GZH + 1); a picture at
//     (X + 2, T - Y - H), (W - 2) x (H - 2) or GZW x GZH.
//
// In the model an image keeps its slot text blank-trimmed and the picture
// file found for it. A save writes the stored name as it was while the
// picture is the one it gives, else the picture's name from the data folder. Its layer on a form: "U" layer 1,
// "B" layer 3 (the background: card grids then go beneath it), "O" layer 4,
// each from the last slot to the first; a picture of no layer only beneath
// a frame picture, after those of layer "O"; a picture whose file is missing
// not at all. Its controls are built last, from slot 42 down.
#include "fields/kinds.h"
#include "fields/fieldhost.h"
#include "fields/pictures.h"
#include "layout/layoutdoc.h"

#include "fields/core/images.h"
#include "platform/files/files.h"
#include "render/fonts.h"
#include "render/object_owner.h"
#include "render/picture_controls.h"
#include "render/pictures.h"

namespace {

// What the model holds of an image object: the picture file in use (blanks
// around it removed), its box on the canvas, its drawing columns, and the
// size of the picture as its painting fits it (a plain picture turned as it
// is shown, a frame picture as loaded).
struct IMAGEPAINT {
    QString FILE;
    CANVASBOX BOX;
    bool FIT = false;
    bool FRAME = false;
    QChar LAYER;
    // A plain picture's decoded picture, turned by the descriptor's rotation
    // when the loader turns it, and the fitted size (both made only when a
    // painting uses them).
    PICTURE HELD;
    int ZOOMW = 0, ZOOMH = 0;
};

std::optional<IMAGEPAINT> ImageOf(const PAINTJOB& job)
{
    const LAYOUTDOC& doc = job.LAYOUT;
    const int n = job.SLOTNO;
    if (!doc.KIND(n) || !doc.KIND(n)->ISPICTURE())
        return std::nullopt;
    IMAGEPAINT p;
    p.FILE = TrimBlanks(doc.PICTUREFILE(n));
    // A picture file that cannot be looked at is drawn as none, here as in
    // every other drawing of it (render/pictures.h: how it is told).
    if (p.FILE.isEmpty() || !PictureFileExists(p.FILE))
        return std::nullopt;
    const OBJECTSPEC& spec = doc.SPEC(n);
    p.BOX = doc.BOX(n);
    p.FIT = ImageFits(spec);
    p.FRAME = ImageIsFrame(spec);
    p.LAYER = ImageLayer(spec);
    // The decoded picture is needed to draw a plain picture and to fit any
    // picture; a stretched frame or background is drawn from its file.
    const bool drawsHeld = !p.FRAME && p.LAYER != QLatin1Char('B');
    if (!drawsHeld && !p.FIT)
        return p;
    PICTURE sized;
    if (p.FRAME) {
        sized = DecodedPicture(p.FILE);
    } else {
        p.HELD = DecodedPicture(p.FILE, ImageTurnsOnLoad(spec) ? ImageRotation(spec) : 0);
        sized = p.HELD;
    }
    p.ZOOMW = GETZOOMWIDTH(p.BOX.W, p.BOX.H, sized.Width(), sized.Height());
    p.ZOOMH = GETZOOMHEIGHT(p.BOX.W, p.BOX.H, sized.Width(), sized.Height());
    return p;
}

void PaintPrinted(const IMAGEPAINT& p, const OBJECTSPEC& spec, DC& dc, int ntopy)
{
    const CANVASBOX& b = p.BOX;
    const int w = p.FIT ? p.ZOOMW : b.W, h = p.FIT ? p.ZOOMH : b.H;
    const int degrees = FontSpecNumber(spec.TEXT(), 77, 3);
    const int top = ntopy - b.Y - b.H;
    dc.SetStretchBltMode(COLORONCOLOR);
    if (p.LAYER == QLatin1Char('B')) {
        _STRETCHDIBA(&dc, b.X + 1, top + 1, w, h + 1, p.FILE, degrees);
        return;
    }
    if (p.FRAME) {
        _STRETCHDIBT(&dc, b.X + 1, top - 1, w, h, p.FILE, degrees);
        return;
    }
    dc.DrawPicture(b.X + 1, top - 2, w, h, p.HELD);
}

void PaintUnderlay(const IMAGEPAINT& p, const OBJECTSPEC& spec, DC& dc, int ntopy)
{
    dc.SetStretchBltMode(COLORONCOLOR);
    const int degrees = FontSpecNumber(spec.TEXT(), 77, 3);
    const CANVASBOX& b = p.BOX;
    const int top = ntopy - b.Y - b.H;
    const bool fit = p.FIT;
    const int gzw = p.ZOOMW, gzh = p.ZOOMH;
    if (p.LAYER == QLatin1Char('B')) {
        _STRETCHDIBA(&dc, b.X + 1, top + 1, fit ? gzw : b.W, fit ? gzh + 1 : b.H + 1, p.FILE, degrees);
    } else if (p.FRAME) {
        _STRETCHDIBT(&dc, b.X + 1, top - 2, fit ? gzw : b.W, fit ? gzh + 1 : b.H + 1, p.FILE, degrees);
    } else {
        const int w = fit ? gzw : b.W - 2, h = fit ? gzh : b.H - 2;
        dc.DrawPicture(b.X + 2, top, w, h, p.HELD);
    }
}

// The background picture as SELECT MODE shows it on the canvas (y up): one
// pixel higher than it prints and, stretched, 2 pixels taller than its box;
// the box is drawn from its top-left corner with a height running down (a
// negative height on this surface).
void PaintSelectBackground(const IMAGEPAINT& p, const OBJECTSPEC& spec, DC& dc)
{
    dc.SetStretchBltMode(COLORONCOLOR);
    const CANVASBOX b =
        PictureBox(p.FIT ? PICTUREBOX::SELECTFITTED : PICTUREBOX::SELECTBOX, p.BOX, p.ZOOMW, p.ZOOMH);
    _STRETCHDIBA(&dc, b.X, b.TOP(), b.W, -b.H, ResolvePath(p.FILE), ImageRotation(spec));
}

class IMAGEKIND : public FIELDKIND {
public:
    QChar LETTER() const override { return QLatin1Char('I'); }
    QString NAME() const override { return QStringLiteral("image"); }
    QString LOADEDTEXT(const OBJECTSPEC&, const QString& stored) const override { return TrimBlanks(stored); }
    void PREPARE(LAYOUTSLOTS::ENTRY& e) const override { e.FILE = UsedPictureFile(e.TEXT); }
    QString SAVEDTEXT(const LAYOUTSLOTS::ENTRY& e) const override { return SavedPictureName(e.STORED, e.FILE); }
    QStringList PICTUREFILES(const OBJECTSPEC&, const QString& text) const override
    {
        const QString file = TrimBlanks(text);
        return file.isEmpty() ? QStringList() : QStringList{file};
    }
    BUILDORDER BUILDPASS() const override { return {3, true, true, true}; }
    std::optional<LAYERPLACE> LAYER(const FORMSLOT& slot, bool, LAYERUSE use) const override
    {
        if (!slot.DRAWABLE)
            return std::nullopt;
        switch (slot.SPEC.COLUMN(72).unicode()) {
        case 'U': return LAYERPLACE{1, 0, true};
        case 'B': return LAYERPLACE{3, 0, true};
        case 'O': return LAYERPLACE{4, 0, true};
        case ' ':
            if (use == LAYERUSE::UNDERLAY)
                return LAYERPLACE{4, 1, true};
            break;
        }
        return std::nullopt;
    }
    bool DRAWABLE(const LAYOUTSLOTS::ENTRY& e) const override
    {
        // As ImageOf: a file that cannot be looked at draws nothing.
        const QString file = TrimBlanks(e.FILE);
        return !file.isEmpty() && PictureFileExists(file);
    }
    bool ISPICTURE() const override { return true; }
    bool GIVESBACKGROUND(const OBJECTSPEC& spec) const override
    {
        return !ImageIsFrame(spec) && spec.COLUMN(72) == QLatin1Char('B');
    }
    bool INBACKGROUNDLAYER(const OBJECTSPEC& spec) const override { return spec.COLUMN(72) == QLatin1Char('B'); }
    bool SHOWNINSELECTMODE(const OBJECTSPEC& spec) const override
    {
        return !ImageIsFrame(spec) && spec.COLUMN(72) == QLatin1Char('B');
    }
    void PAINT(const PAINTJOB& job) const override
    {
        const std::optional<IMAGEPAINT> p = ImageOf(job);
        if (!p)
            return;
        const OBJECTSPEC& spec = job.SPEC();
        switch (job.PURPOSE) {
        case PAINTPURPOSE::PREVIEW: {
            if (p->LAYER == QLatin1Char('B') && job.SELECTBACKGROUND) {
                PaintSelectBackground(*p, spec, job.SURFACE);
                break;
            }
            // Where the form prints it, at the canvas's scale.
            DC& dc = job.SURFACE;
            const int saved = dc.SaveDC();
            SelectFormMapping(dc);
            PaintPrinted(*p, spec, dc, job.NTOPY());
            dc.RestoreDC(saved);
            break;
        }
        case PAINTPURPOSE::PRINT: PaintPrinted(*p, spec, job.SURFACE, job.NTOPY()); break;
        case PAINTPURPOSE::UNDERLAY: PaintUnderlay(*p, spec, job.SURFACE, job.NTOPY()); break;
        }
    }
};


class IMAGECONTROL : public KINDCONTROL {
public:
    QChar LETTER() const override { return QLatin1Char('I'); }
    KINDMENUS MENUS() const override { return {CANVASMENU::IDMENU, CANVASMENU::NONE}; }
    bool OWNS(const WINDOW* c) const override { return IsPictureControl(c); }
    bool TEXTFOLLOWSCONTROL() const override { return true; }
    // The picture file the control took (found, or kept by name).
    void SYNC(const WINDOW* control, LAYOUTSLOTS::ENTRY& e, const CARDOWNER&) const override
    {
        e.FILE = TEXTOF(control, e.TEXT);
    }
    WINDOW* BUILD(FIELDHOST& host, const OBJECTSPEC& spec, int slot) const override
    {
        if (spec.ISBLANK())
            return nullptr;
        const int style = STYLECHILD | STYLEBORDER;
        CUSTOMCONTROL* made = nullptr;
        if (ImageIsFrame(spec)) {
            auto* c = new TCONTROL(host.HOSTWINDOW(), 4700 + slot, SpecOrigin(spec), SpecSize(spec), style);
            c->OWN = dynamic_cast<LAYOUTOWNER*>(host.HOSTWINDOW());
            c->IMAGEFIT(ImageFits(spec));
            c->TOOLTIPTEXT(QStringLiteral("Image -  (Frame)"));
            made = c;
        } else {
            auto* c = new ACONTROL(host.HOSTWINDOW(), 4100 + slot, SpecOrigin(spec), SpecSize(spec), style);
            c->IMAGEFIT(ImageFits(spec));
            c->TOOLTIPTEXT(QStringLiteral("Image - "));
            made = c;
        }
        // Files dropped on the picture pass to the layout window, which
        // finds the picture under the drop.
        made->DISABLE();
        return made;
    }
    void PUTTEXT(WINDOW* control, const OBJECTSPEC& spec, const QString& text) const override
    {
        const QString file = TrimBlanks(text);
        if (auto* a = dynamic_cast<ACONTROL*>(control)) {
            // A missing file keeps its name, so that saving the layout does
            // not lose it.
            if (a->FILENAME(file).isEmpty())
                a->CFILENAME = file;
            else if (ImageTurnsOnLoad(spec))
                a->IMAGE().ROTATEDEG(ImageRotation(spec));
        } else if (auto* t = dynamic_cast<TCONTROL*>(control)) {
            if (t->FILENAME(file).isEmpty())
                t->CFILENAME = file;
            t->ROTATION(ImageRotation(spec));
        }
    }
    QString TEXTOF(const WINDOW* control, const QString& held) const override
    {
        if (auto* a = dynamic_cast<const ACONTROL*>(control))
            return a->FILENAME();
        if (auto* t = dynamic_cast<const TCONTROL*>(control))
            return t->FILENAME();
        return held;
    }
};

} // namespace

QString PictureFileOf(const WINDOW* control)
{
    if (auto* a = dynamic_cast<const ACONTROL*>(control))
        return TrimBlanks(a->FILENAME());
    if (auto* t = dynamic_cast<const TCONTROL*>(control))
        return TrimBlanks(t->FILENAME());
    return {};
}

bool IsPictureFile(const QString& path, QString* unreadable)
{
    const QString file = TrimBlanks(path);
    if (unreadable)
        unreadable->clear();
    // A file that cannot be looked at, opened or read is no picture to
    // take, and says why (it may hold one).
    if (file.isEmpty() || PictureFileFormat(file, unreadable) == PICTUREFORMAT::NONE)
        return false;
    QString why;
    bool cannotRead = false;
    if (!PICTURE::Load(ResolvePath(file), &why, &cannotRead).IsNull())
        return true;
    if (cannotRead && unreadable)
        *unreadable = why;
    return false;
}

QString PictureNotTakenText(const QString& why)
{
    return QStringLiteral("The picture was not taken: %1. The object keeps its picture.").arg(why);
}

bool GivePicture(WINDOW* control, const QString& path)
{
    const QString file = TrimBlanks(path);
    if (file.isEmpty())
        return false;
    if (auto* a = dynamic_cast<ACONTROL*>(control))
        return !a->FILENAME(file).isEmpty();
    if (auto* t = dynamic_cast<TCONTROL*>(control)) {
        // The control keeps its picture when it cannot load the new one.
        const void* before = t->PBITMAP.Handle();
        const QString was = t->CFILENAME;
        if (t->FILENAME(file).isEmpty() || (t->PBITMAP.Handle() == before && t->CFILENAME == was))
            return false;
        t->ROTATION(0);
        t->INVALIDATE();
        return true;
    }
    return false;
}

void FitPicture(WINDOW* control, bool fit)
{
    if (auto* a = dynamic_cast<ACONTROL*>(control))
        a->IMAGEFIT(fit);
    else if (auto* t = dynamic_cast<TCONTROL*>(control))
        t->IMAGEFIT(fit);
}

void TurnPicture(WINDOW* control, int degrees)
{
    if (auto* a = dynamic_cast<ACONTROL*>(control)) {
        a->IMAGE().ROTATEDEG(degrees);
        a->INVALIDATE();
    } else if (auto* t = dynamic_cast<TCONTROL*>(control)) {
        t->ROTATION(degrees);
    }
}

FIELDKINDENTRY ImageKindEntry()
{
    static const IMAGEKIND kind;
    static const IMAGECONTROL control;
    return {kind, &control};
}

bool IsPictureControl(const WINDOW* c)
{
    return dynamic_cast<const ACONTROL*>(c) || dynamic_cast<const TCONTROL*>(c);
}

bool IsPlainPicture(const WINDOW* c)
{
    return dynamic_cast<const ACONTROL*>(c) != nullptr;
}
