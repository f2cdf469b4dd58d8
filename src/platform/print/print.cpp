// PRINTINGDEVICE over QPrinter (or page images), and the print job PRINTER.
#include "platform/print/print.h"

#include "platform/draw/draw.h"
#include "platform/print/cupsqueue.h"
#include "platform/gui/gui_qt.h"

#include <QCoreApplication>
#include <QImage>
#include "platform/disk/names.h"
#include "platform/disk/wholefile.h"
#include "platform/sys/error.h"

#include <QDir>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include <sys/stat.h>

#include <cmath>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {
enum { KIND_PRINTER = 0, KIND_IMAGES = 1 };

// The printable area of PDF output and of page images: a quarter inch in
// from every edge, as on a printer.
constexpr double PAGEMARGININCHES = 0.25;
// Output resolution of PDF files and queues: fine enough for pictures and
// key-colour frames composed in images, coarse enough to compose a page's
// background quickly (a queue would otherwise take 1200 dots per inch).
constexpr int PDFDPI = 300;

void makeQueue(QPrinter* p, const QString& name)
{
    p->setOutputFormat(QPrinter::NativeFormat);
    p->setPrinterName(name);
    p->setResolution(PDFDPI);
}

void pdfMargins(QPrinter* p)
{
    p->setFullPage(false);
    const double mm = PAGEMARGININCHES * 25.4;
    p->setPageMargins(QMarginsF(mm, mm, mm, mm), QPageLayout::Millimeter);
}

// While a job prints, the C library keeps a large pad of free memory at the
// top of its heap instead of handing it back to the system after every page,
// and serves blocks up to 32 MB from the heap instead of mapping them afresh:
// Qt's PDF engine takes two 16 MB buffers for every page it ends and frees
// them again, and mapping, faulting in and unmapping them, or growing and
// trimming the heap for them, cost most of a PDF print run. The pad holds
// both buffers and what a page needs besides (a 32 MB pad still grew and
// trimmed the heap for nearly every page). Only the part of the pad that was
// used stays with the process (the most a run holds grows by a few hundred
// kilobytes for plain forms, by about 20 MB when pictures are composed at
// device resolution); the usual settings come back when the job ends.
class HEAPPAD {
public:
    HEAPPAD()
    {
#if defined(__GLIBC__)
        mallopt(M_TOP_PAD, JOBPAD);
        mallopt(M_MMAP_THRESHOLD, JOBMAPPED);
#endif
    }
    ~HEAPPAD()
    {
#if defined(__GLIBC__)
        mallopt(M_MMAP_THRESHOLD, USUAL);
        mallopt(M_TOP_PAD, USUAL);
#endif
    }
    HEAPPAD(const HEAPPAD&) = delete;
    HEAPPAD& operator=(const HEAPPAD&) = delete;

private:
    static constexpr int JOBPAD = 64 * 1024 * 1024;
    static constexpr int JOBMAPPED = 32 * 1024 * 1024;   // the most the C library takes
    static constexpr int USUAL = 128 * 1024;   // the C library's own default of both
};

// PDF output: the printer holds the paper, the resolution and the margins
// the document is written with; the file is the device's own (the printer
// never writes it: a job writes it through the disk layer).
void makePdf(QPrinter* p)
{
    p->setOutputFormat(QPrinter::PdfFormat);
    // The sheets of bingo paper are inch sizes: letter unless set otherwise.
    p->setPageSize(QPageSize(QPageSize::Letter));
    p->setResolution(PDFDPI);
    pdfMargins(p);
}

// A PDF writer on the device that writes the document exactly as the
// printer's own PDF output would: the same paper, orientation, margins,
// resolution, title, creator and PDF version.
std::unique_ptr<QPdfWriter> pdfWriterLike(const QPrinter& p, QIODevice* device)
{
    auto writer = std::make_unique<QPdfWriter>(device);
    writer->setPdfVersion(p.pdfVersion());
    writer->setPageLayout(p.pageLayout());
    writer->setResolution(p.resolution());
    writer->setTitle(p.docName());
    writer->setCreator(p.creator());
    return writer;
}
}  // namespace

