// The quick-help pages: readable sources (data/quickhelp/<page>.qh) written
// as rich text (qhfiles/<page>.rtf) by the program's own RTF writer.
//
// Source format, one block per paragraph, blocks separated by blank lines:
//   # Title            the page's title
//   ## Heading         a section heading
//   - item             a bulleted item (one line each, or continued on the
//                      following lines that start with blanks)
//   1. step            a numbered step (the number is written as given)
//   text               a paragraph; its lines are joined with blanks
// Inside any block **text** is bold. Lines starting with "//" are comments.
#pragma once

#include "sources.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace mkdata {

// The RTF of one page; nothing and *error set when the source is not sound
// (a character outside Windows-1252, an unclosed **, no title).
std::optional<QByteArray> quickHelpRtf(const QString& source, const QString& name, QString* error);

// Adds qhfiles/<page>.rtf for every quickhelp/*.qh source of the folder (in
// name order) to the data set. No quickhelp folder: nothing is added.
bool addQuickHelpPages(const QString& sourceFolder, DataSet& data, QString* error);

// Adds the help pages: every plain file of the source folder cvd_help/ (the
// HTML pages and their pictures) as cvd_help/<name>, as it is. The folder
// must hold contents.html. No such folder: nothing is added. The web page
// addresses (webpages.ini) go into the data folder with them.
bool addHelpPages(const QString& sourceFolder, DataSet& data, QString* error);

} // namespace mkdata
