// The print run of a layout (the layout window's Print command) and its
// printer job BIPRINTER, which places up to ten forms on a page.
#pragma once

#include "platform/print/print.h"
#include "printing/core/placement.h"

#include <QList>
#include <QString>

#include <memory>

class PRINTSOURCE;
struct PRINTRUNSTATE;

// The format's geometry the job reads of the source's format record (origins,
// SUBH, SUBW, NSUB).
FORMGEOMETRY SourceGeometry(const PRINTSOURCE& source);

// One printer job of a run: its first page, and with `oneJob` (spooling
// allowed, or one PDF document) further pages until no forms are left.
class BIPRINTER : public PRINTER {
public:
    BIPRINTER(const QString& jobName, PRINTINGDEVICE* device, PRINTSOURCE& owner, double scale, double hoffset,
              double voffset, bool oneJob);
    // The page handler: forms at the format's origins, each composed for the
    // serial NTIC, played into its rectangle and counted off (NLEFT down,
    // NTIC up after every form but the last). Window events are let through
    // after each form so that the abort box takes its click; after Cancel no
    // further form is composed or dealt.
    bool PRINTEREXPOSE() override;
    int FORMSPRINTED() const { return printed_; }
private:
    PRINTSOURCE& owner_;
    JOBPLACEMENT placement_;
    bool oneJob_ = false;
    int vppi_ = 0;
    int printed_ = 0;
};

// What a run asks of the print dialog.
struct PRINTORDER {
    int NCARDS = 0;
    QString NSTART;
    qint64 NRANDFROM = 0;
    qint64 NRANDTO = 0;
    int NSADJ = 0;
    int NHADJ = 0;
    int NVADJ = 0;
};

// What a run did: jobs started, pages begun, forms printed, and the message
// of a run that stopped on its own.
struct PRINTOUTCOME {
    int JOBS = 0;
    int PAGES = 0;
    int FORMS = 0;
    bool CANCELLED = false;
    QString ERROR;
};

// Before a print dialog opens: a format record whose sheet size cannot be
// printed (tables/lookups.h, SheetSizeFault) would print on whatever paper
// the printer holds. Then the warning "Cannot print" names formats.dbf, the
// format and the sheet size, `outcome` gets the same text as its ERROR, and
// the answer is true: nothing is printed.
bool RefuseDamagedSheet(PRINTSOURCE& source, PRINTOUTCOME& outcome);

// The run after the dialog ended with Print: scale and offsets from the
// adjustments, the sheet and the settings (or the paper size set); the pool
// of random numbers when the layout has a random-number field; the board
// queue opened; printer jobs while forms are left, each with its abort box.
// A run into a PDF file is one document whatever the spooling setting.
PRINTOUTCOME RUNPRINT(PRINTSOURCE& source, PRINTINGDEVICE& device, const PRINTORDER& order,
                      const PRINTSETTINGS& settings);

// The run's pool of random numbers: every number of from..to in ascending
// order, shuffled by the layout's SHAKE. A range wider than FULLRANDOMPOOL
// numbers cannot be held whole; its pool is `count` distinct numbers of the
// range drawn at random.
constexpr qint64 FULLRANDOMPOOL = 10000000;
QList<qint64> FilledRandomPool(PRINTSOURCE& source, qint64 from, qint64 to, int count);

// The message of a run whose board queue cannot give form `form` its `grids`
// boards (`left` are left).
QString BoardQueueRanOut(int form, int grids, int left);

// The settings the run reads (the process-wide copies of sysset.dbf).
PRINTSETTINGS CurrentPrintSettings();
