// The new-set and rename dialogs of the set manager.
#include "sets/core/setmanager.h"
#include "sets/newcopy.h"
#include "sets/setmanager_dlg.h"

namespace {

// True only when a radio button of that name exists and is pressed; a name with no control behind
// it counts as not pressed.
bool pressed(const WINDOW* w, const char* name)
{
    const auto* b = w->CONTROLNAMED<RADIOBUTTON>(QString::fromLatin1(name));
    return b && b->PRESSED();
}

// "&OK" of a name dialog over the set manager's list: true, and the trimmed
// name, when the name is neither listed nor empty.
bool acceptListName(WINDOW* dialog, const SELECTSET* manager, QString* name)
{
    // The typed name is checked against the names the list shows now; with no manager the check
    // runs against an empty list.
    const QString typed = TYPEDNAME(dialog);
    const QStringList listed = manager ? manager->LISTNAMES() : QStringList();
    if (!NAMEACCEPTED(dialog, CheckListName(listed, typed)))
        return false;
    *name = typed.trimmed();
    return true;
}

} // namespace

DLGNEWNAME::DLGNEWNAME(SELECTSET* owner)
    : DIALOGWINDOW(owner, QStringLiteral("DlgNewName"), true), manager_(owner)
{
    CAPTION(QStringLiteral("Name a new set"));
    SETUPNAMEEDIT(this);
    // The second type starts pressed, so an OK with no other choice gives TEXTONLY.
    if (auto* text = CONTROLNAMED<RADIOBUTTON>(QStringLiteral("RADIOBUTTON2")))
        text->PRESSED(true);   // releases the other three
}

void DLGNEWNAME::BUTTONCLICK(const CONTROLEVENT& e)
{
    DIALOGWINDOW::BUTTONCLICK(e);
    OKCANCELCLICK(this, e, [this] {
        // The name is checked first: the type buttons are only read once the name is accepted.
        if (!acceptListName(this, manager_, &CNEWNAME))
            return false;
        // When no button is found pressed, NTYPE keeps its earlier value.
        if (pressed(this, "RADIOBUTTON1"))
            NTYPE = ANYCOMBINATION;
        else if (pressed(this, "RADIOBUTTON2"))
            NTYPE = TEXTONLY;
        else if (pressed(this, "RADIOBUTTON3"))
            NTYPE = IMAGESONLY;
        else if (pressed(this, "RADIOBUTTON4"))
            NTYPE = TEXTANDIMAGES;
        return true;
    });
}

// ---------------------------------------------------------------------------

DLGSETRENAME::DLGSETRENAME(SELECTSET* owner)
    : DIALOGWINDOW(owner, QStringLiteral("DlgSetRename"), true), manager_(owner)
{
    CAPTION(QStringLiteral("Rename a set"));
    SETUPNAMEEDIT(this);
}

void DLGSETRENAME::BUTTONCLICK(const CONTROLEVENT& e)
{
    DIALOGWINDOW::BUTTONCLICK(e);
    // Only the name is asked for here; the selected set's own name is among LISTNAMES, so entering
    // it unchanged is checked like any other listed name.
    OKCANCELCLICK(this, e, [this] { return acceptListName(this, manager_, &CNEWNAME); });
}
