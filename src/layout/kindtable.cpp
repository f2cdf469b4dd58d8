/*
 * Keeps the layout-object kinds in one function-local vector. ADD fills it, and OF, ALL and
 * LETTERLIST read it. The base LAYOUTKIND gives each optional hook a neutral answer, so a kind
 * overrides only what it treats. Readers go through Filled, which soft-checks that the table holds
 * kinds. ADD reaches the storage directly, because the table is empty until its first kind is
 * added. LoadedSlotText and PictureProblems are shared helpers for the loading and for the kinds'
 * load checks.
 */
#include "layout/kindtable.h"

#include "platform/sys/softcheck.h"

#include <vector>

namespace {

// The check's result is not used: an empty table is reported and then returned as is, so OF gives
// nullptr and ALL gives an empty list.
const std::vector<const LAYOUTKIND*>& Filled(const std::vector<const LAYOUTKIND*>& table)
{
    CVD_CHECK(!table.empty(), "the table of layout-object kinds is filled at the start of the program");
    return table;
}

QString Quoted(const QString& text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

} // namespace

// A function-local static is built on first use, so the vector exists before the first ADD made
// during start-up.
std::vector<const LAYOUTKIND*>& KINDTABLE::ENTRIES()
{
    static std::vector<const LAYOUTKIND*> table;
    return table;
}

QString LAYOUTKIND::LOADEDTEXT(const OBJECTSPEC&, const QString& stored) const { return stored; }
void LAYOUTKIND::PREPARE(LAYOUTSLOTS::ENTRY&) const {}
QString LAYOUTKIND::SAVEDTEXT(const LAYOUTSLOTS::ENTRY& entry) const { return entry.TEXT; }
bool LAYOUTKIND::WRITESTEXT() const { return true; }
bool LAYOUTKIND::KEPTASSTORED(const OBJECTSPEC&) const { return false; }
QString LAYOUTKIND::DESCRIPTORFAULT(const OBJECTSPEC&) const { return {}; }

// The default derives the problems from PICTUREFILES, so a kind that only names its pictures gets
// the picture check without overriding this.
QStringList LAYOUTKIND::SLOTPROBLEMS(const OBJECTSPEC& spec, const QString& slotText, const LOADCHECKS& checks) const
{
    return PictureProblems(PICTUREFILES(spec, slotText), checks);
}

QStringList LAYOUTKIND::PICTUREFILES(const OBJECTSPEC&, const QString&) const { return {}; }
bool LAYOUTKIND::DRAWABLE(const LAYOUTSLOTS::ENTRY&) const { return true; }
bool LAYOUTKIND::ISPICTURE() const { return false; }
bool LAYOUTKIND::GIVESBACKGROUND(const OBJECTSPEC&) const { return false; }
bool LAYOUTKIND::INBACKGROUNDLAYER(const OBJECTSPEC&) const { return false; }
bool LAYOUTKIND::SHOWNINSELECTMODE(const OBJECTSPEC&) const { return false; }
bool LAYOUTKIND::DEALSBOARD(const OBJECTSPEC&) const { return false; }
bool LAYOUTKIND::PRINTSSERIAL(const OBJECTSPEC&) const { return false; }
bool LAYOUTKIND::PRINTSRANDOM(const OBJECTSPEC&) const { return false; }

// A linear search by exact, case-sensitive letter. ADD keeps the letters unique, so at most one
// kind matches.
const LAYOUTKIND* LAYOUTKINDS::OF(QChar letter)
{
    for (const LAYOUTKIND* k : Filled(KINDTABLE::ENTRIES()))
        if (k->LETTER() == letter)
            return k;
    return nullptr;
}

const LAYOUTKIND* LAYOUTKINDS::OF(const OBJECTSPEC& spec)
{
    return spec.ISBLANK() ? nullptr : OF(spec.KIND());
}

QList<const LAYOUTKIND*> LAYOUTKINDS::ALL()
{
    const std::vector<const LAYOUTKIND*>& table = Filled(KINDTABLE::ENTRIES());
    return QList<const LAYOUTKIND*>(table.begin(), table.end());
}

// Only a pointer is stored, so the kind must outlive every use of the table. With a duplicate
// letter the kind added first stays, and the later one is refused.
bool LAYOUTKINDS::ADD(const LAYOUTKIND& kind)
{
    const QChar letter = kind.LETTER();
    if (letter.isSpace() || letter.isNull())
        return false;
    std::vector<const LAYOUTKIND*>& table = KINDTABLE::ENTRIES();
    for (const LAYOUTKIND* k : table)
        if (k->LETTER() == letter)
            return false;
    table.push_back(&kind);
    return true;
}

// For example, kinds D and N give "D and N", kinds D, N and R give "D, N and R", a single kind D
// gives "D", and an empty table gives "".
QString LAYOUTKINDS::LETTERLIST()
{
    QStringList letters;
    for (const LAYOUTKIND* k : ALL())
        letters << QString(k->LETTER());
    if (letters.size() < 2)
        return letters.join(QString());
    const QString last = letters.takeLast();
    return letters.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
}

QString LoadedSlotText(const OBJECTSPEC& spec, const QString& stored)
{
    if (spec.ISBLANK())
        return QString();
    // A letter of no kind: its OT is kept as stored.
    const LAYOUTKIND* kind = LAYOUTKINDS::OF(spec);
    return kind ? kind->LOADEDTEXT(spec, stored) : stored;
}

// Without a picture check nothing is reported. Each file whose check gives a non-empty reason adds
// one sentence, e.g. a.bmp with "not found" gives: the picture "a.bmp" cannot be shown: not found.
QStringList PictureProblems(const QStringList& files, const LOADCHECKS& checks)
{
    QStringList out;
    if (!checks.PICTURE)
        return out;
    for (const QString& file : files) {
        const QString why = checks.PICTURE(file);
        if (!why.isEmpty())
            out << QStringLiteral("the picture %1 cannot be shown: %2").arg(Quoted(file), why);
    }
    return out;
}