struct PRINTINGDEVICE::Private {
    int kind = KIND_PRINTER;
    int dpiX = 300;
    int dpiY = 300;
    QSizeF paper{8.5, 11.0};             // portrait inches (images)
    bool landscape = false;
    int copies = 1;
    bool asksFile = false;               // PDF in place of a missing queue
    QString file;                        // the PDF file ("" not named yet)
    QList<QImage> pages;
};

PRINTINGDEVICE::PRINTINGDEVICE(int kind)
    : printer_(std::make_unique<QPrinter>(QPrinter::HighResolution)), d_(std::make_unique<Private>())
{
    d_->kind = kind;
}

PRINTINGDEVICE::PRINTINGDEVICE() : PRINTINGDEVICE(KIND_PRINTER)
{
    QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull()) {
        const QList<QPrinterInfo> all = QPrinterInfo::availablePrinters();
        if (!all.isEmpty())
            info = all.first();
    }
    if (info.isNull()) {
        makePdf(printer_.get());
        d_->asksFile = true;
    } else {
        makeQueue(printer_.get(), info.printerName());
    }
}

PRINTINGDEVICE::PRINTINGDEVICE(const QString& queueName) : PRINTINGDEVICE(KIND_PRINTER)
{
    QPrinterInfo info = queueName.isEmpty() ? QPrinterInfo() : QPrinterInfo::printerInfo(queueName);
    if (info.isNull()) {
        makePdf(printer_.get());
        d_->asksFile = true;
    } else {
        makeQueue(printer_.get(), info.printerName());
    }
}

std::unique_ptr<PRINTINGDEVICE> PRINTINGDEVICE::PDF(const QString& path)
{
    std::unique_ptr<PRINTINGDEVICE> dev(new PRINTINGDEVICE(KIND_PRINTER));
    makePdf(dev->printer_.get());
    dev->d_->file = path;
    return dev;
}

std::unique_ptr<PRINTINGDEVICE> PRINTINGDEVICE::IMAGES(int dpiX, int dpiY, QSizeF paperInches)
{
    std::unique_ptr<PRINTINGDEVICE> dev(new PRINTINGDEVICE(KIND_IMAGES));
    dev->d_->dpiX = dpiX > 0 ? dpiX : 300;
    dev->d_->dpiY = dpiY > 0 ? dpiY : 300;
    if (paperInches.width() > 2 * PAGEMARGININCHES && paperInches.height() > 2 * PAGEMARGININCHES)
        dev->d_->paper = paperInches;
    return dev;
}

PRINTINGDEVICE::~PRINTINGDEVICE() = default;

bool PRINTINGDEVICE::ISIMAGES() const { return d_->kind == KIND_IMAGES; }
bool PRINTINGDEVICE::ISPDF() const { return !ISIMAGES() && printer_->outputFormat() == QPrinter::PdfFormat; }
QString PRINTINGDEVICE::DEVICE() const { return ISPDF() || ISIMAGES() ? QString() : printer_->printerName(); }
QString PRINTINGDEVICE::OUTPUTFILE() const { return ISPDF() ? d_->file : QString(); }

void PRINTINGDEVICE::OUTPUTFILE(const QString& path)
{
    if (ISPDF() && !path.isEmpty())
        d_->file = path;
}

bool PRINTINGDEVICE::ASKSFILE() const { return ISPDF() && d_->asksFile; }

int PRINTINGDEVICE::COPIES() const { return ISIMAGES() ? d_->copies : printer_->copyCount(); }
void PRINTINGDEVICE::COPIES(int n)
{
    d_->copies = n < 1 ? 1 : n;
    printer_->setCopyCount(d_->copies);
}

bool PRINTINGDEVICE::LANDSCAPE() const
{
    return ISIMAGES() ? d_->landscape : printer_->pageLayout().orientation() == QPageLayout::Landscape;
}

