// The print run and its printer job.
#include "printing/printrun.h"
#include "layout/layoutdoc.h"

#include "platform/sys/softcheck.h"
#include "platform/sys/sys.h"
#include "printing/core/printchecks.h"
#include "printing/core/printfile.h"
#include "printing/printabort.h"
#include "printing/printoutput.h"
#include "printing/printsource.h"
#include "printing/printstate.h"
#include "render/pictures.h"
#include "shell/core/settings.h"
#include "tables/lookups.h"

#include <QDir>
#include <QStringList>

#include <utility>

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

BIPRINTER::~BIPRINTER()
{
    putBack();
}

bool BIPRINTER::compose(HMETAFILE& form)
{
    PRINTRUNSTATE& run = owner_.PRINTSTATE();
    form.reset();
    if (run.CANCELLED || ISABORTED() || !run.ERROR.isEmpty())
        return false;
    const int grids = owner_.__GETNUMBOARDS();
    if (grids > 0 && run.OBSERV.ISOPEN() && run.OBSERV.LEFT() < grids) {
        // Its card grids would print empty: the form is not printed.
        run.ERROR = BoardQueueRanOut(run.NCARDS - run.NLEFT + 1, grids, run.OBSERV.LEFT());
        return false;
    }
    run.OBSERV.MARK();
    pending_ = true;
    form = owner_.METAGET(run.NTIC);
    if (!form && (!run.ERROR.isEmpty() || run.CANCELLED)) {
        putBack();                       // not printed, not counted
        return false;
    }
    return true;
}

void BIPRINTER::putBack()
{
    if (!pending_)
        return;
    pending_ = false;
    PRINTRUNSTATE& run = owner_.PRINTSTATE();
    QString error;
    if (run.OBSERV.ISOPEN() && !run.OBSERV.PUTBACK(&error) && run.ERROR.isEmpty())
        run.ERROR = error;
}

bool BIPRINTER::PREPARE()
{
    if (prepared_)
        return true;
    prepared_ = compose(first_);
    return prepared_;
}

void BIPRINTER::DISCARD()
{
    first_.reset();
    prepared_ = false;
    putBack();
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
    for (bool firstPage = true;; firstPage = false) {
        for (int i = 1; i <= n; ++i) {
            HMETAFILE form;
            if (firstPage && i == 1 && prepared_) {
                form = std::exchange(first_, nullptr);
                prepared_ = false;
            } else if (!compose(form)) {
                return false;
            }
            if (run.CANCELLED || ISABORTED()) {
                putBack();
                return false;
            }
            // A page begins for a form that was composed, never before.
            if (!firstPage && i == 1 && !NEWPAGE()) {
                putBack();
                return false;
            }
            if (!CVD_CHECK(run.NLEFT >= 1 && run.NLEFT <= run.NCARDS, "a form within the run's count"))
                return false;
            const DEVRECT r = FormRect(format, i, placement_, device);
            bool whole = true;
            if (form && CANVAS()) {
                // A form never draws beyond its own rectangle onto its
                // neighbours, whatever lies outside its canvas.
                CANVAS()->IntersectClipRect(r.LEFT, r.TOP, r.RIGHT, r.BOTTOM);
                CANVAS()->PlayMetafile(*form, r.LEFT, r.TOP, r.RIGHT, r.BOTTOM);
                CANVAS()->ResetClip();
                // A blended picture that could not be composed is missing
                // from the form; the rest of it is on the page with its
                // boards, so it counts as printed, and the run stops.
                whole = !CANVAS()->TakeCompositionFailure();
            }
            form.reset();
            pending_ = false;            // its boards are on the page
            ++printed_;
            if (!whole)
                run.ERROR = CompositionFailed(run.NCARDS - run.NLEFT + 1);
            run.NLEFT -= 1;
            PROCESSEVENTS();
            if (run.NLEFT <= 0 || !whole)
                return false;
            run.NTIC += 1;
        }
        if (!oneJob_ || run.NLEFT <= 0 || run.CANCELLED || ISABORTED())
            break;
    }
    return false;
}

