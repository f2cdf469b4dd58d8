#include "tables/lookups.h"

#include "platform/dbf/dbf.h"
#include "platform/sys/cp1252.h"

namespace {

QString fieldText(const DBSERVER& t, const char* field)
{
    return t.FIELDGET(QString::fromLatin1(field)).toString().trimmed();
}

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

// LOCATE that tells a table it could not read (not open, or a record whose
// read failed: the engine then gives it blank, which matches nothing) from
// one that holds no match. A read that fails again fails with the words it
// failed with before, so any fault the object met (its LASTERROR) keeps a
// match that was not found from being called absent.
// A table that is not open: NOTREAD, with the words of its opening.
RECORDLOOK notOpen(const DBSERVER& t)
{
    const QString status = t.STATUS();
    return {LOOKED::NOTREAD, status.isEmpty() ? QStringLiteral("%1: the table is not open").arg(t.FULLPATH()) : status};
}

RECORDLOOK lookFor(DBSERVER& t, const DBSERVER::Condition& match)
{
    if (!t.USED())
        return notOpen(t);
    if (t.LOCATE(match))
        return {LOOKED::FOUND, QString()};
    if (!t.LASTERROR().isEmpty())
        return {LOOKED::NOTREAD, t.LASTERROR()};
    return {LOOKED::ABSENT, QString()};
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
    for (bsets.GOTOP(); !bsets.ISEOF(); bsets.SKIP(1)) {
        const QString n = fieldText(bsets, "SETN");
        if (!names.contains(n))
            names << n;
    }
    // A record whose read failed reads blank: the list is not the table's.
    if (!bsets.LASTERROR().isEmpty())
        return {LOOKED::NOTREAD, bsets.LASTERROR()};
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
    return lookFor(bsets, [&](DBSERVER& s) { return fieldText(s, "SETC") == col && fieldText(s, "SETN") == stored; });
}

bool LocateSetColumn(DBSERVER& bsets, const QString& name, const QString& digit, NameCase mode, SetAccess access)
{
    return LookUpSetColumn(bsets, name, digit, mode, access).FOUND();
}

bool SetNameExists(DBSERVER& bsets, const QString& name, NameCase mode)
{
    const QString wanted = StoredText(name, SETN_WIDTH);
    for (const QString& n : SetNames(bsets))
        if (sameText(n, wanted, mode))
            return true;
    return false;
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

bool IsStandardSet(DBSERVER& bsets, const QString& name, NameCase mode)
{
    if (!LocateSetColumn(bsets, name, QStringLiteral("1"), mode))
        return false;
    return bsets.FIELDGET(QStringLiteral("SETX")).toString() == StandardSetMark();
}

int IncompleteSetSize(DBSERVER& bsets, const QString& name, NameCase mode)
{
    if (!LocateSetColumn(bsets, name, QStringLiteral("1"), mode))
        return 0;
    const double n = bsets.FIELDGET(QStringLiteral("XSIZ")).toDouble();
    return n > 0 ? static_cast<int>(n) : 0;
}

// ---------------------------------------------------------------------------
// layout.dbf

bool LocateLayoutExact(DBSERVER& layouts, const QString& foid, const QString& name)
{
    const QString id = foid.trimmed();
    const QString wanted = StoredText(name, LODE_WIDTH);
    return scanFor(layouts, [&](DBSERVER& s) {
        return fieldText(s, "FOID") == id && fieldText(s, "LODE") == wanted;
    });
}

RECORDLOOK LookUpLayoutExact(DBSERVER& layouts, const QString& foid, const QString& name)
{
    const QString id = foid.trimmed();
    const QString wanted = StoredText(name, LODE_WIDTH);
    return lookFor(layouts, [&](DBSERVER& s) { return fieldText(s, "FOID") == id && fieldText(s, "LODE") == wanted; });
}

bool LocateLayout(DBSERVER& layouts, const QString& foid, const QString& name)
{
    if (LocateLayoutExact(layouts, foid, name))
        return true;
    const QString id = foid.trimmed();
    const QString wanted = StoredText(name, LODE_WIDTH);
    return scanFor(layouts, [&](DBSERVER& s) {
        return fieldText(s, "FOID") == id && sameText(fieldText(s, "LODE"), wanted, NameCase::Ignored);
    });
}

bool IsSampleLayout(DBSERVER& layouts)
{
    return !layouts.ISEOF() && layouts.FIELDGET(QStringLiteral("XSIZ")).toDouble() == SAMPLE_LAYOUT_XSIZ;
}

bool SetLayoutFormatFilter(DBSERVER& layouts, const QString& foid)
{
    const QString id = foid.trimmed();
    return layouts.SETFILTER([id](DBSERVER& s) { return fieldText(s, "FOID") == id; });
}

bool SetFamilyFilter(DBSERVER& table, const QString& family)
{
    const QString fam = family.left(3);
    return table.SETFILTER([fam](DBSERVER& s) {
        return s.FIELDGET(QStringLiteral("FOID")).toString().left(3) == fam;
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
        if (XtraNamesSet(layouts.FIELDGET(QStringLiteral("XTRA")).toString(), oldName, mode)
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
    const QString id = foid.trimmed();
    return scanFor(formats, [&](DBSERVER& s) { return fieldText(s, "FOID") == id; });
}

RECORDLOOK LookUpFormat(DBSERVER& formats, const QString& foid)
{
    const QString id = foid.trimmed();
    return lookFor(formats, [&](DBSERVER& s) { return fieldText(s, "FOID") == id; });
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
