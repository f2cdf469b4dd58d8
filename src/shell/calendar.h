// The calendar's companions that nothing in the program opens yet: the
// choice of a starting month SELECTMONTH, the list of dates to highlight
// SELECTDATES, and the edit-control lookup _GETFIELDOBJ.
#pragma once

#include "platform/gui/gui.h"

#include <QDate>
#include <QList>

// Modal; "&OK" stores the calendar's date in SDATE and ends with 1.
class SELECTMONTH : public DIALOGWINDOW {
public:
    explicit SELECTMONTH(WINDOW* owner, const QDate& start = QDate::currentDate());
    void BUTTONCLICK(const CONTROLEVENT& e) override;
    QDate SDATE;
};

// Modal. Dates may be chosen within twelve months from the starting year
// and month; "&Add calendar selection to list" adds the calendar's date once
// (a date outside the twelve months, or already listed, only beeps),
// "&Delete selected list item" removes the selected one, "&OK" ends with 1
// and ADATES in date order, "&Cancel" with 0.
class SELECTDATES : public DIALOGWINDOW {
public:
    SELECTDATES(WINDOW* owner, int startYear, int startMonth, const QList<QDate>& dates = {});
    void BUTTONCLICK(const CONTROLEVENT& e) override;
    bool ADDDATE(const QDate& date);
    bool DELETESELECTED();
    QDate FIRSTDAY() const { return first_; }
    QDate LASTDAY() const { return first_.addMonths(12).addDays(-1); }
    QList<QDate> ADATES;

private:
    void fillList();
    QDate first_;
};

// The window's edit control OEDIT1 to OEDIT10 for n from 1 to 10; nullptr
// otherwise.
CONTROL* _GETFIELDOBJ(WINDOW* window, int n);
