// What reading RTF gave, and what the reader accepts: the part of the RTF
// reader that callers above the platform see (through RICHEDIT::LASTREAD).
// QtCore only; the conversions to and from a text document are in rtf.h.
#pragma once

#include <QByteArray>
#include <QString>

struct RtfReadResult {
    bool ok = false;          // false: nothing usable was read (see error)
    QString error;            // why reading failed, or a note on a best-effort read
    bool truncated = false;   // the input ended inside an open group
};

// True when the text starts (after blanks) with "{\rtf".
bool RtfLooksLike(const QByteArray& data);
bool RtfLooksLike(const QString& text);

// Limits of the reader.
inline constexpr int RtfMaxDepth = 256;                    // nested groups
inline constexpr qsizetype RtfMaxInput = 64 * 1024 * 1024; // bytes
inline constexpr int RtfMaxParagraphs = 200000;
inline constexpr int RtfMaxRuns = 1000000;                  // stretches of one character format
inline constexpr qsizetype RtfMaxLinkLength = 2048;          // bytes of a field instruction kept
