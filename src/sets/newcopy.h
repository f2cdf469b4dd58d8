// The name of a copy of a set (DLGNEWCOPY, "Name a new set"), asked by the
// set editor's "&Copy to new set", and what the three name dialogs of the set
// library share.
#pragma once

#include "platform/gui/gui.h"
#include "sets/core/setmanager.h"

#include <QString>

// The copy's name must be free in bsets.dbf (no set of that name in any
// letter case, standard sets included) and not empty; a name whose check
// could not read bsets.dbf is not taken either (NameUncheckedMessage, with
// the cause). The dialog writes nothing; its opener makes the copy, which
// looks for the name again under its own lock.
class DLGNEWCOPY : public DIALOGWINDOW {
public:
    explicit DLGNEWCOPY(WINDOW* owner);
    QString CNEWNAME;          // the accepted name, trimmed
    bool CHECKNAME() const;    // true when the typed name is not taken and that could be told
    void BUTTONCLICK(const CONTROLEVENT& e) override;
};

// The entry of the set editor's copy: asks for the name over `owner`; true
// and the trimmed name when the dialog ended with "&OK".
bool ASKNEWCOPYNAME(WINDOW* owner, QString* name);

// What the name dialogs share: the edit SINGLELINEEDIT1 takes at most the 25
// characters of a set name and has the focus; "&OK" refuses a name in use
// with the warning "A set with that name already exists.", a name whose check
// could not be made with NameUncheckedMessage (the cause: `cause`) and an
// empty name with the error beep (the dialog stays open), and returns true
// when the name is accepted.
void SETUPNAMEEDIT(WINDOW* dialog);
QString TYPEDNAME(const WINDOW* dialog);
bool NAMEACCEPTED(WINDOW* dialog, NAMECHECK check, const QString& cause = QString());
