#include "tables/lookups.h"

#include "platform/dbf/dbf.h"
#include "platform/sys/cp1252.h"

namespace {

// The text fields a walk over the records reads: a field that could not be
// read is kept (the first one's cause) and matches nothing, so that the walk
// answers that it cannot tell, never that the record is not there.
struct TEXTS {
    QString UNREAD;
    std::optional<QString> of(const DBSERVER& t, const char* field)
    {
        const FieldRead read = t.FIELDGET(QString::fromLatin1(field));
        if (const QVariant* v = read.read())
            return v->toString().trimmed();
        if (UNREAD.isEmpty())
            UNREAD = read.cause();
        return std::nullopt;
    }
};

bool sameText(const QString& a, const QString& b, NameCase mode)
{
    return a.compare(b, mode == NameCase::Significant ? Qt::CaseSensitive : Qt::CaseInsensitive) == 0;
}

// Moves to the first visible record satisfying `match`; at end when none.
template <typename Match>
bool scanFor(DBSERVER& t, Match match)
{
    if (!t.USED())
        return false;
    return t.LOCATE([&](DBSERVER& s) { return match(s); });
}

// A table that is not open: NOTREAD, with the words of its opening.
RECORDLOOK notOpen(const DBSERVER& t)
{
    const QString status = t.STATUS();
    return {LOOKED::NOTREAD, status.isEmpty() ? QStringLiteral("%1: the table is not open").arg(t.FULLPATH()) : status};
}

// A walk from the top to the first match (it is then current) that tells
// the end of the table from a move the engine refused (GOTOP and SKIP answer
// false for it: the record count not read, a change that could not go out)
// and from a record or a field that could not be read (its fields match
// nothing): each makes it NOTREAD, by the answers of this walk's own reads
// alone, never by a fault the object met before and still names in
// LASTERROR (a lock tried and let go, an earlier write that failed).
template <typename Match>
RECORDLOOK lookFor(DBSERVER& t, Match match)
{
    if (!t.USED())
        return notOpen(t);
    TEXTS texts;
    bool found = false;
    bool moved = t.GOTOP();
    while (moved && !t.ISEOF()) {
        if (match(t, texts)) {
            found = true;
            break;
        }
        moved = t.SKIP(1);
    }
    if (!texts.UNREAD.isEmpty())
        return {LOOKED::NOTREAD, texts.UNREAD};
    if (!moved)
        return {LOOKED::NOTREAD, DbMoveRefused(t)};
    return {found ? LOOKED::FOUND : LOOKED::ABSENT, QString()};
}

} // namespace

QString StoredText(const QString& text, int width)
{
    // Through the code page of the files, as the engine writes a field.
    return cp1252::Decode(cp1252::Encode(text.trimmed()).left(width)).trimmed();
}

// ---------------------------------------------------------------------------
// bsets.dbf

RECORDLOOK ReadSetNames(DBSERVER& bsets, QStringList& names)
{
    names.clear();
    if (!bsets.USED())
        return notOpen(bsets);
    TEXTS texts;
    bool moved = bsets.GOTOP();
    while (moved && !bsets.ISEOF()) {
        const std::optional<QString> n = texts.of(bsets, "SETN");
        if (n && !names.contains(*n))
            names << *n;
        moved = bsets.SKIP(1);
    }
    // A record whose read failed may hold any name, and a move refused
    // leaves records unread: the list is not the table's. Judged by this
    // walk's own reads, never by what the object met before.
    if (!texts.UNREAD.isEmpty())
        return {LOOKED::NOTREAD, texts.UNREAD};
    if (!moved)
        return {LOOKED::NOTREAD, DbMoveRefused(bsets)};
    return {LOOKED::FOUND, QString()};
}

QStringList SetNames(DBSERVER& bsets)
{
    QStringList names;
    (void)ReadSetNames(bsets, names);
    return names;
}

namespace {

// ResolveSetName, telling a walk over the names that could not be read
// whole (NOTREAD) from a name no set has (ABSENT).
RECORDLOOK resolveSetName(DBSERVER& bsets, const QString& name, NameCase mode, SetAccess access, QString& stored)
{
    const QString wanted = StoredText(name, SETN_WIDTH);
    if (mode == NameCase::Significant) {
        stored = wanted;
        return {LOOKED::FOUND, QString()};
    }
    QStringList names;
    const RECORDLOOK read = ReadSetNames(bsets, names);
    if (names.contains(wanted)) {
        stored = wanted;
        return {LOOKED::FOUND, QString()};
    }
    // Without the exact name, a record that could not be read may hold it:
    // which set the name means cannot be told.
    if (read.NOTREAD())
        return read;
    QStringList variants;
    for (const QString& n : names)
        if (sameText(n, wanted, NameCase::Ignored))
            variants << n;
    if (variants.isEmpty() || (variants.size() > 1 && access == SetAccess::Write))
        return {LOOKED::ABSENT, QString()};
    stored = variants.first();
    return {LOOKED::FOUND, QString()};
}

} // namespace

