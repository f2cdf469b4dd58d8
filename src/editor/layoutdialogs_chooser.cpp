// The layout chooser SELECTLAYOUT and its rename dialog RENAMELAYOUT.
//
// Every use of a table opens its own table object for one operation and
// closes it again, so a rename or a deletion holds at once for every
// workstation that shares layout.dbf. The selected layout is always the
// first record of the format whose name is the selected name (trimmed, cut to
// 40 characters, any letter case): never one whose name merely begins so.
#include "editor/layoutdialogs.h"

#include "editor/core/layoutnames.h"
#include "layout/descriptor.h"
#include "platform/dbf/dbquiet.h"
#include "platform/sys/error.h"
#include "render/guihelpers.h"
#include "tables/lookups.h"
#include "tables/tables.h"

#include <optional>

namespace {

const QString kNotPermitted = QStringLiteral("This action is not permitted");

// A table object opened while a quiet scope lives stays quiet for its whole
// life (platform/dbf/dbquiet.h): the scope is needed only for the opening.
struct OpenQuietly {
    explicit OpenQuietly(bool on)
    {
        if (on)
            scope.emplace();
    }
    std::optional<DBQUIET> scope;
};

// True when the table object met a fault that the error handler was told
// of (or, quiet, would have been told of): it could not be opened, or a
// record or a memo text could not be read.
bool TableFaulted(const DBSERVER& table)
{
    return !table.USED() || !table.STATUS().isEmpty() || !table.LASTERROR().isEmpty();
}

// What a change that failed left in layout.dbf, when it is not as it was.
QString ChangeLeftText(const DBSERVER::WRITEOUTCOME& left)
{
    if (left.UNDECIDED)
        return QStringLiteral("\nWhether the change was written to layout.dbf cannot be told: its next opening keeps "
                              "it or puts the layout back as it was.");
    if (left.RECORDSASTHEYWERE && !left.UNDONEATNEXTOPEN)
        return QString();
    return QStringLiteral("\nlayout.dbf could not be put back as it was at once: it may show the change until its "
                          "next opening puts the layout back as it was.");
}

// The layouts of one format, shared and read-only; quiet when the table was
// told damaged already.
struct FormatLayouts {
    // Read-only opens are shared; writing ones follow the class defaults.
    explicit FormatLayouts(const QString& cfor, bool readOnly = true, bool quiet = false)
        : hush(quiet), table(std::nullopt, readOnly ? std::optional<bool>(true) : std::nullopt, readOnly)
    {
        hush.scope.reset();
        SetLayoutFormatFilter(table, cfor);
        rows = ReadLayoutRows(table, &recnos, &unread);
    }
    OpenQuietly hush;
    LAYOUTS table;
    QList<LAYOUTROW> rows;
    QList<int> recnos;
    QString unread;   // why the rows are not all of the format's (ReadLayoutRows)
};

// A write of the chooser (a rename, a deletion) reports its own failure:
// what the engine raises while it writes is kept (and logged) rather than
// shown with the table's record lock held, and told in one box once the
// table is closed. The record goes out as one change (PUTRECORD): a write
// whose flush to the disk fails is put back, so "not renamed" and "not
// deleted" are true of the disk; where even that cannot be done, the
// change's journal stays and the box says that the next opening of the
// table puts the layout back. A write that gave up wrote nothing, then or
// later (the engine drops it), so nothing else follows.
class ChooserWrite {
public:
    ChooserWrite() { capture.emplace(); }
    // Ends the capture: the text to tell ("" when the write was done and
    // nothing was raised), with the cause the engine gave.
    QString END(bool done, const DBSERVER& table, const QString& text)
    {
        return END(done, table, text, table.LASTERROR(), done ? QString() : ChangeLeftText(table.LASTWRITE()));
    }
    // The same with the engine's words `cause` (a change of its own, DBUNIT,
    // says them itself) and what the change left on the disk (`left`, a line
    // of its own, or "").
    QString END(bool done, const DBSERVER& table, const QString& text, const QString& cause, const QString& left)
    {
        const bool raised = !capture->ERRORS().isEmpty();
        QString told;
        if (!done || raised) {
            told = capture->WITHCAUSE(text);
            if (!raised && !cause.isEmpty()) {
                told = TextWithCause(told, cause);
                // A change the engine refused without raising (its writer
                // lock held past the wait, a journal that stays) goes to the
                // error log as a raised one would: the box alone is not kept.
                ERRORINFO e;
                e.GENCODE = 24;   // a write error, as the engine raises one
                e.SUBSYSTEM = QStringLiteral("DBFNTX");
                e.SUBCODE = 1011;
                e.OPERATION = QStringLiteral("WRITE");
                e.FUNCNAME = QStringLiteral("DBSERVER:PUTRECORD");
                e.FILENAME = table.FULLPATH();
                e.DESCRIPTION = cause;
                e.CANDEFAULT = true;
                AppendErrorLog(e);
            }
            if (!done)
                told += left;
        }
        capture.reset();
        return told;
    }

private:
    std::optional<ERRORCAPTURE> capture;
};

// The layout selected is no longer in layout.dbf under its name.
QString GoneText(const QString& selected, bool deleting)
{
    return QStringLiteral("The layout \"%1\" has been renamed or deleted at another workstation since the list was "
                          "read; %2.")
        .arg(TrimBlanks(selected),
             deleting ? QStringLiteral("nothing was deleted") : QStringLiteral("nothing was renamed"));
}

// The rename's write of the record `recno` (current, under its lock) as a
// change of its own, which holds layout.dbf's writer lock: the new name is
// looked for again under it, since another workstation may have saved a
// layout of that name, or renamed one to it, since the rename dialog checked
// the name (and a save or a rename of that name elsewhere waits for this
// one). Taken by another layout, or not to be told, nothing is written.
// *done when renamed; what to tell otherwise.
QString RenameUnderWriterLock(DBSERVER& t, const QString& cfor, int recno, const QString& newName, bool* done)
{
    *done = false;
    ChooserWrite writing;
    DBUNIT unit;
    if (!unit.BEGIN({{&t, {recno}}})) {
        const QString why = unit.LASTERROR();
        return writing.END(false, t,
                           why.contains(QLatin1String("nothing was written"))
                               ? QStringLiteral("The layout could not be renamed.")
                               : QStringLiteral("The layout could not be renamed; nothing was written."),
                           why, QString());
    }
    // Puts the change back: the line to add when that left anything behind
    // (what the begin said of a wait it came through is nothing left).
    auto putBack = [&unit]() {
        (void)unit.ROLLBACK();
        return unit.LASTROLLBACK() == DBUNIT::ROLLEDBACK::WHOLE ? QString()
                                                                 : QLatin1Char('\n') + CauseSentence(unit.LASTERROR());
    };
    const RECORDLOOK taken = LookUpLayoutToWrite(t, cfor, newName);
    if (taken.NOTREAD() || (taken.FOUND() && t.RECNO() != recno)) {
        const QString left = putBack();
        const QString text =
            taken.NOTREAD()
                ? TextWithCause(QStringLiteral("The names of the layouts in layout.dbf could not all be read, so the new "
                                               "name cannot be checked against them; the layout keeps its name."),
                                taken.CAUSE)
                : QStringLiteral("Another layout has been given the name \"%1\" since the name was checked (saved or "
                                 "renamed at another workstation); the layout keeps its name.")
                      .arg(newName);
        return writing.END(false, t, text, QString(), left);
    }
    if (!t.GOTO(recno) || !t.PUTRECORD({{QStringLiteral("LODE"), newName}})) {
        const QString cause = t.LASTERROR();
        const QString left = putBack();
        return writing.END(false, t, QStringLiteral("The layout could not be renamed."), cause, left);
    }
    if (!unit.COMMIT()) {
        const QString cause = unit.LASTERROR();
        (void)unit.ROLLBACK();
        // A commit whose outcome cannot be told puts nothing back: the
        // next opening keeps the new name or puts the old one back.
        if (unit.LASTROLLBACK() == DBUNIT::ROLLEDBACK::UNDECIDED)
            return writing.END(false, t, QStringLiteral("Whether the layout was renamed cannot be told."), cause,
                               QString());
        return writing.END(false, t, QStringLiteral("The layout could not be renamed."), cause,
                           unit.LASTROLLBACK() == DBUNIT::ROLLEDBACK::WHOLE
                               ? QString()
                               : QLatin1Char('\n') + CauseSentence(unit.LASTERROR()));
    }
    *done = true;
    return writing.END(true, t, QStringLiteral("The layout was renamed."), QString(), QString());
}

// Why a rename or a delete changes nothing, and the title to tell it under.
struct REFUSAL {
    QString TEXT;    // "" when the change goes on
    QString TITLE;   // "" for the command's own ("Layout not renamed", ...)
};

// The layout's record as it is under its lock, for a rename or a delete that
// must still act on the layout selected: no refusal when it is that layout
// and no SAMPLE; otherwise why nothing is changed. Another workstation may
// have renamed, deleted or changed it since the list was read.
REFUSAL ChangedUnderLock(DBSERVER& t, const QString& cfor, const QString& selected, bool deleting)
{
    FieldReader read(t);
    LAYOUTROW now;
    now.FOID = read.text(QStringLiteral("FOID"));
    now.LODE = read.text(QStringLiteral("LODE"));
    now.XSIZ = int(read.number(QStringLiteral("XSIZ")));
    const QString nothing = deleting ? QStringLiteral("nothing was deleted") : QStringLiteral("it keeps its name");
    if (!read.isRead())
        return {TextWithCause(QStringLiteral("The layout's record in layout.dbf could not be read, so whether it is "
                                             "still the layout selected, and no SAMPLE, cannot be told; %1.")
                                  .arg(nothing),
                              read.cause()),
                QString()};
    if (t.DELETED() || !ChooserRowMatches(now, cfor, selected))
        return {GoneText(selected, deleting), QString()};
    if (IsSampleLayout(now.XSIZ))
        return {SampleRefusalText(deleting), kNotPermitted};
    return {};
}

// Why a rename or a delete finds no layout to change in the rows it read:
// a row that could not be read may be the one selected.
QString SelectedNotRead(const QString& unread, bool deleting)
{
    return TextWithCause(QStringLiteral("The layouts in layout.dbf could not all be read, so the layout selected "
                                        "could not be found; %1.")
                             .arg(deleting ? QStringLiteral("nothing was deleted")
                                           : QStringLiteral("nothing was renamed")),
                         unread);
}

} // namespace

