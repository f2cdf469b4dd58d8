// What the object controls read of the window that owns them (the layout
// window). The layout window implements these interfaces; the controls find
// them on their owner window with dynamic_cast.
#pragma once

#include "render/box_renderer.h"

#include <QList>
#include <QString>

class DC;
class WINDOW;

// The set in use, as the card grid deals from it.
class CARDOWNER {
public:
    virtual ~CARDOWNER() = default;
    // The five column headers (four-value set items).
    virtual QList<SETITEM> AHEAD() const = 0;
    // The usable items of column 1 to 5 (ACOL1 to ACOL5), at most 15.
    virtual QList<SETITEM> ACOL(int column) const = 0;
    // Group set flag; shuffles the 25 dealt items when true.
    virtual bool LGROUPSET() const { return false; }
};

// The layout as the frame picture control composes it.
class LAYOUTOWNER : public CARDOWNER {
public:
    // The slot whose object a control shows; 0 for none.
    virtual int SLOTOF(const WINDOW* control) const { (void)control; return 0; }
    // Card canvas size in design pixels.
    virtual int NENDX() const = 0;
    virtual int NTOPY() const = 0;
    // The slots whose objects lie beneath the frame picture control, in the
    // order they are drawn (the owner's layer order); none by default.
    virtual QList<int> UNDERLAY(const WINDOW* frame) const { (void)frame; return {}; }
    // Draws the object of a slot (a picture, a rotatable-text or a rich-text
    // field) as it lies beneath a frame picture, at its place on the canvas,
    // into a surface whose y axis points down (canvas pixels).
    virtual void PAINTUNDER(int slot, DC& dc) = 0;
};
