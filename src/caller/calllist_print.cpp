// The caller's call lists: the list choice, the two printer jobs and the
// print command PRINTLIST that runs them under the abort box.
#include "caller/calllist_print.h"

#include "caller/caller.h"
#include "caller/core/calllist.h"
#include "platform/draw/draw.h"
#include "platform/sys/shuffle.h"
#include "platform/sys/sys.h"
#include "printing/inchprint.h"
#include "printing/printabort.h"
#include "printing/printdialog.h"
#include "printing/printoutput.h"
#include "sets/setlisting_print.h"   // ListingDateLine

#include <memory>

namespace {

// The one font of the call lists, regular or bold (the lines are 0.187 inch
// apart).
constexpr const char* kListFace = "Arial";
constexpr double kListPoints = 10;

// The page height in inches of a job's printable area; 0 without a device.
double PageInches(const PRINTER& job)
{
    const int dpiY = job.LOGPIXELSY();
    return dpiY > 0 ? double(job.VERTRES()) / dpiY : 0.0;
}

QString NumberLabel(int n)
{
    return QString::number(n) + QStringLiteral(".  ");
}

} // namespace

// ---------------------------------------------------------------------------
// The list choice

DLGPRINTLIST::DLGPRINTLIST(WINDOW* owner, PRINTINGDEVICE* device)
    : DIALOGWINDOW(owner, QStringLiteral("DlgPrintList")), device_(device)
{
    if (CHECKBOX* b = SESSIONBOX())
        b->CHECKED(true);
    if (CHECKBOX* b = COMPLETEBOX())
        b->CHECKED(false);
}

CHECKBOX* DLGPRINTLIST::SESSIONBOX() const
{
    return CONTROLNAMED<CHECKBOX>(QStringLiteral("CHECKBOX1"));
}

CHECKBOX* DLGPRINTLIST::COMPLETEBOX() const
{
    return CONTROLNAMED<CHECKBOX>(QStringLiteral("CHECKBOX2"));
}

void DLGPRINTLIST::BUTTONCLICK(const CONTROLEVENT& e)
{
    const QString name = e.NAME.toUpper();
    CHECKBOX* session = SESSIONBOX();
    CHECKBOX* complete = COMPLETEBOX();
    if (name == QLatin1String("CHECKBOX1") || name == QLatin1String("CHECKBOX2")) {
        // The two boxes act as one pair: the one clicked is ticked, even
        // when it was ticked already, and the other cleared.
        const bool first = name == QLatin1String("CHECKBOX1");
        if (session)
            session->CHECKED(first);
        if (complete)
            complete->CHECKED(!first);
    } else if (name == QLatin1String("PUSHBUTTON1")) {
        if (session && session->CHECKED())
            ENDDIALOG(1);
        else if (complete && complete->CHECKED())
            ENDDIALOG(2);
    } else if (name == QLatin1String("PUSHBUTTON2")) {
        PrinterSetupButton(this, device_);
    } else if (name == QLatin1String("PUSHBUTTON3")) {
        ENDDIALOG(0);
    }
}

// ---------------------------------------------------------------------------
// The session's call list

LPRINTER::LPRINTER(const QString& jobName, PRINTINGDEVICE* device, const QStringList& lines,
                   std::function<QDateTime()> clock)
    : PRINTER(jobName, device), lines_(lines), clock_(std::move(clock))
{
}

