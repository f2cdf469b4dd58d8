#include "editor/core/layoutnames.h"

#include "layout/descriptor.h"

QString LayoutNameKey(const QString& name)
{
    return TrimBlanks(TrimBlanks(name).left(LODEWIDTH));
}

bool SameLayoutName(const QString& a, const QString& b)
{
    return LayoutNameKey(a).compare(LayoutNameKey(b), Qt::CaseInsensitive) == 0;
}

bool SaveNameMatches(const LAYOUTROW& row, const QString& cformat, const QString& name)
{
    return TrimBlanks(row.FOID) == TrimBlanks(cformat) && SameLayoutName(row.LODE, name);
}

int FindLayoutForSave(const QList<LAYOUTROW>& rows, const QString& cformat, const QString& name)
{
    for (qsizetype i = 0; i < rows.size(); ++i)
        if (SaveNameMatches(rows.at(i), cformat, name))
            return int(i);
    return -1;
}

SAVECHECK CheckSaveName(const QList<LAYOUTROW>& rows, const QString& cformat, const QString& typed)
{
    SAVECHECK out;
    out.CLAY = LayoutNameKey(typed);
    if (out.CLAY.isEmpty())
        return out;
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
    for (qsizetype i = 0; i < rows.size(); ++i)
        if (ChooserRowMatches(rows.at(i), cfor, listText))
            return int(i);
    return -1;
}

RENAMECHECK CheckRenameName(const QList<LAYOUTROW>& rows, const QString& cfor, int renamed, const QString& typed)
{
    RENAMECHECK out;
    out.CNEWNAME = LayoutNameKey(typed);
    if (out.CNEWNAME.isEmpty())
        return out;
    for (qsizetype i = 0; i < rows.size(); ++i) {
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
        if (!r.FOID.startsWith(family))
            continue;
        // The index key: both stamps at their stored width of 8.
        const QString key = r.DSTAMP.leftJustified(8, QLatin1Char(' '), true)
            + r.TSTAMP.leftJustified(8, QLatin1Char(' '), true);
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
    if (!id.isEmpty())
        for (qsizetype i = 0; i < listValues.size(); ++i)
            if (TrimBlanks(listValues.at(i)) == id)
                return int(i);
    return 0;
}