std::optional<QString> ResolveSetName(DBSERVER& bsets, const QString& name, NameCase mode, SetAccess access)
{
    QString stored;
    if (!resolveSetName(bsets, name, mode, access, stored).FOUND())
        return std::nullopt;
    return stored;
}

RECORDLOOK LookUpSetColumn(DBSERVER& bsets, const QString& name, const QString& digit, NameCase mode,
                           SetAccess access)
{
    QString stored;
    const RECORDLOOK named = resolveSetName(bsets, name, mode, access, stored);
    if (!named.FOUND()) {
        scanFor(bsets, [](DBSERVER&) { return false; });   // leaves the table at its end
        return named;
    }
    const QString col = digit.trimmed();
    // The name is read only where the column is the one sought (a record
    // that cannot be read fails at its first field).
    return lookFor(bsets, [&](DBSERVER& s, TEXTS& texts) {
        const std::optional<QString> c = texts.of(s, "SETC");
        if (!c || *c != col)
            return false;
        const std::optional<QString> n = texts.of(s, "SETN");
        return n && *n == stored;
    });
}

bool LocateSetColumn(DBSERVER& bsets, const QString& name, const QString& digit, NameCase mode, SetAccess access)
{
    return LookUpSetColumn(bsets, name, digit, mode, access).FOUND();
}

RECORDLOOK LookUpSetName(DBSERVER& bsets, const QString& name, NameCase mode)
{
    const QString wanted = StoredText(name, SETN_WIDTH);
    QStringList names;
    const RECORDLOOK read = ReadSetNames(bsets, names);
    for (const QString& n : std::as_const(names))
        if (sameText(n, wanted, mode))
            return {LOOKED::FOUND, QString()};
    // A record that could not be read may bear the name.
    return read.NOTREAD() ? read : RECORDLOOK{LOOKED::ABSENT, QString()};
}

bool SetNameExists(DBSERVER& bsets, const QString& name, NameCase mode)
{
    return LookUpSetName(bsets, name, mode).FOUND();
}

QString SetsTableFault(const DBSERVER& bsets)
{
    if (!bsets.USED())
        return {};
    const struct {
        const char* field;
        const char* meaning;
    } needed[] = {{"SETN", "the set's name"}, {"SETC", "the set's column"}};
    QStringList faults;
    for (const auto& n : needed) {
        const QString field = QString::fromLatin1(n.field);
        const int pos = bsets.FIELDPOS(field);
        if (pos == 0)
            faults << QStringLiteral("has no field %1 (%2)").arg(field, QLatin1String(n.meaning));
        else if (bsets.DBSTRUCT().at(pos - 1).TYPE != QLatin1Char('C'))
            faults << QStringLiteral("holds %1 (%2) as no character field").arg(field, QLatin1String(n.meaning));
    }
    if (faults.isEmpty())
        return {};
    return QStringLiteral("The sets table ") + faults.join(QStringLiteral(" and ")) +
           QStringLiteral(", so no set can be read: card grids stay empty and no sheets can be printed");
}

RECORDLOOK LookUpStandardSet(DBSERVER& bsets, const QString& name, NameCase mode)
{
    const RECORDLOOK look = LookUpSetColumn(bsets, name, QStringLiteral("1"), mode);
    if (!look.FOUND())
        return look;
    return LookUpStandardMark(bsets);
}

RECORDLOOK LookUpStandardMark(DBSERVER& bsets)
{
    const FieldRead setx = bsets.FIELDGET(QStringLiteral("SETX"));
    if (!setx.isRead())
        return {LOOKED::NOTREAD, setx.cause()};
    return {*setx.text() == StandardSetMark() ? LOOKED::FOUND : LOOKED::ABSENT, QString()};
}

bool IsStandardSet(DBSERVER& bsets, const QString& name, NameCase mode)
{
    return LookUpStandardSet(bsets, name, mode).FOUND();
}

std::optional<int> ReadIncompleteSetSize(DBSERVER& bsets, const QString& name, NameCase mode)
{
    const RECORDLOOK look = LookUpSetColumn(bsets, name, QStringLiteral("1"), mode);
    if (look.NOTREAD())
        return std::nullopt;
    if (!look.FOUND())
        return 0;
    const std::optional<double> n = bsets.FIELDGET(QStringLiteral("XSIZ")).number();
    if (!n)
        return std::nullopt;
    return *n > 0 ? static_cast<int>(*n) : 0;
}

int IncompleteSetSize(DBSERVER& bsets, const QString& name, NameCase mode)
{
    return ReadIncompleteSetSize(bsets, name, mode).value_or(0);
}

// ---------------------------------------------------------------------------
// layout.dbf

