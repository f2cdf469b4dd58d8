#include "sets/core/setmanager.h"

#include "platform/dbf/dbf.h"
#include "platform/files/files.h"
#include "platform/sys/error.h"
#include "sets/core/setdata.h"
#include "tables/lookups.h"
#include "tables/tables.h"

#include <QList>

#include <algorithm>

namespace {

QString key(const QString& name)
{
    return StoredText(name, SETN_WIDTH);
}

bool sameName(const QString& a, const QString& b)
{
    return key(a).compare(key(b), Qt::CaseInsensitive) == 0;
}

} // namespace

QStringList FillSetList(QString* fault)
{
    QStringList list;
    BSETS bsets;
    if (!bsets.USED())
        return list;
    // A table without a usable set-name field lists no set; indexing it on
    // SETN would only raise the engine's error.
    if (const QString why = SetsTableFault(bsets); !why.isEmpty()) {
        if (fault)
            *fault = why;
        bsets.CLOSE();
        return list;
    }
    // A set being added or copied is listed once it is whole: its unit is
    // waited for, and none is appended while the list is read.
    bsets.HOLDAPPENDS();
    bsets.GOTOP();
    if (bsets.CREATEINDEX(DataFolder() + QStringLiteral("usets.ntx"), QStringLiteral("SETN"), true)) {
        for (bsets.GOTOP(); !bsets.ISEOF(); bsets.SKIP(1))
            list << bsets.SETN();
    } else {
        // Without the index file the list still shows each set once.
        for (const QString& n : SetNames(bsets))
            list << n.leftJustified(SETN_WIDTH, QLatin1Char(' '));
    }
    bsets.CLOSE();
    return list;
}

QStringList SortedSetList(const QStringList& names)
{
    QStringList sorted = names;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return sorted;
}

int FindSetEntry(const QStringList& list, const QString& name)
{
    for (int i = 0; i < list.size(); ++i)
        if (sameName(list[i], name))
            return i + 1;
    return 0;
}

int InitialSetEntry(const QStringList& list, const QString& current)
{
    if (list.isEmpty())
        return 0;
    const int found = current.trimmed().isEmpty() ? 0 : FindSetEntry(list, current);
    return found > 0 ? found : 1;
}

SETMESSAGE SetsTableFaultMessage(const QString& fault)
{
    return {QStringLiteral("Select bingo set"), QStringLiteral("bsets.dbf: %1.").arg(fault)};
}

SETMESSAGE CloseLayoutsMessage()
{
    return {QStringLiteral("Close any open bingo card layout."),
            QStringLiteral("You must close any open bingo card layout prior to renaming a bingo set.")};
}

SETMESSAGE StandardRenameMessage()
{
    return {QStringLiteral("This action is not permitted"), QStringLiteral("This Standard set can not be renamed.")};
}

SETMESSAGE StandardDeleteMessage()
{
    return {QStringLiteral("This action is not permitted"), QStringLiteral("This Standard set can not be deleted.")};
}

SETMESSAGE DeleteQuestion()
{
    return {QStringLiteral("Delete the selected set?"), QStringLiteral("The set selected will be permanently deleted")};
}

SETMESSAGE DuplicateNameMessage()
{
    return {QStringLiteral("A set with that name already exists."), QStringLiteral("Please enter a different name.")};
}

bool IsStandardSetName(const QString& name)
{
    BSETS bsets(std::nullopt, true, true);
    const bool standard = bsets.USED() && IsStandardSet(bsets, name, NameCase::Ignored);
    bsets.CLOSE();
    return standard;
}

NAMECHECK CheckListName(const QStringList& list, const QString& typed)
{
    if (FindSetEntry(list, typed) > 0)
        return NAMECHECK::TAKEN;
    return typed.trimmed().isEmpty() ? NAMECHECK::EMPTY : NAMECHECK::FREE;
}

NAMECHECK CheckCopyName(const QString& typed)
{
    BSETS bsets(std::nullopt, true, true);
    const bool taken = bsets.USED() && SetNameExists(bsets, typed, NameCase::Ignored);
    bsets.CLOSE();
    if (taken)
        return NAMECHECK::TAKEN;
    return typed.trimmed().isEmpty() ? NAMECHECK::EMPTY : NAMECHECK::FREE;
}

