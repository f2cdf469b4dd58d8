// The services object of the program: the one place that lists every
// process-wide seam, plugs the program's own services in at start-up and puts
// every seam back to its default.
//
// A seam's type and its default stay in its module (platform/sys/seam.h);
// its value is written here (and, in tests, through support/seams.h). The
// default of each seam is real, what its module does with nothing plugged
// in: the real dialog, the current time, the default printer, the scanning
// layer, a beep for a window of a module above. INSTALL adds what only the
// program can join: the windows of the subsystems the main window opens, the
// error and warning boxes and the main window's text format.
//
// Only the program (src/app) and the test mains read this header. Tests write
// a seam through support/seams.h; the test mains call RESET after every test,
// so no test leaves a seam behind for the next one.
#pragma once

#include "caller/caller.h"
#include "editor/dialogseam.h"
#include "library/library.h"
#include "library/scanlink.h"
#include "platform/dbf/testhook_p.h"
#include "platform/draw/testhook_p.h"
#include "platform/gui/gui.h"
#include "platform/rich/testhook_p.h"
#include "platform/scan/testhook_p.h"
#include "platform/sys/error.h"
#include "platform/sys/seam.h"
#include "platform/sys/shellopen.h"
#include "platform/sys/sys.h"
#include "printing/printdialog.h"
#include "render/fonts.h"
#include "render/rich_field.h"
#include "sets/boxedit.h"
#include "sets/setedit.h"
#include "sets/setmanager_dlg.h"
#include "shell/shellwindow.h"

class SERVICES {
public:
    // ---- Every seam of the program, bottom up by module ----
    // platform/sys: the central error handler's log folder (empty: the data
    // folder), its box, its quit action; the warning box; the desktop's
    // opener of web pages and files; what a wait for a lock held elsewhere
    // shows.
    static QString& ERRORLOGFOLDER() { return ErrorLogFolder().edit(); }
    static auto& ERRORUI() { return ErrorUi().edit(); }
    static auto& ERRORQUIT() { return ErrorQuitAction().edit(); }
    static auto& WARNINGUI() { return WarningUi().edit(); }
    static auto& BUSYWAITUI() { return BusyWaitUi().edit(); }
    static auto& DESKTOPOPENER() { return DesktopOpener().edit(); }
    // platform/dbf, draw, rich, scan: what only tests plug in (the table
    // engine's write points and its bound on a wait for a lock held
    // elsewhere, a failing picture composition, the rich text's layout work,
    // the scanner's listing and request gates, its helper's file, its wait
    // for a device to stop and its wait for the device list); by default
    // nothing, the helper beside the program, and the waits at their full
    // length.
    static auto& DBWRITEHOOK() { return cvd::dbfcore::DbWriteHook().edit(); }
    static int& LOCKWAITBOUND() { return cvd::dbfcore::LockWaitBoundMs().edit(); }
    static auto& COMPOSITIONFAILS() { return cvd::draw::CompositionFails().edit(); }
    static auto& RICHLAYOUTWORK() { return cvd::rich::RichLayoutWork().edit(); }
    static auto& SCANLISTINGGATE() { return cvd::scan::ScanListingGate().edit(); }
    static QString& SCANHELPER() { return cvd::scan::ScanHelperPath().edit(); }
    static int& SCANSTOPWAIT() { return cvd::scan::ScanStopWaitMs().edit(); }
    static auto& SCANREQUESTGATE() { return cvd::scan::ScanRequestGate().edit(); }
    static int& SCANLISTWAIT() { return cvd::scan::ScanListWaitMs().edit(); }
    // platform/gui: what the program says when no display can be reached.
    static auto& NODISPLAY() { return NoDisplayAction().edit(); }
    // render: the font dialog of FONTSELECT; the main window's text format
    // as the rich-text fields see it.
    static FONTDIALOG& FONTPICKER() { return FontDialog().edit(); }
    static TEXTFORMATHOOKS& TEXTFORMAT() { return TextFormatHooks().edit(); }
    // shell: the windows the main window opens; the font sample's stand-ins.
    static SHELLHOOKS& SHELL() { return ShellHooks().edit(); }
    static auto& FONTSAMPLEFACTORY() { return STANDARDSHELLWINDOW::FONTSAMPLEFACTORY().edit(); }
    static auto& FONTSAMPLESET() { return STANDARDSHELLWINDOW::FONTSAMPLESET().edit(); }
    // library: the scanner of the graphics manager.
    static DLGIMAGES::SCANLINK::FACTORY& SCANNERFACTORY() { return DLGIMAGES::SCANLINK::SCANNERFACTORY().edit(); }
    // printing: the print adjustments dialog.
    static ADJUSTMENTSDIALOG& ADJUSTMENTSASKER() { return AdjustmentsDialog().edit(); }
    // sets: the one set choice of every opener; the set editor's copy name,
    // set listing print-out; the box editor's picture picker.
    static SETCHOOSER& SETPICKER() { return SetChooser().edit(); }
    static BINGOSET::NAMER& NEWNAMEASKER() { return BINGOSET::NEWNAMEASKER().edit(); }
    static BINGOSET::LISTER& SETLISTING() { return BINGOSET::LISTINGPRINTER().edit(); }
    static BINGOBOX::PICKER& PICTUREPICKER() { return BINGOBOX::PICTUREPICKER().edit(); }
    // editor: the layout window's chooser and save dialog.
    static LAYOUTDIALOGSEAM& LAYOUTDIALOGS() { return LayoutDialogSeam().edit(); }
    // caller: the clock of the picks and the printing device of the prints.
    static BINGOCALLER::CLOCKFN& CALLERCLOCK() { return BINGOCALLER::CLOCK().edit(); }
    static BINGOCALLER::DEVICEMAKER& CALLERPRINTDEVICE() { return BINGOCALLER::PRINTDEVICE().edit(); }

    // ---- The one reset ----
    // Every seam back to its module's default.
    static void RESET() { SEAMREGISTRY::resetAll(); }

    // ---- The program ----
    // Plugs the program's own services in (app/services.cpp); main calls it
    // once, before the application object is made.
    static void INSTALL();
};
