// Where a print's sheets go: the PDF file the user names when there is no
// printer queue (the layout's sheets, the set listing, the call lists), and
// the status bar line that says where they went.
#pragma once

#include <QString>

class PRINTER;
class PRINTINGDEVICE;
class WINDOW;
struct QUEUEANSWER;

// For a device that asks for its file (PDF in place of a missing queue): the
// save dialog "Print to PDF file" over `owner`, proposing the title as a file
// name (".pdf") in the folder printed into last. The dialog asks before it
// lets an existing file be chosen; an answer that gains ".pdf" and so names
// another existing file is asked about here, and No shows the dialog again.
// A chosen file that cannot be looked at is not printed into: a warning
// names it and the cause, and the dialog is shown again.
// The chosen file becomes the device's output file and its folder the one
// proposed next. False when the dialog was cancelled: nothing is to be
// printed, and the status bar says so (`what`: "the sheets", ...).
// True at once for any other device (a queue, a file the caller named,
// page images).
bool CHOOSEPRINTFILE(WINDOW* owner, PRINTINGDEVICE& device, const QString& title, const QString& what);

// After a print: the status bar of the frame window above `owner` says where
// the sheets went ("3 forms printed to /home/me/Cards.pdf.", "... sent to
// the printer Office."). Nothing for page images.
void SAYWHEREPRINTED(WINDOW* owner, const PRINTINGDEVICE& device, const QString& what, bool cancelled = false);

// A printer queue that did not take a job (PRINTER::SENT): one entry in the
// error log (RTERROR.LOG), a warning naming the function that printed, the
// job's name, the queue's status, the printer and the message the user is
// shown.
void LogQueueRefusal(const QString& queue, const QUEUEANSWER& answer, const QString& function,
                     const QString& jobName, const QString& message);

// After a job of a print of one document (the set listing, a call list):
// true when the job's output reached its device. When its printer queue did
// not take it, false after the error log's entry, the warning `title` ("The
// printer Hall did not take the print job: not accepting jobs (Rejecting
// Jobs). The set listing was not printed.", `what` naming the document) and
// the status bar line that nothing was sent. A PDF file that could not be
// written is told the same way, naming the file and the cause ("The PDF file
// /home/me/Animals.pdf could not be written: No space left on device. The
// set listing was not printed."). A PDF file whose putting in place cannot
// be told is told so, as neither printed nor not printed: false after the
// error log's entry, the warning UnsurePrintTitle ("Whether the PDF file
// /home/me/Animals.pdf was written cannot be told: <why>. The set listing
// may be in it: look at the file before you print it again.") and the
// status bar line that says so.
bool TELLIFNOTSENT(WINDOW* owner, const PRINTER& job, const QString& function, const QString& jobName,
                   const QString& title, const QString& what);

// The title of the warning about a PDF file whose putting in place cannot
// be told: "Print outcome cannot be told".
QString UnsurePrintTitle();

// The message area of the status bar of the frame window above `owner` (or
// `owner` itself); nothing when there is none.
void PRINTSTATUS(WINDOW* owner, const QString& text);

// The text the last PRINTSTATUS or SAYWHEREPRINTED of `owner` wrote speaks of
// that window's print: called as the window goes, it leaves the message area
// when the area still shows it (a later text of another window stays).
void FORGETPRINTSTATUS(WINDOW* owner);

// The folder the save dialog proposes (the one printed into last in this
// process); at first the documents folder, else the home folder. Set to ""
// to start over.
QString& PRINTFILEFOLDER();
