// Saving the layout to layout.dbf under the name the save dialog confirms:
// the record of that name of the format the dialog asked about is
// overwritten (under its record lock), or, for a name the dialog found no
// layout of, a record is appended; the write checks both under its own lock
// and refuses a SAMPLE and a layout the user was not asked about (editor/
// core/layoutsave.h). The layout store gives what the model
// writes into it (layout/layoutstore.h), as one change of the record. A save that
// cannot write says so and fails, leaving layout.dbf and its memo file as
// they were, so a close that asked to save stays open. A layout holding a
// slot text that could not be read is not saved at all.
#include "editor/bingo.h"
#include "editor/dialogseam.h"
#include "editor/layoutdialogs.h"

#include "editor/core/layoutnames.h"
#include "editor/core/layoutsave.h"
#include "editor/core/opening.h"
#include "layout/layoutstore.h"
#include "platform/dbf/dbf.h"
#include "platform/dbf/memocheck.h"
#include "platform/disk/names.h"
#include "platform/sys/error.h"
#include "tables/tables.h"

#include <QDateTime>

#include <optional>

namespace {

bool Refuse(BINGO* w, const QString& text)
{
    WARNINGBOX(w, QStringLiteral("Layout not saved"), text);
    return false;
}

} // namespace

bool BINGO::SAVE()
{
    if (record_.CFORMAT.isEmpty() || !record_.OLSV)
        return false;
    if (!CanSave(record_.CFORMAT))
        return false;
    // A slot text that could not be read is held as empty: no save, over
    // the loaded record or under another name, writes it so.
    if (const QString unread = UnreadTextsRefusal(model_.SLOTS, disk::NameOf(DbMemoPath(record_.OLSV->FULLPATH())));
        !unread.isEmpty())
        return Refuse(this, unread);
    const SAVEANSWER answer =
        LayoutDialogSeam()->SAVENAME(this, QStringLiteral("Save this Bingo layout"), record_.CLAYOUT, record_.CFORMAT);
    if (answer.RESULT != 1)
        return false;
    const QString name = TrimBlanks(answer.CLAY);
    const QString key = LayoutNameKey(name);
    LAYOUTS& lsv = *record_.OLSV;
    // The save reports its own failure: an error of its writes goes to
    // "Layout not saved", never to the error box in the middle of the save.
    std::optional<ERRORCAPTURE> writing(std::in_place);
    auto fail = [&](const QString& text) {
        const QString told = writing->WITHCAUSE(text);
        writing.reset();
        return Refuse(this, told);
    };

    // The record is written whole or not at all: a field that cannot be
    // written leaves the record (and a record being appended: none is) and
    // the memo file as they were, and the window keeps its changes. Every
    // edit of an object has written the model: the record is the model's.
    int recno = 0;
    if (const QString failed = WriteLayoutRecord(lsv, record_.CFORMAT, key,
                                                 SaveLayoutValues(model_, QDateTime::currentDateTime()), loadedRecno_,
                                                 answer.RECNO, &recno);
        !failed.isEmpty())
        return fail(failed);
    edit_.LCHANGE = false;
    record_.CLAYOUT = name;
    CAPTION(CaptionAfterSave(model_.FORMAT.FODE, record_.CLAYOUT));
    // A size that cannot be read after the write keeps the layout from
    // being written over, as a SAMPLE is kept.
    record_.LLOCK = LookUpSampleLayout(lsv).STATE != LOOKED::ABSENT;
    lsv.COMMIT();
    // The window now holds the record it wrote: a view-only window that
    // saved under a new name edits that layout from now on.
    if (recno != loadedRecno_ && lsv.RLOCK(recno)) {
        loadedRecno_ = recno;
        record_.LVIEWONLY = false;
    }
    writing.reset();
    if (STANDARDSHELLWINDOW* shell = SHELLOWNER()) {
        shell->GETLAST5();
        if (TOOLBAR* tb = shell->GETTOOLBAR())
            tb->SHOW();
        applyToolbar(edit_.NMODE);
        // The rebuilt menu offers the Selection items again; this window is
        // still open.
        selectionItems(false);
        shell->SETRECENT();
    }
    return true;
}
