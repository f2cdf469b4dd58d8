// The kinds of layout object, found by their kind letter (column 80 of the
// descriptor): "R" rich-text field, "I" image object, "D" rotatable-text
// field, "N" number field, "B" card grid.
//
// A kind builds the control that shows its object from the descriptor, hands
// the control its slot text and reads it back, and is the one painter of its
// objects: on the card canvas as it prints (the preview), beneath a frame
// picture (the underlay) and on a printed form. The preview draws each object
// with the printed form's geometry, at the canvas's scale (SelectFormMapping),
// with sample contents where the form has the run's (a sample number, the
// grid's sample board); only the background picture as SELECT MODE shows it
// keeps a place of its own. The paintings that call a kind (the canvas, the
// frame picture, the form) only keep the order of the layers.
// The layout window owns the controls a kind builds: BUILD returns a window
// made with new, which the caller holds at once.
#pragma once

#include "layout/descriptor.h"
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

class DC;
class WINDOW;
class FIELDHOST;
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
    // Paints the object of the job's slot for the job's purpose, from the
    // layout model alone; nothing for a slot of another kind.
    virtual void PAINT(const PAINTJOB& job) const = 0;
    // Which of the printed form's layers the object of a descriptor of this
    // kind takes part in.
    virtual FORMOBJECT FORMKIND(const OBJECTSPEC& spec) const = 0;
};

// The kind of a letter, or of a control; nullptr for none.
// A slot's object is painted by the kind of its descriptor's letter (column
// 80); FieldKindOfControl serves what starts from a control (a press, a drop).
const FIELDKIND* FieldKindOf(QChar letter);
const FIELDKIND* FieldKindOfControl(const WINDOW* control);

// The control's box on the card canvas (origin bottom-left, y up).
CANVASBOX ControlBox(const WINDOW* control);
