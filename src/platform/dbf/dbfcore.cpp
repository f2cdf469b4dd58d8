// Inner parts of the table engine: code page, field texts, header, locks,
// atomic replacement and error reports. See dbfcore.h.
#include "platform/dbf/dbfcore.h"

#include "platform/files/files.h"
#include "platform/sys/error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace cvd::dbfcore {

// ---------------------------------------------------------------------------
// Field names

namespace {

inline char16_t upperAscii(char16_t c)
{
    // Folds only ASCII 'a'..'z' to upper case (for example 'a', 97, becomes 'A', 65). Every other
    // code unit, including non-ASCII letters, passes through unchanged, so hash() and equal()
    // treat names case-insensitively for ASCII alone.
    return (c >= 'a' && c <= 'z') ? char16_t(c - 32) : c;
}

} // namespace

quint32 FieldLookup::hash(QStringView s)
{
    // FNV-1a over the case-folded code units. Because each unit is folded before it is mixed in,
    // "name", "Name" and "NAME" all hash alike and land on the same probe chain.
    quint32 h = 2166136261u;
    for (QChar c : s)
        h = (h ^ upperAscii(c.unicode())) * 16777619u;
    return h;
}

// Only the given text is folded. The stored name is compared as it stands, so entries must already
// be upper case, which add() expects of its callers.
inline bool FieldLookup::equal(QStringView given, const QString& upper)
{
    if (given.size() != upper.size())
        return false;
    const QChar* a = given.data();
    const QChar* b = upper.constData();
    for (qsizetype i = 0; i < given.size(); ++i)
        if (upperAscii(a[i].unicode()) != b[i].unicode())
            return false;
    return true;
}

void FieldLookup::clear()
{
    // The recent-string caches are reset together with the slots, so no cached answer can outlive
    // the table it came from.
    for (RecentSet& r : recent_)
        r = RecentSet();
    slots_.clear();
    mask_ = 0;
    used_ = 0;
}

void FieldLookup::grow()
{
    for (RecentSet& r : recent_)
        r = RecentSet();
    // The old slots are moved out first, so that add() below fills a fresh, empty table.
    QList<Slot> old = std::move(slots_);
    // The size starts at 16 and then doubles. Slots are only ever sized here, so the size stays a
    // power of two, and mask_ = size - 1 turns a hash into a slot index, for example 16 slots give
    // mask 15.
    const qsizetype size = std::max<qsizetype>(16, old.size() * 2);
    slots_ = QList<Slot>(size);
    mask_ = quint32(size - 1);
    used_ = 0;
    // Reinserting at most half of the old size fills at most a quarter of the new table, so the
    // add() calls never trigger another grow.
    for (const Slot& s : old)
        if (s.index >= 0)
            add(s.name, s.index);
}

void FieldLookup::add(const QString& upperName, int index)
{
    // Empty names are ignored. A duplicate name keeps its first index, and the later index is
    // dropped.
    if (upperName.isEmpty() || find(upperName) >= 0)
        return;
    // The table is kept at most half full, and growing also creates the first 16 slots. For
    // example, with 8 of 16 slots used, adding a ninth gives (8 + 1) * 2 = 18 > 16, so the table
    // grows to 32. The free slots this guarantees are what end the probe loop below.
    if ((used_ + 1) * 2 > slots_.size())
        grow();
    // Linear probing from the hashed slot, wrapping through mask_.
    for (quint32 i = hash(upperName) & mask_;; i = (i + 1) & mask_) {
        Slot& s = slots_[i];
        if (s.index < 0) {
            s.name = upperName;
            s.index = index;
            ++used_;
            return;
        }
    }
}

// A name not answered from the recent strings: looked up in the table and
// remembered for its string.
int FieldLookup::findInTable(QStringView name) const
{
    // Before the first add() there are no slots, and the probe loop below would have nothing to
    // index.
    if (slots_.isEmpty())
        return -1;
    // The set is picked before the probe, so that a hit can be remembered in it.
    RecentSet& set = recentSet(name);
    // Probing stops at the first empty slot, which always exists because add() keeps the table at
    // most half full.
    for (quint32 i = hash(name) & mask_;; i = (i + 1) & mask_) {
        const Slot& s = slots_.at(i);
        if (s.index < 0)
            break;
        if (equal(name, s.name)) {
            // Only names that fit the fixed text buffer are remembered. Longer names are still
            // answered, just not cached.
            if (name.size() <= qsizetype(std::size(set.way[0].text))) {
                // The set has two ways. victim alternates between 0 and 1, so each new hit
                // replaces the older of the two entries.
                Recent& r = set.way[set.victim];
                set.victim ^= 1;
                r.chars = name.data();
                r.size = name.size();
                r.index = s.index;
                // The characters are copied as well as the pointer. A later lookup can then
                // confirm a match by content, even if the caller's buffer has been reused.
                std::memcpy(r.text, name.data(), size_t(name.size()) * sizeof(char16_t));
            }
            return s.index;
        }
    }
    // A miss is retried once with surrounding blanks removed, so " NAME " finds NAME. On the
    // second pass the trimmed size equals the size, which stops the recursion.
    const QStringView trimmed = name.trimmed();
    if (trimmed.size() != name.size())
        return find(trimmed);
    return -1;
}

// ---------------------------------------------------------------------------
// Numbers and dates

bool formatNumber(double value, int width, int decimals, char* field)
{
    // The field is written right-aligned and blank-padded, with no terminator. False means nothing
    // was written: a non-finite value, a bad width or decimal count, or a result too wide for the
    // field.
    if (!std::isfinite(value) || width <= 0 || decimals < 0)
        return false;
    // Below 1e15 in magnitude, a whole value converts to long long exactly, and its digits fit the
    // 24-byte buffer with the sign. A whole value with decimals > 0 still takes the general path,
    // so it gets its ".00".
    if (decimals == 0 && value > -1e15 && value < 1e15 && value == std::trunc(value)) {
        // Whole numbers, the common case: no rounding to do.
        long long v = static_cast<long long>(value);
        const bool negative = v < 0;
        if (negative)
            v = -v;
        char buf[24];
        int n = 0;
        do {
            // Digits are produced from the right end of buf. For example, -7 with width 2 gives
            // "7", then "-7", so n = 2 and the field becomes "-7". The value 42 with width 5 gives
            // "   42".
            buf[sizeof buf - 1 - n++] = static_cast<char>('0' + v % 10);
            v /= 10;
        } while (v);
        if (negative)
            buf[sizeof buf - 1 - n++] = '-';
        if (n > width)
            return false;
        std::memset(field, ' ', width - n);
        std::memcpy(field + width - n, buf + sizeof buf - n, n);
        return true;
    }
    // to_chars with fixed format writes the shortest form that reads back to the same double. 512
    // bytes hold even the largest double written out in full.
    char buf[512];
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    if (res.ec != std::errc())
        return false;
    std::string_view s(buf, res.ptr - buf);
    bool negative = false;
    if (!s.empty() && s.front() == '-') {
        negative = true;
        s.remove_prefix(1);
    }
    const size_t dot = s.find('.');
    std::string_view ip = dot == std::string_view::npos ? s : s.substr(0, dot);
    std::string_view fp = dot == std::string_view::npos ? std::string_view() : s.substr(dot + 1);
    // digits holds the integer digits, then exactly dec fraction digits, padded with '0' when the
    // text has fewer. For 2.345 with decimals 2 this is "234", with fp[2] = '5' left over.
    std::string digits(ip);
    const size_t dec = static_cast<size_t>(decimals);
    digits.append(fp.substr(0, std::min(dec, fp.size())));
    digits.append(dec > fp.size() ? dec - fp.size() : 0, '0');
    // Rounding looks only at the first dropped digit of the shortest text. 2.345 rounds up to
    // "235", which gives "2.35".
    if (fp.size() > dec && fp[dec] >= '5') {
        // Half away from zero on the magnitude.
        int i = static_cast<int>(digits.size()) - 1;
        for (; i >= 0; --i) {
            if (digits[i] == '9') {
                digits[i] = '0';
            } else {
                ++digits[i];
                break;
            }
        }
        // A carry ran through every digit, so a new leading '1' is needed. For example, 9.96 with
        // 1 decimal gives "99", then "00", then "100", which becomes "10.0".
        if (i < 0)
            digits.insert(digits.begin(), '1');
    }
    std::string intPart = digits.substr(0, digits.size() - dec);
    const std::string fracPart = digits.substr(digits.size() - dec);
    // Leading zeros are stripped from the integer part but one '0' is kept: "000" with 2 decimals
    // becomes "0" and "00".
    const size_t nz = intPart.find_first_not_of('0');
    intPart = nz == std::string::npos ? std::string("0") : intPart.substr(nz);
    // A value that rounds to zero loses its sign. For example, -0.004 with 2 decimals is written
    // "0.00", not "-0.00".
    const bool zero = intPart == "0" && fracPart.find_first_not_of('0') == std::string::npos;
    std::string out;
    if (negative && !zero)
        out += '-';
    out += intPart;
    if (dec > 0) {
        out += '.';
        out += fracPart;
    }
    if (out.size() > static_cast<size_t>(width))
        return false;
    const size_t pad = width - out.size();
    std::memset(field, ' ', pad);
    std::memcpy(field + pad, out.data(), out.size());
    return true;
}