SELECTLAYOUTOUTCOME RunSelectLayout(WINDOW* owner, const SELECTLAYOUTINPUT& in)
{
    // Each list opens the tables anew: a damaged file is told once while the
    // chooser is open.
    const ERRORONCE opening;
    const auto dialog = MAKEOWNED<SELECTLAYOUT>(owner, in);
    dialog->SHOW();
    return dialog->OUTCOME();
}

SELECTLAYOUT::SELECTLAYOUT(WINDOW* owner, const SELECTLAYOUTINPUT& in)
    : DIALOGWINDOW(owner, QStringLiteral("DlgSelectLayout"), true), LAYOUTSTOLD(in.LAYOUTSTOLD)
{
    INIT(in);
}

LISTBOX* SELECTLAYOUT::FORMATLIST() const { return CONTROLNAMED<LISTBOX>(QStringLiteral("LISTBOX2")); }
LISTBOX* SELECTLAYOUT::LAYOUTLIST() const { return CONTROLNAMED<LISTBOX>(QStringLiteral("LISTBOX1")); }

SELECTLAYOUTOUTCOME SELECTLAYOUT::OUTCOME() const
{
    SELECTLAYOUTOUTCOME out;
    out.RESULT = RESULT();
    out.LRNMDEL = LRNMDEL;
    if (out.RESULT == 1) {
        out.FID = TrimBlanks(FID);
        out.LDE = TrimBlanks(LDE);
    }
    return out;
}