bool ADDSET(const QString& name, int type, QString* told)
{
    // The add reports its own failure with the cause of its error: the
    // error box never comes up in the middle of it.
    ERRORCAPTURE writing;
    auto fail = [&](const QString& text) {
        if (told)
            *told = writing.WITHCAUSE(text);
        return false;
    };
    BSETS bsets;
    if (!bsets.USED())
        return fail(QStringLiteral("The sets table bsets.dbf could not be opened; no set was added."));
    if (const QString fault = SetsTableFault(bsets); !fault.isEmpty()) {
        bsets.CLOSE();
        return fail(QStringLiteral("bsets.dbf: %1; no set was added.").arg(fault));
    }
    const QString stored = key(name);
    // The five records are appended as one unit, under the append lock from
    // the first to the commit: an add that fails or is killed part-way
    // leaves no record of the set (they are cut off again, by this writer or
    // by the next opener), and a reader (HoldSetForReading) waits for it.
    bool ok;
    bool undone = true;
    {
        DBUNIT unit;
        ok = unit.BEGIN({{&bsets, {}}});
        for (int k = 1; k <= SETCOLUMNCOUNT && ok; ++k) {
            ok = bsets.APPEND() && bsets.SETN(stored) && bsets.SETC(QString::number(k))
                 && bsets.THD(HeaderTextSpec()) && bsets.TTH(ColumnLetter(k));
            for (int i = 1; i <= 15 && ok; ++i) {
                const QString to = QStringLiteral("TO") + QString::number(i);
                const QString im = QStringLiteral("IM") + QString::number(i);
                switch (type) {
                case TEXTONLY:
                    ok = bsets.FIELDPUT(to, TextOnlyItemSpec());
                    break;
                case IMAGESONLY:
                    ok = bsets.FIELDPUT(im, FullBoxImageSpec());
                    break;
                case TEXTANDIMAGES:
                    ok = bsets.FIELDPUT(im, UpperImageSpec()) && bsets.FIELDPUT(to, CaptionTextSpec());
                    break;
                default:
                    break;
                }
            }
        }
        ok = ok && unit.COMMIT();
        if (!ok)
            undone = unit.ROLLBACK();
    }
    bsets.COMMIT();
    bsets.CLOSE();
    if (!ok && undone)
        return fail(QStringLiteral("The new set could not be written to bsets.dbf; the table holds no record of it."));
    if (!ok)
        return fail(QStringLiteral("The new set could not be written to bsets.dbf; the records written of it are "
                                   "removed when bsets.dbf is next opened."));
    return true;
}