bool LPRINTER::PRINTEREXPOSE()
{
    const double pageHeight = PageInches(*this);
    if (pageHeight <= 0)
        return false;
    const SESSIONLISTHEAD head = SessionListHead(pageHeight);
    LOGFONT font = PRINTFONT(*this, QString::fromLatin1(kListFace), kListPoints);
    auto heading = [&] {
        _PRNC(*this, QStringLiteral("Bingo Call List"), 4.0, head.TITLEY, font, true);
        _PRNC(*this, ListingDateLine(clock_()), 4.0, head.DATEY, font, false);
        _LINL(*this, 0.0, head.RULEY, 8.0, 3);
    };
    int page = 1;
    heading();
    for (const CALLLISTLINE& line : SessionListLines(int(lines_.size()), pageHeight)) {
        if (line.PAGE != page) {
            if (!NEWPAGE())
                return false;
            page = line.PAGE;
            heading();
        }
        _PRNR(*this, NumberLabel(line.NUMBER), line.X + 0.3, line.Y, font, true);
        _PRNL(*this, lines_[line.NUMBER - 1], line.X + 0.3, line.Y, font, false);
        PROCESSEVENTS();
        if (ISABORTED())
            return false;
    }
    return false;   // the job ends with this page
}

// ---------------------------------------------------------------------------
// The complete randomized call list

CLPRINTER::CLPRINTER(const QString& jobName, PRINTINGDEVICE* device, BINGOCALLER* owner,
                     const QList<QPair<int, int>>& order, std::function<QDateTime()> clock)
    : PRINTER(jobName, device), owner_(owner), order_(order), clock_(std::move(clock))
{
}

bool CLPRINTER::PRINTEREXPOSE()
{
    const double pageHeight = PageInches(*this);
    DC* dc = CANVAS();
    if (pageHeight <= 0 || !dc)
        return false;
    const int dpiX = LOGPIXELSX();
    const int dpiY = LOGPIXELSY();
    const COMPLETELISTHEAD head = CompleteListHead(pageHeight);
    const COMPLETELAYOUT layout = CompleteListRows(int(order_.size()), pageHeight);
    LOGFONT font = PRINTFONT(*this, QString::fromLatin1(kListFace), kListPoints);
    const QString setLine = CompleteListSetLine(owner_ ? owner_->CSETN : QString());
    auto heading = [&] {
        _PRNC(*this, QStringLiteral("Bingo Call List"), 4.0, head.TITLEY, font, true);
        _PRNC(*this, setLine, 4.0, head.SETY, font, true);
        _PRNC(*this, ListingDateLine(clock_()), 4.0, head.DATEY, font, false);
        _LINL(*this, 0.0, head.RULEY, 8.0, 3);
    };
    auto footer = [&](int page) {
        _PRNC(*this, CompleteListFooter(page, layout.PAGES), 4.0, COMPLETEFOOTERY, font, false);
    };
    // A square one inch each way whose left edge is x inches in and whose
    // bottom edge is y inches up, in the page's y-down dots.
    auto square = [&](double x, double y) {
        const int left = int(x * dpiX);
        const int bottom = int(y * dpiY);
        return QRect(left, VERTRES() - (bottom + dpiY), dpiX, dpiY);
    };
    int page = 1;
    heading();
    for (const COMPLETEROW& row : layout.ROWS) {
        BINGOCALLER* owner = owner_.GET();
        if (!owner)
            return false;   // the caller is gone: nothing more to draw
        if (row.PAGE != page) {
            footer(page);
            if (!NEWPAGE())
                return false;
            page = row.PAGE;
            heading();
        }
        const auto [column, position] = order_[row.NUMBER - 1];
        _PRNR(*this, NumberLabel(row.NUMBER), row.X + 0.3, row.Y + 0.3, font, true);
        if (const HMETAFILE header = owner->BOXMETAGET1(column, position))
            dc->PlayMetafile(*header, square(row.X + 0.5, row.Y));
        if (const HMETAFILE item = owner->BOXMETAGET2(column, position))
            dc->PlayMetafile(*item, square(row.X + 1.5, row.Y));
        PROCESSEVENTS();
        if (ISABORTED())
            return false;
    }
    footer(page);
    return false;
}

// ---------------------------------------------------------------------------
// The print command of the caller

SEAM<BINGOCALLER::DEVICEMAKER>& BINGOCALLER::PRINTDEVICE()
{
    static SEAM<DEVICEMAKER> maker("CallerPrintDevice", [] { return std::make_unique<PRINTINGDEVICE>(); });
    return maker;
}

