// What a print run takes: the layout model it prints (the 42 slots with their
// descriptors, texts, rich texts and picture files, the canvas, the set in
// use), the typed format record, the run's state (counters, random pool,
// board queue) and the set's answers. The window's side of a run (the owner
// of the dialogs and the abort box, its switch to PREVIEW MODE, where the
// printer adjustments are kept) is a PRINTHOST, reached through HOST() and
// absent when no window asked for the run. The run's settings (quantity,
// serial start, random range) come from the print dialog as a PRINTORDER.
// Nothing here reads a window: LAYOUTPRINT prints a model that no window
// shows.
//
// The form composition (METAGET) is the printing subsystem's own, each object
// drawn by the painter of its kind; a source may override it.
#pragma once

#include "platform/draw/draw.h"
#include "tables/formatrecord.h"

#include <QList>
#include <QSize>
#include <QString>

class WINDOW;
class LAYOUTDOC;
struct PRINTRUNSTATE;

// The window's side of a run it asked for.
class PRINTHOST {
public:
    virtual ~PRINTHOST() = default;
    // The owner of the print dialogs, the abort box and the status text.
    virtual WINDOW* DIALOGOWNER() = 0;
    // The switch to PREVIEW MODE before every printer job.
    virtual void FORMVIEW() {}
    // Saves the record's printer adjustments (SDEV, XDEV, YDEV) into the
    // format's record of formats.dbf.
    virtual void UPFORMAT() {}
    // The format id the layout names when formats.dbf does not hold it (the
    // window opened without a format record); empty when the record was read.
    virtual QString MISSINGFORMAT() const { return {}; }
    // Whether the set was changed since the window opened (read and cleared
    // by the board-source dialogs).
    virtual bool LSETCHANGE() const { return false; }
    virtual void LSETCHANGE(bool on) { (void)on; }
    // The memo file the layout's slot texts were read from (named when a
    // text that was not read refuses a print).
    virtual QString LAYOUTMEMO() const { return QStringLiteral("layout.dbt"); }
    // How the window reads a set that could not be read again.
    virtual QString SETREADAGAIN() const { return QStringLiteral("Select Set (in SELECT MODE) reads it again."); }
};

class PRINTSOURCE {
public:
    virtual ~PRINTSOURCE() = default;

    // The layout model the forms are composed from.
    virtual const LAYOUTDOC& DOCUMENT() const = 0;

    // The window's side of the run; none for a run that no window asked for.
    virtual PRINTHOST* HOST() { return nullptr; }

    // The layout's format record: the form origins, sheet and form sizes,
    // forms per sheet, description and the printer adjustments, which the
    // print dialogs change when the user keeps new ones with the format.
    virtual FORMATRECORD& FORMAT() = 0;
    const FORMATRECORD& FORMAT() const { return const_cast<PRINTSOURCE*>(this)->FORMAT(); }

    // The set in use, read from the model: complete, its box count when
    // incomplete (NSETBOXES), the group-set flag, the usable items of column
    // 1 to 5.
    virtual bool LSETCOMPLETE() const;
    virtual int NSETBOXES() const;
    // The usable items the set holds, as read (a missing column holds none,
    // although the model keeps the items it had there).
    virtual int NSETITEMS() const;
    bool LGROUPSET() const;
    int COLUMNITEMS(int column) const;

    // The card canvas (design pixels), read from the model.
    QSize CANVAS() const;

    // The layout's questions, answered by the model's slots: card grids on
    // it, a random-number field, a serial-number field.
    virtual int __GETNUMBOARDS() const;
    virtual bool __ISRAND() const;
    virtual bool __ISNUM() const;

    // The shuffle of the run's random pool (SHAKE): the pool, filled with the
    // range in ascending order, is shuffled in place; top is the range's
    // upper bound, count the pool's length.
    virtual void SHAKE(QList<qint64>& pool, qint64 top, int count);

    // The run's state: counters, random pool, board queue.
    virtual PRINTRUNSTATE& PRINTSTATE() = 0;

    // One composed form for the serial, or none when it cannot be made.
    virtual HMETAFILE METAGET(int serial);
};

// The owner of a run's dialogs, abort box and status text: the host's window,
// none without a host.
WINDOW* RunOwner(PRINTSOURCE& source);

// A run's input: the layout model with its format record, the run's state,
// and the window's side when a window asked for the run (none: the run shows
// no dialog owner, keeps no adjustments and switches no view).
class LAYOUTPRINT : public PRINTSOURCE {
public:
    LAYOUTPRINT(LAYOUTDOC& layout, PRINTRUNSTATE& state, PRINTHOST* host = nullptr);

    const LAYOUTDOC& DOCUMENT() const override { return layout_; }
    PRINTHOST* HOST() override { return host_; }
    FORMATRECORD& FORMAT() override;
    PRINTRUNSTATE& PRINTSTATE() override { return state_; }

private:
    LAYOUTDOC& layout_;
    PRINTRUNSTATE& state_;
    PRINTHOST* host_;
};
