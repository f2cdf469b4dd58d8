// Scanning pictures through SANE: the scanner object a window (the layout
// window, the graphics manager) creates with itself as owner.
//
//   SCANNER scanner(this, [this](const PACKEDDIB& p) { SCANSAVE(p); },
//                         [this](int number) { ONTWAINERROR(number); });
//   if (!scanner.ISAVAILABLE()) ...disable the Scan button...
//   scanner.ACQUIRE();
//
// ACQUIRE is modal: it disables the owner, shows a progress box ("Scanning")
// with a Cancel button and keeps the event loop running while a worker thread
// talks to the device, so windows still repaint and the scan can be
// cancelled at any time. Every picture the device delivers is handed to the
// picture handler, one call each, on the GUI thread while ACQUIRE runs (a
// sheet feeder delivers one picture per sheet until it is empty; any other
// source one picture). The handler owns the picture from the call on. A
// failure is reported once, to the error handler, with one of the error
// numbers below (ScanErrorText gives its text); a cancelled scan reports
// nothing. When ACQUIRE returns the owner is enabled again.
//
// SANE and its backends never run in the program: each listing and each
// scan runs in a helper process of the program's own, cvd_scanhelper, found
// in the program's folder, which sends the device list, or the frames and
// the scan's statuses, back over a pipe. A backend that hangs, or that
// leaves its process unable to allocate (a reader thread cancelled inside
// malloc), holds only its helper; every scan starts a new one. A helper
// ends with the program.
//
// ACQUIRE never waits unbounded on a device: a cancel is sent to the helper
// without waiting; a device that has not stopped a few seconds after a
// cancel has its helper ended, and the acquisition ends with
// SCANERRORTRANSFER; one that does not let go a few seconds after its
// pictures are in (a failed transfer included) has its helper ended, and the
// acquisition ends with what the scan reported.
// An event loop ended from outside (the program quits) ends the acquisition
// at once, the scan cancelled and not waited for (its helper ended all the
// same, when its device does not stop in time or with the program).
// The owner is not freed while its acquisition runs (a WINDOWHOLD): an owner
// closed meanwhile, or a scanner object destroyed from a handler or an event
// of the loop, ends the acquisition at once, the scan cancelled and not
// waited for; nothing more is handed over or reported, and ACQUIRE returns
// to its caller, whose window object is still there (destroyed, freed once
// the message loop has control again).
//
// The device list is asked for when the first scanner object needs it, and
// kept while scanner objects live; the next one asks anew. Listing the
// devices can take seconds (network time-outs): a window asks ISPRESENT
// when it opens and WHENLISTED for the rest. The devices are those SANE
// finds (its configuration: SANE_CONFIG_DIR and dll.conf, read by the
// helper, which has the program's environment). A program that ends while a
// listing runs ends at once; its helper ends with it.
//
// Nothing waits unbounded on the device list either. A call that needs the
// list before it is in (ACQUIRE, ISAVAILABLE, SOURCES, SOURCE, SELECTSOURCE)
// waits for it as ACQUIRE waits for a scan: the owner disabled, a box
// ("Looking for scanners") whose Cancel, or CANCEL, ends the wait at once,
// every other window taking input. A wait given up (Cancel, the owner or the
// object gone, the loop ended from outside) gives the listing up too (its
// helper ended) and answers as if the list were empty; ACQUIRE then reports
// nothing, and the next question asks anew. A listing whose helper has not
// answered 30 seconds after its start is ended with its helper; its list has
// no device, and ACQUIRE reports SCANERRORNOMANAGER with the cause "no
// scanner answered within 30 seconds". A window that opens later, the next
// WHENLISTED and the next ACQUIRE ask anew (ISUNANSWERED says so meanwhile).
#pragma once

#include "platform/draw/draw.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class WINDOW;