namespace {

// A layout record of the format `id` named `wanted` (trimmed, as stored).
auto layoutNamed(const QString& id, const QString& wanted, NameCase mode)
{
    return [id, wanted, mode](DBSERVER& s, TEXTS& texts) {
        const std::optional<QString> f = texts.of(s, "FOID");
        if (!f || *f != id)
            return false;
        const std::optional<QString> l = texts.of(s, "LODE");
        return l && sameText(*l, wanted, mode);
    };
}

} // namespace

bool LocateLayoutExact(DBSERVER& layouts, const QString& foid, const QString& name)
{
    return LookUpLayoutExact(layouts, foid, name).FOUND();
}

RECORDLOOK LookUpLayoutExact(DBSERVER& layouts, const QString& foid, const QString& name)
{
    return lookFor(layouts, layoutNamed(foid.trimmed(), StoredText(name, LODE_WIDTH), NameCase::Significant));
}

RECORDLOOK LookUpLayout(DBSERVER& layouts, const QString& foid, const QString& name)
{
    const RECORDLOOK exact = LookUpLayoutExact(layouts, foid, name);
    if (exact.STATE != LOOKED::ABSENT)
        return exact;
    return lookFor(layouts, layoutNamed(foid.trimmed(), StoredText(name, LODE_WIDTH), NameCase::Ignored));
}

bool LocateLayout(DBSERVER& layouts, const QString& foid, const QString& name)
{
    return LookUpLayout(layouts, foid, name).FOUND();
}

RECORDLOOK LookUpLayoutToWrite(DBSERVER& layouts, const QString& foid, const QString& name)
{
    // Every look is judged by its own reads alone: the write's is the identity match.
    return LookUpLayout(layouts, foid, name);
}

bool IsSampleLayout(DBSERVER& layouts)
{
    return LookUpSampleLayout(layouts).FOUND();
}

RECORDLOOK LookUpSampleLayout(DBSERVER& layouts)
{
    if (!layouts.USED())
        return notOpen(layouts);
    if (layouts.ISEOF())
        return {LOOKED::ABSENT, QString()};
    const FieldRead xsiz = layouts.FIELDGET(QStringLiteral("XSIZ"));
    if (!xsiz.isRead())
        return {LOOKED::NOTREAD, xsiz.cause()};
    return {*xsiz.number() == SAMPLE_LAYOUT_XSIZ ? LOOKED::FOUND : LOOKED::ABSENT, QString()};
}

// A record whose format id could not be read passes the filters: it is
// shown (and its fields then tell that they were not read), never hidden as
// a layout of another format.
bool SetLayoutFormatFilter(DBSERVER& layouts, const QString& foid)
{
    const QString id = foid.trimmed();
    return layouts.SETFILTER([id](DBSERVER& s) {
        const std::optional<QString> f = s.FIELDGET(QStringLiteral("FOID")).text();
        return !f || f->trimmed() == id;
    });
}

bool SetFamilyFilter(DBSERVER& table, const QString& family)
{
    const QString fam = family.left(3);
    return table.SETFILTER([fam](DBSERVER& s) {
        const std::optional<QString> f = s.FIELDGET(QStringLiteral("FOID")).text();
        return !f || f->left(3) == fam;
    });
}

bool XtraNamesSet(const QString& xtra, const QString& setName, NameCase mode)
{
    return sameText(StoredText(xtra, XTRA_WIDTH), StoredText(setName, XTRA_WIDTH), mode);
}

int RetargetLayoutsSet(DBSERVER& layouts, const QString& oldName, const QString& newName, NameCase mode)
{
    int written = 0;
    if (!layouts.USED())
        return 0;
    const QString value = StoredText(newName, XTRA_WIDTH);
    for (layouts.GOTOP(); !layouts.ISEOF(); layouts.SKIP(1)) {
        const std::optional<QString> xtra = layouts.FIELDGET(QStringLiteral("XTRA")).text();
        if (xtra && XtraNamesSet(*xtra, oldName, mode)
            && layouts.FIELDPUT(QStringLiteral("XTRA"), value))
            ++written;
    }
    layouts.COMMIT();
    return written;
}

// ---------------------------------------------------------------------------
// formats.dbf

bool LocateFormat(DBSERVER& formats, const QString& foid)
{
    return LookUpFormat(formats, foid).FOUND();
}

RECORDLOOK LookUpFormat(DBSERVER& formats, const QString& foid)
{
    const QString id = foid.trimmed();
    return lookFor(formats, [&](DBSERVER& s, TEXTS& texts) {
        const std::optional<QString> f = texts.of(s, "FOID");
        return f && *f == id;
    });
}

QString SheetSizeFault(double fwid, double fhig)
{
    auto fits = [](double v) { return v >= 1.0 && v <= 50.0; };
    if (fits(fwid) && fits(fhig))
        return {};
    return QStringLiteral("the sheet size %1 x %2 inches (FWID x FHIG) is not a sheet of 1 to 50 inches each way")
        .arg(fwid)
        .arg(fhig);
}