void SELECTLAYOUT::INIT(const SELECTLAYOUTINPUT& in)
{
    CFOR = in.FORMAT;
    const QString family = (in.FAMILY.isEmpty() ? in.FORMAT : in.FAMILY).left(3);
    LISTBOX* formats = FORMATLIST();
    LISTBOX* layouts = LAYOUTLIST();
    if (!formats || !layouts)
        return;

    bool formatsRead = false;
    {
        FORMATS table(std::nullopt, true, true);
        formatsRead = table.USED();
        SetFamilyFilter(table, family);
        // A format whose record could not be read is not offered (the
        // table told the read).
        for (table.GOTOP(); !table.ISEOF(); table.SKIP()) {
            FieldReader read(table);
            const QString fode = read.text(QStringLiteral("FODE"));
            const QString foid = read.text(QStringLiteral("FOID"));
            if (read.isRead())
                formats->ADDITEM(TrimBlanks(fode), foid);
            else
                formatsRead = false;
        }
        table.CLOSE();
    }

    QString name = in.LAYOUT;
    QString foid = in.FORMAT;
    // Every layout of the table: those of the family are offered, those of
    // no family of the chooser are counted among the layouts it cannot list.
    QList<LAYOUTROW> all;
    QList<LAYOUTROW> rows;
    {
        OpenQuietly hush(LAYOUTSTOLD);
        LAYOUTS table(std::nullopt, true, true);
        hush.scope.reset();
        QString unread;
        all = ReadLayoutRows(table, nullptr, &unread);
        for (const LAYOUTROW& row : all)
            if (row.FOID.left(3) == family)
                rows << row;
        // The recency index "dt.ntx" is made anew at each opening without a
        // name and left on disk.
        if (TrimBlanks(name).isEmpty()) {
            SetFamilyFilter(table, family);
            table.CREATEINDEX(QStringLiteral("dt.ntx"), QStringLiteral("DSTAMP+TSTAMP"), false, true);
        }
        // A damaged table is told once: the chooser's later reads are quiet.
        LAYOUTSTOLD = LAYOUTSTOLD || TableFaulted(table) || !unread.isEmpty();
        table.CLOSE();
    }
    if (TrimBlanks(name).isEmpty()) {
        // The most recently saved layout of the family.
        const int newest = NewestLayoutOfFamily(rows, family);
        name = newest >= 0 ? rows.at(newest).LODE : QString();
        foid = newest >= 0 ? rows.at(newest).FOID : QString();
    }

    QList<QString> values;
    for (int i = 1; i <= formats->ITEMCOUNT(); ++i)
        values << formats->GETITEMVALUE(i);
    // Layouts of the family whose format formats.dbf lacks, and layouts of
    // no family of the chooser, cannot be listed: told at each opening of the
    // chooser, so they are not lost unseen. (A formats.dbf that cannot be
    // read was told as it was opened: its missing formats are not counted.)
    const QString unlisted = UnlistedLayoutsText(all, family, formatsRead ? &values : nullptr);
    if (!unlisted.isEmpty())
        WARNINGBOX(OWNER() ? OWNER() : this, QStringLiteral("Sheet format not found"), unlisted);
    const int pick = PreselectFormat(values, foid);
    formats->CURRENTITEMNO(pick + 1);
    FID = CFOR = pick >= 0 ? TrimBlanks(values.at(pick)) : QString();

    const bool any = FILLLAYOUTS();
    LAYOUTBUTTONS(any);
    if (any && (TrimBlanks(name).isEmpty() || FINDITEMCS(layouts, name) == 0))
        layouts->CURRENTITEMNO(1);

    if (!in.CAPTION.isEmpty())
        CAPTION(in.CAPTION);
}

