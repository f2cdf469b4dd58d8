#include "sets/core/setmanager.h"

#include "platform/dbf/dbf.h"
#include "platform/files/files.h"
#include "platform/sys/error.h"
#include "sets/core/setdata.h"
#include "sets/core/setstore.h"
#include "tables/lookups.h"
#include "tables/tables.h"

#include <QList>

#include <algorithm>
#include <map>

namespace {

QString key(const QString& name)
{
    return StoredText(name, SETN_WIDTH);
}

bool sameName(const QString& a, const QString& b)
{
    return key(a).compare(key(b), Qt::CaseInsensitive) == 0;
}

// The records of the names that do not stand for one whole set as stored:
// five records, one of each column "1" to "5".
// A record that could not be read is held as a name of its own: what it
// bears cannot be told, and the list waits for it as for a part name.
QList<int> RecordsOfPartNames(BSETS& bsets)
{
    std::map<QString, QList<QPair<int, QString>>> byName;
    for (bsets.GOTOP(); !bsets.ISEOF(); bsets.SKIP(1)) {
        FieldReader read(bsets);
        const QString name = read.text(QStringLiteral("SETN"));
        const QString column = read.text(QStringLiteral("SETC")).trimmed();
        if (!read.isRead()) {
            byName[QStringLiteral("\n%1").arg(bsets.RECNO())].append({bsets.RECNO(), QString()});
            continue;
        }
        byName[name].append({bsets.RECNO(), column});
    }
    QList<int> part;
    for (const auto& [name, records] : byName) {
        QStringList columns;
        for (const auto& r : records)
            columns << r.second;
        columns.sort();
        if (columns != QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
                                   QStringLiteral("5")})
            for (const auto& r : records)
                part << r.first;
    }
    return part;
}

// A rename holds the set's records locked from before its first write to
// its commit; part way, its records bear two names, neither of them with
// all five columns. The records of every name that does not stand for one
// whole set are held shared (waiting for such a rename, and rolling back
// what a dead one left) and the names looked at again, until every such
// name's records are held: a set only part renamed is never listed, while a
// set whose records another workstation holds for a save is listed as it
// stands (a save does not change names). Appends are held off by the
// caller. NONE when the names can be read; RECORDS when a wait gave up or a
// lock failed (NETERR tells which), MOVING when the names kept changing.
SETWAIT HoldNamesForListing(BSETS& bsets)
{
    QList<int> held;
    for (int attempt = 0; attempt < 4; ++attempt) {
        QList<int> part = RecordsOfPartNames(bsets);
        part.removeIf([&](int r) { return held.contains(r); });
        if (part.isEmpty())
            return SETWAIT::NONE;
        if (!bsets.LOCKRECORDS(part, true))
            return SETWAIT::RECORDS;
        held.append(part);
    }
    return SETWAIT::MOVING;
}

} // namespace

