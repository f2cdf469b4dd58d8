// Windows-1252, the code page of the program's tables, memo texts and rich
// text. Decoding gives one character per byte; the five bytes that the code
// page leaves unassigned (0x81, 0x8D, 0x8F, 0x90, 0x9D) become the C1 control
// characters of the same value, so every byte survives a round trip.
// Encoding gives one byte per character; a character that has no byte
// becomes the replacement byte, one per character (a surrogate pair is one
// character).
#pragma once

#include <QByteArray>
#include <QChar>
#include <QString>

namespace cp1252 {

// The character of one byte.
QChar ToChar(unsigned char byte);
// The byte of one UTF-16 unit, or -1 when the code page has no byte for it.
int FromChar(QChar ch);

QString Decode(const char* bytes, qsizetype size);
QString Decode(const QByteArray& bytes);
QByteArray Encode(const QString& text, char replacement = '?');
// Writes text into a field of width bytes: cut at the width, blank-padded.
void EncodeInto(const QString& text, char* field, qsizetype width, char replacement = '?');

}  // namespace cp1252
