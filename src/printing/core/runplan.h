// Which forms go on which page of which printer job, with their serials: the
// counting of the print run's page handler (NLEFT down, NTIC up) as a plan.
#pragma once

#include <QList>

struct PLANNEDFORM {
    int ORIGIN = 1;                // form origin on the page, 1 to 10
    int SERIAL = 0;                // NTIC when the form is composed
    bool operator==(const PLANNEDFORM&) const = default;
};

struct PLANNEDPAGE {
    QList<PLANNEDFORM> FORMS;
};

struct PLANNEDJOB {
    QList<PLANNEDPAGE> PAGES;
};

// ncards forms (NLEFT), NSUB forms a page (outside 1 to 10: 1), serials from
// ntic. With oneJob (spooling allowed, or output into one PDF document) one
// job carries every page; otherwise each page is a job of its own. Nothing
// for ncards <= 0.
QList<PLANNEDJOB> PlanRun(int ncards, int nsub, int ntic, bool oneJob);

// NTIC after the run: the serial of the last form printed (it is not raised
// after the last form); ntic itself when nothing prints.
int SerialAfterRun(int ncards, int ntic);