RENAMERESULT RENAMESET(const QString& oldName, const QString& newName)
{
    // layout.dbf first: when the layouts cannot follow, the set keeps its name.
    LAYOUTS layouts(std::nullopt, true, false);
    if (!layouts.USED())
        return RENAMERESULT::NOLAYOUTS;
    BSETS bsets(std::nullopt, true, false);
    if (!bsets.USED())
        return RENAMERESULT::NOSETS;

    const std::optional<QString> stored = ResolveSetName(bsets, oldName, NameCase::Ignored, SetAccess::Write);
    if (!stored)
        return RENAMERESULT::NOTFOUND;
    // Layouts of another set spelt with other letter case keep their set.
    NameCase xtraCase = NameCase::Ignored;
    for (const QString& n : SetNames(bsets))
        if (n != *stored && n.compare(*stored, Qt::CaseInsensitive) == 0)
            xtraCase = NameCase::Significant;

    // The records to rewrite, each locked before anything is written.
    struct REC {
        int RECNO;
        QString OLD;
    };
    QList<REC> setRecs;
    for (int c = 1; c <= SETCOLUMNCOUNT; ++c) {
        bsets.GOTOP();
        if (LocateSetColumn(bsets, *stored, QString::number(c), NameCase::Significant))
            setRecs << REC{bsets.RECNO(), bsets.SETN()};
    }
    if (setRecs.isEmpty())
        return RENAMERESULT::NOTFOUND;
    QList<REC> layoutRecs;
    for (layouts.GOTOP(); !layouts.ISEOF(); layouts.SKIP(1))
        if (XtraNamesSet(layouts.XTRA(), *stored, xtraCase))
            layoutRecs << REC{layouts.RECNO(), layouts.XTRA()};
    for (const REC& r : layoutRecs)
        if (!layouts.RLOCK(r.RECNO)) {
            layouts.UNLOCK();
            return RENAMERESULT::LOCKED;
        }
    for (const REC& r : setRecs)
        if (!bsets.RLOCK(r.RECNO)) {
            layouts.UNLOCK();
            bsets.UNLOCK();
            return RENAMERESULT::LOCKED;
        }

    // The set's records and its layouts' records change as one unit: a
    // rename that fails or is killed part-way leaves every one of them with
    // the old name (rolled back by this writer or the next opener of either
    // table).
    const QString value = key(newName);
    DBSERVER::RECORDCHANGES setChanges, layoutChanges;
    QList<int> setNos, layoutNos;
    for (const REC& r : setRecs) {
        setChanges.append({r.RECNO, {{QStringLiteral("SETN"), value}}});
        setNos << r.RECNO;
    }
    for (const REC& r : layoutRecs) {
        layoutChanges.append({r.RECNO, {{QStringLiteral("XTRA"), value}}});
        layoutNos << r.RECNO;
    }
    bool ok;
    {
        DBUNIT unit;
        ok = unit.BEGIN({{&bsets, setNos}, {&layouts, layoutNos}}) && bsets.PUTRECORDS(setChanges)
             && (layoutChanges.isEmpty() || layouts.PUTRECORDS(layoutChanges)) && unit.COMMIT();
        if (!ok)
            unit.ROLLBACK();
    }
    bsets.COMMIT();
    layouts.COMMIT();
    bsets.UNLOCK();
    layouts.UNLOCK();
    bsets.CLOSE();
    layouts.CLOSE();
    return ok ? RENAMERESULT::RENAMED : RENAMERESULT::FAILED;
}

SETMESSAGE RenameFailureMessage(RENAMERESULT result)
{
    const QString title = QStringLiteral("Set not renamed");
    switch (result) {
    case RENAMERESULT::NOLAYOUTS:
        return {title, QStringLiteral("The layouts table layout.dbf could not be opened; the set keeps its name.")};
    case RENAMERESULT::LOCKED:
        return {title, QStringLiteral("A layout using this set is in use on another workstation; the set keeps its name.")};
    case RENAMERESULT::NOSETS:
        return {title, QStringLiteral("The sets table bsets.dbf could not be opened; the set keeps its name.")};
    case RENAMERESULT::NOTFOUND:
        return {title, QStringLiteral("The set could not be found in bsets.dbf.")};
    case RENAMERESULT::FAILED:
        return {title, QStringLiteral("The new name could not be written; the set keeps its name.")};
    case RENAMERESULT::RENAMED:
        break;
    }
    return {};
}

int DELETESET(const QString& name)
{
    BSETS bsets(std::nullopt, false, false);
    if (!bsets.USED())
        return -1;
    QList<int> records;
    for (int c = 1; c <= SETCOLUMNCOUNT; ++c) {
        bsets.GOTOP();
        if (LocateSetColumn(bsets, name, QString::number(c), NameCase::Ignored, SetAccess::Write))
            records << bsets.RECNO();
    }
    // The set's records are marked deleted as one unit (a delete killed
    // part-way leaves the whole set), then the table is packed, which
    // replaces it whole.
    int removed = 0;
    {
        DBUNIT unit;
        bool ok = unit.BEGIN({{&bsets, records}});
        for (int r : records)
            if (ok && bsets.GOTO(r) && bsets.DELETE())
                ++removed;
        ok = ok && removed == records.size() && unit.COMMIT();
        if (!ok) {
            unit.ROLLBACK();
            bsets.CLOSE();
            return -1;
        }
    }
    bsets.PACK();
    bsets.COMMIT();
    bsets.CLOSE();
    return removed;
}

SETMESSAGE DeleteFailureMessage()
{
    return {QStringLiteral("Set not deleted"),
            QStringLiteral("The sets table bsets.dbf is in use and could not be opened for deleting.")};
}
