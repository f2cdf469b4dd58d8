// What the help, web and file commands of the main window decide without a
// window: which file a browse window may open, the web page addresses and
// the help and quick-help pages.
#pragma once

#include <QString>
#include <QStringList>

// DOOPENFILE's test: longer than three characters and ending in ".DBF" in
// any letter case.
bool IsDbfFileName(const QString& file);
// "Cannot open " + file + " - Not a DBF file".
QString NotDbfMessage(const QString& file);

// The web page commands (WEBFAQS, WEB1 to WEB11) and the key under which
// each address is set in the data folder's "webpages.ini" (WEB7 shares WEB6's
// page).
QStringList WebCommands();
QString WebPageKey(const QString& command);
// The address set for a command's page, blanks trimmed; "" when none is set
// (no file, no such key, or an empty value). Lines are KEY=address; lines
// starting with '#' or ';' and section headers are ignored. A file that
// cannot be looked at or opened gives "" too, with the file and the cause
// in *why (left as it is otherwise).
QString WebPageAddress(const QString& command, const QString& iniFile = QStringLiteral("webpages.ini"),
                       QString* why = nullptr);

// The one message for an opening that failed: "The web page <address>
// could not be opened: <why>." (what names the kind, "web page" or
// "manual"; why is the opener's cause).
QString OpenFailedMessage(const QString& what, const QString& target, const QString& why);

// The help: a folder of HTML pages in the data folder, one page per entry
// ("Contents" -> "contents.html").
QString HelpFolderName();                     // "cvd_help"
QString HelpEntryPage(const QString& entry);  // "Contents" -> "contents.html"

// Why the bytes of a help page cannot be shown as one, "" when they can: an
// empty file, binary data (NUL or other control bytes, text that is neither
// UTF-8 nor Windows-1252), or text with no HTML element in its first part.
QString HelpPageFault(const QByteArray& bytes);
// Why the bytes of a quick-help page cannot be shown, "" when they can be
// given to the rich-edit control (rich text, which its reader then judges, or
// plain text): binary data.
QString QuickHelpPageFault(const QByteArray& bytes);
// The one message for a page that cannot be shown: "The help page <file>
// cannot be shown: <why>." (what names the kind of page, "help page" or
// "quick-help page").
QString PageFaultMessage(const QString& what, const QString& file, const QString& why);

// The quick-help pages with the captions their windows show them under.
struct QUICKHELPPAGE {
    QString PAGE;      // "qhfiles\QHBackup.rtf"
    QString CAPTION;   // "Quick help for backup/restore"
};
QList<QUICKHELPPAGE> QuickHelpPages();
