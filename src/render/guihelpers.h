// The helpers of render/helpers.h in their windows form. Header-only: code
// that includes it links the windows layer anyway.
#pragma once

#include "platform/gui/gui.h"
#include "render/fonts.h"
#include "render/helpers.h"

// The mode status text of a window (a frame or a child window) from the mode
// buttons of its tool bar.
inline QString WINSTATUS(const WINDOW* window)
{
    const TOOLBAR* tb = nullptr;
    if (auto* shell = dynamic_cast<const SHELLWINDOW*>(window))
        tb = shell->GETTOOLBAR();
    else if (auto* child = dynamic_cast<const DATAWINDOW*>(window))
        tb = child->GETTOOLBAR();
    if (!tb)
        return WinStatusText({});
    return WinStatusText([tb](int command) { return !tb->ISENABLED(command); });
}

// The close question: 1 save, 2 discard, 3 stay open.
inline int SAVER(WINDOW* owner, const QString& title = QString())
{
    const int reply = TEXTBOX(owner, SaverTitle(title), QString::fromLatin1(SaverText()),
                              BUTTONYESNOCANCEL, BOXICONQUESTIONMARK);
    return SaverAnswer(reply == BOXREPLYYES, reply == BOXREPLYNO);
}

// Selects the first item whose trimmed text begins with the trimmed text
// (case kept); 0 and no selection when none does.
inline int FINDITEMCS(LISTBOX* list, const QString& text)
{
    if (!list)
        return 0;
    return FindItemCs(list->ITEMCOUNT(), [list](int i) {
        list->CURRENTITEMNO(i);
        return i > 0 ? list->GETITEM(i) : QString();
    }, text);
}
