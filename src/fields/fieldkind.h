// The kinds of layout object as the painting and the window see them. The
// table of kinds (layout/kindtable.h) finds a kind by its letter (column 80
// of the descriptor): "D" rotatable-text field, "N" number field, "R"
// rich-text field, "B" card grid, "I" image object. Each kind is one file of
// this module that defines its FIELDKIND and its KINDCONTROL and a function
// giving both (FIELDKINDENTRY); one line of kindlist.cpp puts them into the
// table. A kind of a test's own goes in with AddFieldKind.
//
// FIELDKIND is the model's side of a kind (LAYOUTKIND) with its painter: the
// one painter of its objects, from the layout model alone, on the card
// canvas as it prints (the preview), beneath a frame picture (the underlay)
// and on a printed form. KINDCONTROL (kindcontrol.h) is the window's side:
// it builds the control that shows the object, hands the control its slot
// text and reads it back. The preview draws each object with the printed
// form's geometry, at the canvas's scale (SelectFormMapping), with sample
// contents where the form has the run's (a sample number, the grid's sample
// board); only the background picture as SELECT MODE shows it keeps a place
// of its own. The paintings that call a kind (the canvas, the frame picture,
// the form) only keep the order of the layers and call PaintObject, which
// finds the slot's kind in the table.
#pragma once

#include "fields/kindcontrol.h"
#include "layout/descriptor.h"
#include "layout/kindtable.h"
#include "layout/layoutslots.h"
#include "layout/layerorder.h"
#include "tables/boardshape.h"

#include <QChar>
#include <QHash>
#include <QList>
#include <QSize>
#include <QString>

#include <array>
#include <memory>
#include <optional>
#include <vector>

class DC;
class CARDOWNER;
class LAYOUTDOC;
class METAFILE;

// What a painting is for, and so the surface it draws on:
//   PREVIEW   the layout window's canvas in PREVIEW MODE (design pixels,
//             origin at the canvas's bottom-left, y up);
//   UNDERLAY  the canvas a frame picture composes beneath itself (design
//             pixels, y down, the canvas top at row 0);
//   PRINT     a printed form (display pixels, y down, the card's top at 0).
enum class PAINTPURPOSE { PREVIEW, UNDERLAY, PRINT };

// Parts of a form that stay the same for a whole print run (a rich-text
// title, a picture), recorded once by the painter that draws them and played
// on every form, kept by slot. The run owns them (the print run's state keeps
// them from its start to its end); none is recorded yet.
struct PAINTRECORDS {
    QHash<int, std::shared_ptr<const METAFILE>> BYSLOT;
};

// What a printed form reads of the print run that composes it.
class PAINTRUN {
public:
    virtual ~PAINTRUN() = default;
    // The serial of the form; the serial-start text as the operator typed
    // it; the run's shuffled pool of random numbers.
    virtual int SERIAL() const = 0;
    virtual QString NSTART() const = 0;
    virtual const QList<qint64>& POOL() const = 0;
    // The set in use, from which the card grids' items come.
    virtual const CARDOWNER& SET() const = 0;
    // Deals the next board of the run's board queue for a card grid: true
    // with the board's 25 values, or none when the queue is at its end (an
    // empty card); false when no card is drawn (the run was cancelled, or
    // the board could not be dealt: the run then says why).
    virtual bool NEXTBOARD(std::optional<BOARD>& board) = 0;
    // The run's recorded parts; none when the run keeps none.
    virtual PAINTRECORDS* RECORDS() { return nullptr; }
};

// One object to paint: slot SLOTNO of the layout model, whose descriptor
// (its box from the geometry, its kind's columns), slot text, rich text,
// picture file and set in use are all a painter reads.
struct PAINTJOB {
    PAINTPURPOSE PURPOSE = PAINTPURPOSE::PREVIEW;
    DC& SURFACE;
    const LAYOUTDOC& LAYOUT;
    int SLOTNO = 0;
    // The card canvas, NENDX x NTOPY design pixels.
    QSize CANVAS;
    // PRINT: the run composing the form.
    PAINTRUN* RUN = nullptr;
    // PREVIEW: the background picture as SELECT MODE shows it (one pixel
    // higher, 2 pixels taller when stretched) instead of as it prints.
    bool SELECTBACKGROUND = false;

    int NTOPY() const { return CANVAS.height(); }
    // The slot's descriptor, its box on the canvas (design pixels, y up) and
    // its slot entry.
    const OBJECTSPEC& SPEC() const;
    CANVASBOX BOX() const;
    const LAYOUTSLOTS::ENTRY& ENTRY() const;
};

class FIELDKIND : public LAYOUTKIND {
public:
    // Paints the object of the job's slot for the job's purpose, from the
    // layout model alone.
    virtual void PAINT(const PAINTJOB& job) const = 0;
};

// A kind and its control, as one line of the table puts them in; control
// none for a kind without a control of its own.
struct FIELDKINDENTRY {
    const FIELDKIND& KIND;
    const KINDCONTROL* CONTROL = nullptr;
};

// Puts the kind into the table of kinds and its control beside it; false
// (nothing added) when the letter is taken.
bool AddFieldKind(const FIELDKINDENTRY& entry);

// The kinds' controls beside the table of kinds, in the order they were
// added. AddFieldKind fills it and the look-ups of kindcontrol.h read it; the
// only other hand on it is the test support's (class TestKinds,
// support/kinds.h), which takes a test's own kind and control out again.
class KINDCONTROLS {
    friend class TestKinds;
    friend bool AddFieldKind(const FIELDKINDENTRY& entry);
    friend const KINDCONTROL* KindControlOf(QChar letter);
    friend const KINDCONTROL* KindControlOfControl(const WINDOW* control);
    static std::vector<const KINDCONTROL*>& ENTRIES();
};

// The kind of a letter (the table's), of a descriptor (none for a blank
// one), of a table entry; nullptr for none.
const FIELDKIND* FieldKindOf(QChar letter);
const FIELDKIND* FieldKindOf(const OBJECTSPEC& spec);
const FIELDKIND* FieldKindOf(const LAYOUTKIND* kind);

// Paints the object of the job's slot by the painter of its kind; nothing
// for a free slot or a letter of no kind.
void PaintObject(const PAINTJOB& job);
