// What a field kind reads of the layout window that holds it: the window the
// controls belong to, the card canvas, the slots, the set in use, the add
// point, and the window's repaint. The layout window implements it.
#pragma once

#include "layout/layoutslots.h"

#include <QPoint>
#include <QString>

#include <optional>

class WINDOW;
class CARDOWNER;

class FIELDHOST {
public:
    virtual ~FIELDHOST() = default;
    // The window that owns the object controls (their parent).
    virtual WINDOW* HOSTWINDOW() = 0;
    // Card canvas in design pixels (origin bottom-left, y upwards).
    virtual int CANVASWIDTH() const = 0;
    virtual int CANVASHEIGHT() const = 0;
    // The 42 layout slots.
    virtual LAYOUTSLOTS& SLOTS() = 0;
    // The set in use (the card grids deal from it).
    virtual CARDOWNER* SETINUSE() = 0;
    // Where the next object added from the canvas menu goes; none before
    // the first press.
    virtual std::optional<QPoint> ADDPOINT() const = 0;
    // The layout has changed.
    virtual void MARKCHANGED() = 0;
    // Repaints every object control (pictures first).
    virtual void REDRAWOBJECTS() = 0;
};
