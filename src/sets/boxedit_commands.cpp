// The box editor's commands on its text field and picture: add, delete,
// font, the picture choice and the picture drop, the box text named after a
// picture, and the text control's notifications.
#include "sets/boxedit.h"

#include "library/library.h"
#include "platform/draw/draw.h"
#include "platform/files/files.h"
#include "platform/rich/rich.h"
#include "render/fonts.h"
#include "render/picture_controls.h"
#include "render/text_controls.h"
#include "sets/core/boxfields.h"
#include "sets/core/dropimport.h"
#include "sets/core/pictures.h"

#include <QTimer>

namespace {

// Whether the file's contents are a picture the program can show.
bool CanShowPicture(const QString& path)
{
    QString why;
    return !PICTURE::Load(path, &why).IsNull();
}

void WarnNotShowable(WINDOW* owner, const QString& path)
{
    // One that cannot be looked at, opened or read may hold a picture: told
    // with its cause, never as a file that is none.
    QString why;
    bool unreadable = false;
    if (PICTURE::Load(path, &why, &unreadable).IsNull() && unreadable) {
        WARNINGBOX(owner, QStringLiteral("Picture not taken"), QStringLiteral("The picture was not taken: %1.").arg(why));
        return;
    }
    WARNINGBOX(owner, QStringLiteral("Invalid image file"),
               QStringLiteral("%1 is not a picture that can be shown.").arg(DroppedFileName(path)));
}

// A picture file the program can show; otherwise the user is told and
// nothing is taken.
bool ShowablePicture(WINDOW* owner, const QString& path)
{
    if (CanShowPicture(path))
        return true;
    WarnNotShowable(owner, path);
    return false;
}

}  // namespace

SEAM<BINGOBOX::PICKER>& BINGOBOX::PICTUREPICKER()
{
    static SEAM<PICKER> picker("PicturePicker", [](WINDOW* owner, const QString& preselect, const QString& caption) {
        return ::SELECTIMAGE(owner, preselect, caption);
    });
    return picker;
}

void BINGOBOX::ADDTEXTFIELD()
{
    if (IsBlankText(CTEXT)) {
        const QPoint at = NewFieldPlace(OADPOINT, NENDX, NTOPY);
        CTEXT = NewTextFieldSpec(at.x(), at.y());
        text_ = BLOCKLOAD(CTEXT, 1);
        if (BBMULTILINE* t = text_.GET()) {
            t->SHOW();
            t->DISABLE();
        }
    }
    LCHANGE = true;
}

void BINGOBOX::ADDIMAGE()
{
    if (!IsBlankText(CIMAGE))
        return;
    const QPoint at = NewFieldPlace(OADPOINT, NENDX, NTOPY);
    CIMAGE = NewImageFieldSpec(at.x(), at.y());
    picture_ = IMAGELOAD(CIMAGE, 1, QString());
    if (ACONTROL* p = picture_.GET()) {
        p->ACCEPTDROPPEDFILES(true);
        p->SHOW();
        p->DISABLE();
    }
    LCHANGE = true;
}

bool BINGOBOX::takePicture(const QString& name, const QString& shownFrom)
{
    ACONTROL* p = OOLEO1();
    if (!p)
        return false;
    if (!shownFrom.isEmpty())
        p->FILENAME(shownFrom);
    CINAME = name;
    p->FILENAME(CINAME);
    LCHANGE = true;
    repaintControlArea(p);
    SETIMAGETEXT(name);
    SAVE();
    return true;
}

void BINGOBOX::SELECTIMAGE()
{
    if (!OOLEO1())
        return;
    const QString chosen = PICTUREPICKER()(this, CINAME, QStringLiteral("Image files"));
    if (!chosen.isEmpty() && PictureExists(chosen) && ShowablePicture(this, PicturePath(chosen.trimmed())))
        takePicture(chosen.trimmed(), QString());
}

void BINGOBOX::endDelete(std::optional<QRect> area)
{
    // The frame goes with the field; its area, grown by 2, is repainted.
    if (ORECT) {
        area = QRect(ORECT->x() - 2, ORECT->y() - 2, ORECT->width() + 4, ORECT->height() + 4);
        removeFrame();
    }
    if (area)
        REPAINTBOUNDINGBOX(*area);
}

void BINGOBOX::DELETEIMAGE()
{
    std::optional<QRect> area;
    if (ACONTROL* p = OOLEO1(); p && OSELIMAGE.GET() == p) {
        area = controlRect(p);
        CIMAGE = DeletedFieldSpec();
        CINAME.clear();
        picture_.RESET();
        OSELIMAGE = nullptr;
        OSELEDIT = nullptr;
        LCHANGE = true;
    }
    endDelete(area);
}

