// Image objects: a new picture at the add point, the background picture, and
// the commands of the picture menu (replace the picture, stretch or fit,
// rotate, on top of or beneath the background), and picture files dropped
// from the desktop onto a picture. A picture given by a command or a drop
// starts unturned; a file that is no picture (BMP, JPG, PCX, TIF or PNG by
// its content) is refused and changes nothing.
#include "editor/bingo.h"

#include "layout/descriptor.h"
#include "fields/core/images.h"
#include "fields/fieldkind.h"
#include "fields/pictures.h"
#include "platform/files/files.h"

void BINGO::registerImageCommands()
{
    struct ENTRY {
        const char* NAME;
        void (BINGO::*METHOD)();
    };
    static const ENTRY table[] = {
        {"ADDIMAGE", &BINGO::ADDIMAGE},         {"SELECTIMAGE", &BINGO::SELECTIMAGE},
        {"IMAGESTRETCH", &BINGO::IMAGESTRETCH}, {"IMAGEROTATE", &BINGO::IMAGEROTATE},
        {"SETOVER", &BINGO::SETOVER},           {"SETUNDER", &BINGO::SETUNDER},
        {"SCANNEW", &BINGO::SCANNEW},
    };
    for (const ENTRY& e : table)
        registerCommand(QString::fromLatin1(e.NAME), e.METHOD);
}

namespace {

// The text of a refused picture file.
QString RefusedPictureText(const QString& path)
{
    return QStringLiteral("Only BMP, JPG, PCX, TIF and PNG pictures can be used:\r\n") + path;
}

} // namespace

void BINGO::ADDIMAGE()
{
    const QPoint at = NewImagePlace(edit_.OADPOINT, model_.NENDX, model_.NTOPY, 0);
    const int n = model_.SLOTS.GETOPENLAYOUTNO();
    if (n <= 0)
        return;
    LAYOUTSLOTS::ENTRY& e = model_.SLOTS.AT(n);
    e.SPEC = NewImageSpec(at.x(), at.y());
    e.TEXT.clear();
    if (WINDOW* c = BUILDCONTROL(n)) {
        c->SHOW();
        c->DISABLE();
    }
    edit_.LCHANGE = true;
}

WINDOW* BINGO::ADDBACKGROUND()
{
    const int n = model_.SLOTS.GETOPENLAYOUTNO();
    if (n <= 0)
        return nullptr;
    const QSize size = NewBackgroundSize(model_.NENDX, model_.NTOPY, false);
    LAYOUTSLOTS::ENTRY& e = model_.SLOTS.AT(n);
    e.SPEC = NewBackgroundSpec(size.width(), size.height());
    e.TEXT.clear();
    WINDOW* c = BUILDCONTROL(n);
    if (c) {
        c->SHOW();
        c->DISABLE();
    }
    edit_.LCHANGE = true;
    return c;
}

bool BINGO::takePicture(WINDOW* control, const QString& path)
{
    const int n = SLOTOF(control);
    if (n <= 0 || !IsPictureControl(control))
        return false;
    // A file that cannot be looked at is not taken: the object keeps its
    // picture, and the cause is told.
    // So is one that cannot be opened or read: it may hold a picture.
    QString unreadable;
    if (!IsPictureFile(path, &unreadable)) {
        if (!unreadable.isEmpty())
            WARNINGBOX(this, QStringLiteral("Picture not taken"), PictureNotTakenText(unreadable));
        else
            WARNINGBOX(this, QStringLiteral("Invalid image file"), RefusedPictureText(path));
        return false;
    }
    if (!GivePicture(control, path))
        return false;
    ResetImageRotation(model_.SLOTS.AT(n).SPEC);
    syncSlot(n);
    edit_.LCHANGE = true;
    repaintControl(control);
    return true;
}

void BINGO::repaintControl(WINDOW* control)
{
    if (!control)
        return;
    control->INVALIDATE();
    const CANVASBOX b = ControlBox(control);
    REPAINTBOUNDINGBOX(QRect(b.X, b.Y, b.W, b.H));
}

