// What the print run reads of a layout: the interface the layout window
// implements for its Print command, the print dialogs and the abort box.
//
// The layout itself is the layout model (DOCUMENT: the 42 slots with their
// descriptors, texts, rich texts and picture files, the canvas, the set in
// use), from which every form is composed; the set the card grids deal from
// and the canvas size also come through LAYOUTOWNER. This adds the format
// record, the set's kind, the number-field questions, the print-run state
// and the window's print hooks. The form composition (METAGET) is the
// printing subsystem's own, each object drawn by the painter of its kind; a
// source may override it.
#pragma once

#include "platform/draw/draw.h"
#include "render/object_owner.h"
#include "tables/formatrecord.h"

#include <QList>
#include <QString>
#include <QVariant>

class WINDOW;
class LAYOUTDOC;
struct PRINTRUNSTATE;

class PRINTSOURCE : public LAYOUTOWNER {
public:
    // The layout model the forms are composed from.
    virtual const LAYOUTDOC& DOCUMENT() const = 0;

    // The layout window: owner of the print dialog and the abort boxes.
    virtual WINDOW* PRINTWINDOW() = 0;

    // The layout's format record: the form origins, sheet and form sizes,
    // forms per sheet, description and the printer adjustments, which the
    // print dialogs change when the user keeps new ones with the format.
    virtual FORMATRECORD& FORMAT() = 0;
    const FORMATRECORD& FORMAT() const { return const_cast<PRINTSOURCE*>(this)->FORMAT(); }
    // The format id the layout names when formats.dbf does not hold it (the
    // window opened without a format record); empty when the record was read.
    virtual QString MISSINGFORMAT() const { return {}; }
    // Saves the record's printer adjustments (SDEV, XDEV, YDEV) into the
    // format's record of formats.dbf.
    virtual void UPFORMAT() = 0;

    // The set in use: complete, its box count when incomplete (NSETBOXES),
    // and whether the set was changed since the window opened (LSETCHANGE,
    // read and cleared by the board-source dialogs).
    virtual bool LSETCOMPLETE() const = 0;
    virtual int NSETBOXES() const = 0;
    virtual bool LSETCHANGE() const { return false; }
    virtual void LSETCHANGE(bool on) { (void)on; }

    // The layout's questions: card grids on it, a random-number field, a
    // serial-number field, a background picture.
    virtual int __GETNUMBOARDS() const = 0;
    virtual bool __ISRAND() const = 0;
    virtual bool __ISNUM() const = 0;
    virtual bool __ISBACKGROUND() const;

    // The shuffle of the run's random pool (SHAKE): the pool, filled with the
    // range in ascending order, is shuffled in place; top is the range's
    // upper bound, count the pool's length.
    virtual void SHAKE(QList<qint64>& pool, qint64 top, int count) = 0;

    // Draws the number field of a slot into a form for the serial (y down,
    // canvas pixels): the number kind's painter, with the run's serial-start
    // text and random pool. A layout standing in for a window may draw its own.
    virtual void METANUMBER(int slot, DC& dc, int serial);

    // The window's print-run state, and its switch to PREVIEW MODE before
    // every printer job.
    virtual PRINTRUNSTATE& PRINTSTATE() = 0;
    virtual void FORMVIEW() {}

    // One composed form for the serial, or none when it cannot be made.
    virtual HMETAFILE METAGET(int serial);
};
