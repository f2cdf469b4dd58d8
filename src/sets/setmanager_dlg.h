// The set manager SELECTSET: the one dialog through which a window chooses a
// bingo set (the layout window, the set editor and the caller), with its
// commands that add a new set (DLGNEWNAME), rename a set (DLGSETRENAME) and
// delete a set. What needs no window (the list, name checks, the writes to
// bsets.dbf and layout.dbf) is in sets/core/setmanager.h.
#pragma once

#include "platform/gui/gui.h"

#include <QString>
#include <QStringList>

#include <functional>

// What an opener gets back from the set manager.
struct SETCHOICE {
    bool CHOSEN = false;   // the dialog ended with 1
    QString SID;           // the chosen set's name, trimmed
    bool LNEW = false;     // the set was added in this dialog ("&Add New")
};

// The entry of every opener: shows the set manager modally over `owner` with
// the name of the set the owner holds (blank-padded or empty), reads the
// result and ends the dialog. Needs no set editor.
SETCHOICE CHOOSESET(WINDOW* owner, const QString& current);

// The one set choice of every opener (the layout window, the set editor and
// the caller); by default the set manager CHOOSESET. Tests plug in scripted
// choices.
using SETCHOOSER = std::function<SETCHOICE(WINDOW* owner, const QString& current)>;
SEAM<SETCHOOSER>& SetChooser();
// The set choice an opener asks for, through the chooser.
SETCHOICE ASKSET(WINDOW* owner, const QString& current);

// The dialog as the template "DlgSelectSet" builds it.
class DLGSELECTSET : public DIALOGWINDOW {
public:
    explicit DLGSELECTSET(WINDOW* owner);
};

class SELECTSET : public DLGSELECTSET {
public:
    // cCurrent: the opener's set name; its entry is selected when listed,
    // else the first entry.
    SELECTSET(WINDOW* oOwner, const QString& cCurrent);

    QString SID;                 // the selected set's name as listed (padded to 25)
    LISTBOX* OLIST = nullptr;    // LISTBOX1, a part of the dialog
    bool LNEW = false;           // true once "&Add New" has added a set

    void BUTTONCLICK(const CONTROLEVENT& e) override;
    void LISTBOXCLICK(const CONTROLEVENT& e) override;
    void LISTBOXSELECT(const CONTROLEVENT& e) override;

    // The writes behind the buttons, after their questions; each refills
    // the list and selects a set again.
    void ADDSET(const QString& cName, int nType);
    void RENAMESET(const QString& cNewName);
    void DELETESET();

    // The names the list shows, in its order.
    QStringList LISTNAMES() const;

private:
    bool addSet(const QString& cName, int nType);
    void fillList();
    void selectEntry(int entry);
    void addNew();
    void rename();
    void remove();
    bool faultTold_ = false;     // a sets table the list cannot come from was told
    bool listRead_ = false;      // the list is the table's: the commands that write are offered
};

// "Name a new set": the name and square type of a new set; the name must not
// be listed in the set manager (any letter case) and must not be empty.
class DLGNEWNAME : public DIALOGWINDOW {
public:
    explicit DLGNEWNAME(SELECTSET* owner);
    QString CNEWNAME;
    int NTYPE = 1;
    void BUTTONCLICK(const CONTROLEVENT& e) override;
private:
    SELECTSET* manager_;
};

// "Rename a set": the new name of the selected set, checked as the new-set
// dialog checks it (the set's own name counts as taken).
class DLGSETRENAME : public DIALOGWINDOW {
public:
    explicit DLGSETRENAME(SELECTSET* owner);
    QString CNEWNAME;
    void BUTTONCLICK(const CONTROLEVENT& e) override;
private:
    SELECTSET* manager_;
};
