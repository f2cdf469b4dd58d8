// The save-layout dialog SAVELAYOUT and the steps over layout.dbf that the
// layout window's dialogs share.
#include "editor/layoutdialogs.h"

#include "editor/core/layoutnames.h"
#include "layout/descriptor.h"
#include "tables/tables.h"

QList<LAYOUTROW> ReadLayoutRows(DBSERVER& table, QList<int>* recnos)
{
    QList<LAYOUTROW> rows;
    if (recnos)
        recnos->clear();
    for (table.GOTOP(); !table.ISEOF(); table.SKIP()) {
        LAYOUTROW row;
        row.FOID = table.FIELDGET(QStringLiteral("FOID")).toString();
        row.LODE = table.FIELDGET(QStringLiteral("LODE")).toString();
        row.XSIZ = int(table.FIELDGET(QStringLiteral("XSIZ")).toDouble());
        row.DSTAMP = table.FIELDGET(QStringLiteral("DSTAMP")).toString();
        row.TSTAMP = table.FIELDGET(QStringLiteral("TSTAMP")).toString();
        rows.append(row);
        if (recnos)
            recnos->append(table.RECNO());
    }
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
    if (out.RESULT == 1)
        out.CLAY = CLAY;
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
    if (OLSV_ && OLSV_->USED()) {
        rows = ReadLayoutRows(*OLSV_);
    } else {
        LAYOUTS own(std::nullopt, true, true);
        rows = ReadLayoutRows(own);
        own.CLOSE();
    }
    const SAVECHECK check = CheckSaveName(rows, CFOR, typed);
    CLAY = check.CLAY;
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
