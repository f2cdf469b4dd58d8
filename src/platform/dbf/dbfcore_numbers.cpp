// Number and date texts of fields: numbers written right-aligned with their
// decimals, rounded half away from zero; read back quickly for the usual short
// whole numbers, and strictly (garbage reads 0, marked unclean); dates as
// YYYYMMDD.
#include "platform/dbf/dbfcore.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

namespace cvd::dbfcore {

bool formatNumber(double value, int width, int decimals, char* field)
{
    if (!std::isfinite(value) || width <= 0 || decimals < 0)
        return false;
    if (decimals == 0 && value > -1e15 && value < 1e15 && value == std::trunc(value)) {
        // Whole numbers, the common case: no rounding to do.
        long long v = static_cast<long long>(value);
        const bool negative = v < 0;
        if (negative)
            v = -v;
        char buf[24];
        int n = 0;
        do {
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
    std::string digits(ip);
    const size_t dec = static_cast<size_t>(decimals);
    digits.append(fp.substr(0, std::min(dec, fp.size())));
    digits.append(dec > fp.size() ? dec - fp.size() : 0, '0');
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
        if (i < 0)
            digits.insert(digits.begin(), '1');
    }
    std::string intPart = digits.substr(0, digits.size() - dec);
    const std::string fracPart = digits.substr(digits.size() - dec);
    const size_t nz = intPart.find_first_not_of('0');
    intPart = nz == std::string::npos ? std::string("0") : intPart.substr(nz);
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
    const int shift = 8 * (8 - width);
    quint64 x = width == 8 ? v : ((v << shift) | ((0x30 * ones) >> (64 - shift)));
    // Blank bytes, exactly: the high bit of each byte that is 0x20.
    const quint64 y = x ^ (0x20 * ones);
    const quint64 blank = ~(((y & (0x7F * ones)) + 0x7F * ones) | y | (0x7F * ones));
    // The blanks must all lead the field (the padding before it is "0").
    const quint64 lead = ((blank >> 7) * 0xFF) >> (8 * (8 - width));
    if (lead & (lead + 1))
        return false;
    x = (x | ((blank >> 7) * 0x10)) ^ (0x30 * ones);   // blanks become "0", digits 0..9
    if ((((x & (0x7F * ones)) + 0x76 * ones) | x) & (0x80 * ones))
        return false;
    // Eight digits, most significant first in the lowest byte: pairs, then
    // fours, then the whole (three multiplications).
    constexpr quint64 mask = 0x000000FF000000FFULL;
    constexpr quint64 mul1 = 100 + (1000000ULL << 32);
    constexpr quint64 mul2 = 1 + (10000ULL << 32);
    x = (x * 10) + (x >> 8);
    x = (((x & mask) * mul1) + (((x >> 16) & mask) * mul2)) >> 32;
    *value = double(quint32(x));
    return true;
}

} // namespace

double parseNumber(const char* field, int width, bool* clean)
{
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
    if (width > 0 && width <= 8) {
        double v;
        if (parseShortWhole(field, width, &v)) {
            if (clean)
                *clean = true;
            return v;
        }
    }
    int i = 0, j = width;
    while (i < j && (field[i] == ' ' || field[i] == '\0'))
        ++i;
    while (j > i && (field[j - 1] == ' ' || field[j - 1] == '\0'))
        --j;
    if (clean)
        *clean = true;
    if (i == j)
        return 0.0;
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
    if (digits == 0)
        return bad();
    if (!dot && digits <= 15) {
        // Whole numbers, the common case.
        long long v = 0;
        for (int m = k; m < j; ++m)
            v = v * 10 + (field[m] - '0');
        return field[i] == '-' ? -double(v) : double(v);
    }
    if (field[i] == '+')
        ++i;
    double v = 0.0;
    auto res = std::from_chars(field + i, field + j, v, std::chars_format::fixed);
    if (res.ec != std::errc() || res.ptr != field + j)
        return bad();
    return v;
}

QDate parseDate(const char* f, int width)
{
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
    return QDate(num(0, 4), num(4, 2), num(6, 2));
}

bool formatDate(const QDate& date, char* field)
{
    if (!date.isValid() || date.year() < 1 || date.year() > 9999) {
        std::memset(field, ' ', 8);
        return false;
    }
    int v[3] = {date.year(), date.month(), date.day()};
    int w[3] = {4, 2, 2};
    int pos = 0;
    for (int k = 0; k < 3; ++k) {
        for (int i = w[k] - 1; i >= 0; --i) {
            field[pos + i] = static_cast<char>('0' + v[k] % 10);
            v[k] /= 10;
        }
        pos += w[k];
    }
    return true;
}

} // namespace cvd::dbfcore
