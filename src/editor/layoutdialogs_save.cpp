// The save-layout dialog SAVELAYOUT and the steps over layout.dbf that the
// layout window's dialogs share.
#include "editor/layoutdialogs.h"

#include "editor/core/layoutnames.h"
#include "layout/descriptor.h"
#include "platform/sys/error.h"
#include "tables/tables.h"

QList<LAYOUTROW> ReadLayoutRows(DBSERVER& table, QList<int>* recnos, QString* unread)
{
    QList<LAYOUTROW> rows;
    if (recnos)
        recnos->clear();
    if (unread)
        unread->clear();
    // A move refused (the record count not read, a change that could not go
    // out) ends the walk before the end of the table.
    bool moved = table.GOTOP();
    for (; moved && !table.ISEOF(); moved = table.SKIP()) {
        FieldReader read(table);
        LAYOUTROW row;
        row.FOID = read.text(QStringLiteral("FOID"));
        row.LODE = read.text(QStringLiteral("LODE"));
        row.XSIZ = int(read.number(QStringLiteral("XSIZ")));
        row.DSTAMP = read.text(QStringLiteral("DSTAMP"));
        row.TSTAMP = read.text(QStringLiteral("TSTAMP"));
        // A row that could not be read is no row: the list is then not all
        // of the table's, and says so.
        if (!read.isRead()) {
            if (unread && unread->isEmpty())
                *unread = read.cause();
            continue;
        }
        rows.append(row);
        if (recnos)
            recnos->append(table.RECNO());
    }
    if (unread && unread->isEmpty() && !table.USED())
        *unread = table.STATUS().isEmpty() ? QStringLiteral("%1: the table is not open").arg(table.FULLPATH())
                                           : table.STATUS();
    else if (unread && unread->isEmpty() && !moved)
        *unread = table.LASTERROR().isEmpty()
                      ? QStringLiteral("%1: the records could not all be read").arg(table.FULLPATH())
                      : table.LASTERROR();
    return rows;
}

bool WaitForRecordLock(DBSERVER& table, const QString& text)
{
    while (!table.RLOCK()) {
        if (TEXTBOX(nullptr, QStringLiteral("Network lock unattainable"), text, BUTTONRETRYCANCEL,
                    BOXICONQUESTIONMARK) != BOXREPLYRETRY)
            return false;
    }
    return true;
}

// ---------------------------------------------------------------------------

SAVELAYOUTOUTCOME RunSaveLayout(WINDOW* owner, const SAVELAYOUTINPUT& in)
{
    const auto dialog = MAKEOWNED<SAVELAYOUT>(owner, in);
    dialog->SHOW();
    return dialog->OUTCOME();
}

SAVELAYOUT::SAVELAYOUT(WINDOW* owner, const SAVELAYOUTINPUT& in)
    : DIALOGWINDOW(owner, QStringLiteral("DlgSaveLayout"), true), CLAY(in.LAYOUT), CFOR(in.FORMAT), OLSV_(in.OLSV)
{
    if (CONTROL* edit = CONTROLBYNAME(QStringLiteral("SINGLELINEEDIT1"))) {
        // A SAMPLE is never saved under its own name: offer none.
        edit->TEXTVALUE(in.LLOCK ? QString() : CLAY);
        edit->SETFOCUS();
    }
    if (!in.CAPTION.isEmpty())
        CAPTION(in.CAPTION);
}

SAVELAYOUTOUTCOME SAVELAYOUT::OUTCOME() const
{
    SAVELAYOUTOUTCOME out;
    out.RESULT = RESULT();
    if (out.RESULT == 1) {
        out.CLAY = CLAY;
        out.RECNO = RECNO;
    }
    return out;
}

void SAVELAYOUT::BUTTONCLICK(const CONTROLEVENT& e)
{
    DIALOGWINDOW::BUTTONCLICK(e);
    const QString name = e.NAME.toUpper();
    if (name == QLatin1String("PUSHBUTTON1"))
        SAVE();
    else if (name == QLatin1String("PUSHBUTTON2"))
        ENDDIALOG(0);
}

void SAVELAYOUT::SAVE()
{
    CONTROL* edit = CONTROLBYNAME(QStringLiteral("SINGLELINEEDIT1"));
    const QString typed = edit ? edit->TEXTVALUE() : QString();
    if (TrimBlanks(typed).isEmpty()) {
        BEEP();
        if (edit)
            edit->SETFOCUS();
        return;
    }
    QList<LAYOUTROW> rows;
    QList<int> recnos;
    QString unread;
    if (OLSV_ && OLSV_->USED()) {
        rows = ReadLayoutRows(*OLSV_, &recnos, &unread);
    } else {
        LAYOUTS own(std::nullopt, true, true);
        rows = ReadLayoutRows(own, &recnos, &unread);
        own.CLOSE();
    }
    // A name checked against layouts that could not all be read may be a
    // SAMPLE's, or another layout's that would be written over unasked.
    if (!unread.isEmpty()) {
        WARNINGBOX(this, QStringLiteral("Layout not saved"),
                   TextWithCause(QStringLiteral("The names of the layouts in layout.dbf could not all be read, so the "
                                                "name cannot be checked against them; nothing was written."),
                                 unread));
        if (edit)
            edit->SETFOCUS();
        return;
    }
    const SAVECHECK check = CheckSaveName(rows, CFOR, typed);
    CLAY = check.CLAY;
    // The save writes only what was asked about here: a name no layout of
    // the format has, or the overwrite of this record.
    RECNO = check.ROW >= 0 ? recnos.at(check.ROW) : 0;
    switch (check.RESULT) {
    case SAVENAME::BLANK:
        BEEP();
        if (edit)
            edit->SETFOCUS();
        return;
    case SAVENAME::NEW:
        ENDDIALOG(1);
        return;
    case SAVENAME::SAMPLE:
        WARNINGBOX(this, QStringLiteral("Name already exists as a SAMPLE."),
                   QStringLiteral("SAMPLE layout can not be overwritten."));
        if (edit)
            edit->SETFOCUS();
        return;
    case SAVENAME::OVERWRITE:
        if (QUESTIONBOX(this, QStringLiteral("Name already exists."), QStringLiteral("Existing layout will be overwritten."),
                        BUTTONOKAYCANCEL) == BOXREPLYOK)
            ENDDIALOG(1);
        else if (edit)
            edit->SETFOCUS();
        return;
    }
}
