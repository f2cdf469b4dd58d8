// The confirmation dialog of backup and restore DLGBACKUP and the restore's
// warning about newer local files DLGNEWER. The commands themselves are the
// main window's SAVEDATAFILES and GETDATAFILES (backup.cpp).
#pragma once

#include "platform/gui/gui.h"

// Mode 1 backup, 2 restore. Ends with 1 for "&Yes", 0 for "&Cancel"; "&Help"
// shows the quick help and leaves the dialog open.
class DLGBACKUP : public DIALOGWINDOW {
public:
    DLGBACKUP(WINDOW* owner, int mode);
    void BUTTONCLICK(const CONTROLEVENT& e) override;
    void POSTINIT(WINDOW* owner, int mode);
    void QUICKHELP();
};

// Ends with 1 for "&Yes, continue", 0 for "&No, cancel".
class DLGNEWER : public DIALOGWINDOW {
public:
    explicit DLGNEWER(WINDOW* owner);
    void POSTINIT();
    void BUTTONCLICK(const CONTROLEVENT& e) override;
};
