// The central error handler. Errors no code handles are raised here: the
// entry is appended to RTERROR.LOG in the work folder, then the installed
// user interface shows the "ERROR" / "WARNING" box. When the error allows,
// the user may retry the operation or ignore the error (the operation then
// fails with false or an empty value); otherwise all tables are closed and
// the program ends with the error's general code.
#pragma once

#include "platform/sys/seam.h"

#include <QString>
#include <QList>
#include <QStringList>
#include <functional>

struct ERRORINFO {
    int GENCODE = 0;          // general code; the exit code when the program ends
    QString SUBSYSTEM;        // e.g. "DBFNTX"
    int SUBCODE = 0;
    QString OPERATION;        // e.g. "OPEN", "APPEND"
    QString FUNCNAME;         // e.g. "DBSERVER:INIT"; the innermost ERRORFRAME's name when empty
    QString FILENAME;
    QStringList ARGS;         // the failing call's arguments; the innermost ERRORFRAME's when empty
    QString DESCRIPTION;
    bool CANRETRY = false;
    bool CANDEFAULT = false;  // may be ignored
    bool WARNING = false;     // shown as "WARNING" instead of "ERROR"
    QStringList CALLSTACK;    // innermost call first; filled by RaiseError from the ERRORFRAMEs when empty
};

// The calls under way, as the error handler reports them: a function that
// may end in a raised error names itself (and its arguments) for the time it
// runs, by a local ERRORFRAME. RaiseError takes the chain of frames open on
// the raising thread as the error's call stack (innermost first, after the
// failing function itself), and the innermost frame's name and arguments for
// an error that carries none. Frames belong in entry points (opening a
// table, a command, a dialog's action), not in per-record paths.
class ERRORFRAME {
public:
    explicit ERRORFRAME(const QString& function, const QStringList& args = {});
    ~ERRORFRAME();
    ERRORFRAME(const ERRORFRAME&) = delete;
    ERRORFRAME& operator=(const ERRORFRAME&) = delete;
    const QString FUNCTION;
    const QStringList ARGS;
};

// The most call-stack entries an error keeps (the box and the log show them all).
constexpr int ERRORCALLSTACKDEPTH = 5;

// The names of the frames open on this thread, innermost first.
QStringList ErrorFrameNames();

// The error as RaiseError reports it: FUNCNAME, ARGS and CALLSTACK filled
// from the open frames where the error leaves them empty; the call stack
// starts with the failing function and holds at most ERRORCALLSTACKDEPTH entries.
ERRORINFO WithCallContext(const ERRORINFO& error);

// A logical argument as the error reports it.
inline QString ErrorArg(bool b) { return b ? QStringLiteral(".T.") : QStringLiteral(".F."); }

enum class ErrorChoice { Retry, Ignore, Quit };

// Whether the error is a warning only to be told: one that may be ignored
// and offers no retry (a change done but not proven on the disk). Its box
// has one button, OK, and it never ends the program: whatever the user
// interface answers, RaiseError returns Ignore.
bool ErrorOnlyTold(const ERRORINFO& error);

// Appends the log entry, asks the installed user interface, and acts:
// Retry/Ignore are returned to the caller; Quit closes all tables and ends
// the process with GENCODE (through the installed quit action), but for an
// error only to be told (ErrorOnlyTold), which is ignored.
ErrorChoice RaiseError(const ERRORINFO& error);

// The title of the box: "ERROR", or "WARNING" for a warning.
QString ErrorBoxTitle(const ERRORINFO& error);

// The text of the box (also written to the log after "Error message:").
QString ErrorBoxText(const ERRORINFO& error);

// The text of one log entry written at the given time.
class QDateTime;
QString ErrorLogEntry(const ERRORINFO& error, const QDateTime& when);

// Appends one entry to the log file (RTERROR.LOG in the work folder).
bool AppendErrorLog(const ERRORINFO& error);
QString ErrorLogPath();
SEAM<QString>& ErrorLogFolder();   // default (empty): the data folder

