// The picture library: the graphics manager DLGIMAGES over the picture folder
// "assets\" (list, preview, rename, delete, scanning, dragging a picture out),
// its rename dialog DLGRENAME, and the picture picker DLGBIMAGES with its
// entry SELECTIMAGE, which the layout window, the card fields and the box
// editor call. What needs no window (the list, names, entries to select)
// lives in library/core/pictures.h.
#pragma once

#include "library/core/pictures.h"
#include "platform/gui/gui.h"

#include <QPoint>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class ACONTROL;
class PACKEDDIB;

// The picture picker's entry: shows "Select image" (or the caption given)
// modally with the owner, the entry of `first` selected when it is listed.
// The bare name of the chosen picture (as "apple.bmp") when the user pressed
// "&Select" and that file is in the picture folder; empty after "&Cancel",
// closing, or when the chosen file is gone.
QString SELECTIMAGE(WINDOW* owner, const QString& first, const QString& caption = QString());

// The graphics manager "&Graphics Manager" of the main window opens (the
// program plugs it into ShellHooks().CREATEIMAGES).
class STANDARDSHELLWINDOW;
DIALOGWINDOW* OpenPictureLibrary(STANDARDSHELLWINDOW* owner);

// What the graphics manager and the picture picker share: the picture list
// with its four type check boxes, the preview of the selected entry, the
// delete command and the drag source.
class PICTURELISTDIALOG : public DIALOGWINDOW {
public:
    // The current picture: a bare name, empty until one was shown.
    QString CFILE;
    QPoint OPRESSPOINT;          // the last mouse press, in the dialog's canvas
    QStringList ADRAGFILES;      // the paths a drag offers

    // Rebuilds the list from the checked types and selects the entry of the
    // name (entry 1 when it is not listed); the preview and CFILE stay.
    void GETFILES(const QString& name = QString());
    // "&Delete": asks, erases the selected picture (a failed erase is
    // reported) and selects the entry that takes its place.
    void DELETEIMAGE();

    void LISTBOXSELECT(const CONTROLEVENT& e) override;
    void MOUSEBUTTONDOWN(const MOUSEEVENT& e) override;
    void MOUSEDRAG(const MOUSEEVENT& e) override;

    LISTBOX* LIST() const;
    ACONTROL* PREVIEW() const;
    CHECKBOX* TYPEBOX(int n) const;          // 1 BMP, 2 JPG, 3 PCX, 4 TIF
    // The path the preview shows, empty when it shows nothing.
    QString PREVIEWPATH() const { return previewPath_; }
    // The note in the empty preview: empty, or why the picture cannot be shown.
    QString PREVIEWNOTE() const;
    // The name of the selected entry ("" for none).
    QString SELECTEDNAME() const;

protected:
    // dragFromAnywhere: every left press fills the drag list (the picker);
    // else only a press over the preview (the graphics manager).
    PICTURELISTDIALOG(WINDOW* owner, const QString& resourceName, bool dragFromAnywhere);
    // The opening steps both dialogs share: drag source, all types checked,
    // the list with `name` selected, the preview fitted and loaded.
    void OPENLIST(const QString& name);
    // Loads the picture of the name into the preview; false (and an empty
    // preview with a note in it saying why) when it does not decode.
    bool SHOWPREVIEW(const QString& name);
    // A click on one of the four type boxes.
    void TYPECLICK();
    int CHECKEDTYPES() const;

private:
    bool dragFromAnywhere_;
    bool dragStarted_ = false;
    QString previewPath_;
    FIXEDTEXT* note_ = nullptr;
};

// The graphics manager "Select an image". The main window holds one at a
// time: "&Cancel" ends it and keeps it as it is for the next opening; closing
// it by its close box ends it for good.
class DLGIMAGES : public PICTURELISTDIALOG {
public:
    explicit DLGIMAGES(WINDOW* owner = nullptr, const QString& name = QString());
    ~DLGIMAGES() override;

    bool LNOSEL = false;

    void BUTTONCLICK(const CONTROLEVENT& e) override;
    void CLOSE() override;
    // Shown again (the main window keeps a manager left by "&Cancel"): a
    // device search that no scanner answered in time is made anew, as a new
    // manager's is.
    void SHOW() override;

    // "&Rename": the rename dialog on the selected picture.
    void RENAMEIMAGE();
    // "S&can new image": one acquisition; every picture delivered is saved.
    void SCAN();
    // Asks for a name and saves the scanned picture into the picture folder
    // as a BMP file (asking before it replaces a picture there); a failed
    // write is reported. Then rebuilds the list with the saved picture selected.
    void SCANSAVE(const PACKEDDIB& picture);
    void ONTWAINDIBACQUIRE(const PACKEDDIB& picture);
    void ONTWAINERROR(int number);
    // Disables "&Rename" when on.
    void SETNOSEL(bool flag);
    void QUICKHELP();
    // Whether scanning is offered: true while the device list is still
    // being asked for (SCANKNOWN false) and then when a scanner was found.
    bool SCANAVAILABLE() const { return scanAvailable_; }
    bool SCANKNOWN() const { return scanKnown_; }

    // The scanner, made at opening and kept while the dialog lives.
    struct SCANLINK;

private:
    void POSTINIT(const QString& name);
    // Offers Scan and asks for the device list without waiting for it.
    void askScanner();
    void scanAnswered(bool available);
    std::unique_ptr<SCANLINK> OSCANNER;
    bool scanAvailable_ = false;
    bool scanKnown_ = false;
};

// "Rename file": the new name of one picture of the folder. Names with a
// folder part, ".." or nothing but blanks are refused.
class DLGRENAME : public DIALOGWINDOW {
public:
    // name: the bare name of the picture to rename.
    DLGRENAME(WINDOW* owner, const QString& name);
    QString CNEWNAME;
    void BUTTONCLICK(const CONTROLEVENT& e) override;
    SINGLELINEEDIT* EDIT() const;

private:
    // Renames the picture to the typed name: true when done; false after a
    // beep (no name) or a warning (refused), the edit ready for another try.
    bool renameIt();
    QString from_;
};

// The picture picker "Select image": one pick, made, shown, read and freed
// by its caller (SELECTIMAGE does all four).
class DLGBIMAGES : public PICTURELISTDIALOG {
public:
    DLGBIMAGES(WINDOW* owner, const QString& name);
    void BUTTONCLICK(const CONTROLEVENT& e) override;
    // "&Select": CFILE becomes the selected entry when its file exists; ends
    // with 1. A selected file that does not decode is refused with a beep,
    // the preview's note saying why, and the dialog stays open.
    void SELECTIT();
};
