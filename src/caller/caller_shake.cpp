// The caller: shaking and picking. The shake runs on a system timer of
// 6 ms that belongs to no window; its callback reaches the window only
// through OCALLER, and does nothing once the caller is gone.
#include "caller/caller.h"

#include "platform/gui/systimer.h"
#include "platform/sys/shuffle.h"
#include "platform/sys/sys.h"

namespace {

constexpr int kShakeInterval = 6;   // milliseconds

// The timer's callback: one tick of the open caller.
void __BC1TIMERPROC()
{
    if (BINGOCALLER* caller = OCALLER.GET())
        caller->NEWVALUE();
}

} // namespace

void BINGOCALLER::STOPTIMER()
{
    KILLSYSTEMTIMER(PTRTIMER);
    PTRTIMER = 0;
}

void BINGOCALLER::SHAKEBUTTON()
{
    STOPTIMER();
    // An empty list beeps only when it was read so: calls that could not
    // be read are read again by this Shake.
    if (SHAKE.ACALL.isEmpty() && SHAKE.UNREAD.isEmpty()) {
        BEEP();
        return;
    }
    RATTLE();
}

void BINGOCALLER::RATTLE()
{
    CALLSREAD read = _GETCALLARRAY();
    if (!read.isRead()) {
        // Not read is not "all called": nothing is called, the user is told
        // why, and the next Shake reads the calls again.
        SHAKE.ACALL.clear();
        SHAKE.LRUNNING = false;
        SHAKE.UNREAD = read.cause();
        LASTERROR = ShakeUnreadText(read.cause());
        ERRORBOX(this, QStringLiteral("Bingo Caller"), LASTERROR);
        return;
    }
    SHAKE.UNREAD.clear();
    QList<int> calls = *read.RECORDS();
    if (calls.isEmpty()) {
        SHAKE.ACALL.clear();
        BEEP();
        return;
    }
    RandSeed(ClockSeed());
    _SHAKEARRAY(calls);
    StartShake(SHAKE, calls);
    PTRTIMER = SETSYSTEMTIMER(kShakeInterval, __BC1TIMERPROC);
}

void BINGOCALLER::NEWVALUE()
{
    if (const int rec = ShakeTick(SHAKE))
        SHOWPICK(rec);
}

void BINGOCALLER::PICKBUTTON()
{
    if (!SHAKE.LRUNNING)
        return;
    // A pick before the shake's first tick has shown nothing: it waits for
    // the first tick rather than take a box the user has not seen.
    const int rec = PickedRecord(SHAKE);
    if (rec == 0)
        return;
    STOPTIMER();
    SETPICKED(rec);
    SHAKE.LRUNNING = false;
    if (OCALLED)
        OCALLED->INVALIDATE();
}

void BINGOCALLER::SETPICKED(int recno)
{
    const QDateTime now = CLOCK()();
    const SESSIONRESULT r = WritePick(recno, NPICK + 1, now);
    if (r.OK) {
        ++NPICK;
    } else {
        // The box stays uncalled and takes part in later shakes.
        LASTERROR = r.ERROR;
        ERRORBOX(this, QStringLiteral("Bingo Caller"), r.ERROR);
    }
    UPLIST();
}

void BINGOCALLER::SHOWPICK(int recno)
{
    clearPanels();
    const SESSIONRECORD rec = ReadSessionRecord(recno);
    if (rec.COL < 1 || rec.COL > SETCOLUMNCOUNT || rec.ROW < 1 || rec.ROW > COLUMNBOXES)
        return;
    const SETCOLUMN& column = ACOLS[size_t(rec.COL - 1)];
    const SETBOX& header = column[0];
    const SETBOX& item = column[size_t(rec.ROW - 1)];
    if (!IsBlankText(header.TEXTSPEC) && !IsBlankText(header.TEXT))
        if ((OTEXT1 = BLOCKLOAD(header.TEXTSPEC, 1)))
            OTEXT1->TEXTVALUE(header.TEXT);
    if (!IsBlankText(item.TEXTSPEC) && !IsBlankText(item.TEXT))
        if ((OTEXT2 = BLOCKLOAD(item.TEXTSPEC, 2)))
            OTEXT2->TEXTVALUE(item.TEXT);
    if (!IsBlankText(header.IMAGESPEC) && !IsBlankText(header.IMAGEFILE))
        OIMAG1 = IMAGELOAD(header.IMAGESPEC, 1, header.IMAGEFILE.trimmed());
    if (!IsBlankText(item.IMAGESPEC) && !IsBlankText(item.IMAGEFILE))
        OIMAG2 = IMAGELOAD(item.IMAGESPEC, 2, item.IMAGEFILE.trimmed());
    if (OTEXT1)
        OTEXT1->SHOW();
    if (OTEXT2)
        OTEXT2->SHOW();
    if (OIMAG1)
        OIMAG1->SHOW();
    if (OIMAG2)
        OIMAG2->SHOW();
}

void BINGOCALLER::clearPanels()
{
    OTEXT1.RESET();
    OTEXT2.RESET();
    OIMAG1.RESET();
    OIMAG2.RESET();
}
