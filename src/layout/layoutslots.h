// The 42 layout slots of a layout (its ALAYOUT): each slot holds an object
// descriptor, the slot text and what the object holds beside them (a rich
// text, the picture file it uses, a card grid's sample board). Slot order is
// stacking order, slot 1 in front.
//
// The slots hold no control: each object keeps a key of its own, which
// moves with it when the slots are reordered or compressed, and a window
// keeps its controls by that key. What the slots do by an object's kind (the
// slot text a loading keeps, the build passes, the counts a print run needs)
// they ask of the kind in the table of kinds (kindtable.h).
#pragma once

#include "layout/descriptor.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>

class RICHDOC;

// A layout record's slot fields: OB1..OB42 and OT1..OT42 (index n - 1).
// KEPTTEXTS: the slots (1 to 42) whose OT field a save does not write, so
// that it keeps what the record holds (OT gives the slot's text all the same).
struct LAYOUTFIELDS {
    QStringList OB;
    QStringList OT;
    QList<int> KEPTTEXTS = {};
};

// The slot numbers whose controls one pass builds, in the order of
// building; AFTERSET: the pass is built once the set in use is bound.
struct BUILDPASS {
    QList<int> SLOTS;
    bool AFTERSET = false;
    bool operator==(const BUILDPASS&) const = default;
};

class LAYOUTSLOTS {
public:
    static constexpr int COUNT = 42;

    // A key no entry has taken yet.
    static quint64 NEWKEY();

    struct ENTRY {
        // The object's key while the layout is held: every new entry takes
        // one of its own; a copy and a move keep it.
        quint64 KEY = NEWKEY();
        OBJECTSPEC SPEC;
        QString TEXT;
        // The slot text as the layout record held it (OTn), byte for byte;
        // empty for an object made since. A kind whose object is unchanged
        // writes it back as stored.
        QString STORED;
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
        // Why the slot text could not be read from the layout record (OTn);
        // empty when it was read. A text that was not read is held as empty,
        // but it is no empty text: the record keeps its text on disk, and a
        // save, which would write the empty one over it, is refused while the
        // object stands (it moves with its object; a deleted object's slot is
        // a new entry).
        QString UNREAD;
        // Blank descriptor: the slot can take a new object.
        bool ISFREE() const { return SPEC.ISBLANK(); }
    };

    LAYOUTSLOTS() = default;

    // Slot n, 1 to 42. Out of range is a broken soft check (CVD_CHECK); the
    // program then gets a free slot that is not stored.
    const ENTRY& AT(int n) const;
    ENTRY& AT(int n);
    bool VALID(int n) const { return n >= 1 && n <= COUNT; }

    // All 42 slots become free (each a new entry).
    void CLEAR();

    // Reads a layout record's OB and OT fields into the slots:
    // a blank descriptor gives a free slot; the slot text is what the
    // object's kind keeps of OTn (LoadedSlotText, kindtable.h), OTn as
    // stored for a letter of no kind (an object this program does not show,
    // written back as it was). Missing fields read as empty.
    void LOAD(const LAYOUTFIELDS& fields);

    // The first free slot, or 0; a failed search sets OUTOFOBJECTS.
    int GETOPENLAYOUTNO();
    bool OUTOFOBJECTS() const { return m_outOfObjects; }
    void SETOUTOFOBJECTS(bool v) { m_outOfObjects = v; }

    // Free slots (blank descriptor) move to the end, each a new entry; the
    // used slots keep their order.
    void COMPRESSLAYOUT();

    // Slot n to the front (slot 1) or the back, then compression. False (and
    // nothing changes) when n is no slot.
    bool MOVETOFRONT(int n);
    bool MOVETOBACK(int n);

    // Deletes the object of slot n (when n is a slot): the slot becomes a
    // new free entry, OUTOFOBJECTS false. Then, always, compression. True
    // when an object was deleted.
    bool DELETEOBJECT(int n);

    // The first slot, in slot order, for which test holds; 0 when none.
    int FIND(const std::function<bool(int n, const ENTRY&)>& test) const;
    // The slot holding the object of that key, 0 when none.
    int SLOTOFKEY(quint64 key) const;

    // Any slot holding a plain picture in layer "B".
    bool ISBACKGROUND() const;
    // The objects that deal a board of the run's queue on every form (the
    // card grids), as their kinds say.
    int GETNUMBOARDS() const;
    // Objects that print the form's serial (ISNUM), its random number
    // (ISRAND): the number fields, as their kinds say.
    bool ISNUM() const;
    bool ISRAND() const;

    // The order in which the layout loading builds the controls, one pass
    // per build order of the kinds (kindtable.h, BUILDORDER): rotatable
    // texts and number fields from slot 42 down, rich text from slot 1 up,
    // card grids from slot 1 up (after the set), images from slot 42 down.
    // Objects of no kind have no control.
    QList<BUILDPASS> LOADPASSES() const;
    // The order of a rebuild: as the loading, but each pass in the kind's
    // rebuild direction (rotatable texts and number fields from slot 1 up).
    QList<BUILDPASS> RELOADPASSES() const;

    // The release of a move or resize: the slot's geometry columns take the
    // object's new box (blank-padded). False when n is no slot.
    bool SETGEOMETRY(int n, const CANVASBOX& box);

private:
    std::array<ENTRY, COUNT> m_slots;
    bool m_outOfObjects = false;
};
