// The print run of a layout (the layout window's Print command) and its
// printer job BIPRINTER, which places up to ten forms on a page.
#pragma once

#include "platform/draw/draw.h"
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
//
// Every form is composed (its boards dealt) before anything of it reaches the
// output, and a page is begun only for a form that was composed: a run that
// stops (the board queue ran out, a board that does not fit the set) leaves
// no empty page behind, and the boards of a form that was composed but not
// printed go back into the queue. So the output holds exactly the forms
// counted, and the boards dealt are exactly theirs.
class BIPRINTER : public PRINTER {
public:
    BIPRINTER(const QString& jobName, PRINTINGDEVICE* device, PRINTSOURCE& owner, double scale, double hoffset,
              double voffset, bool oneJob);
    ~BIPRINTER() override;
    // Composes the job's first form before the job starts; false when the run
    // stops there (its state says why, or it was cancelled): the job is then
    // not to be started, and nothing was dealt for it.
    bool PREPARE();
    // A prepared form that will not be printed (the job is not started after
    // all): its boards go back into the queue.
    void DISCARD();
    // The page handler: forms at the format's origins, each composed for the
    // serial NTIC, played into its rectangle and counted off (NLEFT down,
    // NTIC up after every form but the last). Window events are let through
    // after each form so that the abort box takes its click; after Cancel no
    // further form is composed or dealt.
    bool PRINTEREXPOSE() override;
    int FORMSPRINTED() const { return printed_; }
private:
    // The next form, composed: false when the run stops before it.
    bool compose(HMETAFILE& form);
    // The boards of the form composed last go back into the queue.
    void putBack();

    PRINTSOURCE& owner_;
    JOBPLACEMENT placement_;
    bool oneJob_ = false;
    int vppi_ = 0;
    int printed_ = 0;
    HMETAFILE first_;                // the form PREPARE composed
    bool prepared_ = false;
    bool pending_ = false;           // a composed form's boards are not yet printed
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
// of a run that stopped on its own. UNSURE: the forms printed into a PDF
// file whose putting in place cannot be told (it may be in place): not
// counted in FORMS, and their boards stay dealt.
struct PRINTOUTCOME {
    int JOBS = 0;
    int PAGES = 0;
    int FORMS = 0;
    int UNSURE = 0;
    bool CANCELLED = false;
    QString ERROR;
};

// Before a print dialog opens: a layout whose format formats.dbf does not
// hold, or a format record whose sheet size cannot be printed
// (tables/lookups.h, SheetSizeFault), which would print on whatever paper the
// printer holds. Then the warning "Cannot print" names the missing format, or
// formats.dbf, the format and the sheet size; `outcome` gets the same text as
// its ERROR, and the answer is true: nothing is printed.
bool RefuseDamagedSheet(PRINTSOURCE& source, PRINTOUTCOME& outcome);

// What a print of a layout tells when the model holds what was not read:
// a slot text that could not be read from the memo file when the layout
// was loaded (held as empty, never printed so), or a set that could not be
// read (the model holds no set, never told as one that holds no items).
// Empty when all was read. memoFile: the layout's memo file; again: how
// the window reads the set again.
class LAYOUTDOC;
QString UnreadLayoutPrintText(const LAYOUTDOC& layout, const QString& memoFile, const QString& again);
// Before a print dialog opens: the warning "Layout not printed" with
// UnreadLayoutPrintText, which also goes into `outcome`'s ERROR; true then:
// no board is dealt and nothing is printed.
bool RefuseUnreadLayout(PRINTSOURCE& source, PRINTOUTCOME& outcome);

// The run after the dialog ended with Print: scale and offsets from the
// adjustments, the sheet and the settings (or the paper size set); the pool
// of random numbers when the layout has a random-number field; the board
// queue opened; printer jobs while forms are left, each with its abort box.
// A run into a PDF file is one document whatever the spooling setting.
// A printer queue that rejects jobs stops the run before its next job is
// composed; one that did not take a job stops it after that job, whose forms
// are not counted and whose boards go back into the queue. Either way ERROR
// names the printer and the queue's reason and says which forms were sent,
// the status bar says what was sent, and the error log gets an entry.
// A PDF file that could not be written is told the same way: none of its
// forms was printed, and their boards go back. One whose putting in place
// cannot be told (a rename that answered a failure, after which the folder
// could not be looked at) may be in place with its forms: they are counted
// UNSURE, their boards stay dealt so that no card reaches paper twice, and
// ERROR and the status bar say that whether the file was written cannot be
// told.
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
// The message of a run whose form `form` would have printed without a
// picture whose file could not be looked at (`faults`: each file and its
// cause): that form and the forms after it are not printed.
QString PictureNotSeen(int form, const QStringList& faults);
// The message of a run whose form `form` was printed without its blended
// picture (no memory to compose it): that form is printed and counted, the
// forms after it are not.
QString CompositionFailed(int form);

// The settings the run reads (the process-wide copies of sysset.dbf).
PRINTSETTINGS CurrentPrintSettings();