namespace {

// A field of at most eight bytes holding blanks and then digits (the way
// numbers are stored): its value without a branch per byte. False for
// anything else (signs, decimals, trailing blanks, NULs, garbage).
inline bool parseShortWhole(const char* field, int width, double* value)
{
    // Multiplying by ones repeats a byte value in all eight bytes of the word. The masks below are
    // built this way.
    constexpr quint64 ones = 0x0101010101010101ULL;
    // The field's bytes in the high end of a word, "0" before them (loaded
    // in whole words: a byte-wise copy would stall the load that follows).
    quint64 v = 0;
    quint32 w4;
    quint16 w2;
    switch (width) {
    case 1: v = uchar(field[0]); break;
    case 2: std::memcpy(&w2, field, 2); v = w2; break;
    case 3: std::memcpy(&w2, field, 2); v = w2 | (quint64(uchar(field[2])) << 16); break;
    case 4: std::memcpy(&w4, field, 4); v = w4; break;
    case 5: std::memcpy(&w4, field, 4); v = w4 | (quint64(uchar(field[4])) << 32); break;
    case 6: std::memcpy(&w4, field, 4); std::memcpy(&w2, field + 4, 2); v = w4 | (quint64(w2) << 32); break;
    case 7:
        std::memcpy(&w4, field, 4);
        std::memcpy(&w2, field + 4, 2);
        v = w4 | (quint64(w2) << 32) | (quint64(uchar(field[6])) << 48);
        break;
    default: std::memcpy(&v, field, 8); break;
    }
    // shift moves the field's bytes to the high end of the word. The low bytes freed by the shift
    // are filled with '0'. Read from the lowest byte up, width 3 gives "00000" followed by the
    // three field bytes.
    const int shift = 8 * (8 - width);
    quint64 x = width == 8 ? v : ((v << shift) | ((0x30 * ones) >> (64 - shift)));
    // Blank bytes, exactly: the high bit of each byte that is 0x20.
    const quint64 y = x ^ (0x20 * ones);
    // This is a per-byte zero test on y. It sets 0x80 exactly in the bytes of x that equal a
    // blank, without carries leaking between bytes.
    const quint64 blank = ~(((y & (0x7F * ones)) + 0x7F * ones) | y | (0x7F * ones));
    // The blanks must all lead the field (the padding before it is "0").
    const quint64 lead = ((blank >> 7) * 0xFF) >> (8 * (8 - width));
    if (lead & (lead + 1))
        return false;
    // OR-ing 0x10 turns each 0x20 blank into 0x30. The XOR with '0' then maps '0'..'9' to 0..9,
    // while any other byte becomes something above 9.
    x = (x | ((blank >> 7) * 0x10)) ^ (0x30 * ones);   // blanks become "0", digits 0..9
    // Adding 0x76 carries into the high bit of a byte exactly when the byte is above 9. Bytes
    // already above 0x7F are caught by OR-ing x itself. For example, '-' becomes 0x1D and is
    // rejected.
    if ((((x & (0x7F * ones)) + 0x76 * ones) | x) & (0x80 * ones))
        return false;
    // Eight digits, most significant first in the lowest byte: pairs, then
    // fours, then the whole (three multiplications).
    constexpr quint64 mask = 0x000000FF000000FFULL;
    constexpr quint64 mul1 = 100 + (1000000ULL << 32);
    constexpr quint64 mul2 = 1 + (10000ULL << 32);
    // Each byte becomes 10 times its digit plus the next digit, so the even bytes hold two-digit
    // values. The masked multiplications then join pairs into four-digit values and those into the
    // eight-digit total, in bits 32 to 63. The total is at most 99999999, so it fits in 32 bits.
    x = (x * 10) + (x >> 8);
    x = (((x & mask) * mul1) + (((x >> 16) & mask) * mul2)) >> 32;
    *value = double(quint32(x));
    return true;
}

} // namespace

double parseNumber(const char* field, int width, bool* clean)
{
    // Unsigned subtraction wraps, so any byte below '0' becomes huge and fails <= 9. A leading
    // blank is accepted by matching its wrapped value. For example, " 7" and "07" both give 7. "7
    // " misses here and is handled by the trimming path below.
    if (width == 2 || width == 1) {
        // The commonest numeric fields (board squares): one or two digits.
        const unsigned last = unsigned(uchar(field[width - 1])) - '0';
        const unsigned first = width == 2 ? unsigned(uchar(field[0])) - '0' : 0;
        if (last <= 9 && (first <= 9 || first == unsigned(' ' - '0'))) {
            if (clean)
                *clean = true;
            return double((first <= 9 ? first * 10 : 0) + last);
        }
    }
    // Fields of up to eight bytes holding only leading blanks and digits are read without
    // branching. Anything else, such as signs, dots or trailing blanks, falls through to the
    // general scan.
    if (width > 0 && width <= 8) {
        double v;
        if (parseShortWhole(field, width, &v)) {
            if (clean)
                *clean = true;
            return v;
        }
    }
    // Blanks and NUL bytes are trimmed from both ends. A field that is entirely blank or NUL reads
    // as 0 and still counts as clean.
    int i = 0, j = width;
    while (i < j && (field[i] == ' ' || field[i] == '\0'))
        ++i;
    while (j > i && (field[j - 1] == ' ' || field[j - 1] == '\0'))
        --j;
    if (clean)
        *clean = true;
    if (i == j)
        return 0.0;
    // bad() marks the field unclean for callers that asked, and yields 0.
    auto bad = [&]() {
        if (clean)
            *clean = false;
        return 0.0;
    };
    int k = i;
    if (field[k] == '-' || field[k] == '+')
        ++k;
    int digits = 0;
    bool dot = false;
    for (int m = k; m < j; ++m) {
        const char c = field[m];
        if (c >= '0' && c <= '9')
            ++digits;
        else if (c == '.' && !dot)
            dot = true;
        else
            return bad();
    }
    // A sign or dot alone, such as "-" or ".", has no digits and is rejected.
    if (digits == 0)
        return bad();
    // Up to 15 digits are summed exactly in a long long and converted to double without rounding
    // error.
    if (!dot && digits <= 15) {
        // Whole numbers, the common case.
        long long v = 0;
        for (int m = k; m < j; ++m)
            v = v * 10 + (field[m] - '0');
        return field[i] == '-' ? -double(v) : double(v);
    }
    // The '+' is skipped because from_chars does not accept a leading plus sign, while a leading
    // '-' is kept.
    if (field[i] == '+')
        ++i;
    double v = 0.0;
    auto res = std::from_chars(field + i, field + j, v, std::chars_format::fixed);
    // The whole trimmed text must be consumed, so a trailing dot-less remainder cannot be silently
    // dropped.
    if (res.ec != std::errc() || res.ptr != field + j)
        return bad();
    return v;
}

