/*
 * Prints the set listing. SPRINTER's PRINTEREXPOSE draws the headings, then walks the rows
 * ListingRows places, starting a new page with fresh headings whenever a row's page number
 * changes. PRINTSETLISTING wraps the job for the editor: it finds a device, has the user pick a
 * print file, builds and starts the job, and turns each way it can fail into one warning and a
 * LISTINGRESULT. Positions are in inches, measured against the page height the device reports.
 */
#include "sets/setlisting_print.h"

#include "platform/gui/gui.h"
#include "printing/inchprint.h"
#include "printing/printoutput.h"
#include "sets/core/setlisting.h"

#include <memory>

namespace {

// The one font of the listing, regular or bold.
constexpr const char* kListingFace = "Arial";
constexpr double kListingPoints = 10;

// Drawn on the first page and again after every NEWPAGE, so each page carries the title, date,
// rule and the headings of both blocks.
void printHeadings(PRINTER& job, const LISTINGHEAD& head, const QString& title, const QString& dateLine,
                   LOGFONT& font)
{
    _PRNC(job, title, 4.0, head.TITLEY, font, true);
    _PRNC(job, dateLine, 4.0, head.DATEY, font, false);
    _LINL(job, 0.0, head.RULEY, 8.0, 3);
    // One set of headings per block: the left block starts at 0 inches and the right at 4.25. Rows
    // add the same offsets (1.0 and 2.5) to their X0, so the text and image columns sit under
    // these headings.
    for (const double x0 : {0.0, 4.25}) {
        _PRNL(job, QStringLiteral("Box #"), x0 + 0.1, head.HEADINGY, font, true);
        _PRNL(job, QStringLiteral("Test"), x0 + 1.0, head.HEADINGY, font, true);
        _PRNL(job, QStringLiteral("Image"), x0 + 2.5, head.HEADINGY, font, true);
    }
}

} // namespace

SPRINTER::SPRINTER(const QString& jobName, PRINTINGDEVICE* device, const QString& setName,
                   const SETCOLUMNS& columns, const QDateTime& printed)
    : PRINTER(jobName, device), setName_(setName), columns_(columns), printed_(printed)
{
}

QString SPRINTER::GETTEXTLINES(const QString& text)
{
    return ::GETTEXTLINES(text);
}

QString ListingDateLine(const QDateTime& when)
{
    return when.date().toString(QStringLiteral("MM/dd/yyyy")) + QStringLiteral(" - ")
           + when.time().toString(QStringLiteral("HH:mm:ss"));
}

bool SPRINTER::PRINTEREXPOSE()
{
    const int dpiY = LOGPIXELSY();
    // A device that reports no vertical resolution prints nothing, so the division below is never
    // by zero.
    if (dpiY <= 0)
        return false;
    // Page height in inches. For example, a VERTRES of 3300 at 300 dpi gives 11.0, and ListingHead
    // and ListingRows place every line by it.
    const double pageHeight = double(VERTRES()) / dpiY;
    const LISTINGHEAD head = ListingHead(pageHeight);
    const QString title = ListingTitle(setName_);
    const QString dateLine = ListingDateLine(printed_);
    LOGFONT font = PRINTFONT(*this, QString::fromLatin1(kListingFace), kListingPoints);

    int page = 1;
    printHeadings(*this, head, title, dateLine, font);
    for (const LISTINGROW& row : ListingRows(columns_, pageHeight)) {
        // A row with a new page number closes the current page; if NEWPAGE is refused, the job
        // ends there.
        if (row.PAGE != page) {
            if (!NEWPAGE())
                return false;
            page = row.PAGE;
            printHeadings(*this, head, title, dateLine, font);
        }
        // Numbers are right-aligned half an inch into the block so their digits line up; the text
        // and picture name are left-aligned.
        _PRNR(*this, row.NUMBER, row.X0 + 0.5, row.Y, font, true);
        _PRNL(*this, row.TEXT, row.X0 + 1.0, row.Y, font, false);
        _PRNL(*this, row.IMAGE, row.X0 + 2.5, row.Y, font, false);
    }
    return false;   // no further page
}

LISTINGRESULT PRINTSETLISTING(WINDOW* owner, const QString& setName, const SETCOLUMNS& columns,
                              PRINTINGDEVICE* device)
{
    // A device made here is owned by own and lives until return, so it covers both the job and
    // SAYWHEREPRINTED.
    std::unique_ptr<PRINTINGDEVICE> own;
    if (!device) {
        own = std::make_unique<PRINTINGDEVICE>();
        device = own.get();
    }
    if (!CHOOSEPRINTFILE(owner, *device, setName, QStringLiteral("the set listing")))
        return LISTINGRESULT::NOFILE;
    SPRINTER job(QStringLiteral("Bingo Set"), device, setName, columns);
    if (!job.ISVALID()) {
        // A PDF file's folder that cannot be looked at is told with its
        // cause: it may be there.
        const QString why = job.WHYNOTVALID();
        WARNINGBOX(owner, why.isEmpty() ? QStringLiteral("No printer") : QStringLiteral("Set listing not printed"),
                   why.isEmpty() ? QStringLiteral("The set listing can not be printed: there is no printer, and no "
                                                  "folder to write a PDF file into.")
                                 : QStringLiteral("The set listing can not be printed: %1").arg(why));
        return LISTINGRESULT::NOPRINTER;
    }
    const bool started = job.START();
    job.DESTROY();
    // A start that failed without its output being taken goes to TELLIFNOTSENT to be reported. Its
    // answer is ignored, since the result is FAILED either way.
    if (!started && !job.SENT().TAKEN) {
        // A PDF file that could not be made is told as one not written.
        (void)TELLIFNOTSENT(owner, job, QStringLiteral("SPRINTER:START"), QStringLiteral("Bingo Set"),
                            QStringLiteral("Set listing not printed"), QStringLiteral("the set listing"));
        return LISTINGRESULT::FAILED;
    }
    // The start failed even though the output was taken, so the plain warning below is shown
    // instead.
    if (!started) {
        WARNINGBOX(owner, QStringLiteral("Set listing not printed"),
                   QStringLiteral("The printer's output could not be opened; the set listing was not printed."));
        return LISTINGRESULT::FAILED;
    }
    // A started job still counts as PRINTED only after this check that its output was sent.
    if (!TELLIFNOTSENT(owner, job, QStringLiteral("SPRINTER:START"), QStringLiteral("Bingo Set"),
                       QStringLiteral("Set listing not printed"), QStringLiteral("the set listing")))
        return LISTINGRESULT::FAILED;
    SAYWHEREPRINTED(owner, *device, QStringLiteral("the set listing"));
    return LISTINGRESULT::PRINTED;
}
