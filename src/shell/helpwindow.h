// The help display HELPDISPLAY: the program's own window over the HTML pages
// of the help folder in the data folder ("cvd_help\"), shown at an entry
// ("Contents", "HelpOnHelp"). Modeless; one per main window.
#pragma once

#include "platform/gui/gui.h"

class HTMLVIEW;

class HELPDISPLAY : public DIALOGWINDOW {
public:
    // folder: the help folder (full path).
    HELPDISPLAY(WINDOW* owner, const QString& folder);
    // Shows the entry's page ("Contents" -> contents.html); false when the
    // help has no such page (the window then stays as it was).
    bool SHOWENTRY(const QString& entry);
    HTMLVIEW* VIEW() const { return view_; }
    void BUTTONCLICK(const CONTROLEVENT& e) override;
    void RESIZE() override;
    void CLOSE() override;

private:
    HTMLVIEW* view_ = nullptr;
};
