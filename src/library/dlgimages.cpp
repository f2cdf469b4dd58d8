// The graphics manager DLGIMAGES ("Select an image") and its rename dialog
// DLGRENAME ("Rename file").
#include "library/library.h"

#include "library/scanlink.h"
#include "platform/files/files.h"
#include "platform/scan/scan.h"
#include "platform/draw/draw.h"
#include "render/picture_controls.h"
#include "render/pictures.h"
#include "shell/quickhelp.h"

// ---------------------------------------------------------------------------
// DLGIMAGES

DLGIMAGES::DLGIMAGES(WINDOW* owner, const QString& name)
    : PICTURELISTDIALOG(owner, QStringLiteral("DlgImages"), false)
{
    CAPTION(QStringLiteral("Select an image"));
    POSTINIT(name);
}

DLGIMAGES::~DLGIMAGES() = default;

void DLGIMAGES::POSTINIT(const QString& name)
{
    OPENLIST(name);
    INVALIDATE();
    // The scanner is made once. Opening asks only whether scanning can work
    // at all; the devices are listed on a worker thread (that can take
    // seconds), and "S&can new image" is disabled for the dialog's life when
    // none is found (when none answered in time, until it is shown again).
    // Chosen before the answer, the scan waits for it.
    OSCANNER = SCANLINK::MAKE(this);
    if (!OSCANNER || !OSCANNER->PRESENT()) {
        scanAnswered(false);
        return;
    }
    askScanner();
}

void DLGIMAGES::askScanner()
{
    scanKnown_ = false;
    scanAvailable_ = true;
    if (CONTROL* scan = CONTROLBYNAME(QStringLiteral("PUSHBUTTON4")))
        scan->ENABLE();
    OSCANNER->WHENLISTED([this](bool available) { scanAnswered(available); });
}

void DLGIMAGES::SHOW()
{
    if (OSCANNER && scanKnown_ && !scanAvailable_ && OSCANNER->UNANSWERED())
        askScanner();
    PICTURELISTDIALOG::SHOW();
}

void DLGIMAGES::scanAnswered(bool available)
{
    scanKnown_ = true;
    scanAvailable_ = available;
    if (!available)
        if (CONTROL* scan = CONTROLBYNAME(QStringLiteral("PUSHBUTTON4")))
            scan->DISABLE();
}

void DLGIMAGES::BUTTONCLICK(const CONTROLEVENT& e)
{
    DIALOGWINDOW::BUTTONCLICK(e);
    const QString name = e.NAME.toUpper();
    if (name == QLatin1String("PUSHBUTTON1"))
        RENAMEIMAGE();
    else if (name == QLatin1String("PUSHBUTTON2"))
        DELETEIMAGE();
    else if (name == QLatin1String("PUSHBUTTON3"))
        ENDDIALOG(0);
    else if (name == QLatin1String("PUSHBUTTON4"))
        SCAN();
    else if (name == QLatin1String("PUSHBUTTON5"))
        QUICKHELP();
    else if (name.startsWith(QLatin1String("CHECKBOX")))
        TYPECLICK();
}

void DLGIMAGES::CLOSE()
{
    // Closed by its close box, it ends for good: the main window's hold on
    // it is empty from now on and the next "&Graphics Manager" makes a new
    // one ("&Cancel" only ends the dialog and keeps it as it is).
    DIALOGWINDOW::CLOSE();
    DESTROY();
}

void DLGIMAGES::RENAMEIMAGE()
{
    LISTBOX* list = LIST();
    const QString selected = SELECTEDNAME();
    // A picture that cannot be looked at goes on to the rename, which
    // refuses it and tells why.
    if (!list || PictureThere(selected).isNo()) {
        BEEP();
        return;
    }
    int remembered = list->CURRENTITEMNO();
    {
        const OWNED<DLGRENAME> rename(new DLGRENAME(this, selected));
        rename->SHOW();
        if (rename->RESULT() == 1) {
            GETFILES();
            remembered = list->FINDITEM(rename->CNEWNAME);
        }
    }
    list->CURRENTITEMNO(remembered >= 1 && remembered <= list->ITEMCOUNT() ? remembered : 1);
    const QString now = SELECTEDNAME();
    if (PictureExists(now))
        SHOWPREVIEW(now);
    INVALIDATE();
    CFILE = now;
}

