// DBSERVER: the structure of a table, reading and writing the fields of the
// current record, deleting and recalling it.

#include "platform/dbf/dbserver_p.h"

#include "platform/sys/cp1252.h"

#include <QLocale>

#include <cstring>

using namespace cvd::dbfcore;

namespace {

// The number a value holds; the usual types without Qt's general conversion.
bool numberOf(const QVariant& value, double* out)
{
    const void* p = value.constData();
    switch (value.typeId()) {
    case QMetaType::Double: *out = *static_cast<const double*>(p); return true;
    case QMetaType::Int: *out = *static_cast<const int*>(p); return true;
    case QMetaType::UInt: *out = *static_cast<const uint*>(p); return true;
    case QMetaType::LongLong: *out = double(*static_cast<const qlonglong*>(p)); return true;
    case QMetaType::ULongLong: *out = double(*static_cast<const qulonglong*>(p)); return true;
    case QMetaType::Float: *out = *static_cast<const float*>(p); return true;
    case QMetaType::Bool: *out = *static_cast<const bool*>(p) ? 1.0 : 0.0; return true;
    default: {
        bool ok = false;
        *out = value.toDouble(&ok);
        return ok;
    }
    }
}

// A number for a message, as the caller gave it (never in exponent form
// unless given so).
QString givenNumber(const QVariant& value, double v)
{
    const QString text = value.toString().trimmed();
    return text.isEmpty() ? QString::number(v, 'g', QLocale::FloatingPointShortest) : text;
}

} // namespace

int DBSERVER::FCOUNT() const { return d->open ? int(d->hdr.fields.size()) : 0; }

int DBSERVER::FIELDPOS(const QString& name) const
{
    if (!d->open)
        return 0;
    return d->fieldIndex(name) + 1;
}

QString DBSERVER::FIELDNAME(int pos) const
{
    if (!d->open || pos < 1 || pos > d->hdr.fields.size())
        return QString();
    return d->hdr.fields.at(pos - 1).name;
}

DBSTRUCTURE DBSERVER::DBSTRUCT() const
{
    DBSTRUCTURE s;
    if (!d->open)
        return s;
    for (const Field& f : d->hdr.fields)
        s.append(DBSTRUCTROW{f.name, QChar(f.type), f.len, f.dec});
    return s;
}

bool DBSERVER::SETDATAFIELD(int pos, const DATAFIELD& field)
{
    if (!d->open || pos < 1 || pos > d->hdr.fields.size())
        return false;
    d->dataFields[pos - 1] = field;
    return true;
}

bool DBSERVER::FIELDINFO(int code, int pos, const QVariant& value)
{
    if (!d->open || pos < 1 || pos > d->hdr.fields.size())
        return false;
    if (code != 5)
        return d->refuse(QStringLiteral("FIELDINFO %1 cannot be set").arg(code));
    const QString alias = value.toString().trimmed().toUpper();
    d->aliases[pos - 1] = alias;
    d->buildLookup();
    return true;
}

QVariant DBSERVER::FIELDINFO(int code, int pos) const
{
    if (!d->open || pos < 1 || pos > d->hdr.fields.size())
        return QVariant();
    const Field& f = d->hdr.fields.at(pos - 1);
    switch (code) {
    case 1: return f.name;
    case 2: return QString(QChar(f.type));
    case 3: return f.len;
    case 4: return f.dec;
    case 5: return d->aliases.at(pos - 1).isEmpty() ? f.name : d->aliases.at(pos - 1);
    default: return QVariant();
    }
}

// The value of a field of any type but numeric in the current record; a
// memo text that could not be read is no value.
FieldRead DBSERVER::Impl::otherValue(const Field& f)
{
    const char* p = rec.constData() + f.offset;
    switch (f.type) {
    case 'C':
        return FieldRead(cp1252::Decode(p, f.len));
    case 'L':
        return FieldRead(p[0] == 'T' || p[0] == 't' || p[0] == 'Y' || p[0] == 'y');
    case 'D':
        return FieldRead(parseDate(p, f.len));
    case 'M': {
        if (eof)
            return FieldRead(QString());
        bool failed = false;
        bool damaged = false;
        const QByteArray text = memoBytes(rec.constData(), f, recno, true, &failed, &damaged);
        // A text whose read failed cannot be told; a damaged pointer (one
        // past the end of the file, or no block number) leads to no text,
        // and reads as the file gives it, the damage told.
        if (failed && !damaged)
            return FieldRead::notRead(lastError);
        return FieldRead(cp1252::Decode(text));
    }
    default:
        return FieldRead::of(QVariant());
    }
}

