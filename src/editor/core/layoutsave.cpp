#include "editor/core/layoutsave.h"

#include "layout/descriptor.h"
#include "platform/sys/error.h"
#include "tables/lookups.h"
#include "tables/tables.h"

#include <QStringList>

namespace {

// The engine's words ended as a sentence.
QString Sentence(const QString& text)
{
    const QString t = text.trimmed();
    return t.endsWith(QLatin1Char('.')) ? t : t + QLatin1Char('.');
}

// The record a look found (0: none).
int FoundRecno(const RECORDLOOK& look, const DBSERVER& layouts)
{
    return look.FOUND() ? layouts.RECNO() : 0;
}

// Why the write refuses a layout that is not the one the save dialog asked
// about (`asked`, 0: a name no layout of the format had), now that the look
// found `found` (0: none); empty when it is that one.
QString NotAskedText(const QString& key, int asked, int found)
{
    if (found == asked)
        return {};
    if (asked == 0)
        return QStringLiteral("Another layout has been given the name \"%1\" since the name was checked (saved or "
                              "renamed at another workstation or in another window). It was not written over, and "
                              "nothing was written; save again to be asked whether to overwrite it.")
            .arg(key);
    if (found == 0)
        return QStringLiteral("The layout \"%1\" that was to be overwritten has been renamed or deleted since the "
                              "name was checked (at another workstation or in another window). Nothing was written; "
                              "save again to choose a name.")
            .arg(key);
    return QStringLiteral("The layout named \"%1\" in layout.dbf is not the one that was to be overwritten: layouts "
                          "have been saved, renamed or deleted since the name was checked (at another workstation or "
                          "in another window). Nothing was written; save again to be asked anew.")
        .arg(key);
}

QString NotReadText(const QString& key, const QString& cause)
{
    return TextWithCause(QStringLiteral("The layouts in layout.dbf could not all be read, so whether a layout of "
                                        "this format is named \"%1\" cannot be told. Nothing was written.")
                             .arg(key),
                         cause);
}

} // namespace

