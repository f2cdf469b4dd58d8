// The layout window's rich-text and rotatable-text fields: adding them at the
// add point, the rich-text field menu's select-all, delete and background
// commands, the fields' focus changes (a field being edited is opaque) and
// link clicks, and the edit dialog of a rotatable text.
#include "editor/bingo.h"

#include "layout/descriptor.h"
#include "editor/core/opening.h"
#include "fields/core/textfields.h"
#include "fields/fieldkind.h"
#include "fields/rotatedialog.h"
#include "platform/sys/shellopen.h"
#include "render/object_text_controls.h"
#include "render/rich_field.h"

#include <algorithm>

void BINGO::registerTextCommands()
{
    struct ENTRY {
        const char* NAME;
        void (BINGO::*METHOD)();
    };
    static const ENTRY table[] = {
        {"ADDRTEXTFIELD", &BINGO::ADDRTEXTFIELD},
        {"ALLSELECT", &BINGO::ALLSELECT},
        {"CLEAR", &BINGO::CLEAR},
        {"BGCOLOR", &BINGO::BGCOLOR},
        {"BGCOLORCLEAR", &BINGO::BGCOLORCLEAR},
        {"ADDDESC270", &BINGO::ADDDESC270},
        {"ADDDESC90", &BINGO::ADDDESC90},
        {"DESCEDIT", &BINGO::DESCEDIT},
    };
    for (const ENTRY& e : table)
        registerCommand(QString::fromLatin1(e.NAME), e.METHOD);
}

// ---------------------------------------------------------------------------
// Rich-text fields

void BINGO::ADDRTEXTFIELD()
{
    const QPoint at = NewRichPlace(edit_.OADPOINT, model_.NENDX, model_.NTOPY, 0);
    const int n = model_.SLOTS.GETOPENLAYOUTNO();
    if (n > 0) {
        LAYOUTSLOTS::ENTRY& e = model_.SLOTS.AT(n);
        e.SPEC = NewRichSpec(at.x(), at.y());
        e.TEXT.clear();
        if (WINDOW* c = BUILDCONTROL(n)) {
            RESTACK();
            c->SHOW();
            c->DISABLE();
        }
    }
    // Marked changed also when no slot was free.
    edit_.LCHANGE = true;
}

void BINGO::ALLSELECT()
{
    if (auto* rich = dynamic_cast<MULTIRICH*>(edit_.OSELEDIT.GET()))
        rich->SETSELECTION(0, -1);
}

void BINGO::CLEAR()
{
    if (auto* rich = dynamic_cast<MULTIRICH*>(edit_.OSELEDIT.GET()))
        rich->CLEAR();
}

void BINGO::BGCOLOR()
{
    int r = 0, g = 0, b = 0;
    if (!COLORDIALOG(this, r, g, b))
        return;
    auto* rich = dynamic_cast<MULTIRICH*>(edit_.OSELEDIT.GET());
    if (!rich)
        return;
    if (const int n = __GETLAYOUTBYOBJECT(rich)) {
        edit_.LCHANGE = true;
        rich->BACKGROUND(r, g, b);
        rich->TRANSPARENTSTYLE(false);
        SetRichBackground(model_.SLOTS.AT(n).SPEC, RGBVALUE{r, g, b});
    }
    INVALIDATE();
}

void BINGO::BGCOLORCLEAR()
{
    auto* rich = dynamic_cast<MULTIRICH*>(edit_.OSELEDIT.GET());
    if (!rich)
        return;
    const int n = __GETLAYOUTBYOBJECT(rich);
    if (n > 0) {
        edit_.LCHANGE = true;
        LAYOUTSLOTS::ENTRY& e = model_.SLOTS.AT(n);
        SetRichBackground(e.SPEC, std::nullopt);
        // The new control takes the old one's rich text.
        e.TEXT = rich->VALUE();
        edit_.OSELEDIT = nullptr;
        endControl(rich);
        if (auto* c = dynamic_cast<MULTIRICH*>(BUILDCONTROL(n))) {
            RESTACK();
            c->SHOW();
            c->ENABLE();
            c->TRANSPARENTSTYLE(true);
            // The focus makes it the field being edited (and opaque while
            // it has the focus).
            c->SETFOCUS();
            if (edit_.LTEDIT && !edit_.LEDLAY)
                edit_.OSELEDIT = c;
        }
    }
    INVALIDATE();
}

