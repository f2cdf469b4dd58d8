// Page placement, the run's adjustments and the plan of jobs and pages.
#include "printing/core/placement.h"
#include "printing/core/runplan.h"

#include <gtest/gtest.h>

namespace {

// Ten origins are stored as x, y pairs in ORIGINS. The first is at (x1, y1), and each later one
// lies one inch right and two inches up of the one before it. All share one sub-form size and
// NSUB.
FORMGEOMETRY format(double x1, double y1, double subw, double subh, int nsub = 1)
{
    FORMGEOMETRY f;
    f.ORIGINS[0] = x1;
    f.ORIGINS[1] = y1;
    for (int i = 1; i < 10; ++i) {
        f.ORIGINS[size_t(2 * i)] = x1 + i;        // origin i+1 one inch further right
        f.ORIGINS[size_t(2 * i + 1)] = y1 + 2 * i; // and two inches up
    }
    f.SUBW = subw;
    f.SUBH = subh;
    f.NSUB = nsub;
    return f;
}

} // namespace

TEST(Placement, FormRectangles)
{
    struct Case {
        const char* what;
        FORMGEOMETRY fmt;
        int origin;
        JOBPLACEMENT job;
        PRINTDEVICE dev;
        DEVRECT want;
    };
    // A device gives horizontal dpi, vertical dpi and a value that bottom edges count back from.
    // An origin at 0.25, 0.25 puts the form's bottom-left corner on 0 and that value. Each inch
    // beyond that moves it one dpi right or up.
    const PRINTDEVICE p300{300, 300, 3000};
    const PRINTDEVICE p600x300{600, 300, 3000};
    // With offsets of 1 right and −0.5, x is (1.0 + 1.0) × 300 = 600, and the bottom sits (1.0 −
    // 0.5) × 300 = 150 dots above 3000. A negative VOFFSET therefore moves the form down.
    const Case cases[] = {
        {"origin at the quarter inch: bottom-left on the printable corner", format(0.25, 0.25, 3, 4), 1, {}, p300,
         {0, 3000 - 1200, 900, 3000}},
        {"scale 1.1 keeps the bottom-left corner", format(0.25, 0.25, 3, 4), 1, {1.1, 0, 0}, p300,
         {0, 3000 - 1320, 990, 3000}},
        {"600 x 300 dpi: 1.25 inch is 600 dots across, 300 up", format(1.25, 1.25, 1, 1), 1, {}, p600x300,
         {600, 3000 - 300 - 300, 1200, 3000 - 300}},
        {"offsets of 1 inch right and half an inch down", format(1.25, 1.25, 1, 1), 1, {1.0, 1.0, -0.5}, p300,
         {600, 3000 - 150 - 300, 900, 3000 - 150}},
        {"origin 3 of the format", format(0.25, 0.25, 1, 1), 3, {}, p300, {600, 3000 - 1200 - 300, 900, 3000 - 1200}},
        {"origin 0 counts as origin 1", format(0.25, 0.25, 1, 1), 0, {}, p300, {0, 2700, 300, 3000}},
        {"fractions cut per product: 0.3 x 301 and 0.25 x 301", format(0.3, 0.3, 0.5, 0.5), 1, {}, {301, 301, 1000},
         {90 - 75, 1000 - (15 + 150), 15 + 150, 1000 - 15}},
    };
    // In the last case each product is cut on its own: 0.3 × 301 = 90, less 0.25 × 301 = 75, gives
    // 15, and 0.5 × 301 is 150 wide.
    for (const Case& c : cases)
        EXPECT_EQ(FormRect(c.fmt, c.origin, c.job, c.dev), c.want) << c.what;
}