bool SELECTLAYOUT::FILLLAYOUTS()
{
    LISTBOX* list = LAYOUTLIST();
    if (!list)
        return false;
    list->CLEAR();
    FormatLayouts layouts(CFOR, true, LAYOUTSTOLD);
    LAYOUTSTOLD = LAYOUTSTOLD || TableFaulted(layouts.table);
    for (const LAYOUTROW& row : layouts.rows)
        list->ADDITEM(TrimBlanks(row.LODE), row.LODE);
    layouts.table.CLOSE();
    return list->ITEMCOUNT() > 0;
}

void SELECTLAYOUT::LAYOUTBUTTONS(bool on)
{
    for (const char* name : {"PUSHBUTTON1", "PUSHBUTTON2", "PUSHBUTTON3"}) {
        if (CONTROL* c = CONTROLBYNAME(QLatin1String(name)))
            on ? c->ENABLE() : c->DISABLE();
    }
}

void SELECTLAYOUT::BUTTONCLICK(const CONTROLEVENT& e)
{
    DIALOGWINDOW::BUTTONCLICK(e);
    const QString name = e.NAME.toUpper();
    if (name == QLatin1String("PUSHBUTTON1"))
        OPEN();
    else if (name == QLatin1String("PUSHBUTTON5"))
        NEWLAYOUT();
    else if (name == QLatin1String("PUSHBUTTON2"))
        RENAME();
    else if (name == QLatin1String("PUSHBUTTON3"))
        DELETELAYOUT();
    else if (name == QLatin1String("PUSHBUTTON4"))
        ENDDIALOG(0);
}

void SELECTLAYOUT::LISTBOXCLICK(const CONTROLEVENT& e)
{
    DIALOGWINDOW::LISTBOXCLICK(e);
    if (e.NAME.toUpper() == QLatin1String("LISTBOX1") && LAYOUTLIST() && LAYOUTLIST()->ITEMCOUNT() > 0)
        OPEN();
}

