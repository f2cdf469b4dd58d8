/*
 * Runs two modal dialogs that find their controls by id. SELECTMONTH copies the month calendar (id
 * 100) into SDATE when PUSHBUTTON1 is clicked. SELECTDATES keeps ADATES sorted, free of repeats
 * and within the twelve months from first_, and redraws list box 100 from it through fillList
 * after each change. _GETFIELDOBJ looks up a numbered edit control.
 */
#include "shell/calendar.h"

#include <algorithm>

SELECTMONTH::SELECTMONTH(WINDOW* owner, const QDate& start) : DIALOGWINDOW(owner, QStringLiteral("SelectMonth"), true)
{
    CAPTION(QStringLiteral("Select Starting Month"));
    if (auto* cal = CONTROLWITHID<MONTHCALENDAR>(100))
        cal->SELECTION(start.isValid() ? start : QDate::currentDate());
}

void SELECTMONTH::BUTTONCLICK(const CONTROLEVENT& e)
{
    // The base handler runs for every click; only PUSHBUTTON1, letter case ignored, stores the
    // date and ends with 1.
    DIALOGWINDOW::BUTTONCLICK(e);
    if (e.NAME.toUpper() != QLatin1String("PUSHBUTTON1"))
        return;
    if (auto* cal = CONTROLWITHID<MONTHCALENDAR>(100))
        SDATE = cal->SELECTION();
    ENDDIALOG(1);
}

// ---------------------------------------------------------------------------

SELECTDATES::SELECTDATES(WINDOW* owner, int startYear, int startMonth, const QList<QDate>& dates)
    : DIALOGWINDOW(owner, QStringLiteral("SelectDates"), true)
{
    CAPTION(QStringLiteral("Select dates to highlight on calendar"));
    // qBound moves a month of 14 to 12 and 0 to 1; a date still invalid, such as one in year 0,
    // falls back to the first of the current month.
    first_ = QDate(startYear, qBound(1, startMonth, 12), 1);
    if (!first_.isValid())
        first_ = QDate(QDate::currentDate().year(), QDate::currentDate().month(), 1);
    for (const QDate& d : dates)
        if (d.isValid() && d >= first_ && d <= LASTDAY() && !ADATES.contains(d))
            ADATES << d;
    std::sort(ADATES.begin(), ADATES.end());
    if (auto* cal = CONTROLWITHID<MONTHCALENDAR>(101))
        cal->SELECTION(first_);
    fillList();
}

void SELECTDATES::fillList()
{
    auto* list = CONTROLWITHID<LISTBOX>(100);
    if (!list)
        return;
    list->CLEAR();
    for (const QDate& d : ADATES)
        list->ADDITEM(d.toString(QStringLiteral("ddd d MMM yyyy")), d.toString(Qt::ISODate));
}

bool SELECTDATES::ADDDATE(const QDate& date)
{
    if (!date.isValid() || date < first_ || date > LASTDAY() || ADATES.contains(date)) {
        BEEP();
        return false;
    }
    ADATES << date;
    std::sort(ADATES.begin(), ADATES.end());
    fillList();
    return true;
}

bool SELECTDATES::DELETESELECTED()
{
    auto* list = CONTROLWITHID<LISTBOX>(100);
    // The list item number n maps to ADATES[n-1], which holds because fillList lists ADATES in
    // order; a missing list gives 0 and beeps.
    const int n = list ? list->CURRENTITEMNO() : 0;
    if (n < 1 || n > ADATES.size()) {
        BEEP();
        return false;
    }
    ADATES.removeAt(n - 1);
    fillList();
    return true;
}

void SELECTDATES::BUTTONCLICK(const CONTROLEVENT& e)
{
    DIALOGWINDOW::BUTTONCLICK(e);
    const QString name = e.NAME.toUpper();
    if (name == QLatin1String("PUSHBUTTON1")) {
        if (auto* cal = CONTROLWITHID<MONTHCALENDAR>(101))
            ADDDATE(cal->SELECTION());
    } else if (name == QLatin1String("PUSHBUTTON2")) {
        DELETESELECTED();
    } else if (name == QLatin1String("PUSHBUTTON3")) {
        ENDDIALOG(1);
    } else if (name == QLatin1String("PUSHBUTTON4")) {
        ENDDIALOG(0);
    }
}

// ---------------------------------------------------------------------------

CONTROL* _GETFIELDOBJ(WINDOW* window, int n)
{
    // For example, n = 3 looks up "OEDIT3"; 0 or 11 gives nullptr without a lookup.
    if (!window || n < 1 || n > 10)
        return nullptr;
    return window->CONTROLBYNAME(QStringLiteral("OEDIT%1").arg(n));
}