void DLGIMAGES::SCAN()
{
    if (!OSCANNER || !scanAvailable_)
        return;
    // Chosen before the device list is in, the acquisition waits for it
    // with a box whose Cancel gives the wait up, and tells when no scanner
    // was found or none answered.
    OSCANNER->ACQUIRE();
    if (!scanKnown_ && OSCANNER->LISTED())
        scanAnswered(OSCANNER->AVAILABLE());
}

void DLGIMAGES::ONTWAINDIBACQUIRE(const PACKEDDIB& picture)
{
    SCANSAVE(picture);
}

void DLGIMAGES::SCANSAVE(const PACKEDDIB& picture)
{
    const QString chosen = SAVEFILEDIALOG(this, QStringLiteral("Save scanned image as .BMP file"),
                                          QStringLiteral("*.BMP"), {QStringLiteral("*.BMP")});
    if (!chosen.isEmpty()) {
        // Only the name counts: the picture goes into the picture folder.
        const QString name = ScanSaveName(chosen);
        if (name.isEmpty()) {
            WARNINGBOX(this, ScanWriteErrorTitle(), ScanNameErrorText());
        } else {
            const QString target = PicturePath(name);
            // The save dialog asked about the very file it answers; a
            // picture of that name in the folder is asked about here.
            const bool replaceAsked = SaveDialogAskedAbout(chosen, target);
            const DiskAnswer taken = replaceAsked ? DiskAnswer::no() : FileThere(target);
            // A picture of that name that cannot be looked at is not written
            // over: the scan is not saved, and the cause is told.
            if (taken.unknown())
                ERRORBOX(this, ScanWriteErrorTitle(), ScanNotLookedText(name, taken.why));
            const bool mayWrite = taken.isNo()
                                  || (taken.isYes()
                                      && QUESTIONBOX(this, ReplaceQuestionTitle(), ReplaceQuestionText(name),
                                                     BUTTONYESNO) == BOXREPLYYES);
            if (mayWrite) {
                if (_SAVEDIBASBMP(picture, target))
                    CFILE = name;
                else
                    ERRORBOX(this, ScanWriteErrorTitle(), ScanWriteErrorText(name));
            }
        }
    }
    GETFILES(CFILE);
}

void DLGIMAGES::ONTWAINERROR(int number)
{
    ERRORBOX(this, ScanErrorTitle(), ScanErrorMessage(number, OSCANNER ? OSCANNER->STATUS() : QString()));
}

void DLGIMAGES::SETNOSEL(bool flag)
{
    LNOSEL = flag;
    if (LNOSEL)
        if (CONTROL* rename = CONTROLBYNAME(QStringLiteral("PUSHBUTTON1")))
            rename->DISABLE();
}

void DLGIMAGES::QUICKHELP()
{
    QUICKHELP::SHOWPAGE(this, QStringLiteral("qhfiles\\image_help.rtf"), QStringLiteral("Quick help - Select image"));
}

// ---------------------------------------------------------------------------
// DLGRENAME

DLGRENAME::DLGRENAME(WINDOW* owner, const QString& name)
    : DIALOGWINDOW(owner, QStringLiteral("DlgRename"), true), from_(name.trimmed())
{
    CAPTION(QStringLiteral("Rename file"));
    if (SINGLELINEEDIT* edit = EDIT()) {
        edit->TEXTVALUE(from_);
        edit->SETFOCUS();
        edit->SELECTALL();
    }
}

SINGLELINEEDIT* DLGRENAME::EDIT() const
{
    return CONTROLWITHID<SINGLELINEEDIT>(100);
}

void DLGRENAME::BUTTONCLICK(const CONTROLEVENT& e)
{
    DIALOGWINDOW::BUTTONCLICK(e);
    OKCANCELCLICK(this, e, [this] { return renameIt(); });
}

bool DLGRENAME::renameIt()
{
    CNEWNAME = EDIT() ? EDIT()->TEXTVALUE().trimmed() : QString();
    if (CNEWNAME.isEmpty()) {
        BEEP();
        return false;
    }
    QString why;
    if (RenamePicture(from_, CNEWNAME, &why) == PICRENAME::RENAMED)
        return true;
    WARNINGBOX(this, RenameErrorTitle(), why.isEmpty() ? RenameErrorText() : why);
    // Ready for another try.
    if (SINGLELINEEDIT* edit = EDIT()) {
        edit->SETFOCUS();
        edit->SELECTALL();
    }
    return false;
}
