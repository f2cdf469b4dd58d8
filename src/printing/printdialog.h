// The print dialog "Print Bingo sheets" (BIPRINTDLGX) and the layout
// window's Print command built on it. The dialog takes a plain description
// of the layout, so it can be opened without a layout window; PRINTIT reads
// that description from a print source.
#pragma once

#include "platform/gui/gui.h"
#include "printing/core/boardqueue.h"

#include <functional>
#include <memory>

class PRINTINGDEVICE;
class PRINTSOURCE;
struct PRINTOUTCOME;

// What the dialog shows and checks.
struct PRINTDIALOGINPUT {
    int NSUB = 1;                  // forms per page (the format's NSUB)
    int BOARDSPERFORM = 0;         // card grids on the layout
    int NCARDS = 1;                // the default quantity
    int NSADJ = 0;                 // stored adjustments (the format's SDEV, XDEV, YDEV)
    int NHADJ = 0;
    int NVADJ = 0;
    QString FODE;                  // the format's description
    bool SETCOMPLETE = false;      // the set in use
    bool GROUPSET = false;
    int SETBOXES = 0;
    int SETITEMS = 75;             // usable items the set holds (missing columns hold none)
    COLUMNCOUNTS COUNTS{};         // usable items per column
    bool ISNUM = false;            // a serial-number field
    bool ISRAND = false;           // a random-number field
    // Saves adjustments with the format at once (the source's format record
    // and formats.dbf).
    std::function<void(int nsadj, int nhadj, int nvadj)> SAVEADJUSTMENTS;
};

// The printer adjustments dialog (PRINTADJUST; tests may stand in for it, an
// empty function puts it back): opened modally over the print dialog with
// its current adjustments; true after OK with the new values and whether to
// save them with the format.
struct ADJUSTMENTS {
    int NSADJ = 0;
    int NHADJ = 0;
    int NVADJ = 0;
    bool SAVE = false;
};
using ADJUSTMENTSDIALOG = std::function<bool(WINDOW* owner, const QString& fode, ADJUSTMENTS& values)>;
// The adjustments dialog; tests plug in a stand-in.
SEAM<ADJUSTMENTSDIALOG>& AdjustmentsDialog();
// Opens it (or the test's stand-in) as the print dialogs do.
bool AskAdjustments(WINDOW* owner, const QString& fode, ADJUSTMENTS& values);

// The Setup button of every print dialog: the device's own setup dialog over
// `owner`; nothing without a device.
void PrinterSetupButton(WINDOW* owner, PRINTINGDEVICE* device);

// The printer of a print from one of the print dialogs: the device given,
// else one of its own (held in `own`), turned as the sheet is; the run's
// quantity starts at its default.
PRINTINGDEVICE* RunPrinter(PRINTSOURCE& source, PRINTINGDEVICE* given, std::unique_ptr<PRINTINGDEVICE>& own);
// Adjustments saved with the layout's format at once (the dialogs' Save).
void SaveAdjustments(PRINTSOURCE& source, int nsadj, int nhadj, int nvadj);

class BIPRINTDLGX : public DIALOGWINDOW {
public:
    // Opening: the default quantity and adjustments, the board queue refilled
    // from the table that fits the set (a warning and Print disabled when it
    // is missing, unreadable or made for another set), the counts shown, the
    // serial and random boxes set up.
    BIPRINTDLGX(WINDOW* owner, PRINTINGDEVICE* device, const PRINTDIALOGINPUT& input);

    int NFORM = 0;
    int NCARDS = 0;
    qint64 NRANDTO = 0;
    qint64 NRANDFROM = 0;
    int NSADJ = 0;
    int NHADJ = 0;
    int NVADJ = 0;
    QString NSTART;

    int BOARDSPERFORM() const { return in_.BOARDSPERFORM; }
    // Boards in the queue after the refill (after Print: those left when it
    // was pressed); -1 when no table fits.
    qint64 QUEUERECORDS() const { return records_; }

    void BUTTONCLICK(const CONTROLEVENT& e) override;
    void PUSHBUTTON1();            // Print
    void PUSHBUTTON2();            // Setup
    void PUSHBUTTON3();            // Adjustments
    void PUSHBUTTON4();            // Cancel and Return

private:
    // Print counts the boards left in the queue again and shows them; false
    // (with its warning shown) when the queue cannot be read or a print run
    // holds it.
    bool RECOUNT();

    PRINTINGDEVICE* device_ = nullptr;
    PRINTDIALOGINPUT in_;
    qint64 records_ = -1;
};

// What the dialog needs of a layout.
PRINTDIALOGINPUT PrintDialogInput(PRINTSOURCE& source);

// The layout window's Print command: device, dialog, run. A device may be
// given (tests, a chosen file); otherwise the default printer is used.
PRINTOUTCOME PRINTIT(PRINTSOURCE& source, PRINTINGDEVICE* device = nullptr);