void BINGO::CONTROLNOTIFY(const CONTROLEVENT& e)
{
    if (e.NOTIFY == NOTIFYSETFOCUS || e.NOTIFY == NOTIFYKILLFOCUS) {
        EDITFOCUSCHANGE(e, e.NOTIFY == NOTIFYSETFOCUS);
        return;
    }
    DATAWINDOW::CONTROLNOTIFY(e);
    if (e.NOTIFY == NOTIFYLINK) {
        // Only the link's own target opens, and only a web or mail address.
        auto* rich = dynamic_cast<RICHEDIT*>(e.CONTROL_);
        const QString target = rich ? LinkTarget(rich->CLICKEDLINK()) : QString();
        if (target.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive))
            OpenMailAddress(target);
        else if (!target.isEmpty())
            OpenWebAddress(target);
    }
}

void BINGO::EDITFOCUSCHANGE(const CONTROLEVENT& e, bool gotFocus)
{
    DATAWINDOW::CONTROLNOTIFY(e);
    CONTROL* c = e.CONTROL_;
    if (!c)
        return;
    if (gotFocus && c->ISVISIBLE() && !edit_.LEDLAY && edit_.LTEDIT)
        edit_.OSELEDIT = c;
    if (auto* rich = dynamic_cast<RICHEDIT20*>(c)) {
        // A field being edited is opaque; a field without a background colour
        // is transparent again when it loses the focus.
        if (!gotFocus && !rich->HASBACKGROUND())
            rich->TRANSPARENTSTYLE(true);
        else if (gotFocus)
            rich->TRANSPARENTSTYLE(false);
    }
}

// ---------------------------------------------------------------------------
// Rotatable-text fields

void BINGO::ADDDESCFIELD(const QString& flags)
{
    const QPoint at = NewDescPlace(edit_.OADPOINT, model_.NENDX, model_.NTOPY, 0);
    const int n = model_.SLOTS.GETOPENLAYOUTNO();
    if (n <= 0)
        return;
    LAYOUTSLOTS::ENTRY& e = model_.SLOTS.AT(n);
    e.SPEC = NewDescSpec(at.x(), at.y(), flags);
    e.TEXT = QStringLiteral("TEXT");
    if (WINDOW* c = BUILDCONTROL(n)) {
        RESTACK();
        c->SHOW();
        c->DISABLE();
    }
    edit_.LCHANGE = true;
}

void BINGO::ADDDESC270() { ADDDESCFIELD(QStringLiteral("CRD")); }
void BINGO::ADDDESC90() { ADDDESCFIELD(QStringLiteral("CLD")); }

void BINGO::DESCEDIT()
{
    auto* c = dynamic_cast<DECONTROL*>(edit_.OSELEDIT.GET());
    const int n = __GETLAYOUTBYOBJECT(c);
    if (!c || n <= 0)
        return;
    const OWNED<EDITDESC1> dlg = MAKEOWNED<EDITDESC1>(this, c->CTEXT);
    dlg->SHOW();
    // Cancel hands back the text it was given, and still marks the change.
    edit_.LCHANGE = true;
    model_.SLOTS.AT(n).TEXT = dlg->CTEXT;
    c->CTEXT = dlg->CTEXT;
    c->INVALIDATE();
    const CANVASBOX b = ControlBox(c);
    REPAINTBOUNDINGBOX(QRect(b.X, b.Y, b.W, b.H));
}
