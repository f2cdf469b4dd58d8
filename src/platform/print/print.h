// The printing device and the printer job.
//
// PRINTINGDEVICE: the printer a print run uses. A QPrinter to the default
// CUPS queue when one exists, else PDF output to a file the user names for
// each print (ASKSFILE: no file is named until then). PDF output has a
// printable area a quarter inch in from every edge of the paper, as a
// printer's has, so forms placed from the printable area's edges land where
// they land on paper. For tests a device can also print into page images of
// any resolution (separate horizontal and vertical dots per inch).
//
// PRINTER: one print job on a device. START begins the document and the
// first page, calls the page handler PRINTEREXPOSE, ends the page and the
// document. The handler draws on CANVAS() in device pixels of the printable
// area (origin top-left, y down) and starts further pages with NEWPAGE.
// ABORT stops the output: nothing more is drawn and no further page starts.
// A job for a queue is handed to the print system (CUPS) as it ends, and
// SENT says whether the queue took it: a queue that rejects jobs, or
// refuses this one, does not print it although the job ended well.
// A PDF file is written through the disk layer (platform/disk/wholefile.h):
// into a temporary file beside it, put in its place only when every write
// and the flush went through as the job ends. SENT tells a file that could
// not be written (its cause); the file named then stays as it was. A job
// first removes the temporaries of its file that no live job holds (left
// by a job that was killed, or whose removal failed).
#pragma once

#include <QList>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <memory>

class QImage;
class QPrinter;
class WINDOW;
class DC;

// The paper part of the device mode, in the Windows terms the print code
// speaks: dmPaperSize a standard paper number (0 a custom size), length and
// width in tenths of a millimetre (the sheet upright), dmFields the members set.
enum : int { DM_PAPERSIZE = 2, DM_PAPERLENGTH = 4, DM_PAPERWIDTH = 8 };
enum : int { DMPAPER_LETTER = 1, DMPAPER_LEGAL = 5, DMPAPER_A4 = 9 };
struct DEVMODE {
    int dmFields = 0;
    int dmPaperSize = 0;
    int dmPaperLength = 0;
    int dmPaperWidth = 0;
};

// How a print queue answered: whether it takes jobs (asked before a job) or
// took the job (after it); when not, the print system's status and the
// queue's reason ("not accepting jobs (Rejecting Jobs)", or the print
// system's own words, such as "Quota limit reached").
// For PDF output, a file that could not be written is not taken: FILE names
// it and REASON gives the cause ("No space left on device"). A file whose
// putting in place answered a failure and whose folder then could not show
// where it is (it cannot be looked at) is not taken either, and UNSURE says
// that it may be in place all the same: REASON then tells why it cannot be
// told.
struct QUEUEANSWER {
    bool TAKEN = true;
    int STATUS = 0;                      // the print system's (IPP) status of the refusal
    QString REASON;
    QString FILE;                        // the PDF file not written, or not known to be ("" for a queue)
    bool UNSURE = false;                 // FILE may be in place, written whole: cannot be told
};

class PRINTINGDEVICE {
public:
    // The default printer: the default CUPS queue, else the first queue,
    // else PDF output into a file the user names before each print (no file
    // is named to begin with, so nothing is written until one is).
    PRINTINGDEVICE();
    // A named queue; an unknown or empty name gives the PDF device whose
    // file the user names.
    explicit PRINTINGDEVICE(const QString& queueName);
    // PDF output into the named file (the caller chose it).
    static std::unique_ptr<PRINTINGDEVICE> PDF(const QString& path);
    // Pages printed into images of paperInches at dpiX x dpiY, printable
    // area a quarter inch in from every edge (tests and previews).
    static std::unique_ptr<PRINTINGDEVICE> IMAGES(int dpiX, int dpiY, QSizeF paperInches);
    ~PRINTINGDEVICE();
    PRINTINGDEVICE(const PRINTINGDEVICE&) = delete;
    PRINTINGDEVICE& operator=(const PRINTINGDEVICE&) = delete;