void PRINTINGDEVICE::LANDSCAPE(bool on)
{
    d_->landscape = on;
    printer_->setPageOrientation(on ? QPageLayout::Landscape : QPageLayout::Portrait);
}

void PRINTINGDEVICE::SETPAPERSIZE(int length, int width)
{
    if (length <= 0 || width <= 0)
        return;
    const QSizeF mm(width / 10.0, length / 10.0);
    d_->paper = QSizeF(mm.width() / 25.4, mm.height() / 25.4);
    if (ISIMAGES())
        return;
    DEVMODE mode;
    mode.dmFields = DM_PAPERLENGTH | DM_PAPERWIDTH;
    mode.dmPaperLength = length;
    mode.dmPaperWidth = width;
    UPDATEDEVMODE(mode);
    if (ISPDF())
        pdfMargins(printer_.get());
}

QSizeF PRINTINGDEVICE::PAPERINCHES() const
{
    if (ISIMAGES())
        return d_->paper;
    return printer_->pageLayout().pageSize().size(QPageSize::Inch);
}

bool PRINTINGDEVICE::SETUP(WINDOW* owner)
{
    if (GuiScripted() || ISIMAGES())
        return false;
    QWidget* parent = owner ? WindowWidget(owner) : nullptr;
    QPrintDialog dlg(printer_.get(), parent ? parent->window() : nullptr);
    const bool ok = dlg.exec() == QDialog::Accepted;
    if (ok && ISPDF()) {
        pdfMargins(printer_.get());
        // A file named in the dialog is the device's file (the printer
        // itself never writes it).
        if (!printer_->outputFileName().isEmpty())
            d_->file = printer_->outputFileName();
    }
    return ok;
}

DEVMODE PRINTINGDEVICE::GETDEVMODE() const
{
    DEVMODE mode;
    mode.dmFields = applied_.dmFields;
    const QPageSize page = printer_->pageLayout().pageSize();
    switch (page.id()) {
    case QPageSize::Letter: mode.dmPaperSize = DMPAPER_LETTER; break;
    case QPageSize::Legal: mode.dmPaperSize = DMPAPER_LEGAL; break;
    case QPageSize::A4: mode.dmPaperSize = DMPAPER_A4; break;
    default: mode.dmPaperSize = 0; break;
    }
    const QSizeF mm = page.size(QPageSize::Millimeter);
    mode.dmPaperLength = qRound(mm.height() * 10);
    mode.dmPaperWidth = qRound(mm.width() * 10);
    if (applied_.dmPaperSize == 0 && applied_.dmPaperLength == mode.dmPaperLength
        && applied_.dmPaperWidth == mode.dmPaperWidth)
        mode.dmPaperSize = 0;
    return mode;
}

void PRINTINGDEVICE::UPDATEDEVMODE(const DEVMODE& mode)
{
    applied_ = mode;
    const QPageLayout::Orientation orientation = printer_->pageLayout().orientation();
    QPageSize page;
    if ((mode.dmFields & DM_PAPERSIZE) && mode.dmPaperSize != 0) {
        switch (mode.dmPaperSize) {
        case DMPAPER_LETTER: page = QPageSize(QPageSize::Letter); break;
        case DMPAPER_LEGAL: page = QPageSize(QPageSize::Legal); break;
        case DMPAPER_A4: page = QPageSize(QPageSize::A4); break;
        default: break;
        }
    } else if ((mode.dmFields & DM_PAPERLENGTH) && (mode.dmFields & DM_PAPERWIDTH) && mode.dmPaperLength > 0
               && mode.dmPaperWidth > 0) {
        page = QPageSize(QSizeF(mode.dmPaperWidth / 10.0, mode.dmPaperLength / 10.0), QPageSize::Millimeter,
                         QString(), QPageSize::ExactMatch);
    }
    if (!page.isValid())
        return;
    d_->paper = page.size(QPageSize::Inch);
    printer_->setPageSize(page);
    printer_->setPageOrientation(orientation);
    if (ISPDF())
        pdfMargins(printer_.get());
}