QDate parseDate(const char* f, int width)
{
    // Dates are stored as YYYYMMDD in the first eight bytes. A blank date fails the digit check
    // and returns a null QDate.
    if (width < 8)
        return QDate();
    for (int i = 0; i < 8; ++i)
        if (f[i] < '0' || f[i] > '9')
            return QDate();
    auto num = [&](int from, int n) {
        int v = 0;
        for (int i = from; i < from + n; ++i)
            v = v * 10 + (f[i] - '0');
        return v;
    };
    // The digits are only range-checked by QDate itself. For example, month 13 or day 32 gives an
    // invalid date rather than a failure here.
    return QDate(num(0, 4), num(4, 2), num(6, 2));
}

bool formatDate(const QDate& date, char* field)
{
    // Only years that fit four digits are written. Anything else leaves eight blanks, the empty
    // date, and returns false.
    if (!date.isValid() || date.year() < 1 || date.year() > 9999) {
        std::memset(field, ' ', 8);
        return false;
    }
    int v[3] = {date.year(), date.month(), date.day()};
    int w[3] = {4, 2, 2};
    int pos = 0;
    for (int k = 0; k < 3; ++k) {
        // Each part is written from its rightmost digit and zero-padded to its width. For example,
        // year 987 is written as "0987" and month 3 as "03".
        for (int i = w[k] - 1; i >= 0; --i) {
            field[pos + i] = static_cast<char>('0' + v[k] % 10);
            v[k] /= 10;
        }
        pos += w[k];
    }
    return true;
}

// ---------------------------------------------------------------------------
// Header