    bool ISPDF() const;                 // printing to a file
    bool ISIMAGES() const;              // printing into page images
    QString DEVICE() const;             // queue name, "" for the PDF device
    QString OUTPUTFILE() const;         // the PDF file ("" for a queue, or not named yet)
    void OUTPUTFILE(const QString& path);
    // PDF output standing in for a missing printer queue: each print asks
    // the user for its file (a save dialog) before anything is written.
    bool ASKSFILE() const;
    int COPIES() const;
    void COPIES(int n);
    bool LANDSCAPE() const;
    void LANDSCAPE(bool on);
    // Orientation as the system numbers it: 1 portrait, 2 landscape.
    int ORIENTATION() const { return LANDSCAPE() ? 2 : 1; }
    // A custom paper of length x width tenths of a millimetre (portrait
    // terms: the width across, the length down), matched exactly.
    void SETPAPERSIZE(int length, int width);
    QSizeF PAPERINCHES() const;         // portrait paper size in inches
    // Printer set-up dialog; false when cancelled (settings unchanged).
    bool SETUP(WINDOW* owner);

    // The device's paper as a device mode, and a changed one applied: a
    // standard paper number (letter, legal, A4) when DM_PAPERSIZE names one,
    // else the custom length and width when both are set. A custom size
    // applied reads back as custom (paper 0), even when a standard paper has
    // the same size.
    DEVMODE GETDEVMODE() const;
    void UPDATEDEVMODE(const DEVMODE& mode);

    // The device's resolution and printable area in pixels.
    int LOGPIXELSX() const;
    int LOGPIXELSY() const;
    int HORZRES() const;
    int VERTRES() const;

    // Page images printed so far (an IMAGES device), in order.
    QList<QImage> PAGEIMAGES() const;
    void CLEARPAGEIMAGES();

    // The print queues known to the system.
    static QStringList QUEUES();
    // Whether the device's queue takes jobs now, asked of the print system.
    // Taken for PDF output and page images, and when the print system
    // cannot be asked (the job's own answer, SENT, tells then).
    QUEUEANSWER QUEUESTATE() const;

    QPrinter* QPRINTER() const;         // for src/platform
    struct Private;
    Private* priv() const { return d_.get(); }
private:
    PRINTINGDEVICE(int kind);
    std::unique_ptr<QPrinter> printer_;
    DEVMODE applied_;   // the last mode applied

    std::unique_ptr<Private> d_;
};

class PRINTER {
public:
    PRINTER(const QString& jobName, PRINTINGDEVICE* device);
    virtual ~PRINTER();
    PRINTER(const PRINTER&) = delete;
    PRINTER& operator=(const PRINTER&) = delete;

    PRINTINGDEVICE* DEVICE() const;
    // The job can be started: its device can be printed on (a queue that
    // exists, a PDF file in a folder that exists, an image device).
    bool ISVALID() const;
    // After ISVALID answered false for a PDF file's job because the look at
    // its folder failed: that look's "<folder> cannot be looked at: <cause>"
    // (a folder that cannot be looked at is not a missing one); "" otherwise
    // (a folder that is not there, a queue, or ISVALID not asked).
    QString WHYNOTVALID() const;
    // Prints the job: begins the document and the first page, calls
    // PRINTEREXPOSE, ends the page and the document. Returns when the job
    // has ended or was aborted; false when the output could not be opened
    // (for a PDF file, SENT tells why).
    bool START();
    // Ends the current page and begins the next; false when aborted or not
    // printing.
    bool NEWPAGE();
    // Stops the output (the abort box's Cancel). Safe at any time.
    void ABORT();
    bool ISABORTED() const;
    bool ISPRINTING() const;
    // After the job ended: whether its output reached the device. TAKEN
    // false when the device's queue did not take the document (it rejects
    // jobs, or refused this one), with the queue's reason, and when a PDF
    // file could not be written or put in place (FILE and the cause; UNSURE
    // when whether it was put in place cannot be told); page images are
    // always taken.
    QUEUEANSWER SENT() const;
    int PAGECOUNT() const;              // pages begun so far
    // The job's surface while it prints (null otherwise, and once aborted).
    DC* CANVAS() const;
    // Lets window events through while the job prints, so that the abort
    // box takes its click; the page handler calls it after each form.
    void PROCESSEVENTS();
    // Ends an unfinished job; called by the destructor too.
    void DESTROY();

    int LOGPIXELSX() const;
    int LOGPIXELSY() const;
    int HORZRES() const;
    int VERTRES() const;

    // The page handler; the result is not used to print further pages.
    virtual bool PRINTEREXPOSE() { return false; }

private:
    // A PDF file whose folder is there; WHYNOTVALID keeps the cause of a
    // look at it that failed.
    bool ISVALIDPDF() const;
    struct Private;
    std::unique_ptr<Private> d_;
};