int PRINTINGDEVICE::LOGPIXELSX() const { return ISIMAGES() ? d_->dpiX : printer_->logicalDpiX(); }
int PRINTINGDEVICE::LOGPIXELSY() const { return ISIMAGES() ? d_->dpiY : printer_->logicalDpiY(); }

int PRINTINGDEVICE::HORZRES() const
{
    if (!ISIMAGES())
        return printer_->width();
    const double w = (LANDSCAPE() ? d_->paper.height() : d_->paper.width()) - 2 * PAGEMARGININCHES;
    return int(std::lround(w * d_->dpiX));
}

int PRINTINGDEVICE::VERTRES() const
{
    if (!ISIMAGES())
        return printer_->height();
    const double h = (LANDSCAPE() ? d_->paper.width() : d_->paper.height()) - 2 * PAGEMARGININCHES;
    return int(std::lround(h * d_->dpiY));
}

QList<QImage> PRINTINGDEVICE::PAGEIMAGES() const { return d_->pages; }
void PRINTINGDEVICE::CLEARPAGEIMAGES() { d_->pages.clear(); }

QStringList PRINTINGDEVICE::QUEUES() { return QPrinterInfo::availablePrinterNames(); }

QUEUEANSWER PRINTINGDEVICE::QUEUESTATE() const
{
    QUEUEANSWER answer;
    if (ISPDF() || ISIMAGES())
        return answer;
    const cupsqueue::QUEUESTATE state = cupsqueue::ASK(DEVICE());
    if (state.ANSWERED && !state.ACCEPTING) {
        answer.TAKEN = false;
        answer.STATUS = cupsqueue::NOTACCEPTINGJOBS;
        answer.REASON = cupsqueue::NotAcceptingReason(state.MESSAGE);
    }
    return answer;
}

QPrinter* PRINTINGDEVICE::QPRINTER() const { return printer_.get(); }

// ---------------------------------------------------------------------------
// The print job

struct PRINTER::Private {
    QString name;
    PRINTINGDEVICE* device = nullptr;
    bool printing = false;
    bool aborted = false;
    int pages = 0;
    QUEUEANSWER sent;                    // how the device took the job's output
    QString whyNotValid;                 // the failed look of the last ISVALID
    // A PDF file's job: the file written whole or not at all, and the
    // writer on it (both outlive the painter).
    std::unique_ptr<disk::WholeFile> file;
    std::unique_ptr<QPdfWriter> writer;
    QPainter painter;
    QImage page;                         // the current page of an image device
    std::unique_ptr<DC> dc;

    bool images() const { return device && device->ISIMAGES(); }

    bool beginImagePage()
    {
        page = QImage(device->HORZRES(), device->VERTRES(), QImage::Format_RGB32);
        if (page.isNull())
            return false;
        page.setDotsPerMeterX(int(std::lround(device->LOGPIXELSX() / 0.0254)));
        page.setDotsPerMeterY(int(std::lround(device->LOGPIXELSY() / 0.0254)));
        page.fill(Qt::white);
        if (!painter.begin(&page))
            return false;
        dc = std::make_unique<DC>(&painter, device->LOGPIXELSX(), device->LOGPIXELSY());
        ++pages;
        return true;
    }

    bool queue() const { return device && !device->ISIMAGES() && !device->ISPDF(); }

    // A PDF file not written: the job's output was not taken, with the cause.
    void fileNotWritten(const DiskAnswer& failure)
    {
        sent.TAKEN = false;
        sent.STATUS = 0;
        sent.REASON = failure.error ? disk::CauseOf(failure.error) : failure.why;
        sent.FILE = device->OUTPUTFILE();
        sent.UNSURE = false;
    }

