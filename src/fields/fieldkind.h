// The kinds of layout object, found by their kind letter (column 80 of the
// descriptor): "R" rich-text field, "I" image object, "D" rotatable-text
// field, "N" number field, "B" card grid.
//
// A kind builds the control that shows its object from the descriptor, hands
// the control its slot text and reads it back, and paints the object on the
// card canvas as it prints (the preview, on a surface whose y axis points up
// in design pixels) and into a printed form (y down, the canvas top at 0).
// The layout window owns the controls a kind builds: BUILD returns a window
// made with new, which the caller holds at once.
#pragma once

#include "editor/core/descriptor.h"

#include <QChar>
#include <QString>

class DC;
class WINDOW;
class FIELDHOST;

class FIELDKIND {
public:
    virtual ~FIELDKIND() = default;
    virtual QChar LETTER() const = 0;
    // Whether a control is of this kind.
    virtual bool OWNS(const WINDOW* control) const = 0;
    // Image objects are hit-tested and painted as pictures.
    virtual bool ISPICTURE() const { return false; }
    // The control of the object in slot `slot`, placed at the stored
    // geometry; nullptr for a blank descriptor. Made with new; disabled.
    virtual WINDOW* BUILD(FIELDHOST& host, const OBJECTSPEC& spec, int slot) const = 0;
    // Hands the control its slot text (the rich text, the picture file with
    // the descriptor's rotation, the rotatable text, the free-space picture).
    virtual void PUTTEXT(WINDOW* control, const OBJECTSPEC& spec, const QString& slotText) const = 0;
    // The slot text the control holds now (what a save writes); `held` is
    // the slot's text as loaded, kept where the control could not take it (a
    // picture or free-space picture whose file is missing keeps its name).
    virtual QString TEXTOF(const WINDOW* control, const QString& held) const = 0;
    // The object as it prints, on the canvas (y up, design pixels).
    virtual void PREVIEW(FIELDHOST& host, WINDOW* control, const OBJECTSPEC& spec, DC& dc) const = 0;
    // The object on a printed form (y down, the canvas top at 0).
    virtual void PRINT(FIELDHOST& host, WINDOW* control, const OBJECTSPEC& spec, DC& dc) const = 0;
};

// The kind of a letter, or of a control; nullptr for none.
const FIELDKIND* FieldKindOf(QChar letter);
const FIELDKIND* FieldKindOfControl(const WINDOW* control);

// The control's box on the card canvas (origin bottom-left, y up).
CANVASBOX ControlBox(const WINDOW* control);
