// The picture picker DLGBIMAGES ("Select image") and its entry SELECTIMAGE.
#include "library/library.h"

#include "platform/draw/draw.h"

DLGBIMAGES::DLGBIMAGES(WINDOW* owner, const QString& name)
    : PICTURELISTDIALOG(owner, QStringLiteral("DlgBImages"), true)
{
    CAPTION(QStringLiteral("Select image"));
    OPENLIST(name);
}

void DLGBIMAGES::BUTTONCLICK(const CONTROLEVENT& e)
{
    DIALOGWINDOW::BUTTONCLICK(e);
    const QString name = e.NAME.toUpper();
    if (name == QLatin1String("PUSHBUTTON1"))
        SELECTIT();
    else if (name == QLatin1String("PUSHBUTTON2"))
        DELETEIMAGE();
    else if (name == QLatin1String("PUSHBUTTON3"))
        ENDDIALOG(0);
    else if (name.startsWith(QLatin1String("CHECKBOX")))
        TYPECLICK();
}

void DLGBIMAGES::SELECTIT()
{
    // A file that is not a picture is refused: the empty preview says why,
    // and the dialog stays open for another choice or "&Cancel". Handing out
    // the picture shown before would give the caller one it was not asked for.
    const QString selected = SELECTEDNAME();
    if (PictureExists(selected)) {
        if (PICTURE::Load(PicturePath(selected)).IsNull()) {
            SHOWPREVIEW(selected);
            BEEP();
            return;
        }
        CFILE = selected;
    }
    ENDDIALOG(1);
}

QString SELECTIMAGE(WINDOW* owner, const QString& first, const QString& caption)
{
    const OWNED<DLGBIMAGES> picker(new DLGBIMAGES(owner, first));
    if (!caption.isEmpty())
        picker->CAPTION(caption);
    picker->SHOW();
    DLGBIMAGES* p = picker.GETOBJECT();
    if (!p || p->RESULT() != 1)
        return QString();
    // The picture last shown may have been deleted since: a name is given
    // only while its file is in the picture folder.
    return PickedPicture(p->CFILE);
}
