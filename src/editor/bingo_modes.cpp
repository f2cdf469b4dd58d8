// The four edit modes: SELECT MODE (objects are selected, moved and resized
// with the mouse), TEXT MODE (the rich-text fields are live editors),
// BACKGROUND MODE (only the background picture, created when the layout has
// none) and PREVIEW MODE (the canvas painted as it prints).
#include "editor/bingo.h"

#include "editor/core/modes.h"
#include "layout/descriptor.h"
#include "fields/kindcontrol.h"
#include "fields/pictures.h"
#include "render/guihelpers.h"
#include "render/rich_field.h"

void BINGO::applyToolbar(int nmode)
{
    STANDARDSHELLWINDOW* shell = SHELLOWNER();
    if (!shell)
        return;
    if (TOOLBAR* tb = shell->GETTOOLBAR()) {
        for (const TOOLSTATE& t : ModeToolbar(nmode, record_.LVIEWONLY)) {
            if (t.ENABLED)
                tb->ENABLEITEM(t.COMMAND);
            else
                tb->DISABLEITEM(t.COMMAND);
        }
    }
    if (ModeDisablesFontBoxes(nmode)) {
        if (shell->O_FACECB)
            shell->O_FACECB->DISABLE();
        if (shell->O_SIZECB)
            shell->O_SIZECB->DISABLE();
    }
    setStatus(WINSTATUS(shell));
}

void BINGO::applyControls(int nmode)
{
    for (int n = 1; n <= LAYOUTSLOTS::COUNT; ++n) {
        const LAYOUTSLOTS::ENTRY& e = model_.SLOTS.AT(n);
        WINDOW* control = CONTROLOF(n);
        if (!control)
            continue;
        const KINDCONTROL* kind = KindControlOf(e.SPEC.KIND());
        const CONTROLSTATE s = ModeControlState(nmode, e.SPEC, kind && kind->TYPEDIN());
        // A frame picture is never the background picture's stand-in.
        const bool show = s.SHOW == CONTROLSHOW::SHOW &&
                          !(nmode == BACKGROUNDMODE && s.SELECT && !IsPlainPicture(control));
        if (s.ENABLE == CONTROLENABLE::ENABLE)
            control->ENABLE();
        else if (s.ENABLE == CONTROLENABLE::DISABLE)
            control->DISABLE();
        if (show)
            control->SHOW();
        else
            control->HIDE();
    }
}

void BINGO::REMOVEBAND()
{
    if (!edit_.ORECT)
        return;
    const CANVASBOX box = BandRepaintBox(*edit_.ORECT);
    edit_.ORECT.reset();
    edit_.OHANDLES.reset();
    REPAINTBOUNDINGBOX(QRect(box.X, box.Y, box.W, box.H));
}

void BINGO::EDITLAYOUT()
{
    applyToolbar(SELECTMODE);
    edit_.LEDLAY = true;
    edit_.LTEDIT = false;
    edit_.NMODE = SELECTMODE;
    REMOVEBAND();
    applyControls(SELECTMODE);
    if (ISVISIBLE())
        INVALIDATE();
    else
        SHOW();
}

void BINGO::EDITFORM()
{
    applyToolbar(TEXTMODE);
    edit_.LEDLAY = false;
    edit_.LTEDIT = true;
    edit_.NMODE = TEXTMODE;
    CONTEXTMENU(nullptr);
    applyControls(TEXTMODE);
    REMOVEBAND();
    if (ISVISIBLE())
        INVALIDATE();
    else
        SHOW();
    if (MULTIRICH* first = __GETFIRSTTEXTOBJECT()) {
        if (STANDARDSHELLWINDOW* shell = SHELLOWNER()) {
            if (shell->O_FACECB)
                shell->O_FACECB->ENABLE();
            if (shell->O_SIZECB)
                shell->O_SIZECB->ENABLE();
        }
        first->SETFOCUS();
        edit_.OSELEDIT = first;
        first->FORMATNOTIFY();
    }
}

bool BINGO::EDITBACK()
{
    if (!__ISBACKGROUND()) {
        if (model_.SLOTS.OUTOFOBJECTS()) {
            WARNINGBOX(this, QStringLiteral("Background can not be selected."),
                       QStringLiteral("No image objects available."));
            return false;
        }
        // A new background picture covers the canvas less 40 pixels on each side.
        ADDBACKGROUND();
    }
    applyControls(BACKGROUNDMODE);
    const int bg = model_.SLOTS.FIND([this](int n, const LAYOUTSLOTS::ENTRY& e) {
        return IsPlainPicture(CONTROLOF(n)) && IsBackgroundImage(e.SPEC);
    });
    applyToolbar(BACKGROUNDMODE);
    edit_.LEDLAY = true;
    edit_.LTEDIT = false;
    edit_.NMODE = BACKGROUNDMODE;
    REMOVEBAND();
    if (bg > 0)
        SETRECT(CONTROLOF(bg));
    // The status bar tells where the background picture is, not the object
    // selected before.
    if (edit_.ORECT)
        SHOWPOSITION();
    else
        showPositionText(QString());
    if (ISVISIBLE())
        INVALIDATE();
    else
        SHOW();
    return true;
}

void BINGO::FORMVIEW()
{
    applyToolbar(PREVIEWMODE);
    edit_.LEDLAY = false;
    edit_.LTEDIT = false;
    edit_.NMODE = PREVIEWMODE;
    CONTEXTMENU(nullptr);
    REMOVEBAND();
    applyControls(PREVIEWMODE);
    if (ISVISIBLE())
        INVALIDATE();
    else
        SHOW();
}
