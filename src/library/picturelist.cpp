// The part the graphics manager and the picture picker share: the picture
// list and its type check boxes, the preview, "&Delete" and the drag source.
#include "library/library.h"

#include "platform/draw/draw.h"
#include "platform/files/files.h"
#include "render/picture_controls.h"

namespace {

// The list and the preview, the same ids in both templates.
constexpr int kListId = 100;
constexpr int kFirstTypeBox = 105;
// The note that says why a picture cannot be shown: made here, inside the
// preview box, which is empty while the note shows.
constexpr int kNoteId = 120;
const QRect kNoteUnits(18, 60, 106, 40);

const int kTypeFlags[] = {PICBMP, PICJPG, PICPCX, PICTIF};

QString templateName(const QString& resourceName)
{
    // The picture control class must be known before the template is built.
    RegisterPictureControlClasses();
    return resourceName;
}

} // namespace

PICTURELISTDIALOG::PICTURELISTDIALOG(WINDOW* owner, const QString& resourceName, bool dragFromAnywhere)
    : DIALOGWINDOW(owner, templateName(resourceName), true), dragFromAnywhere_(dragFromAnywhere)
{
    const QRect px = DIALOGUNITSTOPIXELS(kNoteUnits);
    note_ = new FIXEDTEXT(this, kNoteId, QStringLiteral("PREVIEWNOTE"),
                          QtRectToSystemOrigin(px, CANVASAREA().height()), px.size(), QString());
    note_->HIDE();
}

LISTBOX* PICTURELISTDIALOG::LIST() const
{
    return CONTROLWITHID<LISTBOX>(kListId);
}

ACONTROL* PICTURELISTDIALOG::PREVIEW() const
{
    for (CONTROL* c : CONTROLS())
        if (auto* a = dynamic_cast<ACONTROL*>(c))
            return a;
    return nullptr;
}

CHECKBOX* PICTURELISTDIALOG::TYPEBOX(int n) const
{
    return n >= 1 && n <= 4 ? CONTROLWITHID<CHECKBOX>(kFirstTypeBox + n - 1) : nullptr;
}

QString PICTURELISTDIALOG::PREVIEWNOTE() const
{
    return note_ ? note_->TEXTVALUE() : QString();
}

QString PICTURELISTDIALOG::SELECTEDNAME() const
{
    LISTBOX* list = LIST();
    return list ? list->CURRENTITEM() : QString();
}

int PICTURELISTDIALOG::CHECKEDTYPES() const
{
    int types = 0;
    for (int n = 1; n <= 4; ++n)
        if (CHECKBOX* box = TYPEBOX(n); box && box->CHECKED())
            types |= kTypeFlags[n - 1];
    return types;
}

void PICTURELISTDIALOG::OPENLIST(const QString& name)
{
    for (int n = 1; n <= 4; ++n)
        if (CHECKBOX* box = TYPEBOX(n))
            box->CHECKED(true);
    GETFILES(name);
    if (ACONTROL* preview = PREVIEW())
        preview->IMAGEFIT(true);
    const QString selected = SELECTEDNAME();
    if (PictureExists(selected) && SHOWPREVIEW(selected))
        CFILE = selected;
}

void PICTURELISTDIALOG::GETFILES(const QString& name)
{
    LISTBOX* list = LIST();
    if (!list)
        return;
    QString why;
    const QStringList names = PictureList(CHECKEDTYPES(), &why);
    list->FILLUSING(names);
    list->CURRENTITEMNO(PictureEntry(names, name));
    // A folder that could not be listed is not shown as an empty one: the
    // preview's note says so.
    if (!why.isEmpty() && note_) {
        note_->TEXTVALUE(QStringLiteral("The picture folder cannot be listed: %1").arg(why));
        note_->SHOW();
    }
}

bool PICTURELISTDIALOG::SHOWPREVIEW(const QString& name)
{
    ACONTROL* preview = PREVIEW();
    if (!preview)
        return false;
    const QString path = PicturePath(name);
    if (!path.isEmpty() && !preview->FILENAME(path).isEmpty() && !preview->IMAGE().ISNULL()) {
        previewPath_ = preview->FILENAME();
        note_->TEXTVALUE(QString());
        note_->HIDE();
        return true;
    }
    // A file that does not decode: nothing is shown, and the note in the
    // preview says why. The file itself is left alone.
    QString reason;
    if (!path.isEmpty())
        PICTURE::Load(path, &reason);
    preview->IMAGE().LOAD(QString());
    preview->CFILENAME.clear();
    preview->INVALIDATE();
    previewPath_.clear();
    // The reader names the file by its whole path: the note by its name.
    reason.replace(path + QStringLiteral(": "), QString()).replace(path, name.trimmed());
    note_->TEXTVALUE(BadPictureNote(name, reason));
    note_->SHOW();
    return false;
}

void PICTURELISTDIALOG::LISTBOXSELECT(const CONTROLEVENT& e)
{
    DIALOGWINDOW::LISTBOXSELECT(e);
    if (e.NAME != QLatin1String("LISTBOX1"))
        return;
    const QString selected = SELECTEDNAME();
    if (PictureExists(selected) && SHOWPREVIEW(selected))
        CFILE = selected;
}

void PICTURELISTDIALOG::TYPECLICK()
{
    GETFILES();
}

void PICTURELISTDIALOG::DELETEIMAGE()
{
    LISTBOX* list = LIST();
    const QString selected = SELECTEDNAME();
    // A picture that cannot be looked at is asked about too: DeletePicture
    // then keeps it and tells why.
    if (!list || PictureThere(selected).isNo())
        return;
    const int remembered = EntryBeforeDelete(list->CURRENTITEMNO(), list->ITEMCOUNT());
    if (QUESTIONBOX(this, DeleteQuestionTitle(), DeleteQuestionText(), BUTTONOKAYCANCEL) == BOXREPLYOK) {
        QString why;
        if (!DeletePicture(selected, &why))
            ERRORBOX(this, DeleteErrorTitle(), why.isEmpty() ? DeleteErrorText(selected) : why);
    }
    GETFILES();
    const int entry = EntryAfterDelete(remembered, list->ITEMCOUNT());
    if (entry >= 1)
        list->CURRENTITEMNO(entry);
    const QString now = SELECTEDNAME();
    if (PictureExists(now))
        SHOWPREVIEW(now);
}

void PICTURELISTDIALOG::MOUSEBUTTONDOWN(const MOUSEEVENT& e)
{
    DIALOGWINDOW::MOUSEBUTTONDOWN(e);
    OPRESSPOINT = e.POSITION;
    dragStarted_ = false;
    if (!e.ISLEFTBUTTON())
        return;
    ACONTROL* preview = PREVIEW();
    const bool overPreview = preview && preview->RECTIN(this).contains(e.POSITION);
    // Only a file seen there is offered to a drag; one that cannot be looked
    // at is not (nothing is written or chosen here: the drop decides).
    if ((dragFromAnywhere_ || overPreview) && !previewPath_.isEmpty() && FileThere(previewPath_).isYes())
        ADRAGFILES = QStringList{previewPath_};
}

void PICTURELISTDIALOG::MOUSEDRAG(const MOUSEEVENT& e)
{
    DIALOGWINDOW::MOUSEDRAG(e);
    ACONTROL* preview = PREVIEW();
    if (dragStarted_ || ADRAGFILES.isEmpty() || !preview || !preview->RECTIN(this).contains(OPRESSPOINT))
        return;
    dragStarted_ = true;   // one drag a press
    STARTFILEDRAG(ADRAGFILES);
}
