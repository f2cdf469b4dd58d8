#include "editor/core/layoutsave.h"

#include "layout/descriptor.h"
#include "tables/lookups.h"
#include "tables/tables.h"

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