void BINGO::SELECTIMAGE()
{
    WINDOW* c = edit_.OSELIMAGE.GET();
    if (!IsPictureControl(c))
        return;
    const int n = __GETLAYOUTBYOBJECT(c);
    const QString current = n > 0 ? PictureFileOf(c) : QString();
    // The dialog opens on the current picture, else in the picture folder.
    // (Where it opens is all this decides: a current picture that cannot be
    // looked at opens the picture folder.)
    const QString start = !current.isEmpty() && FileThere(current).isYes() ? ResolvePath(current)
                                                                     : DataFolder() + QStringLiteral("assets/");
    const QStringList filters = IsPlainPicture(c)
                                    ? QStringList{QStringLiteral("*.BMP; *.PCX;*.JPG;*.TIF (*.BMP *.PCX *.JPG *.TIF *.PNG)"),
                                                  QStringLiteral("All files (*)")}
                                    : QStringList{QStringLiteral("*.BMP (*.BMP)"), QStringLiteral("All files (*)")};
    const QString chosen = TrimBlanks(OPENFILEDIALOG(this, QStringLiteral("Image files"), start, filters));
    // The dialog may have outlived the picture (a modal loop runs).
    c = edit_.OSELIMAGE.GET();
    // A file that cannot be looked at goes on to takePicture, which tells it.
    if (n > 0 && c && !chosen.isEmpty() && !FileThere(chosen).isNo())
        takePicture(c, chosen);
}

void BINGO::editSelectedPicture(const std::function<void(OBJECTSPEC&, WINDOW*)>& edit)
{
    WINDOW* c = edit_.OSELEDIT.GET();
    const int n = IsPictureControl(c) ? __GETLAYOUTBYOBJECT(c) : 0;
    if (n <= 0)
        return;
    edit(model_.SLOTS.AT(n).SPEC, c);
    syncSlot(n);
    edit_.LCHANGE = true;
    repaintControl(c);
}

void BINGO::IMAGESTRETCH()
{
    editSelectedPicture([](OBJECTSPEC& spec, WINDOW* c) {
        ToggleImageFit(spec);
        FitPicture(c, ImageFits(spec));
    });
}

void BINGO::IMAGEROTATE()
{
    editSelectedPicture([](OBJECTSPEC& spec, WINDOW* c) {
        RotateImage(spec);
        TurnPicture(c, ImageRotation(spec));
    });
}

void BINGO::setImageLayer(QChar layer)
{
    WINDOW* c = edit_.OSELIMAGE.GET();
    const int n = __GETLAYOUTBYOBJECT(c);
    if (n <= 0 || !SetImageLayer(model_.SLOTS.AT(n).SPEC, layer))
        return;
    syncSlot(n);
    edit_.LCHANGE = true;
    repaintControl(c);
}

void BINGO::SETOVER() { setImageLayer(QLatin1Char('O')); }
void BINGO::SETUNDER() { setImageLayer(QLatin1Char('U')); }

// ---------------------------------------------------------------------------
// Files dropped from the desktop

bool BINGO::DRAGOVER(const QStringList& files)
{
    DATAWINDOW::DRAGOVER(files);
    __ENABLEIMAGES();
    return true;
}

void BINGO::DRAGLEAVE()
{
    DATAWINDOW::DRAGLEAVE();
    __DISABLEIMAGES();
}

void BINGO::DROP(const QStringList& files)
{
    DATAWINDOW::DROP(files);
    // The object in front at the drop point takes it, when it is a picture.
    WINDOW* c = __GETOBJECTBYPOINT(DROPPOSITION());
    if (IsPictureControl(c))
        DROPONPICTURE(c, files);
    __DISABLEIMAGES();
}

void BINGO::DROPONPICTURE(WINDOW* control, const QStringList& files)
{
    if (!IsPictureControl(control) || SLOTOF(control) <= 0)
        return;
    BEEP();
    // Only the first of several files counts.
    const QString file = files.isEmpty() ? QString() : TrimBlanks(files.first());
    if (!file.isEmpty() && !FileThere(file).isNo())
        takePicture(control, file);
    __DISABLEIMAGES();
}

void BINGO::__ENABLEIMAGES()
{
    for (int n = 1; n <= LAYOUTSLOTS::COUNT; ++n)
        if (WINDOW* c = CONTROLOF(n); IsPictureControl(c))
            c->ENABLE();
}

void BINGO::__DISABLEIMAGES()
{
    for (int n = 1; n <= LAYOUTSLOTS::COUNT; ++n)
        if (WINDOW* c = CONTROLOF(n); IsPictureControl(c))
            c->DISABLE();
}
