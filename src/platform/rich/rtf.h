// RTF reader and writer, between RTF text and QTextDocument.
//
// The reader takes what a Windows rich-edit control writes (and what word
// processors write, as far as the attributes below go): font table, colour
// table, bold, italic, underline, strike-out, sub- and superscript, raised and
// lowered text, size, colour, highlight, protection, paragraph alignment and
// indents, paragraph and line breaks, tabs, \'hh escapes in the document's
// code page (\ansicpg, per-font \fcharset) and \uN escapes with \ucN skipping.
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

// The face of a character format, and setting it. The face is kept as a
// single family name (the format's FontFamily), which Qt's format store
// tells apart quickly; a list of families set elsewhere is read too.
QString RtfFormatFace(const QTextCharFormat& format);
void RtfSetFormatFace(QTextCharFormat& format, const QString& face);

struct RtfReadResult {
    bool ok = false;          // false: nothing usable was read (see error)
    QString error;            // why reading failed, or a note on a best-effort read
    bool truncated = false;   // the input ended inside an open group
};

// True when the text starts (after blanks) with "{\rtf".
bool RtfLooksLike(const QByteArray& data);
bool RtfLooksLike(const QString& text);

// Replaces the contents of doc with the rich text. On failure the document is
// left unchanged and the result names the fault.
RtfReadResult RtfToDocument(const QByteArray& rtf, QTextDocument* doc);
// Text form, e.g. a memo value: characters that Windows-1252 holds count as
// their byte, any other character as itself.
RtfReadResult RtfToDocument(const QString& rtf, QTextDocument* doc);

// The whole document as RTF (7-bit ASCII).
QByteArray DocumentToRtf(const QTextDocument* doc);
QString DocumentToRtfText(const QTextDocument* doc);

// Windows-1252 single-byte conversions (bytes 0x81, 0x8D, 0x8F, 0x90 and 0x9D
// map to the code points of the same number, so every byte survives).
QChar Cp1252ToUnicode(unsigned char byte);
int UnicodeToCp1252(QChar ch);    // the byte, or -1 when Windows-1252 lacks the character

// Limits of the reader.
inline constexpr int RtfMaxDepth = 256;                    // nested groups
inline constexpr qsizetype RtfMaxInput = 64 * 1024 * 1024; // bytes
inline constexpr int RtfMaxParagraphs = 200000;
inline constexpr int RtfMaxRuns = 1000000;                  // stretches of one character format
