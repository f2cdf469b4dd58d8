// The caller: opening (the set of the session, the session table), the list
// of called items, the buttons, help and closing.
#include "caller/caller.h"

#include "platform/sys/shuffle.h"
#include "sets/core/setstore.h"
#include "tables/lookups.h"
#include "platform/dbf/dbquiet.h"
#include "printing/printoutput.h"
#include "platform/sys/error.h"
#include "tables/tables.h"
#include "sets/setmanager_dlg.h"
#include "shell/core/shelldefs.h"
#include "shell/quickhelp.h"
#include "shell/shellwindow.h"

WEAK<BINGOCALLER> OCALLER;

SEAM<BINGOCALLER::CLOCKFN>& BINGOCALLER::CLOCK()
{
    static SEAM<CLOCKFN> clock("CallerClock", [] { return QDateTime::currentDateTime(); });
    return clock;
}

BINGOCALLER::BINGOCALLER(WINDOW* owner)
    : DATAWINDOW(owner, QStringLiteral("BingoCaller"))
{
    // The opening reads bsets.dbf several times (the called-items board's
    // set, the set manager's list, the caller's set, the table check, the
    // session's refill): a damaged file is told once.
    const ERRORONCE opening;
    CAPTION(QStringLiteral("Bingo Caller"));
    OCALLED = new BINGOCALLED(this, 103);
    OCALLED->SHOW();
    registerCommand(QStringLiteral("QUICKHELP"), &BINGOCALLER::QUICKHELP);
    // The main tool bar's set choice reaches the active child that has the
    // command. A session runs over one set for its whole life: taking the
    // name alone would title the complete list with one set over the items
    // of another, so the choice is refused while the caller is open.
    registerCommand(QStringLiteral("SELECTSET"), &BINGOCALLER::refuseSetChoice);
    POSTINIT();
}

BINGOCALLER::~BINGOCALLER()
{
    STOPTIMER();
}

STANDARDSHELLWINDOW* BINGOCALLER::shell() const
{
    return dynamic_cast<STANDARDSHELLWINDOW*>(OWNER());
}

LISTBOX* BINGOCALLER::LIST() const
{
    return CONTROLNAMED<LISTBOX>(QStringLiteral("LISTBOX1"));
}

