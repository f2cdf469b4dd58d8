// The journals as bytes (journal.h): writing them, and reading them with
// every field checked before it is used.
//
// Unit journal, version 2 (numbers little-endian):
//   "CVDUNIT2", the unit's id (16 bytes), this part's index, the number of
//   parts; per part: its folder, its journal's name, its tables (name and
//   file number); then this folder's images: name, old size, memo flag,
//   ranges (offset, length, bytes); last a 64-bit FNV-1a sum of everything
//   before it. Strings are a 32-bit length and UTF-8.
//   The number of parts has its top bit set when part 0 lies in the folder
//   every workstation shares (a unit over two or more folders): a reader of
//   the earlier version finds the count out of bounds and keeps such a
//   journal untouched, where a new magic would have been taken for a
//   journal never written whole and removed.
// Version 1 ("CVDUNIT1"): the number of files, per file its absolute path,
// old size, memo flag and ranges, and the sum.
// Roll-back note: "CVDBACK1", the unit's id, the part it is for (32 bits),
// the sum of the bytes before it.
// Commit note: "CVDDONE1", the unit's id, the sum of the bytes before it.
#include "platform/dbf/journal.h"

#include <QStringList>

#include <cstring>
#include <limits>

namespace cvd::dbfcore::journal {

namespace {

// Turns the journal records of journal.h into bytes and back. Binary records (unit journals,
// roll-back and commit notes) are a magic, fixed-width little-endian numbers from add32/add64,
// strings as a byte length plus UTF-8 from addText, and a trailing FNV-1a sum. Pointers, pair and
// move journals are newline-ended text lines read through lines(). A unit journal is read in
// order: parseUnit picks the version, checkedBody verifies the sum, then parseUnit2 or parseUnit1
// walk the body with a Reader whose failure sticks, using readImage for each image. Names read
// from any record pass isPlainName and a suffix check before they are returned.
const QByteArray kUnitMagic1 = QByteArrayLiteral("CVDUNIT1");
const QByteArray kUnitMagic2 = QByteArrayLiteral("CVDUNIT2");
// Top bit of the parts count. encodeUnit sets it only for a shared decider with more than one
// part, and parseUnit2 masks it off and then demands at least two parts; three parts with a shared
// decider are written as 0x80000003.
constexpr quint32 kSharedDeciderBit = 0x80000000u;
const QByteArray kRolledBackMagic = QByteArrayLiteral("CVDBACK1");
const QByteArray kCommittedMagic = QByteArrayLiteral("CVDDONE1");
// Both pointer magics are nine bytes, newline included, so parsePointer can skip
// kPointerMagic2.size() for either version.
const QByteArray kPointerMagic1 = QByteArrayLiteral("CVDUREF1\n");
const QByteArray kPointerMagic2 = QByteArrayLiteral("CVDUREF2\n");
const QByteArray kPairMagic2 = QByteArrayLiteral("CVDPAIR2\n");

// Writes the least significant byte first whatever the host's byte order: 0x01020304 becomes 04 03
// 02 01.
void add32(QByteArray& out, quint32 v)
{
    char b[4];
    for (int i = 0; i < 4; ++i)
        b[i] = char((v >> (8 * i)) & 0xFF);
    out.append(b, 4);
}

void add64(QByteArray& out, quint64 v)
{
    // Low half first, so the eight bytes form one little-endian number that Reader::u64
    // reassembles in the same order.
    add32(out, quint32(v & 0xFFFFFFFFu));
    add32(out, quint32(v >> 32));
}

void addText(QByteArray& out, const QString& s)
{
    const QByteArray b = s.toUtf8();
    // The length is the UTF-8 byte count, not the QString's UTF-16 length: "é" is written with
    // length 2.
    add32(out, quint32(b.size()));
    out.append(b);
}

// Reads fields from bytes; once a read runs past the end, ok() stays false
// and every later read yields zero or nothing.
class Reader {
public:
    // `at` is where reading starts (past the magic, or at the sum in checkedBody); `size` is the
    // bound, and the unit parsers pass the body size so the sum is never read as a field.
    Reader(const char* data, qsizetype size, qsizetype at) : data_(data), size_(size), at_(at) {}
    bool ok() const { return ok_; }
    // Zero after a failure, so a count checked against it is refused once any earlier read has
    // failed.
    qsizetype left() const { return ok_ ? size_ - at_ : 0; }
    bool atEnd() const { return ok_ && at_ == size_; }
    quint32 u32()
    {
        // at_ never exceeds size_, so the subtraction cannot go negative.
        if (!ok_ || size_ - at_ < 4) {
            ok_ = false;
            return 0;
        }
        const uchar* u = reinterpret_cast<const uchar*>(data_ + at_);
        at_ += 4;
        return quint32(u[0]) | (quint32(u[1]) << 8) | (quint32(u[2]) << 16) | (quint32(u[3]) << 24);
    }
    quint64 u64()
    {
        // Two statements because the order of the two u32() calls in one expression would be
        // unsequenced; the low word must be read first.
        const quint64 lo = u32();
        return lo | (quint64(u32()) << 32);
    }
    QByteArray bytes(quint64 n)
    {
        // n is compared as a 64-bit value before narrowing, so a huge length fails instead of
        // wrapping to a negative size.
        if (!ok_ || n > quint64(size_ - at_)) {
            ok_ = false;
            return {};
        }
        QByteArray v(data_ + at_, qsizetype(n));
        at_ += qsizetype(n);
        return v;
    }
    // A string of at most `limit` bytes of valid UTF-8.
    std::optional<QString> text(quint32 limit)
    {
        const quint32 n = u32();
        // The limit is checked before any bytes are copied, so a large stored length allocates
        // nothing.
        if (!ok_ || n > limit) {
            ok_ = false;
            return std::nullopt;
        }
        const QByteArray b = bytes(n);
        if (!ok_)
            return std::nullopt;
        const QString s = QString::fromUtf8(b);
        // fromUtf8 replaces invalid sequences, so re-encoding differs from the input exactly when
        // the bytes were not valid UTF-8; such text fails the read.
        if (s.toUtf8() != b) {
            ok_ = false;
            return std::nullopt;
        }
        return s;
    }
    void fail() { ok_ = false; }

private:
    const char* data_;
    qsizetype size_;
    qsizetype at_;
    bool ok_ = true;
};

bool hasSuffix(const QString& name, const char* suffix)
{
    // Case-insensitive, and the name must be longer than the suffix: "ORDERS.DBF" passes, ".dbf"
    // alone does not.
    return name.endsWith(QLatin1String(suffix), Qt::CaseInsensitive) && name.size() > int(std::strlen(suffix));
}

// A range within [0, oldSize), checked without overflow.
bool rangeFits(quint64 at, quint64 len, qint64 oldSize)
{
    const quint64 size = quint64(oldSize);
    // len <= size is tested first so size - len cannot wrap. With oldSize 100, at 90 with len 10
    // fits; at 91 with len 10 fails because 91 > 90.
    return len <= size && at <= size - len;
}

// The sum at the end; the body before it when it matches.
std::optional<qsizetype> checkedBody(const QByteArray& bytes, qsizetype minimum, QString* why)
{
    // parseUnit passes magic size plus 4, so the shortest accepted journal is 20 bytes: magic, one
    // 32-bit count and the 8-byte sum.
    if (bytes.size() < minimum + 8) {
        *why = QStringLiteral("it is cut short");
        return std::nullopt;
    }
    const qsizetype body = bytes.size() - 8;
    Reader tail(bytes.constData(), bytes.size(), body);
    // The sum covers every byte before it, magic included, just as encodeUnit computed it.
    if (tail.u64() != checksum(bytes.constData(), body)) {
        *why = QStringLiteral("its sum does not match its contents");
        return std::nullopt;
    }
    return body;
}

// The images of one folder, as both versions store them after their
// headers; v1 paths are turned into names by the caller. False with *why
// (naming the file when it was read) on a field that does not hold.
bool readImage(Reader& r, Image* im, quint32 nameLimit, QString* why)
{
    // All four fields are read before one check; after a failed read the later ones just yield
    // zero.
    const std::optional<QString> name = r.text(nameLimit);
    const quint64 oldSize = r.u64();
    const quint32 memo = r.u32();
    const quint32 ranges = r.u32();
    if (!r.ok() || !name) {
        *why = QStringLiteral("a file it names is cut short");
        return false;
    }
    im->name = *name;
    // Last path component, for messages only: v2 names hold no slash, v1 paths are shortened.
    const QString file = name->mid(name->lastIndexOf(QLatin1Char('/')) + 1);
    if (oldSize > quint64(kMaxFileSize)) {
        *why = QStringLiteral("it records %1 as %2 bytes long, more than a table holds").arg(file).arg(oldSize);
        return false;
    }
    // Each range takes at least 12 bytes (8 offset, 4 length), so a count above left()/12 is
    // refused before reserve allocates for it; 100 bytes left allow at most 8 ranges.
    if (memo > 1 || ranges > quint32(kMaxRangesPerImage) || quint64(ranges) * 12 > quint64(r.left())) {
        *why = QStringLiteral("its record of %1 is damaged").arg(file);
        return false;
    }
    im->oldSize = qint64(oldSize);
    im->memo = memo == 1;
    im->ranges.reserve(qsizetype(ranges));
    for (quint32 k = 0; k < ranges; ++k) {
        const quint64 at = r.u64();
        const quint32 len = r.u32();
        // Each range must lie inside the old size checked above; its length is 32-bit, so one
        // range carries under 4 GiB.
        if (!r.ok() || at > quint64(kMaxFileSize) || !rangeFits(at, len, im->oldSize)) {
            *why = QStringLiteral("it records bytes of %1 outside the %2 bytes the file had").arg(file).arg(oldSize);
            return false;
        }
        const QByteArray b = r.bytes(len);
        if (!r.ok()) {
            *why = QStringLiteral("its record of %1 is cut short").arg(file);
            return false;
        }
        im->ranges.append({qint64(at), b});
    }
    return true;
}

std::optional<Unit> parseUnit2(const QByteArray& bytes, qsizetype body, QString* why)
{
    auto bad = [&](const QString& what) {
        *why = what;
        return std::nullopt;
    };
    // Reading starts after the magic and is bounded by body, so the sum is outside the fields.
    Reader r(bytes.constData(), body, kUnitMagic2.size());
    Unit u;
    u.id = r.bytes(kUnitIdSize);
    const quint32 part = r.u32();
    const quint32 partsField = r.u32();
    u.sharedDecider = (partsField & kSharedDeciderBit) != 0;
    const quint32 parts = partsField & ~kSharedDeciderBit;
    // The part index must name one of the parts, and a shared decider needs at least two, matching
    // what encodeUnit writes.
    if (!r.ok() || parts < (u.sharedDecider ? 2 : 1) || parts > quint32(kMaxParts) || part >= parts)
        return bad(QStringLiteral("its parts are out of bounds"));
    u.part = int(part);
    for (quint32 p = 0; p < parts; ++p) {
        Part pt;
        // A folder is a path and may run to 4096 bytes; journal and table names are plain names of
        // at most 255.
        const std::optional<QString> folder = r.text(4096);
        const std::optional<QString> journal = r.text(255);
        const quint32 tables = r.u32();
        // Every part must list between 1 and kMaxTablesPerPart tables, and its journal's name must
        // end in ".cvdunit".
        if (!r.ok() || !folder || !journal || !isPlainName(*journal) || !hasSuffix(*journal, ".cvdunit")
            || tables < 1 || tables > quint32(kMaxTablesPerPart))
            return bad(QStringLiteral("part %1 is damaged").arg(p + 1));
        pt.folder = *folder;
        pt.journal = *journal;
        for (quint32 t = 0; t < tables; ++t) {
            const std::optional<QString> name = r.text(255);
            // The file number is kept as read; no bound applies to it.
            const quint64 no = r.u64();
            if (!r.ok() || !name || !isPlainName(*name) || !hasSuffix(*name, ".dbf"))
                return bad(QStringLiteral("a table of part %1 is damaged").arg(p + 1));
            pt.tables.append({*name, no});
        }
        u.parts.append(pt);
    }
    const quint32 images = r.u32();
    if (!r.ok() || images > quint32(kMaxImages))
        return bad(QStringLiteral("its images are out of bounds"));
    for (quint32 i = 0; i < images; ++i) {
        Image im;
        QString fault;
        if (!readImage(r, &im, 255, &fault))
            return bad(fault);
        // A v2 image must already be a name in this folder; readImage itself accepts any text.
        if (!isPlainName(im.name))
            return bad(QStringLiteral("it names a file outside its folder"));
        // The memo flag picks the suffix: a memo image must name a .dbt file, a table image a .dbf
        // file.
        if (!hasSuffix(im.name, im.memo ? ".dbt" : ".dbf"))
            return bad(QStringLiteral("image %1 names %2, not a %3 file")
                           .arg(i + 1)
                           .arg(im.name, QLatin1String(im.memo ? "memo" : "table")));
        u.images.append(im);
    }
    // Fields must end exactly where the sum begins; any bytes left over refuse the journal.
    if (!r.atEnd())
        return bad(QStringLiteral("it holds more than its fields"));
    // Every table written back is one of this part's tables.
    for (const Image& im : std::as_const(u.images)) {
        if (im.memo)
            continue;
        bool listed = false;
        for (const PartTable& t : std::as_const(u.parts.at(u.part).tables))
            listed = listed || t.name == im.name;
        if (!listed)
            return bad(QStringLiteral("%1 is not a table of its part").arg(im.name));
    }
    return u;
}

// The earlier version: absolute paths. Each becomes a name; the folder of the
// first table is the journal's, and only its files are taken (that version
// never rolled back a file of another folder either).
std::optional<Unit> parseUnit1(const QByteArray& bytes, qsizetype body, QString* why)
{
    // Version 1 body: a file count, then images whose names are absolute paths of up to 4096
    // bytes.
    Reader r(bytes.constData(), body, kUnitMagic1.size());
    const quint32 files = r.u32();
    if (!r.ok() || files > quint32(kMaxImages)) {
        *why = QStringLiteral("its files are out of bounds");
        return std::nullopt;
    }
    Unit u;
    u.legacy = true;
    Part part;
    for (quint32 i = 0; i < files; ++i) {
        Image im;
        if (!readImage(r, &im, 4096, why))
            return std::nullopt;
        // A path without a slash gives -1, so folder is empty and the whole text is kept as the
        // name.
        const qsizetype slash = im.name.lastIndexOf(QLatin1Char('/'));
        const QString folder = slash >= 0 ? im.name.left(slash) : QString();
        im.name = im.name.mid(slash + 1);
        if (!isPlainName(im.name) || !hasSuffix(im.name, im.memo ? ".dbt" : ".dbf")) {
            *why = QStringLiteral("file %1 is not a %2 file").arg(i + 1).arg(QLatin1String(im.memo ? "memo" : "table"));
            return std::nullopt;
        }
        // The first file's folder becomes the journal's; later files of other folders are checked
        // but then dropped.
        if (i == 0)
            part.folder = folder;
        if (folder != part.folder)
            continue;
        // Version 1 recorded no file numbers, so each table gets 0.
        if (!im.memo)
            part.tables.append({im.name, 0});
        u.images.append(im);
    }
    // A journal with no table in its folder is refused, since its journal name comes from the
    // first table.
    if (!r.atEnd() || part.tables.isEmpty()) {
        *why = QStringLiteral("it holds more than its fields");
        return std::nullopt;
    }
    // A first table "orders.dbf" gives the journal name "orders.dbf.cvdunit".
    part.journal = part.tables.first().name + QStringLiteral(".cvdunit");
    u.parts.append(part);
    return u;
}

QStringList lines(const QByteArray& bytes, int most)
{
    // At most 16384 bytes, ending in a newline, and exact UTF-8 (checked by re-encoding as in
    // Reader::text); anything else gives an empty list.
    if (bytes.size() > 16384 || !bytes.endsWith('\n'))
        return {};
    const QString text = QString::fromUtf8(bytes);
    if (text.toUtf8() != bytes)
        return {};
    QStringList l = text.split(QLatin1Char('\n'));
    // The final newline leaves an empty last element: "a\nb\n" splits to "a", "b", "" and becomes
    // "a", "b". More than `most` lines gives an empty list, which callers refuse by its size.
    l.removeLast();
    return l.size() <= most ? l : QStringList();
}

QString lastComponent(const QString& path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

std::optional<quint64> number(const QString& s)
{
    bool ok = false;
    const quint64 v = s.toULongLong(&ok);
    // The first character must be a digit, so empty text and text opening with a sign or a space
    // are refused.
    if (!ok || s.isEmpty() || !s.at(0).isDigit())
        return std::nullopt;
    return v;
}

} // namespace

quint64 checksum(const char* data, qsizetype size)
{
    // The 64-bit FNV-1a offset basis and prime: each byte is XORed in, then multiplied, wrapping
    // modulo 2^64. Empty input returns the basis unchanged.
    quint64 h = 1469598103934665603ULL;
    for (qsizetype i = 0; i < size; ++i) {
        h ^= quint8(data[i]);
        h *= 1099511628211ULL;
    }
    return h;
}

bool isPlainName(const QString& name)
{
    if (name.isEmpty() || name == QStringLiteral(".") || name == QStringLiteral(".."))
        return false;
    // The 255 limit counts UTF-8 bytes, not characters.
    if (name.toUtf8().size() > 255)
        return false;
    for (const QChar c : name)
        if (c == QLatin1Char('/') || c == QLatin1Char('\0') || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            return false;
    return true;
}

QByteArray encodeUnit(const Unit& unit)
{
    QByteArray out = kUnitMagic2;
    // The id is cut or zero-padded to exactly 16 bytes so the header keeps its layout; a 10-byte
    // id gets 6 zero bytes.
    QByteArray id = unit.id.left(kUnitIdSize);
    id.append(QByteArray(kUnitIdSize - id.size(), '\0'));
    out.append(id);
    add32(out, quint32(unit.part));
    // The bit is set only with more than one part, since parseUnit2 refuses it on a single part.
    add32(out, quint32(unit.parts.size()) | (unit.sharedDecider && unit.parts.size() > 1 ? kSharedDeciderBit : 0));
    for (const Part& p : unit.parts) {
        addText(out, p.folder);
        addText(out, p.journal);
        add32(out, quint32(p.tables.size()));
        for (const PartTable& t : p.tables) {
            addText(out, t.name);
            add64(out, t.fileNo);
        }
    }
    add32(out, quint32(unit.images.size()));
    for (const Image& im : unit.images) {
        addText(out, im.name);
        add64(out, quint64(im.oldSize));
        add32(out, im.memo ? 1 : 0);
        add32(out, quint32(im.ranges.size()));
        for (const Range& range : im.ranges) {
            add64(out, quint64(range.at));
            add32(out, quint32(range.bytes.size()));
            out.append(range.bytes);
        }
    }
    // The sum covers everything written so far, magic included, as checkedBody recomputes it.
    add64(out, checksum(out.constData(), out.size()));
    return out;
}

std::optional<Unit> parseUnit(const QByteArray& bytes, QString* why, bool* whole)
{
    QString ignored;
    bool ignoredWhole = false;
    if (!why)
        why = &ignored;
    if (!whole)
        whole = &ignoredWhole;
    *whole = false;
    const bool v2 = bytes.startsWith(kUnitMagic2);
    if (!v2 && !bytes.startsWith(kUnitMagic1)) {
        *why = bytes.isEmpty() ? QStringLiteral("it is empty") : QStringLiteral("it is not a journal of a change");
        return std::nullopt;
    }
    // Both unit magics are eight bytes, so the version 2 size serves for either.
    const std::optional<qsizetype> body = checkedBody(bytes, kUnitMagic2.size() + 4, why);
    if (!body)
        return std::nullopt;
    *whole = true;
    return v2 ? parseUnit2(bytes, *body, why) : parseUnit1(bytes, *body, why);
}

QString rolledBackName(const QByteArray& id, int part)
{
    // A 16-byte id gives 32 hex digits, so part 2's note is named "<32 hex
    // digits>-2.cvdrolledback".
    return QStringLiteral("%1-%2.cvdrolledback").arg(QString::fromLatin1(id.toHex())).arg(part);
}

QByteArray encodeRolledBack(const RolledBack& note)
{
    QByteArray out = kRolledBackMagic;
    QByteArray id = note.id.left(kUnitIdSize);
    id.append(QByteArray(kUnitIdSize - id.size(), '\0'));
    out.append(id);
    add32(out, quint32(note.part));
    add64(out, checksum(out.constData(), out.size()));
    return out;
}

std::optional<RolledBack> parseRolledBack(const QByteArray& bytes)
{
    const qsizetype size = kRolledBackMagic.size() + kUnitIdSize + 4;
    // Only one size is accepted: 8 magic + 16 id + 4 part + 8 sum = 36 bytes.
    if (bytes.size() != size + 8 || !bytes.startsWith(kRolledBackMagic))
        return std::nullopt;
    Reader r(bytes.constData(), bytes.size(), kRolledBackMagic.size());
    RolledBack note;
    note.id = r.bytes(kUnitIdSize);
    const quint32 part = r.u32();
    const quint64 sum = r.u64();
    // Part 0 is refused: a note is written only for parts other than the deciding one, and the
    // part must be below kMaxParts.
    if (!r.ok() || sum != checksum(bytes.constData(), size) || part < 1 || part >= quint32(kMaxParts))
        return std::nullopt;
    note.part = int(part);
    return note;
}

QString committedName(const QByteArray& id)
{
    return QStringLiteral("%1.cvdcommitted").arg(QString::fromLatin1(id.toHex()));
}

QByteArray encodeCommitted(const QByteArray& id)
{
    QByteArray out = kCommittedMagic;
    QByteArray whole = id.left(kUnitIdSize);
    whole.append(QByteArray(kUnitIdSize - whole.size(), '\0'));
    out.append(whole);
    add64(out, checksum(out.constData(), out.size()));
    return out;
}

std::optional<QByteArray> parseCommitted(const QByteArray& bytes)
{
    const qsizetype size = kCommittedMagic.size() + kUnitIdSize;
    // Only one size is accepted: 8 magic + 16 id + 8 sum = 32 bytes.
    if (bytes.size() != size + 8 || !bytes.startsWith(kCommittedMagic))
        return std::nullopt;
    Reader r(bytes.constData(), bytes.size(), kCommittedMagic.size());
    const QByteArray id = r.bytes(kUnitIdSize);
    const quint64 sum = r.u64();
    if (!r.ok() || sum != checksum(bytes.constData(), size))
        return std::nullopt;
    return id;
}

QByteArray encodePointer(const Pointer& pointer)
{
    // After the magic line come two lines: the journal's name and the id in hex.
    return kPointerMagic2 + pointer.journal.toUtf8() + '\n' + pointer.id.toHex() + '\n';
}

std::optional<Pointer> parsePointer(const QByteArray& bytes)
{
    const bool v2 = bytes.startsWith(kPointerMagic2);
    if (!v2 && !bytes.startsWith(kPointerMagic1))
        return std::nullopt;
    const QStringList l = lines(bytes.mid(kPointerMagic2.size()), 2);
    Pointer p;
    if (v2) {
        // Version 2 needs exactly the name and 32 hex digits.
        if (l.size() != 2 || l.at(1).size() != 2 * kUnitIdSize)
            return std::nullopt;
        p.id = QByteArray::fromHex(l.at(1).toLatin1());
        // fromHex skips characters that are not hex digits, so the re-encoded text must equal the
        // line; since toHex writes lowercase, uppercase or stray characters are refused.
        if (p.id.size() != kUnitIdSize || p.id.toHex() != l.at(1).toLatin1())
            return std::nullopt;
        p.journal = l.at(0);
    } else {
        if (l.size() != 1)
            return std::nullopt;
        // A version 1 line may hold a path; only its last component is kept.
        p.journal = lastComponent(l.at(0));
    }
    if (!isPlainName(p.journal) || !hasSuffix(p.journal, ".cvdunit"))
        return std::nullopt;
    return p;
}

QByteArray encodePair(const PairRenames& renames)
{
    return kPairMagic2 + (renames.memoTmp + QLatin1Char('\n') + renames.memo + QLatin1Char('\n')).toUtf8();
}

std::optional<PairRenames> parsePair(const QByteArray& bytes)
{
    const bool v2 = bytes.startsWith(kPairMagic2);
    // Without the version 2 magic, the whole bytes are read as the earlier version's two lines.
    const QStringList l = lines(v2 ? bytes.mid(kPairMagic2.size()) : bytes, 2);
    if (l.size() != 2)
        return std::nullopt;
    // The earlier version held absolute paths: their names are what counts.
    PairRenames r{lastComponent(l.at(0)), lastComponent(l.at(1))};
    // The temporary file must be the memo's name plus ".cvdnew", e.g. "orders.dbt" and
    // "orders.dbt.cvdnew".
    if (!isPlainName(r.memoTmp) || !isPlainName(r.memo) || r.memoTmp != r.memo + QStringLiteral(".cvdnew")
        || !hasSuffix(r.memo, ".dbt"))
        return std::nullopt;
    return r;
}

QByteArray encodeMove(const Move& move)
{
    // Five lines: "move2", the three names, and the two file numbers separated by a space.
    return QStringList{QStringLiteral("move2"), move.sourceTable, move.sourceMemo, move.targetMemo,
                       QStringLiteral("%1 %2").arg(move.tableNo).arg(move.memoNo)}
        .join(QLatin1Char('\n'))
        .append(QLatin1Char('\n'))
        .toUtf8();
}

std::optional<Move> parseMove(const QByteArray& bytes, bool* isMove)
{
    const bool v2 = bytes.startsWith("move2\n");
    *isMove = v2 || bytes.startsWith("move\n");
    if (!*isMove)
        return std::nullopt;
    const QStringList l = lines(bytes, 5);
    if (l.size() != 5)
        return std::nullopt;
    const QStringList ids = l.at(4).split(QLatin1Char(' '));
    // A version 1 last line holds three numbers; the first must still parse but is dropped.
    if (ids.size() != (v2 ? 2 : 3))
        return std::nullopt;
    const std::optional<quint64> tableNo = number(ids.at(v2 ? 0 : 1));
    const std::optional<quint64> memoNo = number(ids.at(v2 ? 1 : 2));
    if (!tableNo || !memoNo || (!v2 && !number(ids.at(0))))
        return std::nullopt;
    // Only last components are kept, so version 1 paths become names.
    Move m{lastComponent(l.at(1)), lastComponent(l.at(2)), lastComponent(l.at(3)), *tableNo, *memoNo};
    for (const QString& n : {m.sourceTable, m.sourceMemo, m.targetMemo})
        if (!isPlainName(n))
            return std::nullopt;
    if (!hasSuffix(m.sourceTable, ".dbf") || !hasSuffix(m.sourceMemo, ".dbt") || !hasSuffix(m.targetMemo, ".dbt"))
        return std::nullopt;
    return m;
}

} // namespace cvd::dbfcore::journal
