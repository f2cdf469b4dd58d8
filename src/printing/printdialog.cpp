// The print dialog and the Print command.
#include "printing/printdialog.h"

#include "platform/print/print.h"
#include "platform/sys/sys.h"
#include "printing/core/printchecks.h"
#include "printing/core/printfile.h"
#include "printing/printadjust.h"
#include "printing/printoutput.h"
#include "printing/printrun.h"
#include "printing/printsource.h"
#include "printing/printstate.h"

namespace {
// The printer adjustments dialog PRINTADJUST, unless a test stands in for it.
bool runPrintAdjust(WINDOW* owner, const QString& fode, ADJUSTMENTS& values)
{
    PRINTADJUSTINPUT in;
    in.NHADJ = values.NHADJ;
    in.NVADJ = values.NVADJ;
    in.NSADJ = values.NSADJ;
    in.FODE = fode;
    const PRINTADJUSTOUTCOME out = RunPrintAdjust(owner, in);
    // On Cancel the caller's values are left untouched.
    if (!out.CONFIRMED())
        return false;
    values.NHADJ = out.NADJH;
    values.NVADJ = out.NADJV;
    values.NSADJ = out.NADJS;
    // SAVE is overwritten by the dialog's answer, so a true value passed in does not survive a
    // confirmed dialog.
    values.SAVE = out.LUPDT;
    return true;
}


// A missing control reads as empty text.
QString text(WINDOW* w, int id)
{
    CONTROL* c = w->CONTROLBYID(id);
    return c ? c->TEXTVALUE() : QString();
}

void setText(WINDOW* w, int id, const QString& t)
{
    if (CONTROL* c = w->CONTROLBYID(id))
        c->TEXTVALUE(t);
}

void enable(WINDOW* w, int id, bool on)
{
    if (CONTROL* c = w->CONTROLBYID(id))
        on ? c->ENABLE() : c->DISABLE();
}
}  // namespace

SEAM<ADJUSTMENTSDIALOG>& AdjustmentsDialog()
{
    // The seam is built once, on first use, with the real dialog as its default.
    static SEAM<ADJUSTMENTSDIALOG> d("AdjustmentsDialog", runPrintAdjust);
    return d;
}

bool AskAdjustments(WINDOW* owner, const QString& fode, ADJUSTMENTS& values)
{
    return AdjustmentsDialog()(owner, fode, values);
}

BIPRINTDLGX::BIPRINTDLGX(WINDOW* owner, PRINTINGDEVICE* device, const PRINTDIALOGINPUT& input)
    : DIALOGWINDOW(owner, QStringLiteral("BIPrintDlgX"), true), device_(device), in_(input)
{
    // g is forms per page and b is card grids per form; both feed the sheet maximum shown in box
    // 105.
    const int g = FormsPerPage(in_.NSUB);
    const int b = in_.BOARDSPERFORM;
    NCARDS = in_.NCARDS;
    NSADJ = in_.NSADJ;
    NHADJ = in_.NHADJ;
    NVADJ = in_.NVADJ;
    if (auto* q = CONTROLWITHID<SINGLELINEEDIT>(107))
        q->LIMITTEXT(5);
    // The width 5 pads on the left, so 12 shows as "   12"; it matches the 5-character limit
    // above.
    setText(this, 107, QStringLiteral("%1").arg(NCARDS, 5));

    const BOARDSOURCE source = ChooseBoardSource(in_.SETCOMPLETE, in_.GROUPSET, in_.SETBOXES);
    const QUEUEFILL fill = FillBoardQueue(source, in_.COUNTS);
    // Only a good fill sets records_; otherwise it stays -1 and Print is both greyed and refused
    // in PUSHBUTTON1.
    if (fill.OK) {
        records_ = fill.RECORDS;
        setText(this, 102, QString::number(b));
        setText(this, 103, QString::number(records_));
        setText(this, 105, QString::number(MaxSheets(records_, b, g)));
    } else {
        enable(this, 110, false);
        // A greyed Print always says why.
        if (!fill.TITLE.isEmpty())
            WARNINGBOX(this, fill.TITLE, fill.TEXT);
        else
            WARNINGBOX(this, QStringLiteral("No boards for this set"), NoBoardsForSetText(in_.SETITEMS, in_.SETBOXES));
    }
    // The random generator is reseeded from the clock each time the dialog opens.
    RandSeed(ClockSeed());
    setText(this, 114, QString());
    // The start number box is always emptied and is only usable with a serial-number field.
    if (!in_.ISNUM)
        enable(this, 114, false);
    // The random range defaults to 1 through the default quantity.
    if (in_.ISRAND) {
        setText(this, 116, QStringLiteral("1"));
        setText(this, 117, QString::number(NCARDS));
        if (auto* a = CONTROLWITHID<SINGLELINEEDIT>(116))
            a->LIMITTEXT(MAXRANDOMDIGITS);
        if (auto* z = CONTROLWITHID<SINGLELINEEDIT>(117))
            z->LIMITTEXT(MAXRANDOMDIGITS);
    } else {
        enable(this, 116, false);
        enable(this, 117, false);
    }
}

