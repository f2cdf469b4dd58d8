// The table header: parsing (every length and offset checked against the
// file), checking a structure given by a caller, building the header bytes of
// new tables, and the date of the last change (today, or a fixed date).
#include "platform/dbf/dbfcore.h"

#include <algorithm>
#include <cstring>
#include <mutex>

namespace cvd::dbfcore {

namespace {

// Accepts 1 to 10 characters: an upper-case ASCII letter first, then upper-case letters, digits or
// '_'. Lower case fails, so names must be upper-cased before the check. For example "A_1" passes,
// while "2ND" and "a1" fail.
bool validFieldName(const QString& name)
{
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

// Function-local statics are built on first use. This mutex guards fixedDate for both headerDate
// and DbSetHeaderDate.
std::mutex& dateMutex()
{
    static std::mutex m;
    return m;
}

QDate& fixedDate()
{
    // A default QDate is invalid, which means no fixed date is set and headerDate uses today.
    static QDate d;
    return d;
}

} // namespace

bool Header::hasMemo() const
{
    for (const Field& f : fields)
        if (f.type == 'M')
            return true;
    return false;
}

// Returns false only when the size or the bytes cannot be read. A file that is too short or
// damaged returns true with *header empty, and the parse message is not passed on. The first
// kFileHeaderSize bytes are parsed; if the parse asks for the declared header length, the whole
// header is read again from offset 0 and parsed a second time.
bool readHeader(int fd, const QString& table, std::optional<Header>* header, qint64* size, QString* why)
{
    header->reset();
    const disk::Sized sized = disk::SizeOf(fd, table);
    if (!sized.isYes()) {
        *why = sized.why;
        return false;
    }
    *size = sized.size;
    // The size is already stored, so a caller can tell an empty or truncated file from a read
    // failure.
    if (*size < kFileHeaderSize)
        return true;
    auto unread = [&] {
        *why = QStringLiteral("%1 cannot be read: %2").arg(table, errnoText());
        return false;
    };
    QByteArray head(kFileHeaderSize, '\0');
    if (!disk::ReadExactly(fd, head.data(), head.size(), 0, table).isYes())
        return unread();
    QString damage;
    int needed = 0;
    *header = parseHeader(head, *size, &damage, &needed);
    if (!*header && needed > 0) {
        head.resize(needed);
        if (!disk::ReadExactly(fd, head.data(), needed, 0, table).isYes())
            return unread();
        *header = parseHeader(head, *size, &damage, &needed);
    }
    return true;
}

// *needed is set only when every check up to the header length has passed and bytes is shorter
// than that length. No error text is set in that case, so the caller can reread and call again.
std::optional<Header> parseHeader(const QByteArray& bytes, qint64 fileSize, QString* error, int* needed)
{
    auto fail = [&](const QString& text) -> std::optional<Header> {
        if (error)
            *error = text;
        return std::nullopt;
    };
    if (needed)
        *needed = 0;
    if (fileSize == 0)
        return fail(QStringLiteral("the file is empty"));
    if (bytes.size() < kFileHeaderSize || fileSize < kFileHeaderSize)
        return fail(QStringLiteral("the file is too short for a table header (%1 bytes)").arg(fileSize));
    const char* b = bytes.constData();
    Header h;
    h.version = static_cast<quint8>(b[0]);
    // Only 0x03 (no memo) and 0x83 (memo) are accepted; buildHeader writes the same two values.
    if (h.version != 0x03 && h.version != 0x83)
        return fail(QStringLiteral("not a dBASE III table (version byte 0x%1)")
                        .arg(h.version, 2, 16, QLatin1Char('0')));
    h.count = le32(b + 4);
    h.headerLen = le16(b + 8);
    h.recordLen = le16(b + 10);
    // Room is needed for at least one descriptor plus the 0x0D terminator byte.
    if (h.headerLen < kFileHeaderSize + kDescriptorSize + 1)
        return fail(QStringLiteral("header length %1 is too small for a field").arg(h.headerLen));
    if (h.headerLen > fileSize)
        return fail(QStringLiteral("header length %1 exceeds the file size %2").arg(h.headerLen).arg(fileSize));
    if (bytes.size() < h.headerLen) {
        if (needed)
            *needed = h.headerLen;
        return std::nullopt;
    }
    int pos = kFileHeaderSize;
    // Byte 0 of a record belongs to no field, so offsets start at 1 and a valid recordLen equals 1
    // plus all field widths.
    int offset = 1;
    while (true) {
        if (pos >= h.headerLen)
            return fail(QStringLiteral("the field descriptors have no terminator within the header length %1")
                            .arg(h.headerLen));
        if (static_cast<uchar>(b[pos]) == 0x0D)
            break;
        if (pos + kDescriptorSize > h.headerLen)
            return fail(QStringLiteral("the field descriptors run past the header length %1").arg(h.headerLen));
        if (h.fields.size() >= kMaxFields)
            return fail(QStringLiteral("more than %1 fields").arg(kMaxFields));
        const char* d = b + pos;
        int nameLen = 0;
        // A name fills up to 11 bytes and ends at the first NUL; a name of 11 bytes with no NUL is
        // read in full.
        while (nameLen < 11 && d[nameLen] != '\0')
            ++nameLen;
        Field f;
        for (int i = 0; i < nameLen; ++i) {
            const uchar c = static_cast<uchar>(d[i]);
            // Blanks, control bytes and non-ASCII bytes are refused. Names are upper-cased so that
            // duplicate checks and lookups match regardless of case.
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
            // The decimals byte is the high byte of the width: a width byte of 44 with a decimals
            // byte of 1 gives 44 + 256 = 300.
            f.len += 256 * f.dec;       // Clipper's wide character fields
            f.dec = 0;
            break;
        case 'F':
            f.type = 'N';
            [[fallthrough]];
        case 'N':
            // With any decimals, the width must exceed them: N 5,5 fails, while N 5,4 and N 5,0
            // pass.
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
    // A header one byte longer than this is also accepted. buildHeader writes the exact length.
    const int expected = kFileHeaderSize + kDescriptorSize * int(h.fields.size()) + 1;
    if (h.headerLen != expected && h.headerLen != expected + 1)
        return fail(QStringLiteral("header length %1 does not match its %2 fields (%3 expected)")
                        .arg(h.headerLen).arg(h.fields.size()).arg(expected));
    if (h.recordLen != offset)
        return fail(QStringLiteral("record length %1 does not match the fields (%2 expected)")
                        .arg(h.recordLen).arg(offset));
    // Computed in 64 bits, because a 32-bit count times a 16-bit record length can overflow 32
    // bits.
    const qint64 need = qint64(h.headerLen) + qint64(h.count) * h.recordLen;
    if (need > fileSize)
        return fail(QStringLiteral("the header counts %1 records but the file holds %2")
                        .arg(h.count).arg((fileSize - h.headerLen) / h.recordLen));
    return h;
}

// Stricter than parseHeader: character widths 1 to 254, numeric widths 1 to 20 with 0 to 15
// decimals and at most width−2 decimals (width 5 allows 3). Logical, date and memo widths are
// forced to 1, 8 and 10. A type outside ASCII becomes '?' and falls to the unsupported case.
std::optional<QList<Field>> fieldsFromStructure(const DBSTRUCTURE& structure, QString* error)
{
    auto fail = [&](const QString& text) -> std::optional<QList<Field>> {
        if (error)
            *error = text;
        return std::nullopt;
    };
    if (structure.isEmpty())
        return fail(QStringLiteral("the structure has no fields"));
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
            if (f.len < 1 || f.len > 20 || f.dec < 0 || f.dec > 15 || (f.dec > 0 && f.dec > f.len - 2))
                return fail(QStringLiteral("numeric field %1 has width %2 and %3 decimals").arg(f.name).arg(f.len).arg(f.dec));
            break;
        case 'L':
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
        // The record length has to fit the 16-bit field that buildHeader writes; the check runs
        // after each field is added.
        if (offset > 65535)
            return fail(QStringLiteral("the record is longer than 65535 bytes"));
        fields.append(f);
    }
    return fields;
}

QDate headerDate()
{
    std::lock_guard<std::mutex> lock(dateMutex());
    return fixedDate().isValid() ? fixedDate() : QDate::currentDate();
}

void putCountAndDate(char* h, quint32 count)
{
    const QDate d = headerDate();
    // The year is stored as years since 1900 in one byte and clamped, so only 1900 to 2155 are
    // kept exactly.
    h[1] = static_cast<char>(std::clamp(d.year() - 1900, 0, 255));
    h[2] = static_cast<char>(d.month());
    h[3] = static_cast<char>(d.day());
    put32(h + 4, count);
}

// Takes the offsets already set in fields (as fieldsFromStructure sets them) and recomputes the
// record length as 1 plus the widths. The header length is the fixed part plus one descriptor per
// field plus the terminator.
QByteArray buildHeader(const QList<Field>& fields, quint32 count)
{
    const int hlen = kFileHeaderSize + kDescriptorSize * int(fields.size()) + 1;
    QByteArray h(hlen, '\0');
    char* b = h.data();
    bool memo = false;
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
        // The name is cut to 10 bytes; the rest of the zeroed name area supplies the ending NUL
        // that parseHeader looks for.
        const QByteArray name = f.name.toLatin1().left(10);
        std::memcpy(d, name.constData(), name.size());
        d[11] = f.type;
        put32(d + 12, static_cast<quint32>(f.offset));
        if (f.type == 'C') {
            // Character widths are split into low and high bytes, the same layout parseHeader
            // reads back; 300 is stored as 44 and 1.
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

} // namespace cvd::dbfcore

// ---------------------------------------------------------------------------
// Setting of the engine declared in dbf.h

void DbSetHeaderDate(const QDate& date)
{
    // Passing an invalid QDate clears the fixed date, so headers go back to using today's date.
    std::lock_guard<std::mutex> lock(cvd::dbfcore::dateMutex());
    cvd::dbfcore::fixedDate() = date;
}