namespace {

// What a run that stopped before form `form` (1 for the first of the run)
// printed.
QString StoppedBefore(int form)
{
    if (form <= 1)
        return QStringLiteral("No form was printed.");
    return QStringLiteral("Form %1 and the forms after it were not printed; the forms before it were.").arg(form);
}

}  // namespace

QString PictureNotSeen(int form, const QStringList& faults)
{
    return QStringLiteral("Form %1 would print without a picture: %2. %3")
        .arg(form)
        .arg(faults.join(QStringLiteral("; ")), StoppedBefore(form));
}

QString BoardQueueRanOut(int form, int grids, int left)
{
    const auto boards = [](int n) { return n == 1 ? QStringLiteral("1 board") : QStringLiteral("%1 boards").arg(n); };
    return QStringLiteral("The board queue boards.dbf ran out: form %1 needs %2 and %3 left. %4")
        .arg(form)
        .arg(boards(grids))
        .arg(left == 0 ? QStringLiteral("none is") : boards(left) + (left == 1 ? QStringLiteral(" is") : QStringLiteral(" are")),
             StoppedBefore(form));
}

QString CompositionFailed(int form)
{
    if (form <= 1)
        return QStringLiteral("There is not enough memory to compose form 1 with its background picture: form 1 was "
                              "printed without it, and the forms after it were not printed.");
    return QStringLiteral("There is not enough memory to compose form %1 with its background picture: form %1 was "
                          "printed without it. The forms before it were printed whole; the forms after it were not "
                          "printed.")
        .arg(form);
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
    WINDOW* owner = RunOwner(source);
    const QString title = owner ? LayoutNameOfCaption(owner->CAPTION()) : QString();
    return CHOOSEPRINTFILE(owner, device, title, QStringLiteral("the sheets"));
}

// Before a job starts: the run's one abort box is shown (the first time) and
// handed the job, and the input that came since the last job is handled, so
// that a Cancel clicked between jobs ends the run. False when it did.
static bool StartsAfterInput(PRINTSOURCE& source, PRINTRUNSTATE& run, PRINTER& job, OWNED<PRINTABORT>& box)
{
    if (!box.GET() && !run.CANCELLED) {
        box = MAKEOWNED<PRINTABORT>(RunOwner(source), &job, &run);
        box->SHOW();
    } else if (box.GET()) {
        box->JOB(&job);
    }
    job.PROCESSEVENTS();
    return !run.CANCELLED;
}

// The sheet size into the device's mode: Legal paper by its standard number
// (length and width left as they were), any other sheet as a custom length
// and width; the other members of the mode stay as they were.
static void SetRunPaper(PRINTINGDEVICE& device, const RUNPLACEMENT& place)
{
    DEVMODE mode = device.GETDEVMODE();
    if (place.LEGAL) {
        mode.dmPaperSize = DMPAPER_LEGAL;
        mode.dmFields |= DM_PAPERSIZE;
    } else {
        mode.dmPaperSize = 0;
        mode.dmPaperLength = place.PAPERLENGTH;
        mode.dmPaperWidth = place.PAPERWIDTH;
        mode.dmFields |= DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH;
    }
    device.UPDATEDEVMODE(mode);
}

bool RefuseDamagedSheet(PRINTSOURCE& source, PRINTOUTCOME& outcome)
{
    PRINTHOST* host = source.HOST();
    const QString missing = host ? host->MISSINGFORMAT().trimmed() : QString();
    if (!missing.isEmpty()) {
        outcome.ERROR = QStringLiteral("The sheet format %1 is not in formats.dbf, so nothing is printed.").arg(missing);
        WARNINGBOX(RunOwner(source), QStringLiteral("Cannot print"), outcome.ERROR);
        return true;
    }
    const QString sheet = source.FORMAT().SHEETFAULT();
    if (sheet.isEmpty())
        return false;
    outcome.ERROR = QStringLiteral("formats.dbf, format \"%1\": %2, so nothing is printed.")
                        .arg(source.FORMAT().DESCRIPTION(), sheet);
    WARNINGBOX(RunOwner(source), QStringLiteral("Cannot print"), outcome.ERROR);
    return true;
}