// A write that reports its own failure (a save that is all or nothing) opens
// an ERRORCAPTURE around its writes: an error raised on this thread while the
// capture lives is logged and kept here instead of being shown; the failing
// operation goes on as when the user ignores the error (it fails with false
// or an empty value), and nothing ends the program. The writer then names the
// cause in its own message. Captures nest; the innermost one keeps the errors.
// A cause (the engine's words, an error's description) written as a
// sentence of its own: its first letter upper case, unless it begins with a
// file's name or path ("bsets.dbf: ...", which keeps its spelling), and a
// full stop at its end unless it ends a sentence already.
QString CauseSentence(const QString& cause);
// `text`, followed by `cause` on a line of its own as a sentence
// (CauseSentence); `text` alone when the cause is empty or `text` already
// holds it. Every message that adds a cause after its own sentences is
// composed so.
QString TextWithCause(const QString& text, const QString& cause);

class ERRORCAPTURE {
public:
    ERRORCAPTURE();
    ~ERRORCAPTURE();
    ERRORCAPTURE(const ERRORCAPTURE&) = delete;
    ERRORCAPTURE& operator=(const ERRORCAPTURE&) = delete;
    // The errors raised so far, in order.
    const QList<ERRORINFO>& ERRORS() const { return errors_; }
    // The first error's description ("" when none was raised): the cause of
    // the failure, for the writer's message.
    QString CAUSE() const;
    // `text`, followed by the cause on a line of its own, as a sentence
    // (TextWithCause), when one was raised and `text` does not already hold
    // it.
    QString WITHCAUSE(const QString& text) const;

private:
    friend ErrorChoice RaiseError(const ERRORINFO& error);
    QList<ERRORINFO> errors_;
    ERRORCAPTURE* outer_ = nullptr;
};

// A window that meets one damaged file several times while it opens (each
// of its lists opens the table anew) tells it once: while an ERRORONCE lives
// on this thread, an error about a file that the handler has already shown
// in its scope is logged only, and the operation fails as when the error is
// ignored (or, when it cannot be ignored, the box is shown as always). The
// window that meets the files opens one for the length of its opening.
// Scopes nest: a file told in an enclosing scope is not told again either.
class ERRORONCE {
public:
    ERRORONCE();
    ~ERRORONCE();
    ERRORONCE(const ERRORONCE&) = delete;
    ERRORONCE& operator=(const ERRORONCE&) = delete;

private:
    friend ErrorChoice RaiseError(const ERRORINFO& error);
    QStringList shown_;     // the files told so far
    ERRORONCE* outer_ = nullptr;
};

// Whether the user was told in this try: while an ERRORWATCH lives on this
// thread, it counts the errors whose box the handler showed (not those a
// capture kept, nor those logged only because they were told already: once
// in an opening, or once in the run, as the table engine tells a journal it
// cannot settle). A reader that leaves an outcome to the engine's box tells
// it in its own words when no box was shown this time. Watches nest; each
// counts what was shown while it lives.
class ERRORWATCH {
public:
    ERRORWATCH();
    ~ERRORWATCH();
    ERRORWATCH(const ERRORWATCH&) = delete;
    ERRORWATCH& operator=(const ERRORWATCH&) = delete;
    int SHOWN() const { return shown_; }

private:
    friend ErrorChoice RaiseError(const ERRORINFO& error);
    int shown_ = 0;
    ERRORWATCH* outer_ = nullptr;
};

// True while the handler's user interface (the central error box) is shown.
bool ErrorBoxShowing();
// The user interface of the handler (the program plugs in a message box);
// by default errors are logged and ignored when they allow it, otherwise Quit.
SEAM<std::function<ErrorChoice(const ERRORINFO&)>>& ErrorUi();
// What Quit does, given the exit code: GENCODE, or 1 when GENCODE is not a
// failure code from 1 to 255 (so an error never ends the program as a success).
// Default: std::exit(code). The handler cannot reach the table engine (the
// engine raises errors here), so the program plugs in an action that calls
// DBCLOSEALL() first and then std::exit(code). Tests replace it.
// A choice the error does not allow (Retry without CANRETRY, Ignore without
// CANDEFAULT) is taken as Quit.
SEAM<std::function<void(int)>>& ErrorQuitAction();
