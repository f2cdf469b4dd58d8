/*
 * Converts between single-byte code page text and Qt's UTF-16 strings. Decoding maps each byte
 * through ToChar, so the output is as long as the input. Encoding runs through EncodeEach, which
 * asks FromChar for each UTF-16 unit and hands every byte to a sink lambda. Encode appends the
 * bytes to an array; EncodeInto fills a fixed-width field.
 */
#include "platform/sys/cp1252.h"

#include <cstring>

namespace cp1252 {

namespace {

// Bytes 0x80 to 0x9F; the unassigned ones map to themselves.
const char16_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Calls out(byte) for every character of text, until out returns false.
template <typename Out>
void EncodeEach(const QString& text, char replacement, Out out)
{
    const QChar* p = text.constData();
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = p[i].unicode();
        char b;
        // A valid surrogate pair is one character above U+FFFF, which no byte can hold, so both
        // units become one replacement byte; a lone surrogate reaches FromChar, which returns -1.
        if (QChar::isHighSurrogate(u) && i + 1 < n && QChar::isLowSurrogate(p[i + 1].unicode())) {
            ++i;  // one character outside the code page
            b = replacement;
        } else {
            const int v = FromChar(QChar(u));
            b = v < 0 ? replacement : static_cast<char>(v);
        }
        if (!out(b))
            return;
    }
}

}  // namespace

QChar ToChar(unsigned char byte)
{
    // Only this range differs from Latin-1; every other byte maps to the code point of equal
    // value.
    if (byte >= 0x80 && byte < 0xA0)
        return QChar(kHigh[byte - 0x80]);
    return QChar(char16_t(byte));
}

int FromChar(QChar ch)
{
    const char16_t u = ch.unicode();
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return u;
    // A linear search of the 32 entries; -1 means no byte exists, as for U+0100.
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] == u)
            return 0x80 + i;
    return -1;
}

QString Decode(const char* bytes, qsizetype size)
{
    if (size <= 0)
        return QString();
    // Each byte yields exactly one UTF-16 unit, so the string is sized up front and every slot is
    // written.
    QString out(size, Qt::Uninitialized);
    QChar* d = out.data();
    for (qsizetype i = 0; i < size; ++i)
        d[i] = ToChar(static_cast<unsigned char>(bytes[i]));
    return out;
}

QString Decode(const QByteArray& bytes)
{
    return Decode(bytes.constData(), bytes.size());
}

QByteArray Encode(const QString& text, char replacement)
{
    QByteArray out;
    out.reserve(text.size());
    EncodeEach(text, replacement, [&](char b) {
        out.append(b);
        return true;
    });
    return out;
}

void EncodeInto(const QString& text, char* field, qsizetype width, char replacement)
{
    qsizetype i = 0;
    EncodeEach(text, replacement, [&](char b) {
        // Stopping here cuts the text at width.
        if (i >= width)
            return false;
        field[i++] = b;
        return true;
    });
    // Pads the rest with spaces; no terminator is written.
    if (i < width)
        std::memset(field + i, ' ', size_t(width - i));
}

}  // namespace cp1252
