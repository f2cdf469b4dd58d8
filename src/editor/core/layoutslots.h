// The 42 layout slots of a layout window (its ALAYOUT): each slot holds an
// object descriptor, the object's control (or none) and the slot text. Slot
// order is stacking order, slot 1 in front.
//
// The model never touches a control: it only keeps the window's pointer with
// its slot, so that reordering and compression move the control along. The
// window builds, shows and destroys the controls.
#pragma once

#include "editor/core/descriptor.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>

class RICHDOC;
class WINDOW;

// A layout record's slot fields: OB1..OB42 and OT1..OT42 (index n - 1).
struct LAYOUTFIELDS {
    QStringList OB;
    QStringList OT;
};

// What the save reads of a slot's control: its box on the canvas and the slot
// text it holds (the picture file, the rotatable text, the rich text, the card
// grid's free-space picture + CR LF + header font; empty for a number field).
struct CONTROLVIEW {
    CANVASBOX BOX;
    QString TEXT;
};

// The slot numbers whose controls a pass builds, in the order of building.
struct BUILDPASSES {
    QList<int> TEXTS;     // "D" rotatable texts and "N" number fields
    QList<int> RICH;      // "R" rich-text fields
    QList<int> BOARDS;    // "B" card grids (after the set is bound)
    QList<int> IMAGES;    // "I" image objects
};

class LAYOUTSLOTS {
public:
    static constexpr int COUNT = 42;

    struct ENTRY {
        OBJECTSPEC SPEC;
        WINDOW* CONTROL = nullptr;
        QString TEXT;
        // The rich text of a rich-text field (the layout model's; its control
        // shows it); none for the other kinds.
        std::shared_ptr<RICHDOC> RICH;
        // The picture file the object uses, as found (a picture's file, a
        // card grid's free-space picture); the stored name when no file was
        // found. Empty for the other kinds.
        QString FILE;
        // A card grid's sample board as its control dealt it: for each of
        // the 25 squares the place of its item in its column of the set in
        // use (0-based), -1 for a square without one; empty when the grid
        // has dealt none (the preview then deals its own).
        QList<int> SAMPLE;
        // Blank descriptor: the slot can take a new object.
        bool ISFREE() const { return SPEC.ISBLANK(); }
    };

    LAYOUTSLOTS() = default;

    // Slot n, 1 to 42. Out of range is a broken soft check (CVD_CHECK); the
    // program then gets a free slot that is not stored.
    const ENTRY& AT(int n) const;
    ENTRY& AT(int n);
    bool VALID(int n) const { return n >= 1 && n <= COUNT; }

    // All 42 slots become free.
    void CLEAR();

    // Reads a layout record's OB and OT fields into the slots (no controls):
    // a blank descriptor gives a free slot; the slot text is OTn as stored for
    // "D" and "R", blank-trimmed for "B" and "I", empty for "N" and for any
    // other kind letter. Missing fields read as empty.
    void LOAD(const LAYOUTFIELDS& fields);

    // The first free slot, or 0; a failed search sets OUTOFOBJECTS.
    int GETOPENLAYOUTNO();
    bool OUTOFOBJECTS() const { return m_outOfObjects; }
    void SETOUTOFOBJECTS(bool v) { m_outOfObjects = v; }

    // Free slots (blank descriptor and no control) move to the end; the used
    // slots keep their order.
    void COMPRESSLAYOUT();

    // Slot n to the front (slot 1) or the back, then compression. False (and
    // nothing changes) when n is no slot.
    bool MOVETOFRONT(int n);
    bool MOVETOBACK(int n);

    // Deletes the object of slot n (when n is a slot): its descriptor becomes
    // blank, its text empty, its control none, OUTOFOBJECTS false. Then,
    // always, compression. Gives the control that was in the slot, for the
    // window to destroy.
    WINDOW* DELETEOBJECT(int n);

    // Every slot lets go of its control (a rebuild destroys them all and
    // builds new ones); gives the controls, slot 1 first, for the window to
    // destroy. Descriptors and texts stay.
    QList<WINDOW*> TAKECONTROLS();

    // The first slot, in slot order, for which test holds; 0 when none.
    int FIND(const std::function<bool(int n, const ENTRY&)>& test) const;
    // The slot holding the control, 0 when none (the window adds its own test
    // of visibility).
    int SLOTOF(const WINDOW* control) const;

    // Any slot whose control is a plain picture in layer "B".
    bool ISBACKGROUND() const;
    // The slots with a control that is a card grid.
    int GETNUMBOARDS() const;
    // Number fields with a control: any with column 75 "R" (ISRAND), any with
    // anything else there (ISNUM).
    bool ISNUM() const;
    bool ISRAND() const;

    // The order in which the layout loading builds the controls: rotatable
    // texts and number fields from slot 42 down, rich text from slot 1 up,
    // card grids from slot 1 up, images from slot 42 down.
    BUILDPASSES LOADPASSES() const;
    // The order of a rebuild: as the loading, but rotatable texts and number
    // fields from slot 1 up.
    BUILDPASSES RELOADPASSES() const;

    // The save: compresses, then gives OB and OT of all 42 slots. A slot with
    // a control has its geometry columns rewritten from the control's box
    // (blank-padded; the rewritten descriptor also stays in the slot) and
    // takes the control's text; a slot without a control is written as held.
    // view is asked only for slots that hold a control.
    LAYOUTFIELDS SAVEFIELDS(const std::function<CONTROLVIEW(const WINDOW*)>& view);

    // The release of a move or resize: the slot's geometry columns take the
    // control's new box (blank-padded). False when n is no slot.
    bool SETGEOMETRY(int n, const CANVASBOX& box);

private:
    std::array<ENTRY, COUNT> m_slots;
    bool m_outOfObjects = false;
};

// The slot text that the loading keeps for a descriptor's kind.
QString LoadedSlotText(const OBJECTSPEC& spec, const QString& stored);
