// The print run and its printer job.
#include "printing/printrun.h"

#include "platform/sys/softcheck.h"
#include "platform/sys/sys.h"
#include "printing/core/printchecks.h"
#include "printing/core/printfile.h"
#include "printing/printabort.h"
#include "printing/printoutput.h"
#include "printing/printsource.h"
#include "printing/printstate.h"
#include "shell/core/settings.h"
#include "tables/lookups.h"

FORMGEOMETRY SourceGeometry(const PRINTSOURCE& source)
{
    const FORMATRECORD& format = source.FORMAT();
    FORMGEOMETRY g;
    for (int i = 0; i < FORMATRECORD::ORIGINCOUNT; ++i) {
        g.ORIGINS[size_t(2 * i)] = format.ORIGINS[size_t(i)].X;
        g.ORIGINS[size_t(2 * i + 1)] = format.ORIGINS[size_t(i)].Y;
    }
    g.SUBH = format.SUBH;
    g.SUBW = format.SUBW;
    g.NSUB = format.NSUB;
    return g;
}

BIPRINTER::BIPRINTER(const QString& jobName, PRINTINGDEVICE* device, PRINTSOURCE& owner, double scale,
                     double hoffset, double voffset, bool oneJob)
    : PRINTER(jobName, device), owner_(owner), oneJob_(oneJob)
{
    placement_.SCALE = scale;
    placement_.HOFFSET = hoffset;
    placement_.VOFFSET = voffset;
    vppi_ = LOGPIXELSY();
}

bool BIPRINTER::PRINTEREXPOSE()
{
    PRINTRUNSTATE& run = owner_.PRINTSTATE();
    const FORMGEOMETRY format = SourceGeometry(owner_);
    const int n = FormsPerPage(format.NSUB);
    PRINTDEVICE device;
    device.LOGPIXELSX = LOGPIXELSX();
    device.LOGPIXELSY = vppi_;
    device.VERTRES = VERTRES();
    const int grids = owner_.__GETNUMBOARDS();
    for (;;) {
        for (int i = 1; i <= n; ++i) {
            if (run.CANCELLED || ISABORTED())
                return false;
            if (grids > 0 && run.OBSERV.ISOPEN() && run.OBSERV.LEFT() < grids) {
                // Its card grids would print empty: the form is not printed.
                run.ERROR = BoardQueueRanOut(run.NCARDS - run.NLEFT + 1, grids, run.OBSERV.LEFT());
                return false;
            }
            if (!CVD_CHECK(run.NLEFT >= 1 && run.NLEFT <= run.NCARDS, "a form within the run's count"))
                return false;
            const DEVRECT r = FormRect(format, i, placement_, device);
            HMETAFILE form = owner_.METAGET(run.NTIC);
            if (!form && !run.ERROR.isEmpty())
                return false;            // not printed, not counted
            if (form && CANVAS()) {
                // A form never draws beyond its own rectangle onto its
                // neighbours, whatever lies outside its canvas.
                CANVAS()->IntersectClipRect(r.LEFT, r.TOP, r.RIGHT, r.BOTTOM);
                CANVAS()->PlayMetafile(*form, r.LEFT, r.TOP, r.RIGHT, r.BOTTOM);
                CANVAS()->ResetClip();
                if (CANVAS()->TakeCompositionFailure()) {
                    // The form lacks what lies beneath its blended picture.
                    run.ERROR = QStringLiteral("There is not enough memory to compose form %1 with its background "
                                               "picture. The forms before it were printed.")
                                    .arg(run.NCARDS - run.NLEFT + 1);
                    return false;        // not counted
                }
            }
            form.reset();
            ++printed_;
            run.NLEFT -= 1;
            PROCESSEVENTS();
            if (run.NLEFT <= 0)
                break;
            run.NTIC += 1;
        }
        if (!oneJob_ || run.NLEFT <= 0 || run.CANCELLED || ISABORTED())
            break;
        if (!NEWPAGE())
            break;
    }
    return false;
}

QString BoardQueueRanOut(int form, int grids, int left)
{
    const QString boards = left == 1 ? QStringLiteral("1 board") : QStringLiteral("%1 boards").arg(left);
    return QStringLiteral("The board queue boards.dbf ran out: form %1 needs %2 boards and %3 left. "
                          "Form %1 and the forms after it were not printed; the forms before it were.")
        .arg(form)
        .arg(grids)
        .arg(left == 0 ? QStringLiteral("none is") : boards + (left == 1 ? QStringLiteral(" is") : QStringLiteral(" are")));
}

QList<qint64> FilledRandomPool(PRINTSOURCE& source, qint64 from, qint64 to, int count)
{
    const qint64 size = to - from + 1;
    if (size <= 0 || size > FULLRANDOMPOOL)
        return RandomPool(from, to, count);     // too wide to hold whole
    QList<qint64> pool;
    pool.reserve(size);
    for (qint64 n = from; n <= to; ++n)
        pool.append(n);
    source.SHAKE(pool, to, int(size));
    return pool;
}

