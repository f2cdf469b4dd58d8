// Loading a layout window from the tables: the format record into APRINTS,
// the layout record into the 42 slots with one control each under the
// record lock (view only when the user declines to wait for it), and the
// layout's set (GETSETS, bingo_set.cpp).
#include "editor/bingo.h"

#include "editor/core/printsetup.h"
#include "editor/layoutdialogs.h"
#include "platform/dbf/dbf.h"
#include "tables/tables.h"

QString _LOADFORM(BINGO* w, const QString& foid, const QString& name)
{
    w->DESTROYCONTROLS();
    w->slots_.CLEAR();
    {
        FORMATS formats(std::nullopt, true, true);
        if (!formats.USED() || !LocateFormat(formats, foid))
            return QString();
        const QStringList& fields = AprintsFields();
        for (int i = 0; i < fields.size() && i < w->APRINTS.size(); ++i)
            w->APRINTS[i] = formats.FIELDGET(fields.at(i));
        formats.CLOSE();
    }
    w->INVALIDATE();
    if (TrimBlanks(name).isEmpty()) {
        w->EDITLAYOUT();
        return foid;
    }
    LAYOUTS& lsv = *w->OLSV;
    if (lsv.USED() && LocateLayoutExact(lsv, foid, name)) {
        w->LVIEWONLY = !WaitForRecordLock(lsv, QStringLiteral("Press Cancel to view/print but not edit"));
        w->loadedRecno_ = w->LVIEWONLY ? 0 : lsv.RECNO();
        LAYOUTFIELDS fields;
        for (int n = 1; n <= LAYOUTSLOTS::COUNT; ++n) {
            fields.OB << lsv.FIELDGET(QStringLiteral("OB%1").arg(n)).toString();
            fields.OT << lsv.FIELDGET(QStringLiteral("OT%1").arg(n)).toString();
        }
        w->slots_.LOAD(fields);
        const BUILDPASSES passes = w->slots_.LOADPASSES();
        auto build = [w](const QList<int>& pass) {
            for (int n : pass) {
                if (WINDOW* c = w->BUILDCONTROL(n))
                    c->SHOW();
            }
        };
        build(passes.TEXTS);
        build(passes.RICH);
        w->CSETN = TrimBlanks(lsv.FIELDGET(QStringLiteral("XTRA")).toString());
        if (lsv.FIELDGET(QStringLiteral("XSIZ")).toDouble() == SAMPLE_LAYOUT_XSIZ)
            w->LLOCK = true;
        w->GETSETS();
        build(passes.BOARDS);
        build(passes.IMAGES);
        w->RESTACK();
        w->LCHANGE = false;
    }
    w->FORMVIEW();
    return foid;
}
