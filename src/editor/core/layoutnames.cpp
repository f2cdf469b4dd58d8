/*
 * Applies the layout-name rules to rows of layout.dbf handed in by the window, and keeps no state
 * of its own. Every typed or stored name is reduced to LayoutNameKey and compared without regard
 * to case. Among the rows that match, FirstMatchExactFirst prefers the one whose stored name has
 * the key's own letter case. The save dialog goes through CheckSaveName, the chooser through
 * FindChooserLayout and CheckRenameName, and its preselection through NewestLayoutOfFamily and
 * PreselectFormat. Results are indexes into the list given, -1 for none, and UnlistedLayoutsText
 * words the rows the chooser cannot list.
 */
#include "editor/core/layoutnames.h"

#include "editor/core/opening.h"
#include "layout/descriptor.h"

#include <QHash>
#include <QStringList>

QString LayoutNameKey(const QString& name)
{
    // Blanks are trimmed before and after the cut. Leading blanks therefore use up none of the 40
    // characters, and a cut that ends in blanks drops them.
    return TrimBlanks(TrimBlanks(name).left(LODEWIDTH));
}

bool SameLayoutName(const QString& a, const QString& b)
{
    // Example: "Invoice " and "INVOICE" give the keys "Invoice" and "INVOICE", which are equal
    // without regard to case.
    return LayoutNameKey(a).compare(LayoutNameKey(b), Qt::CaseInsensitive) == 0;
}

bool SaveNameMatches(const LAYOUTROW& row, const QString& cformat, const QString& name)
{
    return TrimBlanks(row.FOID) == TrimBlanks(cformat) && SameLayoutName(row.LODE, name);
}

namespace {

// The first row that `matches`, a row whose stored name has the key's own
// letter case preferred, as layout.dbf's look-up for a write prefers it
// (tables/lookups.h): the dialogs ask about the record the write finds.
template <typename Matches>
int FirstMatchExactFirst(const QList<LAYOUTROW>& rows, const QString& name, Matches matches)
{
    // Each trimmed stored name is compared with the key in its letter case. Example: rows
    // "invoice" at 0 and "Invoice" at 2 with the name "Invoice" give 2. Without a match in that
    // letter case, the first match, 0, is returned.
    const QString key = LayoutNameKey(name);
    int first = -1;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (!matches(rows.at(i)))
            continue;
        if (TrimBlanks(rows.at(i).LODE) == key)
            return int(i);
        if (first < 0)
            first = int(i);
    }
    return first;
}

} // namespace

int FindLayoutForSave(const QList<LAYOUTROW>& rows, const QString& cformat, const QString& name)
{
    return FirstMatchExactFirst(rows, name, [&](const LAYOUTROW& row) { return SaveNameMatches(row, cformat, name); });
}

SAVECHECK CheckSaveName(const QList<LAYOUTROW>& rows, const QString& cformat, const QString& typed)
{
    SAVECHECK out;
    // A blank key leaves RESULT BLANK and ROW -1, with no look-up.
    out.CLAY = LayoutNameKey(typed);
    if (out.CLAY.isEmpty())
        return out;
    // The key, not the typed text, is looked for, so the dialog asks about the name that will be
    // written.
    out.ROW = FindLayoutForSave(rows, cformat, out.CLAY);
    if (out.ROW < 0)
        out.RESULT = SAVENAME::NEW;
    else
        out.RESULT = IsSampleLayout(rows.at(out.ROW).XSIZ) ? SAVENAME::SAMPLE : SAVENAME::OVERWRITE;
    return out;
}

bool ChooserRowMatches(const LAYOUTROW& row, const QString& cfor, const QString& listText)
{
    return TrimBlanks(row.FOID) == TrimBlanks(cfor) && SameLayoutName(row.LODE, listText);
}

int FindChooserLayout(const QList<LAYOUTROW>& rows, const QString& cfor, const QString& listText)
{
    return FirstMatchExactFirst(rows, listText,
                                [&](const LAYOUTROW& row) { return ChooserRowMatches(row, cfor, listText); });
}

RENAMECHECK CheckRenameName(const QList<LAYOUTROW>& rows, const QString& cfor, int renamed, const QString& typed)
{
    RENAMECHECK out;
    out.CNEWNAME = LayoutNameKey(typed);
    if (out.CNEWNAME.isEmpty())
        return out;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        // The renamed row itself is skipped, so its own name in other capitals is not a duplicate.
        // Any other row of the format with the same key is.
        if (int(i) == renamed)
            continue;
        if (ChooserRowMatches(rows.at(i), cfor, out.CNEWNAME)) {
            out.RESULT = RENAMENAME::DUPLICATE;
            return out;
        }
    }
    out.RESULT = RENAMENAME::ACCEPTED;
    return out;
}

QString SampleRefusalText(bool deleting)
{
    return deleting ? QStringLiteral("This SAMPLE layout can not be deleted.")
                    : QStringLiteral("This SAMPLE layout can not be renamed.");
}