QStringList FillSetList(QString* fault)
{
    QStringList list;
    auto refused = [&](const QString& why) {
        if (fault)
            *fault = why;
        return list;
    };
    std::optional<BSETS> opened;
    // A table that cannot be opened is told by the list itself, with the
    // engine's words, once for this opening: an empty list is never shown
    // for sets that could not be read.
    std::optional<ERRORCAPTURE> opening(std::in_place);
    const SETSOPEN how = OpenSetsTable(opened, true);
    const QString caught = opening->CAUSE();
    opening.reset();
    if (how == SETSOPEN::DELETING)
        return refused(QStringLiteral("another workstation is deleting a set (the table stayed in its exclusive use "
                                      "past the wait), so no set is listed; open the list again once the delete is "
                                      "done"));
    if (how != SETSOPEN::OPENED) {
        QString cause = caught;
        if (cause.isEmpty() && opened)
            cause = opened->STATUS().isEmpty() ? opened->LASTERROR() : opened->STATUS();
        cause = cause.trimmed();
        while (cause.endsWith(QLatin1Char('.')))
            cause.chop(1);
        return refused(cause.isEmpty() ? QStringLiteral("the table could not be opened, so no set is listed")
                                       : QStringLiteral("the table could not be read (%1), so no set is listed")
                                             .arg(cause));
    }
    BSETS& bsets = *opened;
    // A table without a usable set-name field lists no set; indexing it on
    // SETN would only raise the engine's error.
    if (const QString why = SetsTableFault(bsets); !why.isEmpty()) {
        bsets.CLOSE();
        return refused(why);
    }
    // The list is one snapshot between the changes of other workstations:
    // appends are held off, the records of a set part renamed are waited for
    // (HoldNamesForListing; only while a record is locked for writing
    // elsewhere can a rename be part way), then every writer is held off (a
    // unit holds the table's writer lock from before its first write to its
    // commit), in the order of the table's locks. A set being added or
    // copied is listed once it is whole, and a set being renamed as it
    // stands before the rename or once the rename is committed; never under
    // a name a rename wrote and then rolled back. The writers' hold is
    // short: usets.ntx, made again at every list, is written under it but
    // not forced to the disk, and a writer that waits goes before any list
    // that asks for the hold after it.
    NETERR(false);
    SETWAIT waited = !bsets.HOLDAPPENDS()          ? SETWAIT::APPENDS
                     : bsets.RECORDSWRITELOCKED() ? HoldNamesForListing(bsets)
                                                  : SETWAIT::NONE;
    if (waited == SETWAIT::NONE && !bsets.HOLDWRITERS())
        waited = SETWAIT::RECORDS;
    if (waited != SETWAIT::NONE) {
        const bool busy = NETERR();
        const QString why = bsets.LASTERROR();
        bsets.UNLOCK();
        bsets.CLOSE();
        if (waited == SETWAIT::MOVING)
            return refused(QStringLiteral("the names of its sets kept changing while they were read (sets being "
                                          "renamed at another workstation), so no set is listed; open the list "
                                          "again in a moment"));
        // What kept the list out, as the table's lock told it (a set being
        // changed or appended to, one waiting its turn, a record locked).
        if (busy && !why.isEmpty())
            return refused(QStringLiteral("the list gave up its wait (%1), so no set is listed; open the list again "
                                          "in a moment")
                               .arg(why));
        return refused(busy ? QStringLiteral("another workstation kept it locked past the wait, so no set is listed; "
                                             "open the list again in a moment")
                            : QStringLiteral("it could not be locked, so no set is listed (%1)").arg(why));
    }
    // A name that could not be read leaves the list not the table's: no set
    // is listed, and the list says why (a list without a set would offer
    // its name as free).
    QString unread;
    if (bsets.CREATEINDEX(DataFolder() + QStringLiteral("usets.ntx"), QStringLiteral("SETN"), true, true)) {
        // Told by the list's own reads: a name not read, or a move refused.
        bool moved = bsets.GOTOP();
        while (moved && !bsets.ISEOF() && unread.isEmpty()) {
            const FieldRead name = bsets.SETN();
            if (const QVariant* v = name.read())
                list << v->toString();
            else
                unread = name.cause();
            moved = bsets.SKIP(1);
        }
        if (!moved && unread.isEmpty())
            unread = DbMoveRefused(bsets);
    } else {
        // Without the index file the list still shows each set once.
        QStringList names;
        if (const RECORDLOOK read = ReadSetNames(bsets, names); read.NOTREAD())
            unread = read.CAUSE;
        for (const QString& n : std::as_const(names))
            list << n.leftJustified(SETN_WIDTH, QLatin1Char(' '));
    }
    bsets.UNLOCK();
    bsets.CLOSE();
    if (!unread.isEmpty()) {
        list.clear();
        QString cause = unread.trimmed();
        while (cause.endsWith(QLatin1Char('.')))
            cause.chop(1);
        return refused(QStringLiteral("the table could not be read (%1), so no set is listed").arg(cause));
    }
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

namespace {

// Opens bsets.dbf read-only for a check of a dialog and makes `look` with
// it: what the check could not read (the table not opened, a delete at
// another workstation past the wait, a record that could not be read) is
// NOTREAD with its cause, which the dialog tells; the engine's own box is
// kept back, so that it is told once.
template <typename Look>
RECORDLOOK CheckedInSetsTable(Look look)
{
    std::optional<BSETS> bsets;
    const ERRORCAPTURE checking;
    const SETSOPEN how = OpenSetsTable(bsets, true);
    if (how == SETSOPEN::DELETING)
        return {LOOKED::NOTREAD, SetsDeletingText(QStringLiteral("it could not be read"))};
    if (how != SETSOPEN::OPENED) {
        QString cause = checking.CAUSE();
        if (cause.isEmpty())
            cause = bsets->STATUS().isEmpty() ? bsets->LASTERROR() : bsets->STATUS();
        return {LOOKED::NOTREAD, cause.isEmpty() ? QStringLiteral("bsets.dbf could not be opened.") : cause};
    }
    RECORDLOOK result = look(*bsets);
    if (result.NOTREAD() && result.CAUSE.isEmpty())
        result.CAUSE = checking.CAUSE();
    bsets->CLOSE();
    return result;
}

} // namespace

RECORDLOOK LookUpStandardSetName(const QString& name)
{
    return CheckedInSetsTable([&](BSETS& bsets) { return LookUpStandardSet(bsets, name, NameCase::Ignored); });
}

SETMESSAGE StandardUnknownMessage(bool rename, const QString& cause)
{
    if (rename)
        return {QStringLiteral("Set not renamed"),
                TextWithCause(QStringLiteral("Whether this set is a Standard set could not be told from bsets.dbf; "
                                             "the set keeps its name."),
                              cause)};
    return {QStringLiteral("Set not deleted"),
            TextWithCause(QStringLiteral("Whether this set is a Standard set could not be told from bsets.dbf; "
                                         "nothing was deleted."),
                          cause)};
}

NAMECHECK CheckListName(const QStringList& list, const QString& typed)
{
    if (FindSetEntry(list, typed) > 0)
        return NAMECHECK::TAKEN;
    return typed.trimmed().isEmpty() ? NAMECHECK::EMPTY : NAMECHECK::FREE;
}

NAMECHECK CheckCopyName(const QString& typed, QString* cause)
{
    const RECORDLOOK look =
        CheckedInSetsTable([&](BSETS& bsets) { return LookUpSetName(bsets, typed, NameCase::Ignored); });
    if (look.FOUND())
        return NAMECHECK::TAKEN;
    if (typed.trimmed().isEmpty())
        return NAMECHECK::EMPTY;
    if (look.NOTREAD()) {
        if (cause)
            *cause = look.CAUSE;
        return NAMECHECK::UNREAD;
    }
    return NAMECHECK::FREE;
}

SETMESSAGE NameUncheckedMessage(const QString& cause)
{
    return {QStringLiteral("Name not checked"),
            TextWithCause(QStringLiteral("Whether a set of that name is in bsets.dbf could not be told, so the name "
                                         "was not taken."),
                          cause)};
}

bool ADDSET(const QString& name, int type, QString* told)
{
    // The add reports its own failure with the cause of its error: the
    // error box never comes up in the middle of it.
    ERRORCAPTURE writing;
    // `more`: what the unit said, after the cause of the error met.
    auto fail = [&](const QString& text, const QString& more = QString()) {
        if (told)
            *told = TextWithCause(writing.WITHCAUSE(text), more);
        return false;
    };
    std::optional<BSETS> opened;
    const SETSOPEN how = OpenSetsTable(opened, false);
    if (how == SETSOPEN::DELETING)
        return fail(SetsDeletingText(QStringLiteral("no set was added and nothing was written. Add it again once the "
                                                    "delete is done")));
    if (how != SETSOPEN::OPENED)
        return fail(QStringLiteral("The sets table bsets.dbf could not be opened; no set was added."));
    BSETS& bsets = *opened;
    if (const QString fault = SetsTableFault(bsets); !fault.isEmpty()) {
        bsets.CLOSE();
        return fail(QStringLiteral("bsets.dbf: %1; no set was added.").arg(fault));
    }
    const QString stored = key(name);
    // The five records are appended as one unit, under the append lock from
    // the first to the commit: an add that fails or is killed part-way
    // leaves no record of the set (they are cut off again, by this writer or
    // by the next opener), and a reader (HoldSetForReading) waits for it.
    bool begun;
    bool ok;
    bool undone = true;
    QString why;   // what the unit said of a begin or a roll-back that failed
    RECORDLOOK taken{LOOKED::ABSENT, QString()};
    {
        DBUNIT unit;
        begun = unit.BEGIN({{&bsets, {}}});
        if (!begun)
            why = unit.LASTERROR();
        // The name is looked for under the unit: its writer lock keeps every
        // other write that gives a set a name (an add, a copy, a rename) out
        // from here to the commit, so no other workstation finds it free
        // meanwhile, nor did one that found it free before and wrote it.
        if (begun)
            taken = LookUpSetName(bsets, stored, NameCase::Ignored);
        ok = begun && taken.STATE == LOOKED::ABSENT;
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
        if (begun && !ok) {
            undone = unit.ROLLBACK();
            if (!undone)
                why = unit.LASTERROR();
        }
    }
    // A unit that could not begin wrote nothing: the table is left alone.
    if (begun)
        bsets.COMMIT();
    bsets.CLOSE();
    if (ok)
        return true;
    if (taken.STATE != LOOKED::ABSENT) {
        const QString what = QStringLiteral("The new set was not added");
        const QString text = taken.FOUND() ? NameTakenText(what) : NameUnreadText(what, taken.CAUSE);
        return undone ? fail(text) : fail(text, why);
    }
    // A begin kept out past the wait says itself that nothing was written:
    // that is not said a second time.
    if (!begun)
        return fail(why.contains(QLatin1String("nothing was written"))
                        ? QStringLiteral("The new set could not be added to bsets.dbf.")
                        : QStringLiteral("The new set could not be added; nothing was written to bsets.dbf."),
                    why);
    if (undone)
        return fail(QStringLiteral("The new set could not be written to bsets.dbf; the table holds no record of it."));
    return fail(QStringLiteral("The new set could not be written to bsets.dbf; the records written of it are removed "
                               "when bsets.dbf is next opened."),
                why);
}

RENAMERESULT RENAMESET(const QString& oldName, const QString& newName, QString* what)
{
    auto refused = [what](RENAMERESULT result, const QString& detail) {
        if (what)
            *what = detail;
        return result;
    };
    // layout.dbf first: when the layouts cannot follow, the set keeps its name.
    LAYOUTS layouts(std::nullopt, true, false);
    if (!layouts.USED())
        return RENAMERESULT::NOLAYOUTS;
    std::optional<BSETS> opened;
    const SETSOPEN how = OpenSetsTable(opened, false);
    if (how != SETSOPEN::OPENED)
        return how == SETSOPEN::DELETING ? RENAMERESULT::DELETING : RENAMERESULT::NOSETS;
    BSETS& bsets = *opened;

    // A record that cannot be read while the set is looked up is no set
    // without records: nothing is written, with the engine's words.
    QStringList names;
    if (const RECORDLOOK read = ReadSetNames(bsets, names); read.NOTREAD())
        return refused(RENAMERESULT::FAILED, read.CAUSE);
    const std::optional<QString> stored = ResolveSetName(bsets, oldName, NameCase::Ignored, SetAccess::Write);
    if (!stored)
        return RENAMERESULT::NOTFOUND;
    // Layouts of another set spelt with other letter case keep their set.
    NameCase xtraCase = NameCase::Ignored;
    for (const QString& n : names)
        if (n != *stored && n.compare(*stored, Qt::CaseInsensitive) == 0)
            xtraCase = NameCase::Significant;

    // The records to rewrite, each locked before anything is written.
    struct REC {
        int RECNO;
        QString OLD;
        QString WHAT;   // the layout's name, or the set's column letter
        int COLUMN = 0; // the set's column (1-5)
    };
    QList<REC> setRecs;
    for (int c = 1; c <= SETCOLUMNCOUNT; ++c) {
        bsets.GOTOP();
        const RECORDLOOK look = LookUpSetColumn(bsets, *stored, QString::number(c), NameCase::Significant);
        if (look.NOTREAD())
            return refused(RENAMERESULT::FAILED, look.CAUSE);
        if (look.FOUND()) {
            const FieldRead name = bsets.SETN();
            if (!name.isRead())
                return refused(RENAMERESULT::FAILED, name.cause());
            setRecs << REC{bsets.RECNO(), *name.text(), ColumnLetter(c), c};
        }
    }
    if (setRecs.isEmpty())
        return RENAMERESULT::NOTFOUND;
    // A layout whose record cannot be read may use the set: the rename
    // would leave it naming a set that is no longer there.
    // (A move refused leaves records unread: told by its own answer.)
    QList<REC> layoutRecs;
    bool moved = layouts.GOTOP();
    for (; moved && !layouts.ISEOF(); moved = layouts.SKIP(1)) {
        FieldReader read(layouts);
        const QString xtra = read.text(QStringLiteral("XTRA"));
        const QString lode = read.text(QStringLiteral("LODE"));
        if (!read.isRead())
            return refused(RENAMERESULT::FAILED, read.cause());
        if (XtraNamesSet(xtra, *stored, xtraCase))
            layoutRecs << REC{layouts.RECNO(), xtra, lode.trimmed()};
    }
    if (!moved)
        return refused(RENAMERESULT::FAILED, DbMoveRefused(layouts));
    // A lock held elsewhere is told by what it keeps (a layout open at
    // another workstation, or the set itself being saved or read there);
    // one that cannot be taken at all, with the engine's words.
    auto lockAll = [&refused](DBSERVER& table, const QList<REC>& recs, RENAMERESULT busy) {
        for (const REC& r : recs) {
            NETERR(false);
            if (!table.RLOCK(r.RECNO))
                return NETERR() ? refused(busy, r.WHAT) : refused(RENAMERESULT::FAILED, table.LASTERROR());
        }
        return RENAMERESULT::RENAMED;
    };
    RENAMERESULT locked = lockAll(layouts, layoutRecs, RENAMERESULT::LAYOUTLOCKED);
    if (locked == RENAMERESULT::RENAMED)
        locked = lockAll(bsets, setRecs, RENAMERESULT::SETLOCKED);
    // Under the locks no other workstation changes the set's records: they
    // must still be the set's, as looked up (a rename or a delete elsewhere
    // may have come between), and the set must not be a Standard set (SETX
    // of column 1), which keeps its name whatever a dialog found before.
    if (locked == RENAMERESULT::RENAMED) {
        QList<int> byColumn(SETCOLUMNCOUNT, 0);
        for (const REC& r : setRecs)
            byColumn[r.COLUMN - 1] = r.RECNO;
        QString cause;
        switch (LookAtSetRecords(bsets, byColumn, *stored, nullptr, &cause)) {
        case RECORDSNOW::UNREAD:
            locked = refused(RENAMERESULT::FAILED, cause);
            break;
        case RECORDSNOW::GONE:
            locked = RENAMERESULT::NOTFOUND;
            break;
        case RECORDSNOW::THERE:
            if (byColumn[0] > 0) {
                const bool moved = bsets.GOTO(byColumn[0]);
                const RECORDLOOK mark = LookUpStandardMark(bsets);
                if (!moved || mark.NOTREAD())
                    locked = refused(RENAMERESULT::FAILED, mark.NOTREAD() ? mark.CAUSE : bsets.LASTERROR());
                else if (mark.FOUND())
                    locked = RENAMERESULT::STANDARD;
            }
            break;
        }
    }
    if (locked != RENAMERESULT::RENAMED) {
        layouts.UNLOCK();
        bsets.UNLOCK();
        return locked;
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
    QString why;
    RECORDLOOK taken{LOOKED::ABSENT, QString()};
    {
        DBUNIT unit;
        // layout.dbf may lie in the network folder: that folder decides.
        const bool begun = unit.BEGIN({{&bsets, setNos}, {&layouts, layoutNos}}, &layouts);
        if (!begun)
            why = unit.LASTERROR();
        // The new name is looked for under the unit: its writer lock keeps
        // every other write that gives a set a name (an add, a copy, a
        // rename) out from here to the commit, so no other workstation finds
        // it free meanwhile, nor did one that found it free before and wrote
        // it. The set's own name counts as taken, in any letter case.
        if (begun)
            taken = LookUpSetName(bsets, newName, NameCase::Ignored);
        // The cause is the words of the call that failed, never of an
        // earlier one left on a table.
        ok = begun && taken.STATE == LOOKED::ABSENT;
        if (ok && !bsets.PUTRECORDS(setChanges)) {
            ok = false;
            why = bsets.LASTERROR();
        } else if (ok && !layoutChanges.isEmpty() && !layouts.PUTRECORDS(layoutChanges)) {
            ok = false;
            why = layouts.LASTERROR();
        } else if (ok && !unit.COMMIT()) {
            ok = false;
            why = unit.LASTERROR();
        }
        // A roll-back that could not put everything back is told with the
        // refusal: its journal stays for the next opening.
        if (!ok && begun && !unit.ROLLBACK() && taken.STATE != LOOKED::ABSENT)
            why = unit.LASTERROR();
    }
    bsets.COMMIT();
    layouts.COMMIT();
    bsets.UNLOCK();
    layouts.UNLOCK();
    bsets.CLOSE();
    layouts.CLOSE();
    if (taken.FOUND())
        return refused(RENAMERESULT::TAKEN, why);
    if (taken.NOTREAD())
        return refused(RENAMERESULT::NAMEUNREAD, TextWithCause(taken.CAUSE, why));
    return ok ? RENAMERESULT::RENAMED : refused(RENAMERESULT::FAILED, why);
}

SETMESSAGE RenameFailureMessage(RENAMERESULT result, const QString& what)
{
    const QString title = QStringLiteral("Set not renamed");
    switch (result) {
    case RENAMERESULT::NOLAYOUTS:
        return {title, QStringLiteral("The layouts table layout.dbf could not be opened; the set keeps its name.")};
    case RENAMERESULT::LAYOUTLOCKED:
        if (what.isEmpty())
            return {title, QStringLiteral("A layout using this set is in use on another workstation (its record in "
                                          "layout.dbf is locked); the set keeps its name.")};
        return {title, QStringLiteral("The layout \"%1\", which uses this set, is in use on another workstation (its "
                                      "record in layout.dbf is locked); the set keeps its name.")
                           .arg(what)};
    case RENAMERESULT::SETLOCKED:
        return {title, QStringLiteral("Column %1 of this set is locked in bsets.dbf by another workstation, which is "
                                      "saving or reading the set; the set keeps its name. Rename it again once it "
                                      "is free.")
                           .arg(what)};
    case RENAMERESULT::NOSETS:
        return {title, QStringLiteral("The sets table bsets.dbf could not be opened; the set keeps its name.")};
    case RENAMERESULT::DELETING:
        return {title, SetsDeletingText(QStringLiteral("the set keeps its name. Rename it again once the delete is "
                                                       "done"))};
    case RENAMERESULT::NOTFOUND:
        return {title, QStringLiteral("The set could not be found in bsets.dbf.")};
    case RENAMERESULT::STANDARD:
        return StandardRenameMessage();
    case RENAMERESULT::TAKEN:
        return {title, TextWithCause(NameTakenText(QStringLiteral("The set keeps its name")), what)};
    case RENAMERESULT::NAMEUNREAD:
        return {title, NameUnreadText(QStringLiteral("The set keeps its name"), what)};
    case RENAMERESULT::FAILED: {
        const QString text = QStringLiteral("The new name could not be written; the set keeps its name.");
        return {title, TextWithCause(text, what)};
    }
    case RENAMERESULT::RENAMED:
        break;
    }
    return {};
}

int DELETESET(const QString& name, QString* why)
{
    auto tell = [why](const QString& text) {
        if (why)
            *why = text;
    };
    tell(QString());
    BSETS bsets(std::nullopt, false, false);
    if (!bsets.USED())
        return -1;
    // A record that cannot be read while the set's records are looked up
    // may be one of them: nothing is deleted, with the engine's words.
    QList<int> records;
    int first = 0;   // the record of column 1
    for (int c = 1; c <= SETCOLUMNCOUNT; ++c) {
        bsets.GOTOP();
        const RECORDLOOK look = LookUpSetColumn(bsets, name, QString::number(c), NameCase::Ignored, SetAccess::Write);
        if (look.NOTREAD()) {
            bsets.CLOSE();
            tell(TextWithCause(QStringLiteral("A record of bsets.dbf could not be read while the set's records were "
                                              "looked up; nothing was deleted."),
                               look.CAUSE));
            return -1;
        }
        if (look.FOUND()) {
            records << bsets.RECNO();
            if (c == 1)
                first = bsets.RECNO();
        }
    }
    // A Standard set (SETX of its column 1) is never deleted, whatever a
    // dialog found before: the table is in this delete's exclusive use, so
    // the mark read here is the one the delete would remove.
    if (first > 0) {
        const bool moved = bsets.GOTO(first);
        const RECORDLOOK mark = LookUpStandardMark(bsets);
        if (!moved || mark.NOTREAD()) {
            const QString cause = mark.NOTREAD() ? mark.CAUSE : bsets.LASTERROR();
            bsets.CLOSE();
            tell(TextWithCause(QStringLiteral("Whether the set is a Standard set could not be read from bsets.dbf; "
                                              "nothing was deleted."),
                               cause));
            return -1;
        }
        if (mark.FOUND()) {
            bsets.CLOSE();
            tell(StandardDeleteMessage().TEXT);
            return -1;
        }
    }
    // The set's records are marked deleted as one unit (a delete killed or
    // failing part-way leaves the whole set), then the table is packed,
    // which replaces it whole.
    int removed = 0;
    {
        DBUNIT unit;
        const bool begun = unit.BEGIN({{&bsets, records}});
        bool ok = begun;
        for (int r : records) {
            // A move whose write-back of the mark before failed says false.
            ok = ok && bsets.GOTO(r) && bsets.DELETE();
            if (ok)
                ++removed;
        }
        const bool marked = ok;
        ok = ok && unit.COMMIT();
        if (!ok) {
            const QString cause = !begun ? unit.LASTERROR() : marked ? unit.LASTERROR() : bsets.LASTERROR();
            if (!begun) {
                tell(TextWithCause(QStringLiteral("Nothing was written to bsets.dbf; the set keeps all its columns."),
                                   cause));
            } else if (unit.ROLLBACK()) {
                // A journal that could not be removed after the roll-back
                // is told as the unit tells it.
                const QString after =
                    unit.LASTROLLBACK() == DBUNIT::ROLLEDBACK::JOURNALSTAYS ? unit.LASTERROR() : QString();
                tell(TextWithCause(TextWithCause(QStringLiteral("The delete marks could not be written to bsets.dbf "
                                                                "and were taken back; the set keeps all its columns."),
                                                 cause),
                                   after));
            } else {
                tell(TextWithCause(TextWithCause(QStringLiteral("The delete marks could not be written to bsets.dbf, "
                                                                "nor taken back here; the next opening of bsets.dbf "
                                                                "takes them back."),
                                                 cause),
                                   unit.LASTERROR()));
            }
            bsets.CLOSE();
            return -1;
        }
    }
    // The delete is done (its marks are on the disk): a pack that fails
    // leaves the set deleted, its records marked so in the file until the
    // table is packed again. One stopped past its last point of return is
    // finished by the next opening of the table (with a memo file, by its
    // journal; without one the table stands whole, packed or not). What the
    // pack meets is told once, in the message of the delete (a warning: the
    // delete is done), never also as the engine's error box, whose answer
    // could end the program.
    {
        const ERRORCAPTURE packing;
        bool memo = false;
        for (const DBSTRUCTROW& f : bsets.DBSTRUCT())
            memo = memo || f.TYPE == QLatin1Char('M');
        if (!bsets.PACK()) {
            const QString cause = !bsets.LASTERROR().isEmpty() ? bsets.LASTERROR() : packing.CAUSE();
            // The pack's new files in place, and only the table's own
            // opening of them again failed (the memo file's): the next
            // opening of bsets.dbf finds the set's records out of the file.
            bool reopenFailed = false;
            for (const ERRORINFO& e : packing.ERRORS())
                reopenFailed = reopenFailed
                               || (e.OPERATION == QLatin1String("OPEN") && e.FUNCNAME == QLatin1String("DBSERVER:PACK"));
            if (reopenFailed && !bsets.LASTWRITE().UNFINISHED)
                tell(TextWithCause(QStringLiteral("The set was deleted and bsets.dbf was packed, which took the set's "
                                                  "records out of the file, but its memo file could not be opened "
                                                  "again after the pack."),
                                   cause));
            else if (!bsets.LASTWRITE().UNFINISHED)
                tell(TextWithCause(QStringLiteral("The set was deleted, but bsets.dbf could not be packed: its records "
                                                  "stay in the file, marked deleted."),
                                   cause));
            else if (memo)
                tell(TextWithCause(QStringLiteral("The set was deleted, but the pack of bsets.dbf was not finished "
                                                  "here: the next opening of bsets.dbf finishes it, which takes the "
                                                  "set's records out of the file."),
                                   cause));
            else
                tell(TextWithCause(QStringLiteral("The set was deleted, but whether bsets.dbf was packed cannot be "
                                                  "told: the set's records are out of the file or stay in it, marked "
                                                  "deleted, and the next opening of bsets.dbf shows which."),
                                   cause));
        } else if (!bsets.COMMIT()) {
            tell(TextWithCause(QStringLiteral("The set was deleted, but the packed bsets.dbf could not be flushed to "
                                              "the disk."),
                               !bsets.LASTERROR().isEmpty() ? bsets.LASTERROR() : packing.CAUSE()));
        }
        bsets.CLOSE();
        // A pack whose new table is in place but not proven on the disk.
        if (why && why->isEmpty() && !packing.CAUSE().isEmpty())
            tell(TextWithCause(QStringLiteral("The set was deleted."), packing.CAUSE()));
    }
    return removed;
}

SETMESSAGE DeleteFailureMessage(const QString& why)
{
    if (why == StandardDeleteMessage().TEXT)
        return StandardDeleteMessage();
    const QString title = QStringLiteral("Set not deleted");
    if (why.isEmpty())
        return {title, QStringLiteral("The sets table bsets.dbf is in use and could not be opened for deleting.")};
    return {title, QStringLiteral("The set could not be deleted. ") + why};
}

SETMESSAGE DeletePackMessage(const QString& why)
{
    return {QStringLiteral("Set deleted"), why};
}