void BIPRINTDLGX::BUTTONCLICK(const CONTROLEVENT& e)
{
    const QString name = e.NAME.toUpper();
    // Names are compared upper-cased; any other button is ignored.
    if (name == QLatin1String("PUSHBUTTON1"))
        PUSHBUTTON1();
    else if (name == QLatin1String("PUSHBUTTON2"))
        PUSHBUTTON2();
    else if (name == QLatin1String("PUSHBUTTON4"))
        PUSHBUTTON4();
    else if (name == QLatin1String("PUSHBUTTON3"))
        PUSHBUTTON3();
}

void BIPRINTDLGX::PUSHBUTTON1()
{
    // This check also holds if Print is reached while the button is greyed.
    if (records_ < 0)
        return;                         // no board table fits: Print is off
    // The recount runs before anything is read, so the maximum read from box 105 matches the queue
    // as it is now.
    if (!RECOUNT())
        return;
    PRINTREQUEST r;
    r.QUANTITY = text(this, 107);
    const QString maximum = text(this, 105);
    // A blank maximum box means no maximum, for example after a failed recount has cleared it.
    r.HASMAXIMUM = !maximum.trimmed().isEmpty();
    r.MAXIMUM = WholeValue(maximum);
    r.NSTART = text(this, 114);
    r.ISNUM = in_.ISNUM;
    r.ISRAND = in_.ISRAND;
    r.RANDA = text(this, 116);
    r.RANDB = text(this, 117);
    const PRINTCHECK c = CheckPrint(r);
    // Quantity and start are taken from the check even when it refuses; the random range is taken
    // only when the check set one.
    NCARDS = c.NCARDS;
    NSTART = c.NSTART;
    if (c.RANDOMSET) {
        NRANDFROM = c.NRANDFROM;
        NRANDTO = c.NRANDTO;
    }
    if (c.VERDICT == PRINTVERDICT::REFUSED) {
        WARNINGBOX(this, c.TITLE, c.TEXT);
        return;
    }
    // An overflow goes on only after OK in the question box; any other reply keeps the dialog
    // open.
    if (c.VERDICT == PRINTVERDICT::ASKOVERFLOW
        && TEXTBOX(this, c.TITLE, c.TEXT, BUTTONOKAYCANCEL, BOXICONHAND) != BOXREPLYOK)
        return;
    // The device is always set to one copy before the dialog closes with result 1, which PRINTIT
    // needs in order to print.
    if (device_)
        device_->COPIES(1);
    ENDDIALOG(1);
}

bool BIPRINTDLGX::RECOUNT()
{
    const int b = in_.BOARDSPERFORM;
    // Without card grids the counts shown at opening are left as they are.
    if (b <= 0)
        return true;                    // no card grid: the queue is not dealt from
    // Another run may have dealt from the queue since it was filled, or be
    // dealing from it now.
    const QUEUEFILL now = CountBoardQueue();
    // On failure both counts are blanked and Print stops; records_ keeps the earlier count.
    if (!now.OK) {
        // Boards that cannot be counted show no number: the count shown
        // before is no longer what the queue holds.
        setText(this, 103, QString());
        setText(this, 105, QString());
        WARNINGBOX(this, now.TITLE, now.TEXT);
        return false;
    }
    records_ = now.RECORDS;
    setText(this, 103, QString::number(records_));
    setText(this, 105, QString::number(MaxSheets(records_, b, FormsPerPage(in_.NSUB))));
    return true;
}

void PrinterSetupButton(WINDOW* owner, PRINTINGDEVICE* device)
{
    if (device)
        device->SETUP(owner);
}

void BIPRINTDLGX::PUSHBUTTON2()
{
    PrinterSetupButton(this, device_);
}

void BIPRINTDLGX::PUSHBUTTON3()
{
    // The members are set in declaration order: scale, across, up, and a save flag that starts
    // false.
    ADJUSTMENTS a{NSADJ, NHADJ, NVADJ, false};
    if (!AskAdjustments(this, in_.FODE, a))
        return;
    NSADJ = a.NSADJ;
    NHADJ = a.NHADJ;
    NVADJ = a.NVADJ;
    // The adjustments are written to the format only when the user asked and a saver was given;
    // otherwise they apply to this dialog's run only.
    if (a.SAVE && in_.SAVEADJUSTMENTS)
        in_.SAVEADJUSTMENTS(NSADJ, NHADJ, NVADJ);
}

