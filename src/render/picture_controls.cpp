/*
 * Decodes picture files into a process-wide store shared by the picture controls and the painters,
 * and implements the two picture controls. ACONTROL draws its picture through an IMAGEOBJECT
 * inside a grey outline. On each paint, TCONTROL asks its layout owner to paint the objects
 * beneath it onto a card-sized recorded canvas, plays the part under itself into its own area,
 * then draws its frame picture on top.
 */
#include "render/picture_controls.h"

#include "platform/files/files.h"
#include "render/box_renderer.h"
#include "render/object_owner.h"
#include "render/object_text_controls.h"
#include "render/pictures.h"
#include "render/rich_field.h"

#include "platform/disk/disk.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

#include <cmath>

#include <sys/stat.h>

namespace {

// The file as given when it exists, else "assets\" + its bare name when that
// exists, else empty.
QString FindPicture(const QString& path)
{
    return FindPictureFile(path);
}

}  // namespace

// ---------------------------------------------------------------------------
// Decoded pictures

namespace {

// A kept picture with its file's identity (device, inode, size, modification
// and change times): a file that changes in any way is decoded again.
struct KEPTPICTURE {
    struct stat ST {};
    PICTURE LOADED;
    QHash<int, PICTURE> TURNED;
};

bool SameFileState(const struct stat& a, const struct stat& b)
{
    // Every listed field must match, so a file rewritten in place at the same size still counts as
    // changed through its times.
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size
           && a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec
           && a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

// A layout shows a handful of pictures: the store is emptied when it grows
// past this many files.
constexpr int KEPTPICTURES = 64;

QMutex& PictureStoreLock()
{
    // One lock for the store, held across lookup, decoding and turning in DecodedPicture and
    // across ForgetDecodedPictures.
    static QMutex lock;
    return lock;
}

QHash<QString, KEPTPICTURE>& PictureStore()
{
    static QHash<QString, KEPTPICTURE> store;
    return store;
}

}  // namespace

PICTURE DecodedPicture(const QString& file, int degrees)
{
    const QString name = file.trimmed();
    if (name.isEmpty())
        return {};
    const QString path = ResolvePath(name);
    // One that cannot be looked at draws no picture; the look is the
    // scope's (a print run's), which tells it and prints no such form.
    struct stat st {};
    if (path.isEmpty() || !PictureFileLook(name, &st).isYes())
        return {};
    QMutexLocker locked(&PictureStoreLock());
    QHash<QString, KEPTPICTURE>& store = PictureStore();
    auto it = store.find(path);
    if (it == store.end() || !SameFileState(it->ST, st)) {
        // Only a new path clears a full store; refreshing a changed file keeps the count. The 65th
        // distinct path empties all 64 before it is kept.
        if (it == store.end() && store.size() >= KEPTPICTURES)
            store.clear();
        KEPTPICTURE kept;
        kept.ST = st;
        // A replaced picture's pixels go before the new ones are decoded.
        if (it != store.end())
            store.erase(it);
        QString why;
        bool unreadable = false;
        kept.LOADED = PICTURE::Load(path, &why, &unreadable);
        if (unreadable) {
            // Not kept: the next drawing reads it again. A print run's scope
            // tells it and prints no such form.
            NotePictureUnread(name, why);
            return {};
        }
        // The new entry starts with no turned copies, so turns of the old pixels are not reused.
        it = store.insert(path, kept);
    }
    // Any whole turn, such as 0, 360 or -720, gives the picture as loaded; a null picture is never
    // turned.
    if (degrees % 360 == 0 || it->LOADED.IsNull())
        return it->LOADED;
    // Turned copies are kept per exact degree value, so 90 and 450 are two entries.
    auto turned = it->TURNED.find(degrees);
    if (turned == it->TURNED.end())
        turned = it->TURNED.insert(degrees, it->LOADED.Rotated(degrees));
    return *turned;
}

void ForgetDecodedPictures()
{
    QMutexLocker locked(&PictureStoreLock());
    PictureStore().clear();
}

// ---------------------------------------------------------------------------
// IMAGEOBJECT

bool IMAGEOBJECT::LOAD(const QString& file)
{
    // The decoded copy of the file that the painters draw too: a 300 dpi
    // background is held once, not once by the control and again by them.
    loaded_ = DecodedPicture(file);
    degrees_ = 0;
    shown_ = loaded_;
    return !loaded_.IsNull();
}

void IMAGEOBJECT::ROTATEDEG(int degrees)
{
    degrees_ = degrees;
    // Each turn starts from loaded_, so ROTATEDEG(90) twice leaves the picture at 90 degrees.
    shown_ = degrees % 360 == 0 ? loaded_ : loaded_.Rotated(degrees);
}

bool IMAGEOBJECT::DRAW(DC& dc, int x, int y, int w, int h) const
{
    return dc.DrawPicture(x, y, w, h, shown_);
}

// ---------------------------------------------------------------------------
// ACONTROL

ACONTROL::ACONTROL(WINDOW* owner, int id, QPoint origin, QSize size, int style, bool dataAware)
    : CUSTOMCONTROL(owner, id, QStringLiteral("ACONTROL%1").arg(id), origin, size, style)
{
    (void)dataAware;
}

// QtRectToSystemOrigin converts the template's y-down position against the owner's canvas height,
// or 0 without an owner. A BORDER style gives STYLEBORDER, and a DISABLED style disables the
// control once it is made.
ACONTROL::ACONTROL(WINDOW* owner, const CONTROLTEMPLATE& t, QRect rectYDown)
    : CUSTOMCONTROL(owner, t.ID, t.NAME.isEmpty() ? QStringLiteral("ACONTROL%1").arg(t.ID) : t.NAME,
                    QtRectToSystemOrigin(rectYDown, owner ? owner->CANVASAREA().height() : 0), rectYDown.size(),
                    t.HASSTYLE(QStringLiteral("BORDER")) ? STYLEBORDER : 0)
{
    if (t.HASSTYLE(QStringLiteral("DISABLED")))
        DISABLE();
}

void RegisterPictureControlClasses()
{
    // The flag makes later calls return at once; the first call also runs during static
    // initialisation through kPictureControlClassesRegistered below.
    static bool done = false;
    if (done)
        return;
    done = true;
    REGISTERCONTROLCLASS(QStringLiteral("ACONTROL"), [](WINDOW* owner, const CONTROLTEMPLATE& t, QRect r) -> CONTROL* {
        return new ACONTROL(owner, t, r);
    });
}

namespace {
const bool kPictureControlClassesRegistered = (RegisterPictureControlClasses(), true);
}  // namespace

QString ACONTROL::FILENAME(const QString& path)
{
    // Nothing is changed when neither the path nor its assets name exists.
    const QString found = FindPicture(path);
    if (found.isEmpty())
        return {};
    CFILENAME = found;
    image_.LOAD(found);
    image_.GDIUSE(true);
    INVALIDATE();
    return found;
}

void ACONTROL::IMAGEFIT(bool fit)
{
    fit_ = fit;
    INVALIDATE();
}

void ACONTROL::EXPOSE(DC& dc)
{
    const QSize client = CANVASAREA().size();
    // White fill, then a grey outline over the whole client drawn with a hollow brush, so a
    // picture drawn at (1, 1) sits inside it. The earlier pen and brush go back before the picture
    // is drawn.
    dc.FillRect(QRect(QPoint(0, 0), client), RGBCOLOR(255, 255, 255));
    const PEN old = dc.SelectPen(PEN{PS_SOLID, 0, RGBCOLOR(160, 160, 160)});
    const BRUSH oldBrush = dc.SelectBrush(BRUSH{BS_NULL, 0});
    dc.Rectangle(0, 0, client.width(), client.height());
    dc.SelectBrush(oldBrush);
    dc.SelectPen(old);
    if (image_.ISNULL())
        return;
    dc.SetStretchBltMode(COLORONCOLOR);
    // Fitted: drawn at the size GETZOOMWIDTH and GETZOOMHEIGHT give; otherwise stretched to the
    // control's size less 2 each way.
    if (fit_)
        image_.DRAW(dc, 1, 1, GETZOOMWIDTH(this), GETZOOMHEIGHT(this));
    else
        image_.DRAW(dc, 1, 1, SIZE().width() - 2, SIZE().height() - 2);
}

void ACONTROL::MOUSEBUTTONDOWN(const MOUSEEVENT& e)
{
    CUSTOMCONTROL::MOUSEBUTTONDOWN(e);
    if (e.ISRIGHTBUTTON())
        DISABLE();
}

void ACONTROL::MOUSEBUTTONUP(const MOUSEEVENT& e)
{
    CUSTOMCONTROL::MOUSEBUTTONUP(e);
}

// ---------------------------------------------------------------------------
// TCONTROL

TCONTROL::TCONTROL(WINDOW* owner, int id, QPoint origin, QSize size, int style, bool dataAware,
                   const QString& path)
    : CUSTOMCONTROL(owner, id, QStringLiteral("TCONTROL%1").arg(id), origin, size, style)
{
    (void)dataAware;
    if (!path.trimmed().isEmpty()) {
        // Loaded straight from the file, not through the store, and kept only when it decodes.
        const PICTURE p = PICTURE::Load(ResolvePath(path.trimmed())).To32();
        if (!p.IsNull())
            PBITMAP = p;
    }
    // OWN stays null when the owner is not a LAYOUTOWNER; the control then draws white under its
    // picture.
    OWN = dynamic_cast<LAYOUTOWNER*>(owner);
}

TCONTROL::~TCONTROL() = default;

bool TCONTROL::load(const QString& path)
{
    // Decoded through the store and made 32 bits; on failure CFILENAME and PBITMAP keep their
    // earlier values.
    const PICTURE p = DecodedPicture(path).To32();
    if (p.IsNull()) {
        WARNINGBOX(nullptr, QStringLiteral("Invalid image file"),
                   QStringLiteral("File chosen is invalid for use as frame image."));
        return false;
    }
    CFILENAME = path;
    PBITMAP = p;
    return true;
}

QString TCONTROL::FILENAME(const QString& path)
{
    const QString found = FindPicture(path);
    if (found.isEmpty())
        return {};
    load(found);
    // When the found file is the given trimmed path, CFILENAME is returned: the new name after a
    // load, the earlier one after a refused load.
    return found == path.trimmed() ? CFILENAME : found;
}

void TCONTROL::IMAGEFIT(bool fit)
{
    LFIT = fit;
    INVALIDATE();
}

void TCONTROL::ROTATION(int degrees)
{
    NROTATION = degrees;
    INVALIDATE();
}

void TCONTROL::MOUSEBUTTONDOWN(const MOUSEEVENT& e)
{
    CUSTOMCONTROL::MOUSEBUTTONDOWN(e);
    if (e.ISRIGHTBUTTON())
        DISABLE();
}

void TCONTROL::DESTROY()
{
    // The picture is dropped before the base class destroys the window.
    PBITMAP = PICTURE();
    CUSTOMCONTROL::DESTROY();
}

void TCONTROL::EXPOSE(DC& dc)
{
    METAFILE canvas;
    bool composed = false;
    if (OWN) {
        const int endX = OWN->NENDX(), topY = OWN->NTOPY();
        // The canvas is composed only for a card size from 1 to MAXCANVASSIDE each way; otherwise
        // the control shows white under its picture.
        if (endX > 0 && topY > 0 && endX <= MAXCANVASSIDE && topY <= MAXCANVASSIDE) {
            DC rec(&canvas, QSize(endX, topY));
            rec.FillRect(QRect(0, 0, endX, topY), RGBCOLOR(255, 255, 255));
            EXPOSEIT(rec);
            rec.End();
            composed = true;
        }
    }
    __DRAW(dc, composed ? &canvas : nullptr);
}

void TCONTROL::EXPOSEIT(DC& canvas)
{
    if (!OWN)
        return;
    // The owner says which objects lie beneath this frame and in which
    // order, and paints each.
    for (int slot : OWN->UNDERLAY(this))
        OWN->PAINTUNDER(slot, canvas);
}

void TCONTROL::__DRAW(DC& dc, const METAFILE* canvas)
{
    const QSize client = CANVASAREA().size();
    const int w = client.width(), h = client.height();
    dc.FillRect(QRect(0, 0, w, h), RGBCOLOR(255, 255, 255));
    if (canvas && OWN) {
        // The canvas's w x h area under the control's inside, at (X + 2,
        // NTOPY - (Y + 2 + h)), becomes the control's (0, 0).
        const QPoint o = ORIGIN();
        dc.SaveDC();
        dc.IntersectClipRect(0, 0, w, h);
        // NTOPY 1000, origin (100, 200) and h 300 put the canvas at (-102, -498), so canvas point
        // (102, 498) lands on the control's (0, 0); the clip keeps the rest out.
        dc.PlayMetafile(*canvas, QRect(-(o.x() + 2), -(OWN->NTOPY() - (o.y() + 2 + h)), canvas->Frame().width(),
                                       canvas->Frame().height()),
                        false);
        dc.RestoreDC(-1);
    }
    if (PBITMAP.IsNull())
        return;
    dc.SetStretchBltMode(COLORONCOLOR);
    if (LFIT) {
        const int iw = IMAGEWIDTH(), ih = IMAGEHEIGHT();
        if (iw <= 0 || ih <= 0)
            return;
        const double rH = h < ih ? double(h) / ih : 1.0;
        const double rW = w < iw ? double(w) / iw : 1.0;
        // Each ratio is 1 unless the image is bigger that way, and the smaller wins: a 400 x 200
        // image in a 200 x 200 control gives r 0.5 and 200 x 100, drawn from the top left.
        const double r = rH < rW ? rH : rW;
        _STRETCHDIBTC(&dc, 0, 0, int(iw * r), int(ih * r), CFILENAME, NROTATION);
    } else {
        _STRETCHDIBTC(&dc, 0, 0, w, h, CFILENAME, NROTATION);
    }
}

// ---------------------------------------------------------------------------

namespace {
// Only ACONTROL and TCONTROL report a picture size; for any other window the zoom functions return
// 100.
bool PictureSize(const WINDOW* control, int& iw, int& ih)
{
    if (auto* a = dynamic_cast<const ACONTROL*>(control)) {
        iw = a->IMAGEWIDTH();
        ih = a->IMAGEHEIGHT();
        return true;
    }
    if (auto* t = dynamic_cast<const TCONTROL*>(control)) {
        iw = t->IMAGEWIDTH();
        ih = t->IMAGEHEIGHT();
        return true;
    }
    return false;
}
}  // namespace

int GETZOOMWIDTH(const WINDOW* control)
{
    int iw = 0, ih = 0;
    if (!PictureSize(control, iw, ih))
        return 100;
    return GETZOOMWIDTH(control->SIZE().width(), control->SIZE().height(), iw, ih);
}

int GETZOOMHEIGHT(const WINDOW* control)
{
    int iw = 0, ih = 0;
    if (!PictureSize(control, iw, ih))
        return 100;
    return GETZOOMHEIGHT(control->SIZE().width(), control->SIZE().height(), iw, ih);
}
