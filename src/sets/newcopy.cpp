/*
 * Asks for the name of a set's copy and holds the name checks its sibling dialogs share.
 * SETUPNAMEEDIT readies the edit and TYPEDNAME reads it. NAMEACCEPTED turns a NAMECHECK into a
 * warning or a beep and refocuses the field. DLGNEWCOPY's OK handler runs CheckCopyName and stores
 * the name only when it is accepted. ASKNEWCOPYNAME shows the dialog and copies that name out when
 * the result is 1.
 */
#include "sets/newcopy.h"

#include "tables/lookups.h"

void SETUPNAMEEDIT(WINDOW* dialog)
{
    if (auto* edit = dialog->CONTROLNAMED<SINGLELINEEDIT>(QStringLiteral("SINGLELINEEDIT1"))) {
        edit->LIMITTEXT(SETN_WIDTH);
        edit->SETFOCUS();
    }
}

QString TYPEDNAME(const WINDOW* dialog)
{
    const auto* edit = dialog->CONTROLNAMED<SINGLELINEEDIT>(QStringLiteral("SINGLELINEEDIT1"));
    return edit ? edit->TEXTVALUE() : QString();
}

namespace {

// After a refusal the user types the name again: the name field has the focus.
void focusNameEdit(WINDOW* dialog)
{
    if (auto* edit = dialog->CONTROLNAMED<SINGLELINEEDIT>(QStringLiteral("SINGLELINEEDIT1")))
        edit->SETFOCUS();
}

}  // namespace

bool NAMEACCEPTED(WINDOW* dialog, NAMECHECK check, const QString& cause)
{
    switch (check) {
    case NAMECHECK::UNREAD: {
        const SETMESSAGE m = NameUncheckedMessage(cause);
        WARNINGBOX(dialog, m.TITLE, m.TEXT);
        focusNameEdit(dialog);
        return false;
    }
    case NAMECHECK::TAKEN: {
        const SETMESSAGE m = DuplicateNameMessage();
        WARNINGBOX(dialog, m.TITLE, m.TEXT);
        focusNameEdit(dialog);
        return false;
    }
    case NAMECHECK::EMPTY:
        BEEP();
        focusNameEdit(dialog);
        return false;
    case NAMECHECK::FREE:
        break;
    }
    return true;
}

// ---------------------------------------------------------------------------

DLGNEWCOPY::DLGNEWCOPY(WINDOW* owner) : DIALOGWINDOW(owner, QStringLiteral("DlgNewCopy"), true)
{
    CAPTION(QStringLiteral("Name a new set"));
    SETUPNAMEEDIT(this);
}

bool DLGNEWCOPY::CHECKNAME() const
{
    const NAMECHECK check = CheckCopyName(TYPEDNAME(this));
    // EMPTY passes here; only a taken name or one whose check failed is refused.
    return check != NAMECHECK::TAKEN && check != NAMECHECK::UNREAD;
}

void DLGNEWCOPY::BUTTONCLICK(const CONTROLEVENT& e)
{
    // The base handler runs first; the lambda's false result refuses the OK.
    DIALOGWINDOW::BUTTONCLICK(e);
    OKCANCELCLICK(this, e, [this] {
        const QString typed = TYPEDNAME(this);
        QString cause;
        const NAMECHECK check = CheckCopyName(typed, &cause);
        if (!NAMEACCEPTED(this, check, cause))
            return false;
        // Stored trimmed, though CheckCopyName was given the untrimmed text.
        CNEWNAME = typed.trimmed();
        return true;
    });
}

bool ASKNEWCOPYNAME(WINDOW* owner, QString* name)
{
    OWNED<DLGNEWCOPY> dlg = MAKEOWNED<DLGNEWCOPY>(owner);
    dlg->SHOW();
    // An empty handle after SHOW counts as not accepted.
    if (!dlg.GETOBJECT() || dlg->RESULT() != 1)
        return false;
    if (name)
        *name = dlg->CNEWNAME;
    return true;
}