QString WriteLayoutRecord(LAYOUTS& layouts, const QString& format, const QString& key,
                          const DBSERVER::FIELDVALUES& values, int heldRecno, int askedRecno, int* recno)
{
    // The record of the name as the table holds it before the change: the
    // one to lock and to name in the change. A record that cannot be read
    // may be the layout, or a SAMPLE: no record is taken for absent. The
    // record the caller holds locked, when it is the one asked about, needs
    // no look before the change: the look under the lock decides.
    int at = heldRecno;
    if (heldRecno <= 0 || askedRecno != heldRecno) {
        const RECORDLOOK first = LookUpLayoutToWrite(layouts, format, key);
        if (first.NOTREAD())
            return NotReadText(key, first.CAUSE);
        at = FoundRecno(first, layouts);
        if (const QString other = NotAskedText(key, askedRecno, at); !other.isEmpty())
            return other;
    }
    // A record the caller does not hold (another layout's, or in a
    // view-only window its own) is overwritten only under its lock.
    // A lock held elsewhere is the layout open there; a lock call that
    // failed is told with its cause.
    if (at != 0 && at != heldRecno) {
        NETERR(false);
        if (!layouts.RLOCK(at))
            return NETERR() ? QStringLiteral("Another workstation has the layout \"") + key
                                  + QStringLiteral("\" open; it can not be overwritten now.")
                            : TextWithCause(QStringLiteral("The record of the layout \"%1\" in layout.dbf could not "
                                                           "be locked, so it was not overwritten; nothing was written.")
                                                .arg(key),
                                            layouts.LASTERROR());
    }

    // The change holds layout.dbf's writer lock (and, appending, its append
    // lock) from before the look that decides it to its end: another
    // workstation's save of the same name, a rename or a delete waits for it,
    // or it for them, and what is found under the lock is what is written.
    DBUNIT unit;
    if (!unit.BEGIN({{&layouts, at != 0 ? QList<int>{at} : QList<int>{}}})) {
        // A begin kept out past its wait says itself that nothing was written.
        const QString why = unit.LASTERROR();
        return TextWithCause(why.contains(QLatin1String("nothing was written"))
                                 ? QStringLiteral("The layout could not be written to layout.dbf.")
                                 : QStringLiteral("The layout could not be written to layout.dbf; nothing was written."),
                             why);
    }
    // Gives the change up before it wrote anything: the journal goes (one
    // that stays is told, as the change tells it).
    // (Told by what the roll-back did, never by whether the unit's words changed.)
    auto giveUp = [&](const QString& text) {
        (void)unit.ROLLBACK();
        return unit.LASTROLLBACK() == DBUNIT::ROLLEDBACK::WHOLE ? text : TextWithCause(text, unit.LASTERROR());
    };
    const RECORDLOOK now = LookUpLayoutToWrite(layouts, format, key);
    if (now.NOTREAD())
        return giveUp(NotReadText(key, now.CAUSE));
    if (const QString other = NotAskedText(key, askedRecno, FoundRecno(now, layouts)); !other.isEmpty())
        return giveUp(other);
    if (at != 0) {
        // The record read under the lock: a SAMPLE is never written over,
        // whatever the dialog saw.
        const RECORDLOOK sample = LookUpSampleLayout(layouts);
        if (sample.NOTREAD())
            return giveUp(TextWithCause(QStringLiteral("Whether the layout \"%1\" is a SAMPLE cannot be told: its "
                                                       "record in layout.dbf could not be read. Nothing was written.")
                                            .arg(key),
                                        sample.CAUSE));
        if (sample.FOUND())
            return giveUp(QStringLiteral("SAMPLE layout can not be overwritten."));
    } else if (!layouts.APPEND()) {
        return giveUp(Sentence(QStringLiteral("No record could be added to layout.dbf: ") + layouts.LASTERROR()));
    }
    DBSERVER::FIELDVALUES all;
    if (at == 0) {
        all.append({QStringLiteral("FOID"), TrimBlanks(format)});
        all.append({QStringLiteral("LODE"), key});
    }
    all += values;
    const int written = layouts.RECNO();
    if (!layouts.PUTRECORD(all))
        return giveUp(Sentence(QStringLiteral("The layout could not be written to layout.dbf: ") + layouts.LASTERROR()));
    if (!unit.COMMIT()) {
        const QString cause = unit.LASTERROR();
        (void)unit.ROLLBACK();
        // A commit whose outcome cannot be told puts nothing back, and the
        // unit keeps its words: the next opening keeps the change or undoes
        // it, whole.
        if (unit.LASTROLLBACK() == DBUNIT::ROLLEDBACK::UNDECIDED)
            return CauseSentence(cause);
        const QString text = Sentence(QStringLiteral("The layout could not be written to layout.dbf: ") + cause);
        return unit.LASTROLLBACK() == DBUNIT::ROLLEDBACK::WHOLE ? text : TextWithCause(text, unit.LASTERROR());
    }
    *recno = written;
    return {};
}

QString UnreadTextsRefusal(const LAYOUTSLOTS& held, const QString& memoFile)
{
    QStringList numbers;
    QStringList causes;
    for (int n = 1; n <= LAYOUTSLOTS::COUNT; ++n) {
        const LAYOUTSLOTS::ENTRY& e = held.AT(n);
        if (e.ISFREE() || e.UNREAD.isEmpty())
            continue;
        numbers << QString::number(n);
        causes << QStringLiteral("slot %1: %2").arg(n).arg(e.UNREAD);
    }
    if (numbers.isEmpty())
        return {};
    const QString which = numbers.size() == 1 ? QStringLiteral("The text of slot ") + numbers.first()
                                              : QStringLiteral("The texts of slots ") + numbers.join(QStringLiteral(", "));
    return QStringLiteral("%1 could not be read from %2 when the layout was loaded (%3), so the window holds "
                          "%4 as empty and a save would write %4 so. Nothing was written: the layout record "
                          "keeps its texts in %2 as they are. Close the window without saving, and open the "
                          "layout again once %2 can be read.")
        .arg(which, memoFile, causes.join(QStringLiteral("; ")),
             numbers.size() == 1 ? QStringLiteral("it") : QStringLiteral("them"));
}
