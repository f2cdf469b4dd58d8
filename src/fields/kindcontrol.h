// The window's side of a kind of layout object: the control that shows the
// object in the layout window. A kind's file defines it beside the kind
// (fieldkind.h) and the same line of the table of kinds (kindlist.cpp) puts
// both in. The layout window owns the controls a kind builds: BUILD returns
// a window made with new, which the caller holds at once.
#pragma once

#include "layout/descriptor.h"
#include "layout/kindmenus.h"
#include "layout/layoutslots.h"

#include <QChar>
#include <QString>

class WINDOW;
class FIELDHOST;
class CARDOWNER;

class KINDCONTROL {
public:
    virtual ~KINDCONTROL() = default;
    // The letter of the kind whose objects the control shows.
    virtual QChar LETTER() const = 0;
    // Whether a control is of this kind.
    virtual bool OWNS(const WINDOW* control) const = 0;
    // The control of the object in slot `slot`, placed at the stored
    // geometry; nullptr for a blank descriptor. Made with new; disabled.
    virtual WINDOW* BUILD(FIELDHOST& host, const OBJECTSPEC& spec, int slot) const = 0;
    // Hands the control its slot text (the rich text, the picture file with
    // the descriptor's rotation, the rotatable text, the free-space picture).
    virtual void PUTTEXT(WINDOW* control, const OBJECTSPEC& spec, const QString& slotText) const = 0;
    // The slot text the control holds now; `held` is the slot's text as
    // loaded, kept where the control could not take it (a picture or
    // free-space picture whose file is missing keeps its name).
    virtual QString TEXTOF(const WINDOW* control, const QString& held) const = 0;
    // What the model keeps of what the control made of its slot (the
    // picture file it found, the sample board a card grid dealt from the
    // set); nothing by default.
    virtual void SYNC(const WINDOW* control, LAYOUTSLOTS::ENTRY& entry, const CARDOWNER& set) const;
    // The slot text catches up with the control before every control is
    // built again (a rich text edited in place, a picture changed).
    virtual bool TEXTFOLLOWSCONTROL() const { return false; }
    // The canvas menus of the kind's objects (none by default).
    virtual KINDMENUS MENUS() const { return {}; }
    // The control takes typing in place: TEXT and PREVIEW MODE enable it.
    virtual bool TYPEDIN() const { return false; }
};

// The control side of a letter, or of a control; nullptr for none.
const KINDCONTROL* KindControlOf(QChar letter);
const KINDCONTROL* KindControlOfControl(const WINDOW* control);

// The control's box on the card canvas (origin bottom-left, y up).
CANVASBOX ControlBox(const WINDOW* control);
