// The set listing print-out of the set editor (its PRINTIT): the print job
// SPRINTER draws the title with the set's name, the date and time of
// printing, a rule, the column headings and one row per box (number, text on
// one line, picture file name) in two blocks a page; rows beyond a page go on
// on the next. Where each row goes is sets/core/setlisting.h.
#pragma once

#include "platform/print/print.h"
#include "sets/core/setdata.h"

#include <QDateTime>
#include <QString>

class WINDOW;

class SPRINTER : public PRINTER {
public:
    // The listing of the set `setName` as the editor holds it now (saved or
    // not), printed at `printed` (the date line).
    SPRINTER(const QString& jobName, PRINTINGDEVICE* device, const QString& setName, const SETCOLUMNS& columns,
             const QDateTime& printed = QDateTime::currentDateTime());
    bool PRINTEREXPOSE() override;
    // The text of a box on one line (its lines trimmed, joined by a blank).
    static QString GETTEXTLINES(const QString& text);

private:
    QString setName_;
    SETCOLUMNS columns_;
    QDateTime printed_;
};

// The date line: the date with a four-digit year, " - ", the time of day on
// the 24-hour clock.
QString ListingDateLine(const QDateTime& when);

enum class LISTINGRESULT {
    PRINTED,
    NOPRINTER,   // no print queue and no folder for a PDF file: said so
    FAILED,      // not printed, or not known to be (a PDF file whose putting in place cannot be told): said so
    NOFILE,      // no printer queue, and the user named no PDF file: nothing printed
};

// PRINTIT of the set editor: prints the listing on the default printer (or
// on `device` when one is given), without a printer dialog. Without a printer
// queue the user names the PDF file first (the set's name proposed). A job
// that cannot print is reported to the user with a warning over `owner`; the
// status bar says where the listing went.
LISTINGRESULT PRINTSETLISTING(WINDOW* owner, const QString& setName, const SETCOLUMNS& columns,
                              PRINTINGDEVICE* device = nullptr);