void SELECTLAYOUT::LISTBOXSELECT(const CONTROLEVENT& e)
{
    DIALOGWINDOW::LISTBOXSELECT(e);
    if (e.NAME.toUpper() == QLatin1String("LISTBOX2"))
        FORMATSELECTED();
}

void SELECTLAYOUT::FORMATSELECTED()
{
    LISTBOX* formats = FORMATLIST();
    if (!formats || formats->CURRENTITEMNO() == 0)
        return;
    FID = CFOR = TrimBlanks(formats->CURRENTITEMVALUE());
    const bool any = FILLLAYOUTS();
    if (any)
        LAYOUTLIST()->CURRENTITEMNO(1);
    LAYOUTBUTTONS(any);
}

void SELECTLAYOUT::OPEN()
{
    LISTBOX* formats = FORMATLIST();
    LISTBOX* layouts = LAYOUTLIST();
    if (formats && layouts && formats->CURRENTITEMNO() > 0 && layouts->CURRENTITEMNO() > 0) {
        FID = TrimBlanks(formats->CURRENTITEMVALUE());
        LDE = layouts->CURRENTITEMVALUE();
    }
    ENDDIALOG(1);
}

void SELECTLAYOUT::NEWLAYOUT()
{
    LISTBOX* formats = FORMATLIST();
    if (!formats || formats->CURRENTITEMNO() == 0) {
        // Nothing to start a layout on (a family without formats).
        BEEP();
        return;
    }
    FID = TrimBlanks(formats->CURRENTITEMVALUE());
    LDE.clear();
    ENDDIALOG(1);
}

bool SELECTLAYOUT::REFUSESAMPLE(bool deleting)
{
    FormatLayouts layouts(CFOR, true, LAYOUTSTOLD);
    layouts.table.CLOSE();
    const int at = FindChooserLayout(layouts.rows, CFOR, LAYOUTLIST()->CURRENTITEM());
    // A row that could not be read may be the layout selected, a SAMPLE:
    // whether it is one cannot be told, and nothing is changed.
    if (at < 0 && !layouts.unread.isEmpty()) {
        WARNINGBOX(this, deleting ? QStringLiteral("Layout not deleted") : QStringLiteral("Layout not renamed"),
                   TextWithCause(QStringLiteral("The layouts in layout.dbf could not all be read, so whether the "
                                                "layout selected is a SAMPLE cannot be told; it was left as it is."),
                                 layouts.unread));
        return true;
    }
    if (at < 0 || !IsSampleLayout(layouts.rows.at(at).XSIZ))
        return false;
    WARNINGBOX(this, kNotPermitted, SampleRefusalText(deleting));
    return true;
}

void SELECTLAYOUT::RENAME()
{
    LISTBOX* list = LAYOUTLIST();
    if (!list || list->CURRENTITEMNO() == 0)
        return;
    const QString selected = list->CURRENTITEM();
    if (REFUSESAMPLE(false))
        return;
    const auto rename = MAKEOWNED<RENAMELAYOUT>(this, CFOR, selected);
    rename->SHOW();
    if (rename->RESULT() != 1)
        return;
    const QString newName = rename->CNEWNAME;

    FormatLayouts layouts(CFOR, false);
    const int at = FindChooserLayout(layouts.rows, CFOR, selected);
    QString told;
    QString title = QStringLiteral("Layout not renamed");
    bool done = false;
    if (at < 0) {
        told = layouts.unread.isEmpty() ? GoneText(selected, false) : SelectedNotRead(layouts.unread, false);
    } else {
        layouts.table.GOTO(layouts.recnos.at(at));
        if (!WaitForRecordLock(layouts.table, QStringLiteral("Record can not be renamed at this time."))) {
            layouts.table.CLOSE();
            return;
        }
        const REFUSAL refused = ChangedUnderLock(layouts.table, CFOR, selected, false);
        told = refused.TEXT;
        if (!refused.TITLE.isEmpty()) {
            title = refused.TITLE;
        } else if (told.isEmpty()) {
            told = RenameUnderWriterLock(layouts.table, CFOR, layouts.recnos.at(at), newName, &done);
            LRNMDEL = LRNMDEL || done;
        }
    }
    layouts.table.CLOSE();
    if (!told.isEmpty())
        WARNINGBOX(this, title, told);
    LAYOUTBUTTONS(FILLLAYOUTS());
    // The layout stays selected, under its new name or its old one.
    FINDITEMCS(list, done ? newName : selected);
}

