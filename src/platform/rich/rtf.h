// RTF reader and writer, between RTF text and QTextDocument. For platform
// code: callers above the platform see the result of a read (rtfresult.h)
// through the rich-edit control.
//
// The reader takes what a Windows rich-edit control writes (and what word
// processors write, as far as the attributes below go): font table
// (faces with their family, pitch and character set), colour table,
// bold, italic, underline, strike-out, capitals and small capitals, character
// spacing, sub- and superscript, raised and lowered text, size, colour,
// highlight, protection, paragraph alignment, indents, spacing, line spacing
// and tab stops, paragraph and line breaks, tabs, \'hh escapes in the
// document's code page (\ansicpg, per-font \fcharset) and \uN escapes with
// \ucN skipping.
// Destinations it does not know that are marked \* are skipped, as are
// pictures, objects, headers, footers, notes and document information.
//
// Outside text is never trusted: nesting is limited, numbers saturate, \bin
// data is skipped within the input, truncated input gives what was read, and
// memory stays proportional to the input.
//
// The writer produces RTF 1.x that a word processor opens:
//   {\rtf1\ansi\ansicpg1252\deff0\deflang1033{\fonttbl...}{\colortbl ;...}
//   \viewkind4\uc1\pard ... \par }
// and only 7-bit characters: Windows-1252 characters as \'hh, all others as
// \uN with a '?' fallback.
#pragma once

#include "platform/rich/rtfresult.h"

#include <QByteArray>
#include <QString>
#include <QTextCharFormat>
#include <QTextFormat>

class QTextDocument;

// Character format properties that Qt has no slot for; kept on the document's
// character formats so that the writer can write them back.
inline constexpr int RtfOffsetProperty = QTextFormat::UserProperty + 0x5201;     // raise (+) / lower (-) in twips
inline constexpr int RtfProtectedProperty = QTextFormat::UserProperty + 0x5202;  // bool
inline constexpr int RtfCharsetProperty = QTextFormat::UserProperty + 0x5203;    // font character set number
inline constexpr int RtfFamilyProperty = QTextFormat::UserProperty + 0x5204;     // font family word ("swiss", ...)
inline constexpr int RtfPitchProperty = QTextFormat::UserProperty + 0x5205;      // font pitch (\fprq), when given
inline constexpr int RtfSpacingProperty = QTextFormat::UserProperty + 0x5206;    // character spacing in twips

// The most tab stops a paragraph keeps (as many as a rich-edit control holds).
inline constexpr int RtfMaxTabStops = 32;

// The face of a character format, and setting it. The face is kept as the
// families list (what Qt lays out and draws with) and as the single family
// name beside it (what Qt's format store tells apart quickly); reading
// prefers the list and falls back to the single name.
QString RtfFormatFace(const QTextCharFormat& format);
void RtfSetFormatFace(QTextCharFormat& format, const QString& face);

// Replaces the contents of doc with the rich text. On failure the document is
// left unchanged and the result names the fault.
RtfReadResult RtfToDocument(const QByteArray& rtf, QTextDocument* doc);
// Text form, e.g. a memo value: characters that Windows-1252 holds count as
// their byte, any other character as itself.
RtfReadResult RtfToDocument(const QString& rtf, QTextDocument* doc);

// The whole document as RTF (7-bit ASCII).
QByteArray DocumentToRtf(const QTextDocument* doc);
QString DocumentToRtfText(const QTextDocument* doc);