    // A PDF file that may or may not be in place: not taken, and unsure,
    // with why it cannot be told.
    void fileUnsure(const DiskAnswer& answer)
    {
        sent.TAKEN = false;
        sent.STATUS = 0;
        sent.REASON = answer.why;
        sent.FILE = device->OUTPUTFILE();
        sent.UNSURE = true;
    }

    // Begins a PDF file's document: the file made beside the one named and
    // the writer on it. False when the file cannot be made (SENT tells why)
    // or the painter does not begin (the file made is removed).
    bool beginPdf()
    {
        QPrinter* p = device->QPRINTER();
        file = std::make_unique<disk::WholeFile>(device->OUTPUTFILE());
        const DiskAnswer made = file->Begin();
        if (!made.isYes()) {
            fileNotWritten(made);
            file.reset();
            return false;
        }
        writer = pdfWriterLike(*p, file.get());
        if (!painter.begin(writer.get())) {
            writer.reset();
            file.reset();
            return false;
        }
        dc = std::make_unique<DC>(&painter, writer->logicalDpiX(), writer->logicalDpiY());
        return true;
    }

    // Ends a PDF file's document: the file is put in place of the one named
    // only when every write and the flush went through; else the job's
    // output was not taken and the file named stays as it was. A putting in
    // place whose outcome cannot be told is not taken, and unsure.
    void endPdf()
    {
        dc.reset();
        if (painter.isActive())
            painter.end();
        writer.reset();
        if (!file)
            return;
        const DiskAnswer put = file->Commit();
        if (put.unknown())
            fileUnsure(put);
        else if (!put.isYes())
            fileNotWritten(put);
        else if (!file->Unproven().isEmpty())
            logUnproven(file->Unproven());
        file.reset();
    }

    void logUnproven(const QString& text) const
    {
        ERRORINFO e;
        e.SUBSYSTEM = QStringLiteral("PRINT");
        e.OPERATION = QStringLiteral("PRINT");
        e.FUNCNAME = QStringLiteral("PRINTER:END");
        e.ARGS = {name, device->OUTPUTFILE()};
        e.DESCRIPTION = text;
        e.CANDEFAULT = true;
        e.WARNING = true;
        AppendErrorLog(WithCallContext(e));
    }

    // Ends the document (or the last image page) of a job that printed.
    void endJob()
    {
        if (images())
            endImagePage(true);
        else
            endDocument();
        printing = false;
    }

    // Ends the painter of a PDF file or a queue. Qt hands a queue's document
    // to the print system as the painter ends and keeps the answer: the
    // print system's status right after it is the job's own, as long as the
    // status right before it was a success (the queue's state is asked when
    // it was not, which gives one). A refusal is kept with the queue's
    // reason: that it does not accept jobs (with its state message), else
    // the print system's own words.
    void endDocument()
    {
        if (device && device->ISPDF()) {
            endPdf();
            return;
        }
        dc.reset();
        if (!queue()) {
            painter.end();
            return;
        }
        const QString name = device->DEVICE();
        if (!cupsqueue::LASTSTATUS().OK())
            cupsqueue::ASK(name);
        painter.end();
        const cupsqueue::STATUS status = cupsqueue::LASTSTATUS();
        if (status.OK())
            return;
        sent.TAKEN = false;
        sent.STATUS = status.CODE;
        const cupsqueue::QUEUESTATE state = cupsqueue::ASK(name);
        sent.REASON = state.ANSWERED && !state.ACCEPTING ? cupsqueue::NotAcceptingReason(state.MESSAGE)
                                                         : cupsqueue::RefusalReason(status.TEXT);
    }

    void endImagePage(bool keep)
    {
        dc.reset();
        if (painter.isActive())
            painter.end();
        if (keep && !page.isNull())
            device->priv()->pages.append(page);
        page = QImage();
    }
};

PRINTER::PRINTER(const QString& jobName, PRINTINGDEVICE* device) : d_(std::make_unique<Private>())
{
    d_->name = jobName;
    d_->device = device;
}

PRINTER::~PRINTER() { DESTROY(); }

