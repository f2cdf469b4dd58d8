#include "editor/core/layoutsave.h"

#include "layout/descriptor.h"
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

} // namespace

QString WriteLayoutRecord(LAYOUTS& layouts, const QString& format, const QString& key,
                          const DBSERVER::FIELDVALUES& values, int heldRecno, int* recno)
{
    const bool found = LocateLayout(layouts, format, key);
    if (found) {
        // A record the caller does not hold (another layout's, or in a
        // view-only window its own) is overwritten only under its lock.
        if (layouts.RECNO() != heldRecno && !layouts.RLOCK(layouts.RECNO()))
            return QStringLiteral("Another workstation has the layout \"") + key +
                   QStringLiteral("\" open; it can not be overwritten now.");
    } else if (!layouts.APPEND()) {
        return Sentence(QStringLiteral("No record could be added to layout.dbf: ") + layouts.LASTERROR());
    }
    *recno = layouts.RECNO();
    DBSERVER::FIELDVALUES all;
    if (!found) {
        all.append({QStringLiteral("FOID"), TrimBlanks(format)});
        all.append({QStringLiteral("LODE"), key});
    }
    all += values;
    if (!layouts.PUTRECORD(all))
        return Sentence(QStringLiteral("The layout could not be written to layout.dbf: ") + layouts.LASTERROR());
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