void BINGOBOX::DELETEBLOCK()
{
    LCHANGE = true;
    std::optional<QRect> area;
    if (BBMULTILINE* t = OEDIT1())
        area = controlRect(t);
    CTEXT = DeletedFieldSpec();
    CDATA.clear();
    text_.RESET();
    OSELEDIT = nullptr;
    endDelete(area);
}

void BINGOBOX::SELECTFONT()
{
    auto* t = dynamic_cast<BBMULTILINE*>(OSELEDIT.GET());
    if (!OSELEDIT.GET())
        return;
    LCHANGE = true;
    const QString f = FONTSELECT(CTEXT.left(51).leftJustified(51, QLatin1Char(' ')), this);
    if (t) {
        const FONT font = FONTOBJECT(f, 1.0);
        t->SETFONT(font.FACE, font.SIZE, font.BOLD, font.ITALIC, font.UNDERLINE);
        const SPECRGB c = SpecColour(f);
        t->SETCOLOR(c.R, c.G, c.B);
    }
    CTEXT = f.left(51).leftJustified(51, QLatin1Char(' ')) + CTEXT.mid(51);
    INVALIDATE();
}

void BINGOBOX::SETIMAGETEXT(const QString& fileName)
{
    BBMULTILINE* t = OEDIT1();
    if (!t)
        return;
    const QString name = ImageTextOf(fileName);
    if (!name.isEmpty())
        t->TEXTVALUE(name);
}

void BINGOBOX::EDITCHANGE(const CONTROLEVENT& e)
{
    DATAWINDOW::EDITCHANGE(e);
    LCHANGE = true;
}

void BINGOBOX::CONTROLNOTIFY(const CONTROLEVENT& e)
{
    DATAWINDOW::CONTROLNOTIFY(e);
    // EDITFOCUSCHANGE: a control that gains the focus becomes the selected one.
    if (e.NOTIFY == NOTIFYSETFOCUS && e.CONTROL_)
        OSELEDIT = e.CONTROL_;
}

bool BINGOBOX::DRAGOVER(const QStringList& files)
{
    DATAWINDOW::DRAGOVER(files);
    dragOver_ = true;
    __ENABLEIMAGES();
    return true;
}

void BINGOBOX::DRAGLEAVE()
{
    DATAWINDOW::DRAGLEAVE();
    // A drag that goes on from the canvas onto the picture leaves the one
    // before it enters the other, and the window system hands it only to an
    // enabled control: the picture is disabled once the events of the move
    // are handled and the drag has entered neither.
    dragOver_ = false;
    const WEAK<BINGOBOX> self(this);
    QTimer::singleShot(0, [self] {
        BINGOBOX* box = self.GET();
        if (box && !box->dragOver_)
            box->__DISABLEIMAGES();
    });
}

void BINGOBOX::__ENABLEIMAGES()
{
    if (ACONTROL* p = OOLEO1())
        p->ENABLE();
}

void BINGOBOX::__DISABLEIMAGES()
{
    if (ACONTROL* p = OOLEO1())
        p->DISABLE();
}

void BINGOBOX::DROP(const QStringList& files)
{
    DATAWINDOW::DROP(files);
    dragOver_ = false;
    // The text field, in front of the picture where the two overlap, hands
    // its drops to the canvas: a drop on the picture's place is the
    // picture's. One onto the rest of the text field or the empty canvas
    // changes nothing.
    if (ACONTROL* p = OOLEO1(); p && p->ISVISIBLE() && BoxContains(controlRect(p), DROPPOSITION())) {
        DROPONPICTURE(files);
        return;
    }
    __DISABLEIMAGES();
}

void BINGOBOX::DROPONPICTURE(const QStringList& files)
{
    dragOver_ = false;
    BEEP();
    const DROPIMPORT got = ImportDroppedPicture(files, CanShowPicture, [this](const QString& bare) {
        return QUESTIONBOX(this, QStringLiteral("Replace picture"),
                           QStringLiteral("Another picture named %1 is in the picture folder. Replace it?").arg(bare),
                           BUTTONYESNO)
               == BOXREPLYYES;
    });
    switch (got.result) {
    case DROPPEDPICTURE::IGNORED:
    case DROPPEDPICTURE::NOTLOCAL:
    case DROPPEDPICTURE::DECLINED:
        break;
    case DROPPEDPICTURE::NOTPICTURE:
        WarnNotShowable(this, got.source);
        break;
    case DROPPEDPICTURE::NOTCOPIED:
        WARNINGBOX(this, QStringLiteral("Picture not copied"),
                   got.why.isEmpty() ? QStringLiteral("The picture could not be copied into the picture folder.")
                                     : got.why);
        break;
    case DROPPEDPICTURE::TAKEN:
        if (!got.unproven.isEmpty())
            WARNINGBOX(this, QStringLiteral("Picture not proven on the disk"), got.unproven);
        takePicture(got.name, got.source);
        break;
    }
    __DISABLEIMAGES();
}
