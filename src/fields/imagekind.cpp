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
//   PREVIEW (y up; PictureBox): pictures and frames from (X + 1, Y + H - 2);
//     a picture W x H, a frame (W - 2) x (H - 2), fitted GZW x GZH; in
//     SELECT MODE the background from (X + 1, Y + H - 1), W x (H + 2).
//   PRINT (y down): a picture at (X + 1, T - Y - H - 2), a frame at
//     (X + 1, T - Y - H - 1), the box's or the fitted size; the background
//     at (X + 1, T - Y - H + 1), width x (height + 1).
//   UNDERLAY (y down): the background at (X + 1, T - Y - H + 1) and a frame
//     at (X + 1, T - Y - H - 2), W x (H + 1) or GZW x (GZH + 1); a picture at
//     (X + 2, T - Y - H), (W - 2) x (H - 2) or GZW x GZH.
#include "fields/kinds.h"
#include "fields/fieldhost.h"
#include "fields/pictures.h"

#include "editor/core/painting.h"
#include "fields/core/images.h"
#include "platform/files/files.h"
#include "render/fonts.h"
#include "render/object_owner.h"
#include "render/picture_controls.h"
#include "render/pictures.h"

namespace {

// What only the control holds: the picture file in use, the decoded
// picture (already turned as the control shows it) and its size, and the
// control's box on the canvas.
ACONTROL* PlainPictureOf(WINDOW* control) { return dynamic_cast<ACONTROL*>(control); }
TCONTROL* FramePictureOf(WINDOW* control) { return dynamic_cast<TCONTROL*>(control); }

// The control's file, blanks around it removed.
QString FileOf(WINDOW* control)
{
    if (ACONTROL* a = PlainPictureOf(control))
        return a->FILENAME().trimmed();
    if (TCONTROL* t = FramePictureOf(control))
        return t->FILENAME().trimmed();
    return QString();
}

// The control's own picture stretched into a rectangle of the surface.
void DrawHeldPicture(ACONTROL* a, DC& dc, int x, int y, int w, int h)
{
    a->IMAGE().GDIUSE(false);
    a->IMAGE().DRAW(dc, x, y, w, h);
    a->IMAGE().GDIUSE(true);
}

void PaintPrinted(WINDOW* control, const OBJECTSPEC& spec, DC& dc, int ntopy)
{
    const QString file = FileOf(control);
    if (file.isEmpty() || !FileExists(file))
        return;
    const CANVASBOX b = ControlBox(control);
    const bool fit = ImageFits(spec);
    const int w = fit ? GETZOOMWIDTH(control) : b.W, h = fit ? GETZOOMHEIGHT(control) : b.H;
    const int degrees = FontSpecNumber(spec.TEXT(), 77, 3);
    const int top = ntopy - b.Y - b.H;
    dc.SetStretchBltMode(COLORONCOLOR);
    if (ImageLayer(spec) == QLatin1Char('B')) {
        _STRETCHDIBA(&dc, b.X + 1, top + 1, w, h + 1, file, degrees);
        return;
    }
    ACONTROL* a = PlainPictureOf(control);
    if (ImageIsFrame(spec) || !a) {
        _STRETCHDIBT(&dc, b.X + 1, top - 1, w, h, file, degrees);
        return;
    }
    DrawHeldPicture(a, dc, b.X + 1, top - 2, w, h);
}

void PaintUnderlay(WINDOW* control, const OBJECTSPEC& spec, DC& dc, int ntopy)
{
    const QString file = FileOf(control);
    if (file.isEmpty() || !FileExists(file))
        return;
    dc.SetStretchBltMode(COLORONCOLOR);
    const int degrees = FontSpecNumber(spec.TEXT(), 77, 3);
    const CANVASBOX b = ControlBox(control);
    const int top = ntopy - b.Y - b.H;
    const bool fit = ImageFits(spec);
    const int gzw = GETZOOMWIDTH(control), gzh = GETZOOMHEIGHT(control);
    if (ImageLayer(spec) == QLatin1Char('B')) {
        _STRETCHDIBA(&dc, b.X + 1, top + 1, fit ? gzw : b.W, fit ? gzh + 1 : b.H + 1, file, degrees);
    } else if (ImageIsFrame(spec)) {
        _STRETCHDIBT(&dc, b.X + 1, top - 2, fit ? gzw : b.W, fit ? gzh + 1 : b.H + 1, file, degrees);
    } else {
        const int w = fit ? gzw : b.W - 2, h = fit ? gzh : b.H - 2;
        if (ACONTROL* a = PlainPictureOf(control))
            DrawHeldPicture(a, dc, b.X + 2, top, w, h);
        else if (TCONTROL* t = FramePictureOf(control))
            dc.DrawPicture(b.X + 2, top, w, h, t->PBITMAP);
    }
}

class IMAGEKIND : public FIELDKIND {
public:
    QChar LETTER() const override { return QLatin1Char('I'); }
    bool OWNS(const WINDOW* c) const override { return IsPictureControl(c); }
    bool ISPICTURE() const override { return true; }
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
    FORMOBJECT FORMKIND(const OBJECTSPEC& spec) const override
    {
        return ImageIsFrame(spec) ? FORMOBJECT::FRAMEPICTURE : FORMOBJECT::PICTURE;
    }
    void PAINT(const PAINTJOB& job) const override
    {
        WINDOW* c = job.SLOT.CONTROL;
        if (!IsPictureControl(c))
            return;
        const OBJECTSPEC& spec = job.SLOT.SPEC;
        switch (job.PURPOSE) {
        case PAINTPURPOSE::PREVIEW: {
            const PICTUREPASS pass = ImageLayer(spec) != QLatin1Char('B') ? PICTUREPASS::LAYER
                                     : job.SELECTBACKGROUND            ? PICTUREPASS::SELECTBACKGROUND
                                                                       : PICTUREPASS::BACKGROUND;
            PaintLayoutPicture(job.SURFACE, c, spec, pass);
            break;
        }
        case PAINTPURPOSE::PRINT: PaintPrinted(c, spec, job.SURFACE, job.NTOPY()); break;
        case PAINTPURPOSE::UNDERLAY: PaintUnderlay(c, spec, job.SURFACE, job.NTOPY()); break;
        }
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

bool IsPictureFile(const QString& path)
{
    const QString file = TrimBlanks(path);
    if (file.isEmpty() || !FileExists(file) || PictureFileFormat(file) == PICTUREFORMAT::NONE)
        return false;
    return !PICTURE::Load(ResolvePath(file)).IsNull();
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

const FIELDKIND& ImageKind()
{
    static const IMAGEKIND kind;
    return kind;
}

bool IsPictureControl(const WINDOW* c)
{
    return dynamic_cast<const ACONTROL*>(c) || dynamic_cast<const TCONTROL*>(c);
}

bool IsPlainPicture(const WINDOW* c)
{
    return dynamic_cast<const ACONTROL*>(c) != nullptr;
}

bool PaintLayoutPicture(DC& dc, WINDOW* control, const OBJECTSPEC& spec, PICTUREPASS pass)
{
    if (!IsPictureControl(control))
        return false;
    const QString file = PictureFileOf(control);
    if (file.isEmpty() || !FileExists(file))
        return false;
    const QString path = ResolvePath(file);
    dc.SetStretchBltMode(COLORONCOLOR);
    const CANVASBOX c = ControlBox(control);
    const bool fit = ImageFits(spec);
    const int zw = GETZOOMWIDTH(control), zh = GETZOOMHEIGHT(control);
    const int degrees = ImageRotation(spec);
    // Each box is drawn from its top-left corner with a height running down
    // (a negative height on this y-up surface).
    auto draw = [&](const CANVASBOX& b, auto&& fn) { return fn(b.X, b.TOP(), b.W, -b.H); };
    switch (pass) {
    case PICTUREPASS::LAYER: {
        const PICTUREDRAW how = PictureDrawing(spec);
        if (how == PICTUREDRAW::FRAMEFITTED || how == PICTUREDRAW::FRAMESTRETCHED) {
            const CANVASBOX b = PictureBox(how == PICTUREDRAW::FRAMEFITTED ? PICTUREBOX::FITTED : PICTUREBOX::FRAMEBOX,
                                           c, zw, zh);
            return draw(b, [&](int x, int y, int w, int h) { return _STRETCHDIBT(&dc, x, y, w, h, path, degrees); });
        }
        auto* a = dynamic_cast<ACONTROL*>(control);
        if (!a)
            return false;
        const CANVASBOX b = PictureBox(how == PICTUREDRAW::FITTED ? PICTUREBOX::FITTED : PICTUREBOX::BOX, c, zw, zh);
        return draw(b, [&](int x, int y, int w, int h) { return a->IMAGE().DRAW(dc, x, y, w, h); });
    }
    case PICTUREPASS::BACKGROUND:
    case PICTUREPASS::SELECTBACKGROUND: {
        control->HIDE();
        const bool select = pass == PICTUREPASS::SELECTBACKGROUND;
        const PICTUREBOX which = select ? (fit ? PICTUREBOX::SELECTFITTED : PICTUREBOX::SELECTBOX)
                                        : (fit ? PICTUREBOX::FITTED : PICTUREBOX::BOX);
        const CANVASBOX b = PictureBox(which, c, zw, zh);
        return draw(b, [&](int x, int y, int w, int h) { return _STRETCHDIBA(&dc, x, y, w, h, path, degrees); });
    }
    }
    return false;
}