namespace {

// Reads a little-endian 32-bit value byte by byte, so the result does not depend on the host's
// byte order or on alignment.
quint32 le32(const char* p)
{
    const uchar* u = reinterpret_cast<const uchar*>(p);
    return quint32(u[0]) | (quint32(u[1]) << 8) | (quint32(u[2]) << 16) | (quint32(u[3]) << 24);
}

quint16 le16(const char* p)
{
    const uchar* u = reinterpret_cast<const uchar*>(p);
    return quint16(u[0] | (u[1] << 8));
}

// Writes v little-endian, the inverse of le32.
void put32(char* p, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

void put16(char* p, quint16 v)
{
    p[0] = static_cast<char>(v & 0xFF);
    p[1] = static_cast<char>(v >> 8);
}

bool validFieldName(const QString& name)
{
    // A valid name has 1 to 10 characters, starts with an upper-case ASCII letter, and continues
    // with upper-case letters, digits or '_'. Lower case is rejected, so callers upper-case the
    // name first.
    if (name.isEmpty() || name.size() > 10)
        return false;
    for (int i = 0; i < name.size(); ++i) {
        const char16_t c = name.at(i).unicode();
        const bool letter = (c >= 'A' && c <= 'Z');
        const bool digit = (c >= '0' && c <= '9');
        if (i == 0 ? !letter : !(letter || digit || c == '_'))
            return false;
    }
    return true;
}

std::mutex& dateMutex()
{
    // The mutex, like the fixed date and the hook below, is a function-local static, created on
    // first use.
    static std::mutex m;
    return m;
}

QDate& fixedDate()
{
    // The date starts out invalid, which makes headerDate() fall back to the current date.
    static QDate d;
    return d;
}

std::function<void(const char*)>& hookRef()
{
    static std::function<void(const char*)> h;
    return h;
}

} // namespace

bool Header::hasMemo() const
{
    for (const Field& f : fields)
        if (f.type == 'M')
            return true;
    return false;
}

std::optional<Header> parseHeader(const QByteArray& bytes, qint64 fileSize, QString* error, int* needed)
{
    // Every failure goes through fail(), which sets the error text when asked and returns no
    // header.
    auto fail = [&](const QString& text) -> std::optional<Header> {
        if (error)
            *error = text;
        return std::nullopt;
    };
    if (needed)
        *needed = 0;
    if (fileSize == 0)
        return fail(QStringLiteral("the file is empty"));
    // kFileHeaderSize bytes must be present both in the buffer and in the file before any field of
    // the header is read.
    if (bytes.size() < kFileHeaderSize || fileSize < kFileHeaderSize)
        return fail(QStringLiteral("the file is too short for a table header (%1 bytes)").arg(fileSize));
    const char* b = bytes.constData();
    Header h;
    h.version = static_cast<quint8>(b[0]);
    if (h.version != 0x03 && h.version != 0x83)
        return fail(QStringLiteral("not a dBASE III table (version byte 0x%1)")
                        .arg(h.version, 2, 16, QLatin1Char('0')));
    // The record count is at byte 4, the header length at byte 8 and the record length at byte 10,
    // all little-endian.
    h.count = le32(b + 4);
    h.headerLen = le16(b + 8);
    h.recordLen = le16(b + 10);
    // The smallest header holds the file header, one descriptor and the terminator byte.
    if (h.headerLen < kFileHeaderSize + kDescriptorSize + 1)
        return fail(QStringLiteral("header length %1 is too small for a field").arg(h.headerLen));
    if (h.headerLen > fileSize)
        return fail(QStringLiteral("header length %1 exceeds the file size %2").arg(h.headerLen).arg(fileSize));
    // There are not enough bytes yet, which is not an error. needed tells the caller how many
    // bytes to supply on the next call, and error is left untouched.
    if (bytes.size() < h.headerLen) {
        if (needed)
            *needed = h.headerLen;
        return std::nullopt;
    }
    int pos = kFileHeaderSize;
    // Field offsets start at 1 because byte 0 of each record comes before the first field.
    int offset = 1;
    while (true) {
        if (pos >= h.headerLen)
            return fail(QStringLiteral("the field descriptors have no terminator within the header length %1")
                            .arg(h.headerLen));
        // The 0x0D byte ends the descriptors. It is checked before the bounds test, so a
        // terminator in the last byte of the header is accepted.
        if (static_cast<uchar>(b[pos]) == 0x0D)
            break;
        if (pos + kDescriptorSize > h.headerLen)
            return fail(QStringLiteral("the field descriptors run past the header length %1").arg(h.headerLen));
        if (h.fields.size() >= kMaxFields)
            return fail(QStringLiteral("more than %1 fields").arg(kMaxFields));
        const char* d = b + pos;
        int nameLen = 0;
        // A name takes up to 11 bytes and ends at the first NUL.
        while (nameLen < 11 && d[nameLen] != '\0')
            ++nameLen;
        Field f;
        for (int i = 0; i < nameLen; ++i) {
            const uchar c = static_cast<uchar>(d[i]);
            // Blanks, control bytes and non-ASCII bytes make the name unreadable. Accepted bytes
            // are upper-cased, so later comparisons can use the upper-case form.
            if (c <= 0x20 || c >= 0x7F)
                return fail(QStringLiteral("field %1 has an unreadable name").arg(h.fields.size() + 1));
            f.name.append(QChar(c).toUpper());
        }
        if (f.name.isEmpty())
            return fail(QStringLiteral("field %1 has no name").arg(h.fields.size() + 1));
        f.type = static_cast<char>(std::toupper(static_cast<uchar>(d[11])));
        f.len = static_cast<uchar>(d[16]);
        f.dec = static_cast<uchar>(d[17]);
        switch (f.type) {
        case 'C':
            // The decimal byte is the high byte of the width here. For example, len 44 with dec 1
            // gives a width of 300.
            f.len += 256 * f.dec;       // Clipper's wide character fields
            f.dec = 0;
            break;
        case 'F':
            f.type = 'N';
            [[fallthrough]];
        case 'N':
            // Decimals must leave room in the width. For example, width 5 allows up to 4 decimals.
            if (f.dec > 0 && f.dec >= f.len)
                return fail(QStringLiteral("field %1 has %2 decimals in a width of %3").arg(f.name).arg(f.dec).arg(f.len));
            break;
        case 'L':
            f.dec = 0;
            break;
        case 'D':
            if (f.len != 8)
                return fail(QStringLiteral("date field %1 has width %2 instead of 8").arg(f.name).arg(f.len));
            f.dec = 0;
            break;
        case 'M':
            if (f.len != 10)
                return fail(QStringLiteral("memo field %1 has width %2 instead of 10").arg(f.name).arg(f.len));
            f.dec = 0;
            break;
        default:
            return fail(QStringLiteral("field %1 has the unsupported type '%2'")
                            .arg(f.name, QString(QChar(static_cast<uchar>(d[11])))));
        }
        // This catches widths of zero for every type, such as a 'C' or 'N' field declared with
        // length 0.
        if (f.len <= 0)
            return fail(QStringLiteral("field %1 has width 0").arg(f.name));
        for (const Field& g : h.fields)
            if (g.name == f.name)
                return fail(QStringLiteral("field name %1 occurs twice").arg(f.name));
        f.offset = offset;
        offset += f.len;
        h.fields.append(f);
        pos += kDescriptorSize;
    }
    if (h.fields.isEmpty())
        return fail(QStringLiteral("the table has no fields"));
    const int expected = kFileHeaderSize + kDescriptorSize * int(h.fields.size()) + 1;
    // The header length may match the descriptors exactly or be one byte longer. Other lengths are
    // rejected.
    if (h.headerLen != expected && h.headerLen != expected + 1)
        return fail(QStringLiteral("header length %1 does not match its %2 fields (%3 expected)")
                        .arg(h.headerLen).arg(h.fields.size()).arg(expected));
    // The record length must equal 1 plus the sum of the field widths, the offset reached after
    // the loop.
    if (h.recordLen != offset)
        return fail(QStringLiteral("record length %1 does not match the fields (%2 expected)")
                        .arg(h.recordLen).arg(offset));
    // The check is done in 64 bits, so a huge count times a wide record cannot overflow. The
    // division in the message is safe because recordLen equals offset, which is at least 2 once a
    // field of nonzero width exists.
    const qint64 need = qint64(h.headerLen) + qint64(h.count) * h.recordLen;
    if (need > fileSize)
        return fail(QStringLiteral("the header counts %1 records but the file holds %2")
                        .arg(h.count).arg((fileSize - h.headerLen) / h.recordLen));
    return h;
}

std::optional<QList<Field>> fieldsFromStructure(const DBSTRUCTURE& structure, QString* error)
{
    auto fail = [&](const QString& text) -> std::optional<QList<Field>> {
        if (error)
            *error = text;
        return std::nullopt;
    };
    if (structure.isEmpty())
        return fail(QStringLiteral("the structure has no fields"));
    // These checks are stricter than parseHeader's, since here the structure is written, not read.
    if (structure.size() > kMaxFields)
        return fail(QStringLiteral("more than %1 fields").arg(kMaxFields));
    QList<Field> fields;
    int offset = 1;
    for (const DBSTRUCTROW& row : structure) {
        Field f;
        f.name = row.NAME.trimmed().toUpper();
        if (!validFieldName(f.name))
            return fail(QStringLiteral("invalid field name \"%1\"").arg(row.NAME));
        for (const Field& g : fields)
            if (g.name == f.name)
                return fail(QStringLiteral("field name %1 occurs twice").arg(f.name));
        const QChar t = row.TYPE.toUpper();
        // 'F' is stored as 'N'. A non-ASCII type becomes '?', which the switch rejects as
        // unsupported.
        f.type = t == QLatin1Char('F') ? 'N' : static_cast<char>(t.unicode() < 128 ? t.unicode() : '?');
        f.len = row.LEN;
        f.dec = row.DEC;
        switch (f.type) {
        case 'C':
            // Wider fields are an extension that other dBASE readers refuse.
            if (f.len < 1 || f.len > 254)
                return fail(QStringLiteral("character field %1 has width %2; character fields hold 1 to 254 characters")
                                .arg(f.name)
                                .arg(f.len));
            f.dec = 0;
            break;
        case 'N':
            // Numeric fields may be 1 to 20 wide with 0 to 15 decimals. Decimals must leave two
            // bytes for a digit and the dot. For example, width 5 allows at most 3 decimals, as in
            // "1.234".
            if (f.len < 1 || f.len > 20 || f.dec < 0 || f.dec > 15 || (f.dec > 0 && f.dec > f.len - 2))
                return fail(QStringLiteral("numeric field %1 has width %2 and %3 decimals").arg(f.name).arg(f.len).arg(f.dec));
            break;
        case 'L':
            // The widths of logical, date and memo fields are fixed, so the LEN and DEC given for
            // them are ignored.
            f.len = 1;
            f.dec = 0;
            break;
        case 'D':
            f.len = 8;
            f.dec = 0;
            break;
        case 'M':
            f.len = 10;
            f.dec = 0;
            break;
        default:
            return fail(QStringLiteral("field %1 has the unsupported type '%2'").arg(f.name, QString(row.TYPE)));
        }
        f.offset = offset;
        offset += f.len;
        // The record length is stored in 16 bits in the header, so a running offset past 65535
        // cannot be written.
        if (offset > 65535)
            return fail(QStringLiteral("the record is longer than 65535 bytes"));
        fields.append(f);
    }
    return fields;
}

QDate headerDate()
{
    // The lock pairs with DbSetHeaderDate, which can change the fixed date from another thread.
    std::lock_guard<std::mutex> lock(dateMutex());
    return fixedDate().isValid() ? fixedDate() : QDate::currentDate();
}

void putCountAndDate(char* h, quint32 count)
{
    const QDate d = headerDate();
    // The year is stored as an offset from 1900 in one byte, clamped to 0..255. For example, 1999
    // is stored as 99.
    h[1] = static_cast<char>(std::clamp(d.year() - 1900, 0, 255));
    h[2] = static_cast<char>(d.month());
    h[3] = static_cast<char>(d.day());
    put32(h + 4, count);
}

QByteArray buildHeader(const QList<Field>& fields, quint32 count)
{
    // The header built here always has exactly the expected length, never the one-byte-longer form
    // that parseHeader also accepts.
    const int hlen = kFileHeaderSize + kDescriptorSize * int(fields.size()) + 1;
    QByteArray h(hlen, '\0');
    char* b = h.data();
    bool memo = false;
    // The record length starts at 1 for the byte before the first field. The table is marked with
    // memo (0x83) as soon as any 'M' field is present.
    int reclen = 1;
    for (const Field& f : fields) {
        memo = memo || f.type == 'M';
        reclen += f.len;
    }
    b[0] = static_cast<char>(memo ? 0x83 : 0x03);
    putCountAndDate(b, count);
    put16(b + 8, static_cast<quint16>(hlen));
    put16(b + 10, static_cast<quint16>(reclen));
    b[29] = 0x03;                     // code page mark: Windows-1252
    char* d = b + kFileHeaderSize;
    for (const Field& f : fields) {
        // The descriptor bytes are zero from construction, so a name shorter than 11 bytes is
        // NUL-terminated. Bytes 12..15 take the field's offset, so the fields must already have
        // their offsets set.
        const QByteArray name = f.name.toLatin1().left(10);
        std::memcpy(d, name.constData(), name.size());
        d[11] = f.type;
        put32(d + 12, static_cast<quint32>(f.offset));
        // A character field's width is split into low and high bytes, mirroring how parseHeader
        // joins len and dec for 'C'.
        if (f.type == 'C') {
            d[16] = static_cast<char>(f.len & 0xFF);
            d[17] = static_cast<char>(f.len >> 8);
        } else {
            d[16] = static_cast<char>(f.len);
            d[17] = static_cast<char>(f.dec);
        }
        d += kDescriptorSize;
    }
    *d = 0x0D;
    return h;
}

// ---------------------------------------------------------------------------
// Descriptors and locks

LockResult lockRegion(int fd, bool write, off_t start, off_t len)
{
    // These are open-file-description locks, owned by the descriptor rather than the process. Two
    // opens within one process therefore also conflict.
    struct flock fl;
    std::memset(&fl, 0, sizeof fl);
    fl.l_type = write ? F_WRLCK : F_RDLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = start;
    fl.l_len = len;
    if (::fcntl(fd, F_OFD_SETLK, &fl) == 0)
        return LockResult::Ok;
    // EAGAIN or EACCES means another holder has the region, which is reported as Busy. Any other
    // errno is reported as Error.
    return (errno == EAGAIN || errno == EACCES) ? LockResult::Busy : LockResult::Error;
}

LockResult lockRegionWait(int fd, bool write, off_t start, off_t len, int timeoutMs)
{
    using clock = std::chrono::steady_clock;
    // At least one attempt is always made, so a timeout of 0 or less tries once. Errors return at
    // once. The pause starts at 200 µs and doubles up to 20 ms: 200, 400, 800, ... 12800, then
    // 20000.
    const auto until = clock::now() + std::chrono::milliseconds(timeoutMs);
    int pauseUs = 200;
    for (;;) {
        const LockResult r = lockRegion(fd, write, start, len);
        if (r != LockResult::Busy || clock::now() >= until)
            return r;
        std::this_thread::sleep_for(std::chrono::microseconds(pauseUs));
        pauseUs = std::min(pauseUs * 2, 20000);
    }
}

void unlockRegion(int fd, off_t start, off_t len)
{
    struct flock fl;
    std::memset(&fl, 0, sizeof fl);
    fl.l_type = F_UNLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = start;
    fl.l_len = len;
    ::fcntl(fd, F_OFD_SETLK, &fl);
}

// Returns the number of bytes read, which is less than size only at end of file, or -1 on error.
// Interrupted reads are retried.
qint64 preadSome(int fd, char* buf, qint64 size, off_t offset)
{
    qint64 done = 0;
    while (done < size) {
        const ssize_t n = ::pread(fd, buf + done, static_cast<size_t>(size - done), offset + done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (n == 0)
            break;
        done += n;
    }
    return done;
}

bool preadAll(int fd, char* buf, qint64 size, off_t offset)
{
    return preadSome(fd, buf, size, offset) == size;
}

bool pwriteAll(int fd, const char* buf, qint64 size, off_t offset)
{
    qint64 done = 0;
    while (done < size) {
        const ssize_t n = ::pwrite(fd, buf + done, static_cast<size_t>(size - done), offset + done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        // A zero-byte write would otherwise loop forever. errno is set so that errnoText() has
        // something to report.
        if (n == 0) {
            errno = EIO;
            return false;
        }
        done += n;
    }
    return true;
}

qint64 fileSizeOf(int fd)
{
    struct stat st;
    if (::fstat(fd, &st) != 0)
        return -1;
    return st.st_size;
}

int openFile(const QString& path, int flags, int mode)
{
    const QByteArray p = QFile::encodeName(path);
    int fd;
    do {
        // O_CLOEXEC keeps the descriptor out of programs started through exec. EINTR retries the
        // open.
        fd = ::open(p.constData(), flags | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// Syncing the directory makes a preceding create, rename or unlink durable. Failures are ignored.
void fsyncDir(const QString& path)
{
    const QString dir = QFileInfo(path).absolutePath();
    const int dfd = openFile(dir, O_RDONLY | O_DIRECTORY);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
}

// This reads the current errno, so callers capture the text before any cleanup call that could
// change it.
QString errnoText()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// ---------------------------------------------------------------------------
// Names

QString resolveTableName(const QString& name, const QString& defaultExt)
{
    QString n = name.trimmed();
    if (n.isEmpty())
        return QString();
    // The default extension is added only when the bare file name has no dot. An empty result from
    // ResolvePath gives an empty name.
    if (!BareFileName(n).contains(QLatin1Char('.')))
        n += defaultExt;
    const QString p = ResolvePath(n);
    if (p.isEmpty())
        return QString();
    return QFileInfo(p).absoluteFilePath();
}

QString memoPathFor(const QString& tablePath)
{
    const QFileInfo fi(tablePath);
    const QString suffix = fi.suffix();
    // The memo's extension follows the case of the table's suffix. "T.DBF" gives "T.DBT", while
    // "t.dbf", "t.Dbf" and a digits-only suffix all give ".dbt".
    const bool upper = !suffix.isEmpty() && suffix == suffix.toUpper() && suffix != suffix.toLower();
    QString base = fi.fileName();
    if (!suffix.isEmpty())
        base.chop(suffix.size() + 1);
    const QString candidate = fi.absolutePath() + QLatin1Char('/') + base + (upper ? QStringLiteral(".DBT") : QStringLiteral(".dbt"));
    const QString resolved = ResolvePath(candidate);
    // ResolvePath may find an existing file under another spelling. Otherwise the built name is
    // used as it stands.
    return resolved.isEmpty() ? candidate : resolved;
}

bool sameFile(const QString& a, const QString& b)
{
    struct stat sa, sb;
    // Comparing device and inode recognizes one file under different names or links. When either
    // path cannot be stat'ed, for example because it does not exist yet, the absolute paths are
    // compared instead.
    if (::stat(QFile::encodeName(a).constData(), &sa) == 0 && ::stat(QFile::encodeName(b).constData(), &sb) == 0)
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    return QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath();
}

bool isMemoTable(const QString& path)
{
    const int fd = openFile(path, O_RDONLY);
    if (fd < 0)
        return false;
    char b = 0;
    // Byte 0 of a table is its version. 0x83 marks a table with memo fields, as written by
    // buildHeader.
    const bool memo = preadAll(fd, &b, 1, 0) && static_cast<uchar>(b) == 0x83;
    ::close(fd);
    return memo;
}

bool memoOfAnotherTable(const QString& tablePath, const QString& memoPath)
{
    // Only the usual extension counts: files such as t.olf beside t.dbf are
    // kept with memo files of their own names.
    const QFileInfo table(tablePath);
    // For example, for a table "a.b.olf" with memo "a.b.dbt", the file "a.b.dbf" is looked up. If
    // it is a different file with memos, the memo file is taken to be that file's.
    const QString dbf = ResolvePath(table.absolutePath() + QLatin1Char('/') + table.completeBaseName()
                                    + QStringLiteral(".dbf"));
    if (dbf.isEmpty() || !QFileInfo(dbf).isFile() || sameFile(dbf, tablePath) || sameFile(dbf, memoPath))
        return false;
    return isMemoTable(dbf);
}

// ---------------------------------------------------------------------------
// Memo texts

bool readMemo(int fd, quint32 block, QByteArray* text, QString* error)
{
    text->clear();
    const qint64 size = fileSizeOf(fd);
    if (block == 0) {
        if (error)
            *error = QStringLiteral("memo pointer 0 names the header block");
        return false;
    }
    // Block numbers count kMemoBlock-sized units. Block 0 is the memo header, rejected above.
    const qint64 start = qint64(block) * kMemoBlock;
    if (size < 0 || start >= size) {
        if (error)
            *error = QStringLiteral("memo pointer %1 points past the end of the memo file (%2 blocks)")
                         .arg(block).arg((size + kMemoBlock - 1) / kMemoBlock);
        return false;
    }
    // The read stops once the text reaches 64 MiB. It may exceed that by up to one chunk, because
    // the limit is checked before each read.
    constexpr qint64 kMaxMemo = 64LL * 1024 * 1024;
    qint64 pos = start;
    qint64 chunk = kMemoBlock;
    // Chunks start at one block and double up to 1 MiB, so short memos cost one read and long ones
    // few reads.
    while (pos < size && text->size() < kMaxMemo) {
        const qint64 want = std::min(chunk, size - pos);
        const qsizetype old = text->size();
        text->resize(old + want);
        const qint64 got = preadSome(fd, text->data() + old, want, pos);
        if (got < 0) {
            text->clear();
            if (error)
                *error = QStringLiteral("cannot read the memo file: %1").arg(errnoText());
            return false;
        }
        text->resize(old + got);
        // The terminator search starts at old, so bytes already searched are not scanned again.
        const qsizetype end = text->indexOf('\x1A', old);
        if (end >= 0) {
            text->truncate(end);
            return true;
        }
        // A short read means end of file, so no further chunk can follow.
        if (got < want)
            break;
        pos += got;
        chunk = std::min<qint64>(chunk * 2, 1 << 20);
    }
    return true;   // no terminator before the end of the file: the text up to there
}

QByteArray memoBlocks(const QByteArray& text)
{
    QByteArray out = text;
    // The text is ended with two 0x1A bytes, then NUL-padded to a whole number of blocks. A text
    // exactly two bytes short of a block needs no padding.
    out.append("\x1A\x1A", 2);
    const qsizetype rest = out.size() % kMemoBlock;
    if (rest)
        out.append(kMemoBlock - rest, '\0');
    return out;
}

QByteArray memoHeader(quint32 nextFree)
{
    QByteArray h(kMemoBlock, '\0');
    // The next free block number goes in the first four bytes, little-endian. The rest of the
    // block is zero except byte 16.
    put32(h.data(), nextFree);
    h[16] = 0x03;
    return h;
}

qint64 parseMemoPointer(const char* field, int width)
{
    // Leading and trailing blanks or NUL bytes are trimmed. An empty pointer reads as 0, meaning
    // no memo.
    int i = 0, j = width;
    while (i < j && (field[i] == ' ' || field[i] == '\0'))
        ++i;
    while (j > i && (field[j - 1] == ' ' || field[j - 1] == '\0'))
        --j;
    if (i == j)
        return 0;
    qint64 v = 0;
    for (int k = i; k < j; ++k) {
        if (field[k] < '0' || field[k] > '9')
            return -1;
        v = v * 10 + (field[k] - '0');
        // The value is checked after every digit, so overflow beyond a 32-bit block number is
        // caught before v can wrap. Such a value, like any non-digit, returns -1.
        if (v > 0xFFFFFFFFLL)
            return -1;
    }
    return v;
}

void formatMemoPointer(quint32 block, char* field, int width)
{
    // Block 0 leaves an all-blank field. Other numbers are right-aligned. A number wider than the
    // field also leaves blanks.
    std::memset(field, ' ', width);
    if (block == 0)
        return;
    char buf[16];
    auto res = std::to_chars(buf, buf + sizeof buf, block);
    const int n = static_cast<int>(res.ptr - buf);
    if (n <= width)
        std::memcpy(field + width - n, buf, n);
}

// ---------------------------------------------------------------------------
// Atomic replacement

namespace {

bool existsPath(const QString& p)
{
    struct stat st;
    // lstat does not follow links, so a dangling link still counts as present and gets cleaned up.
    return ::lstat(QFile::encodeName(p).constData(), &st) == 0;
}

void unlinkPath(const QString& p)
{
    ::unlink(QFile::encodeName(p).constData());
}

bool renamePath(const QString& from, const QString& to)
{
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// A journal's two names must be the memo file of this table and its temporary
// file: a damaged or planted journal never renames anything else.
bool journalNamesMemoOf(const QString& tablePath, const QString& tmp, const QString& memo)
{
    // The temporary file must be exactly the memo's name plus ".cvdnew". The memo must be an
    // absolute path in the table's directory, with the table's base name and a "dbt" suffix,
    // compared without case.
    if (tmp != memo + QStringLiteral(".cvdnew"))
        return false;
    const QFileInfo table(tablePath), m(memo);
    if (!m.isAbsolute() || m.absolutePath() != table.absolutePath())
        return false;
    return m.completeBaseName().compare(table.completeBaseName(), Qt::CaseInsensitive) == 0
           && m.suffix().compare(QStringLiteral("dbt"), Qt::CaseInsensitive) == 0;
}

// True when path names the file open on fd (it was not replaced meanwhile).
bool namesFile(int fd, const QString& path)
{
    struct stat a, b;
    // The device and inode of the open descriptor must equal those of the file now at path.
    return ::fstat(fd, &a) == 0 && ::stat(QFile::encodeName(path).constData(), &b) == 0 && a.st_dev == b.st_dev
           && a.st_ino == b.st_ino;
}

} // namespace

PairWriter::PairWriter(const QString& tablePath, const QString& memoPath)
    : table_(tablePath), memo_(memoPath)
{
    // The temporary and journal names are fixed suffixes of the real names, which is how recover()
    // finds them later without a PairWriter.
    tableTmp_ = table_ + QStringLiteral(".cvdnew");
    journal_ = table_ + QStringLiteral(".cvdjournal");
    if (!memo_.isEmpty())
        memoTmp_ = memo_ + QStringLiteral(".cvdnew");
}

PairWriter::~PairWriter()
{
    // An unfinished replacement is undone. After commit, the new table's descriptor is closed here
    // unless releaseTableFd() has taken it.
    if (!committed_)
        abort();
    else if (tfd_ >= 0)
        ::close(tfd_);
    unlockTable();
}

// The table being replaced, when it exists, locked for exclusive use: no
// other process opens it (or its memo file) until the new pair is in place.
bool PairWriter::lockTable(QString* error)
{
    auto fail = [&](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    // Up to six tries are made, each opening the current file at the path and locking byte
    // kOpenLockPos. lfd_ stays open afterwards, since closing it would drop the lock.
    for (int attempt = 0; attempt < 6; ++attempt) {
        lfd_ = openFile(table_, O_RDWR);
        if (lfd_ < 0) {
            if (errno == ENOENT)
                return true;    // a new table: the temporary file's lock guards it
            return fail(QStringLiteral("cannot replace %1: %2").arg(table_, errnoText()));
        }
        const LockResult lr = lockRegion(lfd_, true, kOpenLockPos, 1);
        if (lr != LockResult::Ok) {
            const QString why = errnoText();
            unlockTable();
            busy_ = lr == LockResult::Busy;
            return fail(busy_ ? QStringLiteral("%1 is in use elsewhere").arg(table_)
                              : QStringLiteral("cannot lock %1: %2").arg(table_, why));
        }
        // A writer may have renamed a new file into place between the open and the lock. The lock
        // only counts if it is on the file the path names now.
        if (namesFile(lfd_, table_))
            return true;
        unlockTable();          // replaced between the open and the lock: lock the new one
    }
    return fail(QStringLiteral("%1 keeps being replaced while it is locked").arg(table_));
}

void PairWriter::unlockTable()
{
    if (lfd_ >= 0)
        ::close(lfd_);
    lfd_ = -1;
}

bool PairWriter::begin(QString* error, bool tableLocked)
{
    busy_ = false;
    if (!tableLocked && !lockTable(error))
        return false;
    // Left-overs from a writer that died are cleared while this writer holds the table, before its
    // own temporary file is made.
    recover(table_, true);
    // The new files take the existing table's permission bits, or 0644 for a new table. They are
    // created 0600 and widened only by the fchmod calls below.
    mode_t mode = 0644;
    struct stat st;
    if (::stat(QFile::encodeName(table_).constData(), &st) == 0)
        mode = st.st_mode & 07777;
    for (int attempt = 0;; ++attempt) {
        // There is no O_TRUNC: another live writer's temporary file must not be emptied before its
        // lock is tested. The truncation happens after the lock is won.
        tfd_ = openFile(tableTmp_, O_RDWR | O_CREAT, 0600);
        if (tfd_ < 0) {
            if (error)
                *error = QStringLiteral("cannot create %1: %2").arg(tableTmp_, errnoText());
            unlockTable();
            return false;
        }
        if (lockRegion(tfd_, true, kOpenLockPos, 1) != LockResult::Ok) {
            ::close(tfd_);
            tfd_ = -1;
            busy_ = true;
            if (error)
                *error = QStringLiteral("another process is writing %1").arg(table_);
            unlockTable();
            return false;
        }
        // Another process's recovery may have taken the file for a left-over
        // between its creation and the lock, and removed it.
        if (namesFile(tfd_, tableTmp_))
            break;
        ::close(tfd_);
        tfd_ = -1;
        if (attempt >= 5) {
            if (error)
                *error = QStringLiteral("cannot create %1: it keeps being removed").arg(tableTmp_);
            unlockTable();
            return false;
        }
    }
    if (::ftruncate(tfd_, 0) != 0) {
        if (error)
            *error = QStringLiteral("cannot write %1: %2").arg(tableTmp_, errnoText());
        abort();
        return false;
    }
    ::fchmod(tfd_, mode);
    if (!memo_.isEmpty()) {
        // Truncating here is fine: whoever holds the table's temporary file owns the memo's too.
        mfd_ = openFile(memoTmp_, O_RDWR | O_CREAT | O_TRUNC, 0600);
        if (mfd_ < 0) {
            if (error)
                *error = QStringLiteral("cannot create %1: %2").arg(memoTmp_, errnoText());
            abort();
            return false;
        }
        ::fchmod(mfd_, mode);
    }
    return true;
}

bool PairWriter::commit(QString* error)
{
    auto fail = [&](const QString& text) {
        if (error)
            *error = text;
        abort();
        return false;
    };
    // Both temporary files reach the disk before any rename, so a renamed file is never left
    // incomplete.
    if (::fsync(tfd_) != 0)
        return fail(QStringLiteral("cannot flush %1: %2").arg(tableTmp_, errnoText()));
    if (mfd_ >= 0 && ::fsync(mfd_) != 0)
        return fail(QStringLiteral("cannot flush %1: %2").arg(memoTmp_, errnoText()));
    testHook("replace:written");
    if (!memo_.isEmpty()) {
        // The journal names the memo's temporary file and the memo, one per line. It is made
        // durable, along with its directory entry, before the memo is renamed. From then on, a
        // crash is finished by recover() instead of leaving a new memo beside an old table.
        const QByteArray text = (memoTmp_ + QLatin1Char('\n') + memo_ + QLatin1Char('\n')).toUtf8();
        const int jfd = openFile(journal_, O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (jfd < 0 || !pwriteAll(jfd, text.constData(), text.size(), 0) || ::fsync(jfd) != 0) {
            const QString why = errnoText();
            if (jfd >= 0)
                ::close(jfd);
            unlinkPath(journal_);
            return fail(QStringLiteral("cannot write %1: %2").arg(journal_, why));
        }
        ::close(jfd);
        fsyncDir(journal_);
        testHook("replace:journal");
        // The memo is renamed before the table, the order recover() relies on.
        if (!renamePath(memoTmp_, memo_)) {
            const QString why = errnoText();
            unlinkPath(journal_);
            return fail(QStringLiteral("cannot replace %1: %2").arg(memo_, why));
        }
        testHook("replace:memo-renamed");
    }
    // Without a memo this single rename is the whole replacement and needs no journal.
    if (!renamePath(tableTmp_, table_)) {
        const QString why = errnoText();
        if (error)
            *error = QStringLiteral("cannot replace %1: %2").arg(table_, why);
        // The memo is already new: the journal stays, so that the next open
        // finishes the replacement.
        if (mfd_ >= 0)
            ::close(mfd_);
        mfd_ = -1;
        ::close(tfd_);
        tfd_ = -1;
        // committed_ stops abort() from deleting the temporary table that recover() will still
        // rename.
        committed_ = true;
        return false;
    }
    fsyncDir(table_);
    // tfd_, opened on the temporary file, now names the table and keeps its lock on kOpenLockPos,
    // so the old table's descriptor can go.
    unlockTable();              // the new table, in place, is held by tableFd
    testHook("replace:table-renamed");
    if (!memo_.isEmpty()) {
        // The journal is removed only after the table's rename is durable. Until then, a crash
        // replays it.
        unlinkPath(journal_);
        fsyncDir(journal_);
    }
    if (mfd_ >= 0)
        ::close(mfd_);
    mfd_ = -1;
    committed_ = true;
    return true;
}

// Hands the new table's descriptor, and its lock, to the caller, who must close it. The destructor
// then leaves it alone.
int PairWriter::releaseTableFd()
{
    const int fd = tfd_;
    tfd_ = -1;
    return fd;
}

void PairWriter::abort()
{
    // After commit, the files in place are the new ones and nothing may be removed.
    if (committed_)
        return;
    if (mfd_ >= 0) {
        ::close(mfd_);
        mfd_ = -1;
        unlinkPath(memoTmp_);
    }
    if (tfd_ >= 0) {
        unlinkPath(tableTmp_);     // while the lock is still held
        ::close(tfd_);
        tfd_ = -1;
    }
    unlockTable();
}

void PairWriter::recover(const QString& tablePath, bool tableLocked)
{
    const QString tmp = tablePath + QStringLiteral(".cvdnew");
    const QString journal = tablePath + QStringLiteral(".cvdjournal");
    // The memo's temporary name is derived the same way as in a PairWriter built with
    // memoPathFor().
    const QString memoTmp = memoPathFor(tablePath) + QStringLiteral(".cvdnew");
    // The memo's temporary file first: a writer makes it after the table's
    // and renames it before the table's.
    const bool haveMemoTmp = existsPath(memoTmp);
    const bool haveTmp = existsPath(tmp);
    const bool haveJournal = existsPath(journal);
    if (!haveMemoTmp && !haveTmp && !haveJournal)
        return;
    // A move's journal: the move's recovery takes the locks of both tables itself.
    if (haveJournal && recoverMove(tablePath, journal))
        return;
    // Nothing is touched while anyone holds the table: a writer holds its
    // exclusive lock from start to end, and users holding it opened a whole
    // pair. Without a table (a new one was being made) the temporary table's
    // lock alone tells a live writer.
    int lfd = -1;
    if (!tableLocked) {
        lfd = openFile(tablePath, O_RDWR);
        // Any failure other than a missing table leaves everything untouched.
        if (lfd < 0 && errno != ENOENT)
            return;
        // If the table is locked or was replaced meanwhile, a live user or writer owns it, and
        // recovery backs off.
        if (lfd >= 0 && (lockRegion(lfd, true, kOpenLockPos, 1) != LockResult::Ok || !namesFile(lfd, tablePath))) {
            ::close(lfd);
            return;
        }
    }
    const bool haveTable = tableLocked || lfd >= 0;
    auto removeMemoTmp = [&]() {
        if (existsPath(memoTmp))
            unlinkPath(memoTmp);
    };
    if (!haveTmp && !haveJournal) {
        // A memo's temporary file without the table's is left over: a writer
        // makes the table's first and renames it last. Without the table's
        // lock it may be a new table's writer just starting: it stays.
        if (haveTable)
            removeMemoTmp();
        if (lfd >= 0)
            ::close(lfd);
        return;
    }
    int fd = -1;
    if (haveTmp) {
        fd = openFile(tmp, O_RDWR);
        // If the temporary table cannot be locked, its writer is still running, so nothing is
        // changed.
        if (fd < 0 || lockRegion(fd, true, kOpenLockPos, 1) != LockResult::Ok) {
            if (fd >= 0)
                ::close(fd);       // its writer is alive
            if (lfd >= 0)
                ::close(lfd);
            return;
        }
    }
    if (haveJournal) {
        QFile jf(journal);
        QStringList lines;
        if (jf.open(QIODevice::ReadOnly))
            lines = QString::fromUtf8(jf.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // A valid journal means the writer got past writing it. The memo's rename is repeated only
        // if the temporary memo is still there. The table's rename is repeated only if its
        // temporary file exists, since without it the table was already renamed.
        if (lines.size() >= 2 && journalNamesMemoOf(tablePath, lines.at(0), lines.at(1))) {
            if (existsPath(lines.at(0)))
                renamePath(lines.at(0), lines.at(1));
            if (fd >= 0)
                renamePath(tmp, tablePath);
            fsyncDir(tablePath);
        } else if (fd >= 0) {
            // A journal cut short (or naming other files): its writer died
            // before renaming anything.
            removeMemoTmp();
            unlinkPath(tmp);
        }
        // The journal goes in every case once it has been acted on or found useless.
        unlinkPath(journal);
    } else if (fd >= 0) {
        removeMemoTmp();
        // Without a journal, the writer died before commit renamed anything, so its temporary
        // files are dropped and the old pair stays.
        unlinkPath(tmp);        // last: while it is there, the next open looks again
    }
    if (fd >= 0)
        ::close(fd);
    if (lfd >= 0)
        ::close(lfd);
}

bool tableInUse(const QString& path)
{
    // A table that cannot be opened counts as not in use.
    const int fd = openFile(path, O_RDONLY);
    if (fd < 0)
        return false;
    struct flock fl;
    std::memset(&fl, 0, sizeof fl);
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = kOpenLockPos;
    fl.l_len = 1;
    bool used = false;
    // F_OFD_GETLK reports whether a write lock on the byte would conflict. Any read or write lock
    // held through another descriptor, including the caller's own, changes l_type from F_UNLCK.
    if (::fcntl(fd, F_OFD_GETLK, &fl) == 0)
        used = fl.l_type != F_UNLCK;
    ::close(fd);
    return used;
}

// ---------------------------------------------------------------------------
// Reports

void testHook(const char* point)
{
    auto& h = hookRef();
    // With no hook installed this does nothing. commit() reports four points through it:
    // "replace:written", "replace:journal", "replace:memo-renamed" and "replace:table-renamed".
    if (h)
        h(point);
}

ErrorChoice raise(int gencode, int subcode, const QString& operation, const QString& func, const QString& file,
                  const QString& description, bool canRetry, const QStringList& args)
{
    // Fills an ERRORINFO with the subsystem "DBFNTX", always allowing a default, and returns the
    // choice RaiseError makes.
    ERRORINFO e;
    e.GENCODE = gencode;
    e.SUBSYSTEM = QStringLiteral("DBFNTX");
    e.SUBCODE = subcode;
    e.OPERATION = operation;
    e.FUNCNAME = func;
    e.FILENAME = file;
    e.DESCRIPTION = description;
    e.CANRETRY = canRetry;
    e.CANDEFAULT = true;
    e.ARGS = args;
    return RaiseError(e);
}

} // namespace cvd::dbfcore

// ---------------------------------------------------------------------------
// Settings of the engine declared in dbf.h

void DbSetTestHook(std::function<void(const char* point)> hook)
{
    // An empty function removes the hook. There is no lock around it, so it is meant to be set
    // while no engine call runs.
    cvd::dbfcore::hookRef() = std::move(hook);
}

void DbSetHeaderDate(const QDate& date)
{
    // An invalid date restores the current date in headers written afterwards.
    std::lock_guard<std::mutex> lock(cvd::dbfcore::dateMutex());
    cvd::dbfcore::fixedDate() = date;
}
