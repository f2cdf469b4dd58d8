// The plain multi-line text controls: MULTILINE (the caller's text panels)
// and BBMULTILINE (the box editor's text box). Each keeps its own context
// menu and sets the menu's edit items from its state at every right-button
// press.
#pragma once

#include "platform/gui/gui.h"

#include <memory>


class MULTILINE : public MULTILINEEDIT {
public:
    // style: passed by the creators as none; they set their styles afterwards.
    MULTILINE(WINDOW* owner, int id, QPoint origin, QSize size, int style = 0);
    ~MULTILINE() override;
    void MOUSEBUTTONDOWN(const MOUSEEVENT& e) override;
    MENU* MENU_() const { return menu_.get(); }

protected:
    MULTILINE(WINDOW* owner, int id, QPoint origin, QSize size, const QString& menuName,
              int cut, int copy, int del, int undo);

private:
    std::unique_ptr<MENU> menu_;
    int cut_, copy_, delete_, undo_;
};

class BBMULTILINE : public MULTILINE {
public:
    BBMULTILINE(WINDOW* owner, int id, QPoint origin, QSize size, int style = 0);
    void MOUSEBUTTONUP(const MOUSEEVENT& e) override;
};