PRINTINGDEVICE* PRINTER::DEVICE() const { return d_->device; }

bool PRINTER::ISVALID() const
{
    d_->whyNotValid.clear();
    if (!d_->device)
        return false;
    if (d_->device->ISIMAGES())
        return true;
    if (d_->device->ISPDF())
        return ISVALIDPDF();
    return !QPrinterInfo::printerInfo(d_->device->DEVICE()).isNull();
}

QString PRINTER::WHYNOTVALID() const
{
    return d_->whyNotValid;
}

bool PRINTER::ISVALIDPDF() const
{
    d_->whyNotValid.clear();
    if (!d_->device || !d_->device->ISPDF() || d_->device->OUTPUTFILE().isEmpty())
        return false;
    struct stat st;
    const DiskAnswer there = disk::Look(disk::FolderOf(d_->device->OUTPUTFILE()), &st, true);
    if (there.unknown())
        d_->whyNotValid = there.why;
    return there.isYes() && S_ISDIR(st.st_mode);
}

bool PRINTER::START()
{
    if (d_->printing || !ISVALID())
        return false;
    const HEAPPAD pad;
    d_->aborted = false;
    d_->pages = 0;
    d_->sent = QUEUEANSWER{};
    if (d_->images()) {
        if (!d_->beginImagePage())
            return false;
    } else if (d_->device->ISPDF()) {
        d_->device->QPRINTER()->setDocName(d_->name);
        if (!d_->beginPdf())
            return false;
        d_->pages = 1;
    } else {
        QPrinter* p = d_->device->QPRINTER();
        p->setDocName(d_->name);
        if (!d_->painter.begin(p))
            return false;
        d_->dc = std::make_unique<DC>(&d_->painter, p->logicalDpiX(), p->logicalDpiY());
        d_->pages = 1;
    }
    d_->printing = true;
    PRINTEREXPOSE();
    if (d_->printing)
        d_->endJob();
    return true;
}

bool PRINTER::NEWPAGE()
{
    if (!d_->printing || d_->aborted)
        return false;
    if (d_->images()) {
        d_->endImagePage(true);
        return d_->beginImagePage();
    }
    if (!d_->dc || !d_->dc->NewPage())
        return false;
    ++d_->pages;
    return true;
}

void PRINTER::ABORT()
{
    if (d_->aborted)
        return;
    d_->aborted = true;
    if (!d_->printing)
        return;
    // Nothing more is drawn: the surface goes at once. A file keeps what was
    // drawn (put in place as a job that ended is, SENT telling one that could
    // not be written); so does a queue's document, which Qt's CUPS engine
    // hands to the queue as the painter ends, its abort notwithstanding
    // (what was drawn of the job is printed, and SENT says whether the queue
    // took it).
    if (d_->images()) {
        d_->endImagePage(false);
    } else if (d_->device->ISPDF()) {
        d_->endDocument();
    } else {
        d_->device->QPRINTER()->abort();
        d_->endDocument();
    }
    d_->printing = false;
}

bool PRINTER::ISABORTED() const { return d_->aborted; }
bool PRINTER::ISPRINTING() const { return d_->printing; }
QUEUEANSWER PRINTER::SENT() const { return d_->sent; }
int PRINTER::PAGECOUNT() const { return d_->pages; }
DC* PRINTER::CANVAS() const { return d_->printing ? d_->dc.get() : nullptr; }

void PRINTER::PROCESSEVENTS()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void PRINTER::DESTROY()
{
    if (d_->printing)
        d_->endJob();
}

int PRINTER::LOGPIXELSX() const { return d_->device ? d_->device->LOGPIXELSX() : 0; }
int PRINTER::LOGPIXELSY() const { return d_->device ? d_->device->LOGPIXELSY() : 0; }
int PRINTER::HORZRES() const { return d_->device ? d_->device->HORZRES() : 0; }
int PRINTER::VERTRES() const { return d_->device ? d_->device->VERTRES() : 0; }