void BINGOCALLER::POSTINIT()
{
    // One calling session on a data folder at a time: the session's lock is
    // taken before anything else (the set is asked for, bcalled.dbf emptied)
    // and held until the window goes. Taking it is the check; a caller
    // elsewhere holding it, or a lock that cannot be taken, refuses this one
    // with nothing written.
    // What the error box told in this opening (SetReadToldInThisTry).
    const ERRORWATCH told;
    const SessionHoldOutcome hold = HoldSession(session_);
    if (!hold.held()) {
        LASTERROR = hold.text;
        if (hold.state == SessionHoldOutcome::State::InUse)
            WARNINGBOX(shell(), hold.title, hold.text);
        else
            ERRORBOX(shell(), hold.title, hold.text);
        DESTROY();
        return;
    }
    OCALLER = this;
    // No maximize box and no sizing by the frame's edges; the canvas keeps
    // the form's size whatever becomes of the frame, since the panels'
    // frames, their controls and the board are all measured from its bottom
    // edge.
    FIXEDFRAME();
    CANVASSIZE(CANVASAREA().size());
    CSETN = DefaultSetName();
    bool layoutOpen = false;
    if (STANDARDSHELLWINDOW* s = shell())
        if (auto* layout = dynamic_cast<LAYOUTSETSOURCE*>(s->GETBINGOCHILD())) {
            layoutOpen = true;
            if (!layout->LAYOUTSETNAME().trimmed().isEmpty())
                CSETN = layout->LAYOUTSETNAME();
        }
    NPICK = 0;
    // A sets table that cannot name a set gives an empty session: the caller
    // says so once. The set manager, which would list nothing and tell the
    // same fault in a box of its own, is not asked.
    // A delete of a set at another workstation holds the table for its
    // exclusive use: it is waited for, and past the wait the caller does not
    // open, saying why.
    QString setsFault;
    bool deleting = false;
    {
        const DBQUIET quiet;
        std::optional<BSETS> bsets;
        deleting = OpenSetsTable(bsets, true) == SETSOPEN::DELETING;
        setsFault = SetsTableFault(*bsets);
        bsets->CLOSE();
    }
    if (deleting) {
        setRead_ = SETREADOUTCOME{SETREADSTATE::BUSY, SETHOLD{SETWAIT::DELETING, QString()}, QString(), false};
        LASTERROR = SetsDeletingText(QStringLiteral("the caller does not open. Open it again once the delete is done"));
        session_.letGo();
        WARNINGBOX(shell(), SetReadFaultTitle(setRead_), LASTERROR);
        DESTROY();
        return;
    }
    if (!layoutOpen && setsFault.isEmpty() && !SELECTSET()) {
        DESTROY();
        return;
    }
    ACOLS = SETCOLUMNS{};
    // A sets table that cannot name a set holds no set of any name: the
    // session is empty, as told above. Otherwise a name no record bears
    // (the set renamed or deleted at another workstation since it was
    // chosen) is no set to call: it is told, like a set that was not read.
    const bool read = GETSET() || (setRead_.STATE == SETREADSTATE::GONE && !setsFault.isEmpty());
    if (!read) {
        // Nothing of the set was read (another workstation is changing it,
        // bsets.dbf or the set's records could not be read, or no record
        // bears its name any more): the session is not started on a set
        // that was not read whole, and bcalled.dbf keeps the old session. A
        // cause the table engine told already is not told again.
        LASTERROR = SetReadFaultText(CSETN.trimmed(), setRead_) + QStringLiteral("\n\nThe caller does not open.");
        session_.letGo();
        if (!SetReadToldInThisTry(setRead_, told))
            WARNINGBOX(shell(), SetReadFaultTitle(setRead_), LASTERROR);
        DESTROY();
        return;
    }
    if (!setsFault.isEmpty())
        WARNINGBOX(shell(), QStringLiteral("Bingo Caller"),
                   QStringLiteral("bsets.dbf, set \"%1\":\n%2.").arg(CSETN.trimmed(), setsFault));
    const SESSIONRESULT refill = RefillSession(CSETN, ACOLS);
    if (!refill.OK) {
        // An old session's records are never read against this set.
        failOpening(refill.ERROR);
        return;
    }
    SHAKE = SHAKESTATE{};
    // Calls that could not be read here are read again by the first Shake,
    // which tells it if they still cannot be.
    CALLSREAD calls = _GETCALLARRAY();
    if (QList<int>* records = calls.RECORDS()) {
        SHAKE.ACALL = *records;
        _SHAKEARRAY(SHAKE.ACALL);
    } else {
        SHAKE.UNREAD = calls.cause();
    }
    SHOWPICK(1);
    UPLIST();
    // The board shows the set as read for the session, never a later read
    // that another workstation's save may have changed.
    OCALLED->CSETN = CSETN;
    OCALLED->LOADFORM(ACOLS);
    OCALLED->INVALIDATE();
    CAPTION(QStringLiteral("Bingo Caller - ") + CSETN.trimmed());
    if (STANDARDSHELLWINDOW* s = shell())
        if (MENU* m = s->MENU_())
            m->DISABLEITEM(cmd::OPENCALLER);
    opened_ = true;
}

void BINGOCALLER::failOpening(const QString& text)
{
    LASTERROR = text;
    // The box is shown once this caller has let go of the session.
    session_.letGo();
    ERRORBOX(shell(), QStringLiteral("Bingo Caller"), text + QStringLiteral("\n\nThe caller closes."));
    DESTROY();
}

bool BINGOCALLER::SELECTSET()
{
    const SETCHOICE choice = ASKSET(this, CSETN);
    if (!choice.CHOSEN)
        return false;
    CSETN = choice.SID;
    return true;
}

namespace {

QString RefusedSetChoiceText()
{
    return QStringLiteral("The caller keeps the set of its session: close it to call another set");
}

} // namespace

