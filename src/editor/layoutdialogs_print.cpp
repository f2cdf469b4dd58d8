// The printer adjustments written back to formats.dbf.
#include "editor/layoutdialogs.h"

#include "editor/core/printsetup.h"
#include "tables/tables.h"

bool UpdateFormatAdjustments(const QString& format, int sdev, int xdev, int ydev)
{
    QList<QVariant> aprints(aprints::FODE);
    aprints[aprints::SDEV - 1] = sdev;
    aprints[aprints::XDEV - 1] = xdev;
    aprints[aprints::YDEV - 1] = ydev;
    return _UPDATEADJ(aprints, format);
}

bool _UPDATEADJ(const QList<QVariant>& aprints, const QString& format)
{
    if (aprints.size() < aprints::SDEV)
        return false;
    FORMATS table;
    bool ok = LocateFormat(table, format);
    if (ok) {
        for (const ADJUSTFIELD& f : AdjustmentFields())
            ok = table.FIELDPUT(QLatin1String(f.FIELD), aprints.at(f.ELEMENT - 1)) && ok;
        ok = table.COMMIT() && ok;
    }
    table.CLOSE();
    return ok;
}
