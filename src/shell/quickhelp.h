// The quick-help viewer QUICKHELP: a modal dialog that shows one rich-text
// page of the "qhfiles\" folder, read-only and without a caret, under the
// caption its caller gives.
#pragma once

#include "platform/gui/gui.h"

class MULTIRICH;

class QUICKHELP : public DIALOGWINDOW {
public:
    // file: the full path of the page (data folder + "qhfiles\" + page); an
    // empty name leaves the page empty. A page that cannot be shown (missing,
    // unreadable, binary data, rich text the reader refuses) leaves the page
    // empty too, and FAULT says why.
    QUICKHELP(WINDOW* owner, const QString& file);
    void POSTINIT(WINDOW* owner, const QString& file);
    MULTIRICH* PAGE() const;
    // What the latest load read: false when the file held no usable rich
    // text (the page then shows what could be read, or nothing).
    bool PAGEREAD() const { return pageRead_; }
    // Why the page cannot be shown ("" when it can), and the message that
    // tells it for the page's name (as the caller names it).
    QString FAULT() const { return fault_; }
    QString FAULTMESSAGE(const QString& page) const;

    // The calling order of every caller: create with the owner and the page,
    // set the caption, show modally, destroy. A page that cannot be shown is
    // told in a warning box naming it, and no viewer is shown.
    static void SHOWPAGE(WINDOW* owner, const QString& page, const QString& caption);

private:
    void showPage(MULTIRICH* page, const QByteArray& bytes);
    bool pageRead_ = false;
    QString fault_;
};

// Largest page file the viewer reads.
inline constexpr qint64 QuickHelpMaxPageBytes = 8 * 1024 * 1024;