QString UnreadLayoutPrintText(const LAYOUTDOC& layout, const QString& memoFile, const QString& again)
{
    QStringList numbers;
    QStringList causes;
    for (int n = 1; n <= LAYOUTSLOTS::COUNT; ++n) {
        const LAYOUTSLOTS::ENTRY& e = layout.SLOTS.AT(n);
        if (e.ISFREE() || e.UNREAD.isEmpty())
            continue;
        numbers << QString::number(n);
        causes << QStringLiteral("slot %1: %2").arg(n).arg(e.UNREAD);
    }
    if (!numbers.isEmpty()) {
        const bool one = numbers.size() == 1;
        return QStringLiteral("%1 could not be read from %2 when the layout was loaded (%3), so the window holds "
                              "%4 as empty and would print %4 so. Nothing is printed and no board is dealt. Close "
                              "the window and open the layout again once %2 can be read.")
            .arg(one ? QStringLiteral("The text of slot ") + numbers.first()
                     : QStringLiteral("The texts of slots ") + numbers.join(QStringLiteral(", ")),
                 memoFile, causes.join(QStringLiteral("; ")), one ? QStringLiteral("it") : QStringLiteral("them"));
    }
    if (!layout.SETNOTREAD.isEmpty())
        return layout.SETNOTREAD
            + QStringLiteral("\n\nThe layout window has no set, so nothing is printed and no board is dealt. ")
            + again;
    return {};
}

bool RefuseUnreadLayout(PRINTSOURCE& source, PRINTOUTCOME& outcome)
{
    PRINTHOST* host = source.HOST();
    const QString text =
        UnreadLayoutPrintText(source.DOCUMENT(), host ? host->LAYOUTMEMO() : QStringLiteral("layout.dbt"),
                              host ? host->SETREADAGAIN() : QString());
    if (text.isEmpty())
        return false;
    outcome.ERROR = text;
    WARNINGBOX(RunOwner(source), QStringLiteral("Layout not printed"), outcome.ERROR);
    return true;
}

