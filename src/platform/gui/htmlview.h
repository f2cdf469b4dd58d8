// HTMLVIEW: a read-only view of HTML pages kept in one folder (the program's
// help). Pages and pictures are read only from that folder and its
// subfolders; links to other pages of the folder are followed, any other
// link is left alone. No script runs and nothing is fetched from the net.
#pragma once

#include "platform/gui/gui.h"

struct HtmlViewPrivate;

class HTMLVIEW : public CONTROL {
public:
    HTMLVIEW(WINDOW* owner, int id, const QString& name, QPoint origin, QSize size);
    ~HTMLVIEW() override;

    // The folder whose pages may be shown.
    void ROOTFOLDER(const QString& folder);
    QString ROOTFOLDER() const;
    // Shows a page of the folder by its file name (a name may differ in
    // letter case from the file's); false, and the page unchanged, when the
    // file is missing, outside the folder, too large or not readable.
    bool SHOWPAGE(const QString& fileName);
    QString CURRENTPAGE() const;    // file name relative to the folder, "" none
    QString PLAINTEXT() const;
    bool BACK();                    // false when there is nothing to go back to
    bool FORWARD();
    // Follows a link as a click on it would; false when not followed.
    bool FOLLOWLINK(const QString& href);

private:
    std::unique_ptr<HtmlViewPrivate> h_;
};

// Largest page or picture the view reads.
inline constexpr qint64 HtmlViewMaxFileBytes = 4 * 1024 * 1024;