void BIPRINTDLGX::PUSHBUTTON4() { ENDDIALOG(0); }

PRINTDIALOGINPUT PrintDialogInput(PRINTSOURCE& source)
{
    PRINTDIALOGINPUT in;
    const FORMATRECORD& format = source.FORMAT();
    in.NSUB = format.NSUB;
    in.BOARDSPERFORM = source.__GETNUMBOARDS();
    // This reads the quantity that RunPrinter has just reset, so RunPrinter must run before this
    // call.
    in.NCARDS = source.PRINTSTATE().NCARDS;
    in.NSADJ = format.SDEV;
    in.NHADJ = format.XDEV;
    in.NVADJ = format.YDEV;
    in.FODE = format.DESCRIPTION();
    in.SETCOMPLETE = source.LSETCOMPLETE();
    in.GROUPSET = source.LGROUPSET();
    in.SETBOXES = source.NSETBOXES();
    in.SETITEMS = source.NSETITEMS();
    // Columns 1 to 5 of the source go to COUNTS indices 0 to 4.
    for (int c = 0; c < 5; ++c)
        in.COUNTS[size_t(c)] = source.COLUMNITEMS(c + 1);
    in.ISNUM = source.__ISNUM();
    in.ISRAND = source.__ISRAND();
    // The saver keeps a pointer to the source, so the source must outlive every copy of the input
    // that holds it, such as the dialog's.
    PRINTSOURCE* s = &source;
    in.SAVEADJUSTMENTS = [s](int nsadj, int nhadj, int nvadj) { SaveAdjustments(*s, nsadj, nhadj, nvadj); };
    return in;
}

void SaveAdjustments(PRINTSOURCE& source, int nsadj, int nhadj, int nvadj)
{
    FORMATRECORD& format = source.FORMAT();
    format.SDEV = nsadj;
    format.XDEV = nhadj;
    format.YDEV = nvadj;
    if (PRINTHOST* host = source.HOST())
        host->UPFORMAT();
}

PRINTINGDEVICE* RunPrinter(PRINTSOURCE& source, PRINTINGDEVICE* given, std::unique_ptr<PRINTINGDEVICE>& own)
{
    // A device is made only when none is given; it lives in `own`, so the returned pointer is
    // valid only as long as `own` is.
    PRINTINGDEVICE* device = given;
    if (!device) {
        own = std::make_unique<PRINTINGDEVICE>();
        device = own.get();
    }
    device->LANDSCAPE(source.FORMAT().LANDSCAPE());
    // The quantity is reset to the format's default on every run, so the dialog always opens with
    // the default.
    source.PRINTSTATE().NCARDS = DefaultQuantity(source.FORMAT().NSUB);
    return device;
}

PRINTOUTCOME PRINTIT(PRINTSOURCE& source, PRINTINGDEVICE* given)
{
    PRINTOUTCOME refused;
    // A damaged sheet or an unread layout refuses the print before any device is made or dialog
    // shown.
    if (RefuseDamagedSheet(source, refused) || RefuseUnreadLayout(source, refused))
        return refused;
    std::unique_ptr<PRINTINGDEVICE> own;
    PRINTINGDEVICE* device = RunPrinter(source, given, own);
    PRINTOUTCOME outcome;
    BIPRINTDLGX dialog(RunOwner(source), device, PrintDialogInput(source));
    dialog.SHOW();
    // Any result other than 1 counts as a cancel and returns an empty outcome.
    if (dialog.RESULT() != 1) {
        // Cancelled: what an earlier run printed is no longer what is said.
        if (!device->ISIMAGES())
            PRINTSTATUS(RunOwner(source), NoFormPrintedText(true));
        return outcome;
    }
    // The order carries the dialog's values as they stood when it closed, including adjustments
    // that were changed but not saved.
    PRINTORDER order;
    order.NCARDS = dialog.NCARDS;
    order.NSTART = dialog.NSTART;
    order.NRANDFROM = dialog.NRANDFROM;
    order.NRANDTO = dialog.NRANDTO;
    order.NSADJ = dialog.NSADJ;
    order.NHADJ = dialog.NHADJ;
    order.NVADJ = dialog.NVADJ;
    outcome = RUNPRINT(source, *device, order, CurrentPrintSettings());
    // A run that returns an error text is reported in a warning box, and the outcome is still
    // returned.
    if (!outcome.ERROR.isEmpty())
        WARNINGBOX(RunOwner(source), QStringLiteral("Printing stopped"), outcome.ERROR);
    return outcome;
}
