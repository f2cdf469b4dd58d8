// MULTILINE and BBMULTILINE (see text_controls.h).
#include "render/text_controls.h"

#include "platform/rich/rich.h"

// The default menu and its cut, copy, delete and undo command numbers. The style is ignored.
MULTILINE::MULTILINE(WINDOW* owner, int id, QPoint origin, QSize size, int style)
    : MULTILINE(owner, id, origin, size, QStringLiteral("TMenu"), 28370, 28371, 28373, 28368)
{
    (void)style;
}

MULTILINE::MULTILINE(WINDOW* owner, int id, QPoint origin, QSize size, const QString& menuName,
                     int cut, int copy, int del, int undo)
    : MULTILINEEDIT(owner, id, QStringLiteral("MULTILINEEDIT%1").arg(id), origin, size),
      menu_(std::make_unique<MENU>(menuName)), cut_(cut), copy_(copy), delete_(del), undo_(undo)
{
    CONTEXTMENU(menu_.get());
    FORWARDCONTROLEVENTS(this);
}

MULTILINE::~MULTILINE()
{
    // Detached only if it is still this control's menu, since menu_ is destroyed after this body
    // runs.
    if (CONTEXTMENU() == menu_.get())
        CONTEXTMENU(nullptr);
}

void MULTILINE::MOUSEBUTTONDOWN(const MOUSEEVENT& e)
{
    MULTILINEEDIT::MOUSEBUTTONDOWN(e);
    // A right click also takes focus, before the menu items are set for it.
    SETFOCUS();
    if (!e.ISRIGHTBUTTON())
        return;
    const bool sel = HASSELECTION();
    for (int item : {cut_, copy_, delete_})
        sel ? menu_->ENABLEITEM(item) : menu_->DISABLEITEM(item);
    CANUNDO() ? menu_->ENABLEITEM(undo_) : menu_->DISABLEITEM(undo_);
}

// These are the same command numbers as RICHMENUCUT, RICHMENUCOPY, RICHMENUDELETE and RICHMENUUNDO
// in rich_field.h.
BBMULTILINE::BBMULTILINE(WINDOW* owner, int id, QPoint origin, QSize size, int style)
    : MULTILINE(owner, id, origin, size, QStringLiteral("BBTMenu"), 24614, 24615, 24617, 24604)
{
    (void)style;
}

void BBMULTILINE::MOUSEBUTTONUP(const MOUSEEVENT& e)
{
    MULTILINEEDIT::MOUSEBUTTONUP(e);
}