// The value of field i (0-based, in range) of the current record: the one
// reader behind both FIELDGETs (reads by name are the engine's hottest path).
inline FieldRead DBSERVER::Impl::fieldValue(int i)
{
    if (!recUnread.isEmpty() && !eof) [[unlikely]]
        return FieldRead::notRead(recUnread);
    const Field& f = hdr.fields.at(i);
    if (f.type != 'N')
        return otherValue(f);
    const char* p = rec.constData() + f.offset;
    if (f.len == 2) {
        // The commonest numeric field (board squares): one or two digits.
        const unsigned last = unsigned(uchar(p[1])) - '0';
        const unsigned first = unsigned(uchar(p[0])) - '0';
        if (last <= 9 && first <= 9)
            return FieldRead(double(first * 10 + last));
        if (last <= 9 && p[0] == ' ')
            return FieldRead(double(last));
    }
    return FieldRead(parseNumber(p, f.len));
}

// A table whose opening failed has no record to read from.
FieldRead DBSERVER::Impl::notOpen() const
{
    return FieldRead::notRead(!status.isEmpty() ? status : QStringLiteral("%1: the table is not open").arg(path));
}

FieldRead DBSERVER::FIELDGET(const QString& name) const
{
    if (!d->open)
        return d->notOpen();
    const int i = d->fieldIndex(name);
    // A field the table does not have holds no value: its read is not made,
    // never an empty value a caller could take for what the record holds.
    if (i < 0) [[unlikely]]
        return FieldRead::notRead(QStringLiteral("%1 has no field %2").arg(d->path, name.trimmed().toUpper()));
    return d->fieldValue(i);
}

FieldRead DBSERVER::FIELDGET(int pos) const
{
    if (!d->open)
        return d->notOpen();
    if (pos < 1 || pos > d->hdr.fields.size())
        return FieldRead::of(QVariant());
    return d->fieldValue(pos - 1);
}

QVariant FieldReader::take(const FieldRead& read)
{
    if (const QVariant* v = read.read())
        return *v;
    if (cause_.isEmpty())
        cause_ = read.cause();
    return QVariant();
}

QVariant FieldReader::value(const QString& field)
{
    return take(table_.FIELDGET(field));
}

namespace {

// The value of a read as `T`, or T's empty value with the cause kept.
template <typename T, typename AS>
T valueAs(const FieldRead& read, QString& cause, AS as)
{
    if (const QVariant* v = read.read())
        return as(*v);
    if (cause.isEmpty())
        cause = read.cause();
    return T();
}

} // namespace

QString FieldReader::text(const QString& field)
{
    return valueAs<QString>(table_.FIELDGET(field), cause_, [](const QVariant& v) { return v.toString(); });
}

double FieldReader::number(const QString& field)
{
    return valueAs<double>(table_.FIELDGET(field), cause_, [](const QVariant& v) { return v.toDouble(); });
}

bool FieldReader::logical(const QString& field)
{
    return valueAs<bool>(table_.FIELDGET(field), cause_, [](const QVariant& v) { return v.toBool(); });
}

QDate FieldReader::date(const QString& field)
{
    return valueAs<QDate>(table_.FIELDGET(field), cause_, [](const QVariant& v) { return v.toDate(); });
}

bool DBSERVER::FIELDPUT(const QString& name, const QVariant& value)
{
    if (!d->open)
        return false;
    const int i = d->fieldIndex(name);
    if (i < 0)
        return d->refuse(QStringLiteral("%1 has no field %2").arg(d->fileName(), name));
    return FIELDPUT(i + 1, value);
}