int NewestLayoutOfFamily(const QList<LAYOUTROW>& rows, const QString& family)
{
    int best = -1;
    QString bestKey;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const LAYOUTROW& r = rows.at(i);
        // The family is tested as a prefix of the untrimmed stored FOID.
        if (!r.FOID.startsWith(family))
            continue;
        // The index key: both stamps at their stored width of 8.
        const QString key = r.DSTAMP.leftJustified(8, QLatin1Char(' '), true)
            + r.TSTAMP.leftJustified(8, QLatin1Char(' '), true);
        // With >=, a later row with an equal key replaces the earlier one, so among equal stamps
        // the row stored last wins. The truncating leftJustified cuts a stamp longer than 8.
        if (best < 0 || key >= bestKey) {
            best = int(i);
            bestKey = key;
        }
    }
    return best;
}

int PreselectFormat(const QList<QString>& listValues, const QString& foid)
{
    if (listValues.isEmpty())
        return -1;
    const QString id = TrimBlanks(foid);
    // A blank id skips the search, and the first value is preselected.
    if (!id.isEmpty())
        for (qsizetype i = 0; i < listValues.size(); ++i)
            if (TrimBlanks(listValues.at(i)) == id)
                return int(i);
    return 0;
}


QString UnlistedLayoutsText(const QList<LAYOUTROW>& rows, const QString& family, const QList<QString>* formatIds)
{
    QStringList listed;
    if (formatIds)
        for (const QString& id : *formatIds)
            listed << TrimBlanks(id);
    // Format by format, in the order the table first names them; a format
    // of no family is marked so.
    QStringList formats;
    QStringList noFamily;
    QHash<QString, QStringList> names;
    int missing = 0;
    for (const LAYOUTROW& r : rows) {
        const QString foid = TrimBlanks(r.FOID);
        // A row of no chooser family is counted whether or not formatIds was given. A row whose
        // first three characters match the family's is counted only when the ids were given and
        // lack its trimmed format. Every other row is passed over.
        if (!IsChooserFamily(r.FOID)) {
            if (!noFamily.contains(foid))
                noFamily << foid;
        } else if (formatIds && r.FOID.left(3) == family.left(3) && !listed.contains(foid)) {
            ++missing;
        } else {
            continue;
        }
        if (!names.contains(foid))
            formats << foid;
        // Each counted row adds its quoted key under its trimmed format. A format enters formats
        // only while names holds no list for it, which keeps the order of first appearance.
        names[foid] << QLatin1Char('"') + LayoutNameKey(r.LODE) + QLatin1Char('"');
    }
    int familyless = 0;
    for (const QString& foid : noFamily)
        familyless += int(names.value(foid).size());
    const int count = missing + familyless;
    if (count == 0)
        return QString();
    const QString notListed = QStringLiteral("is not in formats.dbf");
    const QString noFamilyOf = QStringLiteral("in no family of the layout chooser");
    // The clause follows the counts: missing rows alone give "is not in formats.dbf", no-family
    // rows alone give "is in no family…", and both join the two with "or".
    const QString whose = familyless == 0 ? notListed
                          : missing == 0  ? QStringLiteral("is ") + noFamilyOf
                                          : notListed + QStringLiteral(" or ") + noFamilyOf;
    constexpr int shownNames = 5;
    QStringList lines;
    lines << (count == 1 ? QStringLiteral("layout.dbf holds 1 layout whose sheet format %1:").arg(whose)
                         : QStringLiteral("layout.dbf holds %1 layouts whose sheet format %2:").arg(count).arg(whose));
    for (const QString& foid : formats) {
        const QStringList& of = names.value(foid);
        QString line = QStringLiteral("format ") + (foid.isEmpty() ? QStringLiteral("(blank)") : foid);
        if (noFamily.contains(foid))
            line += QStringLiteral(" (no family)");
        line += QStringLiteral(": ") + of.mid(0, shownNames).join(QStringLiteral(", "));
        // Example: a format with 7 layouts shows five names and " and 2 more".
        if (of.size() > shownNames)
            line += QStringLiteral(" and %1 more").arg(of.size() - shownNames);
        lines << line;
    }
    // What keeps them out of the lists, in one sentence for each cause.
    const QString missingCause = QStringLiteral("cannot be listed or opened until %1 added again.");
    const QString familyCause =
        QStringLiteral("cannot be listed or opened: the chooser offers the families BI1 to BI5 only.");
    const QString theirs = QStringLiteral("their formats are");
    // Each kind of row present gets one cause sentence. When only one kind is present, the
    // sentence opens with "It" or "They" by its count.
    if (missing > 0 && familyless > 0) {
        lines << QStringLiteral("Those of a format not in formats.dbf ") + missingCause.arg(theirs);
        lines << QStringLiteral("Those of no family ") + familyCause;
    } else if (missing > 0) {
        lines << (missing == 1 ? QStringLiteral("It ") + missingCause.arg(QStringLiteral("its format is"))
                               : QStringLiteral("They ") + missingCause.arg(theirs));
    } else {
        lines << (familyless == 1 ? QStringLiteral("It ") : QStringLiteral("They ")) + familyCause;
    }
    return lines.join(QLatin1Char('\n'));
}