PRINTSETTINGS CurrentPrintSettings()
{
    PRINTSETTINGS s;
    s.LPMFEDGE = LPMFEDGE;
    s.LRITEDGE = LRITEDGE;
    s.LPSETSIZ = LPSETSIZ;
    s.LPJSPOOL = LPJSPOOL;
    return s;
}

// ---------------------------------------------------------------------------
// Where the sheets go, and the abort box of the run

// Without a printer queue the user names the run's PDF file, proposed after
// the layout's name; false when the save dialog was cancelled.
static bool ChooseRunOutput(PRINTSOURCE& source, PRINTINGDEVICE& device)
{
    WINDOW* owner = source.PRINTWINDOW();
    const QString title = owner ? LayoutNameOfCaption(owner->CAPTION()) : QString();
    return CHOOSEPRINTFILE(owner, device, title, QStringLiteral("the sheets"));
}

// Before a job starts: the run's one abort box is shown (the first time) and
// handed the job, and the input that came since the last job is handled, so
// that a Cancel clicked between jobs ends the run. False when it did.
static bool StartsAfterInput(PRINTSOURCE& source, PRINTRUNSTATE& run, PRINTER& job, OWNED<PRINTABORT>& box)
{
    if (!box.GET() && !run.CANCELLED) {
        box = MAKEOWNED<PRINTABORT>(source.PRINTWINDOW(), &job, &run);
        box->SHOW();
    } else if (box.GET()) {
        box->JOB(&job);
    }
    job.PROCESSEVENTS();
    return !run.CANCELLED;
}

bool RefuseDamagedSheet(PRINTSOURCE& source, PRINTOUTCOME& outcome)
{
    const QString sheet = source.FORMAT().SHEETFAULT();
    if (sheet.isEmpty())
        return false;
    outcome.ERROR = QStringLiteral("formats.dbf, format \"%1\": %2, so nothing is printed.")
                        .arg(source.FORMAT().DESCRIPTION(), sheet);
    WARNINGBOX(source.PRINTWINDOW(), QStringLiteral("Cannot print"), outcome.ERROR);
    return true;
}

PRINTOUTCOME RUNPRINT(PRINTSOURCE& source, PRINTINGDEVICE& device, const PRINTORDER& order,
                      const PRINTSETTINGS& settings)
{
    PRINTOUTCOME outcome;
    if (!ChooseRunOutput(source, device)) {
        outcome.CANCELLED = true;        // no file named: nothing printed
        return outcome;
    }
    PRINTRUNSTATE& run = source.PRINTSTATE();
    const RUNPLACEMENT place = RunPlacement(order.NSADJ, order.NHADJ, order.NVADJ, device.ORIENTATION() == 2,
                                           source.FORMAT().FWID, source.FORMAT().FHIG, settings);
    if (place.SETPAPER)
        device.SETPAPERSIZE(place.PAPERLENGTH, place.PAPERWIDTH);
    run.NCARDS = order.NCARDS;
    if (source.__ISRAND()) {
        RandSeed(ClockSeed());
        run.ARA = FilledRandomPool(source, order.NRANDFROM, order.NRANDTO, order.NCARDS);
    }
    run.NLEFT = run.NCARDS;
    run.CANCELLED = false;
    run.ERROR.clear();
    QString error;
    if (!run.OBSERV.OPEN(&error) && run.NLEFT > 0) {
        // Without a queue the card grids would print empty: say so instead.
        if (source.__GETNUMBOARDS() > 0) {
            run.ERROR = error;
            outcome.ERROR = error;
            run.NLEFT = 0;
        }
    }
    run.NSTART = order.NSTART;
    run.NTIC = StartSerial(order.NSTART);
    // One PDF document for the whole run: a file per page would overwrite
    // its own pages.
    const bool oneJob = settings.LPJSPOOL || device.ISPDF();
    // One abort box for the whole run: a click that comes while one job is
    // sent and the next is made lands on it and ends the run.
    OWNED<PRINTABORT> box;
    run.RUNNING = true;
    run.RECORDS = PAINTRECORDS{};
    while (run.NLEFT > 0 && !run.CANCELLED) {
        BIPRINTER job(QStringLiteral("Bingo cards"), &device, source, place.JOB.SCALE, place.JOB.HOFFSET,
                      place.JOB.VOFFSET, oneJob);
        run.OPRNTR = &job;
        source.FORMVIEW();
        if (!job.ISVALID())
            break;
        if (!StartsAfterInput(source, run, job, box))
            break;
        const bool started = job.START();
        outcome.JOBS += 1;
        outcome.PAGES += job.PAGECOUNT();
        outcome.FORMS += job.FORMSPRINTED();
        job.DESTROY();
        if (box.GET())
            box->JOB(nullptr);
        if (!started || job.FORMSPRINTED() == 0)
            break;
    }
    box.RESET();
    run.OPRNTR = nullptr;
    run.RUNNING = false;
    run.RECORDS = PAINTRECORDS{};
    run.OBSERV.CLOSE();
    outcome.CANCELLED = run.CANCELLED && run.ERROR.isEmpty();
    if (outcome.ERROR.isEmpty())
        outcome.ERROR = run.ERROR;
    SAYWHEREPRINTED(source.PRINTWINDOW(), device, FormsText(outcome.FORMS), outcome.CANCELLED);
    return outcome;
}
