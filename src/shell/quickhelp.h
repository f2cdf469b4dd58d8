// The quick-help viewer QUICKHELP: a modal dialog that shows one rich-text
// page of the "qhfiles\" folder, read-only and without a caret, under the
// caption its caller gives.
#pragma once

#include "platform/gui/gui.h"

class MULTIRICH;

class QUICKHELP : public DIALOGWINDOW {
public:
    // file: the full path of the page (data folder + "qhfiles\" + page); a
    // missing file or an empty name leaves the page empty.
    QUICKHELP(WINDOW* owner, const QString& file);
    void POSTINIT(WINDOW* owner, const QString& file);
    MULTIRICH* PAGE() const;
    // What the latest load read: false when the file held no usable rich
    // text (the page then shows what could be read, or nothing).
    bool PAGEREAD() const { return pageRead_; }

    // The calling order of every caller: create with the owner and the page,
    // set the caption, show modally, destroy.
    static void SHOWPAGE(WINDOW* owner, const QString& page, const QString& caption);

private:
    bool pageRead_ = false;
};

// Largest page file the viewer reads.
inline constexpr qint64 QuickHelpMaxPageBytes = 8 * 1024 * 1024;
