#include "sets/setmanager_dlg.h"

#include "sets/core/setmanager.h"
#include "sets/newcopy.h"
#include "shell/shellwindow.h"

namespace {

int warn(WINDOW* owner, const SETMESSAGE& m)
{
    return WARNINGBOX(owner, m.TITLE, m.TEXT);
}

SETMESSAGE addFailureMessage(const QString& told)
{
    return {QStringLiteral("Set not added"), told};
}

bool layoutWindowOpen()
{
    const STANDARDSHELLWINDOW* shell = OSHELL.GET();
    return shell && shell->CHILDFOUND(QStringLiteral("BINGO"));
}

} // namespace

SETCHOICE CHOOSESET(WINDOW* owner, const QString& current)
{
    SETCHOICE choice;
    OWNED<SELECTSET> dlg = MAKEOWNED<SELECTSET>(owner, current);
    dlg->SHOW();
    if (dlg.GETOBJECT() && dlg->RESULT() == 1) {
        choice.CHOSEN = true;
        choice.SID = dlg->SID.trimmed();
        choice.LNEW = dlg->LNEW;
    }
    return choice;
}

// ---------------------------------------------------------------------------

DLGSELECTSET::DLGSELECTSET(WINDOW* owner) : DIALOGWINDOW(owner, QStringLiteral("DlgSelectSet"), true)
{
    CAPTION(QStringLiteral("Select bingo set"));
}

SELECTSET::SELECTSET(WINDOW* oOwner, const QString& cCurrent) : DLGSELECTSET(oOwner)
{
    OLIST = CONTROLNAMED<LISTBOX>(QStringLiteral("LISTBOX1"));
    fillList();
    selectEntry(InitialSetEntry(LISTNAMES(), cCurrent));
    SID = OLIST ? OLIST->CURRENTITEM() : QString();
    if (OLIST)
        OLIST->SETFOCUS();
}

QStringList SELECTSET::LISTNAMES() const
{
    QStringList names;
    for (int i = 1; OLIST && i <= OLIST->ITEMCOUNT(); ++i)
        names << OLIST->GETITEM(i);
    return names;
}

// The list keeps its entries sorted itself; each set once, as the unique
// index "usets" gives them.
void SELECTSET::fillList()
{
    if (!OLIST)
        return;
    OLIST->CLEAR();
    QString fault;
    for (const QString& name : FillSetList(&fault))
        OLIST->ADDITEM(name, name);
    // A manager that could not read its list offers nothing that writes:
    // "&Add New" and "&Rename" would be checked against a list that is not
    // the table's, and "&Delete" has no set to delete.
    for (const char* button : {"PUSHBUTTON3", "PUSHBUTTON4", "PUSHBUTTON5"})
        if (auto* b = CONTROLNAMED<PUSHBUTTON>(QString::fromLatin1(button))) {
            if (fault.isEmpty())
                b->ENABLE();
            else
                b->DISABLE();
        }
    listRead_ = fault.isEmpty();
    // A table the list cannot be read from is told once per opening.
    if (!fault.isEmpty() && !faultTold_) {
        faultTold_ = true;
        warn(this, SetsTableFaultMessage(fault));
    }
}

void SELECTSET::selectEntry(int entry)
{
    if (OLIST)
        OLIST->CURRENTITEMNO(entry);
}

void SELECTSET::BUTTONCLICK(const CONTROLEVENT& e)
{
    DLGSELECTSET::BUTTONCLICK(e);
    const bool ended = OKCANCELCLICK(this, e, [this] {
        if (OLIST && OLIST->CURRENTITEMNO() > 0)
            SID = OLIST->CURRENTITEMVALUE();
        return true;
    });
    if (ended)
        return;
    const QString name = e.NAME.toUpper();
    if (name == QLatin1String("PUSHBUTTON3")) {
        rename();
    } else if (name == QLatin1String("PUSHBUTTON4")) {
        remove();
    } else if (name == QLatin1String("PUSHBUTTON5")) {
        addNew();
    }
}

void SELECTSET::LISTBOXSELECT(const CONTROLEVENT& e)
{
    DLGSELECTSET::LISTBOXSELECT(e);
    if (e.NAME.toUpper() == QLatin1String("LISTBOX1") && OLIST && OLIST->CURRENTITEMNO() > 0)
        SID = OLIST->CURRENTITEM();
}

void SELECTSET::LISTBOXCLICK(const CONTROLEVENT& e)
{
    DLGSELECTSET::LISTBOXCLICK(e);
    if (e.NAME.toUpper() != QLatin1String("LISTBOX1") || !OLIST)
        return;
    if (OLIST->CURRENTITEMNO() > 0)
        SID = OLIST->CURRENTITEM();
    ENDDIALOG(1);
}