void BINGOCALLER::refuseSetChoice()
{
    BEEP();
    if (STANDARDSHELLWINDOW* s = shell())
        if (STATUSBAR* bar = s->GETSTATUSBAR())
            bar->SETMESSAGE(RefusedSetChoiceText());
}

bool BINGOCALLER::GETSET()
{
    const LOADEDSET set = ::GETSET(CSETN);
    setRead_ = set;
    // A set that was not read is never taken for an empty one.
    const SETCOLUMNS* read = set.READCOLUMNS();
    if (!read)
        return false;
    ACOLS = *read;
    return true;
}

bool BINGOCALLER::_BOXVALID(int column, int element) const
{
    return ::_BOXVALID(ACOLS, column, element);
}

void BINGOCALLER::UPLIST()
{
    QStringList lines;
    QString unread;
    for (const SESSIONRECORD& r : CalledRecords(&unread))
        lines << CalledItemLine(ACOLS, r);
    // A call that could not be read is never left out unseen: the list
    // says that it is not the whole session.
    LISTUNREAD = unread;
    if (!unread.isEmpty())
        lines << CalledListUnreadLine(unread);
    LISTBOX* list = LIST();
    if (!list)
        return;
    list->CLEAR();
    for (const QString& line : lines)
        list->ADDITEM(line);
    if (!lines.isEmpty())
        list->CURRENTITEMNO(int(lines.size()));
}

void BINGOCALLER::BUTTONCLICK(const CONTROLEVENT& e)
{
    DATAWINDOW::BUTTONCLICK(e);
    const QString name = e.NAME.toUpper();
    if (name == QLatin1String("PUSHBUTTON1"))
        SHAKEBUTTON();
    else if (name == QLatin1String("PUSHBUTTON2"))
        PICKBUTTON();
    else if (name == QLatin1String("PUSHBUTTON3"))
        PRINTLIST();
    else if (name == QLatin1String("PUSHBUTTON4"))
        ENDWINDOW();
    else if (name == QLatin1String("PUSHBUTTON5"))
        QUICKHELP();
}

void BINGOCALLER::QUICKHELP()
{
    ::QUICKHELP::SHOWPAGE(this, QStringLiteral("qhfiles\\bingo_caller.rtf"), QStringLiteral("Quick help - Bingo Caller"));
}

bool BINGOCALLER::QUERYCLOSE()
{
    const bool answer = DATAWINDOW::QUERYCLOSE();
    const int reply = TEXTBOX(nullptr, QStringLiteral("Terminate calling session"),
                              QStringLiteral("Are you certain you want to terminate this calling session?"),
                              BUTTONYESNO, BOXICONQUESTIONMARK);
    if (reply != BOXREPLYYES)
        return false;
    return answer;
}

void BINGOCALLER::CLOSE()
{
    DATAWINDOW::CLOSE();
    STOPTIMER();
    DESTROY();
}

void BINGOCALLER::DESTROY()
{
    if (ISDESTROYED())
        return;
    STOPTIMER();
    // The session ends with the window: a caller elsewhere may open now.
    session_.letGo();
    clearPanels();
    if (STANDARDSHELLWINDOW* s = shell()) {
        if (MENU* m = s->MENU_())
            m->ENABLEITEM(cmd::OPENCALLER);
        // The refusal speaks of this window: it goes with it (a later text
        // of another window stays).
        if (STATUSBAR* bar = s->GETSTATUSBAR(); bar && bar->MESSAGE() == RefusedSetChoiceText())
            bar->SETMESSAGE(QString());
        // So does the text that tells where its call list was printed.
        FORGETPRINTSTATUS(this);
        s->REMOVECHILD(this);
    }
    if (OCALLER.GET() == this)
        OCALLER = nullptr;
    DATAWINDOW::DESTROY();
}

DATAWINDOW* OpenCaller(STANDARDSHELLWINDOW* owner)
{
    auto* w = new BINGOCALLER(owner);
    if (!w->OPENED()) {
        OWNED<BINGOCALLER>(w).RESET();
        return nullptr;
    }
    return w;
}