TEST(Placement, RunAdjustmentsAndSheetRules)
{
    struct Case {
        const char* what;
        int s, h, v;
        bool landscape;
        double fwid, fhig;
        PRINTSETTINGS set;
        double scale, hoff, voff;
        bool paper;
        int length, width;
    };
    // The flags as the cases use them: a false first flag centres a short sheet, a false second
    // flag is the left-hand exit, and a true third flag asks for a paper size.
    const PRINTSETTINGS def{true, true, false, false};
    const PRINTSETTINGS centred{false, true, false, false};
    const PRINTSETTINGS leftExit{true, false, false, false};
    const PRINTSETTINGS size{true, true, true, false};
    // Scale is 1 + s/100 within −20..20 and 1 otherwise. Offsets are in 32nds of an inch, so 64
    // gives 2.0 and 65 gives none. Short sheets move by the gap to 11 × 8.5, as in 11 − 8 = 3
    // right, or by half that gap when centred, as in (8.5 − 6.5) / 2 = 1 up.
    const Case cases[] = {
        {"scale +5", 5, 0, 0, false, 8.5, 11, def, 1.05, 0, 0, false, 0, 0},
        {"scale -20", -20, 0, 0, false, 8.5, 11, def, 0.80, 0, 0, false, 0, 0},
        {"scale 25 ignored", 25, 0, 0, false, 8.5, 11, def, 1.0, 0, 0, false, 0, 0},
        {"32/32 right, 16/32 down", 0, 32, -16, false, 8.5, 11, def, 1.0, 1.0, -0.5, false, 0, 0},
        {"65/32 gives no offset", 0, 65, 64, false, 8.5, 11, def, 1.0, 0, 2.0, false, 0, 0},
        {"landscape, right edge, 8 wide: 3 right", 0, 0, 0, true, 8, 8.5, def, 1.0, 3, 0, false, 0, 0},
        {"landscape, left edge: stays", 0, 0, 0, true, 8, 8.5, leftExit, 1.0, 0, 0, false, 0, 0},
        {"landscape centred, 6.5 high: 1 up", 0, 0, 0, true, 11, 6.5, centred, 1.0, 0, 1, false, 0, 0},
        {"landscape edge, right exit, 6.5 high: 2 up", 0, 0, 0, true, 11, 6.5, def, 1.0, 0, 2, false, 0, 0},
        {"landscape edge, left exit: not at all", 0, 0, 0, true, 11, 6.5, leftExit, 1.0, 0, 0, false, 0, 0},
        {"portrait 8.5 x 5.5: 5.5 up", 0, 0, 0, false, 8.5, 5.5, def, 1.0, 0, 5.5, false, 0, 0},
        {"portrait 6 wide centred: 1.25 right", 0, 0, 0, false, 6, 11, centred, 1.0, 1.25, 0, false, 0, 0},
        {"portrait 6 wide edge: stays", 0, 0, 0, false, 6, 11, def, 1.0, 0, 0, false, 0, 0},
        {"sheet of 0 adds nothing", 0, 0, 0, false, 0, 0, centred, 1.0, 0, 0, false, 0, 0},
        {"paper size, portrait", 0, 8, 0, false, 8.5, 11, size, 1.0, 0.25, 0, true, 2794, 2159},
        {"paper size, landscape", 0, 0, 0, true, 11, 8.5, size, 1.0, 0, 0, true, 2794, 2159},
    };
    // 2794 by 2159 are 11 and 8.5 inches in tenths of a millimetre, the same in both orientations.
    for (const Case& c : cases) {
        const RUNPLACEMENT p = RunPlacement(c.s, c.h, c.v, c.landscape, c.fwid, c.fhig, c.set);
        EXPECT_DOUBLE_EQ(p.JOB.SCALE, c.scale) << c.what;
        EXPECT_DOUBLE_EQ(p.JOB.HOFFSET, c.hoff) << c.what;
        EXPECT_DOUBLE_EQ(p.JOB.VOFFSET, c.voff) << c.what;
        EXPECT_EQ(p.SETPAPER, c.paper) << c.what;
        EXPECT_EQ(p.PAPERLENGTH, c.length) << c.what;
        EXPECT_EQ(p.PAPERWIDTH, c.width) << c.what;
    }
}

TEST(Placement, FormsPerPageAndDefaultQuantity)
{
    // NSUB from 1 to 10 is kept as the forms per page. Zero, negative or above ten gives 1, and
    // the default quantity follows the same rule.
    const std::pair<int, int> cases[] = {{0, 1}, {1, 1}, {4, 4}, {10, 10}, {11, 1}, {12, 1}, {-3, 1}};
    for (auto [nsub, want] : cases) {
        EXPECT_EQ(FormsPerPage(nsub), want) << nsub;
        EXPECT_EQ(DefaultQuantity(nsub), want) << nsub;
    }
}

namespace {

// "3+3+1" style summary of a job's pages and the serials in order.
QString shape(const QList<PLANNEDJOB>& jobs, QList<int>* serials = nullptr, QList<int>* origins = nullptr)
{
    // Pages join with '+' and jobs with '|', so an empty plan gives an empty string.
    QStringList js;
    for (const auto& job : jobs) {
        QStringList ps;
        for (const auto& page : job.PAGES) {
            ps << QString::number(page.FORMS.size());
            for (const auto& f : page.FORMS) {
                if (serials)
                    serials->append(f.SERIAL);
                if (origins)
                    origins->append(f.ORIGIN);
            }
        }
        js << ps.join(QLatin1Char('+'));
    }
    return js.join(QLatin1Char('|'));
}

} // namespace

TEST(RunPlan, JobsPagesAndSerials)
{
    struct Case {
        const char* what;
        int ncards, nsub, start;
        bool oneJob;
        const char* jobs;       // pages per job separated by '|'
        int lastSerial;
    };
    // Without spooling each page becomes its own job, and with spooling one job holds every page.
    // Seven forms at three a page fill 3, 3 and 1.
    const Case cases[] = {
        {"NSUB 3, 7 forms, spooling off: three jobs", 7, 3, 1, false, "3|3|1", 7},
        {"the same spooled: one job of three pages", 7, 3, 1, true, "3+3+1", 7},
        {"NSUB 0 counts as 1", 3, 0, 5, false, "1|1|1", 7},
        {"NSUB 12 counts as 1", 2, 12, 0, true, "1+1", 1},
        {"ten a page, exactly full", 20, 10, 1, true, "10+10", 20},
        {"nothing for 0 forms", 0, 3, 9, true, "", 9},
    };
    for (const Case& c : cases) {
        QList<int> serials, origins;
        const auto jobs = PlanRun(c.ncards, c.nsub, c.start, c.oneJob);
        EXPECT_EQ(shape(jobs, &serials, &origins), QString::fromLatin1(c.jobs)) << c.what;
        ASSERT_EQ(serials.size(), std::max(c.ncards, 0)) << c.what;
        for (int i = 0; i < serials.size(); ++i) {
            EXPECT_EQ(serials[i], c.start + i) << c.what;
            // Origins restart on each page: the fourth form (i = 3, three a page) is on origin 3 %
            // 3 + 1 = 1.
            EXPECT_EQ(origins[i], i % FormsPerPage(c.nsub) + 1) << c.what;
        }
        // This is the last form's serial, start + ncards − 1, or the start itself for 0 forms.
        EXPECT_EQ(SerialAfterRun(c.ncards, c.start), c.lastSerial) << c.what;
    }
}
