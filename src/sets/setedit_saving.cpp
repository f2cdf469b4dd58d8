// The set editor's Save, Copy to new set and box format to blank boxes, and
// the two box tests the box editor and the copy ask.
#include "sets/setedit.h"

#include "platform/sys/error.h"
#include "platform/sys/sys.h"
#include "sets/newcopy.h"
#include "shell/core/shelldefs.h"

void BINGOSET::SAVE()
{
    SAVE(false);
}

bool BINGOSET::SAVE(bool noQuestion)
{
    // Columns that are not a set read whole are never written over it.
    if (!readWhole_) {
        ShowWarning(QStringLiteral("Set not saved"),
                    QStringLiteral("The set was not read whole from bsets.dbf; nothing was written."));
        return false;
    }
    if (!noQuestion
        && QUESTIONBOX(this, QStringLiteral("Save set"), QStringLiteral("Save all changes to this Bingo set?"),
                       BUTTONOKAYCANCEL) != BOXREPLYOK)
        return true;
    // A set that could not be written whole has been reported; the window
    // keeps its changes (and the close question stays open). The columns go
    // over the set's records only while these hold what the window read or
    // last saved: a set saved at another workstation since, or another set
    // that took the name, is written over only on the user's word, and then
    // only while it still holds what was found when the question was asked
    // (a change meanwhile asks again). The question comes with no lock held.
    SETSAVE saved = SAVESET(readName_, readRecords_, ACOLS, readColumns_, &readStamp_);
    while (saved.STATE == SETSAVED::CHANGED) {
        if (QUESTIONBOX(this, SetChangedTitle(), SetChangedText(readName_, saved), BUTTONYESNO) != BOXREPLYYES)
            return false;
        const SETSTAMP found = saved.STAMP;
        saved = SAVESET(readName_, saved.RECORDS, ACOLS, saved.FOUND, &found);
    }
    if (!saved)
        return false;
    // What was written is what the window has read now.
    readRecords_ = saved.RECORDS;
    readColumns_ = ACOLS;
    readStamp_ = saved.STAMP;
    BEEP();
    return true;
}

void BINGOSET::COPYSET()
{
    if (!_ISCOMPLETE()) {
        const QString cause = UnusableBoxCause(ACOLS);
        WARNINGBOX(this, QStringLiteral("Set is incomplete"),
                   QStringLiteral("Can not copy incomplete set")
                       + (cause.isEmpty() ? QString()
                                          : QStringLiteral("\n\nA picture of the set cannot be looked at: %1").arg(cause)));
        return;
    }
    const QString name = NEWNAMEASKER()(this).trimmed();
    if (name.isEmpty())
        return;
    // The new set's five records are appended and written first; the window
    // takes the new name only when all of them stand.
    const COPYRESULT copy = ::COPYSET(name, ACOLS);
    if (!copy.OK)
        return;
    // The copy stands; a read-back of it that failed is never taken for an
    // empty set: the window stays on the set it had.
    const SETCOLUMNS* read = copy.SET.READCOLUMNS();
    if (!read) {
        ShowWarning(QStringLiteral("Set copied"),
                    TextWithCause(QStringLiteral("The set was copied to \"%1\" in bsets.dbf, but the copy could not be "
                                                 "read back, so the set window stays on the set \"%2\".")
                                      .arg(copy.CSETN.trimmed(), CSETN.trimmed()),
                                  copy.SET.CAUSE));
        return;
    }
    CSETN = copy.CSETN.trimmed();
    ACOLS = *read;
    readWhole_ = true;
    readName_ = copy.SET.SETN;
    readRecords_ = copy.SET.RECORDS;
    readColumns_ = *read;
    readStamp_ = copy.SET.STAMP;
    XSIZE = copy.SET.XSIZE;
    LLOCK = copy.SET.LLOCK;
    if (TOOLBAR* bar = TOOLBAR_()) {
        if (LLOCK)
            bar->DISABLEITEM(cmd::SAVE);
        else
            bar->ENABLEITEM(cmd::SAVE);
    }
    CAPTION(QStringLiteral("Bingo set - ") + CSETN);
}

void BINGOSET::SETFORM(const QString& textSpec, const QString& imageSpec)
{
    LCHANGE = true;
    ::SETFORM(ACOLS, textSpec, imageSpec);
    // Every box's picture control is made anew; the old one goes first.
    buildPictures();
}

bool BINGOSET::_ISCOMPLETE() const
{
    return ::_ISCOMPLETE(ACOLS);
}

bool BINGOSET::_ISEMPTYBOX() const
{
    return ::_ISEMPTYBOX(ACOLS);
}