QList<QPair<int, int>> BINGOCALLER::CALLORDER()
{
    QList<QPair<int, int>> order = CompleteCallOrder(ACOLS);
    RandSeed(ClockSeed());
    _SHAKEARRAYLONG(order);
    return order;
}

bool BINGOCALLER::RUNLISTJOB(PRINTER& job)
{
    // Without a printer queue the user names the list's PDF file first.
    if (!job.DEVICE() || !CHOOSEPRINTFILE(this, *job.DEVICE(), QStringLiteral("Call List"),
                                          QStringLiteral("the call list")))
        return false;
    if (!job.ISVALID()) {
        // A folder that cannot be looked at is told with its cause, never
        // as one that is not there.
        const QString why = job.WHYNOTVALID();
        WARNINGBOX(this, why.isEmpty() ? QStringLiteral("No printer") : QStringLiteral("Call list not printed"),
                   why.isEmpty() ? QStringLiteral("The call list can not be printed: there is no printer, and no "
                                                  "folder to write a PDF file into.")
                                 : QStringLiteral("The call list can not be printed: %1").arg(why));
        return false;
    }
    OWNED<PRINTABORT> box = MAKEOWNED<PRINTABORT>(this, &job);
    box->SHOW();
    const bool started = job.START();
    const bool aborted = job.ISABORTED();
    job.DESTROY();
    box.RESET();
    if (!started && !aborted && !job.SENT().TAKEN) {
        // A PDF file that could not be made is told as one not written.
        (void)TELLIFNOTSENT(this, job, QStringLiteral("BINGOCALLER:PRINTLIST"), QStringLiteral("Call List"),
                            QStringLiteral("Call list not printed"), QStringLiteral("the call list"));
        return false;
    }
    if (!started && !aborted) {
        WARNINGBOX(this, QStringLiteral("Call list not printed"),
                   QStringLiteral("The printer's output could not be opened; the call list was not printed."));
        return false;
    }
    if (started && !TELLIFNOTSENT(this, job, QStringLiteral("BINGOCALLER:PRINTLIST"), QStringLiteral("Call List"),
                                  QStringLiteral("Call list not printed"), QStringLiteral("the call list")))
        return false;
    if (started)
        SAYWHEREPRINTED(this, *job.DEVICE(), QStringLiteral("the call list"), aborted);
    return started;
}

void BINGOCALLER::PRINTLIST()
{
    std::unique_ptr<PRINTINGDEVICE> device = PRINTDEVICE()();
    if (!device)
        return;
    int choice = 0;
    {
        DLGPRINTLIST dlg(this, device.get());
        dlg.SHOW();
        choice = dlg.RESULT();
        dlg.DESTROY();
    }
    auto clock = [] { return CLOCK()(); };
    if (choice == 1) {
        // A list that is not the whole session (its last reading met a call
        // it could not read) is not printed: a claimed bingo is checked
        // against it.
        if (!LISTUNREAD.isEmpty()) {
            WARNINGBOX(this, QStringLiteral("Call list not printed"), CalledListUnreadText(LISTUNREAD));
            return;
        }
        LISTBOX* list = LIST();
        if (!list || list->ITEMCOUNT() == 0) {
            WARNINGBOX(this, QStringLiteral("No Items Called"), QStringLiteral("There are no called items to Print."));
            return;
        }
        QStringList lines;
        for (int i = 1; i <= list->ITEMCOUNT(); ++i) {
            list->CURRENTITEMNO(i);
            lines << list->GETITEM(i);
        }
        LPRINTER job(QStringLiteral("Call List"), device.get(), lines, clock);
        RUNLISTJOB(job);
    } else if (choice == 2) {
        CLPRINTER job(QStringLiteral("Call List"), device.get(), this, CALLORDER(), clock);
        RUNLISTJOB(job);
    }
}