PRINTOUTCOME RUNPRINT(PRINTSOURCE& source, PRINTINGDEVICE& device, const PRINTORDER& order,
                      const PRINTSETTINGS& settings)
{
    PRINTOUTCOME outcome;
    // A quantity of 0 prints nothing: no file is asked for, none is written.
    if (order.NCARDS <= 0) {
        if (!device.ISIMAGES())
            PRINTSTATUS(RunOwner(source), NoFormPrintedText(false));
        return outcome;
    }
    if (!ChooseRunOutput(source, device)) {
        outcome.CANCELLED = true;        // no file named: nothing printed
        return outcome;
    }
    PRINTRUNSTATE& run = source.PRINTSTATE();
    // Each picture's name is resolved once for the whole run.
    PICTURENAMES pictures;
    const PICTURENAMESCOPE resolved(pictures);
    const RUNPLACEMENT place = RunPlacement(order.NSADJ, order.NHADJ, order.NVADJ, device.ORIENTATION() == 2,
                                           source.FORMAT().FWID, source.FORMAT().FHIG, settings);
    if (place.SETPAPER)
        SetRunPaper(device, place);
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
    // How the printer's queue answered: a queue that rejects jobs, or that
    // did not take a job, stops the run.
    QUEUEANSWER refusal;
    QString putBackError;
    run.RUNNING = true;
    run.RECORDS = PAINTRECORDS{};
    // A job for a queue without spooling prints one page; a PDF file is one
    // job. A run that stopped (its state says why) starts no further job: a
    // second job on a PDF file would replace what the first one printed.
    while (run.NLEFT > 0 && !run.CANCELLED && run.ERROR.isEmpty()) {
        BIPRINTER job(QStringLiteral("Bingo cards"), &device, source, place.JOB.SCALE, place.JOB.HOFFSET,
                      place.JOB.VOFFSET, oneJob);
        run.OPRNTR = &job;
        if (PRINTHOST* host = source.HOST())
            host->FORMVIEW();
        if (!job.ISVALID()) {
            if (run.ERROR.isEmpty())
                run.ERROR = job.WHYNOTVALID();
            break;
        }
        if (!StartsAfterInput(source, run, job, box))
            break;
        // A queue that rejects jobs is known before anything of the job is
        // composed or dealt.
        refusal = device.QUEUESTATE();
        if (!refusal.TAKEN)
            break;
        run.OBSERV.JOBMARK();
        // The job's first form is composed before the job begins its
        // output: a run that cannot print it starts no job at all, nor does
        // a Cancel clicked while it was composed.
        if (!job.PREPARE())
            break;
        if (run.CANCELLED) {
            job.DISCARD();
            break;
        }
        const bool started = job.START();
        if (!started) {
            job.DISCARD();
            refusal = job.SENT();        // a PDF file that could not be made
            if (run.ERROR.isEmpty() && refusal.TAKEN)
                run.ERROR = QStringLiteral("Printing could not start: %1 cannot be opened.")
                                .arg(device.ISPDF() ? QDir::toNativeSeparators(device.OUTPUTFILE())
                                                    : QStringLiteral("the printer ") + device.DEVICE());
            break;
        }
        refusal = job.SENT();
        if (refusal.UNSURE) {
            // The file may be in place with the job's forms: their boards
            // stay dealt, so that none of them is dealt again.
            outcome.UNSURE += job.FORMSPRINTED();
            break;
        }
        if (!refusal.TAKEN) {
            // Nothing of the job reached the printer: its forms are not
            // counted and their boards go back into the queue.
            run.NLEFT += job.FORMSPRINTED();
            QString error;
            if (!run.OBSERV.PUTBACKJOB(&error))
                putBackError = error;
            break;
        }
        outcome.JOBS += 1;
        outcome.PAGES += job.PAGECOUNT();
        outcome.FORMS += job.FORMSPRINTED();
        job.DESTROY();
        if (box.GET())
            box->JOB(nullptr);
        if (oneJob || job.FORMSPRINTED() == 0)
            break;
    }
    box.RESET();
    run.OPRNTR = nullptr;
    run.RUNNING = false;
    run.RECORDS = PAINTRECORDS{};
    QString closeError;
    const bool closed = run.OBSERV.CLOSE(&closeError);
    if (!refusal.TAKEN) {
        // A PDF file not written is one job: none of its forms was printed
        // (one that may be in place may hold them all).
        if (refusal.UNSURE)
            run.ERROR = FileUnsureText(refusal.FILE, refusal.REASON, outcome.UNSURE);
        else if (refusal.FILE.isEmpty())
            run.ERROR = QueueRefusedText(device.DEVICE(), refusal.REASON, outcome.FORMS, run.NCARDS);
        else
            run.ERROR = FileNotWrittenText(refusal.FILE, refusal.REASON, run.NCARDS);
        if (!putBackError.isEmpty())
            run.ERROR += QLatin1Char('\n') + putBackError;
        LogQueueRefusal(refusal.FILE.isEmpty() ? device.DEVICE() : refusal.FILE, refusal,
                        QStringLiteral("BIPRINTER:START"), QStringLiteral("Bingo cards"), run.ERROR);
    }
    if (!closed)
        run.ERROR += (run.ERROR.isEmpty() ? QString() : QStringLiteral("\n")) + closeError;
    outcome.CANCELLED = run.CANCELLED && run.ERROR.isEmpty();
    if (outcome.ERROR.isEmpty())
        outcome.ERROR = run.ERROR;
    // A run that printed no form names no file: none was written for it.
    if (refusal.UNSURE)
        PRINTSTATUS(RunOwner(source), FileUnsureStatusText(refusal.FILE));
    else if (!refusal.TAKEN)
        PRINTSTATUS(RunOwner(source), refusal.FILE.isEmpty()
                                          ? QueueRefusedStatusText(device.DEVICE(), outcome.FORMS, run.NCARDS)
                                          : FileNotWrittenStatusText(refusal.FILE));
    else if (outcome.FORMS == 0 && !device.ISIMAGES())
        PRINTSTATUS(RunOwner(source), NoFormPrintedText(outcome.CANCELLED));
    else
        SAYWHEREPRINTED(RunOwner(source), device, FormsText(outcome.FORMS), outcome.CANCELLED);
    return outcome;
}