void SELECTSET::addNew()
{
    if (!listRead_)
        return;
    OWNED<DLGNEWNAME> dlg = MAKEOWNED<DLGNEWNAME>(this);
    dlg->SHOW();
    if (!dlg.GETOBJECT() || dlg->RESULT() != 1 || dlg->CNEWNAME.trimmed().isEmpty())
        return;
    const QString name = dlg->CNEWNAME;
    const int type = dlg->NTYPE;
    dlg.RESET();
    if (!addSet(name, type))
        return;
    LNEW = true;
    if (OLIST && OLIST->CURRENTITEMNO() > 0)
        SID = OLIST->CURRENTITEMVALUE();
    ENDDIALOG(1);
}

void SELECTSET::ADDSET(const QString& cName, int nType)
{
    addSet(cName, nType);
}

// The five records of the new set, then the list refilled with the new set
// selected. False (after the one warning that tells why) when the set could
// not be written: the list and its selection then stay as they were, since
// the table holds no new set (a disk that refused the set would refuse the
// list's index file too).
bool SELECTSET::addSet(const QString& cName, int nType)
{
    QString told;
    if (!::ADDSET(cName, nType, &told)) {
        warn(this, addFailureMessage(told));
        return false;
    }
    fillList();
    const int found = FindSetEntry(LISTNAMES(), cName);
    selectEntry(found > 0 ? found : 1);
    return true;
}

void SELECTSET::rename()
{
    if (layoutWindowOpen()) {
        warn(this, CloseLayoutsMessage());
        ENDDIALOG(0);
        return;
    }
    if (!listRead_ || !OLIST || OLIST->CURRENTITEMNO() == 0)
        return;
    // Whether the set is a Standard set must be told: a look that could not
    // read refuses (the rename tests the mark again under its locks).
    if (const RECORDLOOK standard = LookUpStandardSetName(SID.trimmed()); standard.NOTREAD()) {
        warn(this, StandardUnknownMessage(true, standard.CAUSE));
        return;
    } else if (standard.FOUND()) {
        warn(this, StandardRenameMessage());
        return;
    }
    OWNED<DLGSETRENAME> dlg = MAKEOWNED<DLGSETRENAME>(this);
    dlg->SHOW();
    if (dlg.GETOBJECT() && dlg->RESULT() == 1) {
        const QString newName = dlg->CNEWNAME;
        dlg.RESET();
        RENAMESET(newName);
    }
}

void SELECTSET::RENAMESET(const QString& cNewName)
{
    const QString cOld = SID.trimmed();
    QString what;
    const RENAMERESULT result = ::RENAMESET(cOld, cNewName, &what);
    if (result != RENAMERESULT::RENAMED)
        warn(this, RenameFailureMessage(result, what));
    fillList();
    const int found = FindSetEntry(LISTNAMES(), result == RENAMERESULT::RENAMED ? cNewName : cOld);
    selectEntry(found > 0 ? found : 1);
    SID = OLIST ? OLIST->CURRENTITEM() : QString();
}

void SELECTSET::remove()
{
    if (!listRead_ || !OLIST || OLIST->CURRENTITEMNO() == 0)
        return;
    // Whether the set is a Standard set must be told: a look that could not
    // read refuses (the delete tests the mark again in its exclusive use).
    if (const RECORDLOOK standard = LookUpStandardSetName(SID.trimmed()); standard.NOTREAD()) {
        warn(this, StandardUnknownMessage(false, standard.CAUSE));
        return;
    } else if (standard.FOUND()) {
        warn(this, StandardDeleteMessage());
        return;
    }
    const SETMESSAGE q = DeleteQuestion();
    if (QUESTIONBOX(this, q.TITLE, q.TEXT, BUTTONOKAYCANCEL) == BOXREPLYOK)
        DELETESET();
}

void SELECTSET::DELETESET()
{
    const int nPos = OLIST ? OLIST->CURRENTITEMNO() : 0;
    QString why;
    if (::DELETESET(SID.trimmed(), &why) < 0)
        warn(this, DeleteFailureMessage(why));
    else if (!why.isEmpty())
        warn(this, DeletePackMessage(why));
    fillList();
    selectEntry(EntryAfterSetDelete(nPos, OLIST ? OLIST->ITEMCOUNT() : 0));
    SID = OLIST ? OLIST->CURRENTITEM() : QString();
}
