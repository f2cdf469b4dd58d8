// Opening a web page or a document in the user's own application (the
// desktop's "open"). Only what the program means to open is handed on: a web
// address of the http or https kind, or a local PDF file. Anything else is
// refused here, so a mis-set address never starts a program.
#pragma once

#include "platform/sys/seam.h"

#include <QString>
#include <QUrl>

#include <functional>

enum class OpenRefusal {
    None,            // accepted
    Empty,           // no address given
    NotWeb,          // not an http or https address with a host
    NotPdf,          // not an existing local file whose name ends in .pdf and that starts as a PDF
    NotMail,         // not a mailto address with an addressee
};

// The address as it will be handed on, or an empty QUrl with the reason.
QUrl CheckWebAddress(const QString& address, OpenRefusal* why = nullptr);
QUrl CheckPdfFile(const QString& path, OpenRefusal* why = nullptr);
QUrl CheckMailAddress(const QString& address, OpenRefusal* why = nullptr);

// Told why an opening failed, in words that name the opener ("xdg-open was
// not found (it comes with the package xdg-utils)", "xdg-open ended with
// exit code 3 (...)"). Called at once when the opener cannot be started, and
// later, from the message loop, when the opener ends in an error.
using OpenFailed = std::function<void(const QString& why)>;

// Check, then open with the desktop's opener (xdg-open, started with the
// address as its one argument; no shell). The program does not wait for it.
// False when refused (failed is not called: the caller checks the address
// and tells a refusal itself) or when the opener could not be started
// (failed is called with the cause).
bool OpenWebAddress(const QString& address, const OpenFailed& failed = {});
bool OpenPdfFile(const QString& path, const OpenFailed& failed = {});
// A mailto address, handed to the desktop's mail program.
bool OpenMailAddress(const QString& address, const OpenFailed& failed = {});

// Starts `program` with the address as its one argument, in a session of its
// own, with no input and no file of this process open beyond its output and
// error output; the program's search path finds a bare name. Whether it
// started is the result; when it did not, failed is called with the cause
// before the return. When it ends with an error (a non-zero exit code or a
// signal), failed is called from the message loop of the calling thread,
// which must be the application's (without an application, on another
// thread, or on a system that gives no process descriptor, the end is not
// watched: the process is only reaped). Every ended opener is reaped: none
// is left behind as a zombie.
bool StartOpener(const QString& program, const QUrl& url, const OpenFailed& failed);

// The desktop's opener; the default is StartOpener with "xdg-open". Tests
// replace it.
using DESKTOPOPENER = std::function<bool(const QUrl&, const OpenFailed&)>;
SEAM<DESKTOPOPENER>& DesktopOpener();
