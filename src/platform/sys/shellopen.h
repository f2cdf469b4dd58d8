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

// Check, then open with the desktop's opener (xdg-open, started detached
// with the address as its one argument; no shell). The program does not
// wait. False when refused or when the opener could not be started.
bool OpenWebAddress(const QString& address);
bool OpenPdfFile(const QString& path);
// A mailto address, handed to the desktop's mail program.
bool OpenMailAddress(const QString& address);

// The desktop's opener; the default starts xdg-open. Tests replace it.
SEAM<std::function<bool(const QUrl&)>>& DesktopOpener();
