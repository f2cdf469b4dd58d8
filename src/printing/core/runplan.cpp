/*
 * Lays out a run as jobs of pages of forms, with serials counting up from ntic across pages and
 * jobs.
 */
#include "printing/core/runplan.h"

#include "printing/core/placement.h"

QList<PLANNEDJOB> PlanRun(int ncards, int nsub, int ntic, bool oneJob)
{
    QList<PLANNEDJOB> jobs;
    const int n = FormsPerPage(nsub);
    int left = ncards;
    while (left > 0) {
        PLANNEDJOB job;
        bool morePages = true;
        while (morePages && left > 0) {
            PLANNEDPAGE page;
            for (int i = 1; i <= n; ++i) {
                page.FORMS.append({i, ntic});
                --left;
                if (left <= 0)
                    break;
                // ntic rises only between forms: 5 forms with NSUB 2 from 100 give pages 100–101,
                // 102–103 and 104.
                ++ntic;
            }
            job.PAGES.append(page);
            morePages = oneJob;
        }
        jobs.append(job);
    }
    return jobs;
}

int SerialAfterRun(int ncards, int ntic)
{
    return ncards > 0 ? ntic + ncards - 1 : ntic;
}
