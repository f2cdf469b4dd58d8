/*
 * Checks a layout record's slot descriptors and slot texts before the window builds controls, then
 * turns what it found into one message. DescriptorFault judges a single descriptor in a fixed
 * order: kind letter, the four geometry numbers, the kind's own check, then area.
 * LayoutSlotProblems runs that check over all 42 slots and, for each descriptor that passes, asks
 * its kind for further problems with the text the loading will keep. LoadProblemsText and
 * LoadProblemsTitle then format the gathered list.
 */
#include "editor/core/loadcheck.h"

#include <QRegularExpression>

namespace {

// A number field of a descriptor: blanks, an optional sign, digits, blanks.
bool ReadableNumber(const QString& columns)
{
    // At least one digit is required, so "  -12" matches, while an all-blank field or "12a" fails.
    // The pattern is static and built once.
    static const QRegularExpression number(QStringLiteral("^ *[+-]?[0-9]+ *$"));
    return number.match(columns).hasMatch();
}

QString Shown(const QString& text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

} // namespace

QString DescriptorFault(const OBJECTSPEC& spec)
{
    // A blank descriptor is a free slot, not a fault.
    if (spec.ISBLANK())
        return {};
    const LAYOUTKIND* kind = LAYOUTKINDS::OF(spec);
    // An unknown kind returns before the geometry check; the caller marks this fault UNKNOWNKIND.
    if (!kind)
        return QStringLiteral("the object kind %1 (column 80) is none of %2; the object is not shown; "
                              "kept as stored")
            .arg(Shown(spec.KIND()), LAYOUTKINDS::LETTERLIST());
    static const char* const names[] = {"left edge", "bottom edge", "width", "height"};
    // Field i starts at column 52 + 5i: i = 2 (width) reads columns 62-66, i = 3 (height) reads
    // 67-71.
    for (int i = 0; i < 4; ++i) {
        const QString columns = spec.COLUMNS(52 + 5 * i, 5);
        if (!ReadableNumber(columns))
            return QStringLiteral("the %1 %2 (columns %3-%4) is not a number; the object is left out")
                .arg(QLatin1String(names[i]), Shown(columns))
                .arg(52 + 5 * i)
                .arg(56 + 5 * i);
    }
    // The kind's own check runs only once the geometry is known to be readable.
    const QString own = kind->DESCRIPTORFAULT(spec);
    if (!own.isEmpty())
        return own;
    // These are the width and height columns, already checked as numbers above; zero or a negative
    // value fails.
    if (spec.NUMBER(62, 5) <= 0 || spec.NUMBER(67, 5) <= 0)
        return QStringLiteral("the size %1 x %2 has no area; the object is left out")
            .arg(spec.NUMBER(62, 5))
            .arg(spec.NUMBER(67, 5));
    return {};
}

QList<LOADPROBLEM> LayoutSlotProblems(const LAYOUTFIELDS& fields,
                                      const std::function<QString(const QString& file)>& pictureFault,
                                      const std::function<QString(const QString& text)>& richFault)
{
    const LOADCHECKS checks{pictureFault, richFault};
    QList<LOADPROBLEM> out;
    for (int n = 1; n <= LAYOUTSLOTS::COUNT; ++n) {
        // A list shorter than 42 reads the missing entries as empty strings.
        const OBJECTSPEC spec(fields.OB.value(n - 1));
        const QString fault = DescriptorFault(spec);
        if (!fault.isEmpty()) {
            // UNKNOWNKIND is set exactly when the fault came from a missing kind. A faulty slot
            // gets no further checks.
            out << LOADPROBLEM{n, fault, !LAYOUTKINDS::OF(spec)};
            continue;
        }
        const LAYOUTKIND* kind = LAYOUTKINDS::OF(spec);
        // Only a blank descriptor reaches here without a kind, so free slots are skipped.
        if (!kind)
            continue;
        // The kind is checked against the text as the loading keeps it, trimmed by kind.
        const QString text = LoadedSlotText(spec, fields.OT.value(n - 1));
        for (const QString& why : kind->SLOTPROBLEMS(spec, text, checks))
            out << LOADPROBLEM{n, why};
    }
    return out;
}

QString LoadProblemsText(const QString& table, const QString& record, const QList<LOADPROBLEM>& problems)
{
    QStringList lines;
    lines << QStringLiteral("%1, %2:").arg(table, record);
    for (const LOADPROBLEM& p : problems)
        lines << (p.SLOT > 0 ? QStringLiteral("Slot %1: %2.").arg(p.SLOT).arg(p.WHAT)
                             : p.WHAT.left(1).toUpper() + p.WHAT.mid(1) + QLatin1Char('.'));
    return lines.join(QLatin1Char('\n'));
}

QString LoadProblemsTitle(const QList<LOADPROBLEM>& problems)
{
    // One damaged problem is enough for "Damaged table". An empty list falls through to the plural
    // title.
    for (const LOADPROBLEM& p : problems)
        if (!p.UNKNOWNKIND)
            return QStringLiteral("Damaged table");
    return problems.size() == 1 ? QStringLiteral("Object not shown") : QStringLiteral("Objects not shown");
}