bool DBSERVER::FIELDPUT(int pos, const QVariant& value)
{
    if (!d->open)
        return false;
    if (pos < 1 || pos > d->hdr.fields.size())
        return d->refuse(QStringLiteral("%1 has no field number %2").arg(d->fileName()).arg(pos));
    if (d->readOnly)
        return d->refuse(QStringLiteral("%1 is open read-only").arg(d->fileName()));
    if (d->eof)
        return d->refuse(QStringLiteral("%1: no current record to write").arg(d->fileName()));
    // A record that could not be read holds blanks: a value put into it
    // would write them over what the file holds.
    if (!d->recUnread.isEmpty())
        return d->refuse(QStringLiteral("%1; nothing was written to it").arg(d->recUnread));
    const Field& f = d->hdr.fields.at(pos - 1);
    char small[128];
    QByteArray large;
    const char* before = small;
    if (f.len <= int(sizeof small)) {
        std::memcpy(small, d->rec.constData() + f.offset, f.len);
    } else {
        large = QByteArray(d->rec.constData() + f.offset, f.len);
        before = large.constData();
    }
    char* p = d->rec.data() + f.offset;
    const bool blankValue = !value.isValid() || value.isNull()
                            || (value.typeId() == QMetaType::QString && value.toString().trimmed().isEmpty());
    switch (f.type) {
    case 'C':
        cp1252::EncodeInto(value.isValid() ? value.toString() : QString(), p, f.len);
        break;
    case 'N': {
        if (blankValue) {
            std::memset(p, ' ', f.len);
            break;
        }
        double v = 0;
        if (!numberOf(value, &v))
            return d->refuse(QStringLiteral("%1: \"%2\" is not a number for field %3")
                                 .arg(d->fileName(), value.toString(), f.name));
        bool clean = false;
        bool blankOld = true;
        for (int i = 0; i < f.len; ++i)
            blankOld = blankOld && p[i] == ' ';
        // The value the field holds already: the stored text stays as it is
        // (a blank reads 0 and stays blank, except on a record just appended).
        if (blankOld ? (v == 0.0 && !d->recNew) : (parseNumber(p, f.len, &clean) == v && clean))
            break;
        char text[64];
        if (f.len > int(sizeof text) || !formatNumber(v, f.len, f.dec, text))
            return d->refuse(QStringLiteral("%1: %2 does not fit field %3 (N %4,%5)")
                                 .arg(d->fileName(), givenNumber(value, v), f.name)
                                 .arg(f.len)
                                 .arg(f.dec));
        std::memcpy(p, text, f.len);
        break;
    }
    case 'L': {
        if (!value.isValid() || value.isNull()) {
            p[0] = ' ';
            break;
        }
        bool b;
        if (value.typeId() == QMetaType::QString) {
            const QString s = value.toString().trimmed();
            b = !s.isEmpty() && QStringLiteral("TtYy").contains(s.at(0));
        } else {
            b = value.toBool();
        }
        const bool oldTrue = p[0] == 'T' || p[0] == 't' || p[0] == 'Y' || p[0] == 'y';
        const bool oldFalse = p[0] == 'F' || p[0] == 'f' || p[0] == 'N' || p[0] == 'n' || (!oldTrue && !d->recNew);
        if ((b && oldTrue) || (!b && oldFalse))
            break;
        p[0] = b ? 'T' : 'F';
        break;
    }
    case 'D': {
        QDate date;
        if (value.typeId() == QMetaType::QDate)
            date = value.toDate();
        else if (value.typeId() == QMetaType::QDateTime)
            date = value.toDateTime().date();
        else if (value.typeId() == QMetaType::QString && !blankValue) {
            const QByteArray s = value.toString().trimmed().toLatin1();
            date = s.size() == 8 ? parseDate(s.constData(), 8) : QDate::fromString(value.toString().trimmed(), Qt::ISODate);
            if (!date.isValid())
                return d->refuse(QStringLiteral("%1: \"%2\" is not a date for field %3")
                                     .arg(d->fileName(), value.toString(), f.name));
        } else if (!blankValue) {
            date = value.toDate();
        }
        if (date.isValid() && parseDate(p, f.len) == date)
            break;
        formatDate(date, p);
        break;
    }
    case 'M': {
        const QByteArray text = cp1252::Encode(value.isValid() ? value.toString() : QString());
        if (text.isEmpty()) {
            if (parseMemoPointer(p, f.len) != 0)
                formatMemoPointer(0, p, f.len);
            break;
        }
        if (parseMemoPointer(p, f.len) > 0 && d->memoBytes(d->rec.constData(), f, d->recno, false) == text)
            break;
        if (d->mfd < 0)
            return d->refuse(QStringLiteral("%1 has no memo file").arg(d->fileName()));
        const quint32 block = d->writeMemo(text, d->mfd, d->memoPath, d->shared && !d->memoLockHeld);
        if (block == 0)
            return false;
        formatMemoPointer(block, p, f.len);
        break;
    }
    default:
        return false;
    }
    if (std::memcmp(before, p, f.len) != 0)
        d->dirty = true;
    return true;
}

bool DBSERVER::DELETE()
{
    if (!d->open || d->eof)
        return false;
    if (d->readOnly)
        return d->refuse(QStringLiteral("%1 is open read-only").arg(d->fileName()));
    if (d->rec.at(0) != '*') {
        d->rec[0] = '*';
        d->dirty = true;
    }
    return true;
}

bool DBSERVER::RECALL()
{
    if (!d->open || d->eof)
        return false;
    if (d->readOnly)
        return d->refuse(QStringLiteral("%1 is open read-only").arg(d->fileName()));
    if (d->rec.at(0) != ' ') {
        d->rec[0] = ' ';
        d->dirty = true;
    }
    return true;
}

bool DBSERVER::DELETED() const
{
    return d->open && !d->eof && d->rec.at(0) == '*';
}