// Error numbers handed to the error handler.
enum : int {
    SCANERRORNOMANAGER = 0,     // "Unable to load or open Source Manager": SANE cannot start, or no device
    SCANERROROPENSOURCE = 1,    // "Unable to open Datasource": the device cannot be opened
    SCANERRORENABLESOURCE = 2,  // "Unable to enable Datasource": the scan cannot start (busy, jammed, no sheet, ...)
    SCANERRORCAPSTATE = 3,      // "Capability set outside state 4 (SOURCE_OPEN)"
    SCANERRORCAPSET = 5,        // "Capability set failed": an option the caller set was refused
    SCANERRORNOMEMORY = 100,    // "Cannot allocate memory in SetCapOneValue": the picture is too large
    SCANERRORTRANSFER = 101,    // "Error Locking bitmap into memory": the transfer broke off or is unreadable
    SCANERRORFILE = 102,        // "Error creating file"
};

// The text of an error number; any number not listed: "!! Unknown Error !!".
QString ScanErrorText(int number);
// The error box's text: that of the number, and on a second line the cause
// when one is known (SCANNER::LASTSTATUS: the backend's words, or what the
// acquisition saw), begun with a capital and ended with a full stop.
QString ScanErrorMessage(int number, const QString& cause);

// A device as SANE lists it.
struct SCANDEVICE {
    QString NAME;      // SANE's device name ("test:0", "epson2:libusb:001:004")
    QString VENDOR;
    QString MODEL;
    QString TYPE;      // "flatbed scanner", "virtual device", ...
    QString LABEL() const;   // "<vendor> <model> (<name>)", as the device choice lists it
};

class SCANNER {
public:
    using PICTUREHANDLER = std::function<void(const PACKEDDIB& picture)>;
    using ERRORHANDLER = std::function<void(int number)>;

    SCANNER(WINDOW* owner, PICTUREHANDLER onPicture, ERRORHANDLER onError);
    ~SCANNER();
    SCANNER(const SCANNER&) = delete;
    SCANNER& operator=(const SCANNER&) = delete;

    // True when the scanning helper is there to be started; quick, nothing
    // is listed.
    bool ISPRESENT();
    // True when SANE starts (in the helper) and lists at least one device. The list is asked
    // for once while SANE runs and kept for the object's life; when it is
    // not in yet this waits for it (see above: false when the wait is
    // cancelled, ISLISTED still false then).
    bool ISAVAILABLE();
    // True once the device list is in (or the helper cannot start); never waits.
    bool ISLISTED();
    // True when the device list is in without a device because no scanner
    // answered within the list wait: the next WHENLISTED or ACQUIRE asks
    // anew. Never waits.
    bool ISUNANSWERED() const;
    // Asks for the device list on a worker thread and calls `done` with the
    // answer of ISAVAILABLE on the GUI thread when the list is in (at once
    // when it already is, unless no scanner answered it in time: then it is
    // asked for anew). Not called once the object has gone.
    void WHENLISTED(std::function<void(bool available)> done);
    QList<SCANDEVICE> SOURCES();

    // The device ACQUIRE uses: the one chosen (a device gone since is
    // reported when the scan cannot open it), else the first listed.
    QString SOURCE();
    void SETSOURCE(const QString& deviceName);
    // The device choice ("Select Source"): a list of the devices; true when
    // one was chosen (it becomes SOURCE()), false when cancelled or none.
    bool SELECTSOURCE();

    // A device option (SANE's name, e.g. "resolution", "mode", "source") set
    // to a value (its text: "150", "Color", "Automatic Document Feeder")
    // before every scan. An option the device refuses fails the scan with
    // SCANERRORCAPSET.
    void SETOPTION(const QString& name, const QString& value);
    void CLEAROPTIONS();

    // The modal acquisition. Returns the number of pictures delivered.
    int ACQUIRE();
    bool ISACQUIRING() const;
    // Cancels the running acquisition (as its Cancel button does), or the
    // wait for the device list; pictures already delivered stay delivered.
    void CANCEL();

    // SANE's own words for the last failure (for the error log), or what the
    // acquisition saw (a helper that cannot start, named), "" when none.
    QString LASTSTATUS() const;

private:
    struct Impl;
    std::shared_ptr<Impl> d;   // shared with a running ACQUIRE, which outlives the object
};