void SELECTLAYOUT::DELETELAYOUT()
{
    LISTBOX* list = LAYOUTLIST();
    if (!list || list->CURRENTITEMNO() == 0)
        return;
    const QString selected = list->CURRENTITEM();
    if (REFUSESAMPLE(true))
        return;
    if (QUESTIONBOX(this, QStringLiteral("Delete selected item."),
                    QStringLiteral("The selected item will be permanently deleted."), BUTTONOKAYCANCEL) != BOXREPLYOK)
        return;

    FormatLayouts layouts(CFOR, false);
    const int at = FindChooserLayout(layouts.rows, CFOR, selected);
    QString told;
    QString title = QStringLiteral("Layout not deleted");
    if (at < 0) {
        told = layouts.unread.isEmpty() ? GoneText(selected, true) : SelectedNotRead(layouts.unread, true);
    } else {
        DBSERVER& t = layouts.table;
        t.GOTO(layouts.recnos.at(at));
        if (!WaitForRecordLock(t, QStringLiteral("Record can not be deleted at this time."))) {
            t.CLOSE();
            return;
        }
        // The record as it is now, under the lock: another workstation may
        // have renamed, deleted or changed it since the list was filled.
        const REFUSAL refused = ChangedUnderLock(t, CFOR, selected, true);
        told = refused.TEXT;
        if (!refused.TITLE.isEmpty()) {
            title = refused.TITLE;
        } else if (told.isEmpty()) {
            ChooserWrite writing;
            const bool done = t.DELETE() && t.PUTRECORD({});
            LRNMDEL = LRNMDEL || done;
            told = writing.END(done, t, QStringLiteral("The layout could not be deleted."));
            // Packing needs the table to itself; shared (the layouts table's
            // default, as other workstations may use it), the record stays
            // deleted and hidden.
            if (done && !t.SHARED()) {
                t.PACK();
                t.COMMIT();
            }
        }
    }
    layouts.table.CLOSE();
    if (!told.isEmpty())
        WARNINGBOX(this, title, told);
    const bool any = FILLLAYOUTS();
    if (any)
        list->CURRENTITEMNO(1);
    LAYOUTBUTTONS(any);
}

// ---------------------------------------------------------------------------

RENAMELAYOUT::RENAMELAYOUT(WINDOW* owner, const QString& cfor, const QString& layout)
    : DIALOGWINDOW(owner, QStringLiteral("DlgRenameLayout"), true), CFOR(cfor), CURRENT(layout)
{
    if (CONTROL* edit = CONTROLBYNAME(QStringLiteral("SINGLELINEEDIT1"))) {
        edit->TEXTVALUE(TrimBlanks(layout));
        edit->SETFOCUS();
    }
}

void RENAMELAYOUT::BUTTONCLICK(const CONTROLEVENT& e)
{
    DIALOGWINDOW::BUTTONCLICK(e);
    OKCANCELCLICK(this, e, [this] { return acceptName(); });
}

bool RENAMELAYOUT::acceptName()
{
    CONTROL* edit = CONTROLBYNAME(QStringLiteral("SINGLELINEEDIT1"));
    const QString typed = edit ? edit->TEXTVALUE() : QString();
    FormatLayouts layouts(CFOR);
    // A list of names that could not be read is no list without the typed
    // name: the name is taken by no layout only when every name was read
    // (told by the reads of the list themselves: ReadLayoutRows).
    const QString unread = layouts.unread;
    layouts.table.CLOSE();
    if (!unread.isEmpty()) {
        WARNINGBOX(this, QStringLiteral("Layout not renamed"),
                   TextWithCause(QStringLiteral("The names of the layouts in layout.dbf could not be read, so the new "
                                                "name cannot be checked against them; the layout keeps its name."),
                                 unread));
        if (edit)
            edit->SETFOCUS();
        return false;
    }
    const RENAMECHECK check =
        CheckRenameName(layouts.rows, CFOR, FindChooserLayout(layouts.rows, CFOR, CURRENT), typed);
    if (check.RESULT != RENAMENAME::ACCEPTED) {
        ERRORBOX(this, QStringLiteral("Name already exists."), QStringLiteral("Please enter a different name."));
        if (edit)
            edit->SETFOCUS();
        return false;
    }
    CNEWNAME = check.CNEWNAME;
    return true;
}
