// The shell's small windows: the merge question SETFILES, the Preferences
// dialog SYSSET, the About box HELPABOUT, the start-up picture SPLASHSCREEN,
// the selection preview TSIZE, the calendar reference REFCAL and the hidden
// holder window MHOLD.
#pragma once

#include "platform/gui/gui.h"

// "WARNING!!!": keep the user's records (2), discard them (1), closed (0).
class SETFILES : public DIALOGWINDOW {
public:
    explicit SETFILES(WINDOW* owner);
    void BUTTONCLICK(const CONTROLEVENT& e) override;
};

// The Preferences dialog over the four logical settings.
class SYSSETDLG : public DIALOGWINDOW {
public:
    explicit SYSSETDLG(WINDOW* owner);
};

class SYSSET : public SYSSETDLG {
public:
    explicit SYSSET(WINDOW* owner);
    void BUTTONCLICK(const CONTROLEVENT& e) override;
    void UPDATE();
    void RESETDEFAULTS();
};

// About box: product name, kind and the running program's version.
class HELPABOUT : public DIALOGWINDOW {
public:
    explicit HELPABOUT(WINDOW* owner);
    void PUSHBUTTON1();   // "OK": the base's button handling runs it by the button's name
    // The version text: "(Version " + product version + ")".
    static QString VERSIONTEXT();
};

// The start-up picture: a borderless, topmost, modeless window.
class SPLASHSCREEN : public DIALOGWINDOW {
public:
    explicit SPLASHSCREEN(WINDOW* owner);
    void SHOW() override;
    void TIMER() override;
};

// The preview of a selection shown beside the Selection menu.
class TSIZE : public DIALOGWINDOW {
public:
    TSIZE(WINDOW* owner, const QString& bitmapName);
    QString BITMAPNAME() const { return bitmap_; }
private:
    QString bitmap_;
    OWNED<FIXEDBITMAP> picture_;
};

// The calendar reference: a modeless, topmost window with a month calendar;
// closing it destroys it. Every opening is a new window.
class DLGREFCAL : public DIALOGWINDOW {
public:
    explicit DLGREFCAL(WINDOW* owner);
    void CLOSE() override;
};

class REFCAL : public DLGREFCAL {
public:
    explicit REFCAL(WINDOW* owner) : DLGREFCAL(owner) {}
};

// A window that is never shown: the parent of measuring edit controls.
class MHOLD : public DATAWINDOW {
public:
    explicit MHOLD(WINDOW* owner, int controlId = 0);
};

// Registers the dialog classes that menu items name (HELPABOUT).
void RegisterShellDialogClasses();
